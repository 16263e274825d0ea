// Where the area-light export writes, asked through a chooser that tests can replace.
#pragma once

#include <functional>
#include <optional>

#include <wx/string.h>

class wxWindow;

// Asks where to write the area-light objects, starting in `folder`: the path chosen, or nothing when cancelled.
using AreaLightsChooser = std::function<std::optional<wxString>(wxWindow* parent, const wxString& folder)>;
// The save dialog "Save Area Light Objects", filtered to OBJ files; it asks before replacing the OBJ file it names
// (the MTL file and the crops written beside it are asked about by g_askReplaceFiles).
std::optional<wxString> ChooseAreaLightsWithDialog(wxWindow* parent, const wxString& folder);
extern AreaLightsChooser g_areaLightsChooser;
