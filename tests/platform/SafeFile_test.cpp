#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/CommitJournal.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"
#include "support/LinkedSetFolder.h"
#include "support/StoppedProcess.h"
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

namespace {

TEST(SafeFile, SavingThroughALinkKeepsTheLinkAndUpdatesItsTarget)
{
    TempFolder folder;
    ASSERT_TRUE(std::filesystem::create_directory(std::string(folder.File("real").utf8_str())));
    const wxString target = folder.File("real/set.vxl");
    WriteFileBytes(target, "old");
    const std::string link(folder.File("set.vxl").utf8_str());
    std::filesystem::create_symlink("real/set.vxl", link);  // relative, as users make them

    ASSERT_TRUE(WriteFileSafely(folder.File("set.vxl"), std::string_view("new")));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFileBytes(target), "new");
    EXPECT_EQ(FilesIn(folder.File("real")), 1u);

    // A link whose target does not exist yet makes that file.
    const std::string dangling(folder.File("new.vxl").utf8_str());
    std::filesystem::create_symlink(std::string(folder.File("real/made.vxl").utf8_str()), dangling);
    ASSERT_TRUE(WriteFileSafely(folder.File("new.vxl"), std::string_view("made")));
    EXPECT_TRUE(std::filesystem::is_symlink(dangling));
    EXPECT_EQ(ReadFileBytes(folder.File("real/made.vxl")), "made");
}

TEST(SafeFile, TheMessageSpeaksOfAPreviousFileOnlyWhenThereWasOne)
{
    TempFolder folder;
    // A folder standing where the file goes makes the rename fail even for root.
    ASSERT_TRUE(std::filesystem::create_directory(std::string(folder.File("taken").utf8_str())));
    const WriteResult overFolder = WriteFileSafely(folder.File("taken"), std::string_view("x"));
    ASSERT_FALSE(overFolder.ok);
    EXPECT_TRUE(overFolder.message.Contains("previous file was left unchanged")) << overFolder.message;

    const WriteResult nowhere = WriteFileSafely(folder.File("missing/a.txt"), std::string_view("x"));
    ASSERT_FALSE(nowhere.ok);
    EXPECT_FALSE(nowhere.message.Contains("previous file")) << nowhere.message;
}

TEST(FileCommit, WritesEveryFileOrNone)
{
    struct Case
    {
        const char* name;
        int failingFile;  // -1: none fails
    };
    for (const Case c : {Case{"all succeed", -1}, Case{"the first fails", 0}, Case{"the third fails", 2},
                         Case{"the last fails", 3}})
    {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::vector<wxString> names{"a.jpg", "b.hdr", "c.hdr", "set.vxl"};
        for (const wxString& name : names)
            WriteFileBytes(folder.File(name), "old " + std::string(name.utf8_str()));
        FileCommit commit;
        for (size_t i = 0; i < names.size(); ++i)
        {
            const wxString path = static_cast<int>(i) == c.failingFile ? folder.File("no-such-folder/" + names[i])
                                                                       : folder.File(names[i]);
            commit.Add(path, "new " + std::string(names[i].utf8_str()));
        }
        const WriteResult result = commit.Commit();
        EXPECT_EQ(result.ok, c.failingFile < 0) << result.message;
        for (const wxString& name : names)
            EXPECT_EQ(ReadFileBytes(folder.File(name)),
                      (c.failingFile < 0 ? "new " : "old ") + std::string(name.utf8_str()));
        EXPECT_EQ(FilesIn(folder.Path()), names.size()) << "no temporary stays behind";
    }
}

TEST(FileCommit, ACommitNeverMadeLeavesNothingBehind)
{
    TempFolder folder;
    {
        FileCommit commit;
        ASSERT_TRUE(commit.Add(folder.File("a.obj"), "v"));
        ASSERT_TRUE(commit.AddText(folder.File("a.mtl"), {"newmtl x"}));
    }
    EXPECT_EQ(FilesIn(folder.Path()), 0u);
}

TEST(FileCommit, ARenameThatFailsKeepsTheLaterTargets)
{
    TempFolder folder;
    ASSERT_TRUE(std::filesystem::create_directory(std::string(folder.File("b.mtl").utf8_str())));
    WriteFileBytes(folder.File("c.txt"), "old");
    FileCommit commit;
    ASSERT_TRUE(commit.Add(folder.File("b.mtl"), "x"));  // a folder stands there: the rename fails
    ASSERT_TRUE(commit.Add(folder.File("c.txt"), "new"));
    const WriteResult result = commit.Commit();
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.Contains("b.mtl")) << result.message;
    EXPECT_EQ(ReadFileBytes(folder.File("c.txt")), "old");
    EXPECT_EQ(FilesIn(folder.Path()), 2u);
}

TEST(FileCommit, ARenameThatFailsPutsTheEarlierTargetsBack)
{
    TempFolder folder;
    WriteFileBytes(folder.File("a.obj"), "old object");
    ASSERT_TRUE(std::filesystem::create_directory(std::string(folder.File("b.mtl").utf8_str())));
    FileCommit commit;
    ASSERT_TRUE(commit.Add(folder.File("a.obj"), "new object"));  // renamed first
    ASSERT_TRUE(commit.Add(folder.File("fresh.txt"), "new"));     // no file there before
    ASSERT_TRUE(commit.Add(folder.File("b.mtl"), "x"));           // a folder stands there: this rename fails
    const WriteResult result = commit.Commit();
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.Contains("b.mtl")) << result.message;
    EXPECT_EQ(ReadFileBytes(folder.File("a.obj")), "old object");
    EXPECT_FALSE(std::filesystem::exists(std::string(folder.File("fresh.txt").utf8_str())));
    EXPECT_EQ(FilesIn(folder.Path()), 2u) << "no temporary or kept copy stays behind";
}

// A rename that fails late (a full disk on a network drive, say) says what it was doing, to a file that was there
// or to one that was not, and that every file was left as it was: the renames done already were put back.
TEST(FileCommit, ARenameThatFailsSaysWhatItWasDoingAndThatEveryFileIsAsItWas)
{
    struct Case
    {
        bool existed;
        const char* doing;
    };
    for (const Case& c : {Case{false, "putting the new file in place"}, Case{true, "replacing the file"}})
    {
        SCOPED_TRACE(c.doing);
        TempFolder folder;
        WriteFileBytes(folder.File("a.hdr"), "old a");
        if (c.existed)
            WriteFileBytes(folder.File("b.vxl"), "old b");
        const auto before = FolderContents(folder.Path());
        const auto rename = g_renameOver;
        g_renameOver = [&](const std::string& temporary, const std::string& target) {
            if (target.size() > 5 && target.compare(target.size() - 5, 5, "b.vxl") == 0)
            {
                errno = ENOSPC;
                return false;
            }
            return rename(temporary, target);
        };
        FileCommit commit;
        commit.Add(folder.File("a.hdr"), "new a");
        commit.Add(folder.File("b.vxl"), "new b");
        const WriteResult result = commit.Commit();
        g_renameOver = rename;
        EXPECT_EQ(result.message, "Could not write \"" + folder.File("b.vxl") + "\" (" + c.doing + ": " +
                                      FileErrorReason(ENOSPC) + "). Every file was left as it was.");
        EXPECT_EQ(FolderContents(folder.Path()), before);
    }
}

// A drive without hard links (FAT, exFAT, some network shares) cannot keep an old file aside. When a later
// rename fails, a target replaced already then keeps its new version and the message names it: removed, the user
// would have neither the old file nor the new.
TEST(FileCommit, ATargetThatCouldNotBeKeptAsideIsNeverRemoved)
{
    struct Case
    {
        const char* what;
        const char* refused;  // the target whose keeping aside fails; null: every one fails
        const char* aObj;     // what a.obj and c.hdr hold after the failed commit
        const char* cHdr;
    };
    const Case cases[] = {
        {"a drive without hard links", nullptr, "new a", "new c"},
        {"one file not kept", "c.hdr", "old a", "new c"},
    };
    const auto saved = g_keepAside;
    struct Restore
    {
        decltype(g_keepAside) kept;
        ~Restore() { g_keepAside = kept; }
    } restore{saved};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        WriteFileBytes(folder.File("a.obj"), "old a");
        WriteFileBytes(folder.File("c.hdr"), "old c");
        ASSERT_TRUE(std::filesystem::create_directory(std::string(folder.File("b.mtl").utf8_str())));
        g_keepAside = [&](const std::string& file, const std::string& second) {
            if (c.refused && !wxString::FromUTF8(file.c_str()).EndsWith(c.refused))
                return saved(file, second);
            errno = EPERM;
            return false;
        };
        FileCommit commit;
        ASSERT_TRUE(commit.Add(folder.File("a.obj"), "new a"));
        ASSERT_TRUE(commit.Add(folder.File("fresh.txt"), "new"));
        ASSERT_TRUE(commit.Add(folder.File("c.hdr"), "new c"));
        ASSERT_TRUE(commit.Add(folder.File("b.mtl"), "x"));  // a folder stands there: this rename fails
        const WriteResult result = commit.Commit();
        g_keepAside = saved;
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(ReadFileBytes(folder.File("a.obj")), c.aObj);
        EXPECT_EQ(ReadFileBytes(folder.File("c.hdr")), c.cHdr);
        EXPECT_FALSE(std::filesystem::exists(std::string(folder.File("fresh.txt").utf8_str())));
        for (const char* name : {"a.obj", "c.hdr"})
        {
            const bool leftNew = ReadFileBytes(folder.File(name)).rfind("new", 0) == 0;
            EXPECT_EQ(result.message.Contains(folder.File(name) + "\" already holds the new version"), leftNew)
                << name << ": " << result.message;
        }
        // The system's own reason, not a guess at the drive (the file may simply be another user's).
        EXPECT_TRUE(result.message.Contains("could not be kept aside to put it back (" +
                                            FileErrorReason(EPERM) + ")."))
            << result.message;
        EXPECT_FALSE(result.message.Contains("drive")) << result.message;
        EXPECT_TRUE(result.message.Contains("b.mtl")) << result.message;
        EXPECT_EQ(FilesIn(folder.Path()), 3u) << "no temporary or kept copy stays behind";
    }
}

// The case met in use: the previous file is another user's, and the kernel's protected hard links refuse the
// second name. Run as root, a child that takes another user's id writes over a file of root's.
TEST(FileCommit, AFileTheSystemWillNotLinkIsToldWithTheSystemsReason)
{
    std::string protectedLinks;
    if (::geteuid() != 0 || !ReadWholeFile("/proc/sys/fs/protected_hardlinks", protectedLinks) ||
        protectedLinks.rfind('1', 0) != 0)
        GTEST_SKIP() << "needs root and the kernel's protected hard links";
    TempFolder folder;
    std::filesystem::permissions(std::string(folder.Path().utf8_str()), std::filesystem::perms::all);
    WriteFileBytes(folder.File("Env.hdr"), "old");  // root's, not writable by the child
    ASSERT_TRUE(std::filesystem::create_directory(std::string(folder.File("b.mtl").utf8_str())));
    const TempFolder state;  // the child's private state, where its secret lies
    ASSERT_EQ(::chown(state.Path().utf8_str(), 65534, 65534), 0);
    {
        // The child's message comes back in a file of its own beside the others.
        const StoppedProcess writer([&](const StoppedProcess::Stop& stop) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                return;
            setenv("XDG_STATE_HOME", state.Path().utf8_str(), 1);
            FileCommit commit;
            commit.Add(folder.File("Env.hdr"), "new");
            commit.Add(folder.File("b.mtl"), "x");  // a folder stands there: this rename fails
            WriteFileBytes(folder.File("message.txt"), std::string(commit.Commit().message.utf8_str()));
            stop();
        });
        ASSERT_TRUE(writer.Started());
    }
    const std::string message = ReadFileBytes(folder.File("message.txt"));
    ASSERT_FALSE(message.empty());
    EXPECT_EQ(ReadFileBytes(folder.File("Env.hdr")), "new");  // kept: removed, there would be neither
    const std::string expected = std::string(folder.File("Env.hdr").utf8_str()) +
                                 "\" already holds the new version: the previous one could not be kept aside to put "
                                 "it back (" + std::string(FileErrorReason(EPERM).utf8_str()) + ").";
    EXPECT_NE(message.find(expected), std::string::npos) << message;
}

}  // namespace

// A file written piece by piece: small and large appends, a gap filled in later, nothing visible before Commit.
TEST(StreamedFile, LaysDownPiecesAndTablesWrittenLast)
{
    TempFolder folder;
    const wxString path = folder.File("out.bin");
    WriteFileBytes(path, "old");
    const std::string large(9 << 20, 'x');  // beyond the stream's buffer and the step after which it starts write-back
    {
        StreamedFile file(path);
        ASSERT_TRUE(file.Append("head", 4));
        ASSERT_TRUE(file.WriteAt(8, "body", 4));  // leaves a gap for a table
        ASSERT_TRUE(file.Append(large.data(), large.size()));
        ASSERT_TRUE(file.Append("tail", 4));
        ASSERT_TRUE(file.WriteAt(4, "TBL!", 4));
        EXPECT_EQ(file.Size(), 16u + large.size());
        EXPECT_EQ(ReadFileBytes(path), "old") << "the target is untouched until the commit";
        ASSERT_TRUE(file.Commit());
    }
    EXPECT_TRUE(ReadFileBytes(path) == "headTBL!body" + large + "tail");
    EXPECT_EQ(FilesIn(folder.Path()), 1u);

    {
        StreamedFile abandoned(path);
        ASSERT_TRUE(abandoned.Append("new", 3));
    }
    EXPECT_EQ(FilesIn(folder.Path()), 1u) << "an abandoned stream leaves no temporary";
    EXPECT_EQ(ReadFileBytes(path).size(), 16u + large.size());
}

// A full disk met halfway through stops the stream with one message, and the old file stays.
TEST(StreamedFile, AFullDiskKeepsTheOldFile)
{
    TempFolder folder;
    const wxString path = folder.File("out.bin");
    WriteFileBytes(path, "old");
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    auto* previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1 << 20;
    setrlimit(RLIMIT_FSIZE, &small);
    const std::string piece(1 << 18, 'y');
    StreamedFile file(path);
    bool ok = true;
    for (int i = 0; i < 8 && ok; ++i)
        ok = file.Append(piece.data(), piece.size());
    const WriteResult result = file.Commit();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(result);
    EXPECT_TRUE(result.message.Contains("out.bin")) << result.message;
    EXPECT_TRUE(result.message.Contains("left unchanged")) << result.message;
    EXPECT_EQ(ReadFileBytes(path), "old");
    EXPECT_EQ(FilesIn(folder.Path()), 1u);
}

// A streamed file joins a commit of several files and is renamed only with them.
TEST(FileCommit, TakesAStreamedFile)
{
    TempFolder folder;
    StreamedFile picture(folder.File("a.bin"));
    ASSERT_TRUE(picture.Append("pixels", 6));
    FileCommit commit;
    ASSERT_TRUE(commit.Add(picture));
    ASSERT_TRUE(commit.Add(folder.File("b.txt"), "text"));
    EXPECT_FALSE(std::filesystem::exists(std::string(folder.File("a.bin").utf8_str())));
    ASSERT_TRUE(commit.Commit());
    EXPECT_EQ(ReadFileBytes(folder.File("a.bin")), "pixels");
    EXPECT_EQ(ReadFileBytes(folder.File("b.txt")), "text");
}

namespace {

// The names in the folder that start with the program's temporary prefix.
std::vector<std::string> Temporaries(const wxString& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(folder.utf8_str())))
        if (entry.path().filename().string().rfind(".tessaro-", 0) == 0)
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void SetAge(const wxString& path, int seconds)
{
    const std::filesystem::path file(std::string(path.utf8_str()));
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() -
                                               std::chrono::seconds(seconds));
}

}  // namespace

TEST(SafeFile, TemporariesOfAKilledWriterGoWithTheNextWriteInTheirFolder)
{
    TempFolder folder;
    // A writer in another process, stopped halfway through a picture and with a set file staged, that waits.
    StoppedProcess writer([&](const StoppedProcess::Stop& stop) {
        StreamedFile picture(folder.File("pano.hdr"));
        picture.Append("half a picture", 14);
        FileCommit commit;
        commit.Add(folder.File("alps.vxl"), "[Header]\r\n");
        stop();
    });
    ASSERT_TRUE(writer.Started());
    ASSERT_EQ(Temporaries(folder.Path()).size(), 2u);

    // Beside them: temporaries of the older form, one fresh and one long left; names and a folder of the user's.
    WriteFileBytes(folder.File(".tessaro-Ab12cD"), "fresh");
    WriteFileBytes(folder.File(".tessaro-Xy34zW"), "left an hour ago");
    SetAge(folder.File(".tessaro-Xy34zW"), 3600);
    WriteFileBytes(folder.File(".tessaro-notes.txt"), "the user's");
    SetAge(folder.File(".tessaro-notes.txt"), 3600);
    ASSERT_TRUE(std::filesystem::create_directory(std::string(folder.File(".tessaro-Qw56eR").utf8_str())));

    // While the writer runs, its temporaries are its own.
    ASSERT_TRUE(WriteFileSafely(folder.File("first.txt"), std::string_view("1")));
    EXPECT_EQ(Temporaries(folder.Path()).size(), 5u);
    EXPECT_FALSE(std::filesystem::exists(std::string(folder.File(".tessaro-Xy34zW").utf8_str())));

    ASSERT_TRUE(writer.Kill());
    EXPECT_EQ(Temporaries(folder.Path()).size(), 5u) << "nothing removes them until a write in the folder";

    ASSERT_TRUE(WriteTextFileCrlf(folder.File("second.vxl"), {"[Header]"}));
    EXPECT_EQ(Temporaries(folder.Path()),
              (std::vector<std::string>{".tessaro-Ab12cD", ".tessaro-Qw56eR", ".tessaro-notes.txt"}));
    EXPECT_EQ(ReadFileBytes(folder.File("first.txt")), "1");
    EXPECT_FALSE(std::filesystem::exists(std::string(folder.File("pano.hdr").utf8_str())));
    EXPECT_FALSE(std::filesystem::exists(std::string(folder.File("alps.vxl").utf8_str())));
}

// Age says nothing of a writer: a large picture can take longer than any limit. A temporary stays while its writer
// runs, however old it looks, and goes once the writer has ended.
TEST(SafeFile, ATemporaryStaysWhileItsWriterRunsHoweverOld)
{
    TempFolder folder;
    StoppedProcess writer([&](const StoppedProcess::Stop& stop) {
        StreamedFile picture(folder.File("pano.hdr"));
        picture.Append("a picture being written", 23);
        stop();
    });
    ASSERT_TRUE(writer.Started());
    const std::vector<std::string> written = Temporaries(folder.Path());
    ASSERT_EQ(written.size(), 1u);
    SetAge(folder.File(wxString::FromUTF8(written[0].c_str())), 3600);

    ASSERT_TRUE(WriteFileSafely(folder.File("a.txt"), std::string_view("1")));
    EXPECT_EQ(RemoveStaleTemporaries(folder.Path()), 0);
    EXPECT_EQ(Temporaries(folder.Path()), written);

    ASSERT_TRUE(writer.Kill());
    EXPECT_EQ(RemoveStaleTemporaries(folder.Path()), 1);
    EXPECT_TRUE(Temporaries(folder.Path()).empty());
}

namespace {

// Every way the safe writer takes bytes, each writing `bytes` to `place`.
struct Writer
{
    const char* name;
    WriteResult (*write)(const WritePlace& place, const std::string& bytes);
};
const Writer kWriters[] = {
    {"WriteFileSafely", [](const WritePlace& place, const std::string& bytes) {
         return WriteFileSafely(place, bytes);
     }},
    {"StreamedFile", [](const WritePlace& place, const std::string& bytes) {
         StreamedFile file(place);
         file.Append(bytes.data(), bytes.size());
         return file.Commit();
     }},
    {"FileCommit", [](const WritePlace& place, const std::string& bytes) {
         FileCommit commit;
         commit.Add(place, bytes);
         return commit.Commit();
     }},
};

}  // namespace

// In a set folder both a link and the name it stands at come from whoever made the set: what it leads to outside
// the folder keeps its bytes, and the link's name gets the new file. A link that stays inside is written through.
TEST(SafeFile, AWriteIntoASetFolderStaysInIt)
{
    for (const Writer& writer : kWriters)
        for (const LinkedSetFolder::Leads leads : {LinkedSetFolder::Leads::Out, LinkedSetFolder::Leads::In})
        {
            SCOPED_TRACE(std::string(writer.name) + ", " + LeadsName(leads));
            LinkedSetFolder set("base_Prev.jpg", leads);
            const WriteResult written = writer.write(InSetFolder(set.Folder(), "base_Prev.jpg"), "new picture");
            ASSERT_TRUE(written.ok) << written.message;
            EXPECT_TRUE(set.WrittenInside());
            EXPECT_TRUE(Temporaries(set.Folder()).empty());
        }
}

TEST(FileCommit, AFailedCommitPutsBackALinkItReplaced)
{
    LinkedSetFolder set("room_OBJ.mtl", LinkedSetFolder::Leads::Out);
    MakeFolders(JoinPath(set.Folder(), "room_OBJ.obj"));  // a folder stands there: the later rename fails
    FileCommit commit;
    ASSERT_TRUE(commit.Add(InSetFolder(set.Folder(), "room_OBJ.mtl"), "new material"));
    ASSERT_TRUE(commit.Add(InSetFolder(set.Folder(), "room_OBJ.obj"), "new object"));
    EXPECT_FALSE(commit.Commit().ok);
    EXPECT_EQ(std::filesystem::read_symlink(std::string(set.Link().utf8_str())), "../outside.txt");
    EXPECT_EQ(ReadFileBytes(set.Outside()), "the user's own text, outside the set");
    EXPECT_TRUE(Temporaries(set.Folder()).empty());
}

TEST(SafeFile, LinksLeadingOutOfASetFolderInAnyWayAreNotFollowed)
{
    struct Case
    {
        const char* what;
        const char* link;  // where set/a.jpg leads; "{out}" stands for the outside folder's full path
    };
    const Case cases[] = {
        {"a full path", "{out}/victim.txt"},
        {"a file not there yet", "../outside/made.txt"},
        {"through a link that stays inside", "b.jpg"},  // b.jpg -> ../outside/victim.txt
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempFolder root;
        MakeFolders(root.File("set"));
        MakeFolders(root.File("outside"));
        WriteFileBytes(root.File("outside/victim.txt"), "victim");
        const auto link = [&](const std::string& target, const char* name) {
            std::filesystem::create_symlink(target, std::string(root.File(wxString("set/") + name).utf8_str()));
        };
        wxString target(c.link);
        target.Replace("{out}", root.File("outside"));
        link(std::string(target.utf8_str()), "a.jpg");
        link("../outside/victim.txt", "b.jpg");
        const auto before = FolderContents(root.File("outside"));

        const WriteResult written = WriteFileSafely(InSetFolder(root.File("set"), "a.jpg"), std::string_view("new"));
        ASSERT_TRUE(written.ok) << written.message;
        EXPECT_EQ(FolderContents(root.File("outside")), before);
        EXPECT_FALSE(std::filesystem::is_symlink(std::string(root.File("set/a.jpg").utf8_str())));
        EXPECT_EQ(ReadFileBytes(root.File("set/a.jpg")), "new");
    }
}

TEST(SafeFile, ASubFolderLinkedOutOfASetFolderIsRefused)
{
    TempFolder root;
    MakeFolders(root.File("set"));
    MakeFolders(root.File("outside"));
    std::filesystem::create_symlink("../outside", std::string(root.File("set/sub").utf8_str()));
    const WriteResult written = WriteFileSafely(InSetFolder(root.File("set"), "sub/a.jpg"), std::string_view("x"));
    EXPECT_FALSE(written.ok);
    EXPECT_TRUE(written.message.Contains(root.File("set/sub/a.jpg"))) << written.message;
    EXPECT_TRUE(FolderContents(root.File("outside")).empty());
}

TEST(SafeFile, ASetFolderReachedThroughALinkKeepsItsInsideLinks)
{
    // The collection links to where the set really lies; a link in it to a file beside it stays inside.
    TempFolder root;
    MakeFolders(root.File("disk/set"));
    std::filesystem::create_symlink("disk/set", std::string(root.File("set").utf8_str()));
    WriteFileBytes(root.File("disk/set/real.vxl"), "old");
    std::filesystem::create_symlink("real.vxl", std::string(root.File("disk/set/set.vxl").utf8_str()));
    ASSERT_TRUE(WriteTextFileCrlf(root.File("set/set.vxl"), {"[Header]"}));
    EXPECT_TRUE(std::filesystem::is_symlink(std::string(root.File("disk/set/set.vxl").utf8_str())));
    EXPECT_EQ(ReadFileBytes(root.File("disk/set/real.vxl")), "[Header]\r\n");
}

// A plain path is bound to its own folder: a name the program makes up (a sheet's thumbnail, a material beside an
// object file) never writes through a link there that leads out. Only a place said to follow links does.
TEST(SafeFile, APlainPathStaysInItsFolderAndOnlyANamedPlaceFollowsALinkOut)
{
    struct Case
    {
        const char* what;
        WritePlace (*place)(const wxString& path);
        bool follows;
    };
    const Case cases[] = {
        {"a plain path", [](const wxString& path) { return WritePlace(path); }, false},
        {"a path with an empty folder to stay in", [](const wxString& path) { return WritePlace(path, ""); }, false},
        {"a file the user chose", ChosenByUser, true},
        {"the settings file", SettingsFilePlace, true},
    };
    for (const Writer& writer : kWriters)
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(writer.name) + ", " + c.what);
            LinkedSetFolder folder("html_icon0.jpg", LinkedSetFolder::Leads::Out, "collection");
            const WriteResult written = writer.write(c.place(folder.Link()), "new picture");
            ASSERT_TRUE(written.ok) << written.message;
            if (!c.follows)
            {
                EXPECT_TRUE(folder.WrittenInside());
                continue;
            }
            EXPECT_TRUE(std::filesystem::is_symlink(std::string(folder.Link().utf8_str())));
            EXPECT_EQ(ReadFileBytes(folder.Outside()), "new picture");
            EXPECT_TRUE(Temporaries(folder.Collection()).empty());
        }
}

// The temporary of a write that replaces a link leading out is made beside the name, inside the folder, not
// beside the file the link leads to: there it would be the writer's file outside, and a killed writer's stays.
TEST(SafeFile, TheTemporaryOfALinkReplacedIsMadeInsideTheFolder)
{
    {
        LinkedSetFolder set("pano.hdr", LinkedSetFolder::Leads::Out);
        StreamedFile picture(InSetFolder(set.Folder(), "pano.hdr"));
        ASSERT_TRUE(picture.Append("half a picture", 14));
        EXPECT_EQ(NamesIn(set.Collection()), (std::vector<std::string>{"outside.txt", "set"}));
        EXPECT_EQ(Temporaries(set.Folder()).size(), 1u);
    }
    {
        LinkedSetFolder page("html_icon0.jpg", LinkedSetFolder::Leads::Out, "collection");
        FileCommit commit;
        ASSERT_TRUE(commit.Add(page.Link(), "an icon"));
        EXPECT_EQ(NamesIn(page.Collection()), (std::vector<std::string>{"collection", "outside.txt"}));
        EXPECT_EQ(Temporaries(page.Folder()).size(), 1u);
    }
}

// The file that replaces a link leading out is new to the folder: it gets a new file's mode, not that of the file
// outside, which the write does not replace. A file the user chose through a link keeps its own mode.
TEST(SafeFile, AFileReplacingALinkOutGetsANewFilesModeNotTheOutsideOne)
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    for (const Writer& writer : kWriters)
    {
        SCOPED_TRACE(writer.name);
        LinkedSetFolder set("run.sh", LinkedSetFolder::Leads::Out);
        ASSERT_EQ(::chmod(set.Outside().utf8_str(), 0751), 0);
        ASSERT_TRUE(writer.write(set.Link(), "#!/bin/sh\n").ok);
        struct stat info {};
        ASSERT_EQ(::lstat(set.Link().utf8_str(), &info), 0);
        ASSERT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 07777, 0666u & ~mask);

        LinkedSetFolder chosen("run.sh", LinkedSetFolder::Leads::Out);
        ASSERT_EQ(::chmod(chosen.Outside().utf8_str(), 0751), 0);
        ASSERT_TRUE(writer.write(ChosenByUser(chosen.Link()), "#!/bin/sh\n").ok);
        ASSERT_EQ(::stat(chosen.Outside().utf8_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0751u);
    }
}

namespace {

// Another process holding `folder` as a change of several files does, until the test kills it.
void HoldInAnotherProcess(const wxString& folder, const StoppedProcess::Stop& stop)
{
    const int fd = ::open(folder.utf8_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0 && ::flock(fd, LOCK_EX) == 0)
        stop();
}

// Shortens the wait for a held folder for one test.
struct ShortFolderWait
{
    explicit ShortFolderWait(std::chrono::milliseconds wait) { g_folderChangeWait = wait; }
    ~ShortFolderWait() { g_folderChangeWait = saved; }
    std::chrono::milliseconds saved = g_folderChangeWait;
};

}  // namespace

// A save into a folder that a change holds would be told done and then replaced by that change: it waits for the
// change to let the folder go, and then goes.
TEST(SafeFile, AOneFileWriteWaitsForTheChangeHoldingItsFolderThenGoes)
{
    for (const Writer& writer : kWriters)
    {
        SCOPED_TRACE(writer.name);
        TempFolder folder;
        WriteFileBytes(folder.File("set.vxl"), "saved before");
        StoppedProcess change([&](const StoppedProcess::Stop& stop) { HoldInAnotherProcess(folder.Path(), stop); });
        ASSERT_TRUE(change.Started());
        std::atomic<bool> done{false};
        WriteResult written;
        std::thread save([&] {
            written = writer.write(folder.File("set.vxl"), "saved now");
            done = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(done) << "went while the folder was held";
        EXPECT_EQ(ReadFileBytes(folder.File("set.vxl")), "saved before");
        ASSERT_TRUE(change.Kill());
        save.join();
        EXPECT_TRUE(written.ok) << written.message;
        EXPECT_EQ(ReadFileBytes(folder.File("set.vxl")), "saved now");
        EXPECT_TRUE(Temporaries(folder.Path()).empty());
    }
}

// When the change holds the folder longer than the wait, the save says so, as a change would, and leaves the file
// and nothing else.
TEST(SafeFile, AOneFileWriteIntoAFolderHeldLongerThanTheWaitIsToldSo)
{
    TempFolder folder;
    WriteFileBytes(folder.File("set.vxl"), "saved before");
    StoppedProcess change([&](const StoppedProcess::Stop& stop) { HoldInAnotherProcess(folder.Path(), stop); });
    ASSERT_TRUE(change.Started());
    const ShortFolderWait wait(std::chrono::milliseconds(200));
    for (const Writer& writer : kWriters)
    {
        SCOPED_TRACE(writer.name);
        const WriteResult written = writer.write(folder.File("set.vxl"), "saved now");
        EXPECT_FALSE(written.ok);
        EXPECT_TRUE(written.message.StartsWith("Nothing was written: the files in \"" + folder.Path() +
                                               "\" are being changed by another program"))
            << written.message;
        EXPECT_EQ(ReadFileBytes(folder.File("set.vxl")), "saved before");
        EXPECT_TRUE(Temporaries(folder.Path()).empty());
    }
}

// The mask was once read by setting it to 0 for an instant, and a folder another thread made in that instant came
// out open to everyone. Files are written here from several threads while another makes folders: every folder
// and every temporary has the mode the mask gives.
TEST(SafeFile, FoldersMadeWhileFilesAreWrittenGetTheModeTheMaskGives)
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    TempFolder files;
    TempFolder folders;
    std::atomic<bool> writing{true};
    std::atomic<int> failed{0};
    int made = 0;
    std::thread maker([&] {
        for (; writing; ++made)
            ::mkdir(folders.File(wxString::Format("d%d", made)).utf8_str(), 0777);
    });
    std::vector<std::thread> writers;
    for (int thread = 0; thread < 4; ++thread)
        writers.emplace_back([&, thread] {
            for (int i = 0; i < 1500; ++i)
            {
                // Begun and dropped: the temporary is made and given its mode, without waiting for a disk.
                const StreamedFile file(files.File(wxString::Format("f%d-%d", thread, i)));
                failed += !file.Status().ok;
            }
        });
    for (std::thread& writer : writers)
        writer.join();
    writing = false;
    maker.join();
    EXPECT_EQ(failed, 0);
    int open = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(folders.Path().utf8_str())))
        open += (entry.status().permissions() != static_cast<std::filesystem::perms>(0777 & ~mask));
    EXPECT_EQ(open, 0) << "of " << made << " folders";
}
