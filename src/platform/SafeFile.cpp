#include "platform/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/Paths.h"

namespace {

WriteResult Failure(const wxString& path, const char* what, int error, bool previousExisted)
{
    WriteResult result;
    result.message = wxString::Format("Could not write \"%s\" (%s: %s).", path, what,
                                      wxString::FromUTF8(std::strerror(error)));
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

bool Exists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// Writes the bytes to a fresh temporary in the target's folder, with the permissions the target has (or a new
// file's usual ones), checked through the close. On failure the temporary is gone and the result says why.
WriteResult WriteTemporary(const wxString& shownPath, const std::string& target, const char* data, size_t size,
                           std::string& temporary)
{
    const bool existed = Exists(target);
    std::string folder(FolderOf(wxString::FromUTF8(target)).utf8_str());
    if (folder.empty())
        folder = target.rfind('/', 0) == 0 ? "/" : ".";
    temporary = folder + "/.tessaro-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return Failure(shownPath, "creating a temporary file", errno, existed);

    struct stat old {};
    if (::stat(target.c_str(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
    else
    {
        // The mask can only be read by setting it: writers on several threads must not see each other's 0.
        static std::mutex maskLock;
        mode_t mask = 0;
        {
            const std::lock_guard<std::mutex> hold(maskLock);
            mask = ::umask(0);
            ::umask(mask);
        }
        ::fchmod(fd, 0666 & ~mask);
    }

    const char* what = nullptr;
    int error = 0;
    if (!WriteAll(fd, data, size))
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
    if (what)
    {
        ::unlink(temporary.c_str());
        return Failure(shownPath, what, error, existed);
    }
    return WriteResult{true, {}};
}

}  // namespace

void IgnoreFileSizeLimitSignal()
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

wxString WriteTargetOf(const wxString& path)
{
    std::string current(path.utf8_str());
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
    return wxString::FromUTF8(current.c_str());
}

WriteResult WriteFileSafely(const wxString& path, const void* data, size_t size)
{
    if (path.empty())
        return Failure(path, "no file name", ENOENT, false);
    const std::string target(WriteTargetOf(path).utf8_str());
    std::string temporary;
    WriteResult written = WriteTemporary(path, target, static_cast<const char*>(data), size, temporary);
    if (!written)
        return written;
    if (::rename(temporary.c_str(), target.c_str()) != 0)
    {
        const int error = errno;
        ::unlink(temporary.c_str());
        return Failure(path, "replacing the file", error, Exists(target));
    }
    return written;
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

bool ReadWholeFile(const wxString& path, std::string& bytes)
{
    if (!IsRegularFile(path))
        return false;
    FILE* file = std::fopen(path.utf8_str(), "rb");
    if (!file)
        return false;
    bytes.clear();
    // Sized once from the file's length, so a large file is not copied again each time the string grows.
    if (std::fseek(file, 0, SEEK_END) == 0)
    {
        const long size = std::ftell(file);
        if (size > 0)
            bytes.reserve(static_cast<size_t>(size));
        std::fseek(file, 0, SEEK_SET);
    }
    char buffer[1 << 16];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, got);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

WriteResult CopyFileSafely(const wxString& source, const wxString& target)
{
    std::string bytes;
    if (!ReadWholeFile(source, bytes))
    {
        WriteResult result;
        result.message = wxString::Format("\"%s\" could not be read, so it was not copied.", source);
        return result;
    }
    return WriteFileSafely(target, bytes);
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

bool FileCommit::Add(const wxString& path, std::string_view bytes)
{
    if (!m_status)
        return false;
    if (path.empty())
    {
        m_status = Failure(path, "no file name", ENOENT, false);
        return false;
    }
    Staged staged;
    staged.target = std::string(WriteTargetOf(path).utf8_str());
    staged.shownPath = path;
    WriteResult written = WriteTemporary(path, staged.target, bytes.data(), bytes.size(), staged.temporary);
    if (!written)
    {
        m_status = written;
        RemoveTemporaries();
        return false;
    }
    m_staged.push_back(std::move(staged));
    return true;
}

WriteResult FileCommit::Commit()
{
    if (!m_status)
    {
        RemoveTemporaries();
        return m_status;
    }
    // Every byte is on disk already; what is left are renames within each target's folder. A rename that fails
    // after others succeeded must not leave a mix of new and old files: each old file is kept under a second
    // name (a hard link) until all renames are done, and put back when one fails.
    std::vector<std::string> backups(m_staged.size());
    for (size_t i = 0; i < m_staged.size(); ++i)
    {
        const std::string& target = m_staged[i].target;
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        std::string backup = m_staged[i].temporary + ".old";
        if (::link(target.c_str(), backup.c_str()) == 0)
            backups[i] = std::move(backup);
    }
    auto removeBackups = [&backups] {
        for (const std::string& backup : backups)
            if (!backup.empty())
                ::unlink(backup.c_str());
    };
    for (size_t i = 0; i < m_staged.size(); ++i)
    {
        const Staged& staged = m_staged[i];
        if (::rename(staged.temporary.c_str(), staged.target.c_str()) != 0)
        {
            m_status = Failure(staged.shownPath, "replacing the file", errno, Exists(staged.target));
            for (size_t j = 0; j < i; ++j)
            {
                const std::string& target = m_staged[j].target;
                if (!backups[j].empty())
                {
                    if (::rename(backups[j].c_str(), target.c_str()) == 0)
                        backups[j].clear();
                }
                else
                {
                    ::unlink(target.c_str());  // it did not exist before this commit
                }
            }
            removeBackups();
            m_staged.erase(m_staged.begin(), m_staged.begin() + static_cast<std::ptrdiff_t>(i));
            RemoveTemporaries();
            return m_status;
        }
    }
    removeBackups();
    m_staged.clear();
    return m_status;
}
