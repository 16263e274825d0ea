#include "platform/CommitJournal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "platform/RecordText.h"

std::chrono::milliseconds g_folderChangeWait{5000};

namespace {

constexpr char kFirstLine[] = "tessaro commit 2";
// A change of many files (a sheet with thousands of thumbnails) makes a long record; anything longer is none.
constexpr std::size_t kLargestRecord = std::size_t{1} << 24;

using Before = CommitRecordFile::Before;

const char* BeforeWord(Before before)
{
    switch (before)
    {
    case Before::Kept:
        return "kept";
    case Before::NotKept:
        return "notkept";
    case Before::Absent:
        break;
    }
    return "absent";
}

// A name of a file in the record's own folder, and nothing more.
bool IsPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// "file <before> <target> <temporary> <device> <inode> [<kept device> <kept inode>]", the temporary one of the
// writer's own.
bool ParseFile(const std::vector<std::string_view>& words, long writer, CommitRecordFile& file)
{
    if (words.size() < 6 || words[0] != "file")
        return false;
    if (words[1] == "kept")
        file.before = Before::Kept;
    else if (words[1] == "notkept")
        file.before = Before::NotKept;
    else if (words[1] != "absent")
        return false;
    WriterName temporary;
    if (!ParseRecordWord(words[2], file.target) || !ParseRecordWord(words[3], file.temporary) ||
        !IsPlainName(file.target) || !IsPlainName(file.temporary) || !ParseWriterName(file.temporary, temporary) ||
        temporary.kind != WriterName::Kind::Temporary || temporary.writer != writer ||
        !ParseFileIdWords(words[4], words[5], file.made))
        return false;
    if (file.before == Before::Kept)
        return words.size() == 8 && ParseFileIdWords(words[6], words[7], file.kept);
    return words.size() == 6;
}

bool ParseRemoval(const std::vector<std::string_view>& words, CommitRemoval& removal)
{
    return words.size() == 4 && words[0] == "remove" && ParseRecordWord(words[1], removal.target) &&
           IsPlainName(removal.target) && ParseFileIdWords(words[2], words[3], removal.file);
}

// No name twice, and no name of the program's own among the targets: a record never renames over another
// change's files.
bool NamesApart(const CommitRecordContent& content)
{
    std::set<std::string> names;
    WriterName ignored;
    auto fresh = [&](const std::string& name) { return names.insert(name).second; };
    for (const CommitRecordFile& file : content.files)
        if (ParseWriterName(file.target, ignored) || !fresh(file.target) || !fresh(file.temporary))
            return false;
    for (const CommitRemoval& removal : content.removals)
        if (ParseWriterName(removal.target, ignored) || !fresh(removal.target))
            return false;
    return true;
}

}  // namespace

std::string CommitRecordText(const CommitRecordContent& content)
{
    std::string text = std::string(kFirstLine) + "\n" + WriterRunLine(content.writer) + "\n" +
                       (content.undoing ? "undo" : "forward") + "\n";
    for (const CommitRecordFile& file : content.files)
    {
        text += std::string("file ") + BeforeWord(file.before) + " " + RecordWord(file.target) + " " +
                RecordWord(file.temporary) + " " + FileIdWords(file.made);
        if (file.before == Before::Kept)
            text += " " + FileIdWords(file.kept);
        text += "\n";
    }
    for (const CommitRemoval& removal : content.removals)
        text += "remove " + RecordWord(removal.target) + " " + FileIdWords(removal.file) + "\n";
    return text;
}

bool ParseCommitRecord(std::string_view text, CommitRecordContent& content)
{
    std::vector<std::string_view> lines;
    if (!RecordLines(text, lines))
        return false;  // cut off while written: not a whole record
    CommitRecordContent parsed;
    if (lines.size() < 4 || lines[0] != kFirstLine || !ParseWriterRunLine(lines[1], parsed.writer) ||
        (lines[2] != "forward" && lines[2] != "undo"))
        return false;
    parsed.undoing = lines[2] == "undo";
    for (size_t i = 3; i < lines.size(); ++i)
    {
        const std::vector<std::string_view> words = RecordWords(lines[i]);
        CommitRecordFile file;
        CommitRemoval removal;
        if (words[0] == "file" && ParseFile(words, parsed.writer.pid, file))
            parsed.files.push_back(std::move(file));
        else if (words[0] == "remove" && ParseRemoval(words, removal))
            parsed.removals.push_back(std::move(removal));
        else
            return false;
    }
    if (!NamesApart(parsed))
        return false;
    content = std::move(parsed);
    return true;
}

namespace {

wxString Shown(const std::string& path)
{
    return wxString::FromUTF8(path.c_str());
}

std::string PathIn(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// Makes the folder's entries (a rename, a new name) last through a power loss.
void SyncFolder(int folder)
{
    ::fsync(folder);
}

bool WriteAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size())
    {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

// Writes `text` as the record `name` in the open folder: to a fresh temporary first, flushed, then renamed over
// the name, so that a record is always whole. 0, or the errno of the step that failed (nothing left behind).
// A fresh name of this process's temporary form, its six X filled in as mkstemp would (which has no form that
// works in an open folder).
std::string FreshTemporaryName()
{
    static std::mt19937 random{std::random_device{}()};
    static std::mutex randomLock;
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name = TemporaryNamePattern();
    const std::lock_guard<std::mutex> hold(randomLock);
    for (size_t i = name.size() - 6; i < name.size(); ++i)
        name[i] = kLetters[random() % (sizeof kLetters - 1)];
    return name;
}

int WriteRecordAt(int folder, const std::string& name, const std::string& text)
{
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt)
    {
        temporary = FreshTemporaryName();
        fd = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return errno;
    }
    if (fd < 0)
        return EEXIST;
    int error = WriteAll(fd, text) && ::fsync(fd) == 0 ? 0 : (errno != 0 ? errno : EIO);
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0)
        error = errno;
    if (error != 0)
        ::unlinkat(folder, temporary.c_str(), 0);
    else
        SyncFolder(folder);
    return error;
}

// The records in the open folder, by name, sorted.
std::vector<std::string> RecordNamesIn(int folder)
{
    std::vector<std::string> names;
    const int listed = ::dup(folder);
    DIR* listing = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!listing)
    {
        if (listed >= 0)
            ::close(listed);
        return names;
    }
    ::rewinddir(listing);
    WriterName parsed;
    while (const dirent* entry = ::readdir(listing))
        if (ParseWriterName(entry->d_name, parsed) && parsed.kind == WriterName::Kind::Record)
            names.emplace_back(entry->d_name);
    ::closedir(listing);
    std::sort(names.begin(), names.end());
    return names;
}

// Who holds the folder, as the records there say, for a message: "process 123 on this computer".
wxString HolderOf(int folder)
{
    for (const std::string& name : RecordNamesIn(folder))
    {
        std::string text;
        CommitRecordContent content;
        if (ReadSmallFileAt(folder, name, kLargestRecord, text) && ParseCommitRecord(text, content))
            return wxString::Format("process %ld %s", content.writer.pid,
                                    content.writer.machine == ThisRun().machine
                                        ? wxString("on this computer")
                                        : "on the computer " + Shown(content.writer.machine));
    }
    return "another program";
}

// 0 once the open folder's lock is taken; EWOULDBLOCK when another still holds it after `wait`; otherwise the
// system's reason it cannot be taken at all.
int LockFolder(int folder, std::chrono::milliseconds wait)
{
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;)
    {
        if (g_lockFolder(folder, LOCK_EX | LOCK_NB) == 0)
            return 0;
        const int error = errno;
        if (error == EINTR)
            continue;
        if (error != EWOULDBLOCK || std::chrono::steady_clock::now() >= until)
            return error;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

int (*g_lockFolder)(int descriptor, int operation) = ::flock;

int HoldFolder(const std::string& path, wxString& failure)
{
    const int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int error = folder < 0 ? errno : LockFolder(folder, g_folderChangeWait);
    if (error == 0)
        return folder;
    if (error == EWOULDBLOCK)
        failure = wxString::Format("Nothing was written: the files in \"%s\" are being changed by %s, which did not "
                                   "finish within %d seconds. Try again once it has.",
                                   Shown(path), HolderOf(folder),
                                   static_cast<int>((g_folderChangeWait.count() + 999) / 1000));
    else
        failure = wxString::Format("Nothing was written: the folder \"%s\" could not be held against other writers "
                                   "(%s).",
                                   Shown(path), FileErrorReason(error));
    if (folder >= 0)
        ::close(folder);
    return -1;
}

bool IsCommitRecordName(const char* name)
{
    WriterName parsed;
    return ParseWriterName(name, parsed) && parsed.kind == WriterName::Kind::Record;
}

CommitRecord::~CommitRecord()
{
    Leave();
}

CommitRecord::Folder* CommitRecord::FolderOf(const std::string& path)
{
    const std::string folder = FolderOfPath(path);
    for (Folder& each : m_folders)
        if (each.path == folder)
            return &each;
    return nullptr;
}

bool CommitRecord::Hold(const std::vector<std::string>& targets, wxString& failure)
{
    std::vector<std::string> folders;
    for (const std::string& target : targets)
        folders.push_back(FolderOfPath(target));
    // Always in one order, so that two changes of the same folders never wait for each other.
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    for (const std::string& path : folders)
    {
        const int descriptor = HoldFolder(path, failure);
        if (descriptor < 0)
        {
            End();
            return false;
        }
        m_folders.push_back(Folder{path, descriptor, {}});
    }
    return true;
}

bool CommitRecord::Write(bool undoing, wxString* failure)
{
    bool ok = true;
    for (Folder& folder : m_folders)
    {
        CommitRecordContent content;
        content.writer = ThisRun();
        content.undoing = undoing;
        for (const CommitRecordFile& file : m_files)
            if (FolderOfPath(file.target) == folder.path)
            {
                content.files.push_back(file);
                content.files.back().target = NameOfPath(file.target);
                content.files.back().temporary = NameOfPath(file.temporary);
            }
        for (const CommitRemoval& removal : m_removals)
            if (FolderOfPath(removal.target) == folder.path)
                content.removals.push_back(CommitRemoval{NameOfPath(removal.target), removal.file});
        if (content.files.empty() && content.removals.empty())
            continue;
        if (folder.record.empty())
            folder.record = (content.files.empty() ? FreshTemporaryName() : content.files.front().temporary) +
                            kRecordSuffix;
        const int error = WriteRecordAt(folder.descriptor, folder.record, CommitRecordText(content));
        if (error == 0)
            continue;
        // Begin stops at the first failure; an undo mark goes on to the other folders.
        ok = false;
        if (failure)
        {
            *failure = wxString::Format("Could not write the files in \"%s\" (noting the change first: %s). "
                                        "Every file was left as it was.",
                                        Shown(folder.path), FileErrorReason(error));
            return false;
        }
    }
    return ok;
}

bool CommitRecord::Begin(const std::vector<CommitRecordFile>& files, const std::vector<CommitRemoval>& removals,
                         wxString& failure)
{
    m_files = files;
    m_removals.clear();
    // A file to remove lies in a folder the change writes: its record lies there.
    for (const CommitRemoval& removal : removals)
        if (FolderOf(removal.target))
            m_removals.push_back(removal);
    if (Write(false, &failure))
        return true;
    End();
    return false;
}

void CommitRecord::MarkUndoing(std::vector<CommitRecordFile> left)
{
    if (m_folders.empty())
        return;
    if (!left.empty())
        m_files = std::move(left);
    m_removals.clear();
    Write(true, nullptr);
}

std::vector<std::string> CommitRecord::RemoveNoted()
{
    std::vector<std::string> left;
    for (const CommitRemoval& removal : m_removals)
    {
        const Folder* folder = FolderOf(removal.target);
        const std::string name = NameOfPath(removal.target);
        if (folder && RegularFileIdAt(folder->descriptor, name) == removal.file &&
            ::unlinkat(folder->descriptor, name.c_str(), 0) != 0)
            left.push_back(removal.target);
    }
    return left;
}

void CommitRecord::End()
{
    for (Folder& folder : m_folders)
        if (!folder.record.empty() && ::unlinkat(folder.descriptor, folder.record.c_str(), 0) == 0)
            SyncFolder(folder.descriptor);
    Leave();
}

void CommitRecord::Leave()
{
    for (Folder& folder : m_folders)
        ::close(folder.descriptor);  // lets the folder go
    m_folders.clear();
    m_files.clear();
    m_removals.clear();
}

namespace {

// What stands at a name the record gives: nothing, the very file the record holds the proof of, or anything
// else (another file, a link, a folder, a name that cannot be looked at), which is never acted on.
enum class Found
{
    Absent,
    Ours,
    Other,
};

// A new file is always a regular file; an old one kept aside is whatever stood at the target (a link the user had
// there is put back as the link), proved by its own id.
Found FoundAt(int folder, const std::string& name, const FileId& id, bool regularOnly = true)
{
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Found::Absent : Found::Other;
    const FileId there{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
    return (S_ISREG(info.st_mode) || !regularOnly) && there == id ? Found::Ours : Found::Other;
}

Found KeptAt(int folder, const std::string& name, const FileId& id)
{
    return FoundAt(folder, name, id, false);
}

std::string KeptName(const CommitRecordFile& file)
{
    return file.temporary + kKeptAsideSuffix;
}

// Which way a record may take the folder, on what the folder holds now.
enum class Way
{
    Forward,  // every new file is at its temporary or its target, every target as the change left it
    Back,     // every old copy is aside or back, and no target holds what the change did not make
    Neither,  // a name holds a file the record did not make: it changed since, or the record came from elsewhere
};

Way ProvenWay(int folder, const CommitRecordContent& record)
{
    bool forward = !record.undoing;
    bool back = true;
    for (const CommitRecordFile& file : record.files)
    {
        const Found made = FoundAt(folder, file.temporary, file.made);
        const Found kept = file.before == Before::Kept ? KeptAt(folder, KeptName(file), file.kept) : Found::Absent;
        if (made == Found::Other || kept == Found::Other)
            return Way::Neither;
        const Found target = FoundAt(folder, file.target, file.made);  // Ours: the new file is in place
        const bool oldThere = file.before == Before::Kept     ? KeptAt(folder, file.target, file.kept) == Found::Ours
                              : file.before == Before::Absent ? target == Found::Absent
                                                              : true;  // nothing proves what could not be kept
        forward = forward && (target == Found::Ours || (made == Found::Ours && oldThere));
        if (file.before == Before::Kept)
            back = back && (kept == Found::Ours || oldThere) && (target != Found::Other || oldThere);
    }
    // A file to remove is gone or still the one the change began with: any other is not the change's to take.
    for (const CommitRemoval& removal : record.removals)
        if (FoundAt(folder, removal.target, removal.file) == Found::Other)
            return Way::Neither;
    return forward ? Way::Forward : back ? Way::Back : Way::Neither;
}

// What a recovery did, for its message.
struct Recovery
{
    bool completed = false;
    wxString cause;                     // why going forward failed
    std::vector<std::string> asBefore;  // targets as they were before the change
    std::vector<wxString> notBack;      // what is not as before, and why
    std::vector<std::string> removed;
    std::vector<std::string> notRemoved;
    bool keepRecord = false;  // an old copy waits still: the record is the next look's
};

bool GoForward(int folder, const std::string& path, const CommitRecordContent& record, Recovery& done)
{
    for (const CommitRecordFile& file : record.files)
        if (FoundAt(folder, file.temporary, file.made) == Found::Ours &&
            ::renameat(folder, file.temporary.c_str(), folder, file.target.c_str()) != 0)
        {
            done.cause = wxString::Format("\"%s\" could not be replaced (%s)", Shown(PathIn(path, file.target)),
                                          FileErrorReason(errno));
            return false;
        }
    SyncFolder(folder);
    for (const CommitRemoval& removal : record.removals)
        if (FoundAt(folder, removal.target, removal.file) == Found::Ours)
        {
            if (::unlinkat(folder, removal.target.c_str(), 0) == 0)
                done.removed.push_back(PathIn(path, removal.target));
            else
                done.notRemoved.push_back(PathIn(path, removal.target));
        }
    done.completed = true;
    return true;
}

// Puts one file's old version back and takes its new one away; false when it stays otherwise, told in `done`.
// A target the change never reached is left as it stands, and is not told as put back.
bool UndoFile(int folder, const std::string& path, const CommitRecordFile& file, Recovery& done)
{
    const std::string kept = KeptName(file);
    const wxString target = Shown(PathIn(path, file.target));
    if (file.before == Before::Kept && KeptAt(folder, kept, file.kept) == Found::Ours)
    {
        if (::renameat(folder, kept.c_str(), folder, file.target.c_str()) != 0)
        {
            // The kept copy is the only old version there is: it stays, and so does the record.
            done.notBack.push_back(wxString::Format("\"%s\" could not be put back (%s); the previous version is "
                                                    "kept as \"%s\".",
                                                    target, FileErrorReason(errno), Shown(PathIn(path, kept))));
            done.keepRecord = true;
            return false;
        }
        // Renamed onto the very file it is a second name of, the name stays: it is no longer needed.
        if (KeptAt(folder, kept, file.kept) == Found::Ours)
            ::unlinkat(folder, kept.c_str(), 0);
    }
    if (FoundAt(folder, file.temporary, file.made) == Found::Ours)
        ::unlinkat(folder, file.temporary.c_str(), 0);
    if (FoundAt(folder, file.target, file.made) != Found::Ours)
        return file.before == Before::Kept;
    // The new file was renamed in.
    if (file.before == Before::NotKept)
    {
        done.notBack.push_back(wxString::Format(
            "\"%s\" holds the new version: the previous one had not been kept aside.", target));
        return false;
    }
    if (::unlinkat(folder, file.target.c_str(), 0) != 0)
    {
        done.notBack.push_back(
            wxString::Format("\"%s\" holds the new version: it could not be removed (%s).", target,
                             FileErrorReason(errno)));
        return false;
    }
    return true;
}

void Undo(int folder, const std::string& path, const CommitRecordContent& record, Recovery& done)
{
    for (const CommitRecordFile& file : record.files)
        if (UndoFile(folder, path, file, done))
            done.asBefore.push_back(PathIn(path, file.target));
    SyncFolder(folder);
}

wxString RecoveryMessage(const std::string& path, const CommitRecordContent& record, const Recovery& done)
{
    wxString message = wxString::Format(
        "A change of several files in \"%s\" was interrupted before it was done (its program ended).", Shown(path));
    if (done.completed)
    {
        message += " It has now been completed.";
        if (!record.files.empty())
            message += " These files hold their new versions:";
        for (const CommitRecordFile& file : record.files)
            message += "\n" + Shown(PathIn(path, file.target));
        if (!done.removed.empty())
            message += "\nThese files were removed with it:";
        for (const std::string& gone : done.removed)
            message += "\n" + Shown(gone);
        for (const std::string& left : done.notRemoved)
            message += wxString::Format("\n\"%s\" was to be removed with the change, but could not be.", Shown(left));
        return message;
    }
    if (!done.cause.empty())
        message += " It could not be completed: " + done.cause + ".";
    if (!done.asBefore.empty())
        message += " The previous versions were put back:";
    for (const std::string& target : done.asBefore)
        message += "\n" + Shown(target);
    if (!done.notBack.empty())
        message += "\nThese files were not put back:";
    for (const wxString& line : done.notBack)
        message += "\n" + line;
    return message;
}

// The message for a record that acts on nothing: what is kept and where.
wxString Untouched(const std::string& path, int folder, const CommitRecordContent& record, const wxString& why)
{
    wxString message = wxString::Format("A change of several files in \"%s\" was interrupted, but %s: nothing was "
                                        "changed.",
                                        Shown(path), why);
    wxString copies;
    for (const CommitRecordFile& file : record.files)
        for (const std::string& name : {file.temporary, KeptName(file)})
            if (FoundAt(folder, name, {}) != Found::Absent)
                copies += "\n" + Shown(PathIn(path, name));
    return copies.empty() ? message : message + " Its copies are kept:" + copies;
}

// A message given once for a record as it stands: a look that finds it unchanged says nothing again.
wxString TellOnce(const struct stat& record, const wxString& message)
{
    static std::mutex toldLock;
    static std::set<std::string> told;
    const std::string key = std::to_string(record.st_dev) + ":" + std::to_string(record.st_ino) + ":" +
                            std::to_string(record.st_ctim.tv_sec) + "." + std::to_string(record.st_ctim.tv_nsec) +
                            ":" + std::string(message.utf8_str());
    const std::lock_guard<std::mutex> hold(toldLock);
    return told.insert(key).second ? message : wxString();
}

// Finishes or undoes the change of the record `name`, unless its writer is at work. The message for the user;
// empty when nothing was done or all was told before.
wxString Recover(int folder, const std::string& path, const std::string& name)
{
    struct stat made {};
    if (::fstatat(folder, name.c_str(), &made, AT_SYMLINK_NOFOLLOW) != 0)
        return {};  // finished by another meanwhile
    std::string text;
    CommitRecordContent record;
    WriterName named;
    if (!S_ISREG(made.st_mode) || !ReadSmallFileAt(folder, name, kLargestRecord, text) ||
        !ParseCommitRecord(text, record) || !ParseWriterName(name, named) || named.writer != record.writer.pid)
        return TellOnce(made, wxString::Format("A change of several files in \"%s\" was interrupted, but its record "
                                               "\"%s\" is not one this program wrote: nothing was changed.",
                                               Shown(path), Shown(PathIn(path, name))));
    const RunState writer = StateOf(record.writer);
    if (writer == RunState::Running)
        return {};
    if (writer == RunState::OtherMachine)
        return TellOnce(made, Untouched(path, folder, record,
                                        "it was made on another computer (" + Shown(record.writer.machine) +
                                            "), which alone can finish it"));
    const Way way = ProvenWay(folder, record);
    if (way == Way::Neither)
        return TellOnce(made, Untouched(path, folder, record,
                                        "its files are not the ones its record names (they changed since, or "
                                        "the record came from elsewhere)"));
    Recovery done;
    if (way == Way::Back && !record.undoing)
        done.cause = "its files changed since it was cut off";
    if (way == Way::Back || !GoForward(folder, path, record, done))
    {
        if (!record.undoing)
        {
            record.undoing = true;  // a crash while undoing is undone too
            WriteRecordAt(folder, name, CommitRecordText(record));
        }
        Undo(folder, path, record, done);
    }
    if (!done.keepRecord && ::unlinkat(folder, name.c_str(), 0) == 0)
        SyncFolder(folder);
    if (done.completed)
        for (const CommitRecordFile& file : record.files)
            if (file.before == Before::Kept && KeptAt(folder, KeptName(file), file.kept) == Found::Ours)
                ::unlinkat(folder, KeptName(file).c_str(), 0);
    return TellOnce(made, RecoveryMessage(path, record, done));
}

}  // namespace

wxString RecoverInterruptedCommits(const wxString& folder)
{
    const std::string path(folder.utf8_str());
    if (path.empty())
        return {};  // no folder named: not the working folder by chance
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return {};
    struct Closed
    {
        int fd;
        ~Closed() { ::close(fd); }
    } closed{descriptor};
    const std::vector<std::string> names = RecordNamesIn(descriptor);
    // Held while worked on: a change at work holds its folder, and so does another look into it.
    const int locked = names.empty() ? EWOULDBLOCK : LockFolder(descriptor, std::chrono::milliseconds(0));
    if (locked == EWOULDBLOCK)
        return {};
    if (locked != 0)
    {
        struct stat held {};
        ::fstat(descriptor, &held);
        return TellOnce(held, wxString::Format("A change of several files in \"%s\" was interrupted, but the folder "
                                               "could not be held to finish it (%s): nothing was changed.",
                                               Shown(path), FileErrorReason(locked)));
    }
    wxString message;
    for (const std::string& name : names)
    {
        const wxString told = Recover(descriptor, path, name);
        if (!told.empty())
            message += (message.empty() ? "" : "\n\n") + told;
    }
    return message;
}
