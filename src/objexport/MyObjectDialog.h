// "Object Map": the current map shown as a textured dome over a ground disc, shaped by four sliders, and written
// as an OBJ file with its MTL beside the set's images.
#pragma once

#include <functional>
#include <vector>

#include <wx/dialog.h>

#include "objexport/DomeObjectCore.h"

class ApplyButton;
class GLOBJCanvas;
class MySlider;
class wxTextCtrl;

class MyObjectDialog : public wxDialog
{
public:
    MyObjectDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxSize(800, 500), long style = wxDEFAULT_DIALOG_STYLE,
                   const wxString& name = "Obj");

    int m_result = 0;       // 1 once both files are written
    wxString m_folder;      // where the files go (the set's image folder)
    wxString m_objectName;  // the OBJ file's name, as the name field holds it; after an export the name written
    wxString m_imageName;   // the map picture the materials name, relative to the folder
    std::vector<SetOwnFile> m_setFiles;  // the set's description and pictures: never written over

    // Tells the user that the files could not be written; when empty, a message box.
    std::function<void(const wxString& message)> m_showWriteFailure;

    GLOBJCanvas* m_objectView = nullptr;
    wxTextCtrl* m_slideHorizonField = nullptr;
    wxTextCtrl* m_bulgeGroundField = nullptr;
    wxTextCtrl* m_perspScaleField = nullptr;
    wxTextCtrl* m_viewHeightField = nullptr;
    MySlider* m_slideHorizonSlider = nullptr;
    MySlider* m_bulgeGroundSlider = nullptr;
    MySlider* m_viewHeightSlider = nullptr;
    MySlider* m_perspScaleSlider = nullptr;
    wxTextCtrl* m_objectNameField = nullptr;
    ApplyButton* m_exportButton = nullptr;
    ApplyButton* m_cancelButton = nullptr;

    // Writes the OBJ and MTL files both or neither; on success m_result is 1 and the dialog closes, on failure
    // the user is told, m_result stays 0 and the dialog stays open. A name other programs would split or one of
    // the set's own files is refused with a message; files that stand are replaced only when the user says so.
    void ExportMapAsObject(wxCommandEvent& event);

private:
    void OnCancel(wxCommandEvent& event);
    void OnSlideHorizonSlider(wxCommandEvent& event);
    void OnBulgeGroundSlider(wxCommandEvent& event);
    void OnViewHeightSlider(wxCommandEvent& event);
    void OnPerspScaleSlider(wxCommandEvent& event);
    void OnParamText(wxCommandEvent& event);
    void OnNameText(wxCommandEvent& event);
    void OnPaint(wxPaintEvent& event);

    // A released slider: its value into the view parameter, then into its field cut to `keep` characters, whose
    // text handler reads it back, so parameter, slider and field end up holding the number as shown.
    void SliderReleased(MySlider* slider, double& parameter, wxTextCtrl* field, size_t keep);
    void ShowWriteFailure(const wxString& message);

    wxDECLARE_EVENT_TABLE();
};
