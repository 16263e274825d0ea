#include "platform/FileFacts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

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

bool ExistsAt(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

namespace {

FileId IdAt(int folder, const std::string& name, bool regularOnly)
{
    struct stat info {};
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
    if (error == kNotRegularFile)
        return "it is not a regular file";
    // The system's sentence, begun in lower case as the rest of a message's sentence.
    std::string reason = std::strerror(error);
    if (reason.size() > 1 && std::isupper(static_cast<unsigned char>(reason[0])) &&
        !std::isupper(static_cast<unsigned char>(reason[1])))
        reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    return wxString::FromUTF8(reason);
}

bool ReadSmallFileAt(int folder, const std::string& name, std::size_t maxBytes, std::string& bytes)
{
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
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
    if (ok)
        bytes = std::move(read);
    return ok;
}
