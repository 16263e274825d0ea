#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include <wx/filefn.h>

#include "document/SetFolderOperations.h"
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

    const RemoveResult result = RemoveSetFiles(fixture.set, fixture.Guards());
    EXPECT_FALSE(result.refused);
    EXPECT_EQ(result.filesRemoved, 2);
    EXPECT_FALSE(result.folderRemoved);
    EXPECT_TRUE(result.message.empty()) << result.message;
    EXPECT_FALSE(Exists(fixture.set + "/Alps.vxl"));
    EXPECT_FALSE(Exists(fixture.set + "/bg.hdr"));
    EXPECT_TRUE(Exists(fixture.set + "/plates/p1.jpg"));
    EXPECT_TRUE(Exists(fixture.set + "/.notes"));
}

TEST(RemoveSetFiles, AFolderOfPlainFilesGoesWhole)
{
    CollectionFixture fixture;
    const RemoveResult result = RemoveSetFiles(fixture.set, fixture.Guards());
    EXPECT_FALSE(result.refused);
    EXPECT_EQ(result.filesRemoved, 2);
    EXPECT_TRUE(result.folderRemoved);
    EXPECT_FALSE(Exists(fixture.set));
    EXPECT_TRUE(Exists(fixture.collection));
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

// The source set of the duplicate tests: the description file of a given text, and images in the set folder.
struct DuplicateFixture
{
    TempFolder root;
    wxString setFolder = root.File("Alps");
    wxString setFile = setFolder + "/Alps.vxl";
    wxString dest = root.File("Copies");

    explicit DuplicateFixture(const std::string& text)
    {
        MakeFolder(setFolder);
        MakeFolder(dest);
        WriteFileBytes(setFile, text);
    }
};

TEST(DuplicateSetFiles, OnlyTheNameLineIsRenamedAndTwoEmptyLinesFollow)
{
    DuplicateFixture fixture("[Header]\nName = \"Alps\"\nComment = \"Name of the pass\"\n"
                             "BGfile = \"CityName.hdr\"\n  Name=\"Second\"\nLIGHTname = \"Sun\"\n");
    const DuplicateResult result = DuplicateSetFiles(fixture.setFile, fixture.setFolder, {}, fixture.dest);
    EXPECT_FALSE(result.refused);
    EXPECT_TRUE(result.message.empty()) << result.message;
    EXPECT_EQ(result.setFileCopy, fixture.dest + "/Alps.vxl");
    EXPECT_EQ(ReadFileBytes(fixture.dest + "/Alps.vxl"),
              "[Header]\r\nName = \"Alps.vxl_copy\"\r\nComment = \"Name of the pass\"\r\n"
              "BGfile = \"CityName.hdr\"\r\nName = \"Alps.vxl_copy\"\r\nLIGHTname = \"Sun\"\r\n\r\n\r\n");
}

TEST(DuplicateSetFiles, AQuoteInTheFileNameCannotEndTheNameValue)
{
    TempFolder root;
    const wxString folder = root.File("Set");
    MakeFolder(folder);
    const wxString setFile = folder + "/Big \"A\".vxl";
    WriteFileBytes(setFile, "Name = \"x\"\r\n");
    const DuplicateResult result = DuplicateSetFiles(setFile, folder, {}, root.Path());
    EXPECT_EQ(ReadFileBytes(root.File("Big \"A\".vxl")), "Name = \"Big 'A'.vxl_copy\"\r\n\r\n\r\n");
}

TEST(DuplicateSetFiles, CopiesTheSetsOwnImagesAndSkipsTheRest)
{
    DuplicateFixture fixture("Name = \"Alps\"\r\n");
    MakeFolder(fixture.setFolder + "/maps");
    WriteFileBytes(fixture.setFolder + "/icon.jpg", "icon bytes");
    WriteFileBytes(fixture.setFolder + "/maps/env.hdr", std::string("env\0bytes", 9));
    WriteFileBytes(fixture.root.File("outside.hdr"), "not the set's");
    const wxString linkOut = fixture.setFolder + "/ref.hdr";  // in the folder by name, outside in truth
    ASSERT_EQ(::symlink(fixture.root.File("outside.hdr").utf8_str(), linkOut.utf8_str()), 0);

    const SetImagePaths images = {
        fixture.setFolder + "/icon.jpg",
        fixture.setFolder + "/../outside.hdr",
        fixture.setFolder + "/maps/env.hdr",
        linkOut,
    };
    const DuplicateResult result = DuplicateSetFiles(fixture.setFile, fixture.setFolder, images, fixture.dest);
    EXPECT_TRUE(result.message.empty()) << result.message;
    EXPECT_EQ(ReadFileBytes(fixture.dest + "/icon.jpg"), "icon bytes");
    EXPECT_EQ(ReadFileBytes(fixture.dest + "/env.hdr"), std::string("env\0bytes", 9));
    EXPECT_FALSE(Exists(fixture.dest + "/outside.hdr"));
    EXPECT_FALSE(Exists(fixture.dest + "/ref.hdr"));
    EXPECT_EQ(result.copiedImages.size(), 2u);
    EXPECT_EQ(result.skippedImages.size(), 2u);

    // An absolute path elsewhere and a missing image are skipped the same way, without a message.
    const SetImagePaths others = {fixture.root.File("outside.hdr"), fixture.setFolder + "/gone.hdr", "", ""};
    const DuplicateResult second = DuplicateSetFiles(fixture.setFile, fixture.setFolder, others, fixture.dest);
    EXPECT_TRUE(second.message.empty()) << second.message;
    EXPECT_TRUE(second.copiedImages.empty());
    EXPECT_FALSE(Exists(fixture.dest + "/outside.hdr"));
}

TEST(DuplicateSetFiles, TheSetsOwnFolderIsNoDestination)
{
    DuplicateFixture fixture("Name = \"Alps\"\r\n");
    WriteFileBytes(fixture.setFolder + "/bg.hdr", "bg");
    MakeFolder(fixture.setFolder + "/sub");
    const wxString link = fixture.root.File("same");
    ASSERT_EQ(::symlink(fixture.setFolder.utf8_str(), link.utf8_str()), 0);

    const SetImagePaths images = {"", fixture.setFolder + "/bg.hdr", "", ""};
    for (const wxString& dest : {fixture.setFolder, fixture.setFolder + "/", fixture.setFolder + "/sub/..", link})
    {
        const DuplicateResult result = DuplicateSetFiles(fixture.setFile, fixture.setFolder, images, dest);
        EXPECT_TRUE(result.refused) << dest;
        EXPECT_FALSE(result.message.empty()) << dest;
        EXPECT_TRUE(result.setFileCopy.empty()) << dest;
    }
    EXPECT_EQ(ReadFileBytes(fixture.setFile), "Name = \"Alps\"\r\n");
    EXPECT_EQ(ReadFileBytes(fixture.setFolder + "/bg.hdr"), "bg");
}

TEST(DuplicateSetFiles, WhatCannotBeReadOrWrittenIsSaidAndAnEarlierCopyStays)
{
    DuplicateFixture fixture("Name = \"Alps\"\r\n");
    WriteFileBytes(fixture.dest + "/Missing.vxl", "earlier copy");

    const DuplicateResult unreadable =
        DuplicateSetFiles(fixture.setFolder + "/Missing.vxl", fixture.setFolder, {}, fixture.dest);
    EXPECT_TRUE(unreadable.refused);
    EXPECT_FALSE(unreadable.message.empty());
    EXPECT_EQ(ReadFileBytes(fixture.dest + "/Missing.vxl"), "earlier copy");

    const DuplicateResult unwritable =
        DuplicateSetFiles(fixture.setFile, fixture.setFolder, {}, fixture.root.File("no/such"));
    EXPECT_TRUE(unwritable.setFileCopy.empty());
    EXPECT_FALSE(unwritable.message.empty());

    const DuplicateResult nowhere = DuplicateSetFiles(fixture.setFile, fixture.setFolder, {}, "");
    EXPECT_TRUE(nowhere.refused);
    EXPECT_FALSE(nowhere.message.empty());
}

}  // namespace
