/*
 * Checks the plug-in rules: which files in a folder are offered as plug-ins, the folder used to
 * exchange images with a plug-in, and RunPlugin. RunPlugin saves a page as test.pfm, passes the
 * plug-in its own path followed by the input and output paths, and loads out.pfm back. The process
 * launcher is a lambda passed in. Each test fakes the plug-in by writing, or not writing, the
 * output file and returning a ProcessOutcome. PluginFailureMessage turns a failed run into the
 * sentence the user reads.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <wx/filefn.h>

#include "imaging/ImageFile.h"
#include "makeset/PluginRules.h"
#include "support/TestSupport.h"

namespace {

// chmod sets the exact permission bits, whatever the process umask would have left at creation.
void WriteWithMode(const wxString& path, const std::string& bytes, mode_t mode)
{
    WriteFileBytes(path, bytes);
    ASSERT_EQ(chmod(path.fn_str(), mode), 0) << path;
}

wxString PluginFolderIn(const TempFolder& temp)
{
    // The folder name holds blanks and a non-ASCII letter, so each path must survive spaces and
    // UTF-8 conversion.
    const wxString folder = temp.File(wxString::FromUTF8("plug ins ü"));
    EXPECT_TRUE(wxMkdir(folder));
    return folder;
}

TEST(PluginListing, OffersExecutableFilesSortedAndNothingElse)
{
    TempFolder temp;
    const wxString folder = PluginFolderIn(temp);
    // Executable files are listed, but the hidden name is left out even though executable. Plain
    // files, the directory with its execute bit and test.pfm are not listed. The symlink to b is
    // listed under its own name, and the result comes back sorted.
    for (const char* name : {"z.exe", "b", "a.sh", ".hidden"})
        WriteWithMode(folder + "/" + name, "#!/bin/sh\n", 0755);
    WriteWithMode(folder + "/notes.txt", "text", 0644);
    WriteWithMode(folder + "/test.pfm", "PF\n", 0644);
    ASSERT_TRUE(wxMkdir(folder + "/tools"));
    chmod((folder + "/tools").fn_str(), 0755);
    ASSERT_EQ(symlink((folder + "/b").fn_str(), (folder + "/link").fn_str()), 0);

    const std::vector<wxString> expected = {"a.sh", "b", "link", "z.exe"};
    EXPECT_EQ(ListPlugins(folder), expected);
}

TEST(PluginListing, RuleOverEntriesKeepsTheFirstHundredByName)
{
    std::vector<PluginFolderEntry> entries;
    // Entries are added in reverse order, so any sorting is done by PluginNamesFrom. An entry with
    // either flag false is dropped, as aa and ab show.
    for (int i = 119; i >= 0; --i)
        entries.push_back(PluginFolderEntry{wxString::Format("p%03d", i), true, true});
    entries.push_back(PluginFolderEntry{"a%d", true, true});  // a "%" is kept literally
    entries.push_back(PluginFolderEntry{"aa", true, false});
    entries.push_back(PluginFolderEntry{"ab", false, true});
    const std::vector<wxString> names = PluginNamesFrom(entries);
    // 121 entries qualify and are sorted by name. The first 100 are kept, "a%d" then p000 to p098,
    // so p099 to p119 are dropped.
    ASSERT_EQ(names.size(), 100u);
    EXPECT_EQ(names[0], "a%d");
    EXPECT_EQ(names[1], "p000");
    EXPECT_EQ(names[99], "p098");
}

TEST(PluginListing, MissingFolderOffersNothing)
{
    TempFolder temp;
    EXPECT_TRUE(ListPlugins(temp.File("missing")).empty());
    EXPECT_TRUE(ListPlugins("").empty());
    // A missing folder and an empty path both give an empty list and log nothing.
    EXPECT_TRUE(HeldLogMessages().empty());
}

TEST(PluginExchange, UsesThePluginFolderOnlyWhenWritable)
{
    TempFolder temp;
    // When the check says writable, the plug-in folder itself is used. Otherwise another folder is
    // made with mode 0700, and later calls return that same folder.
    EXPECT_EQ(PluginExchangeFolder(temp.Path(), [](const wxString&) { return true; }), temp.Path());
    const wxString other = PluginExchangeFolder(temp.Path(), [](const wxString&) { return false; });
    ASSERT_FALSE(other.empty());
    EXPECT_NE(other, temp.Path());
    struct stat info;
    ASSERT_EQ(stat(other.fn_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Made once per run.
    EXPECT_EQ(PluginExchangeFolder(temp.Path(), [](const wxString&) { return false; }), other);
}

ProcessOutcome Exited(int status)
{
    // A normal exit with the given status and both texts empty.
    return ProcessOutcome{ProcessEnd::Exited, status, {}, {}};
}

FreeImagePtr SmallPage()
{
    // A 4x2 float page in which pixel (3, 1) has red 3 * 0.25 = 0.75, the value checked after a
    // round trip.
    return MakeFloatImage(4, 2, [](int x, int y) { return FloatPixel{x * 0.25f, y * 0.5f, 2.0f}; });
}

TEST(RunPlugin, PassesThreePathsAndTakesTheResult)
{
    TempFolder temp;
    const wxString folder = PluginFolderIn(temp);
    const FreeImagePtr page = SmallPage();
    std::vector<wxString> seen;
    // The fake plug-in copies the input to the output, so the loaded result must equal the page.
    const PluginRun run = RunPlugin(page.get(), folder + "/blur", folder, [&](const std::vector<wxString>& argv) {
        seen = argv;
        WriteFileBytes(argv[2], ReadFileBytes(argv[1]));
        return Exited(0);
    });
    ASSERT_TRUE(run.image) << run.failure;
    const std::vector<wxString> expected = {folder + "/blur", folder + "/test.pfm", folder + "/out.pfm"};
    EXPECT_EQ(seen, expected);
    // The command text joins the three arguments with single spaces.
    EXPECT_EQ(run.commandText, folder + "/blur " + folder + "/test.pfm " + folder + "/out.pfm");
    EXPECT_EQ(FreeImage_GetImageType(run.image.get()), FIT_RGBF);
    EXPECT_FLOAT_EQ(GetFloatPixel(run.image.get(), 3, 1).r, 0.75f);
}

TEST(RunPlugin, SavesEveryPageTypeAsFloatRgb)
{
    TempFolder temp;
    FreeImagePtr bytes(FreeImage_Allocate(2, 1, 24));
    // RGBQUAD holds blue, green and red, so the red channel is 255. Each byte is divided by 255
    // when saved as float, giving red 1.0, green 102/255 and blue 51/255.
    RGBQUAD colour{51, 102, 255, 0};  // blue, green, red
    FreeImage_SetPixelColor(bytes.get(), 0, 0, &colour);
    FreeImagePtr rgbaf(FreeImage_AllocateT(FIT_RGBAF, 2, 1));
    reinterpret_cast<FIRGBAF*>(FreeImage_GetScanLine(rgbaf.get(), 0))[1] = FIRGBAF{1.5f, 0.5f, 0.25f, 1.0f};
    for (FIBITMAP* page : {bytes.get(), rgbaf.get()})
    {
        FreeImagePtr sent;
        const PluginRun run = RunPlugin(page, "p", temp.Path(), [&](const std::vector<wxString>& argv) {
            sent = LoadImageFile(argv[1]);
            return Exited(0);
        });
        ASSERT_TRUE(sent);
        EXPECT_EQ(FreeImage_GetImageType(sent.get()), FIT_RGBF);
        // The fake wrote no out.pfm, so there is no image.
        EXPECT_FALSE(run.image);  // no out.pfm was written
    }
    FreeImagePtr sent;
    RunPlugin(bytes.get(), "p", temp.Path(), [&](const std::vector<wxString>& argv) {
        sent = LoadImageFile(argv[1]);
        return Exited(0);
    });
    ASSERT_TRUE(sent);
    EXPECT_FLOAT_EQ(GetFloatPixel(sent.get(), 0, 0).r, 1.0f);
    EXPECT_FLOAT_EQ(GetFloatPixel(sent.get(), 0, 0).g, 102.0f / 255.0f);
    EXPECT_FLOAT_EQ(GetFloatPixel(sent.get(), 0, 0).b, 51.0f / 255.0f);
}

TEST(RunPlugin, FailuresNeverTakeAStaleResult)
{
    struct Case
    {
        const char* what;
        ProcessOutcome ended;
        const char* output;  // written by the fake plug-in; null for none
        const char* failure;
    };
    // Every case starts with a good out.pfm from an earlier run. None may be taken, not even after
    // a signal that came after the fake wrote output. The cancelled flag is set only for
    // ProcessEnd::Cancelled.
    const Case cases[] = {
        {"exit 3 without output", Exited(3), nullptr, "it ended with exit status 3"},
        {"not started", {ProcessEnd::NotStarted, 0, "Permission denied", {}}, nullptr,
         "it could not be started (Permission denied)"},
        {"a signal after writing", {ProcessEnd::Signalled, 11, {}, {}}, "P", "it stopped with signal 11 (Segmentation fault)"},
        {"cancelled", {ProcessEnd::Cancelled, 0, {}, {}}, nullptr, "it was cancelled"},
        {"a non-image result", Exited(0), "not an image", "is not a readable image. Could not load"},
        {"no result", Exited(0), nullptr, "wrote no"},
    };
    for (const Case& c : cases)
    {
        TempFolder temp;
        const FreeImagePtr page = SmallPage();
        // A good earlier run left its out.pfm behind.
        ASSERT_TRUE(SaveImage(page.get(), temp.File("out.pfm"), FIF_PFM));
        const PluginRun run = RunPlugin(page.get(), "p", temp.Path(), [&](const std::vector<wxString>& argv) {
            if (c.output)
                WriteFileBytes(argv[2], c.output);
            return c.ended;
        });
        EXPECT_FALSE(run.image) << c.what;
        EXPECT_NE(run.failure.Find(c.failure), wxNOT_FOUND) << c.what << ": " << run.failure;
        EXPECT_EQ(run.cancelled, c.ended.end == ProcessEnd::Cancelled) << c.what;
    }
}

// What the user reads: one sentence with one period, then the plug-in's own last words when it said any.
TEST(RunPlugin, TheMessageCarriesThePluginsOwnErrorText)
{
    TempFolder temp;
    const FreeImagePtr page = SmallPage();
    struct Case
    {
        const char* what;
        ProcessOutcome ended;
        const char* output;
        const char* message;
    };
    // The message is "The plug-in NAME gave no result: " plus the reason and one period. When the
    // outcome's last text is not empty, a blank line, "It said last:" and that text follow. No
    // ".." may appear, so a reason ending in its own period gets no second one.
    const Case cases[] = {
        {"a crash without a word", {ProcessEnd::Signalled, 11, {}, {}}, nullptr,
         "The plug-in denoise gave no result: it stopped with signal 11 (Segmentation fault)."},
        {"an exit with its reason", {ProcessEnd::Exited, 1, {}, "denoise: reading test.pfm\ndenoise: out of memory"},
         nullptr,
         "The plug-in denoise gave no result: it ended with exit status 1.\n\nIt said last:\n"
         "denoise: reading test.pfm\ndenoise: out of memory"},
        {"a result of no known type", Exited(0), "not an image", "it is not an image of a known type."},
    };
    for (const Case& c : cases)
    {
        const PluginRun run = RunPlugin(page.get(), "denoise", temp.Path(), [&](const std::vector<wxString>& argv) {
            if (c.output)
                WriteFileBytes(argv[2], c.output);
            return c.ended;
        });
        const wxString message = PluginFailureMessage("denoise", run);
        EXPECT_TRUE(message.EndsWith(c.message)) << c.what << ": " << message;
        EXPECT_TRUE(message.StartsWith("The plug-in denoise gave no result: ")) << c.what << ": " << message;
        EXPECT_EQ(message.Find(".."), wxNOT_FOUND) << c.what << ": " << message;
    }
}

// A result far beyond any page is not read, and does not stay behind in the plug-in folder.
TEST(RunPlugin, AnOversizedResultIsRefusedAndRemoved)
{
    TempFolder temp;
    const wxString folder = PluginFolderIn(temp);
    const FreeImagePtr page = SmallPage();
    const PluginRun run = RunPlugin(page.get(), "grow", folder, [&](const std::vector<wxString>& argv) {
        // 2 GB without using the disk: the file is sparse, and only its size matters.
        WriteFileBytes(argv[2], "PF\n1 1\n-1\n");
        // The output is cut to 2,000,000,000 bytes. Only out.pfm is removed, and test.pfm stays.
        EXPECT_EQ(truncate(argv[2].fn_str(), 2000000000LL), 0);
        return Exited(0);
    });
    EXPECT_FALSE(run.image);
    EXPECT_FALSE(wxFileExists(folder + "/out.pfm"));
    EXPECT_TRUE(wxFileExists(folder + "/test.pfm"));
    EXPECT_NE(run.failure.Find("holds 1.9 GB, more than the 1.8 GB a page may take, and was removed"), wxNOT_FOUND)
        << run.failure;
}

TEST(RunPlugin, AFailedSaveRunsNothing)
{
    TempFolder temp;
    const FreeImagePtr page = SmallPage();
    bool ran = false;
    // The exchange folder does not exist, so saving test.pfm fails and the launcher is never
    // called.
    const PluginRun run = RunPlugin(page.get(), "p", temp.File("missing"), [&](const std::vector<wxString>&) {
        ran = true;
        return Exited(0);
    });
    EXPECT_FALSE(ran);
    EXPECT_FALSE(run.image);
    EXPECT_NE(run.failure.Find("could not be"), wxNOT_FOUND) << run.failure;
}

}  // namespace
