/*
 * Tests ListFolder and IsExecutableFile against a temporary folder of real files, folders and
 * symlinks. ListFolder returns names in byte order, so capitals sort first. It leaves out names
 * that start with a dot, and sorts symlinks by what they point to. Links to nothing appear in no
 * list. An optional vector receives the names it skipped.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "platform/FolderListing.h"
#include "support/TestSupport.h"

namespace {

TEST(FolderListing, ListsFilesAndFoldersSortedWithoutHiddenOnes)
{
    TempFolder folder;
    const auto path = [&](const char* name) { return std::string(folder.File(name).utf8_str()); };
    for (const char* name : {"setA", "set.B", ".hidden", "Zed"})
        std::filesystem::create_directory(path(name));
    for (const char* name : {"b.vxl", "A.VXL", "noext", ".dot.vxl", "z.txt"})
        WriteFileBytes(folder.File(name), "x");
    std::filesystem::create_symlink(path("b.vxl"), path("link.vxl"));
    std::filesystem::create_symlink(path("setA"), path("linkdir"));
    std::filesystem::create_symlink(path("gone"), path("dangling"));

    EXPECT_EQ(ListFolder(folder.Path(), FolderEntryKind::Files),
              (std::vector<wxString>{"A.VXL", "b.vxl", "link.vxl", "noext", "z.txt"}));
    EXPECT_EQ(ListFolder(folder.Path(), FolderEntryKind::Folders),
              (std::vector<wxString>{"Zed", "linkdir", "set.B", "setA"}));
    // The "stale" entry checks that the vector is cleared before it is filled, not appended to.
    std::vector<std::string> hidden{"stale"};
    ListFolder(folder.Path(), FolderEntryKind::Folders, &hidden);
    std::sort(hidden.begin(), hidden.end());
    // Dot-names of both kinds come back even though only folders were asked for.
    EXPECT_EQ(hidden, (std::vector<std::string>{".dot.vxl", ".hidden"})) << "every kind, without . and ..";
    // A missing or empty path yields an empty list rather than an error.
    EXPECT_TRUE(ListFolder(folder.File("missing"), FolderEntryKind::Files).empty());
    EXPECT_TRUE(ListFolder("", FolderEntryKind::Folders).empty());
}

TEST(FolderListing, ExecutableFiles)
{
    TempFolder folder;
    WriteFileBytes(folder.File("run"), "#!/bin/sh\n");
    WriteFileBytes(folder.File("notes.txt"), "x");
    ::chmod(folder.File("run").utf8_str(), 0755);
    ::chmod(folder.File("notes.txt").utf8_str(), 0644);
    std::filesystem::create_directory(std::string(folder.File("dir").utf8_str()));
    EXPECT_TRUE(IsExecutableFile(folder.File("run")));
    EXPECT_FALSE(IsExecutableFile(folder.File("notes.txt")));
    // A folder carries execute bits yet is not counted as an executable file.
    EXPECT_FALSE(IsExecutableFile(folder.File("dir")));
    EXPECT_FALSE(IsExecutableFile(folder.File("missing")));
}

}  // namespace
