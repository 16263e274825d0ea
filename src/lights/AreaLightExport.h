// The questions the area-light export asks, replaceable so that tests can answer it.
#pragma once

#include <functional>
#include <optional>

#include <wx/string.h>

class wxWindow;

// Asks where to write the area-light objects, starting in `folder`: the path chosen, or nothing when cancelled.
using AreaLightsChooser = std::function<std::optional<wxString>(wxWindow* parent, const wxString& folder)>;
// The save dialog "Save Area Light Objects", filtered to OBJ files; it asks before replacing the OBJ file it names
// (the MTL file and the crops written beside it are asked about by g_askReplaceAreaLightFiles).
std::optional<wxString> ChooseAreaLightsWithDialog(wxWindow* parent, const wxString& folder);
extern AreaLightsChooser g_areaLightsChooser;

// Asks the question (every file it would replace named in it) before the export replaces files beside the chosen
// OBJ file: true for yes.
using AreaLightsReplaceQuestion = std::function<bool(wxWindow* parent, const wxString& question)>;
// The program's own box, which shows a long list of names whole (scrolling) and wraps a long name.
bool AskReplaceAreaLightFilesWithBox(wxWindow* parent, const wxString& question);
extern AreaLightsReplaceQuestion g_askReplaceAreaLightFiles;
