#include <algorithm>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "browser/CollectionScan.h"
#include "document/SetFileTestSupport.h"
#include "document/SetFolderOperations.h"
#include "platform/FileFacts.h"
#include "platform/FolderListing.h"
#include "platform/Paths.h"
#include "platform/PrivateState.h"
#include "platform/RecordText.h"
#include "platform/SafeFile.h"
#include "support/OpenWatch.h"
#include "support/StoppedProcess.h"
#include "support/TestSupport.h"

namespace {

bool Exists(const wxString& path)
{
    std::error_code ignored;
    return std::filesystem::exists(std::string(path.utf8_str()), ignored);
}

void MakeFolder(const wxString& path)
{
    ASSERT_TRUE(wxMkdir(path)) << path;
}

// The hidden entries of a folder.
std::vector<std::string> HiddenEntries(const wxString& folder)
{
    std::vector<std::string> hidden;
    ListFolder(folder, FolderEntryKind::Folders, &hidden);
    return hidden;
}

// A set folder inside a collection: a description file, an image, a sub-folder with a file and a hidden file.
struct CollectionFixture
{
    TempFolder root;
    wxString collection = root.File("Sets");
    wxString set = collection + "/Alps";

    CollectionFixture()
    {
        MakeFolder(collection);
        MakeFolder(set);
        WriteFileBytes(set + "/Alps.vxl", "[Header]\r\n");
        WriteFileBytes(set + "/bg.hdr", "picture");
    }
    RemoveGuards Guards() const { return RemoveGuards{root.File("home"), {collection}}; }
};

TEST(RemoveSetFiles, PlainFilesGoWhileSubFoldersAndHiddenFilesKeepTheFolder)
{
    CollectionFixture fixture;
    MakeFolder(fixture.set + "/plates");
    WriteFileBytes(fixture.set + "/plates/p1.jpg", "plate");
    WriteFileBytes(fixture.set + "/.notes", "kept");

    // A link to a folder is no plain file: it stays, and so does the folder it leads to.
    const wxString elsewhere = fixture.root.File("elsewhere");
    MakeFolder(elsewhere);
    WriteFileBytes(elsewhere + "/mine.txt", "mine");
    ASSERT_EQ(::symlink(elsewhere.utf8_str(), (fixture.set + "/far").utf8_str()), 0);

    // What the question is told before is what the delete then leaves.
    const SetFolderRemoval plan = PlanSetFolderRemoval(fixture.set);
    EXPECT_EQ(plan.removed, (std::vector<wxString>{"Alps.vxl", "bg.hdr"}));
    EXPECT_EQ(plan.kept, (std::vector<wxString>{".notes", "far", "plates"}));
    const RemoveResult result = RemoveSetFiles(fixture.set, fixture.Guards());
    EXPECT_FALSE(result.refused);
    EXPECT_EQ(result.filesRemoved, 2);
    EXPECT_FALSE(result.folderRemoved);
    EXPECT_TRUE(result.message.empty()) << result.message;
    EXPECT_EQ(result.kept, plan.kept);
    EXPECT_EQ(result.keptNote, "The folder \"" + fixture.set + "\" was not deleted: it still holds \".notes\" (a "
                               "hidden file), \"far\" (a link to \"" + elsewhere + "\"), \"plates\" (a folder).");
    EXPECT_FALSE(Exists(fixture.set + "/Alps.vxl"));
    EXPECT_FALSE(Exists(fixture.set + "/bg.hdr"));
    EXPECT_TRUE(Exists(fixture.set + "/plates/p1.jpg"));
    EXPECT_TRUE(Exists(fixture.set + "/.notes"));
    EXPECT_EQ(ReadFileBytes(elsewhere + "/mine.txt"), "mine");
}

TEST(RemoveSetFiles, AFolderOfPlainFilesGoesWhole)
{
    CollectionFixture fixture;
    EXPECT_TRUE(PlanSetFolderRemoval(fixture.set).kept.empty());
    const RemoveResult result = RemoveSetFiles(fixture.set, fixture.Guards());
    EXPECT_FALSE(result.refused);
    EXPECT_EQ(result.filesRemoved, 2);
    EXPECT_TRUE(result.folderRemoved);
    EXPECT_EQ(result.keptNote, "");
    EXPECT_FALSE(Exists(fixture.set));
    EXPECT_TRUE(Exists(fixture.collection));
}

// Every set description the delete takes is named beforehand: a second one saved beside the set, of either kind
// and in any case, but not one that stays (in a sub-folder, hidden).
TEST(RemoveSetFiles, ThePlanNamesEverySetDescriptionThatGoes)
{
    CollectionFixture fixture;
    WriteFileBytes(fixture.set + "/Forest Walk.vxl", "[Header]\r\n");
    WriteFileBytes(fixture.set + "/old.VXK", "[Header]\r\n");
    WriteFileBytes(fixture.set + "/notes.vxl.txt", "text");
    WriteFileBytes(fixture.set + "/.draft.vxl", "[Header]\r\n");
    MakeFolder(fixture.set + "/older");
    WriteFileBytes(fixture.set + "/older/older.vxl", "[Header]\r\n");
    const SetFolderRemoval plan = PlanSetFolderRemoval(fixture.set);
    EXPECT_EQ(plan.descriptions, (std::vector<wxString>{"Alps.vxl", "Forest Walk.vxl", "old.VXK"}));
    for (const wxString& name : plan.descriptions)
        EXPECT_TRUE(std::binary_search(plan.removed.begin(), plan.removed.end(), name)) << name;
}

TEST(RemoveSetFiles, FoldersThatAreNoSetAreRefusedAndKeepEverything)
{
    CollectionFixture fixture;
    const wxString home = fixture.root.File("home");
    MakeFolder(home);
    WriteFileBytes(home + "/letter.txt", "mine");
    WriteFileBytes(fixture.collection + "/loose.vxl", "[Header]\r\n");
    const RemoveGuards guards{home, {fixture.root.File("Other"), fixture.collection}};
    // A link to the collection is the collection.
    const wxString link = fixture.root.File("link");
    ASSERT_EQ(::symlink(fixture.collection.utf8_str(), link.utf8_str()), 0);

    const wxString cases[] = {
        "",
        "rel/dir",
        "/",
        "/tmp/..",
        home,
        home + "/",
        fixture.collection,
        fixture.collection + "/",
        fixture.collection + "/Alps/..",
        link,
        fixture.set + "/missing",
    };
    for (const wxString& folder : cases)
    {
        const RemoveResult result = RemoveSetFiles(folder, guards);
        EXPECT_TRUE(result.refused) << folder;
        EXPECT_EQ(result.filesRemoved, 0) << folder;
        EXPECT_FALSE(result.message.empty()) << folder;
    }
    EXPECT_TRUE(Exists(home + "/letter.txt"));
    EXPECT_TRUE(Exists(fixture.collection + "/loose.vxl"));
    EXPECT_TRUE(Exists(fixture.set + "/Alps.vxl"));
}

TEST(RemoveSetFiles, ASetFolderThatIsALinkLosesTheLinkAndWhatItLeadsToStaysWhole)
{
    CollectionFixture fixture;
    // Somewhere outside the collection: a folder of plain files and a sub-folder.
    const wxString outside = fixture.root.File("Outside");
    MakeFolder(outside);
    MakeFolder(outside + "/sub");
    WriteFileBytes(outside + "/Far.vxl", "[Header]\r\n");
    WriteFileBytes(outside + "/bg.hdr", "far picture");
    WriteFileBytes(outside + "/sub/keep.txt", "keep");
    const wxString link = fixture.collection + "/Far";
    ASSERT_EQ(::symlink(outside.utf8_str(), link.utf8_str()), 0);

    EXPECT_EQ(SetFolderLinkTarget(link), outside);
    EXPECT_EQ(SetFolderLinkTarget(link + "/"), outside);
    EXPECT_EQ(SetFolderLinkTarget(fixture.set), "");

    for (const wxString& given : {link + "/", link})
    {
        if (!Exists(link))
        {
            ASSERT_EQ(::symlink(outside.utf8_str(), link.utf8_str()), 0);
        }
        const RemoveResult result = RemoveSetFiles(given, fixture.Guards());
        EXPECT_FALSE(result.refused) << given << ": " << result.message;
        EXPECT_TRUE(result.folderRemoved) << given;
        EXPECT_EQ(result.filesRemoved, 0) << given;
        EXPECT_EQ(result.linkTarget, outside) << given;
        EXPECT_FALSE(Exists(link)) << given;
        EXPECT_EQ(ReadFileBytes(outside + "/Far.vxl"), "[Header]\r\n") << given;
        EXPECT_EQ(ReadFileBytes(outside + "/bg.hdr"), "far picture") << given;
        EXPECT_EQ(ReadFileBytes(outside + "/sub/keep.txt"), "keep") << given;
    }
}

TEST(RemoveSetFiles, FilesThatLinkOutwardLoseTheLinkOnly)
{
    CollectionFixture fixture;
    const wxString outside = fixture.root.File("photo.jpg");
    WriteFileBytes(outside, "photo");
    const wxString link = fixture.set + "/plate.jpg";
    ASSERT_EQ(::symlink(outside.utf8_str(), link.utf8_str()), 0);

    const RemoveResult result = RemoveSetFiles(fixture.set, fixture.Guards());
    EXPECT_FALSE(result.refused) << result.message;
    EXPECT_EQ(result.filesRemoved, 3);
    EXPECT_TRUE(result.folderRemoved);
    EXPECT_EQ(ReadFileBytes(outside), "photo");
}

// Whether removing a set folder takes the set open in the editor with it, as the question says before the delete:
// exactly when the delete then takes its file. A file in the folder goes, also when reached by another spelling
// or when it is a link itself; one in a sub-folder or hidden stays, and so stays open; through a link folder, the
// set goes when opened through that link, at any depth.
TEST(RemoveSetFiles, TheQuestionAndTheDeleteAgreeOnTheOpenSet)
{
    const struct
    {
        const char* open;  // below the collection
        const char* folder;
        bool removes;
    } cases[] = {
        {"alps/alps.vxl", "alps", true},
        {"alps/alps.vxl", "alps/", true},
        {"./alps/alps.vxl", "alps", true},
        {"alps/linked.vxl", "alps", true},
        {"alps/sub/old.vxl", "alps", false},
        {"alps/.hidden.vxl", "alps", false},
        {"alpsine/a.vxl", "alps", false},
        {"beach/beach.vxl", "alps", false},
        {"", "alps", false},
        {"far/far.vxl", "far", true},
        {"far/sub/deep.vxl", "far", true},
        {"../real/far.vxl", "far", false},  // only the link goes: the set opened where it leads stays
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(wxString(c.open) + " in " + c.folder);
        TempFolder root;
        const wxString collection = root.File("coll");
        for (const char* file : {"alps/alps.vxl", "alps/sub/old.vxl", "alps/.hidden.vxl", "alpsine/a.vxl",
                                 "beach/beach.vxl"})
        {
            MakeFolders(FolderOf(JoinPath(collection, file)));
            WriteFileBytes(JoinPath(collection, file), "[Header]\r\n");
        }
        ASSERT_EQ(::symlink("alps.vxl", JoinPath(collection, "alps/linked.vxl").utf8_str()), 0);
        const wxString real = root.File("real");
        MakeFolders(JoinPath(real, "sub"));
        WriteFileBytes(JoinPath(real, "far.vxl"), "[Header]\r\n");
        WriteFileBytes(JoinPath(real, "sub/deep.vxl"), "[Header]\r\n");
        ASSERT_EQ(::symlink(real.utf8_str(), JoinPath(collection, "far").utf8_str()), 0);

        const wxString open = *c.open ? JoinPath(collection, c.open) : wxString();
        const wxString folder = JoinPath(collection, c.folder);
        const bool asked = RemovesOpenSet(open, folder, !SetFolderLinkTarget(folder).empty());
        EXPECT_EQ(asked, c.removes);
        const RemoveResult removed = RemoveSetFiles(folder, RemoveGuards{root.File("home"), {collection}});
        ASSERT_FALSE(removed.refused) << removed.message;
        if (!open.empty())
        {
            EXPECT_EQ(asked, !wxFileName::Exists(open)) << "the question said what the delete did";
        }
    }
}

TEST(RemoveSetFiles, AFolderOutsideEveryCollectionIsRefused)
{
    CollectionFixture fixture;
    const wxString elsewhere = fixture.root.File("Elsewhere");
    MakeFolder(elsewhere);
    WriteFileBytes(elsewhere + "/Set.vxl", "[Header]\r\n");
    // A link to it elsewhere, too: the link does not stand in the collection.
    const wxString link = fixture.root.File("ToElsewhere");
    ASSERT_EQ(::symlink(elsewhere.utf8_str(), link.utf8_str()), 0);
    for (const wxString& folder : {elsewhere, link, fixture.collection + "/../Elsewhere"})
    {
        const RemoveResult result = RemoveSetFiles(folder, fixture.Guards());
        EXPECT_TRUE(result.refused) << folder;
        EXPECT_FALSE(result.message.empty()) << folder;
    }
    EXPECT_EQ(ReadFileBytes(elsewhere + "/Set.vxl"), "[Header]\r\n");
    EXPECT_TRUE(Exists(link));
}

// A set in a collection that names every kind of file, some in a sub-folder, one missing, one outside.
struct DuplicateFixture
{
    TempFolder root;
    wxString collection = root.File("Sets");
    wxString setFolder = collection + "/alps";
    wxString setFile = setFolder + "/alps.vxl";

    static constexpr const char* kNamed[] = {"icon.jpg", "preview.jpg", "bg.hdr", "maps/env.hdr", "ref.hdr",
                                             "dome.obj", "DSC 1.jpg", "DSC 1_thumb.jpg", "DSC 1_preview.jpg"};

    DuplicateFixture()
    {
        MakeFolder(collection);
        MakeFolder(setFolder);
        MakeFolder(setFolder + "/maps");
        for (const char* name : kNamed)
            WriteFileBytes(setFolder + "/" + name, std::string("bytes of ") + name);
        WriteFileBytes(root.File("outside.hdr"), "not the set's");
        WriteFileBytes(setFile,
                       "[Header]\r\nICOfile = \"icon.jpg\"\r\nName = \"Alps\"\r\n"
                       "Comment = \"Name of the pass\"\r\nPREVIEWfile = \"preview.jpg\"\r\n"
                       "[Background]\r\nBGfile = \"bg.hdr\"\r\nBGobject = \"dome.obj\"\r\n"
                       "[Enviroment]\r\nEVfile = \"maps/env.hdr\"\r\nEVobject = \"gone.obj\"\r\n"
                       "[Reflection]\r\nREFfile = \"ref.hdr\"\r\nREFobject = \"../outside.hdr\"\r\n"
                       "[Plate0]\r\nPLATEfile = \"DSC 1.jpg\"\r\nPLATEthumb = \"DSC 1_thumb.jpg\"\r\n"
                       "PLATEpreview = \"DSC 1_preview.jpg\"\r\n");
    }
};

TEST(DuplicateSet, IntoANewFolderTheCopyHoldsEveryNamedFileAndTheScanListsIt)
{
    DuplicateFixture fixture;
    const wxString dest = DuplicateDestination("  alps 2 \"x\"  ", fixture.collection);
    EXPECT_EQ(dest, fixture.collection + "/alps 2 \"x\"");
    const DuplicateResult result = DuplicateSet(fixture.setFile, fixture.setFolder, dest, {fixture.collection});
    EXPECT_FALSE(result.refused);
    EXPECT_TRUE(result.message.empty()) << result.message;
    EXPECT_EQ(result.setFileCopy, dest + "/alps.vxl");
    for (const char* name : DuplicateFixture::kNamed)
        EXPECT_EQ(ReadFileBytes(dest + "/" + name), std::string("bytes of ") + name) << name;
    EXPECT_EQ(result.copiedFiles.size(), std::size(DuplicateFixture::kNamed));
    EXPECT_EQ(result.skippedFiles, (std::vector<wxString>{"gone.obj", "../outside.hdr"}));
    EXPECT_EQ(result.skipReasons, (std::vector<wxString>{"no such file in the set's folder",
                                                         "its name leads out of the set's folder"}));
    EXPECT_FALSE(Exists(dest + "/outside.hdr"));
    EXPECT_TRUE(HiddenEntries(fixture.collection).empty()) << "the copy's record went with its hidden name";
    // The copy's folder has the permissions any folder made there has.
    MakeFolder(fixture.collection + "/made");
    struct stat copied {}, made {};
    ASSERT_EQ(::stat(dest.utf8_str(), &copied), 0);
    ASSERT_EQ(::stat((fixture.collection + "/made").utf8_str(), &made), 0);
    EXPECT_EQ(copied.st_mode, made.st_mode);
    ASSERT_TRUE(wxRmdir(fixture.collection + "/made"));

    // Every line kept but the Name, which is the new folder's; the quote cannot end the value.
    const std::string copy = ReadFileBytes(dest + "/alps.vxl");
    EXPECT_NE(copy.find("\r\nName = \"alps 2 'x'\"\r\nComment = \"Name of the pass\"\r\n"), std::string::npos);
    EXPECT_NE(copy.find("PLATEpreview = \"DSC 1_preview.jpg\"\r\n\r\n\r\n"), std::string::npos);

    CollectionModel model;
    ASSERT_TRUE(ScanCollectionFolder(fixture.collection, model));
    EXPECT_EQ(model.entrySetFile, (std::vector<wxString>{fixture.setFile, dest + "/alps.vxl"}));
    // The original is untouched.
    EXPECT_NE(ReadFileBytes(fixture.setFile).find("Name = \"Alps\""), std::string::npos);
}

TEST(DuplicateSet, TheProposedFolderIsFreeAndAFullPathIsTakenAsItStands)
{
    DuplicateFixture fixture;
    EXPECT_EQ(FreeCopyFolder(fixture.collection, fixture.setFolder), fixture.collection + "/alps_copy");
    MakeFolder(fixture.collection + "/alps_copy");
    WriteFileBytes(fixture.collection + "/alps_copy_2", "a file of that name");
    EXPECT_EQ(FreeCopyFolder(fixture.collection, fixture.setFolder + "/"), fixture.collection + "/alps_copy_3");

    EXPECT_EQ(DuplicateDestination(fixture.root.File("Elsewhere/"), fixture.collection), fixture.root.File("Elsewhere"));
    EXPECT_EQ(DuplicateDestination("  ", fixture.collection), "");

    // An empty existing folder takes the copy; the set file of a .vxk set ends in .vxl.
    const wxString vxk = fixture.setFolder + "/old.vxk";
    WriteFileBytes(vxk, "Name = \"Old\"\r\n");
    const DuplicateResult result = DuplicateSet(vxk, fixture.setFolder, fixture.collection + "/alps_copy/", {fixture.collection});
    EXPECT_FALSE(result.refused) << result.message;
    EXPECT_EQ(ReadFileBytes(fixture.collection + "/alps_copy/old.vxl"), "Name = \"alps_copy\"\r\n\r\n\r\n");
}

TEST(DuplicateSet, ADestinationThatHoldsAnythingIsRefusedAndKeptByteForByte)
{
    DuplicateFixture fixture;
    // Another set, a folder with only a hidden file, a plain file, the set's own folder (also by a link).
    const wxString other = fixture.collection + "/beach";
    MakeFolder(other);
    WriteFileBytes(other + "/beach.vxl", "Name = \"Beach\"\r\n");
    WriteFileBytes(other + "/bg.hdr", "beach background");
    const wxString hidden = fixture.collection + "/hidden";
    MakeFolder(hidden);
    WriteFileBytes(hidden + "/.notes", "notes");
    const wxString plain = fixture.collection + "/plain";
    WriteFileBytes(plain, "plain");
    const wxString link = fixture.root.File("same");
    ASSERT_EQ(::symlink(fixture.setFolder.utf8_str(), link.utf8_str()), 0);

    // A new folder of a hidden name would be a copy the browser never lists.
    const wxString dotted = fixture.collection + "/.alps_copy";
    for (const wxString& dest : {other, other + "/", hidden, plain, fixture.setFolder, link, fixture.collection,
                                 wxString(), fixture.root.File("no/such/folder"), dotted})
    {
        const DuplicateResult result = DuplicateSet(fixture.setFile, fixture.setFolder, dest, {fixture.collection});
        EXPECT_TRUE(result.refused) << dest;
        EXPECT_FALSE(result.message.empty()) << dest;
        EXPECT_TRUE(result.setFileCopy.empty()) << dest;
        EXPECT_TRUE(result.copiedFiles.empty()) << dest;
    }
    EXPECT_EQ(ReadFileBytes(other + "/beach.vxl"), "Name = \"Beach\"\r\n");
    EXPECT_EQ(ReadFileBytes(other + "/bg.hdr"), "beach background");
    EXPECT_FALSE(Exists(other + "/icon.jpg"));
    EXPECT_FALSE(Exists(hidden + "/alps.vxl"));
    EXPECT_EQ(ReadFileBytes(plain), "plain");
    EXPECT_FALSE(Exists(dotted));
    EXPECT_NE(ReadFileBytes(fixture.setFile).find("Name = \"Alps\""), std::string::npos);

    // A description that cannot be read: refused before any folder is made.
    const wxString fresh = fixture.collection + "/fresh";
    const DuplicateResult unreadable = DuplicateSet(fixture.setFolder + "/missing.vxl", fixture.setFolder, fresh, {fixture.collection});
    EXPECT_TRUE(unreadable.refused);
    EXPECT_FALSE(Exists(fresh));
}

TEST(DuplicateSet, OnlyAFolderDirectlyInACollectionTakesTheCopy)
{
    DuplicateFixture fixture;
    // Another set whose folder holds an empty sub-folder: the typed "<collection>/beach/sub" and its like.
    const wxString other = fixture.collection + "/beach";
    MakeFolder(other);
    WriteFileBytes(other + "/beach.vxl", "Name = \"Beach\"\r\n");
    MakeFolder(other + "/sub");
    const wxString outside = fixture.root.File("Elsewhere");
    MakeFolder(outside);
    const wxString linkIntoBeach = fixture.collection + "/into-beach";
    ASSERT_EQ(::symlink((other + "/sub").utf8_str(), linkIntoBeach.utf8_str()), 0);
    // Names that look like new folders in the collection but are links leading out of it, to a folder that is
    // there and to one that is not; and one leading to nothing in the collection.
    const wxString linkOut = fixture.collection + "/far";
    ASSERT_EQ(::symlink(outside.utf8_str(), linkOut.utf8_str()), 0);
    const wxString linkOutToNothing = fixture.collection + "/far-new";
    ASSERT_EQ(::symlink("../Elsewhere/new", linkOutToNothing.utf8_str()), 0);
    const wxString linkToNothing = fixture.collection + "/gone";
    ASSERT_EQ(::symlink("never-made", linkToNothing.utf8_str()), 0);

    struct Case
    {
        wxString dest;
        wxString said;  // what the message must name
    };
    const Case cases[] = {
        {other + "/sub", "inside the set folder"},
        {other + "/new", "inside the set folder"},
        {fixture.setFolder + "/copy", "inside the set folder"},
        {other + "/sub/deeper", "inside the set folder"},
        {linkIntoBeach, "is a link into the set folder \"" + other + "\""},
        {outside, "not a folder directly in a collection"},
        {outside + "/new", "not a folder directly in a collection"},
        {linkOut, "\"" + linkOut + "\" is a link leading out of the collection folder, to \"" + outside + "\""},
        {linkOutToNothing, "\"" + linkOutToNothing + "\" is a link leading out of the collection folder, to \"" +
                               outside + "/new\""},
        {linkToNothing, "is a link to \"" + fixture.collection + "/never-made\", which does not exist"},
        {fixture.collection + "/a/b", "\"" + fixture.collection + "/a/b\" lies inside \"" + fixture.collection +
                                          "/a\", which does not exist: a copy goes into a new folder directly"},
        {fixture.collection + "/loose/new", "lies inside the folder \"" + fixture.collection +
                                                "/loose\", not directly in the collection"},
    };
    MakeFolder(fixture.collection + "/loose");
    WriteFileBytes(fixture.collection + "/loose/notes.txt", "no set");
    for (const Case& c : cases)
    {
        const DuplicateResult result = DuplicateSet(fixture.setFile, fixture.setFolder, c.dest, {fixture.collection});
        EXPECT_TRUE(result.refused) << c.dest;
        EXPECT_TRUE(result.message.Contains(c.said)) << c.dest << ": " << result.message << " / " << c.said;
        EXPECT_TRUE(result.message.Contains("Nothing was copied")) << result.message;
        // The question asks the same before it closes, and writes nothing either.
        EXPECT_EQ(DuplicateRefusal(fixture.setFile, fixture.setFolder, c.dest, {fixture.collection}), result.message);
    }
    EXPECT_FALSE(Exists(fixture.collection + "/never-made"));
    EXPECT_FALSE(Exists(fixture.collection + "/a"));
    EXPECT_EQ(ListFolder(fixture.collection + "/loose", FolderEntryKind::Folders).size(), 0u);
    EXPECT_EQ(ListFolder(other + "/sub", FolderEntryKind::Files).size(), 0u);
    EXPECT_FALSE(Exists(other + "/new"));
    EXPECT_FALSE(Exists(fixture.setFolder + "/copy"));
    EXPECT_FALSE(Exists(outside + "/new"));
    EXPECT_EQ(ListFolder(outside, FolderEntryKind::Files).size(), 0u);

    // The same new folder is taken when it lies directly in the collection, also when the collection is named
    // through a link.
    const wxString linkToCollection = fixture.root.File("sets-link");
    ASSERT_EQ(::symlink(fixture.collection.utf8_str(), linkToCollection.utf8_str()), 0);
    const DuplicateResult taken =
        DuplicateSet(fixture.setFile, fixture.setFolder, linkToCollection + "/new", {fixture.collection});
    EXPECT_FALSE(taken.refused) << taken.message;
    EXPECT_TRUE(Exists(fixture.collection + "/new/alps.vxl"));
}

// A copy is whole or none: when its description cannot be written, the files it had copied and the folders it
// had made go again, a folder that was there (empty) stays, and the message says why and that nothing is left.
TEST(DuplicateSet, ACopyWhoseDescriptionCannotBeWrittenIsTakenBackWhole)
{
    DuplicateFixture fixture;
    // A set of the older kind whose plate lies in a folder named as the copy's description will be: the copy makes
    // that folder first, and the description then cannot take its name.
    const wxString vxk = fixture.setFolder + "/old.vxk";
    MakeFolder(fixture.setFolder + "/old.vxl");
    WriteFileBytes(fixture.setFolder + "/old.vxl/plate.jpg", "plate");
    WriteFileBytes(vxk, "[Header]\r\nICOfile = \"icon.jpg\"\r\nName = \"Old\"\r\n[Background]\r\n"
                        "BGfile = \"maps/env.hdr\"\r\n[Plate0]\r\nPLATEfile = \"old.vxl/plate.jpg\"\r\n");
    const wxString fresh = fixture.collection + "/fresh";
    const wxString empty = fixture.collection + "/empty";
    MakeFolder(empty);
    struct Case
    {
        wxString dest;
        wxString undone;
    };
    const Case cases[] = {
        {fresh, "The 3 files copied before were removed again: nothing of the copy is left."},
        {empty, "The 3 files copied before were removed again: nothing of the copy is left."},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(DuplicateRefusal(vxk, fixture.setFolder, c.dest, {fixture.collection}), "") << c.dest;
        const DuplicateResult result = DuplicateSet(vxk, fixture.setFolder, c.dest, {fixture.collection});
        EXPECT_TRUE(result.refused) << c.dest;
        EXPECT_TRUE(result.message.StartsWith("The set was not duplicated: its description could not be written. "
                                              "Could not write \"" + c.dest + "/old.vxl\""))
            << result.message;
        EXPECT_TRUE(result.message.EndsWith("\n\n" + c.undone)) << result.message;
        EXPECT_TRUE(result.setFileCopy.empty());
        EXPECT_TRUE(result.copiedFiles.empty());
        EXPECT_TRUE(result.leftOver.empty());
    }
    EXPECT_FALSE(Exists(fresh));
    EXPECT_TRUE(HiddenEntries(fixture.collection).empty()) << "the hidden copy went too";
    EXPECT_TRUE(wxDirExists(empty));
    EXPECT_TRUE(std::filesystem::is_empty(std::string(empty.utf8_str())));
    EXPECT_EQ(ReadFileBytes(fixture.setFolder + "/old.vxl/plate.jpg"), "plate");
}

// The copy's record is written before anything is copied: where it cannot be (here the file-size limit, as a full
// disk would), nothing is copied, no hidden folder is left, and the message names the collection folder.
TEST(DuplicateSet, ACopyWhoseRecordCannotBeWrittenCopiesNothing)
{
    DuplicateFixture fixture;
    const wxString dest = fixture.collection + "/copy";
    // The secret that seals the record is had first, as on any machine that wrote a record before: else the limit
    // stops its making, and the copy is refused for that.
    std::string noSecret;
    ASSERT_TRUE(RecordSecretReady(noSecret)) << noSecret;
    const DuplicateResult result = [&] {
        const FileSizeLimit full(10);
        return DuplicateSet(fixture.setFile, fixture.setFolder, dest, {fixture.collection});
    }();

    EXPECT_TRUE(result.refused);
    EXPECT_EQ(result.message, "The set was not duplicated: a note of the copy could not be written first. Could not "
                              "write in \"" + fixture.collection + "\" (writing: file too large). Nothing was copied.");
    EXPECT_EQ(NamesIn(fixture.collection), std::vector<std::string>{"alps"});
}

// Duplicate judges names by the one rule every reader uses, and keeps its own check for a copy: a link in the
// folder is copied only when what it leads to lies there too. No file outside the folder is opened.
TEST(DuplicateSet, NamesAreJudgedByTheReadersRuleAndLinksOutwardStay)
{
    DuplicateFixture fixture;
    WriteFileBytes(fixture.setFolder + "/flat.hdr", "bytes of flat.hdr");
    ASSERT_EQ(::symlink((fixture.setFolder + "/ref.hdr").utf8_str(), (fixture.setFolder + "/inlink.hdr").utf8_str()),
              0);
    ASSERT_EQ(::symlink(fixture.root.File("outside.hdr").utf8_str(), (fixture.setFolder + "/outlink.hdr").utf8_str()),
              0);
    const wxString absolute = fixture.root.File("outside.hdr");
    WriteFileBytes(fixture.setFile, "[Background]\r\nBGfile = \"nowhere/../flat.hdr\"\r\n"
                                    "[Enviroment]\r\nEVfile = \"inlink.hdr\"\r\nEVobject = \"outlink.hdr\"\r\n"
                                    "[Reflection]\r\nREFfile = \"" + std::string(absolute.utf8_str()) + "\"\r\n"
                                    "REFobject = \"maps/../../outside.hdr\"\r\n");
    OpenWatch watch({fixture.root.Path()});
    const wxString dest = fixture.collection + "/copy";
    const DuplicateResult result = DuplicateSet(fixture.setFile, fixture.setFolder, dest, {fixture.collection});
    EXPECT_TRUE(result.message.empty()) << result.message;
    EXPECT_EQ(result.copiedFiles, (std::vector<wxString>{dest + "/flat.hdr", dest + "/inlink.hdr"}));
    EXPECT_EQ(result.skippedFiles, (std::vector<wxString>{"outlink.hdr", absolute, "maps/../../outside.hdr"}));
    EXPECT_EQ(result.skipReasons, (std::vector<wxString>{"a link to a file outside the set's folder",
                                                         "its name leads out of the set's folder",
                                                         "its name leads out of the set's folder"}));
    EXPECT_EQ(ReadFileBytes(dest + "/inlink.hdr"), "bytes of ref.hdr");
    EXPECT_FALSE(Exists(dest + "/nowhere"));
    // The collection folder is opened to make the copy and its record in; nothing else outside the set folder is.
    EXPECT_EQ(watch.Opened(), std::vector<wxString>{fixture.collection});
}

// For each step at which a Duplicate can be killed (every picture, then the description), in turn: a fresh
// fixture, its free destination, and a copier's child process stopped after that step, handed to `check` with
// whether the step is the last.
void ForEachCopyStoppedAfterAStep(
    const std::function<void(const DuplicateFixture&, const wxString& dest, StoppedProcess& copier, bool last)>&
        check)
{
    const size_t steps = std::size(DuplicateFixture::kNamed) + 1;
    for (size_t at = 1; at <= steps; ++at)
    {
        SCOPED_TRACE("killed after step " + std::to_string(at));
        DuplicateFixture fixture;
        const wxString dest = FreeCopyFolder(fixture.collection, fixture.setFolder);
        StoppedProcess copier([&](const StoppedProcess::Stop& stop) {
            size_t done = 0;
            g_duplicateStep = [&](const wxString&) {
                if (++done == at)
                    stop();
            };
            DuplicateSet(fixture.setFile, fixture.setFolder, dest, {fixture.collection});
        });
        ASSERT_TRUE(copier.Started());
        check(fixture, dest, copier, at == steps);
    }
}

// A Duplicate killed at any step leaves nothing the browser lists: while it lives its copy is a hidden folder the
// scan keeps; once it is killed the next scan removes that folder, and the next Duplicate proposes the same name
// again and makes the copy whole.
TEST(DuplicateSet, AKilledCopyIsNeverListedAndTheNextScanRemovesIt)
{
    const auto listed = [](const wxString& collection) {
        CollectionModel model;
        EXPECT_TRUE(ScanCollectionFolder(collection, model));
        return model.entrySetFile;
    };
    ForEachCopyStoppedAfterAStep([&](const DuplicateFixture& fixture, const wxString& dest, StoppedProcess& copier,
                                     bool last) {
        const std::vector<wxString> original{fixture.setFile};
        EXPECT_EQ(listed(fixture.collection), original);
        EXPECT_EQ(HiddenEntries(fixture.collection).size(), 2u) << "a copy still at work keeps its folder and record";
        EXPECT_FALSE(Exists(dest));
        ASSERT_TRUE(copier.Kill());

        // A write into the collection before the next scan sweeps its stale temporaries: the copy's record is none.
        RemoveStaleTemporaries(fixture.collection);
        EXPECT_EQ(listed(fixture.collection), original);
        EXPECT_TRUE(HiddenEntries(fixture.collection).empty());
        EXPECT_EQ(FreeCopyFolder(fixture.collection, fixture.setFolder), dest);
        if (last)
        {
            const DuplicateResult whole = DuplicateSet(fixture.setFile, fixture.setFolder, dest, {fixture.collection});
            EXPECT_TRUE(whole.message.empty()) << whole.message;
            EXPECT_EQ(listed(fixture.collection), (std::vector<wxString>{fixture.setFile, dest + "/alps.vxl"}));
        }
    });
}

// A Duplicate killed at any step, whose collection is then copied elsewhere (`cp -a` to another disk, a restore, a
// remount: every device and inode number changes) and the original removed: the next scan there still knows the
// hidden copy by the bytes its record notes, and removes it with its record.
TEST(DuplicateSet, AKilledCopyMovedWithItsCollectionIsRemovedByTheNextScanThere)
{
    namespace fs = std::filesystem;
    ForEachCopyStoppedAfterAStep([](const DuplicateFixture& fixture, const wxString&, StoppedProcess& copier, bool) {
        ASSERT_TRUE(copier.Kill());
        ASSERT_EQ(HiddenEntries(fixture.collection).size(), 2u);
        TempFolder elsewhere;
        const wxString moved = elsewhere.File("Sets");
        fs::copy(std::string(fixture.collection.utf8_str()), std::string(moved.utf8_str()),
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        fs::remove_all(std::string(fixture.collection.utf8_str()));

        CollectionModel model;
        ASSERT_TRUE(ScanCollectionFolder(moved, model));
        EXPECT_TRUE(model.recovered.empty()) << model.recovered;
        EXPECT_TRUE(HiddenEntries(moved).empty());
        EXPECT_EQ(model.entrySetFile.size(), 1u);
    });
}

// Whatever takes the destination's name while the copy is made (a file, a folder of the user's, even an empty
// one) is never replaced: the copy is given up, its hidden folder goes, and the message says why.
TEST(DuplicateSet, WhatAppearsAtTheDestinationMeanwhileIsKept)
{
    const struct
    {
        const char* what;
        std::function<void(const wxString& dest)> make;
    } cases[] = {
        {"a file", [](const wxString& dest) { WriteFileBytes(dest, "mine"); }},
        {"a folder with a file",
         [](const wxString& dest) {
             MakeFolders(dest);
             WriteFileBytes(dest + "/mine.txt", "mine");
         }},
        {"an empty folder", [](const wxString& dest) { MakeFolders(dest); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        DuplicateFixture fixture;
        const wxString dest = fixture.collection + "/copy";
        g_duplicateStep = [&](const wxString& written) {
            if (written.EndsWith(".vxl"))
                c.make(dest);
        };
        const DuplicateResult result = DuplicateSet(fixture.setFile, fixture.setFolder, dest, {fixture.collection});
        g_duplicateStep = nullptr;
        EXPECT_TRUE(result.refused);
        EXPECT_TRUE(result.setFileCopy.empty());
        EXPECT_TRUE(result.message.StartsWith("The set was not duplicated: the finished copy could not take the "
                                              "name \"" + dest + "\" (something of that name appeared meanwhile)."))
            << result.message;
        EXPECT_TRUE(HiddenEntries(fixture.collection).empty());
        EXPECT_FALSE(Exists(dest + "/alps.vxl"));
        if (wxFileExists(dest))
        {
            EXPECT_EQ(ReadFileBytes(dest), "mine");
        }
        else if (Exists(dest + "/mine.txt"))
        {
            EXPECT_EQ(ReadFileBytes(dest + "/mine.txt"), "mine");
        }
    }
}

// A collection received from elsewhere (an archive keeps hidden folders; a shared drive) may hold a hidden folder
// of the copy's name form, full of the user's files, with a record beside it or none. The scan removes it only
// where the record proves it a copy this machine's ended run made, by the bytes of every file it holds; anything
// else loses nothing. A folder with a record of this user's that does not prove it is told once; any other is not.
TEST(RemoveKilledCopies, AReceivedFolderOfTheCopysNameFormLosesNothingWithoutProof)
{
    const long ended = EndedProcessId();
    const WriterRun& here = ThisRun();
    struct Case
    {
        const char* what;
        bool atWork;       // the folder is named for this process, still at work
        bool linked;       // the folder's name is a link to a folder outside
        bool linkInside;   // the folder holds a link to a folder outside
        std::function<std::string(const CopyRecord& proving)> record;  // its text; none when empty
        bool goes;
        bool told;
    };
    const auto withWriter = [](CopyRecord record, WriterRun writer) {
        record.writer = std::move(writer);
        return CopyRecordText(record);
    };
    const auto proves = [](const CopyRecord& proving) { return CopyRecordText(proving); };
    const Case cases[] = {
        {"no record", false, false, false, [](const CopyRecord&) { return std::string(); }, false, false},
        {"a record that is garbage", false, false, false,
         [](const CopyRecord&) { return std::string("tessaro copy 3\nwriter me\nfile all\n"); }, false, false},
        {"a record of an older form", false, false, false,
         [](const CopyRecord& proving) {
             return "tessaro copy 1\n" + WriterRunLine(proving.writer) + "\nfolder 1 2\n";
         },
         false, false},
        {"the previous version's record, proving the folder by its inode", false, false, false,
         [](const CopyRecord& proving) {
             std::string text = "tessaro copy 2\n" + WriterRunLine(proving.writer) + "\nfolder 1 2\n";
             SealRecordText(text);
             return text;
         },
         false, true},
        {"a record without the user's seal", false, false, false,
         [&](const CopyRecord& proving) {
             const std::string text = proves(proving);
             return text.substr(0, text.rfind("proof "));
         },
         false, false},
        {"a record cut off", false, false, false,
         [&](const CopyRecord& proving) {
             const std::string text = proves(proving);
             return text.substr(0, text.size() - 1);
         },
         false, false},
        {"a record made on another machine", false, false, false,
         [&](const CopyRecord& proving) {
             return withWriter(proving, WriterRun{"elsewhere", here.boot, ended, 1});
         },
         false, true},
        {"a record naming other bytes", false, false, false,
         [](CopyRecord proving) {
             ++proving.files[0].second.digest;
             return CopyRecordText(proving);
         },
         false, true},
        {"a record naming none of the files", false, false, false,
         [](CopyRecord proving) {
             proving.files.clear();
             return CopyRecordText(proving);
         },
         false, true},
        {"a record whose writer is not the one in its name", false, false, false,
         [&](const CopyRecord& proving) {
             return withWriter(proving, WriterRun{here.machine, here.boot, EndedProcessId(), 1});
         },
         false, false},
        {"a copy still at work", true, false, false, proves, false, false},
        {"a link at the folder's name", false, true, false, proves, false, false},
        {"a link inside the folder", false, false, true, proves, false, true},
        {"a record that proves it", false, false, false, proves, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempFolder root;
        const wxString collection = root.File("Sets");
        const wxString outside = root.File("thesis");
        MakeFolders(outside);
        WriteFileBytes(outside + "/thesis.tex", "mine");
        const long writer = c.atWork ? static_cast<long>(::getpid()) : ended;
        const wxString name = wxString::Format(".tessaro-%ld-Ab12cD", writer);
        const wxString folder = JoinPath(collection, name);
        if (c.linked)
        {
            MakeFolders(collection);
            ASSERT_EQ(::symlink(outside.utf8_str(), folder.utf8_str()), 0);
        }
        else
        {
            MakeFolders(folder + "/maps");
            WriteFileBytes(folder + "/maps/env.hdr", "the user's");
            if (c.linkInside)
            {
                ASSERT_EQ(::symlink(outside.utf8_str(), (folder + "/out").utf8_str()), 0);
            }
        }
        ContentDigest digest;
        digest.Add("the user's", 10);
        const CopyRecord proving{c.atWork ? here : WriterRun{here.machine, here.boot, writer, 1},
                                 {{"maps/env.hdr", digest.Proof()}}};
        const std::string record = c.record(proving);
        if (!record.empty())
            WriteFileBytes(folder + ".copy", record);
        const auto before = FolderContents(root.Path());

        CollectionModel model;
        EXPECT_TRUE(ScanCollectionFolder(collection, model));
        EXPECT_EQ(ReadFileBytes(outside + "/thesis.tex"), "mine");
        if (c.told)
        {
            EXPECT_TRUE(model.recovered.Contains("\"" + folder + "\"")) << model.recovered;
            EXPECT_TRUE(model.recovered.Contains("nothing of it was removed")) << model.recovered;
            CollectionModel again;
            EXPECT_TRUE(ScanCollectionFolder(collection, again));
            EXPECT_TRUE(again.recovered.empty()) << "told once: " << again.recovered;
        }
        else
        {
            EXPECT_TRUE(model.recovered.empty()) << model.recovered;
        }
        if (c.goes)
        {
            EXPECT_EQ(NamesIn(collection), std::vector<std::string>{});
            continue;
        }
        EXPECT_EQ(FolderContents(root.Path()), before);
        EXPECT_EQ(NamesIn(collection).size(), record.empty() ? 1u : 2u);
    }
}

// A record whose folder is gone (the copy took its name, or was removed, just before its writer was killed) goes
// by itself; one whose writer is at work stays.
TEST(RemoveKilledCopies, ARecordWhoseFolderIsGoneGoesOnceItsWriterHasEnded)
{
    TempFolder root;
    const WriterRun& here = ThisRun();
    const long writer = EndedProcessId();
    const wxString ended = root.File(wxString::Format(".tessaro-%ld-Ab12cD.copy", writer));
    const wxString atWork = root.File(wxString::Format(".tessaro-%ld-Xy34zW.copy", static_cast<long>(::getpid())));
    WriteFileBytes(ended, CopyRecordText({WriterRun{here.machine, here.boot, writer, 1}, {}}));
    WriteFileBytes(atWork, CopyRecordText({here, {}}));
    EXPECT_EQ(RemoveKilledCopies(root.Path(), NamesIn(root.Path())), 0);
    EXPECT_EQ(NamesIn(root.Path()), std::vector<std::string>{std::string(wxFileName(atWork).GetFullName().utf8_str())});
}

// A copy killed before it wrote its record leaves its hidden folder empty: that goes once its writer has ended, as
// only an empty folder can go. One that holds anything, or whose writer is at work, stays.
TEST(RemoveKilledCopies, AnEmptyCopyFolderWithoutItsRecordGoesOnceItsWriterHasEnded)
{
    TempFolder root;
    const wxString ended = root.File(wxString::Format(".tessaro-%ld-Ab12cD", EndedProcessId()));
    const wxString holding = root.File(wxString::Format(".tessaro-%ld-Ef56gH", EndedProcessId()));
    const wxString atWork = root.File(wxString::Format(".tessaro-%ld-Xy34zW", static_cast<long>(::getpid())));
    for (const wxString& folder : {ended, holding, atWork})
        MakeFolder(folder);
    WriteFileBytes(holding + "/notes.txt", "the user's");
    EXPECT_EQ(RemoveKilledCopies(root.Path(), NamesIn(root.Path())), 1);
    EXPECT_FALSE(wxDirExists(ended));
    EXPECT_EQ(ReadFileBytes(holding + "/notes.txt"), "the user's");
    EXPECT_TRUE(wxDirExists(atWork));
}

// A Duplicate killed as its record took its name leaves the record under a temporary's name in the collection
// folder: the next scan removes it once its writer has ended, where it is this user's record of a copy. A file of
// that name form holding anything else, or the record of a copy at work, stays.
TEST(RemoveKilledCopies, ACopysRecordLeftUnderATemporarysNameGoesOnceItsWriterHasEnded)
{
    TempFolder root;
    const WriterRun& here = ThisRun();
    const long writer = EndedProcessId();
    const wxString ended = root.File(wxString::Format(".tessaro-%ld-Ab12cD", writer));
    const wxString notes = root.File(wxString::Format(".tessaro-%ld-Ef56gH", writer));
    const wxString unsealed = root.File(wxString::Format(".tessaro-%ld-Ij78kL", writer));
    const wxString atWork = root.File(wxString::Format(".tessaro-%ld-Xy34zW", static_cast<long>(::getpid())));
    const std::string record = CopyRecordText({WriterRun{here.machine, here.boot, writer, 1}, {}});
    WriteFileBytes(ended, record);
    WriteFileBytes(notes, "the user's");
    WriteFileBytes(unsealed, record.substr(0, record.rfind("proof ")));
    WriteFileBytes(atWork, CopyRecordText({here, {}}));
    EXPECT_EQ(RemoveKilledCopies(root.Path(), NamesIn(root.Path())), 1);
    EXPECT_FALSE(wxFileExists(ended));
    EXPECT_EQ(ReadFileBytes(notes), "the user's");
    EXPECT_TRUE(wxFileExists(unsealed));
    EXPECT_TRUE(wxFileExists(atWork));
}

// A set creation that died leaves its folder holding only its temporaries: that folder goes. Anything else in a
// folder, or a writer still at work, keeps it whole.
TEST(RemoveLeftoverSetFolder, OnlyAFolderOfADeadWritersTemporariesGoes)
{
    const wxString dead = wxString::Format(".tessaro-%ld-", EndedProcessId());
    const wxString alive = wxString::Format(".tessaro-%ld-", static_cast<long>(::getpid()));
    struct Case
    {
        const char* what;
        std::vector<wxString> files;  // in the folder
        bool goes;
    };
    const Case cases[] = {
        {"a dead writer's temporaries", {dead + "Ab12cD", dead + "Xy34zW"}, true},
        // The only old version of a file, kept by a change whose record is gone: it stays, and so does what its
        // writer wrote beside it.
        {"and a kept copy of a file", {dead + "Ab12cD", dead + "Qw56eR.old"}, false},
        {"and a file of the user's", {dead + "Ab12cD", "notes.txt"}, false},
        {"and a hidden file of the user's", {dead + "Ab12cD", ".notes"}, false},
        {"and a sub-folder", {dead + "Ab12cD", "maps/a.hdr"}, false},
        {"a writer still at work", {alive + "Ab12cD"}, false},
        {"nothing", {}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempFolder root;
        const wxString folder = root.File("alps");
        MakeFolder(folder);
        for (const wxString& file : c.files)
        {
            MakeFolders(wxFileName(JoinPath(folder, file)).GetPath());
            WriteFileBytes(JoinPath(folder, file), "x");
        }
        EXPECT_EQ(RemoveLeftoverSetFolder(folder), c.goes);
        EXPECT_EQ(Exists(folder), !c.goes);
        for (const wxString& file : c.files)
            EXPECT_EQ(Exists(JoinPath(folder, file)), !c.goes) << file;
    }

    // A folder that is a link: neither the link nor what it leads to is touched.
    TempFolder root;
    MakeFolder(root.File("real"));
    WriteFileBytes(root.File("real/" + dead + "Ab12cD"), "x");
    std::filesystem::create_symlink("real", std::string(root.File("alps").utf8_str()));
    EXPECT_FALSE(RemoveLeftoverSetFolder(root.File("alps")));
    EXPECT_TRUE(Exists(root.File("real/" + dead + "Ab12cD")));
}

TEST(NamedSetFiles, EveryFileKeyOnceInFileOrder)
{
    const std::vector<SetFileLine> lines = ClassifySetFileLines(
        {"ICOfile = \"i.jpg\"", "Name = \"n.jpg\"", "BGfile = \"b.hdr\"", "EVfile = \"b.hdr\"", "EVfile = \"\"",
         "PLATEfile = \"p.jpg\"", "Comment = \"c.jpg\"", "REFobject = \"o.obj\""});
    EXPECT_EQ(NamedSetFiles(lines), (std::vector<wxString>{"i.jpg", "b.hdr", "p.jpg", "o.obj"}));
}

}  // namespace
