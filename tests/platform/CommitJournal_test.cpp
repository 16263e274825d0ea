#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/CommitJournal.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"
#include "support/StoppedProcess.h"
#include "support/TestSupport.h"

namespace {

const char* const kNames[] = {"a.hdr", "b.jpg", "c.vxl"};

bool Exists(const wxString& path)
{
    std::error_code error;
    return std::filesystem::symlink_status(std::string(path.utf8_str()), error).type() !=
           std::filesystem::file_type::not_found;
}

// The hidden names the program left in the folder.
std::vector<std::string> Leftovers(const wxString& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(folder.utf8_str())))
        if (entry.path().filename().string().rfind(".tessaro-", 0) == 0)
            names.push_back(entry.path().filename().string());
    return names;
}

// Puts a test's rename back however the test ends.
struct RenameRestored
{
    decltype(g_renameOver) saved = g_renameOver;
    ~RenameRestored() { g_renameOver = saved; }
};

// A commit of the three files (and, with `fresh`, a fourth that did not exist) in a child process, killed just
// before its rename number `at` (0 based), or, for `at` the number of files, after its last rename.
void KillACommitAtRename(const wxString& folder, size_t at, bool fresh = false)
{
    const size_t files = std::size(kNames) + (fresh ? 1 : 0);
    const RenameRestored restored;
    StoppedProcess writer([&](const StoppedProcess::Stop& stop) {
        size_t renamed = 0;
        g_renameOver = [&](const std::string& temporary, const std::string& target) {
            if (renamed == at)
                stop();
            const bool done = restored.saved(temporary, target);
            if (++renamed == at && at == files)
                stop();
            return done;
        };
        FileCommit commit;
        for (const char* name : kNames)
            commit.Add(JoinPath(folder, name), std::string("new ") + name);
        if (fresh)
            commit.Add(JoinPath(folder, "d.txt"), "new d.txt");
        commit.Commit();
    });
    ASSERT_TRUE(writer.Started());
    ASSERT_TRUE(writer.Kill());
}

void LayOldFiles(const wxString& folder)
{
    for (const char* name : kNames)
        WriteFileBytes(JoinPath(folder, name), std::string("old ") + name);
}

// "new" or "old" when every file holds that version (the fresh file present only with the new ones); "mixed"
// otherwise.
std::string Version(const wxString& folder, bool fresh = false)
{
    int newer = 0;
    int older = 0;
    for (const char* name : kNames)
    {
        const std::string bytes = ReadFileBytes(JoinPath(folder, name));
        newer += bytes == std::string("new ") + name;
        older += bytes == std::string("old ") + name;
    }
    const int count = static_cast<int>(std::size(kNames));
    const bool freshThere = Exists(JoinPath(folder, "d.txt"));
    if (newer == count && (!fresh || freshThere))
        return "new";
    if (older == count && !freshThere)
        return "old";
    return "mixed";
}

}  // namespace

// Killed before any of its renames, between two, or after the last: the next look into the folder finishes the
// change, says so with the folder and every file, and leaves nothing of it behind.
TEST(CommitJournal, AChangeKilledAtAnyRenameIsFinishedByTheNextLook)
{
    for (size_t at = 0; at <= std::size(kNames) + 1; ++at)  // four files
    {
        SCOPED_TRACE("killed before rename " + std::to_string(at));
        TempFolder folder;
        LayOldFiles(folder.Path());
        KillACommitAtRename(folder.Path(), at, true);
        if (at > 0 && at <= std::size(kNames))
        {
            ASSERT_EQ(Version(folder.Path(), true), "mixed") << "the kill came between two renames";
        }

        // Another write in the folder meanwhile takes nothing of the change away.
        ASSERT_TRUE(WriteFileSafely(folder.File("other.txt"), std::string_view("x")));
        const wxString message = RecoverInterruptedCommits(folder.Path());
        EXPECT_EQ(Version(folder.Path(), true), "new");
        EXPECT_TRUE(message.Contains("\"" + folder.Path() + "\"")) << message;
        EXPECT_TRUE(message.Contains("completed")) << message;
        for (const char* name : {"a.hdr", "b.jpg", "c.vxl", "d.txt"})
            EXPECT_TRUE(message.Contains(folder.File(name))) << message;
        EXPECT_TRUE(Leftovers(folder.Path()).empty());
        EXPECT_TRUE(RecoverInterruptedCommits(folder.Path()).empty()) << "told once";
    }
}

// Where finishing fails (the user put a folder at a new file's name meanwhile), the old files go back, all of
// them, and the message says so with the system's reason.
TEST(CommitJournal, AChangeThatCannotBeFinishedIsUndone)
{
    TempFolder folder;
    LayOldFiles(folder.Path());
    KillACommitAtRename(folder.Path(), 2, true);
    ASSERT_EQ(ReadFileBytes(folder.File("b.jpg")), "new b.jpg");
    MakeFolders(folder.File("d.txt/inside"));

    const wxString message = RecoverInterruptedCommits(folder.Path());
    for (const char* name : kNames)
        EXPECT_EQ(ReadFileBytes(folder.File(name)), std::string("old ") + name);
    EXPECT_TRUE(Exists(folder.File("d.txt/inside"))) << "the user's folder stays";
    EXPECT_TRUE(message.Contains("\"" + folder.Path() + "\"")) << message;
    EXPECT_TRUE(message.Contains("previous versions were put back")) << message;
    EXPECT_TRUE(message.Contains(folder.File("d.txt") + "\" could not be replaced (" +
                                 wxString::FromUTF8(std::strerror(EISDIR)) + ")"))
        << message;
    EXPECT_TRUE(Leftovers(folder.Path()).empty());
}

// A change whose writer still works is its own, however long it takes.
TEST(CommitJournal, AWriterStillAtWorkIsLeftAlone)
{
    TempFolder folder;
    LayOldFiles(folder.Path());
    const RenameRestored restored;
    StoppedProcess writer([&](const StoppedProcess::Stop& stop) {
        const auto rename = g_renameOver;
        bool stopped = false;
        g_renameOver = [&](const std::string& temporary, const std::string& target) {
            const bool done = rename(temporary, target);
            if (!stopped)
                stop();
            stopped = true;
            return done;
        };
        FileCommit commit;
        for (const char* name : kNames)
            commit.Add(JoinPath(folder.Path(), name), std::string("new ") + name);
        commit.Commit();
    });
    ASSERT_TRUE(writer.Started());
    const auto before = FolderContents(folder.Path());
    EXPECT_TRUE(RecoverInterruptedCommits(folder.Path()).empty());
    EXPECT_EQ(RemoveStaleTemporaries(folder.Path()), 0);
    EXPECT_EQ(FolderContents(folder.Path()), before);
    ASSERT_TRUE(writer.Kill());
    EXPECT_FALSE(RecoverInterruptedCommits(folder.Path()).empty());
    EXPECT_EQ(Version(folder.Path()), "new");
}

// A kept-aside copy that could not be put back is the only previous version left: it stays, the message names it
// with the system's own reason, and the next look after the writer ended puts it back.
TEST(CommitJournal, APutBackThatFailsKeepsTheOnlyOldCopyAndSaysWhy)
{
    TempFolder folder;
    LayOldFiles(folder.Path());
    MakeFolders(folder.File("z.mtl"));
    const std::string aside = std::string(folder.File("aside").utf8_str());
    {
        const RenameRestored restored;
        StoppedProcess writer([&](const StoppedProcess::Stop& stop) {
            // Once a.hdr is replaced, its kept copy's name is taken by a folder, so that it cannot be renamed back.
            g_renameOver = [&](const std::string& temporary, const std::string& target) {
                const bool done = restored.saved(temporary, target);
                if (target.size() > 5 && target.compare(target.size() - 5, 5, "a.hdr") == 0)
                {
                    WriteFileBytes(folder.File("kept"), temporary + ".old");
                    std::filesystem::rename(temporary + ".old", aside);
                    std::filesystem::create_directories(temporary + ".old/x");
                }
                return done;
            };
            FileCommit commit;
            for (const char* name : kNames)
                commit.Add(folder.File(name), std::string("new ") + name);
            commit.Add(folder.File("z.mtl"), "x");  // a folder stands there: the last rename fails
            WriteFileBytes(folder.File("message"), std::string(commit.Commit().message.utf8_str()));
            stop();
        });
        ASSERT_TRUE(writer.Started());
        ASSERT_TRUE(writer.Kill());
    }
    const wxString message = wxString::FromUTF8(ReadFileBytes(folder.File("message")));
    const std::string kept = ReadFileBytes(folder.File("kept"));
    // The system's reason for refusing to rename a folder over a file, not a fixed one.
    EXPECT_TRUE(message.Contains(folder.File("a.hdr") + "\" already holds the new version: the previous one could "
                                 "not be put back (" + wxString::FromUTF8(std::strerror(ENOTDIR)) + ")"))
        << message;
    EXPECT_TRUE(message.Contains(wxString::FromUTF8(kept.c_str()))) << message;
    EXPECT_EQ(ReadFileBytes(folder.File("a.hdr")), "new a.hdr");
    EXPECT_EQ(ReadFileBytes(folder.File("b.jpg")), "old b.jpg");
    EXPECT_EQ(ReadFileBytes(folder.File("c.vxl")), "old c.vxl");

    // The kept copy stays through any later write; whole again, it goes back at the next look.
    ASSERT_TRUE(WriteFileSafely(folder.File("other.txt"), std::string_view("x")));
    std::filesystem::remove_all(kept);
    std::filesystem::rename(aside, kept);
    const wxString told = RecoverInterruptedCommits(folder.Path());
    EXPECT_TRUE(told.Contains("previous versions were put back")) << told;
    EXPECT_EQ(Version(folder.Path()), "old");
    EXPECT_TRUE(Leftovers(folder.Path()).empty());
}

// A process is the writer of a temporary only when it started before the temporary was made: one that started
// later was given the number of a writer that has ended.
TEST(CommitJournal, AProcessStartedAfterTheFileIsNotItsWriter)
{
    TempFolder folder;
    WriteFileBytes(folder.File("made before"), "x");
    struct stat before {};
    ASSERT_EQ(::lstat(folder.File("made before").utf8_str(), &before), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    StoppedProcess later([&](const StoppedProcess::Stop& stop) {
        WriteFileBytes(folder.File("pid"), std::to_string(::getpid()));
        stop();
    });
    ASSERT_TRUE(later.Started());
    const long pid = std::stol(ReadFileBytes(folder.File("pid")));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    WriteFileBytes(folder.File("made after"), "x");
    struct stat after {};
    ASSERT_EQ(::lstat(folder.File("made after").utf8_str(), &after), 0);

    EXPECT_FALSE(WriterMayLive(pid, before)) << "running, but started after the file was made";
    EXPECT_TRUE(WriterMayLive(pid, after));
    ASSERT_TRUE(later.Kill());
    EXPECT_FALSE(WriterMayLive(pid, after)) << "ended";
}
