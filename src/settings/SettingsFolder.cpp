#include "settings/SettingsFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <wx/filename.h>
#include <wx/log.h>

#include "platform/Paths.h"

namespace {

struct SettingsFolderChoice
{
    wxString programFolder;
    wxString settingsFolder;
};
SettingsFolderChoice g_choice;

wxString Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? wxString::FromUTF8(value) : wxString();
}

}  // namespace

wxString PickSettingsFolder(const wxString& programFolder, bool programFolderWritable,
                            const wxString& xdgConfigHome, const wxString& home)
{
    if (programFolderWritable)
        return programFolder;
    // A relative XDG_CONFIG_HOME is invalid and must be ignored, or the file would follow the working folder.
    if (xdgConfigHome.StartsWith("/"))
        return JoinPath(xdgConfigHome, "tessaro");
    if (!home.empty())
        return JoinPath(JoinPath(home, ".config"), "tessaro");
    return programFolder;
}

bool IsFolderWritable(const wxString& folder)
{
    return wxFileName::IsDirWritable(folder);
}

wxString ChooseSettingsFolder(const wxString& programFolder, const FolderWritableCheck& isWritable)
{
    const wxString folder = PickSettingsFolder(programFolder, isWritable(programFolder),
                                               Environment("XDG_CONFIG_HOME"), Environment("HOME"));
    // A folder that cannot be made shows later as a settings file that cannot be written, which is reported.
    if (folder != programFolder && !wxFileName::DirExists(folder))
        wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
    g_choice = {programFolder, folder};
    return folder;
}

wxString SettingsFolderFor(const wxString& programFolder)
{
    if (!g_choice.settingsFolder.empty() && g_choice.programFolder == programFolder)
        return g_choice.settingsFolder;
    return programFolder;
}

void ForgetSettingsFolderChoice()
{
    g_choice = {};
}

wxString PickDefaultCollectionFolder(const wxString& xdgDataHome, const wxString& home)
{
    // As for the config folder: a relative XDG_DATA_HOME is invalid and ignored.
    wxString data;
    if (xdgDataHome.StartsWith("/"))
        data = xdgDataHome;
    else if (!home.empty())
        data = JoinPath(JoinPath(home, ".local"), "share");
    else
        return wxString();
    return JoinPath(JoinPath(data, "tessaro"), "Collection");
}

wxString DefaultCollectionFolder()
{
    return PickDefaultCollectionFolder(Environment("XDG_DATA_HOME"), Environment("HOME"));
}

wxString MakeFolderWithParents(const wxString& folder)
{
    if (folder.empty())
        return "no folder is named";
    if (wxFileName::DirExists(folder))
        return wxString();
    errno = 0;
    // The toolkit would log its own failure; the caller tells the user once, in the window.
    wxLogNull quiet;
    if (wxFileName::Mkdir(folder, 0777, wxPATH_MKDIR_FULL) && wxFileName::DirExists(folder))
        return wxString();
    const int error = errno;
    if (wxFileName::Exists(folder))
        return "a file of that name is in the way";
    return error != 0 ? wxString::FromUTF8(std::strerror(error)) : wxString("the folder could not be made");
}
