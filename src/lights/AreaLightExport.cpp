#include "lights/AreaLightExport.h"

#include <wx/filedlg.h>

std::optional<wxString> ChooseAreaLightsWithDialog(wxWindow* parent, const wxString& folder)
{
    wxFileDialog dialog(parent, "Save Area Light Objects", folder, wxString(), "Wavefront OBJ (*.obj)|*.obj;*.obj",
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    return dialog.GetPath();
}

AreaLightsChooser g_areaLightsChooser = ChooseAreaLightsWithDialog;
