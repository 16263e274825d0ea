#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "browser/CollectionScan.h"
#include "platform/CommitJournal.h"
#include "platform/PrivateState.h"
#include "platform/RecordText.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"
#include "support/OtherUser.h"
#include "support/OwnPrivateState.h"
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

// Puts in g_renameOver, in a writer's child process, a rename that stops the process just before its rename
// number `at` (0 based), or, for `at` the number of `files`, after the last.
void StopAtRename(size_t at, size_t files, const RenameRestored& restored, const StoppedProcess::Stop& stop)
{
    g_renameOver = [at, files, &restored, stop, renamed = size_t{0}](const std::string& temporary,
                                                                     const std::string& target) mutable {
        if (renamed == at)
            stop();
        const bool done = restored.saved(temporary, target);
        if (++renamed == at && at == files)
            stop();
        return done;
    };
}

// A commit of the three files (and, with `fresh`, two that did not exist, one renamed first and one last) in a
// child process, killed just before its rename number `at` (0 based), or, for `at` the number of files, after
// its last rename.
void KillACommitAtRename(const wxString& folder, size_t at, bool fresh = false)
{
    const size_t files = std::size(kNames) + (fresh ? 2 : 0);
    const RenameRestored restored;
    StoppedProcess writer([&](const StoppedProcess::Stop& stop) {
        StopAtRename(at, files, restored, stop);
        FileCommit commit;
        if (fresh)
            commit.Add(JoinPath(folder, "d.txt"), "new d.txt");
        for (const char* name : kNames)
            commit.Add(JoinPath(folder, name), std::string("new ") + name);
        if (fresh)
            commit.Add(JoinPath(folder, "e.txt"), "new e.txt");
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

// "new" or "old" when every file holds that version (the fresh files present only with the new ones); "mixed"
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
    const bool freshThere = ReadFileBytes(JoinPath(folder, "d.txt")) == "new d.txt";
    const bool lastThere = ReadFileBytes(JoinPath(folder, "e.txt")) == "new e.txt";
    if (newer == count && (!fresh || (freshThere && lastThere)))
        return "new";
    if (older == count && !freshThere && !Exists(JoinPath(folder, "d.txt")) && !lastThere)
        return "old";
    return "mixed";
}

// A commit of the three files and of z.mtl, where a folder stands so that the last rename fails, in a child
// process killed once the commit returned; `afterA` runs (given a.hdr's temporary) just after a.hdr is replaced.
// The commit's message.
wxString CommitWithTheLastRenameFailing(const wxString& folder,
                                        const std::function<void(const std::string& temporary)>& afterA)
{
    const RenameRestored restored;
    StoppedProcess writer([&](const StoppedProcess::Stop& stop) {
        g_renameOver = [&](const std::string& temporary, const std::string& target) {
            const bool done = restored.saved(temporary, target);
            if (target.size() > 5 && target.compare(target.size() - 5, 5, "a.hdr") == 0)
                afterA(temporary);
            return done;
        };
        FileCommit commit;
        for (const char* name : kNames)
            commit.Add(JoinPath(folder, name), std::string("new ") + name);
        commit.Add(JoinPath(folder, "z.mtl"), "x");
        WriteFileBytes(JoinPath(folder, "message"), std::string(commit.Commit().message.utf8_str()));
        stop();
    });
    EXPECT_TRUE(writer.Started());
    EXPECT_TRUE(writer.Kill());
    return wxString::FromUTF8(ReadFileBytes(JoinPath(folder, "message")));
}

}  // namespace

// Killed before any of its renames, between two, or after the last: the next look into the folder finishes the
// change, says so with the folder and every file, and leaves nothing of it behind.
TEST(CommitJournal, AChangeKilledAtAnyRenameIsFinishedByTheNextLook)
{
    for (size_t at = 0; at <= std::size(kNames) + 2; ++at)  // five files
    {
        SCOPED_TRACE("killed before rename " + std::to_string(at));
        TempFolder folder;
        LayOldFiles(folder.Path());
        KillACommitAtRename(folder.Path(), at, true);
        if (at > 0 && at <= std::size(kNames) + 1)
        {
            ASSERT_EQ(Version(folder.Path(), true), "mixed") << "the kill came between two renames";
        }

        // Another write in the folder meanwhile takes nothing of the change away.
        ASSERT_TRUE(WriteFileSafely(folder.File("other.txt"), std::string_view("x")));
        const wxString message = RecoverInterruptedCommits(folder.Path());
        EXPECT_EQ(Version(folder.Path(), true), "new");
        EXPECT_TRUE(message.Contains("\"" + folder.Path() + "\"")) << message;
        if (at == std::size(kNames) + 2)
        {
            // Every file was in place already: nothing of the set was changed, and that is what is told.
            EXPECT_TRUE(message.Contains("no file needed to be changed")) << message;
            EXPECT_FALSE(message.Contains("completed")) << message;
        }
        else
        {
            EXPECT_TRUE(message.Contains("completed")) << message;
            for (const char* name : {"a.hdr", "b.jpg", "c.vxl", "d.txt", "e.txt"})
                EXPECT_TRUE(message.Contains(folder.File(name))) << message;
        }
        EXPECT_TRUE(Leftovers(folder.Path()).empty());
        EXPECT_TRUE(RecoverInterruptedCommits(folder.Path()).empty()) << "told once";
    }
}

// Where finishing cannot be done (the user put a folder at a new file's name meanwhile), the old files go back,
// all of them, the new file renamed in already is taken away again, the user's folder stays, and the message says
// which files are as before.
TEST(CommitJournal, AChangeThatCannotBeFinishedIsUndone)
{
    TempFolder folder;
    LayOldFiles(folder.Path());
    KillACommitAtRename(folder.Path(), 3, true);
    ASSERT_EQ(ReadFileBytes(folder.File("d.txt")), "new d.txt");
    ASSERT_EQ(ReadFileBytes(folder.File("b.jpg")), "new b.jpg");
    MakeFolders(folder.File("e.txt/inside"));

    const wxString message = RecoverInterruptedCommits(folder.Path());
    for (const char* name : kNames)
        EXPECT_EQ(ReadFileBytes(folder.File(name)), std::string("old ") + name);
    EXPECT_FALSE(Exists(folder.File("d.txt"))) << "the new file it had renamed in goes again";
    EXPECT_TRUE(Exists(folder.File("e.txt/inside"))) << "the user's folder stays";
    EXPECT_TRUE(message.Contains("\"" + folder.Path() + "\"")) << message;
    EXPECT_TRUE(message.Contains("previous versions were put back")) << message;
    for (const char* name : {"a.hdr", "b.jpg", "d.txt"})
        EXPECT_TRUE(message.Contains(folder.File(name))) << message;
    EXPECT_FALSE(message.Contains(folder.File("c.vxl"))) << "the change never reached it: " << message;
    EXPECT_FALSE(message.Contains(folder.File("e.txt"))) << "nothing of the change stood there: " << message;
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
    // Once a.hdr is replaced, its kept copy's name is taken by a folder, so that it cannot be renamed back.
    const wxString message = CommitWithTheLastRenameFailing(folder.Path(), [&](const std::string& temporary) {
        WriteFileBytes(folder.File("kept"), temporary + ".old");
        std::filesystem::rename(temporary + ".old", aside);
        std::filesystem::create_directories(temporary + ".old/x");
    });
    const std::string kept = ReadFileBytes(folder.File("kept"));
    // The system's reason for refusing to rename a folder over a file, not a fixed one.
    EXPECT_TRUE(message.Contains(folder.File("a.hdr") + "\" already holds the new version: the previous one could "
                                 "not be put back (" + FileErrorReason(ENOTDIR) + ")"))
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

namespace {

// Everything under `root` as it stands: each file's bytes, each link's target, each folder; links never followed.
std::map<std::string, std::string> Snapshot(const wxString& root)
{
    namespace fs = std::filesystem;
    std::map<std::string, std::string> seen;
    for (const auto& entry : fs::recursive_directory_iterator(std::string(root.utf8_str())))
    {
        const std::string path = entry.path().string();
        if (entry.is_symlink())
            seen[path] = "link to " + fs::read_symlink(entry.path()).string();
        else if (entry.is_directory())
            seen[path] = "folder";
        else
            seen[path] = ReadFileBytes(wxString::FromUTF8(path));
    }
    return seen;
}

// "device inode" of what stands at `path`, a link itself.
std::string IdOf(const wxString& path)
{
    struct stat info {};
    if (::lstat(path.utf8_str(), &info) != 0)
        return "0 0";
    return std::to_string(info.st_dev) + " " + std::to_string(info.st_ino);
}

// The same bytes, or the same link, under the same name as a new file: what an archive or a copy gives. Made
// beside and renamed over, so that the system cannot give the new file the number the old one had.
void Renew(const wxString& path)
{
    namespace fs = std::filesystem;
    const fs::path at(std::string(path.utf8_str()));
    const fs::path fresh(at.string() + ".fresh");
    if (fs::is_symlink(at))
        fs::create_symlink(fs::read_symlink(at), fresh);
    else
        WriteFileBytes(wxString::FromUTF8(fresh.string()), ReadFileBytes(path));
    fs::rename(fresh, at);
}

std::string WriterLine(long pid)
{
    return "writer " + ThisRun().machine + " " + ThisRun().boot + " " + std::to_string(pid) + " 1\n";
}

// A received folder: a collection holding the set, another set and a link to a folder outside it, whose
// thesis.tex stands for the user's files. The set holds temporaries of a writer that has ended.
struct ReceivedFolder
{
    TempFolder root;
    long pid = EndedProcessId();
    wxString outside = root.File("outside");
    wxString collection = root.File("col");
    wxString set = root.File("col/set");
    std::string P = std::to_string(pid);

    ReceivedFolder()
    {
        MakeFolders(outside);
        MakeFolders(set + "/sub");
        MakeFolders(collection + "/other");
        WriteFileBytes(outside + "/thesis.tex", "thesis");
        WriteFileBytes(set + "/pano.vxl", "[Header]\r\n");
        WriteFileBytes(set + "/pano_env.hdr", "env");
        WriteFileBytes(set + "/sub/inner.txt", "inner");
        WriteFileBytes(collection + "/other/other.vxl", "other");
        WriteFileBytes(set + "/.tessaro-" + P + "-zzzzzz", "decoy");
        std::filesystem::create_symlink("../../outside/thesis.tex",
                                        std::string((set + "/.tessaro-" + P + "-bbbbbb.old").utf8_str()));
        std::filesystem::create_symlink("../outside", std::string((collection + "/linked").utf8_str()));
    }
    void Record(const wxString& folder, const std::string& text) const
    {
        WriteFileBytes(folder + "/.tessaro-" + P + "-rrrrrr.commit", text);
    }
};

// The text a record has when another user's program (or anyone who can read this machine's id) writes it: the
// current form, sealed with a secret that is not this user's.
std::string SealedByAnotherUser(std::string body)
{
    const char* own = std::getenv("XDG_STATE_HOME");
    const std::string saved = own ? own : "";
    const TempFolder elsewhere;
    setenv("XDG_STATE_HOME", elsewhere.Path().utf8_str(), 1);
    SealRecordText(body);
    setenv("XDG_STATE_HOME", saved.c_str(), 1);
    return body;
}

// "<size> <digest>" of what stands at `path`, as the writer's own record proves it.
std::string ProofOf(const wxString& path)
{
    return FileProofWords(FileProofAt(AT_FDCWD, std::string(path.utf8_str())));
}

}  // namespace

// A record that came with a folder is no record: whatever form it has and whatever it names, with this machine's
// id, a writer that has ended (or pid 1, or another boot) and the very ids or bytes of the files beside it, it
// changes nothing at the scan, a look or a later write, is never swept, and is told once, naming the hidden file.
// That holds for a record lying dormant until a later change writes the very file it names.
TEST(CommitJournal, AReceivedRecordChangesNothingWhateverItNames)
{
    struct Case
    {
        const char* what;
        bool inCollection;
        std::function<std::string(const ReceivedFolder&)> text;
    };
    const std::string older = "tessaro commit 2\n";
    const std::string current = "tessaro commit 3\n";
    const auto writer = [](long pid, const std::string& boot) {
        return "writer " + ThisRun().machine + " " + boot + " " + std::to_string(pid) + " 1\n";
    };
    const Case cases[] = {
        {"the older form with the exact ids of the files beside it", false,
         [&](const ReceivedFolder& f) {
             return older + WriterLine(f.pid) + "forward\nremove notes.txt " + IdOf(f.set + "/notes.txt") + "\n";
         }},
        {"the older form removing a file of the collection", true,
         [&](const ReceivedFolder& f) {
             return older + WriterLine(f.pid) + "forward\nremove top.txt " + IdOf(f.collection + "/top.txt") + "\n";
         }},
        {"the current form without a seal", false,
         [&](const ReceivedFolder& f) {
             return current + WriterLine(f.pid) + "forward\nremove notes.txt " + ProofOf(f.set + "/notes.txt") +
                    "\n";
         }},
        {"sealed by another user, removing the set file", false,
         [&](const ReceivedFolder& f) {
             return SealedByAnotherUser(current + WriterLine(f.pid) + "forward\nremove pano.vxl " +
                                        ProofOf(f.set + "/pano.vxl") + "\n");
         }},
        {"sealed by another user, its temporary over the set file", false,
         [&](const ReceivedFolder& f) {
             return SealedByAnotherUser(current + writer(f.pid, "another-boot") + "forward\nfile notkept pano.vxl " +
                                        ".tessaro-" + f.P + "-zzzzzz " + ProofOf(f.set + "/.tessaro-" + f.P +
                                                                                  "-zzzzzz") +
                                        " " + ProofOf(f.set + "/pano.vxl") + "\n");
         }},
        {"sealed by another user, pid 1", false,
         [&](const ReceivedFolder& f) {
             return SealedByAnotherUser(current + writer(1, ThisRun().boot) + "undo\nfile absent notes.txt " +
                                        ".tessaro-1-zzzzzz " + ProofOf(f.set + "/notes.txt") + "\n");
         }},
        {"sealed by another user, in the collection folder", true,
         [&](const ReceivedFolder& f) {
             return SealedByAnotherUser(current + WriterLine(f.pid) + "forward\nremove top.txt " +
                                        ProofOf(f.collection + "/top.txt") + "\n");
         }},
        {"garbage", false, [](const ReceivedFolder&) { return std::string("\x01garbage\n\xff\xfe"); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ReceivedFolder f;
        WriteFileBytes(f.set + "/notes.txt", "notes");
        WriteFileBytes(f.collection + "/top.txt", "top");
        const wxString folder = c.inCollection ? f.collection : f.set;
        f.Record(folder, c.text(f));
        const auto before = Snapshot(f.root.Path());

        CollectionModel model;
        ASSERT_TRUE(ScanCollectionFolder(f.collection, model));
        EXPECT_EQ(Snapshot(f.root.Path()), before);
        EXPECT_TRUE(model.recovered.Contains(folder + "/.tessaro-" + f.P + "-rrrrrr.commit")) << model.recovered;
        EXPECT_TRUE(model.recovered.Contains("nothing was done")) << model.recovered;
        EXPECT_FALSE(model.recovered.Contains("interrupted")) << model.recovered;
        EXPECT_TRUE(RecoverInterruptedCommits(folder).empty()) << "told once, also to a later start";
        ASSERT_TRUE(WriteFileSafely(folder + "/later.txt", std::string_view("x")));
        std::filesystem::remove(std::string((folder + "/later.txt").utf8_str()));
        EXPECT_EQ(Snapshot(f.root.Path()), before) << "a later write in the folder sweeps nothing the record names";
    }

    // Dormant: a record naming the bytes a later Replace writes, waiting for it.
    ReceivedFolder f;
    const std::string replaced = "[Header]\r\nName = \"later\"\r\n";
    WriteFileBytes(f.root.File("guess"), replaced);
    f.Record(f.set, SealedByAnotherUser(current + WriterLine(f.pid) + "forward\nremove pano.vxl " +
                                        ProofOf(f.root.File("guess")) + "\n"));
    EXPECT_FALSE(RecoverInterruptedCommits(f.set).empty());
    FileCommit replace;
    replace.Add(f.set + "/pano.vxl", replaced);
    replace.Add(f.set + "/pano_env.hdr", "new env");
    ASSERT_TRUE(replace.Commit());
    EXPECT_TRUE(RecoverInterruptedCommits(f.set).empty());
    EXPECT_EQ(ReadFileBytes(f.set + "/pano.vxl"), replaced);
}

// Even a record sealed with the user's own secret (as if their program had a fault) changes nothing it does not
// prove: not a file outside the folder, nor one of another set, nor the set's own; it is not obeyed through a
// link, for a name with a NUL or a '/', for a temporary that is not of its writer's own form, nor where the files
// it names do not hold what it says. It says so once, and not again while the record stands unchanged.
TEST(CommitJournal, ARecordOfTheUsersOwnChangesNothingItDoesNotProve)
{
    struct Case
    {
        const char* what;
        bool inCollection;
        bool received;  // the files copied since their ids were taken, as an archive or another disk gives them
        std::function<std::string(const ReceivedFolder&)> body;
    };
    const std::string head = "tessaro commit 3\n";
    const Case cases[] = {
        {"an outside path", false, false,
         [&](const ReceivedFolder& f) {
             return head + WriterLine(f.pid) + "forward\nfile absent " + std::string(f.outside.utf8_str()) +
                    "/thesis.tex .tessaro-" + f.P + "-zzzzzz " + ProofOf(f.set + "/.tessaro-" + f.P + "-zzzzzz") + "\n";
         }},
        {"a path climbing out", false, false,
         [&](const ReceivedFolder& f) {
             return head + WriterLine(f.pid) + "undo\nfile absent ../../outside/thesis.tex .tessaro-" + f.P +
                    "-yyyyyy " + ProofOf(f.outside + "/thesis.tex") + "\n";
         }},
        {"a path through a linked folder", true, false,
         [&](const ReceivedFolder& f) {
             return head + WriterLine(f.pid) + "undo\nfile absent linked/thesis.tex .tessaro-" + f.P + "-yyyyyy " +
                    ProofOf(f.outside + "/thesis.tex") + "\n";
         }},
        {"a path through /proc/self/cwd", false, false,
         [&](const ReceivedFolder& f) {
             return head + WriterLine(f.pid) + "undo\nfile absent /proc/self/cwd/thesis.tex .tessaro-" + f.P +
                    "-yyyyyy " + ProofOf(f.outside + "/thesis.tex") + "\n";
         }},
        {"another set's file", false, false,
         [&](const ReceivedFolder& f) {
             return head + WriterLine(f.pid) + "forward\nremove ../other/other.vxl " +
                    ProofOf(f.collection + "/other/other.vxl") + "\n";
         }},
        {"the set's own file as its temporary", false, false,
         [&](const ReceivedFolder& f) {
             return head + WriterLine(f.pid) + "forward\nfile absent pano_env.hdr pano.vxl " +
                    ProofOf(f.set + "/pano.vxl") + "\n";
         }},
        {"a kept-aside that is a link", false, true,
         [&](const ReceivedFolder& f) {
             return head + WriterLine(f.pid) + "undo\nfile kept pano.vxl .tessaro-" + f.P + "-bbbbbb " +
                    ProofOf(f.set + "/.tessaro-" + f.P + "-zzzzzz") + " " +
                    ProofOf(f.set + "/.tessaro-" + f.P + "-bbbbbb.old") + "\n";
         }},
        {"a NUL in a name", false, false,
         [&](const ReceivedFolder& f) {
             return head + WriterLine(f.pid) + "undo\nfile absent pano.vxl%00.txt .tessaro-" + f.P + "-yyyyyy " +
                    ProofOf(f.set + "/pano.vxl") + "\n";
         }},
        {"a record in the collection naming a set's file", true, false,
         [&](const ReceivedFolder& f) {
             return head + WriterLine(f.pid) + "undo\nfile absent set/pano.vxl .tessaro-" + f.P + "-yyyyyy " +
                    ProofOf(f.set + "/pano.vxl") + "\n";
         }},
        {"a record under another writer's name", false, false,
         [&](const ReceivedFolder& f) {
             const std::string other = std::to_string(f.pid + 1);
             return head + WriterLine(f.pid + 1) + "undo\nfile absent pano.vxl .tessaro-" + other + "-yyyyyy " +
                    ProofOf(f.set + "/pano.vxl") + "\n";
         }},
        {"a removal of the set's file with another file's proof", false, false,
         [&](const ReceivedFolder& f) {
             return head + WriterLine(f.pid) + "forward\nremove pano.vxl " + ProofOf(f.outside + "/thesis.tex") + "\n";
         }},
        {"a removal of a set's folder", true, false,
         [&](const ReceivedFolder& f) {
             return head + WriterLine(f.pid) + "forward\nremove set " + IdOf(f.set) + "\n";
         }},
        {"garbage", false, false, [](const ReceivedFolder&) { return std::string("\x01garbage\n\xff\xfe"); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ReceivedFolder f;
        const wxString folder = c.inCollection ? f.collection : f.set;
        std::string text = c.body(f);
        SealRecordText(text);
        f.Record(folder, text);
        if (c.received)
            for (const char* name : {"-zzzzzz", "-bbbbbb.old"})
                Renew(f.set + "/.tessaro-" + f.P + name);
        const auto before = Snapshot(f.root.Path());

        const wxString told = RecoverInterruptedCommits(folder);
        EXPECT_EQ(Snapshot(f.root.Path()), before);
        EXPECT_TRUE(told.Contains("nothing was")) << told;
        EXPECT_TRUE(RecoverInterruptedCommits(folder).empty()) << "told once";
        ASSERT_TRUE(WriteFileSafely(folder + "/later.txt", std::string_view("x")));
        std::filesystem::remove(std::string((folder + "/later.txt").utf8_str()));
        EXPECT_EQ(Snapshot(f.root.Path()), before) << "a later write in the folder sweeps nothing the record names";
    }
}

// The record's reader takes only what this user's writer writes: each refusal below is one rule (sealed, so that
// the seal is not what refuses it), and the writer's own text reads back as it was.
TEST(CommitJournal, TheRecordsReaderRefusesAnythingTheWriterDoesNotWrite)
{
    const std::string head = "tessaro commit 3\nwriter m b 42 7\nforward\n";
    const std::string temporary = ".tessaro-42-abcdef";
    const std::string proof = " 1 0000000000000002";
    const std::string refused[] = {
        "file absent /abs/x.hdr .tessaro-42-abcdef" + proof + "\n",
        "file absent ../x.hdr .tessaro-42-abcdef" + proof + "\n",
        "file absent sub/x.hdr .tessaro-42-abcdef" + proof + "\n",
        "file absent .. .tessaro-42-abcdef" + proof + "\n",
        "file absent . .tessaro-42-abcdef" + proof + "\n",
        "file absent x%00.hdr .tessaro-42-abcdef" + proof + "\n",
        "file absent x.hdr sub/.tessaro-42-abcdef" + proof + "\n",
        "file absent x.hdr .tessaro-42-abcdef/x" + proof + "\n",
        "file absent x.hdr x.vxl" + proof + "\n",
        "file absent x.hdr .tessaro-43-abcdef" + proof + "\n",      // another writer's temporary
        "file absent x.hdr .tessaro-42-abcdef.old" + proof + "\n",  // a kept-aside as a temporary
        "file absent x.hdr .tessaro-42-abcdef\n",                   // no proof
        "file absent x.hdr .tessaro-42-abcdef 1 2\n",               // an id, not a digest
        "file absent x.hdr .tessaro-42-abcdef 1 000000000000000G\n",
        "file absent x.hdr .tessaro-42-abcdef 1 00000000000000020\n",
        "file absent x.hdr .tessaro-42-abcdef x1 0000000000000002\n",
        "file kept x.hdr .tessaro-42-abcdef" + proof + "\n",  // kept without the copy's proof
        "file absent x.hdr .tessaro-42-abcdef" + proof + proof + "\n",
        "file absent x.hdr .tessaro-42-abcdef" + proof + "\nfile absent x.hdr .tessaro-42-abcdeg" + proof + "\n",
        "file absent .tessaro-42-zzzzzz.commit .tessaro-42-abcdef" + proof + "\n",
        "remove ../x.hdr" + proof + "\n",
        "remove x.hdr 1\n",
        "file absent x%G0.hdr .tessaro-42-abcdef" + proof + "\n",
        "file gone x.hdr .tessaro-42-abcdef" + proof + "\n",
    };
    for (const std::string& lines : refused)
    {
        std::string text = head + lines;
        ASSERT_TRUE(SealRecordText(text));
        CommitRecordContent content;
        EXPECT_FALSE(ParseCommitRecord(text, content)) << lines;
    }
    for (const char* wrong : {"tessaro commit 2\nwriter m b 42 7\nforward\n",
                              "tessaro commit 3\nwriter m b 0 7\nforward\n",
                              "tessaro commit 3\nwriter m b 42 7\nsideways\n"})
    {
        std::string text = wrong + std::string("remove x") + proof + "\n";
        ASSERT_TRUE(SealRecordText(text));
        CommitRecordContent content;
        EXPECT_FALSE(ParseCommitRecord(text, content)) << wrong;
    }

    CommitRecordContent written;
    written.writer = WriterRun{"machine id", "boot", 42, 7};
    written.files.push_back(
        {temporary, "a b%.hdr", CommitRecordFile::Before::Kept, {true, false, 1, 2}, {true, true, 3, 4}, {}});
    written.files.push_back(
        {".tessaro-42-ghijkl", "line\nbreak.jpg", CommitRecordFile::Before::NotKept, {true, false, 5, 6}, {}, {}});
    written.removals.push_back({"old.jpg", {true, false, 7, 8}, {}});
    const std::string text = CommitRecordText(written);
    CommitRecordContent read;
    ASSERT_TRUE(ParseCommitRecord(text, read)) << text;
    EXPECT_EQ(CommitRecordText(read), text);
    EXPECT_EQ(read.files[0].target, "a b%.hdr");
    EXPECT_TRUE(read.files[0].old.link);
    EXPECT_EQ(read.files[1].target, "line\nbreak.jpg");
    EXPECT_EQ(read.writer.machine, "machine id");

    // Only whole, sealed by this user, and no longer than any record the writer makes.
    CommitRecordContent ignored;
    EXPECT_FALSE(ParseCommitRecord(text.substr(0, text.size() - 1), ignored));
    std::string changed = text;
    changed[changed.find("old.jpg")] = 'n';
    EXPECT_FALSE(ParseCommitRecord(changed, ignored)) << "a seal over another text";
    const std::string body = text.substr(0, text.rfind("proof "));
    EXPECT_FALSE(ParseCommitRecord(body, ignored)) << "no seal";
    EXPECT_FALSE(ParseCommitRecord(SealedByAnotherUser(body), ignored));
    std::string longest = body + std::string(kLargestCommitRecord, ' ') + "\n";
    ASSERT_TRUE(SealRecordText(longest));
    EXPECT_FALSE(ParseCommitRecord(longest, ignored));
}

// A folder with a change cut off in it is finished whole wherever it now lies: moved, copied on the same disk,
// or copied with `cp -a` to another file system (a backup put back, a sync to a new drive, a disk attached under
// another device) with the original removed, where every file has a new device and inode.
TEST(CommitJournal, ACutOffChangeIsFinishedWholeWhereverTheFolderNowLies)
{
    struct Case
    {
        const char* what;
        std::function<void(const std::string& from, const std::string& to)> move;
        const char* under;  // the folder the copy goes into; the test's own when empty
    };
    const Case cases[] = {
        {"moved", [](const std::string& from, const std::string& to) { std::filesystem::rename(from, to); }, ""},
        {"copied on the same disk",
         [](const std::string& from, const std::string& to) {
             std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
             std::filesystem::remove_all(from);
         },
         ""},
        {"copied with cp -a to a tmpfs",
         [](const std::string& from, const std::string& to) {
             ASSERT_EQ(std::system(("cp -a '" + from + "' '" + to + "' && rm -rf '" + from + "'").c_str()), 0);
         },
         "/dev/shm"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempFolder root;
        const wxString before = root.File("before");
        MakeFolders(before);
        LayOldFiles(before);
        KillACommitAtRename(before, 2, true);
        ASSERT_EQ(Version(before, true), "mixed");
        const std::string to = *c.under ? std::string(c.under) + "/journal-" + std::to_string(::getpid()) + "-moved"
                                        : std::string(root.File("moved").utf8_str());
        std::filesystem::remove_all(to);
        c.move(std::string(before.utf8_str()), to);
        const wxString moved = wxString::FromUTF8(to);

        const wxString told = RecoverInterruptedCommits(moved);
        EXPECT_EQ(Version(moved, true), "new");
        EXPECT_TRUE(told.Contains("completed")) << told;
        EXPECT_TRUE(told.Contains(moved + "/c.vxl")) << told;
        EXPECT_TRUE(Leftovers(moved).empty());
        std::filesystem::remove_all(to);
    }
}

namespace {

// The record a change killed in `folder` left, rewritten by `change` and sealed again as the user's own program
// would have written it.
void RewriteRecord(const wxString& folder, const std::function<void(CommitRecordContent&)>& change)
{
    for (const std::string& name : Leftovers(folder))
        if (IsCommitRecordName(name.c_str()))
        {
            const wxString path = folder + "/" + wxString::FromUTF8(name);
            CommitRecordContent content;
            ASSERT_TRUE(ParseCommitRecord(ReadFileBytes(path), content));
            change(content);
            WriteFileBytes(path, CommitRecordText(content));
            return;
        }
    FAIL() << "no record";
}

// Puts a test's rename within a folder back however the test ends.
struct FolderRenameRestored
{
    decltype(g_renameInFolder) saved = g_renameInFolder;
    ~FolderRenameRestored() { g_renameInFolder = saved; }
};

// The hidden name of the temporary that holds the new `target`, as the record in `folder` says.
std::string TemporaryOf(const wxString& folder, const std::string& target)
{
    std::string found;
    RewriteRecord(folder, [&](CommitRecordContent& content) {
        for (const CommitRecordFile& file : content.files)
            if (file.target == target)
                found = file.temporary;
    });
    return found;
}

}  // namespace

// A file saved after the cut-off (by the user, or another program) holds neither version the record proves: it is
// never replaced, removed or put back over, whichever way the rest could go; the look keeps every copy, says that
// nothing was changed, that the set is mixed and which hidden file holds which version.
TEST(CommitJournal, AFileSavedAfterTheCutOffIsNeverReplaced)
{
    struct Case
    {
        const char* what;
        bool keepAside;      // the system makes a second name for an old file
        const char* saved;   // the file saved after the cut-off
        bool forwardGone;    // c.vxl's new version lost, so that only the way back is left
    };
    const Case cases[] = {
        {"a new file saved again", true, "b.jpg", false},
        {"a new file saved again, only the way back left", true, "b.jpg", true},
        {"an old file not kept aside, saved by another program", false, "c.vxl", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        LayOldFiles(folder.Path());
        const auto keepAside = g_keepAside;
        if (!c.keepAside)
            g_keepAside = [](const std::string&, const std::string&) {
                errno = EPERM;
                return false;
            };
        KillACommitAtRename(folder.Path(), 2);
        g_keepAside = keepAside;
        ASSERT_EQ(Version(folder.Path()), "mixed");
        if (c.forwardGone)
            std::filesystem::remove(std::string(folder.File(wxString::FromUTF8(TemporaryOf(folder.Path(), "c.vxl"))).utf8_str()));
        ASSERT_TRUE(WriteFileSafely(folder.File(c.saved), std::string_view("saved since")));
        const auto before = Snapshot(folder.Path());

        const wxString told = RecoverInterruptedCommits(folder.Path());
        EXPECT_EQ(Snapshot(folder.Path()), before);
        EXPECT_TRUE(told.Contains("nothing was changed")) << told;
        EXPECT_TRUE(told.Contains("mixed")) << told;
        EXPECT_TRUE(told.Contains("\"" + folder.File(c.saved) + "\" holds a version saved since")) << told;
        EXPECT_FALSE(told.Contains("completed")) << told;
        EXPECT_FALSE(told.Contains("put back")) << told;
        if (c.keepAside)
        {
            EXPECT_TRUE(told.Contains("The previous version of \"" + folder.File("b.jpg") + "\" is kept as")) << told;
        }
    }
}

// A change cut off while its writer's number is held by another process (given again after the writer ended) is
// finished: a process that did not start when the writer did is not the writer.
TEST(CommitJournal, AWriterWhoseNumberWasGivenAgainHasEnded)
{
    TempFolder folder;
    LayOldFiles(folder.Path());
    const RenameRestored restored;
    StoppedProcess writer([&](const StoppedProcess::Stop& stop) {
        size_t renamed = 0;
        g_renameOver = [&](const std::string& temporary, const std::string& target) {
            if (renamed++ == 1)
            {
                // Lets the folder go, as an ended writer has, and stays as the process holding the number.
                for (int fd = 3; fd < 1024; ++fd)
                {
                    struct stat info {};
                    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode))
                        ::close(fd);
                }
                stop();
            }
            return restored.saved(temporary, target);
        };
        FileCommit commit;
        for (const char* name : kNames)
            commit.Add(folder.File(name), std::string("new ") + name);
        commit.Commit();
    });
    ASSERT_TRUE(writer.Started());
    EXPECT_TRUE(RecoverInterruptedCommits(folder.Path()).empty()) << "its very writer is still at work";
    RewriteRecord(folder.Path(), [](CommitRecordContent& content) { content.writer.started += 100; });

    const wxString told = RecoverInterruptedCommits(folder.Path());
    EXPECT_TRUE(told.Contains("completed")) << told;
    EXPECT_EQ(Version(folder.Path()), "new");
    ASSERT_TRUE(writer.Kill());
}

// A look whose put-back fails keeps the only old copy and the record, says so with the system's reason and the
// copy's name, and the next look puts it back.
TEST(CommitJournal, APutBackThatFailsInALookKeepsTheRecordForTheNext)
{
    TempFolder folder;
    LayOldFiles(folder.Path());
    KillACommitAtRename(folder.Path(), 2);
    std::filesystem::remove(std::string(folder.File(wxString::FromUTF8(TemporaryOf(folder.Path(), "c.vxl"))).utf8_str()));
    {
        const FolderRenameRestored restored;
        g_renameInFolder = [&](int at, const std::string& from, const std::string& to) {
            if (from.size() > 4 && from.compare(from.size() - 4, 4, ".old") == 0)
            {
                errno = EIO;
                return false;
            }
            return restored.saved(at, from, to);
        };
        const wxString told = RecoverInterruptedCommits(folder.Path());
        EXPECT_TRUE(told.Contains("could not be put back (" + FileErrorReason(EIO) + ")")) << told;
        EXPECT_TRUE(told.Contains(".old\"")) << told;
    }
    EXPECT_EQ(Version(folder.Path()), "mixed");
    const wxString told = RecoverInterruptedCommits(folder.Path());
    EXPECT_TRUE(told.Contains("previous versions were put back")) << told;
    EXPECT_EQ(Version(folder.Path()), "old");
    EXPECT_TRUE(Leftovers(folder.Path()).empty());
}

// A look that cannot finish a change whose old files were not kept aside (a drive without hard links) cannot put
// them back either: the files renamed in keep their new versions, and the message lists them as not put back,
// never as put back.
TEST(CommitJournal, AFileNotKeptAsideIsNeverToldAsPutBack)
{
    TempFolder folder;
    LayOldFiles(folder.Path());
    const auto keepAside = g_keepAside;
    g_keepAside = [](const std::string&, const std::string&) {
        errno = EPERM;
        return false;
    };
    KillACommitAtRename(folder.Path(), 2);
    g_keepAside = keepAside;
    const FolderRenameRestored restored;
    g_renameInFolder = [&](int at, const std::string& from, const std::string& to) {
        errno = EACCES;
        return to != "c.vxl" && restored.saved(at, from, to);
    };

    const wxString told = RecoverInterruptedCommits(folder.Path());
    EXPECT_EQ(ReadFileBytes(folder.File("a.hdr")), "new a.hdr");
    EXPECT_EQ(ReadFileBytes(folder.File("b.jpg")), "new b.jpg");
    EXPECT_EQ(ReadFileBytes(folder.File("c.vxl")), "old c.vxl");
    EXPECT_FALSE(told.Contains("were put back")) << told;
    EXPECT_TRUE(told.Contains("\"" + folder.File("a.hdr") + "\" holds the new version: the previous one had not "
                              "been kept aside"))
        << told;
}

// A record made on another computer (a shared collection) is that computer's to judge: left alone and told once.
TEST(CommitJournal, ARecordOfAnotherComputerIsLeftToIt)
{
    TempFolder folder;
    LayOldFiles(folder.Path());
    KillACommitAtRename(folder.Path(), 2);
    RewriteRecord(folder.Path(), [](CommitRecordContent& content) { content.writer.machine = "elsewhere"; });

    const auto before = Snapshot(folder.Path());
    const wxString told = RecoverInterruptedCommits(folder.Path());
    EXPECT_EQ(Snapshot(folder.Path()), before);
    EXPECT_TRUE(told.Contains("another computer (elsewhere)")) << told;
    EXPECT_TRUE(RecoverInterruptedCommits(folder.Path()).empty()) << "told once";

    RewriteRecord(folder.Path(), [](CommitRecordContent& content) { content.writer.machine = ThisRun().machine; });
    EXPECT_TRUE(RecoverInterruptedCommits(folder.Path()).Contains("completed"));
    EXPECT_EQ(Version(folder.Path()), "new");
}

// Two changes of one folder never interleave: the second waits for the first within a bound and then says who
// holds the folder, leaving every file as it was; once the first has ended and been finished, the second goes.
TEST(CommitJournal, TwoWritersOfOneFolderTakeTurns)
{
    TempFolder folder;
    LayOldFiles(folder.Path());
    const RenameRestored restored;
    StoppedProcess first([&](const StoppedProcess::Stop& stop) {
        size_t renamed = 0;
        g_renameOver = [&](const std::string& temporary, const std::string& target) {
            if (renamed++ == 1)
            {
                WriteFileBytes(folder.File("pid"), std::to_string(::getpid()));
                stop();
            }
            return restored.saved(temporary, target);
        };
        FileCommit commit;
        for (const char* name : kNames)
            commit.Add(folder.File(name), std::string("new ") + name);
        commit.Commit();
    });
    ASSERT_TRUE(first.Started());
    const std::string pid = ReadFileBytes(folder.File("pid"));
    std::filesystem::remove(std::string(folder.File("pid").utf8_str()));
    const auto during = Snapshot(folder.Path());

    const auto wait = g_folderChangeWait;
    g_folderChangeWait = std::chrono::milliseconds(300);
    const auto second = [&] {
        FileCommit commit;
        for (const char* name : kNames)
            commit.Add(folder.File(name), std::string("second ") + name);
        return commit.Commit();
    };
    const WriteResult refused = second();
    g_folderChangeWait = wait;
    EXPECT_FALSE(refused);
    EXPECT_TRUE(refused.message.Contains("process " + pid + " on this computer")) << refused.message;
    EXPECT_TRUE(refused.message.Contains("\"" + folder.Path() + "\"")) << refused.message;
    EXPECT_EQ(Snapshot(folder.Path()), during);

    ASSERT_TRUE(first.Kill());
    EXPECT_TRUE(RecoverInterruptedCommits(folder.Path()).Contains("completed"));
    ASSERT_TRUE(second());
    for (const char* name : kNames)
        EXPECT_EQ(ReadFileBytes(folder.File(name)), std::string("second ") + name);
    EXPECT_TRUE(Leftovers(folder.Path()).empty());
}

// A record that cannot be written (a full disk, a name taken) stops the change before any rename: every file
// stays as it was, and the message names the folder, not the hidden record.
TEST(CommitJournal, ARecordThatCannotBeWrittenStopsTheChange)
{
    TempFolder folder;
    LayOldFiles(folder.Path());
    const auto keepAside = g_keepAside;
    bool blocked = false;
    g_keepAside = [&](const std::string& file, const std::string& second) {
        if (!blocked)  // the first temporary names the record: a folder takes its name
            MakeFolders(wxString::FromUTF8(second.substr(0, second.size() - 4) + ".commit/x"));
        blocked = true;
        return keepAside(file, second);
    };
    FileCommit commit;
    for (const char* name : kNames)
        commit.Add(folder.File(name), std::string("new ") + name);
    const WriteResult result = commit.Commit();
    g_keepAside = keepAside;
    EXPECT_FALSE(result);
    EXPECT_EQ(Version(folder.Path()), "old");
    EXPECT_TRUE(result.message.Contains("\"" + folder.Path() + "\"")) << result.message;
    EXPECT_FALSE(result.message.Contains(".commit")) << result.message;
    EXPECT_TRUE(result.message.Contains("Every file was left as it was")) << result.message;
}

// A put-back that fails while the kept copy is still a plain file (the target became a folder meanwhile) keeps
// that copy, the only old version, and its record; a look while the folder stands changes nothing, and once the
// name is free again the next look puts the copy back.
TEST(CommitJournal, AFailedPutBackKeepsTheOldCopyAndItsRecord)
{
    TempFolder folder;
    LayOldFiles(folder.Path());
    MakeFolders(folder.File("z.mtl"));
    const wxString message = CommitWithTheLastRenameFailing(folder.Path(), [&](const std::string&) {
        std::filesystem::remove(std::string(folder.File("a.hdr").utf8_str()));
        MakeFolders(folder.File("a.hdr/x"));
    });
    EXPECT_TRUE(message.Contains(folder.File("a.hdr") + "\" already holds the new version: the previous one could "
                                 "not be put back (" + FileErrorReason(EISDIR) + ")"))
        << message;
    std::string copy;
    bool record = false;
    for (const std::string& name : Leftovers(folder.Path()))
    {
        record = record || IsCommitRecordName(name.c_str());
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".old") == 0)
            copy = name;
    }
    ASSERT_FALSE(copy.empty()) << "the only old version stays";
    EXPECT_EQ(ReadFileBytes(folder.File(wxString::FromUTF8(copy))), "old a.hdr");
    EXPECT_TRUE(record);
    EXPECT_TRUE(message.Contains(folder.File(wxString::FromUTF8(copy)))) << message;

    const auto before = Snapshot(folder.Path());
    RecoverInterruptedCommits(folder.Path());
    EXPECT_EQ(Snapshot(folder.Path()), before) << "the folder at the name stays, and so do the copy and the record";

    std::filesystem::remove_all(std::string(folder.File("a.hdr").utf8_str()));
    const wxString told = RecoverInterruptedCommits(folder.Path());
    EXPECT_TRUE(told.Contains("previous versions were put back")) << told;
    EXPECT_EQ(Version(folder.Path()), "old");
    EXPECT_TRUE(Leftovers(folder.Path()).empty());
}

// One recoverer per change: while another process holds the folder (its own look into it, or a writer at work),
// a look changes nothing there; once that one lets go, the change is finished.
TEST(CommitJournal, AFolderHeldByAnotherLookIsLeftToIt)
{
    TempFolder folder;
    LayOldFiles(folder.Path());
    KillACommitAtRename(folder.Path(), 1);
    const auto before = Snapshot(folder.Path());
    {
        StoppedProcess holder([&](const StoppedProcess::Stop& stop) {
            const int fd = ::open(folder.Path().utf8_str(), O_RDONLY | O_DIRECTORY);
            if (fd >= 0 && ::flock(fd, LOCK_EX) == 0)
                stop();
        });
        ASSERT_TRUE(holder.Started());
        EXPECT_TRUE(RecoverInterruptedCommits(folder.Path()).empty());
        EXPECT_EQ(Snapshot(folder.Path()), before);
    }
    EXPECT_TRUE(RecoverInterruptedCommits(folder.Path()).Contains("completed"));
    EXPECT_EQ(Version(folder.Path()), "new");
}

// A folder whose lock the system will not give (a network share without a lock service) is not taken for held:
// a change, a write of one file and a look into a cut-off change each leave every file as it was and say why.
TEST(CommitJournal, AHoldTheSystemRefusesIsToldNotAssumed)
{
    TempFolder folder;
    LayOldFiles(folder.Path());
    KillACommitAtRename(folder.Path(), 1);
    const auto before = Snapshot(folder.Path());
    const auto lock = g_lockFolder;
    g_lockFolder = [](int, int) {
        errno = ENOLCK;
        return -1;
    };
    FileCommit change;
    for (const char* name : kNames)
        change.Add(folder.File(name), std::string("second ") + name);
    const WriteResult changed = change.Commit();
    const WriteResult saved = WriteFileSafely(folder.File("c.vxl"), "saved now");
    const wxString looked = RecoverInterruptedCommits(folder.Path());
    g_lockFolder = lock;
    const wxString reason = "(" + FileErrorReason(ENOLCK) + ")";
    EXPECT_FALSE(changed);
    EXPECT_EQ(changed.message, "Nothing was written: the folder \"" + folder.Path() +
                                   "\" could not be held against other writers " + reason + ".");
    EXPECT_FALSE(saved);
    EXPECT_EQ(saved.message, changed.message);
    EXPECT_TRUE(looked.Contains("could not be held to finish it " + reason + ": nothing was changed")) << looked;
    EXPECT_EQ(Snapshot(folder.Path()), before);
}

// A folder the writer may add names to but not read (mode -wx) cannot be held: a change into it is refused before
// its first rename, and so is a write of one file, rather than going on unheld and without its record.
TEST(CommitJournal, AFolderThatCannotBeReadIsRefusedBeforeAnyRename)
{
    TempFolder root;
    ASSERT_EQ(::chmod(root.Path().utf8_str(), 0755), 0);
    const wxString set = root.File("set");
    MakeFolders(set);
    LayOldFiles(set);
    if (::geteuid() == 0)
    {
        for (const wxString& path : {set, JoinPath(set, kNames[0]), JoinPath(set, kNames[1]), JoinPath(set, kNames[2])})
            ASSERT_EQ(::chown(path.utf8_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(::chmod(set.utf8_str(), 0300), 0);
    // The user's own private state, where their secret lies.
    const wxString state = root.File("state");
    MakeFolders(state);
    if (::geteuid() == 0)
    {
        ASSERT_EQ(::chown(state.utf8_str(), 65534, 65534), 0);
    }
    const std::string told = AsUnprivilegedUser([&] {
        setenv("XDG_STATE_HOME", state.utf8_str(), 1);
        FileCommit change;
        for (const char* name : kNames)
            change.Add(JoinPath(set, name), std::string("new ") + name);
        return std::string(change.Commit().message.utf8_str()) + "\n" +
               std::string(WriteFileSafely(JoinPath(set, "c.vxl"), "saved now").message.utf8_str());
    });
    ASSERT_EQ(::chmod(set.utf8_str(), 0700), 0);
    const std::string refused = "Nothing was written: the folder \"" + std::string(set.utf8_str()) +
                                "\" could not be held against other writers (" +
                                std::string(FileErrorReason(EACCES).utf8_str()) + ").";
    EXPECT_EQ(told, refused + "\n" + refused);
    EXPECT_EQ(Version(set), "old");
    EXPECT_TRUE(Leftovers(set).empty());
}

// A change over two folders (an export whose object file lies in another folder) is finished or undone in both
// alike, whichever folder is looked into first: where the second folder cannot be finished, the first, finished
// already as far as its own files go, is undone with it.
TEST(CommitJournal, AChangeOverTwoFoldersIsFinishedOrUndoneInBothAlike)
{
    for (const bool finishable : {true, false})
    {
        SCOPED_TRACE(finishable ? "both can be finished" : "the second folder cannot be finished");
        TempFolder root;
        const wxString pictures = root.File("set");
        const wxString objects = root.File("objects");
        MakeFolders(pictures);
        MakeFolders(objects);
        LayOldFiles(pictures);
        const RenameRestored restored;
        StoppedProcess writer([&](const StoppedProcess::Stop& stop) {
            size_t renamed = 0;
            g_renameOver = [&](const std::string& temporary, const std::string& target) {
                if (renamed++ == std::size(kNames))
                    stop();  // every picture in place, the object file not
                return restored.saved(temporary, target);
            };
            FileCommit commit;
            for (const char* name : kNames)
                commit.Add(JoinPath(pictures, name), std::string("new ") + name);
            commit.Add(JoinPath(objects, "light.obj"), "new light.obj");
            commit.Commit();
        });
        ASSERT_TRUE(writer.Started());
        ASSERT_TRUE(writer.Kill());
        ASSERT_EQ(Version(pictures), "new");
        if (!finishable)
            MakeFolders(objects + "/light.obj/the user's");

        const wxString told = RecoverInterruptedCommits(pictures);
        EXPECT_EQ(Version(pictures), finishable ? "new" : "old") << told;
        if (finishable)
        {
            EXPECT_EQ(ReadFileBytes(objects + "/light.obj"), "new light.obj") << told;
        }
        else
        {
            EXPECT_TRUE(Exists(objects + "/light.obj/the user's")) << told;
        }
        EXPECT_TRUE(told.Contains(objects)) << told;
        EXPECT_TRUE(RecoverInterruptedCommits(objects).empty());
        EXPECT_TRUE(Leftovers(pictures).empty());
        EXPECT_TRUE(Leftovers(objects).empty());
    }
}

// The box of a scan over many folders says first what was changed, whichever folder it lay in, then what was left
// as it was.
TEST(CommitJournal, AScanTellsFirstWhatWasChanged)
{
    TempFolder collection;
    MakeFolders(collection.File("a"));
    MakeFolders(collection.File("b"));
    WriteFileBytes(collection.File("a/.tessaro-" + std::to_string(EndedProcessId()) + "-rrrrrr.commit"), "garbage\n");
    LayOldFiles(collection.File("b"));
    KillACommitAtRename(collection.File("b"), 1);

    CollectionModel model;
    ASSERT_TRUE(ScanCollectionFolder(collection.Path(), model));
    EXPECT_EQ(Version(collection.File("b")), "new");
    EXPECT_TRUE(model.recovered.StartsWith("A change of several files in \"" + collection.File("b") + "\""))
        << model.recovered;
    EXPECT_TRUE(model.recovered.Contains(collection.File("a"))) << model.recovered;
}

namespace {

// Whether some file in `folder`, hidden or not, holds `bytes`.
bool HeldInFolder(const wxString& folder, const std::string& bytes)
{
    for (const auto& entry : std::filesystem::directory_iterator(std::string(folder.utf8_str())))
        if (entry.is_regular_file() && ReadFileBytes(wxString::FromUTF8(entry.path().string())) == bytes)
            return true;
    return false;
}

}  // namespace

// A change cut off half way whose secret is lost (deleted, or set aside as others could read it) proves nothing:
// the look acts on none of it, but tells once, by the proofs the record gives, that the set is mixed, which file
// holds which version and where each hidden copy is, never that the record may go. Its hidden copies stay through
// the record's removal and any later save, so that every old picture can still be put back by hand.
TEST(CommitJournal, ACutOffChangeWhoseSecretIsLostKeepsEveryCopyAndSaysWhere)
{
    struct Case
    {
        const char* what;
        std::function<void(const OwnPrivateState&)> lose;
        const char* why;
    };
    const Case cases[] = {
        {"the key deleted", [](const OwnPrivateState& s) { std::filesystem::remove(std::string(s.key.utf8_str())); },
         "lost or made anew"},
        {"the key readable by others", [](const OwnPrivateState& s) { ::chmod(s.key.utf8_str(), 0644); },
         "set aside"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const OwnPrivateState state;
        TempFolder folder;
        LayOldFiles(folder.Path());
        KillACommitAtRename(folder.Path(), 2);
        ASSERT_EQ(Version(folder.Path()), "mixed");
        c.lose(state);
        const auto before = Snapshot(folder.Path());

        const wxString told = RecoverInterruptedCommits(folder.Path());
        EXPECT_EQ(Snapshot(folder.Path()), before);
        EXPECT_TRUE(told.Contains("cannot prove")) << told;
        EXPECT_TRUE(told.Contains(c.why)) << told;
        EXPECT_TRUE(told.Contains("mixed")) << told;
        for (const char* name : {"a.hdr", "b.jpg"})
        {
            EXPECT_TRUE(told.Contains("\"" + folder.File(name) + "\" holds its new version.")) << told;
            EXPECT_TRUE(told.Contains("The previous version of \"" + folder.File(name) + "\" is kept as \"" +
                                      folder.Path() + "/.tessaro-"))
                << told;
        }
        EXPECT_TRUE(told.Contains("\"" + folder.File("c.vxl") + "\" holds its previous version.")) << told;
        EXPECT_TRUE(told.Contains("The new version of \"" + folder.File("c.vxl") + "\" is kept as")) << told;
        EXPECT_FALSE(told.Contains("may be removed")) << told;
        EXPECT_TRUE(RecoverInterruptedCommits(folder.Path()).empty()) << "told once";

        // The user removes the record, then saves the set: the hidden copies stay.
        for (const std::string& name : Leftovers(folder.Path()))
            if (IsCommitRecordName(name.c_str()))
                std::filesystem::remove(std::string(folder.File(wxString::FromUTF8(name)).utf8_str()));
        ASSERT_TRUE(WriteFileSafely(folder.File("c.vxl"), std::string_view("saved")));
        EXPECT_EQ(RemoveStaleTemporaries(folder.Path()), 0);
        for (const char* name : kNames)
            EXPECT_TRUE(HeldInFolder(folder.Path(), std::string("old ") + name)) << name;
        for (const char* name : kNames)
            EXPECT_TRUE(HeldInFolder(folder.Path(), std::string("new ") + name)) << name;
    }
}

// Past the few records told in full, every other record that names files there is counted, however many.
TEST(CommitJournal, UnprovenRecordsPastThoseToldInFullAreAllCounted)
{
    const struct
    {
        char records;  // like the one a change cut off leaves, whose files are there as they say
        const char* counted;  // the line that counts those not told in full; none when empty
    } cases[] = {{8, ""}, {9, "One more record of a change in"}, {12, "4 more records of changes in"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.records) + " records");
        const OwnPrivateState state;
        TempFolder folder;
        LayOldFiles(folder.Path());
        KillACommitAtRename(folder.Path(), 2);
        std::string record;
        for (const std::string& name : Leftovers(folder.Path()))
            if (IsCommitRecordName(name.c_str()))
                record = name;
        ASSERT_FALSE(record.empty());
        // The others under names of the same writer's.
        const std::string text = ReadFileBytes(folder.File(wxString::FromUTF8(record)));
        const std::string writer = record.substr(0, record.rfind('-') + 1);
        for (char letter = 'a'; letter < 'a' + c.records - 1; ++letter)
            WriteFileBytes(folder.File(wxString::FromUTF8(writer + "Copy" + letter + "Z.commit")), text);
        std::filesystem::remove(std::string(state.key.utf8_str()));

        const wxString told = RecoverInterruptedCommits(folder.Path());
        if (*c.counted)
        {
            EXPECT_TRUE(told.Contains("\n\n" + wxString(c.counted) + " \"" + folder.Path() + "\"")) << told;
        }
        else
        {
            EXPECT_FALSE(told.Contains("more record")) << told;
        }
    }
}

// A change cut off before its first rename leaves copies that are the very files still in place: a later write
// sweeps those (nothing is lost), and its temporaries with them, once the record is gone. Copies that are the
// only old version stay.
TEST(CommitJournal, OnlyACopyThatIsTheVeryFileInPlaceIsSwept)
{
    TempFolder folder;
    LayOldFiles(folder.Path());
    KillACommitAtRename(folder.Path(), 0);
    for (const std::string& name : Leftovers(folder.Path()))
        if (IsCommitRecordName(name.c_str()))
            std::filesystem::remove(std::string(folder.File(wxString::FromUTF8(name)).utf8_str()));
    ASSERT_FALSE(Leftovers(folder.Path()).empty());
    EXPECT_GT(RemoveStaleTemporaries(folder.Path()), 0);
    EXPECT_TRUE(Leftovers(folder.Path()).empty());
    EXPECT_EQ(Version(folder.Path()), "old");
}

// A received folder may hold thousands of records that prove nothing: each folder's are told once, in one
// message that names a few and counts the rest, and no later look (of this start or a later one) tells them
// again, however many folders hold such records.
TEST(CommitJournal, ReceivedRecordsAreToldOnceHoweverMany)
{
    const OwnPrivateState state;
    const std::string pid = std::to_string(EndedProcessId());
    const auto name = [&](int i) {
        std::string letters = "aaaaaa";
        for (size_t at = 0; at < letters.size(); ++at, i /= 26)
            letters[at] = static_cast<char>('a' + i % 26);
        return ".tessaro-" + pid + "-" + letters + ".commit";
    };
    const std::string record = "tessaro commit 3\nwriter m b " + pid + " 1\nforward\n";

    TempFolder one;
    for (int i = 0; i < 10000; ++i)
        WriteFileBytes(one.File(wxString::FromUTF8(name(i))), record);
    const wxString told = RecoverInterruptedCommits(one.Path());
    EXPECT_TRUE(told.Contains(one.File(wxString::FromUTF8(name(0))))) << told;
    EXPECT_TRUE(told.Contains("and 9995 more")) << told;
    EXPECT_LT(told.size(), 2000u) << told;
    EXPECT_TRUE(RecoverInterruptedCommits(one.Path()).empty());

    TempFolder collection;
    constexpr int kFolders = 1100;
    for (int i = 0; i < kFolders; ++i)
    {
        MakeFolders(collection.File(wxString::Format("set %d", i)));
        WriteFileBytes(collection.File(wxString::Format("set %d/", i) + wxString::FromUTF8(name(i))), record);
    }
    CollectionModel model;
    ASSERT_TRUE(ScanCollectionFolder(collection.Path(), model));
    for (int i = 0; i < kFolders; ++i)
        EXPECT_TRUE(model.recovered.Contains(collection.File(wxString::Format("set %d/", i)) + ".tessaro-")) << i;
    for (int again = 0; again < 2; ++again)
    {
        CollectionModel later;
        ASSERT_TRUE(ScanCollectionFolder(collection.Path(), later));
        EXPECT_TRUE(later.recovered.empty()) << later.recovered.Left(500);
    }
    EXPECT_TRUE(RecoverInterruptedCommits(one.Path()).empty()) << "the first folder's note stays too";

    // A secret set aside and made anew (others could read it) leaves the notes as they were.
    std::string sealed = "x\n";
    ASSERT_TRUE(SealRecordText(sealed));
    ASSERT_EQ(::chmod(state.key.utf8_str(), 0644), 0);
    ASSERT_TRUE(SealRecordText(sealed));
    ASSERT_TRUE(std::filesystem::exists(std::string((state.folder + "/record-key.set-aside-1").utf8_str())));
    EXPECT_TRUE(RecoverInterruptedCommits(one.Path()).empty());
    EXPECT_TRUE(RecoverInterruptedCommits(collection.File("set 7")).empty());
}

// With a key that others can read, a change killed half way was sealed with the new secret made in its place, so
// the next look finishes it: the set ends new, never mixed.
TEST(CommitJournal, AChangeStartedWithAnUnfitKeyIsFinishedByTheNextLook)
{
    const OwnPrivateState state;
    std::string made = "x\n";
    ASSERT_TRUE(SealRecordText(made));
    ASSERT_EQ(::chmod(state.key.utf8_str(), 0644), 0);
    TempFolder folder;
    LayOldFiles(folder.Path());
    KillACommitAtRename(folder.Path(), 2);
    const wxString told = RecoverInterruptedCommits(folder.Path());
    EXPECT_TRUE(told.Contains("completed")) << told;
    EXPECT_EQ(Version(folder.Path()), "new");
    EXPECT_TRUE(Leftovers(folder.Path()).empty());
}

// One change whose paths spell its folder in several ways ("DIR/./", "DIR//", a link to DIR) holds that folder
// once: it never waits for its own hold, and its one record there names every file, so that the change cut off
// between two renames is finished whole by the next look.
TEST(CommitJournal, OneFolderSpeltSeveralWaysIsHeldOnce)
{
    const auto wait = g_folderChangeWait;
    g_folderChangeWait = std::chrono::milliseconds(1000);
    const size_t files = std::size(kNames);
    for (size_t at = 1; at <= files; ++at)  // killed before the second and the third rename, or not at all
    {
        SCOPED_TRACE("killed before rename " + std::to_string(at));
        TempFolder folder;
        TempFolder elsewhere;
        const wxString link = elsewhere.File("link");
        std::filesystem::create_symlink(std::string(folder.Path().utf8_str()), std::string(link.utf8_str()));
        const wxString spelt[] = {folder.Path() + "/.", folder.Path() + "/", link};
        LayOldFiles(folder.Path());
        const auto commit = [&] {
            FileCommit change;
            for (size_t k = 0; k < files; ++k)
                change.Add(spelt[k] + "/" + kNames[k], std::string("new ") + kNames[k]);
            return change.Commit();
        };
        if (at == files)
        {
            const WriteResult written = commit();
            EXPECT_TRUE(written.ok) << written.message;
        }
        else
        {
            const RenameRestored restored;
            StoppedProcess writer([&](const StoppedProcess::Stop& stop) {
                StopAtRename(at, files, restored, stop);
                commit();
                stop();
            });
            ASSERT_TRUE(writer.Started());
            ASSERT_TRUE(writer.Kill());
            ASSERT_EQ(Version(folder.Path()), "mixed");
            EXPECT_TRUE(RecoverInterruptedCommits(folder.Path()).Contains("completed"));
        }
        EXPECT_EQ(Version(folder.Path()), "new");
        EXPECT_TRUE(Leftovers(folder.Path()).empty());
    }
    g_folderChangeWait = wait;
}

// A picture streamed to its temporary and then written again behind its end (a table of chunks filled in last) is
// proved by the bytes it holds at the end, not by those appended: a change cut off before its rename is finished
// by the next look, and one cut off after it is known for done.
TEST(CommitJournal, AStreamedFileWrittenAgainIsProvedByItsFinalBytes)
{
    for (const size_t at : {size_t{1}, size_t{2}})  // before the picture's rename, after it
    {
        SCOPED_TRACE("killed before rename " + std::to_string(at));
        TempFolder folder;
        WriteFileBytes(folder.File("map.exr"), "old map");
        WriteFileBytes(folder.File("set.vxl"), "old set");
        const RenameRestored restored;
        StoppedProcess writer([&](const StoppedProcess::Stop& stop) {
            StopAtRename(at, 2, restored, stop);
            StreamedFile picture(folder.File("map.exr"));
            picture.Append("head", 4);
            picture.Append("........", 8);  // the table's place
            picture.Append("chunks", 6);
            picture.WriteAt(4, "TABLE 18", 8);
            FileCommit commit;
            commit.Add(folder.File("set.vxl"), "new set");
            commit.Add(picture);
            commit.Commit();
            stop();
        });
        ASSERT_TRUE(writer.Started());
        ASSERT_TRUE(writer.Kill());
        const wxString told = RecoverInterruptedCommits(folder.Path());
        EXPECT_EQ(ReadFileBytes(folder.File("set.vxl")), "new set") << told;
        EXPECT_EQ(ReadFileBytes(folder.File("map.exr")), "headTABLE 18chunks") << told;
        EXPECT_TRUE(Leftovers(folder.Path()).empty()) << told;
    }
}

// A folder no scan reads (a contact sheet's or an export's, outside the collection) is looked at when the program
// writes a change there again: the change cut off there before is finished first, and the new change's result says
// so for the window.
TEST(CommitJournal, AChangeCutOffOutsideTheCollectionIsFinishedByTheNextChangeThere)
{
    TempFolder folder;
    LayOldFiles(folder.Path());
    KillACommitAtRename(folder.Path(), 2);
    ASSERT_EQ(Version(folder.Path()), "mixed");

    FileCommit sheet;
    sheet.Add(folder.File("sheet.html"), "page");
    sheet.Add(folder.File("thumb_0.jpg"), "icon");
    const WriteResult written = sheet.Commit();
    EXPECT_TRUE(written.ok) << written.message;
    EXPECT_EQ(Version(folder.Path()), "new");
    EXPECT_TRUE(written.told.Contains("\"" + folder.Path() + "\"")) << written.told;
    EXPECT_TRUE(written.told.Contains("completed")) << written.told;
    EXPECT_EQ(ReadFileBytes(folder.File("sheet.html")), "page");
    EXPECT_TRUE(Leftovers(folder.Path()).empty());
}
