#include "lights/AreaLightExport.h"

#include <wx/filedlg.h>

// Without the chooser's own overwrite question: the export asks once, naming the MTL file and the crops besides
// the chosen one, before it replaces anything.
std::optional<wxString> ChooseAreaLightsWithDialog(wxWindow* parent, const wxString& folder)
{
    wxFileDialog dialog(parent, "Save Area Light Objects", folder, wxString(), "Wavefront OBJ (*.obj)|*.obj;*.obj",
                        wxFD_SAVE);
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    return dialog.GetPath();
}

AreaLightsChooser g_areaLightsChooser = ChooseAreaLightsWithDialog;
