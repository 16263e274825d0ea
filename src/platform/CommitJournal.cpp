#include "platform/CommitJournal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/SafeFile.h"

namespace {

constexpr char kRecordSuffix[] = ".commit";
constexpr char kFirstLine[] = "tessaro commit";

const char* BeforeWord(CommitRecordFile::Before before)
{
    switch (before)
    {
    case CommitRecordFile::Before::Kept:
        return "kept";
    case CommitRecordFile::Before::NotKept:
        return "notkept";
    case CommitRecordFile::Before::Absent:
        break;
    }
    return "absent";
}

// A path on one line of the record: a file name may hold a line break.
std::string Escaped(const std::string& path)
{
    std::string escaped;
    for (const char c : path)
    {
        if (c == '%')
            escaped += "%25";
        else if (c == '\n')
            escaped += "%0A";
        else if (c == '\r')
            escaped += "%0D";
        else
            escaped += c;
    }
    return escaped;
}

std::string Unescaped(const std::string& text)
{
    std::string path;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '%' && i + 2 < text.size())
        {
            const std::string code = text.substr(i + 1, 2);
            path += code == "0A" ? '\n' : code == "0D" ? '\r' : '%';
            i += 2;
        }
        else
            path += text[i];
    }
    return path;
}

std::string FolderOfPath(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOfPath(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The record is read by a later process, which may run in another working folder.
std::string Absolute(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    char here[4096];
    if (!::getcwd(here, sizeof here))
        return path;
    return std::string(here) + "/" + path;
}

bool Exists(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

bool SameFile(const std::string& a, const std::string& b)
{
    struct stat first {}, second {};
    return ::lstat(a.c_str(), &first) == 0 && ::lstat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// Makes the folder's entries (a rename, a new name) last through a power loss.
void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

std::vector<std::string> FoldersOf(const std::vector<CommitRecordFile>& files)
{
    std::vector<std::string> folders;
    for (const CommitRecordFile& file : files)
    {
        const std::string folder = FolderOfPath(file.target);
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    }
    return folders;
}

std::string RecordText(const std::vector<CommitRecordFile>& files, bool undoing)
{
    std::string text = std::string(kFirstLine) + "\n" + (undoing ? "undo" : "forward") + "\n";
    for (const CommitRecordFile& file : files)
        text += std::string(BeforeWord(file.before)) + " " + NameOfPath(file.temporary) + " " +
                Escaped(file.target) + "\n";
    return text;
}

bool ParseRecord(const std::string& text, std::vector<CommitRecordFile>& files, bool& undoing)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    if (lines.size() < 2 || lines[0] != kFirstLine || (lines[1] != "forward" && lines[1] != "undo"))
        return false;
    undoing = lines[1] == "undo";
    for (size_t i = 2; i < lines.size(); ++i)
    {
        const std::string& line = lines[i];
        const size_t first = line.find(' ');
        const size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
        if (second == std::string::npos)
            return false;
        CommitRecordFile file;
        const std::string before = line.substr(0, first);
        if (before == "kept")
            file.before = CommitRecordFile::Before::Kept;
        else if (before == "notkept")
            file.before = CommitRecordFile::Before::NotKept;
        else if (before != "absent")
            return false;
        const std::string temporary = line.substr(first + 1, second - first - 1);
        file.target = Unescaped(line.substr(second + 1));
        if (temporary.empty() || temporary.find('/') != std::string::npos || file.target.empty() ||
            file.target[0] != '/')
            return false;
        file.temporary = FolderOfPath(file.target) + "/" + temporary;
        files.push_back(std::move(file));
    }
    return !files.empty();
}

// The writer's process id in a record's name, or -1 for a name that is none.
long RecordWriter(const char* name)
{
    static constexpr char kPrefix[] = ".tessaro-";
    const size_t length = std::strlen(name);
    const size_t suffix = sizeof kRecordSuffix - 1;
    if (std::strncmp(name, kPrefix, sizeof kPrefix - 1) != 0 || length <= sizeof kPrefix - 1 + suffix ||
        std::strcmp(name + length - suffix, kRecordSuffix) != 0)
        return -1;
    const char* digits = name + sizeof kPrefix - 1;
    long pid = 0;
    const char* c = digits;
    for (; *c >= '0' && *c <= '9' && c - digits < 10; ++c)
        pid = pid * 10 + (*c - '0');
    return c > digits && *c == '-' ? pid : -1;
}

// When the process started, in seconds since the epoch, and whether it is still running (not a zombie); false
// when the system does not say.
bool ProcessStart(long pid, double& started, bool& running)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    std::string stat;
    if (!ReadWholeFile(path, stat))
        return false;
    // The command name may hold spaces and parentheses: the fields after it start after the last ')'.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return false;
    char state = 0;
    unsigned long long ticks = 0;
    // state (3), then fields 4 to 21 skipped, then starttime (22).
    if (std::sscanf(stat.c_str() + close + 1,
                    " %c %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %llu", &state,
                    &ticks) != 2)
        return false;
    // The moment of boot, to the nanosecond: the two clocks read together.
    timespec now {}, sinceBoot {};
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0 || ::clock_gettime(CLOCK_BOOTTIME, &sinceBoot) != 0)
        return false;
    const double boot = static_cast<double>(now.tv_sec - sinceBoot.tv_sec) +
                        static_cast<double>(now.tv_nsec - sinceBoot.tv_nsec) * 1e-9;
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    if (perSecond <= 0)
        return false;
    started = boot + static_cast<double>(ticks) / static_cast<double>(perSecond);
    running = state != 'Z' && state != 'X';
    return true;
}

}  // namespace

bool IsCommitRecordName(const char* name)
{
    return RecordWriter(name) > 0;
}

bool WriterMayLive(long pid, const struct stat& made)
{
    if (pid <= 0)
        return false;
    if (pid == static_cast<long>(::getpid()))
        return true;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        return false;
    double started = 0.0;
    bool running = true;
    if (!ProcessStart(pid, started, running))
        return true;  // alive, and nothing says it is not the writer
    // The start is counted in whole clock ticks, rounded down, and a file's times come from a clock that may lag
    // the exact one by a tick: a margin of a few ticks lets the comparison err only towards keeping. The change
    // time is the latest moment the writer can have made the file (and, unlike the modification time, cannot be
    // set back).
    constexpr double kMargin = 0.05;
    const double changed =
        static_cast<double>(made.st_ctim.tv_sec) + static_cast<double>(made.st_ctim.tv_nsec) * 1e-9 + kMargin;
    return running && started <= changed;
}

bool CommitRecord::Write(bool undoing, WriteResult* failure)
{
    const std::string text = RecordText(m_files, undoing);
    bool ok = true;
    for (const std::string& path : m_paths)
    {
        const wxString shown = wxString::FromUTF8(path.c_str());
        const WriteResult written = WriteFileSafely(WritePlace(shown), text);
        if (!written)
        {
            // Begin stops at the first failure; an undo mark goes on to the other folders.
            ok = false;
            if (failure)
            {
                *failure = written;
                return false;
            }
            continue;
        }
        SyncFolder(FolderOfPath(path));
    }
    return ok;
}

bool CommitRecord::Begin(const std::vector<CommitRecordFile>& files, WriteResult& failure)
{
    m_files = files;
    for (CommitRecordFile& file : m_files)
    {
        file.target = Absolute(file.target);
        file.temporary = Absolute(file.temporary);
    }
    // Named after the first temporary, whose name is this change's alone while it exists.
    const std::string name = NameOfPath(m_files.front().temporary) + kRecordSuffix;
    for (const std::string& folder : FoldersOf(m_files))
        m_paths.push_back(folder + "/" + name);
    if (Write(false, &failure))
        return true;
    End();
    return false;
}

void CommitRecord::MarkUndoing(std::vector<CommitRecordFile> left)
{
    if (m_paths.empty())
        return;
    if (!left.empty())
    {
        for (CommitRecordFile& file : left)
        {
            file.target = Absolute(file.target);
            file.temporary = Absolute(file.temporary);
        }
        m_files = std::move(left);
    }
    Write(true, nullptr);
}

void CommitRecord::End()
{
    for (const std::string& path : m_paths)
        ::unlink(path.c_str());
    m_paths.clear();
    m_files.clear();
}

namespace {

wxString Shown(const std::string& path)
{
    return wxString::FromUTF8(path.c_str());
}

wxString Reason(int error)
{
    return wxString::FromUTF8(std::strerror(error));
}

// Finishes or undoes the change the record at `path` describes, unless its writer is at work or another process
// is at it now. The message for the user; empty when nothing was done.
wxString Recover(const std::string& folder, const std::string& path, long writer)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {};
    struct stat made {};
    // Held locked while it is worked on: a browser's scan and an editor may look into the folder at once.
    if (::fstat(fd, &made) != 0 || !S_ISREG(made.st_mode) || WriterMayLive(writer, made) ||
        ::flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        ::close(fd);
        return {};
    }
    struct hold
    {
        int fd;
        ~hold() { ::close(fd); }
    } held{fd};
    struct stat now {};
    if (::lstat(path.c_str(), &now) != 0 || now.st_ino != made.st_ino || now.st_dev != made.st_dev)
        return {};  // finished by another while this one waited

    const wxString shownFolder = Shown(folder);
    std::string text;
    std::vector<CommitRecordFile> files;
    bool undoing = false;
    if (!ReadWholeFile(Shown(path), text, 1 << 24) || !ParseRecord(text, files, undoing))
        return wxString::Format("A change of several files in \"%s\" was interrupted, but its record \"%s\" "
                                "could not be read: the files were left as they are.",
                                shownFolder, Shown(path));
    const std::vector<std::string> folders = FoldersOf(files);
    const std::string name = NameOfPath(path);
    auto removeRecords = [&] {
        for (const std::string& each : folders)
            ::unlink((each + "/" + name).c_str());
        ::unlink(path.c_str());
    };

    // Every temporary was whole before the first rename, so going forward is the first choice: the change is
    // what the user asked for.
    std::vector<bool> renamedBefore(files.size());
    for (size_t i = 0; i < files.size(); ++i)
        renamedBefore[i] = !Exists(files[i].temporary);
    wxString cause;
    if (!undoing)
    {
        for (const CommitRecordFile& file : files)
            if (Exists(file.temporary) && ::rename(file.temporary.c_str(), file.target.c_str()) != 0)
            {
                cause = wxString::Format("\"%s\" could not be replaced (%s)", Shown(file.target), Reason(errno));
                undoing = true;
                break;
            }
        if (!undoing)
        {
            for (const std::string& each : folders)
                SyncFolder(each);
            removeRecords();
            for (const CommitRecordFile& file : files)
                if (file.before == CommitRecordFile::Before::Kept)
                    ::unlink((file.temporary + ".old").c_str());
            wxString message = wxString::Format(
                "A change of several files in \"%s\" was interrupted before it was done (its program ended). It "
                "has now been completed; these files hold their new versions:",
                shownFolder);
            for (const CommitRecordFile& file : files)
                message += "\n" + Shown(file.target);
            return message;
        }
        const std::string undo = RecordText(files, true);
        for (const std::string& each : folders)
            if (WriteFileSafely(WritePlace(Shown(each + "/" + name)), undo))
                SyncFolder(each);
    }

    // Undoing: every old file back in its place, every new one taken away again.
    wxString left;
    bool keepRecord = false;
    for (size_t i = 0; i < files.size(); ++i)
    {
        const CommitRecordFile& file = files[i];
        const std::string backup = file.temporary + ".old";
        if (file.before == CommitRecordFile::Before::Kept && Exists(backup))
        {
            if (::rename(backup.c_str(), file.target.c_str()) != 0)
            {
                // The kept copy is the only old version there is: it stays, and so does the record.
                left += wxString::Format("\n\"%s\" could not be put back (%s); the previous version is kept as "
                                         "\"%s\".",
                                         Shown(file.target), Reason(errno), Shown(backup));
                keepRecord = true;
                continue;
            }
            // Renamed onto the very file it is a second name of, the name stays: it is no longer needed.
            if (Exists(backup) && SameFile(backup, file.target))
                ::unlink(backup.c_str());
        }
        if (Exists(file.temporary))
            ::unlink(file.temporary.c_str());
        else if (file.before == CommitRecordFile::Before::Absent && renamedBefore[i])
            ::unlink(file.target.c_str());
        else if (file.before == CommitRecordFile::Before::NotKept && renamedBefore[i])
            left += wxString::Format("\n\"%s\" holds the new version: the previous one had not been kept aside.",
                                     Shown(file.target));
    }
    for (const std::string& each : folders)
        SyncFolder(each);
    if (!keepRecord)
        removeRecords();
    wxString message = wxString::Format(
        "A change of several files in \"%s\" was interrupted before it was done (its program ended)%s. The "
        "previous versions were put back:",
        shownFolder, cause.empty() ? wxString() : ", and could not be completed: " + cause);
    for (const CommitRecordFile& file : files)
        message += "\n" + Shown(file.target);
    return message + left;
}

}  // namespace

wxString RecoverInterruptedCommits(const wxString& folder)
{
    const std::string dir(folder.utf8_str());
    if (dir.empty())
        return {};  // no folder named: not the working folder by chance
    DIR* listing = ::opendir(dir.c_str());
    if (!listing)
        return {};
    std::vector<std::pair<std::string, long>> records;
    while (const dirent* entry = ::readdir(listing))
    {
        const long writer = RecordWriter(entry->d_name);
        if (writer > 0)
            records.emplace_back(entry->d_name, writer);
    }
    ::closedir(listing);
    std::sort(records.begin(), records.end());
    wxString message;
    for (const auto& [name, writer] : records)
    {
        const wxString told = Recover(dir, dir + "/" + name, writer);
        if (!told.empty())
            message += (message.empty() ? "" : "\n\n") + told;
    }
    return message;
}
