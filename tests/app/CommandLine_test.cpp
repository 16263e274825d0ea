// The command line: which files are read or handed to set creation, and when the start-up browser runs.
#include <gtest/gtest.h>

#include <set>

#include "app/CommandLine.h"

namespace {

// One scenario: the arguments after the program path, the stored Bstart setting, the actions the
// plan must list in argument order, and whether the start-up browser must run.
struct Case
{
    const char* what;
    std::vector<wxString> arguments;
    bool bstart;
    // One argument can yield two actions, as the "vxlhdr" case expects a read and a creation for
    // the same path.
    std::vector<CommandLineAction> actions;
    bool browser;
};

// Joins the actions into one string, so a mismatch prints both whole lists instead of one
// differing element. Each action adds "step path in 'folder' (problem); ", for example "read
// /sets/a.vxl in '/sets' (n); " where n is the problem's integer value.
std::string Describe(const std::vector<CommandLineAction>& actions)
{
    std::string text;
    for (const CommandLineAction& action : actions)
    {
        // Any step other than ReadSet or CreateSet prints as "refuse", so a new step value would
        // compare equal to Refuse here.
        const char* step = action.step == CommandLineStep::ReadSet    ? "read "
                           : action.step == CommandLineStep::CreateSet ? "create "
                                                                       : "refuse ";
        // The problem is compared by its integer value; utf8_str turns each wxString into bytes
        // for std::string.
        text += step + std::string(action.path.utf8_str()) + " in '" + std::string(action.folder.utf8_str()) +
                "' (" + std::to_string(static_cast<int>(action.problem)) + "); ";
    }
    return text;
}

TEST(CommandLine, DecidesWhatToOpenAndWhetherTheBrowserRuns)
{
    // Paths the stub reports as present files. Extensions keep the case they are typed with:
    // "b.VXL" and "c.Vxl" both exist, yet the cases expect only the first to be read.
    const std::set<wxString> existing = {
        "/sets/a.vxl", "/sets/b.VXL", "/sets/c.Vxl", "/sets/d.vxlbackup", "/pano/e.exr", "/pano/f.EXR",
        "/pano/g.hdr", "/pano/h.pfm", "/sets/i.vxlhdr", "/sets/plain.txt", "relative.vxl", "/x.vxl",
        "/sets/alps-base/alps.vxl", "/sets/x-by.vxl",
    };
    // Stands in for the file check: two folder paths report Folder, one path NotRegular, listed
    // paths None and anything else Missing. Matching is exact string equality, so "relative.vxl"
    // is found only as written.
    const auto exists = [&](const wxString& path) {
        if (path == "/sets" || path == "/sets/alps-base")
            return SetFileProblem::Folder;
        if (path == "/sets/pipe.vxl")
            return SetFileProblem::NotRegular;
        return existing.count(path) > 0 ? SetFileProblem::None : SetFileProblem::Missing;
    };
    using S = CommandLineStep;
    using P = SetFileProblem;
    // By these expectations, lower-case ".vxl", ".VXL" and ".vxlbackup" are read with their folder
    // ("" without one, "/" at the root), and ".exr", ".hdr" and ".pfm" go to set creation with no
    // folder. Other spellings are refused as NotSetName. Only the whole argument "-b" is the
    // switch: a "-b" after the last set turns the browser on, while a set after it turns it off.
    // Refused arguments leave the decision to Bstart.
    const Case cases[] = {
        {"nothing, Bstart 1", {}, true, {}, true},
        {"nothing, Bstart 0", {}, false, {}, false},
        {"set, then -b", {"/sets/a.vxl", "-b"}, false, {{S::ReadSet, "/sets/a.vxl", "/sets"}}, true},
        {"-b, then set", {"-b", "/sets/a.vxl"}, false, {{S::ReadSet, "/sets/a.vxl", "/sets"}}, false},
        {"only -b itself is the switch", {"/sets/alps-base/alps.vxl", "/sets/x-by.vxl"}, false,
         {{S::ReadSet, "/sets/alps-base/alps.vxl", "/sets/alps-base"}, {S::ReadSet, "/sets/x-by.vxl", "/sets"}},
         false},
        {"-b inside a word is no switch", {"/sets/a.vxl", "x-by", "--b", "-B"}, true,
         {{S::ReadSet, "/sets/a.vxl", "/sets"},
          {S::Refuse, "x-by", "", P::Missing},
          {S::Refuse, "--b", "", P::Missing},
          {S::Refuse, "-B", "", P::Missing}},
         false},
        {"a folder and a pipe", {"/sets/alps-base", "/sets/pipe.vxl"}, false,
         {{S::Refuse, "/sets/alps-base", "", P::Folder}, {S::Refuse, "/sets/pipe.vxl", "", P::NotRegular}}, false},
        {"VXL", {"/sets/b.VXL"}, true, {{S::ReadSet, "/sets/b.VXL", "/sets"}}, false},
        {"Vxl matches nothing", {"/sets/c.Vxl"}, true, {{S::Refuse, "/sets/c.Vxl", "", P::NotSetName}}, true},
        {"vxlbackup", {"/sets/d.vxlbackup"}, true, {{S::ReadSet, "/sets/d.vxlbackup", "/sets"}}, false},
        {"exr", {"/pano/e.exr"}, true, {{S::CreateSet, "/pano/e.exr", ""}}, false},
        {"EXR matches nothing", {"/pano/f.EXR"}, true, {{S::Refuse, "/pano/f.EXR", "", P::NotSetName}}, true},
        {"hdr and pfm", {"/pano/g.hdr", "/pano/h.pfm"}, false,
         {{S::CreateSet, "/pano/g.hdr", ""}, {S::CreateSet, "/pano/h.pfm", ""}}, false},
        {"vxl and hdr in one extension", {"/sets/i.vxlhdr"}, true,
         {{S::ReadSet, "/sets/i.vxlhdr", "/sets"}, {S::CreateSet, "/sets/i.vxlhdr", ""}}, false},
        {"a missing set, Bstart 1", {"/sets/gone.vxl"}, true, {{S::Refuse, "/sets/gone.vxl", "", P::Missing}}, true},
        {"another extension", {"/sets/plain.txt"}, true, {{S::Refuse, "/sets/plain.txt", "", P::NotSetName}}, true},
        {"several sets, last one current", {"/sets/a.vxl", "/sets/b.VXL"}, true,
         {{S::ReadSet, "/sets/a.vxl", "/sets"}, {S::ReadSet, "/sets/b.VXL", "/sets"}}, false},
        {"a set name without a folder", {"relative.vxl"}, true, {{S::ReadSet, "relative.vxl", ""}}, false},
        {"a set in the root folder", {"/x.vxl"}, true, {{S::ReadSet, "/x.vxl", "/"}}, false},
    };
    for (const Case& c : cases)
    {
        // Each case plans from scratch. Only the actions and the browser decision are compared
        // here; the plan's bstart field is checked in the next test.
        const CommandLinePlan plan = PlanCommandLine(c.arguments, c.bstart, exists);
        EXPECT_EQ(Describe(plan.actions), Describe(c.actions)) << c.what;
        EXPECT_EQ(BrowserAtStart(plan), c.browser) << c.what;
    }
}

TEST(CommandLine, MinusBIsStoredAsBstart)
{
    // Every path reports Missing, since only the flag is under test.
    const auto none = [](const wxString&) { return SetFileProblem::Missing; };
    // A lone "-b" sets the plan's bstart even though the stored setting passed in is false.
    EXPECT_TRUE(PlanCommandLine({"-b"}, false, none).bstart);
    EXPECT_FALSE(PlanCommandLine({"/sets/a.vxl"}, false, none).bstart);
}

// The program's own path is no argument, even when one of its folders is named like "-b".
TEST(CommandLine, TheProgramPathIsNoArgument)
{
    wxArrayString argv;
    // The program path comes first, as in a real argument list, and holds "-b" inside "my-build".
    argv.Add("/home/me/my-build/tessaro");
    argv.Add("/sets/a.vxl");
    const std::vector<wxString> arguments = ArgumentsAfterProgram(argv);
    ASSERT_EQ(arguments, std::vector<wxString>{"/sets/a.vxl"});
    // With every path reported present, the one remaining argument is read. With Bstart false, the
    // browser therefore stays off.
    EXPECT_FALSE(BrowserAtStart(PlanCommandLine(arguments, false, [](const wxString&) { return SetFileProblem::None; })));
    // An empty list, holding not even a program path, gives no arguments.
    EXPECT_TRUE(ArgumentsAfterProgram(wxArrayString()).empty());
}

}  // namespace
