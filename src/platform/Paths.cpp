/*
 * Path helpers built on one separator: joining, the program folder, file checks through stat, and
 * comparison of places. ComparablePath resolves with realpath and falls back to TidyPath's purely
 * textual tidying for paths that do not exist. IsInsideFolder compares two comparable paths.
 * NameInsideFolder and PathInsideFolder use TidyPath alone, so that an untrusted name is judged by
 * its text before it is joined to a folder.
 */
#include "platform/Paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include <wx/filename.h>
#include <wx/stdpaths.h>

const wxString g_pathSeparator = "/";

wxString JoinPath(const wxString& folder, const wxString& name)
{
    if (folder.empty())
        return name;
    if (folder.EndsWith(g_pathSeparator))
        return folder + name;
    return folder + g_pathSeparator + name;
}

wxString ProgramFolder()
{
    // Only a set, non-empty variable overrides; otherwise the executable's own folder is used.
    if (const char* overridden = std::getenv("TESSARO_PROGRAM_DIR"); overridden && *overridden)
        return wxString::FromUTF8(overridden);
    return wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath();
}

bool IsRegularFile(const wxString& path)
{
    struct stat info {};
    // stat follows links, so a link to a regular file counts and a dangling one does not.
    return !path.empty() && ::stat(path.utf8_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsFileLargerThan(const wxString& path, long long maxBytes)
{
    struct stat info {};
    return !path.empty() && ::stat(path.utf8_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > maxBytes;
}

bool IsReadOnlyFile(const wxString& path)
{
    struct stat info {};
    if (path.empty() || ::stat(path.utf8_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // On a read-only disk nothing replaces the file, whoever agrees: there is nothing to ask, and the write says
    // why it cannot.
    if (::access(path.utf8_str(), W_OK) != 0 && errno == EROFS)
        return false;
    // No write bit at all: the user's own "read-only", which the superuser's access() would not report.
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.utf8_str(), W_OK) != 0;
}

wxString FolderOf(const wxString& path)
{
    // For "/x" the slash is at 0 and the result is empty, the same as for a name with no slash.
    const size_t slash = path.find_last_of(g_pathSeparator);
    return slash == wxString::npos ? wxString() : path.substr(0, slash);
}

namespace {

wxString TidyPath(const wxString& path)
{
    const bool absolute = path.StartsWith(g_pathSeparator);
    std::vector<wxString> parts;
    size_t start = 0;
    // The `<=` lets the text after the last separator be read as a part; a trailing separator
    // gives an empty part, which is skipped.
    while (start <= path.length())
    {
        size_t end = path.find(g_pathSeparator, start);
        if (end == wxString::npos)
            end = path.length();
        const wxString part = path.substr(start, end - start);
        if (part == "..")
        {
            // A ".." drops the part before it. For a relative path with nothing left to drop it is
            // kept, so "a/../../b" becomes "../b"; at the root it is dropped, so "/../b" becomes
            // "/b".
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part);
        }
        else if (!part.empty() && part != ".")
            parts.push_back(part);
        start = end + 1;
    }
    wxString tidy = absolute ? g_pathSeparator : wxString();
    for (size_t i = 0; i < parts.size(); ++i)
        tidy += (i > 0 ? g_pathSeparator : wxString()) + parts[i];
    // A path that cancels out, such as "a/..", becomes ".".
    return tidy.empty() ? wxString(".") : tidy;
}

}  // namespace

wxString ComparablePath(const wxString& path)
{
    if (path.empty())
        return path;
    char resolved[PATH_MAX];
    // realpath only succeeds for a place that exists; otherwise links stay unresolved.
    if (::realpath(path.utf8_str(), resolved))
        return wxString::FromUTF8(resolved);
    return TidyPath(path);
}

bool IsInsideFolder(const wxString& path, const wxString& folder)
{
    if (path.empty() || folder.empty())
        return false;
    const wxString real = ComparablePath(path);
    wxString base = ComparablePath(folder);
    // The added separator keeps "/a/bc" out of "/a/b", and the length test excludes the folder
    // itself.
    if (!base.EndsWith(g_pathSeparator))
        base += g_pathSeparator;
    return real.length() > base.length() && real.StartsWith(base);
}

wxString NameInsideFolder(const wxString& name)
{
    if (name.empty() || name.StartsWith(g_pathSeparator))
        return wxString();
    const wxString tidy = TidyPath(name);
    if (tidy == "." || tidy == ".." || tidy.StartsWith(".." + g_pathSeparator))
        return wxString();
    return tidy;
}

wxString PathInsideFolder(const wxString& folder, const wxString& name)
{
    const wxString inside = NameInsideFolder(name);
    return inside.empty() ? wxString() : JoinPath(folder, inside);
}
