#include "platform/FolderListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "platform/Paths.h"

std::vector<wxString> ListFolder(const wxString& folder, FolderEntryKind kind, std::vector<std::string>* hidden)
{
    std::vector<wxString> names;
    if (hidden)
        hidden->clear();
    if (folder.empty())
        return names;
    // Read with a buffer of our own rather than opendir's: a collection scan lists a hundred thousand folders
    // side by side, and a fresh 32 KiB buffer for each one kept the allocator growing and trimming its heaps.
    const int fd = ::open(folder.utf8_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return names;
    alignas(dirent64) char buffer[16384];
    for (;;)
    {
        const ssize_t size = ::getdents64(fd, buffer, sizeof buffer);
        if (size <= 0)
            break;
        for (ssize_t offset = 0; offset < size;)
        {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + offset);
            offset += entry->d_reclen;
            if (entry->d_name[0] == '.')  // IsHiddenName on the bytes, without a string made for every entry
            {
                const char* name = entry->d_name;
                if (hidden && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
                    hidden->emplace_back(name);
                continue;
            }
            // The listing itself says what most entries are; only a link (followed) or an entry of a file
            // system that does not say is looked up, so a folder of a hundred thousand sets costs no stat per
            // entry.
            bool isFile = entry->d_type == DT_REG;
            bool isFolder = entry->d_type == DT_DIR;
            if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)
            {
                struct stat info {};
                if (::fstatat(fd, entry->d_name, &info, 0) != 0)
                    continue;
                isFile = S_ISREG(info.st_mode);
                isFolder = S_ISDIR(info.st_mode);
            }
            if (kind == FolderEntryKind::Files ? !isFile : !isFolder)
                continue;
            wxString name = wxString::FromUTF8(entry->d_name);
            if (!name.empty())  // empty when not UTF-8: no path the program builds could name it
                names.push_back(std::move(name));
        }
    }
    ::close(fd);
    std::sort(names.begin(), names.end());
    return names;
}

bool IsExecutableFile(const wxString& path)
{
    struct stat info {};
    return !path.empty() && ::stat(path.utf8_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}
