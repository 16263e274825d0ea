#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>

#include "platform/Paths.h"
#include "platform/SafeFile.h"
#include "support/TestSupport.h"

namespace {

size_t FilesIn(const wxString& folder)
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(std::string(folder.utf8_str())))
        ++count;
    return count;
}

TEST(SafeFile, WritesAndReplacesAWholeFile)
{
    TempFolder folder;
    const wxString path = folder.File("a.txt");
    ASSERT_TRUE(WriteFileSafely(path, std::string_view("first version")));
    ASSERT_TRUE(WriteFileSafely(path, std::string_view("second")));
    EXPECT_EQ(ReadFileBytes(path), "second");
    EXPECT_EQ(FilesIn(folder.Path()), 1u) << "no temporary file may stay behind";
}

TEST(SafeFile, TextFilesAreUtf8WithCrLfAndNoByteOrderMark)
{
    TempFolder folder;
    const wxString path = folder.File("t.txt");
    ASSERT_TRUE(WriteTextFileCrlf(path, {"[Header]", wxString::FromUTF8("Name=\"Caf\xc3\xa9\""), ""}));
    EXPECT_EQ(ReadFileBytes(path), "[Header]\r\nName=\"Caf\xc3\xa9\"\r\n\r\n");
}

TEST(SafeFile, UnicodeFileNamesWork)
{
    TempFolder folder;
    const wxString path = folder.File(wxString::FromUTF8("h\xc3\xa9lio-\xe2\x98\x80.txt"));
    ASSERT_TRUE(WriteFileSafely(path, std::string_view("x")));
    EXPECT_EQ(ReadFileBytes(path), "x");
}

TEST(SafeFile, AMissingFolderFailsWithAMessage)
{
    TempFolder folder;
    const WriteResult result = WriteFileSafely(folder.File("no/such/folder/a.txt"), std::string_view("x"));
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.Contains("a.txt")) << result.message;
}

// A write that fails half-way (here: the file-size limit, as a full disk would) must leave the old file as it was.
TEST(SafeFile, AFailedWriteKeepsTheOldFile)
{
    TempFolder folder;
    const wxString path = folder.File("keep.ini");
    ASSERT_TRUE(WriteFileSafely(path, std::string_view("old contents")));

    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    auto* previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &small);
    const WriteResult result = WriteFileSafely(path, std::string(1000, 'n'));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.message.empty());
    EXPECT_EQ(ReadFileBytes(path), "old contents");
    EXPECT_EQ(FilesIn(folder.Path()), 1u);
}

TEST(SafeFile, KeepsTheModeOfTheFileItReplaces)
{
    TempFolder folder;
    const wxString path = folder.File("mode.txt");
    ASSERT_TRUE(WriteFileSafely(path, std::string_view("a")));
    ::chmod(path.utf8_str(), 0640);
    ASSERT_TRUE(WriteFileSafely(path, std::string_view("b")));
    struct stat info {};
    ::stat(path.utf8_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(Paths, JoinAndProgramFolder)
{
    EXPECT_EQ(JoinPath("/sets", "a.vxl"), "/sets/a.vxl");
    EXPECT_EQ(JoinPath("/sets/", "a.vxl"), "/sets/a.vxl");
    EXPECT_EQ(JoinPath("", "a.vxl"), "a.vxl");
    EXPECT_EQ(FolderOf("/sets/one/a.vxl"), "/sets/one");

    TempFolder folder;
    setenv("TESSARO_PROGRAM_DIR", folder.Path().utf8_str(), 1);
    EXPECT_EQ(ProgramFolder(), folder.Path());
    unsetenv("TESSARO_PROGRAM_DIR");
    EXPECT_FALSE(ProgramFolder().empty());
}

}  // namespace
