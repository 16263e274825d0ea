// Saving the open set: the questions the Save commands ask, replaceable so that tests can answer them.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <wx/string.h>

class wxWindow;

// Asks for the file to save the set as, starting in `folder` with `name` proposed: the path chosen, or nothing
// when cancelled.
using SaveSetChooser =
    std::function<std::optional<wxString>(wxWindow* parent, const wxString& folder, const wxString& name)>;
// The save dialog: "Save Vexa as...", filtered to set description files.
std::optional<wxString> ChooseSaveSetWithDialog(wxWindow* parent, const wxString& folder, const wxString& name);
extern SaveSetChooser g_saveSetChooser;

// Asks whether an existing file may be replaced: true for yes.
using ReplaceQuestion = std::function<bool(wxWindow* parent, const wxString& path)>;
extern ReplaceQuestion g_askReplaceSet;
// Asks whether a file the user may not write (made read-only) may be replaced: true for yes.
extern ReplaceQuestion g_askReplaceReadOnlySet;
// That question: the file named whole, and what the write will leave read-only. Save replaces a link leading out
// of the set's folder with a file of its own, which the user may write, and leaves the file it led to as it was;
// a file it replaces in place keeps its mode, so it stays read-only unless only its owner (another user) kept
// the user from writing it.
wxString ReadOnlyReplaceMessage(const wxString& path);

// Asks whether the set may be saved as `path`, given files it names: true for yes.
using SetFilesQuestion =
    std::function<bool(wxWindow* parent, const wxString& path, const std::vector<wxString>& files)>;
// Asks whether the set may be saved as `path`, away from the pictures it names (`files`, as the set names them).
extern SetFilesQuestion g_askSaveAwayFromPictures;
wxString AwayFromPicturesMessage(const wxString& path, const std::vector<wxString>& left);
// The pictures `named` (names as a set file holds them) that lie in `imageFolder` but not in `newFolder`: what a
// description saved in `newFolder` would no longer show.
std::vector<wxString> PicturesLeftBehind(const std::vector<wxString>& named, const wxString& imageFolder,
                                         const wxString& newFolder);
// Asks whether the set's own file, changed on disk since it was read or saved, may be overwritten: true for yes.
extern ReplaceQuestion g_askOverwriteChangedSet;

// The path with ".vxl" added when its file name has no extension, as a save dialog filtered to set files
// would do; any other extension is the user's choice and stays.
wxString WithSetExtension(const wxString& path);

// Asks whether the set may be saved as the new file `path` in a folder that holds other set files of its kind
// (`files`, by name), of which the browser lists only one: true for yes.
extern SetFilesQuestion g_askSaveBesideOtherSet;
// That question: which files the folder holds, which one the browser lists with the new one saved and which it
// then shows only while open in the editor; and that Duplicate copies a set into a folder of its own.
wxString BesideOtherSetMessage(const wxString& path, const std::vector<wxString>& others);

// Asks whether Save As may write through the link `path` into the file it leads to, `target`: true for yes.
using LinkQuestion = std::function<bool(wxWindow* parent, const wxString& path, const wxString& target)>;
extern LinkQuestion g_askSaveThroughLink;
// That question: that the name is a link and where it leads, and what saving does to that file (makes it, or
// replaces it, and what of it stays read-only).
wxString SaveThroughLinkMessage(const wxString& path, const wxString& target);
