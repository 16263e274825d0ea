// The command line: which files are read or handed to set creation, and when the start-up browser runs.
#include <gtest/gtest.h>

#include <set>

#include "app/CommandLine.h"

namespace {

struct Case
{
    const char* what;
    std::vector<wxString> arguments;
    bool bstart;
    std::vector<CommandLineAction> actions;
    bool browser;
};

std::string Describe(const std::vector<CommandLineAction>& actions)
{
    std::string text;
    for (const CommandLineAction& action : actions)
        text += std::string(action.step == CommandLineStep::ReadSet ? "read " : "create ") +
                std::string(action.path.utf8_str()) + " in '" + std::string(action.folder.utf8_str()) + "'; ";
    return text;
}

TEST(CommandLine, DecidesWhatToOpenAndWhetherTheBrowserRuns)
{
    const std::set<wxString> existing = {
        "/sets/a.vxl", "/sets/b.VXL", "/sets/c.Vxl", "/sets/d.vxlbackup", "/pano/e.exr", "/pano/f.EXR",
        "/pano/g.hdr", "/pano/h.pfm", "/sets/i.vxlhdr", "/sets/plain.txt", "relative.vxl", "/x.vxl",
    };
    const auto exists = [&](const wxString& path) { return existing.count(path) > 0; };
    using S = CommandLineStep;
    const Case cases[] = {
        {"nothing, Bstart 1", {}, true, {}, true},
        {"nothing, Bstart 0", {}, false, {}, false},
        {"set, then -b", {"/sets/a.vxl", "-b"}, false, {{S::ReadSet, "/sets/a.vxl", "/sets"}}, true},
        {"-b, then set", {"-b", "/sets/a.vxl"}, false, {{S::ReadSet, "/sets/a.vxl", "/sets"}}, false},
        {"-b anywhere in an argument", {"/sets/a.vxl", "x-by"}, false, {{S::ReadSet, "/sets/a.vxl", "/sets"}}, true},
        {"VXL", {"/sets/b.VXL"}, true, {{S::ReadSet, "/sets/b.VXL", "/sets"}}, false},
        {"Vxl matches nothing", {"/sets/c.Vxl"}, true, {}, true},
        {"vxlbackup", {"/sets/d.vxlbackup"}, true, {{S::ReadSet, "/sets/d.vxlbackup", "/sets"}}, false},
        {"exr", {"/pano/e.exr"}, true, {{S::CreateSet, "/pano/e.exr", ""}}, false},
        {"EXR matches nothing", {"/pano/f.EXR"}, true, {}, true},
        {"hdr and pfm", {"/pano/g.hdr", "/pano/h.pfm"}, false,
         {{S::CreateSet, "/pano/g.hdr", ""}, {S::CreateSet, "/pano/h.pfm", ""}}, false},
        {"vxl and hdr in one extension", {"/sets/i.vxlhdr"}, true,
         {{S::ReadSet, "/sets/i.vxlhdr", "/sets"}, {S::CreateSet, "/sets/i.vxlhdr", ""}}, false},
        {"a missing set, Bstart 1", {"/sets/gone.vxl"}, true, {}, true},
        {"another extension", {"/sets/plain.txt"}, true, {}, true},
        {"several sets, last one current", {"/sets/a.vxl", "/sets/b.VXL"}, true,
         {{S::ReadSet, "/sets/a.vxl", "/sets"}, {S::ReadSet, "/sets/b.VXL", "/sets"}}, false},
        {"a set name without a folder", {"relative.vxl"}, true, {{S::ReadSet, "relative.vxl", ""}}, false},
        {"a set in the root folder", {"/x.vxl"}, true, {{S::ReadSet, "/x.vxl", "/"}}, false},
    };
    for (const Case& c : cases)
    {
        const CommandLinePlan plan = PlanCommandLine(c.arguments, c.bstart, exists);
        EXPECT_EQ(Describe(plan.actions), Describe(c.actions)) << c.what;
        EXPECT_EQ(BrowserAtStart(plan), c.browser) << c.what;
    }
}

TEST(CommandLine, MinusBIsStoredAsBstart)
{
    const auto none = [](const wxString&) { return false; };
    EXPECT_TRUE(PlanCommandLine({"-b"}, false, none).bstart);
    EXPECT_FALSE(PlanCommandLine({"/sets/a.vxl"}, false, none).bstart);
}

// The program's own path is no argument, even when one of its folders is named like "-b".
TEST(CommandLine, TheProgramPathIsNoArgument)
{
    wxArrayString argv;
    argv.Add("/home/me/my-build/tessaro");
    argv.Add("/sets/a.vxl");
    const std::vector<wxString> arguments = ArgumentsAfterProgram(argv);
    ASSERT_EQ(arguments, std::vector<wxString>{"/sets/a.vxl"});
    EXPECT_FALSE(BrowserAtStart(PlanCommandLine(arguments, false, [](const wxString&) { return true; })));
    EXPECT_TRUE(ArgumentsAfterProgram(wxArrayString()).empty());
}

}  // namespace
