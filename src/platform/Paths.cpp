#include "platform/Paths.h"

#include <sys/stat.h>

#include <cstdlib>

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
    if (const char* overridden = std::getenv("TESSARO_PROGRAM_DIR"); overridden && *overridden)
        return wxString::FromUTF8(overridden);
    return wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath();
}

bool IsRegularFile(const wxString& path)
{
    struct stat info {};
    return !path.empty() && ::stat(path.utf8_str(), &info) == 0 && S_ISREG(info.st_mode);
}

wxString FolderOf(const wxString& path)
{
    const size_t slash = path.find_last_of(g_pathSeparator);
    return slash == wxString::npos ? wxString() : path.substr(0, slash);
}
