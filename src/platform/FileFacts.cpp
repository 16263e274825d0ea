/*
 * Helpers for files named within an open folder. They split a path into folder and name, tell
 * files apart by device and inode, and read a small file up to a limit. They also prove what
 * stands at a name by its size and an XXH3 digest, fed through ContentDigest, and none of them
 * follows a link. A link is proved by its target text, hashed with a seed apart from a file's.
 * ClosedOnExit closes a descriptor when it goes out of scope.
 */
#include "platform/FileFacts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include <xxhash.h>

std::string FolderOfPath(const std::string& path)
{
    // "a/b" gives "a", "/x" gives "/", and "x" gives ".".
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOfPath(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // A path ending in '/' gives an empty name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ExistsAt(const std::string& path)
{
    struct stat info {};
    // lstat counts a link as existing even when its target is gone.
    return ::lstat(path.c_str(), &info) == 0;
}

namespace {

FileId IdAt(int folder, const std::string& name, bool regularOnly)
{
    struct stat info {};
    // Any failure, or something other than a regular file when one is asked for, gives a default
    // FileId.
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || (regularOnly && !S_ISREG(info.st_mode)))
        return {};
    return FileId{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace

FileId FileIdAt(int folder, const std::string& name)
{
    return IdAt(folder, name, false);
}

FileId RegularFileIdAt(int folder, const std::string& name)
{
    return IdAt(folder, name, true);
}

wxString FileErrorReason(int error)
{
    // kNotRegularFile is a code of this program's own, set beside errno values.
    if (error == kNotRegularFile)
        return "it is not a regular file";
    // The system's sentence, begun in lower case as the rest of a message's sentence.
    std::string reason = std::strerror(error);
    // A word that begins with two capitals keeps its case; "No such file or directory" becomes "no
    // such file or directory".
    if (reason.size() > 1 && std::isupper(static_cast<unsigned char>(reason[0])) &&
        !std::isupper(static_cast<unsigned char>(reason[1])))
        reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    return wxString::FromUTF8(reason);
}

bool ReadSmallFileAt(int folder, const std::string& name, std::size_t maxBytes, std::string& bytes)
{
    // O_NONBLOCK keeps the open of a FIFO from waiting; the S_ISREG test below then refuses it.
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    // The size is checked before reading and again as each piece arrives, so reading never goes
    // past maxBytes plus one buffer.
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) <= maxBytes;
    std::string read;
    char buffer[4096];
    while (ok)
    {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
        {
            ok = got == 0;
            break;
        }
        read.append(buffer, static_cast<size_t>(got));
        ok = read.size() <= maxBytes;  // the file grew since it was looked at
    }
    ::close(fd);
    // On failure `bytes` keeps what it held before.
    if (ok)
        bytes = std::move(read);
    return ok;
}

namespace {

// The two seeds keep a link's digest apart from that of a file holding the same bytes.
constexpr XXH64_hash_t kFileSeed = 0;
constexpr XXH64_hash_t kLinkSeed = 1;

}  // namespace

// When the state cannot be made, m_state stays null and Proof reports an unknown proof.
ContentDigest::ContentDigest() : m_state(XXH3_createState())
{
    if (m_state)
        XXH3_64bits_reset_withSeed(static_cast<XXH3_state_t*>(m_state), kFileSeed);
}

ContentDigest::~ContentDigest()
{
    XXH3_freeState(static_cast<XXH3_state_t*>(m_state));
}

void ContentDigest::Add(const void* data, std::size_t size)
{
    if (m_state && size > 0)
        XXH3_64bits_update(static_cast<XXH3_state_t*>(m_state), data, size);
    m_size += size;
}

FileProof ContentDigest::Proof() const
{
    FileProof proof;
    if (!m_state)
        return proof;
    proof.known = true;
    proof.size = m_size;
    proof.digest = XXH3_64bits_digest(static_cast<const XXH3_state_t*>(m_state));
    return proof;
}

FileProof FileProofAt(int folder, const std::string& name)
{
    struct stat info {};
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return {};
    if (S_ISLNK(info.st_mode))
    {
        // The buffer is one byte longer than the link's reported size, or 4096 bytes when the size
        // reads 0. A result that fills it is taken as cut short, since the link may have changed
        // since it was looked at, and gives an unknown proof.
        std::vector<char> target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 4095) + 1);
        const ssize_t length = ::readlinkat(folder, name.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size())
            return {};
        FileProof proof{true, true, static_cast<std::uint64_t>(length),
                        XXH3_64bits_withSeed(target.data(), static_cast<std::size_t>(length), kLinkSeed)};
        return proof;
    }
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    ContentDigest digest;
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    // Reads 1 MiB at a time, and the buffer is made only for a regular file.
    std::vector<char> buffer(ok ? std::size_t{1} << 20 : 0);
    while (ok)
    {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
        {
            ok = got == 0;
            break;
        }
        digest.Add(buffer.data(), static_cast<std::size_t>(got));
    }
    ::close(fd);
    // Any read error makes the whole proof unknown rather than a digest of part of the file.
    return ok ? digest.Proof() : FileProof{};
}

ClosedOnExit::~ClosedOnExit()
{
    // A negative descriptor means there is nothing to close.
    if (fd >= 0)
        ::close(fd);
}
