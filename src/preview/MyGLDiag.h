// The sphere viewer: a dialog holding one sphere view of the map in SharedFloatImage. The opener fills the slot
// before it builds the dialog and empties it after the modal run.
#pragma once

#include <wx/dialog.h>

class GLCanvas;

class MyGLDiag : public wxDialog
{
public:
    MyGLDiag(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxSize(500, 500), long style = wxDEFAULT_DIALOG_STYLE,
             const wxString& name = "View Pano");

    GLCanvas* m_view = nullptr;

private:
    void OnPaint(wxPaintEvent& event);
    void CloseOnEvent(wxCommandEvent& event);

    wxDECLARE_EVENT_TABLE();
};
