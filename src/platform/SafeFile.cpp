#include "platform/SafeFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <new>
#include <string>

#include "platform/CommitJournal.h"
#include "platform/FileFacts.h"
#include "platform/FreshPages.h"
#include "platform/ParallelRows.h"
#include "platform/Paths.h"
#include "platform/WriterIdentity.h"

#include <wx/ffile.h>

namespace {

// How old a temporary of the older form, without its writer in the name, must be before it is taken for left
// behind.
constexpr time_t kStaleTemporarySeconds = 5 * 60;

WriteResult Failure(const wxString& path, const char* what, int error, bool previousExisted)
{
    WriteResult result;
    result.message = wxString::Format("Could not write \"%s\" (%s: %s).", path, what, FileErrorReason(error));
    if (previousExisted)
        result.message += " The previous file was left unchanged.";
    return result;
}

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Every byte at its offset, whatever the file position; errno says why when not.
bool WriteAllAt(int fd, const char* data, size_t size, std::uint64_t offset)
{
    while (size > 0)
    {
        const ssize_t written = ::pwrite(fd, data, size, static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
        {
            if (written == 0)
                errno = EIO;
            return false;
        }
        data += written;
        offset += static_cast<std::uint64_t>(written);
        size -= static_cast<size_t>(written);
    }
    return true;
}

// A writer killed between its temporary and the rename leaves the temporary behind, and nothing else ever
// removes it. The next write in the folder does, once the writer has ended: a temporary of this user's whose
// writer is no longer running (a process now holding its number started after the temporary was made). A writer
// still at work keeps its files however long it takes, this process's own included (another thread may be writing
// them). A change of several files whose record is here keeps every file of its writer: they are the record's
// to finish or undo, and a kept-aside copy may be the only old version of a file. That holds as long as the copy
// stands, whether or not its record does (removed by hand, or never proven): such a copy goes only where the very
// file stands under another name in the folder (a change cut off before its first rename), and while it stands,
// its writer's new versions stay beside it, so that either version of the set can still be put together.
int RemoveStaleTemporariesIn(const std::string& folder)
{
    DIR* listing = ::opendir(folder.c_str());
    if (!listing)
        return 0;
    std::vector<std::pair<std::string, long>> temporaries;
    std::vector<std::pair<std::string, long>> kept;
    std::vector<long> recorded;
    WriterName parsed;
    while (const dirent* entry = ::readdir(listing))
    {
        if (!ParseWriterName(entry->d_name, parsed))
            continue;
        if (parsed.kind == WriterName::Kind::Record)
            recorded.push_back(parsed.writer);
        else if (parsed.kind == WriterName::Kind::KeptAside)
            kept.emplace_back(entry->d_name, parsed.writer);
        else if (parsed.kind != WriterName::Kind::CopyRecord)  // the proof of a copy's folder, for the scan to judge
            temporaries.emplace_back(entry->d_name, parsed.writer);
    }
    ::closedir(listing);
    int removed = 0;
    const long self = static_cast<long>(::getpid());
    const uid_t user = ::geteuid();
    const time_t now = ::time(nullptr);
    // Whether the file a program's name in the folder holds may go: this user's, of a writer that has ended.
    const auto ended = [&](const std::string& name, long writer, struct stat& info) {
        if (writer == self || std::find(recorded.begin(), recorded.end(), writer) != recorded.end())
            return false;
        const std::string path = folder + "/" + name;
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != user)
            return false;
        // A name of the older form says nothing of its writer: only its age can.
        return writer > 0 ? !WriterMayLive(writer, info) : now - info.st_mtime > kStaleTemporarySeconds;
    };
    // A writer's kept copies may go only where each is the very file still standing under another name: its change
    // never reached a rename. Looked for, in a second listing, only where there are such copies at all.
    std::vector<long> keeping = recorded;
    struct Linked
    {
        std::string name;
        long writer;
        struct stat info;
        bool elsewhere;  // the very file stands under another name in the folder, no writer's
    };
    std::vector<Linked> linked;
    for (const auto& [name, writer] : kept)
    {
        struct stat info {};
        if (ended(name, writer, info) && info.st_nlink > 1)
            linked.push_back(Linked{name, writer, info, false});
        else
            keeping.push_back(writer);
    }
    if (!linked.empty() && (listing = ::opendir(folder.c_str())) != nullptr)
    {
        while (const dirent* entry = ::readdir(listing))
            for (Linked& copy : linked)
            {
                struct stat same {};
                if (!copy.elsewhere && entry->d_ino == copy.info.st_ino && !ParseWriterName(entry->d_name, parsed) &&
                    ::lstat((folder + "/" + entry->d_name).c_str(), &same) == 0 &&
                    same.st_dev == copy.info.st_dev && same.st_ino == copy.info.st_ino)
                    copy.elsewhere = true;
            }
        ::closedir(listing);
    }
    for (const Linked& copy : linked)
        if (!copy.elsewhere)
            keeping.push_back(copy.writer);
    for (const Linked& copy : linked)
        if (std::find(keeping.begin(), keeping.end(), copy.writer) == keeping.end() &&
            ::unlink((folder + "/" + copy.name).c_str()) == 0)
            ++removed;
    for (const auto& [name, writer] : temporaries)
    {
        struct stat info {};
        if (std::find(keeping.begin(), keeping.end(), writer) == keeping.end() && ended(name, writer, info) &&
            ::unlink((folder + "/" + name).c_str()) == 0)
            ++removed;
    }
    return removed;
}

// Makes a fresh temporary in the target's folder, with the permissions the target has (or a new file's usual
// ones); -1 and the reason when it cannot. `sweep` false: the caller looked for stale temporaries there already.
int OpenTemporary(const wxString& shownPath, const std::string& target, std::string& temporary, bool existed,
                  WriteResult& failure, bool sweep = true)
{
    const std::string folder = FolderOfPath(target);
    if (sweep)
        RemoveStaleTemporariesIn(folder);
    temporary = folder == "/" ? "/" + TemporaryNamePattern() : folder + "/" + TemporaryNamePattern();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
    {
        failure = Failure(shownPath, "creating a temporary file", errno, existed);
        return -1;
    }
    // The mode of the file replaced, not of one a link at the target led to: that link is replaced itself.
    struct stat old {};
    if (::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd, old.st_mode & 07777);
    else
        ::fchmod(fd, UsualFileMode());
    return fd;
}

// Flushes and closes a temporary whose writes went well so far (`what` null) or failed; on any failure the
// temporary is gone and the result says why.
WriteResult CloseTemporary(const wxString& shownPath, int fd, const std::string& temporary, const char* what,
                           int error, bool existed)
{
    if (!what && ::fsync(fd) != 0)
    {
        what = "flushing";
        error = errno;
    }
    if (::close(fd) != 0 && !what)
    {
        what = "closing";
        error = errno;
    }
    if (what)
    {
        ::unlink(temporary.c_str());
        return Failure(shownPath, what, error, existed);
    }
    return WriteResult{true, {}};
}

// Writes the bytes to a fresh temporary in the target's folder, checked through the close. On failure the
// temporary is gone and the result says why. `proof` (when asked for) gets what the file holds, taken from the
// bytes as they go out, in the slices the cache still holds.
WriteResult WriteTemporary(const wxString& shownPath, const std::string& target, const char* data, size_t size,
                           std::string& temporary, bool sweep = true, FileProof* proof = nullptr)
{
    const bool existed = ExistsAt(target);
    WriteResult failure;
    const int fd = OpenTemporary(shownPath, target, temporary, existed, failure, sweep);
    if (fd < 0)
        return failure;
    bool written = true;
    if (proof)
    {
        constexpr size_t kSlice = size_t{1} << 20;
        ContentDigest digest;
        for (size_t at = 0; written && at < size; at += kSlice)
        {
            const size_t slice = std::min(kSlice, size - at);
            digest.Add(data + at, slice);
            written = WriteAll(fd, data + at, slice);
        }
        *proof = digest.Proof();
    }
    else
        written = WriteAll(fd, data, size);
    return CloseTemporary(shownPath, fd, temporary, written ? nullptr : "writing", written ? 0 : errno, existed);
}

WriteResult RenameOver(const wxString& shownPath, const std::string& temporary, const std::string& target,
                       const StillAsKnown& stillAsKnown = {})
{
    // Only the rename changes the folder: held for it alone, a long write never keeps a change waiting.
    WriteResult refused;
    const int held = HoldFolder(FolderOfPath(target), refused.message);
    if (held < 0)
    {
        ::unlink(temporary.c_str());
        return refused;
    }
    // Looked at again once held: what another writer finished during the wait is not written over unasked.
    if (stillAsKnown && !stillAsKnown())
    {
        ::close(held);
        ::unlink(temporary.c_str());
        refused.message = wxString::Format("\"%s\" was not written: another program changed it while this one "
                                           "waited to write it.",
                                           shownPath);
        refused.changedMeanwhile = true;
        return refused;
    }
    const bool renamed = ::rename(temporary.c_str(), target.c_str()) == 0;
    const int error = errno;
    ::close(held);
    if (!renamed)
    {
        ::unlink(temporary.c_str());
        const bool existed = ExistsAt(target);
        return Failure(shownPath, existed ? "replacing the file" : "putting the new file in place", error, existed);
    }
    return WriteResult{true, {}};
}

// Enough to make each write call worth its cost, small beside any image.
constexpr size_t kStreamBuffer = size_t{1} << 20;
// How much written data a streamed file lets gather before it asks the system to start writing it out.
constexpr std::uint64_t kWriteBackStep = std::uint64_t{8} << 20;

// 077 where the system does not show the mask: a file made more private than the user asked is theirs to open
// up, one made more open is not theirs to take back.
mode_t FileCreationMask()
{
    static const mode_t mask = [] {
        std::string status;
        if (!ReadSmallFileAt(AT_FDCWD, "/proc/self/status", 1 << 16, status))
            return mode_t{077};
        const size_t at = status.find("\nUmask:");
        if (at == std::string::npos)
            return mode_t{077};
        return static_cast<mode_t>(std::strtoul(status.c_str() + at + 7, nullptr, 8) & 0777);
    }();
    return mask;
}

}  // namespace

mode_t UsualFileMode()
{
    return 0666 & ~FileCreationMask();
}

mode_t UsualFolderMode()
{
    return 0777 & ~FileCreationMask();
}

void IgnoreFileSizeLimitSignal()
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

namespace {

// Where a write to `path` lands when every link on the way is followed, also to a file that does not exist yet.
std::string FollowedTarget(const std::string& path)
{
    std::string current = path;
    // A bounded walk: a loop of links ends as the system's own lookup would, with the last name reached.
    for (int hop = 0; hop < 40; ++hop)
    {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            break;
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length <= 0)
            break;
        target.resize(static_cast<size_t>(length));
        if (target[0] != '/')
        {
            const size_t slash = current.rfind('/');
            target = slash == std::string::npos ? target : current.substr(0, slash + 1) + target;
        }
        current = target;
    }
    return current;
}

std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// Where the name at the end of `path` stands: its folder with every link resolved, then the name itself (a link
// there not followed). Empty when the folder cannot be resolved (it does not exist) or the name is no file name.
std::string RealPlaceOf(const std::string& path)
{
    const std::string name = NameOfPath(path);
    if (name.empty() || name == "." || name == "..")
        return {};
    std::string place = RealPath(FolderOfPath(path));
    if (place.empty())
        return {};
    if (place.back() != '/')
        place += '/';
    return place + name;
}

// Whether a real place lies inside a real folder, at any depth.
bool PlaceInside(const std::string& place, std::string folder)
{
    if (folder.back() != '/')
        folder += '/';
    return place.size() > folder.size() && place.compare(0, folder.size(), folder) == 0;
}

}  // namespace

namespace {

wxString OwnFolderOf(const wxString& path)
{
    return wxString::FromUTF8(FolderOfPath(std::string(path.utf8_str())).c_str());
}

}  // namespace

WritePlace::WritePlace(const wxString& path) : m_path(path), m_stayInside(OwnFolderOf(path)) {}

WritePlace::WritePlace(const char* path) : WritePlace(wxString(path)) {}

WritePlace::WritePlace(const wxString& path, const wxString& stayInside)
    : m_path(path), m_stayInside(stayInside.empty() ? OwnFolderOf(path) : stayInside)
{
}

WritePlace InSetFolder(const wxString& folder, const wxString& name)
{
    return WritePlace(JoinPath(folder, name), folder);
}

WritePlace ChosenByUser(const wxString& path)
{
    return WritePlace(path, WritePlace::FollowingLinks{});
}

WritePlace SettingsFilePlace(const wxString& path)
{
    return WritePlace(path, WritePlace::FollowingLinks{});
}

wxString WriteTargetOf(const WritePlace& place)
{
    const std::string path(place.Path().utf8_str());
    const std::string followed = FollowedTarget(path);
    if (place.StayInside().empty())
        return wxString::FromUTF8(followed.c_str());
    const std::string folder = RealPath(std::string(place.StayInside().utf8_str()));
    if (folder.empty())
        return place.Path();  // no folder to write into: the write fails and says why
    const std::string followedPlace = RealPlaceOf(followed);
    if (!followedPlace.empty() && PlaceInside(followedPlace, folder))
        return wxString::FromUTF8(followed.c_str());
    const std::string ownPlace = RealPlaceOf(path);
    if (ownPlace.empty())
        return place.Path();  // its folder is missing: nothing can be written there, and the write says so
    return PlaceInside(ownPlace, folder) ? place.Path() : wxString();
}

namespace {

// The file a write to `place` replaces, or false with the message for the user when it lies outside the folder
// it must stay in.
bool TargetOf(const WritePlace& place, std::string& target, WriteResult& failure)
{
    if (place.Path().empty())
    {
        failure = Failure(place.Path(), "no file name", ENOENT, false);
        return false;
    }
    const wxString resolved = WriteTargetOf(place);
    if (resolved.empty())
    {
        failure.ok = false;
        failure.message = wxString::Format("\"%s\" was not written: its folder leads out of the set folder \"%s\".",
                                           place.Path(), place.StayInside());
        return false;
    }
    target = std::string(resolved.utf8_str());
    return true;
}

}  // namespace

WriteResult WriteFileSafely(const WritePlace& place, const void* data, size_t size, const StillAsKnown& stillAsKnown)
{
    std::string target;
    WriteResult refused;
    if (!TargetOf(place, target, refused))
        return refused;
    std::string temporary;
    WriteResult written = WriteTemporary(place.Path(), target, static_cast<const char*>(data), size, temporary);
    if (!written)
        return written;
    return RenameOver(place.Path(), temporary, target, stillAsKnown);
}

bool MemorySink::Append(const void* data, size_t size)
{
    try
    {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), bytes, bytes + size);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    return true;
}

bool MemorySink::WriteAt(std::uint64_t offset, const void* data, size_t size)
{
    if (offset == m_bytes.size())
        return Append(data, size);
    try
    {
        if (m_bytes.size() < offset + size)
            m_bytes.resize(static_cast<size_t>(offset + size));
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    std::memcpy(m_bytes.data() + offset, data, size);
    return true;
}

void MemorySink::Expect(std::uint64_t bytes)
{
    try
    {
        ReserveOnHugePages(m_bytes, static_cast<size_t>(m_bytes.size() + bytes));
    }
    catch (const std::bad_alloc&)
    {
        // only a hint: the bytes will still be appended one piece at a time
    }
}

StreamedFile::StreamedFile(const WritePlace& place) : m_shownPath(place.Path())
{
    if (!TargetOf(place, m_target, m_status))
        return;
    m_existed = ExistsAt(m_target);
    m_fd = OpenTemporary(place.Path(), m_target, m_temporary, m_existed, m_status);
    if (m_fd >= 0)
        m_buffer.reserve(kStreamBuffer);
}

StreamedFile::~StreamedFile()
{
    if (m_fd >= 0)
    {
        ::close(m_fd);
        ::unlink(m_temporary.c_str());
    }
}

bool StreamedFile::Fail(const char* what, int error)
{
    if (m_status)
        m_status = Failure(m_shownPath, what, error, m_existed);
    return false;
}

bool StreamedFile::Flush()
{
    if (!m_status)
        return false;
    m_digest.Add(m_buffer.data(), m_buffer.size());
    const bool written = WriteAllAt(m_fd, m_buffer.data(), m_buffer.size(), m_size - m_buffer.size());
    m_buffer.clear();
    if (!written)
        return Fail("writing", errno);
    StartWriteBack();
    return true;
}

void StreamedFile::StartWriteBack()
{
    // The commit's fsync would otherwise find a whole large image still in memory and wait for all of it; started
    // as the file grows, the disk writes while the rest is encoded. Only a hint: the fsync still decides.
    const std::uint64_t written = m_size - m_buffer.size();
    if (written - m_writeBackStart < kWriteBackStep)
        return;
    ::sync_file_range(m_fd, static_cast<off_t>(m_writeBackStart), static_cast<off_t>(written - m_writeBackStart),
                      SYNC_FILE_RANGE_WRITE);
    m_writeBackStart = written;
}

bool StreamedFile::Append(const void* data, size_t size)
{
    if (!m_status)
        return false;
    const auto* bytes = static_cast<const char*>(data);
    // Large pieces go straight to the file; small ones gather first.
    if (m_buffer.size() + size > kStreamBuffer && !Flush())
        return false;
    if (size >= kStreamBuffer)
    {
        const std::uint64_t at = m_size;
        m_size += size;
        m_digest.Add(bytes, size);
        if (!WriteAllAt(m_fd, bytes, size, at))
            return Fail("writing", errno);
        StartWriteBack();
        return true;
    }
    m_buffer.insert(m_buffer.end(), bytes, bytes + size);
    m_size += size;
    return true;
}

bool StreamedFile::WriteAt(std::uint64_t offset, const void* data, size_t size)
{
    if (offset == m_size)
        return Append(data, size);
    if (!Flush())
        return false;
    m_rewritten = true;  // the digest of the bytes in order no longer holds
    if (!WriteAllAt(m_fd, static_cast<const char*>(data), size, offset))
        return Fail("writing", errno);
    m_size = std::max<std::uint64_t>(m_size, offset + size);
    return true;
}

bool StreamedFile::Close()
{
    if (m_fd < 0)
        return false;
    const bool flushed = m_status && Flush();
    const int fd = m_fd;
    m_fd = -1;
    if (!flushed)
    {
        ::close(fd);
        ::unlink(m_temporary.c_str());
        return false;
    }
    m_status = CloseTemporary(m_shownPath, fd, m_temporary, nullptr, 0, m_existed);
    return m_status.ok;
}

WriteResult StreamedFile::Commit()
{
    if (!Close())
        return m_status;
    m_status = RenameOver(m_shownPath, m_temporary, m_target);
    return m_status;
}

WriteResult WriteFileSafely(const WritePlace& place, std::string_view bytes, const StillAsKnown& stillAsKnown)
{
    return WriteFileSafely(place, bytes.data(), bytes.size(), stillAsKnown);
}

std::string CrlfTextBytes(const std::vector<wxString>& lines)
{
    std::string bytes;
    for (const wxString& line : lines)
    {
        const wxScopedCharBuffer utf8 = line.utf8_str();
        bytes.append(utf8.data(), utf8.length());
        bytes += "\r\n";
    }
    return bytes;
}

WriteResult WriteTextFileCrlf(const WritePlace& place, const std::vector<wxString>& lines,
                              const StillAsKnown& stillAsKnown)
{
    return WriteFileSafely(place, CrlfTextBytes(lines), stillAsKnown);
}

int RemoveStaleTemporaries(const wxString& folder)
{
    return RemoveStaleTemporariesIn(std::string(folder.utf8_str()));
}

bool IsTemporaryName(const wxString& name)
{
    WriterName parsed;
    return ParseWriterName(std::string(name.utf8_str()), parsed);
}

bool ReadWholeFile(const wxString& path, std::string& bytes, long long maxBytes)
{
    // The opened file says whether it is a regular file and how long it is: a pipe or a device is never waited
    // on, even when swapped in after a look at the name, and a file above the limit never read. Then plain reads
    // into a string sized once, without a buffered stream's seeks (a collection scan reads a hundred thousand
    // small files this way).
    const int fd = OpenRegularFileForReading(path);
    if (fd < 0)
        return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || (maxBytes >= 0 && info.st_size > maxBytes))
    {
        ::close(fd);
        return false;
    }
    std::string read;
    read.resize(static_cast<size_t>(std::max<off_t>(info.st_size, 0)) + 1);
    size_t got = 0;
    bool ok = true;
    for (;;)
    {
        if (got == read.size())
            read.resize(read.size() * 2);  // the file grew since it was looked at
        const ssize_t n = ::read(fd, &read[got], read.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (!ok)
        return false;
    read.resize(got);
    bytes = std::move(read);
    return true;
}

int OpenRegularFileForReading(const wxString& path, int* error)
{
    auto refuse = [error](int why) {
        if (error)
            *error = why;
        return -1;
    };
    if (path.empty())
        return refuse(ENOENT);
    const int descriptor = ::open(path.utf8_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return refuse(errno);
    struct stat status{};
    if (::fstat(descriptor, &status) != 0)
    {
        const int why = errno;
        ::close(descriptor);
        return refuse(why);
    }
    if (!S_ISREG(status.st_mode))
    {
        ::close(descriptor);
        return refuse(kNotRegularFile);
    }
    return descriptor;
}

bool OpenRegularFileForReading(const wxString& path, wxFFile& file, int* error)
{
    const int descriptor = OpenRegularFileForReading(path, error);
    if (descriptor < 0)
        return false;
    FILE* stream = ::fdopen(descriptor, "rb");
    if (!stream)
    {
        if (error)
            *error = errno;
        ::close(descriptor);
        return false;
    }
    file.Attach(stream, path);
    return true;
}

namespace {

long SystemPositionedRead(int descriptor, void* buffer, size_t bytes, std::uint64_t offset)
{
    return static_cast<long>(::pread(descriptor, buffer, bytes, static_cast<off_t>(offset)));
}

}  // namespace

long (*g_positionedRead)(int descriptor, void* buffer, size_t bytes, std::uint64_t offset) = SystemPositionedRead;

long long ReadUpTo(int descriptor, void* buffer, size_t bytes, std::uint64_t offset)
{
    auto* out = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < bytes)
    {
        const long got = g_positionedRead(descriptor, out + done, bytes - done, offset + done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += static_cast<size_t>(got);
    }
    return static_cast<long long>(done);
}

bool ReadAt(int descriptor, void* buffer, size_t bytes, std::uint64_t offset)
{
    const long long got = ReadUpTo(descriptor, buffer, bytes, offset);
    if (got >= 0 && static_cast<size_t>(got) < bytes)
        errno = 0;  // the file ended first: no system error to tell
    return got >= 0 && static_cast<size_t>(got) == bytes;
}

bool ReadInParallel(int descriptor, void* buffer, size_t bytes)
{
    constexpr size_t kSlice = size_t{4} << 20;
    const size_t slices = (bytes + kSlice - 1) / kSlice;
    if (slices > static_cast<size_t>(INT_MAX))
    {
        errno = EFBIG;
        return false;
    }
    std::atomic<bool> ok{true};
    std::atomic<int> error{0};  // a failing slice's errno, told on the calling thread
    ParallelForEach(static_cast<int>(slices), [&](int slice) {
        const size_t first = static_cast<size_t>(slice) * kSlice;
        if (ok && !ReadAt(descriptor, static_cast<char*>(buffer) + first, std::min(kSlice, bytes - first), first))
        {
            error = errno;
            ok = false;
        }
    });
    errno = error;
    return ok;
}

FileCommit::~FileCommit()
{
    RemoveTemporaries();
}

void FileCommit::RemoveTemporaries()
{
    for (const Staged& staged : m_staged)
        ::unlink(staged.temporary.c_str());
    m_staged.clear();
}

bool FileCommit::SecretForSeveral()
{
    // A change of several files is noted in a sealed record, or not made: asked as the second file comes, before
    // its bytes are written, so that a change that cannot be noted writes nothing.
    if (m_staged.size() + m_removals.size() != 1 || CommitRecordsCanBeSealed(m_status.message))
        return true;
    m_status.ok = false;
    RemoveTemporaries();
    return false;
}

bool FileCommit::Add(const WritePlace& place, std::string_view bytes)
{
    if (!m_status || !SecretForSeveral())
        return false;
    Staged staged;
    if (!TargetOf(place, staged.target, m_status))
    {
        RemoveTemporaries();
        return false;
    }
    const wxString& path = place.Path();
    staged.shownPath = path;
    // A commit of many files into one folder (a contact sheet's thumbnails) looks through the folder once.
    const std::string folder = FolderOfPath(staged.target);
    const bool sweep = std::find(m_sweptFolders.begin(), m_sweptFolders.end(), folder) == m_sweptFolders.end();
    if (sweep)
        m_sweptFolders.push_back(folder);
    WriteResult written =
        WriteTemporary(path, staged.target, bytes.data(), bytes.size(), staged.temporary, sweep, &staged.made);
    if (!written)
    {
        m_status = written;
        RemoveTemporaries();
        return false;
    }
    m_staged.push_back(std::move(staged));
    return true;
}

bool FileCommit::Add(StreamedFile& file)
{
    if (!m_status || !SecretForSeveral())
        return false;
    if (!file.Close())
    {
        m_status = file.Status();
        RemoveTemporaries();
        return false;
    }
    // Only a file written again behind its end (a table filled in last) is read again for its proof.
    const FileProof made = file.m_rewritten ? FileProofAt(AT_FDCWD, file.m_temporary) : file.m_digest.Proof();
    m_staged.push_back(Staged{file.m_temporary, file.m_target, file.m_shownPath, 0, made});
    return true;
}

std::function<bool(const std::string& file, const std::string& second)> g_keepAside =
    [](const std::string& file, const std::string& second) { return ::link(file.c_str(), second.c_str()) == 0; };

std::function<bool(const std::string& temporary, const std::string& target)> g_renameOver =
    [](const std::string& temporary, const std::string& target) {
        return ::rename(temporary.c_str(), target.c_str()) == 0;
    };

void FileCommit::RemoveWithCommit(const wxString& path)
{
    m_removals.emplace_back(path.utf8_str());
}

std::vector<std::string> FileCommit::Targets() const
{
    std::vector<std::string> targets = m_removals;
    for (const Staged& staged : m_staged)
        targets.push_back(staged.target);
    return targets;
}

namespace {

using Before = CommitRecordFile::Before;

std::string KeptAsideOf(const CommitRecordFile& file)
{
    return file.temporary + kKeptAsideSuffix;
}

// Removes the kept-aside copies, but those in `stays` (the only old versions left) and any whose name no longer
// holds the copy (put back already).
void RemoveBackups(const std::vector<CommitRecordFile>& files, const std::vector<CommitRecordFile>& stays = {})
{
    for (const CommitRecordFile& file : files)
    {
        const auto kept = [&file](const CommitRecordFile& stay) { return stay.temporary == file.temporary; };
        if (file.before == Before::Kept && std::none_of(stays.begin(), stays.end(), kept) &&
            FileIdAt(AT_FDCWD, KeptAsideOf(file)) == file.keptId)
            ::unlink(KeptAsideOf(file).c_str());
    }
}

// The regular files to remove as they are now, each with its proof; none that a new file replaces.
std::vector<CommitRemoval> NotedRemovals(const std::vector<std::string>& removals,
                                         const std::vector<CommitRecordFile>& files)
{
    std::vector<CommitRemoval> noted;
    for (const std::string& target : removals)
    {
        const auto replaced = [&target](const CommitRecordFile& file) { return file.target == target; };
        const FileId id = RegularFileIdAt(AT_FDCWD, target);
        if (id.Known() && std::none_of(files.begin(), files.end(), replaced))
            noted.push_back(CommitRemoval{target, FileProofAt(AT_FDCWD, target), id});
    }
    return noted;
}

}  // namespace

std::vector<CommitRecordFile> FileCommit::KeepOldFilesAside(bool several)
{
    // Each old file is kept under a second name (a hard link) until all renames are done, and put back when one
    // fails. Where the system makes no second name (a drive without hard links, another user's file under
    // protected hard links), a target already replaced keeps its new version and the failure's message says so.
    // One file alone is replaced whole by its rename: it has nothing to put back, and keeps no copy that a kill
    // would leave behind.
    std::vector<CommitRecordFile> files(m_staged.size());
    for (size_t i = 0; i < m_staged.size(); ++i)
    {
        CommitRecordFile& file = files[i];
        file.temporary = m_staged[i].temporary;
        file.target = m_staged[i].target;
        file.made = m_staged[i].made;
        struct stat info {};
        if (::lstat(file.target.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR))
            continue;
        if (!several)
        {
            file.before = Before::NotKept;
            continue;
        }
        // Whatever stands there (a file, a link loop's last link, or something that could not even be looked
        // at) is the user's: only a kept copy may stand in for it.
        errno = 0;
        if (g_keepAside(file.target, KeptAsideOf(file)))
        {
            file.before = Before::Kept;
            file.keptId = FileIdAt(AT_FDCWD, KeptAsideOf(file));
            file.old = FileProofAt(AT_FDCWD, KeptAsideOf(file));
        }
        if (!file.keptId.Known() || !file.old.known)
        {
            // A copy that cannot be proved is no copy: a look could never tell it from another file.
            const int why = errno != 0 ? errno : EIO;
            if (file.keptId.Known())
                ::unlink(KeptAsideOf(file).c_str());
            file.before = Before::NotKept;
            file.keptId = {};
            // What stood there, so that a look replaces it only while it is still that.
            file.old = FileProofAt(AT_FDCWD, file.target);
            m_staged[i].notKeptBecause = why;
        }
    }
    return files;
}

WriteResult FileCommit::Abandon(const std::vector<CommitRecordFile>& files)
{
    m_status.ok = false;
    RemoveBackups(files);
    RemoveTemporaries();
    return m_status;
}

WriteResult FileCommit::Commit()
{
    if (!m_status)
        return Abandon({});
    // Every byte is on disk already; what is left are renames within each target's folder, then the removals.
    // Killed or cut off between two of them, the files would be a mix: the change holds its folders, and what is
    // about to happen goes on disk first, for the next look into the folder to finish or undo. One rename alone
    // is whole either way, but still waits for a change of its folder.
    // A change cut off in a folder the collection's scan never reads (a contact sheet, an export written
    // elsewhere) is finished or undone when the program writes there again, before this change holds it.
    std::vector<std::string> folders;
    for (const std::string& target : Targets())
        folders.push_back(FolderOfPath(target));
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    for (const std::string& folder : folders)
    {
        const wxString told = RecoverInterruptedCommits(wxString::FromUTF8(folder.c_str()));
        if (!told.empty())
            m_status.told += (m_status.told.empty() ? "" : "\n\n") + told;
    }
    CommitRecord record;
    const bool recorded = m_staged.size() + m_removals.size() > 1;
    if (!record.Hold(Targets(), m_status.message))
        return Abandon({});
    const std::vector<CommitRecordFile> files = KeepOldFilesAside(recorded);
    if (recorded && !record.Begin(files, NotedRemovals(m_removals, files), m_status.message))
        return Abandon(files);
    for (size_t i = 0; i < m_staged.size(); ++i)
        if (!g_renameOver(m_staged[i].temporary, m_staged[i].target))
            return Undo(i, errno, files, record);
    for (const std::string& left : record.RemoveNoted())
        m_notRemoved.push_back(wxString::FromUTF8(left.c_str()));
    record.End();
    RemoveBackups(files);
    m_staged.clear();
    return m_status;
}

bool FileCommit::PutBack(const Staged& staged, const CommitRecordFile& file)
{
    if (file.before == Before::Absent)
        return ::unlink(file.target.c_str()) == 0 || errno == ENOENT;
    // A target already replaced whose old file cannot be put back keeps its new version: removed, the user would
    // have neither. The message names it, as the files are now a mix of old and new.
    if (file.before == Before::NotKept)
        m_status.message += wxString::Format(" \"%s\" already holds the new version: the previous one could not be "
                                             "kept aside to put it back (%s).",
                                             staged.shownPath, FileErrorReason(staged.notKeptBecause));
    else if (::rename(KeptAsideOf(file).c_str(), file.target.c_str()) == 0)
        return true;
    else
        m_status.message += wxString::Format(" \"%s\" already holds the new version: the previous one could not be "
                                             "put back (%s); it is kept as \"%s\".",
                                             staged.shownPath, FileErrorReason(errno),
                                             wxString::FromUTF8(KeptAsideOf(file).c_str()));
    return false;
}

WriteResult FileCommit::Undo(size_t failed, int error, const std::vector<CommitRecordFile>& files,
                             CommitRecord& record)
{
    const bool existed = files[failed].before != Before::Absent;
    const wxString told = m_status.told;
    m_status = Failure(m_staged[failed].shownPath, existed ? "replacing the file" : "putting the new file in place",
                       error, false);
    m_status.told = told;
    record.MarkUndoing();
    // A kept copy that could not be put back is now the only previous version: it stays, with the record, so
    // that the next look into the folder puts it back.
    std::vector<CommitRecordFile> stays;
    bool whole = true;
    for (size_t j = 0; j < failed; ++j)
        if (!PutBack(m_staged[j], files[j]))
        {
            whole = false;
            if (files[j].before == Before::Kept)
                stays.push_back(files[j]);
        }
    if (whole)
        m_status.message += m_staged.size() > 1 ? " Every file was left as it was."
                            : existed          ? " The previous file was left unchanged."
                                               : "";
    RemoveBackups(files, stays);
    m_staged.erase(m_staged.begin(), m_staged.begin() + static_cast<std::ptrdiff_t>(failed));
    RemoveTemporaries();
    if (stays.empty())
        record.End();
    else
        record.MarkUndoing(std::move(stays));
    return m_status;
}
