#include "platform/FolderListing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/Paths.h"

std::vector<wxString> ListFolder(const wxString& folder, FolderEntryKind kind)
{
    std::vector<wxString> names;
    if (folder.empty())
        return names;
    DIR* dir = ::opendir(folder.utf8_str());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir))
    {
        if (entry->d_name[0] == '.')
            continue;
        const wxString name = wxString::FromUTF8(entry->d_name);
        if (name.empty())
            continue;  // not UTF-8: no path the program builds could name it
        // The listing itself says what most entries are; only a link (followed) or an entry of a file system
        // that does not say is looked up, so a folder of a hundred thousand sets costs no stat per entry.
        bool isFile = entry->d_type == DT_REG;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)
        {
            struct stat info {};
            if (::stat(JoinPath(folder, name).utf8_str(), &info) != 0)
                continue;
            isFile = S_ISREG(info.st_mode);
            isFolder = S_ISDIR(info.st_mode);
        }
        if (kind == FolderEntryKind::Files ? isFile : isFolder)
            names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

bool IsExecutableFile(const wxString& path)
{
    struct stat info {};
    return !path.empty() && ::stat(path.utf8_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}
