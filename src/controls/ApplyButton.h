// The program's push button: one skin picture normally, its mouse-over twin under the pointer, and in mode 3 a
// map-projection icon on top. Owners bind wxEVT_BUTTON with its id and may read the Alt and Ctrl state of the
// click in their handler to choose a variant of the command.
#pragma once

#include "controls/HoverPictureButton.h"

class ApplyButton : public HoverPictureButton
{
public:
    ApplyButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmapNormal, const wxBitmap& bitmapHover,
                int mode, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxBORDER_NONE, const wxValidator& validator = wxDefaultValidator,
                const wxString& name = wxControlNameStr);

    void Draw(wxDC& dc) override;

    int m_altDown = 0;       // Alt held in the last mouse event received
    int m_ctrlDown = 0;      // Ctrl held in the last mouse event received
    int m_overlayIcon = -1;  // mode 3: 0 sphere, 1 cylinder, 2 angular, 3 rectangle; anything else none
    int m_mode = 0;          // 0 plain; 1 mouse events also reach the parent chain; 3 overlay icon

private:
    void OnMouse(wxMouseEvent& event);

    wxDECLARE_EVENT_TABLE();
};
