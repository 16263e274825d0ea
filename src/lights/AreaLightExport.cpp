#include "lights/AreaLightExport.h"

#include <wx/filedlg.h>

#include "controls/MessageBox.h"

std::optional<wxString> ChooseAreaLightsWithDialog(wxWindow* parent, const wxString& folder)
{
    wxFileDialog dialog(parent, "Save Area Light Objects", folder, wxString(), "Wavefront OBJ (*.obj)|*.obj;*.obj",
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    return dialog.GetPath();
}

AreaLightsChooser g_areaLightsChooser = ChooseAreaLightsWithDialog;

bool AskReplaceAreaLightFilesWithBox(wxWindow* parent, const wxString& question)
{
    MyMessageDialog box(parent, question, "Save Area Light Objects", wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
    box.SetYesNoLabels("&Replace", "&Don't Export");
    return box.ShowModal() == wxID_YES;
}

AreaLightsReplaceQuestion g_askReplaceAreaLightFiles = AskReplaceAreaLightFilesWithBox;
