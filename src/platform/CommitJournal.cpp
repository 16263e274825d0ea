#include "platform/CommitJournal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <map>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "platform/PrivateState.h"
#include "platform/RecordText.h"

std::chrono::milliseconds g_folderChangeWait{5000};

namespace {

constexpr char kFirstLine[] = "tessaro commit 3";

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

// "file <before> <target> <temporary> <size> <digest> [<old size> <old digest>]", the temporary one of the writer's
// own; the old file's proof is there for a kept copy always, for one not kept where it could be read.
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
        !ParseFileProofWords(words[4], words[5], file.made))
        return false;
    if (words.size() == 8)
        return file.before != Before::Absent && ParseFileProofWords(words[6], words[7], file.old);
    return words.size() == 6 && file.before != Before::Kept;
}

bool ParseRemoval(const std::vector<std::string_view>& words, CommitRemoval& removal)
{
    return words.size() == 4 && words[0] == "remove" && ParseRecordWord(words[1], removal.target) &&
           IsPlainName(removal.target) && ParseFileProofWords(words[2], words[3], removal.file);
}

// A name of a record of the writer `pid`.
bool IsRecordOf(const std::string& name, long pid)
{
    WriterName parsed;
    return ParseWriterName(name, parsed) && parsed.kind == WriterName::Kind::Record && parsed.writer == pid;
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

// A change of many files makes a long record: a contact sheet of a collection of 100,000 sets, a thumbnail each,
// some 12 MiB. A record that proves nothing costs only its seal's check before it is refused.
const std::size_t kLargestCommitRecord = std::size_t{1} << 24;

std::string CommitRecordText(const CommitRecordContent& content)
{
    std::string text = std::string(kFirstLine) + "\n" + WriterRunLine(content.writer) + "\n" +
                       (content.undoing ? "undo" : "forward") + "\n";
    for (const CommitRecordFile& file : content.files)
    {
        text += std::string("file ") + BeforeWord(file.before) + " " + RecordWord(file.target) + " " +
                RecordWord(file.temporary) + " " + FileProofWords(file.made);
        if (file.before != Before::Absent && file.old.known)
            text += " " + FileProofWords(file.old);
        text += "\n";
    }
    for (const CommitRemoval& removal : content.removals)
        text += "remove " + RecordWord(removal.target) + " " + FileProofWords(removal.file) + "\n";
    for (const auto& [folder, record] : content.others)
        text += "with " + RecordWord(folder) + " " + RecordWord(record) + "\n";
    return SealRecordText(text) ? text : std::string();
}

bool CommitRecordsCanBeSealed(wxString& failure)
{
    std::string problem;
    if (RecordSecretReady(problem))
        return true;
    failure = "Nothing was written: a change of several files notes what it does in a record sealed with a secret "
              "of yours, and " +
              wxString::FromUTF8(problem.c_str()) + ".";
    return false;
}

bool ParseCommitRecord(std::string_view sealed, CommitRecordContent& content)
{
    std::string_view text;
    return sealed.size() <= kLargestCommitRecord && OpenSealedRecordText(sealed, text) &&
           ParseCommitRecordBody(text, content);
}

bool ParseCommitRecordBody(std::string_view text, CommitRecordContent& content)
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
        std::pair<std::string, std::string> other;
        if (words[0] == "file" && ParseFile(words, parsed.writer.pid, file))
            parsed.files.push_back(std::move(file));
        else if (words[0] == "remove" && ParseRemoval(words, removal))
            parsed.removals.push_back(std::move(removal));
        else if (words.size() == 3 && words[0] == "with" && ParseRecordWord(words[1], other.first) &&
                 ParseRecordWord(words[2], other.second) && other.first.size() > 1 && other.first[0] == '/' &&
                 other.first.find('\0') == std::string::npos && IsPlainName(other.second) &&
                 IsRecordOf(other.second, parsed.writer.pid))
            parsed.others.push_back(std::move(other));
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

// A folder's path from the root, links resolved, as another folder's record names it.
std::string FullFolderPath(const std::string& path)
{
    char real[PATH_MAX];
    return ::realpath(path.c_str(), real) ? std::string(real) : path;
}

// Who holds the folder, as the records there say, for a message: "process 123 on this computer".
wxString HolderOf(int folder)
{
    for (const std::string& name : RecordNamesIn(folder))
    {
        std::string text;
        CommitRecordContent content;
        if (ReadSmallFileAt(folder, name, kLargestCommitRecord, text) && ParseCommitRecord(text, content))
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
        if (std::find(each.spellings.begin(), each.spellings.end(), folder) != each.spellings.end())
            return &each;
    return nullptr;
}

bool CommitRecord::Hold(const std::vector<std::string>& targets, wxString& failure)
{
    std::vector<std::string> spellings;
    for (const std::string& target : targets)
        spellings.push_back(FolderOfPath(target));
    std::sort(spellings.begin(), spellings.end());
    spellings.erase(std::unique(spellings.begin(), spellings.end()), spellings.end());
    // Each folder once, however its paths spell it ("DIR", "DIR/.", "DIR//", a link to DIR): a second hold of the
    // same folder would wait for the first, and the change for itself. One that cannot be looked at stays apart,
    // for its hold to say why.
    struct Place
    {
        dev_t device = 0;
        ino_t inode = 0;
        std::vector<std::string> spellings;
    };
    std::vector<Place> places;
    for (const std::string& spelling : spellings)
    {
        struct stat info {};
        const bool seen = ::stat(spelling.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        const auto same = std::find_if(places.begin(), places.end(), [&](const Place& place) {
            return seen && place.device == info.st_dev && place.inode == info.st_ino && place.inode != 0;
        });
        if (same != places.end())
            same->spellings.push_back(spelling);
        else
            places.push_back(Place{seen ? info.st_dev : 0, seen ? info.st_ino : 0, {spelling}});
    }
    // Always in one order, the folders' own, so that two changes of the same folders never wait for each other.
    std::stable_sort(places.begin(), places.end(), [](const Place& one, const Place& other) {
        return std::make_pair(one.device, one.inode) < std::make_pair(other.device, other.inode);
    });
    for (Place& place : places)
    {
        const int descriptor = HoldFolder(place.spellings.front(), failure);
        if (descriptor < 0)
        {
            End();
            return false;
        }
        m_folders.push_back(Folder{place.spellings.front(), descriptor, {}, std::move(place.spellings)});
    }
    return true;
}

bool CommitRecord::Write(bool undoing, wxString* failure)
{
    // Unsealed, a record would prove nothing to the next look, which could then neither finish nor undo the change.
    if (failure && !CommitRecordsCanBeSealed(*failure))
        return false;
    // Each folder's part of the change first, and its record's name, so that every record can name the others.
    std::vector<CommitRecordContent> contents(m_folders.size());
    for (size_t i = 0; i < m_folders.size(); ++i)
    {
        Folder& folder = m_folders[i];
        CommitRecordContent& content = contents[i];
        content.writer = ThisRun();
        content.undoing = undoing;
        for (const CommitRecordFile& file : m_files)
            if (FolderOf(file.target) == &folder)
            {
                content.files.push_back(file);
                content.files.back().target = NameOfPath(file.target);
                content.files.back().temporary = NameOfPath(file.temporary);
            }
        for (const CommitRemoval& removal : m_removals)
            if (FolderOf(removal.target) == &folder)
                content.removals.push_back(CommitRemoval{NameOfPath(removal.target), removal.file, removal.id});
        if (!content.files.empty() || !content.removals.empty())
            if (folder.record.empty())
                folder.record = (content.files.empty() ? FreshTemporaryName() : content.files.front().temporary) +
                                kRecordSuffix;
    }
    bool ok = true;
    for (size_t i = 0; i < m_folders.size(); ++i)
    {
        Folder& folder = m_folders[i];
        CommitRecordContent& content = contents[i];
        if (content.files.empty() && content.removals.empty())
            continue;
        for (size_t j = 0; j < m_folders.size(); ++j)
            if (j != i && !m_folders[j].record.empty())
                content.others.emplace_back(FullFolderPath(m_folders[j].path), m_folders[j].record);
        const std::string text = CommitRecordText(content);
        if (text.empty())
        {
            // The secret went while the change was at work: the record there stays as it was.
            ok = false;
            if (!failure)
                continue;
            if (CommitRecordsCanBeSealed(*failure))
                *failure = "Nothing was written: the change could not be noted in a sealed record.";
            return false;
        }
        const int error =
            text.size() > kLargestCommitRecord ? EFBIG : WriteRecordAt(folder.descriptor, folder.record, text);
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
        if (folder && RegularFileIdAt(folder->descriptor, name) == removal.id &&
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

std::function<bool(int folder, const std::string& from, const std::string& to)> g_renameInFolder =
    [](int folder, const std::string& from, const std::string& to) {
        return ::renameat(folder, from.c_str(), folder, to.c_str()) == 0;
    };

namespace {

// What stands at a name the record gives: nothing, what the record says stands there (proved by its bytes, a link
// by its own path), or anything else (other bytes, a folder, a name that cannot be read), which is never acted on.
enum class Found
{
    Absent,
    Ours,
    Other,
};

Found FoundAt(int folder, const std::string& name, const FileProof& proof)
{
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Found::Absent : Found::Other;
    return FileProofAt(folder, name) == proof ? Found::Ours : Found::Other;
}

std::string KeptName(const CommitRecordFile& file)
{
    return file.temporary + kKeptAsideSuffix;
}

// What each name of a record holds, read once for the look's decision.
class FolderLook
{
public:
    explicit FolderLook(int folder) : m_folder(folder) {}
    Found At(const std::string& name, const FileProof& proof)
    {
        auto seen = m_seen.find(name);
        if (seen == m_seen.end())
        {
            struct stat info {};
            const bool absent = ::fstatat(m_folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
            seen = m_seen.emplace(name, std::make_pair(absent, absent ? FileProof{} : FileProofAt(m_folder, name)))
                       .first;
        }
        return seen->second.first ? Found::Absent : seen->second.second == proof ? Found::Ours : Found::Other;
    }

private:
    int m_folder;
    std::map<std::string, std::pair<bool, FileProof>> m_seen;
};

// Which way a record may take the folder, on what the folder holds now.
// Neither: a name holds what the record did not make: it changed since, and nothing may be replaced.
struct Ways
{
    bool forward = false;  // every new file is at its temporary or its target, every target as the change left it
    bool back = false;     // every old copy is aside or back, and no target holds what the change did not make
};

Ways ProvenWays(FolderLook& look, const CommitRecordContent& record)
{
    bool forward = !record.undoing;
    bool back = true;
    for (const CommitRecordFile& file : record.files)
    {
        const Found made = look.At(file.temporary, file.made);
        const Found kept = file.before == Before::Kept ? look.At(KeptName(file), file.old) : Found::Absent;
        if (made == Found::Other || kept == Found::Other)
            return {};
        const Found target = look.At(file.target, file.made);  // Ours: the new file is in place
        // What stood there still does: the kept copy's bytes, nothing, or what could not be kept, as proved then
        // (a target saved since by another program is not replaced, and one never proved is not either).
        const bool oldThere = file.before == Before::Absent ? target == Found::Absent
                                                            : look.At(file.target, file.old) == Found::Ours;
        forward = forward && (target == Found::Ours || (made == Found::Ours && oldThere));
        // A target saved since is never put back over; one the change never reached (a new file's name the user
        // took meanwhile) is left as it stands.
        if (file.before == Before::Kept)
            back = back && (kept == Found::Ours || oldThere) && (target != Found::Other || oldThere);
        else if (file.before == Before::NotKept)
            back = back && (target != Found::Other || oldThere);
    }
    // A file to remove is gone or still what the change began with: any other is not the change's to take.
    for (const CommitRemoval& removal : record.removals)
        if (look.At(removal.target, removal.file) == Found::Other)
            return {};
    return {forward, back};
}

// What a recovery did, for its message.
struct Recovery
{
    bool completed = false;
    bool changed = false;               // a file of the set was renamed or removed
    wxString cause;                     // why going forward failed
    std::vector<std::string> asBefore;  // targets put back as they were before the change
    std::vector<wxString> notBack;      // what is not as before, and why
    std::vector<std::string> removed;
    std::vector<std::string> notRemoved;
    bool keepRecord = false;  // an old copy waits still: the record is the next look's
};

// Renames every new file still at its temporary over its target; false, with the cause, at the first that fails.
bool GoForward(int folder, const std::string& path, const CommitRecordContent& record, Recovery& done)
{
    for (const CommitRecordFile& file : record.files)
        if (FoundAt(folder, file.temporary, file.made) == Found::Ours)
        {
            if (!g_renameInFolder(folder, file.temporary, file.target))
            {
                done.cause = wxString::Format("\"%s\" could not be replaced (%s)",
                                              Shown(PathIn(path, file.target)), FileErrorReason(errno));
                return false;
            }
            done.changed = true;
        }
    SyncFolder(folder);
    done.completed = true;
    return true;
}

// The files the change removes, once every new file of it is in place.
void RemoveNoted(int folder, const std::string& path, const CommitRecordContent& record, Recovery& done)
{
    for (const CommitRemoval& removal : record.removals)
        if (FoundAt(folder, removal.target, removal.file) == Found::Ours)
        {
            if (::unlinkat(folder, removal.target.c_str(), 0) == 0)
            {
                done.removed.push_back(PathIn(path, removal.target));
                done.changed = true;
            }
            else
                done.notRemoved.push_back(PathIn(path, removal.target));
        }
}

// Puts one file's old version back and takes its new one away; false when it stays otherwise, told in `done`.
// A target that holds neither version (saved since) is never put back over. A target the change never reached is
// left as it stands, and is not told as put back.
bool UndoFile(int folder, const std::string& path, const CommitRecordFile& file, Recovery& done)
{
    const std::string kept = KeptName(file);
    const wxString target = Shown(PathIn(path, file.target));
    const Found now = FoundAt(folder, file.target, file.made);
    const bool oldThere = file.before != Before::Absent && FoundAt(folder, file.target, file.old) == Found::Ours;
    if (now == Found::Other && !oldThere && file.before != Before::Absent)
    {
        done.notBack.push_back(wxString::Format("\"%s\" holds a version saved since: it was left as it is.", target));
        return false;
    }
    if (file.before == Before::Kept && FoundAt(folder, kept, file.old) == Found::Ours)
    {
        if (!oldThere && !g_renameInFolder(folder, kept, file.target))
        {
            // The kept copy is the only old version there is: it stays, and so does the record.
            done.notBack.push_back(wxString::Format("\"%s\" could not be put back (%s); the previous version is "
                                                    "kept as \"%s\".",
                                                    target, FileErrorReason(errno), Shown(PathIn(path, kept))));
            done.keepRecord = true;
            return false;
        }
        done.changed = done.changed || !oldThere;
        if (FoundAt(folder, kept, file.old) == Found::Ours)
            ::unlinkat(folder, kept.c_str(), 0);  // the old version is at the target already
        if (FoundAt(folder, file.temporary, file.made) == Found::Ours)
            ::unlinkat(folder, file.temporary.c_str(), 0);
        return !oldThere;
    }
    if (FoundAt(folder, file.temporary, file.made) == Found::Ours)
        ::unlinkat(folder, file.temporary.c_str(), 0);
    if (now != Found::Ours)
        return false;  // the change never reached it
    // The new file was renamed in.
    if (file.before == Before::NotKept)
    {
        done.notBack.push_back(wxString::Format(
            "\"%s\" holds the new version: the previous one had not been kept aside.", target));
        return false;
    }
    if (file.before == Before::Kept)
    {
        done.notBack.push_back(wxString::Format(
            "\"%s\" holds the new version: its previous one is no longer there to put back.", target));
        return false;
    }
    if (::unlinkat(folder, file.target.c_str(), 0) != 0)
    {
        done.notBack.push_back(
            wxString::Format("\"%s\" holds the new version: it could not be removed (%s).", target,
                             FileErrorReason(errno)));
        return false;
    }
    done.changed = true;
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
    if (!done.changed && done.notBack.empty() && done.notRemoved.empty() && done.cause.empty())
        return wxString::Format("A change of several files in \"%s\" was cut off %s: no file needed to be changed, "
                                "and the hidden copies it left were removed.",
                                Shown(path), done.completed ? "after it had put every file in place"
                                                            : "before it had changed any file");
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

// What each name of a record holds now, proved by its bytes, and where each hidden copy is: a line each for the
// user, who can put the set together by hand from them.
struct FilesNow
{
    wxString lines;
    int newer = 0;  // targets holding the record's new version
    int older = 0;  // targets holding what stood there before (nothing, for a new file)
    int other = 0;  // targets holding neither
};

FilesNow DescribeFiles(const std::string& path, int folder, const CommitRecordContent& record)
{
    FilesNow now;
    for (const CommitRecordFile& file : record.files)
    {
        const wxString target = Shown(PathIn(path, file.target));
        const Found at = FoundAt(folder, file.target, file.made);
        if (at == Found::Ours)
        {
            now.lines += "\n\"" + target + "\" holds its new version.";
            ++now.newer;
        }
        else if (file.before != Before::Absent && file.old.known && FoundAt(folder, file.target, file.old) == Found::Ours)
        {
            now.lines += "\n\"" + target + "\" holds its previous version.";
            ++now.older;
        }
        else if (at == Found::Absent && file.before == Before::Absent)
        {
            now.lines += "\n\"" + target + "\" is not there yet: the change adds it.";
            ++now.older;
        }
        else if (at == Found::Absent)
        {
            now.lines += "\n\"" + target + "\" is missing.";
            ++now.other;
        }
        else
        {
            now.lines += "\n\"" + target + "\" holds a version saved since the change.";
            ++now.other;
        }
        if (FoundAt(folder, file.temporary, file.made) == Found::Ours)
            now.lines += wxString::Format("\nThe new version of \"%s\" is kept as \"%s\".", target,
                                          Shown(PathIn(path, file.temporary)));
        if (file.before == Before::Kept && FoundAt(folder, KeptName(file), file.old) == Found::Ours)
            now.lines += wxString::Format("\nThe previous version of \"%s\" is kept as \"%s\".", target,
                                          Shown(PathIn(path, KeptName(file))));
    }
    for (const CommitRemoval& removal : record.removals)
        if (FoundAt(folder, removal.target, removal.file) == Found::Ours)
            now.lines += wxString::Format("\n\"%s\", which the change was to remove at its end, is still there.",
                                          Shown(PathIn(path, removal.target)));
    return now;
}

// How the set stands, as the end of a sentence ("the " leads it) that the lines of DescribeFiles follow.
wxString SetStanding(const FilesNow& now)
{
    if (now.other == 0 && now.older == 0 && now.newer > 0)
        return "files hold the new versions:";
    if (now.other == 0 && now.newer == 0)
        return "files hold their previous versions:";
    return "set there is mixed, part old and part new:";
}

// The message for a record of the user's own that may act on nothing: what each name holds and where each
// hidden copy is, so that the user can put the set together by hand.
wxString Untouched(const std::string& path, int folder, const CommitRecordContent& record, const wxString& why)
{
    const FilesNow now = DescribeFiles(path, folder, record);
    return wxString::Format("A change of several files in \"%s\" was interrupted, but %s: nothing was changed.",
                            Shown(path), why) +
           (now.lines.empty() ? wxString() : " The " + SetStanding(now) + now.lines);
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

constexpr char kOlderFirstLine[] = "tessaro commit 2";

// The files an older record (of the form before records were sealed) names, by name alone: it proved its files
// by device and inode, which a copy or another disk changes, so only the hidden files' names say anything.
wxString DescribeOlderRecord(const std::string& path, int folder, std::string_view text)
{
    std::vector<std::string_view> lines;
    wxString described;
    if (!RecordLines(text, lines))
        return described;
    for (const std::string_view line : lines)
    {
        const std::vector<std::string_view> words = RecordWords(line);
        std::string target;
        std::string temporary;
        WriterName named;
        if (words.size() < 4 || words[0] != "file" || !ParseRecordWord(words[2], target) ||
            !ParseRecordWord(words[3], temporary) || !IsPlainName(target) || !IsPlainName(temporary) ||
            !ParseWriterName(temporary, named) || named.kind != WriterName::Kind::Temporary)
            continue;
        struct stat info {};
        const std::string kept = temporary + kKeptAsideSuffix;
        if (::fstatat(folder, temporary.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
            described += wxString::Format("\nThe new version of \"%s\" may be the hidden file \"%s\".",
                                          Shown(PathIn(path, target)), Shown(PathIn(path, temporary)));
        if (words[1] == "kept" && ::fstatat(folder, kept.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode))
            described += wxString::Format("\nThe previous version of \"%s\" may be the hidden file \"%s\".",
                                          Shown(PathIn(path, target)), Shown(PathIn(path, kept)));
    }
    return described;
}

// A hidden file of a record's name that this program cannot prove it wrote for this user, as the look tells it:
// why it proves nothing, and what the files it names hold now by the proofs it gives (sizes and digests), never
// acted on. Empty `described` when it names nothing the folder holds as it says.
struct Unproven
{
    std::string name;
    wxString why;
    wxString described;
};

Unproven Unprove(const std::string& path, int folder, const std::string& name, std::string_view text, bool read)
{
    Unproven told{name, {}, {}};
    if (!read)
    {
        told.why = "it is not a file that can be read";
        return told;
    }
    CommitRecordContent record;
    std::string problem;
    if (text.substr(0, sizeof kOlderFirstLine) == std::string(kOlderFirstLine) + "\n")
    {
        told.why = "it was written by an earlier version of the program, whose records this one does not act on";
        told.described = DescribeOlderRecord(path, folder, text);
        return told;
    }
    const std::string_view body = UnsealedRecordText(text);
    std::string_view proven;
    if (body.size() == text.size())
        told.why = "it carries no seal of yours";
    else if (OpenSealedRecordText(text, proven))
        told.why = "it does not read as a record this program writes";
    else if (!RecordSecretReady(problem))
        told.why = "this program has no secret of yours to prove it: " + wxString::FromUTF8(problem.c_str());
    else if (const std::string aside = SetAsideSecretThatSealed(text); !aside.empty())
        told.why = "it was sealed with a secret of yours that was set aside since, as \"" +
                   wxString::FromUTF8(aside.c_str()) + "\", because others could read it or it was damaged";
    else
        told.why = "it was sealed with a secret this program does not have: one of yours that was lost or made "
                   "anew since, or another account's";
    if (body.size() <= kLargestCommitRecord && ParseCommitRecordBody(body, record))
    {
        const FilesNow now = DescribeFiles(path, folder, record);
        if (!now.lines.empty())
            told.described = " By the sizes and digests it gives, the " + SetStanding(now) + now.lines;
    }
    return told;
}

// What the look tells of the records it cannot prove in one folder: each that names files the folder holds, with
// what they hold and what the user can do; the others by name, grouped by why. Kept short for a folder of
// thousands: a few are told in full, the rest counted.
wxString UnprovenMessage(const std::string& path, const std::vector<Unproven>& records)
{
    constexpr size_t kToldInFull = 8;
    constexpr size_t kNamed = 5;
    wxString message;
    size_t inFull = 0;
    size_t moreInFull = 0;
    std::vector<std::pair<wxString, std::vector<std::string>>> byWhy;
    for (const Unproven& record : records)
    {
        if (record.described.empty())
        {
            auto group = std::find_if(byWhy.begin(), byWhy.end(), [&](const auto& g) { return g.first == record.why; });
            if (group == byWhy.end())
                group = byWhy.insert(byWhy.end(), {record.why, {}});
            group->second.push_back(record.name);
            continue;
        }
        if (inFull++ >= kToldInFull)
        {
            ++moreInFull;
            continue;
        }
        message += (message.empty() ? "" : "\n\n") +
                   wxString::Format("The hidden file \"%s\" is named like the record of a change of several files "
                                    "that was cut off, but this program cannot prove it wrote it for you (%s): "
                                    "nothing was done with it or with the files it names.",
                                    Shown(PathIn(path, record.name)), record.why) +
                   record.described +
                   "\nTo put the set together by hand, rename each hidden file named here over the file whose "
                   "version you want (the previous versions back, or the new ones in place). Nothing removes these "
                   "hidden files meanwhile; once the set is as you want it, they and the record are no longer "
                   "needed.";
    }
    if (moreInFull == 1)
        message += wxString::Format("\n\nOne more record of a change in \"%s\" that this program cannot prove names "
                                    "files there: nothing was done with it.",
                                    Shown(path));
    else if (moreInFull > 1)
        message += wxString::Format("\n\n%zu more records of changes in \"%s\" that this program cannot prove name "
                                    "files there: nothing was done with them.",
                                    moreInFull, Shown(path));
    for (const auto& [why, names] : byWhy)
    {
        wxString listed;
        for (size_t i = 0; i < names.size() && i < kNamed; ++i)
            listed += (i == 0 ? "\"" : i + 1 == names.size() ? " and \"" : ", \"") + Shown(PathIn(path, names[i])) +
                      "\"";
        if (names.size() > kNamed)
            listed += wxString::Format(" and %zu more in the same folder", names.size() - kNamed);
        message += (message.empty() ? "" : "\n\n") +
                   wxString::Format(names.size() == 1 ? "The hidden file %s is named like a record of a change of "
                                                        "several files, but this program cannot prove it wrote it "
                                                        "for you (%s): nothing was done with it, and it names no "
                                                        "file there that holds what it says."
                                                      : "The hidden files %s are named like records of changes of "
                                                        "several files, but this program cannot prove it wrote them "
                                                        "for you (%s): nothing was done with them, and they name no "
                                                        "file there that holds what they say.",
                                    listed, why);
    }
    return message;
}

// One folder of a change as a look found it: its record, and what the look did there.
struct Member
{
    int folder = -1;
    std::string path;
    std::string name;
    CommitRecordContent record;
    Recovery done;
};

bool SameRun(const WriterRun& one, const WriterRun& other)
{
    return one.machine == other.machine && one.boot == other.boot && one.pid == other.pid &&
           one.started == other.started;
}

// The other folders of the change whose records still stand, each held for this look; false when one is held by
// another (its writer, or another look), and the whole change is left for later.
bool OtherFolders(const CommitRecordContent& record, std::vector<Member>& members)
{
    for (const auto& [path, name] : record.others)
    {
        Member other{::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), path, name, {}, {}};
        if (other.folder < 0)
            continue;  // gone, or moved away with its record: that folder recovers alone where it lies
        std::string text;
        // Held by another, or a folder whose lock the system refuses: never worked on unheld.
        if (LockFolder(other.folder, std::chrono::milliseconds(0)) != 0)
        {
            ::close(other.folder);
            return false;
        }
        if (!ReadSmallFileAt(other.folder, name, kLargestCommitRecord, text) ||
            !ParseCommitRecord(text, other.record) || !SameRun(other.record.writer, record.writer))
        {
            ::close(other.folder);  // finished or undone already, whichever way this one was taken
            continue;
        }
        members.push_back(std::move(other));
    }
    return true;
}

// A record left as it is, as the note of what was told knows it: its name and a digest of its text, so that the
// folder's message is told again only when the records left there are others, not when their files change.
std::string LeftRecordNote(const std::string& name, std::string_view text)
{
    ContentDigest digest;
    digest.Add(text.data(), text.size());
    return RecordWord(name) + " " + FileProofWords(digest.Proof()) + "\n";
}

// Finishes or undoes the change of the record `name`, unless its writer is at work: in this folder and in every
// other folder of the change alike. The message for the user; empty when nothing was done or all was told before.
// `changed` is set when a file was changed.
// `left` gets the note of the record when it is left as it is (told once for the folder, with the others left),
// and `unproven` the record when it proves nothing (told with the others of the folder).
wxString Recover(int folder, const std::string& path, const std::string& name, bool& changed,
                 std::vector<Unproven>& unproven, std::string& left)
{
    struct stat made {};
    if (::fstatat(folder, name.c_str(), &made, AT_SYMLINK_NOFOLLOW) != 0)
        return {};  // finished by another meanwhile
    std::string text;
    CommitRecordContent record;
    WriterName named;
    const bool read = S_ISREG(made.st_mode) && ReadSmallFileAt(folder, name, kLargestCommitRecord, text);
    if (!read || !ParseCommitRecord(text, record) || !ParseWriterName(name, named) ||
        named.writer != record.writer.pid)
    {
        unproven.push_back(Unprove(path, folder, name, text, read));
        left += LeftRecordNote(name, text);
        return {};
    }
    const RunState writer = StateOf(record.writer);
    if (writer == RunState::Running)
        return {};
    if (writer == RunState::OtherMachine)
    {
        left += LeftRecordNote(name, text);
        return Untouched(path, folder, record,
                         "it was made on another computer (" + Shown(record.writer.machine) +
                             "), which alone can finish it");
    }
    std::vector<Member> members{Member{folder, path, name, record, {}}};
    struct Closed
    {
        std::vector<Member>& members;
        ~Closed()
        {
            for (size_t i = 1; i < members.size(); ++i)
                ::close(members[i].folder);
        }
    } closed{members};
    if (!OtherFolders(record, members))
        return {};
    // One way for all folders: forward where every one can go forward, back where every one can go back.
    bool forward = true;
    bool back = true;
    for (Member& member : members)
    {
        FolderLook look(member.folder);
        const Ways ways = ProvenWays(look, member.record);
        forward = forward && ways.forward;
        back = back && ways.back;
    }
    if (!forward && !back)
    {
        wxString message;
        for (const Member& member : members)
            message += (message.empty() ? "" : "\n\n") +
                       Untouched(member.path, member.folder, member.record,
                                 "its files changed since it was cut off, and nothing saved since may be replaced");
        left += LeftRecordNote(name, text);
        return message;
    }
    bool goneBack = !forward;
    for (Member& member : members)
        if (forward && !goneBack && !GoForward(member.folder, member.path, member.record, member.done))
            goneBack = true;
    if (goneBack)
        for (Member& member : members)
        {
            if (!forward && !member.record.undoing)
                member.done.cause = "its files changed since it was cut off";
            else if (member.done.cause.empty() && forward)
                member.done.cause = members.size() > 1 ? "a file of it in another folder could not be replaced"
                                                       : member.done.cause;
            member.done.completed = false;
            if (!member.record.undoing)
            {
                member.record.undoing = true;  // a crash while undoing is undone too
                const std::string text = CommitRecordText(member.record);
                if (!text.empty())
                    WriteRecordAt(member.folder, member.name, text);
            }
        }
    wxString message;
    for (Member& member : members)
    {
        Recovery& done = member.done;
        if (goneBack)
            Undo(member.folder, member.path, member.record, done);
        else
        {
            RemoveNoted(member.folder, member.path, member.record, done);
            // The kept copies go while the record still names them: a look killed here leaves nothing no record
            // proves.
            for (const CommitRecordFile& file : member.record.files)
                if (file.before == Before::Kept && FoundAt(member.folder, KeptName(file), file.old) == Found::Ours)
                    ::unlinkat(member.folder, KeptName(file).c_str(), 0);
        }
        if (!done.keepRecord && ::unlinkat(member.folder, member.name.c_str(), 0) == 0)
            SyncFolder(member.folder);
        changed = changed || done.changed;
        message += (message.empty() ? "" : "\n\n") + RecoveryMessage(member.path, member.record, done);
    }
    return TellOnce(made, message);
}

}  // namespace

wxString RecoverInterruptedCommits(const wxString& folder)
{
    const std::string path(folder.utf8_str());
    if (path.empty())
        return {};
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return {};
    const std::vector<std::string> names = RecordNamesIn(descriptor);
    ::close(descriptor);
    return RecoverInterruptedCommits(folder, names);
}

wxString RecoverInterruptedCommits(const wxString& folder, const std::vector<std::string>& hidden, bool* changed)
{
    if (changed)
        *changed = false;
    const std::string path(folder.utf8_str());
    if (path.empty())
        return {};  // no folder named: not the working folder by chance
    std::vector<std::string> names;
    for (const std::string& name : hidden)
        if (IsCommitRecordName(name.c_str()))
            names.push_back(name);
    if (names.empty())
        return {};
    std::sort(names.begin(), names.end());
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return {};
    const ClosedOnExit closed{descriptor};
    // Held while worked on: a change at work holds its folder, and so does another look into it.
    const int locked = LockFolder(descriptor, std::chrono::milliseconds(0));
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
    // What was changed comes first, told as it happens; what was left as it is after it, told once for the folder
    // however many records it holds and whichever start looks.
    wxString done;
    wxString unchanged;
    wxString left;
    std::string leftNote;
    std::vector<Unproven> unproven;
    for (const std::string& name : names)
    {
        bool changedHere = false;
        const size_t noted = leftNote.size();
        const wxString told = Recover(descriptor, path, name, changedHere, unproven, leftNote);
        wxString& into = changedHere ? done : leftNote.size() > noted ? left : unchanged;
        if (!told.empty())
            into += (into.empty() ? "" : "\n\n") + told;
        if (changed)
            *changed = *changed || changedHere;
    }
    const wxString notProven = UnprovenMessage(path, unproven);
    if (!notProven.empty())
        left += (left.empty() ? "" : "\n\n") + notProven;
    if (!ToldAnew("left in " + FullFolderPath(path), leftNote))
        left.clear();
    wxString message;
    for (const wxString* part : {&done, &unchanged, &left})
        if (!part->empty())
            message += (message.empty() ? "" : "\n\n") + *part;
    return message;
}
