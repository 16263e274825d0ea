#include "platform/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/Paths.h"

namespace {

WriteResult Failure(const wxString& path, const char* what, int error)
{
    WriteResult result;
    result.message = wxString::Format("Could not write \"%s\" (%s: %s). The previous file was left unchanged.",
                                      path, what, wxString::FromUTF8(std::strerror(error)));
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

}  // namespace

WriteResult WriteFileSafely(const wxString& path, const void* data, size_t size)
{
    if (path.empty())
        return Failure(path, "no file name", ENOENT);
    const std::string target(path.utf8_str());
    std::string folder(FolderOf(path).utf8_str());
    if (folder.empty())
        folder = ".";
    std::string temporary = folder + "/.tessaro-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return Failure(path, "creating a temporary file", errno);

    // Keep the permissions an existing file had; a new one gets the usual rw-r--r-- less the umask.
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
    else
    {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }

    const char* what = nullptr;
    int error = 0;
    if (!WriteAll(fd, static_cast<const char*>(data), size))
        what = "writing";
    else if (::fsync(fd) != 0)
        what = "flushing";
    if (what)
        error = errno;
    if (::close(fd) != 0 && !what)
    {
        what = "closing";
        error = errno;
    }
    if (!what && ::rename(temporary.c_str(), target.c_str()) != 0)
    {
        what = "replacing the file";
        error = errno;
    }
    if (what)
    {
        ::unlink(temporary.c_str());
        return Failure(path, what, error);
    }
    return WriteResult{true, {}};
}

WriteResult WriteFileSafely(const wxString& path, std::string_view bytes)
{
    return WriteFileSafely(path, bytes.data(), bytes.size());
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

WriteResult WriteTextFileCrlf(const wxString& path, const std::vector<wxString>& lines)
{
    return WriteFileSafely(path, CrlfTextBytes(lines));
}
