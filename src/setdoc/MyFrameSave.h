// Saving the open set: the questions the Save commands ask, replaceable so that tests can answer them.
#pragma once

#include <functional>
#include <optional>

#include <wx/string.h>

class wxWindow;

// Asks for the file to save the set as, starting in `folder`: the path chosen, or nothing when cancelled.
using SaveSetChooser = std::function<std::optional<wxString>(wxWindow* parent, const wxString& folder)>;
// The save dialog: "Save Vexa as...", filtered to set description files.
std::optional<wxString> ChooseSaveSetWithDialog(wxWindow* parent, const wxString& folder);
extern SaveSetChooser g_saveSetChooser;

// Asks whether an existing file may be replaced: true for yes.
using ReplaceQuestion = std::function<bool(wxWindow* parent, const wxString& path)>;
extern ReplaceQuestion g_askReplaceSet;
// Asks whether a file the user may not write (made read-only) may be replaced: true for yes.
extern ReplaceQuestion g_askReplaceReadOnlySet;
// Asks whether the set's own file, changed on disk since it was read or saved, may be overwritten: true for yes.
extern ReplaceQuestion g_askOverwriteChangedSet;

// The path with ".vxl" added when its file name has no extension, as a save dialog filtered to set files
// would do; any other extension is the user's choice and stays.
wxString WithSetExtension(const wxString& path);
