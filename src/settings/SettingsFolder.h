// Where tS.ini lives: in the program folder when the program may write there, otherwise in the user's
// configuration folder. Start-up chooses once; the settings file's path follows that choice from then on.
#pragma once

#include <functional>

#include <wx/string.h>

// The folder for the settings file. A writable program folder keeps it; otherwise the program's sub-folder of
// $XDG_CONFIG_HOME (when that is an absolute path) or of ~/.config. Without a home either, the program folder.
wxString PickSettingsFolder(const wxString& programFolder, bool programFolderWritable,
                            const wxString& xdgConfigHome, const wxString& home);

using FolderWritableCheck = std::function<bool(const wxString& folder)>;

// Whether the program may write files into a folder.
bool IsFolderWritable(const wxString& folder);

// Picks the settings folder of a program folder from the environment, creates it when it is the fallback, and
// keeps the choice for SettingsFolderFor. Returns the folder.
wxString ChooseSettingsFolder(const wxString& programFolder, const FolderWritableCheck& isWritable);

// The chosen settings folder when start-up chose one for this program folder, else the program folder itself.
wxString SettingsFolderFor(const wxString& programFolder);

// Drops the choice (tests that start the program more than once).
void ForgetSettingsFolderChoice();

// The collection folder offered to a user who has none yet: "tessaro/Collection" in the user's data folder,
// $XDG_DATA_HOME when that is an absolute path, else ~/.local/share. Empty without a home either.
wxString PickDefaultCollectionFolder(const wxString& xdgDataHome, const wxString& home);

// The same from this process's environment.
wxString DefaultCollectionFolder();

// Makes a folder and the folders above it that are missing. Empty when the folder exists afterwards, else why
// not, in words for the user.
wxString MakeFolderWithParents(const wxString& folder);
