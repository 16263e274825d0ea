// An on/off switch drawn like ApplyButton: its mouse-over picture doubles as the on look. The owner's click
// handler flips its own value and writes it to m_latched; while latched, leaving the switch keeps the on look.
// Code that changes a switch without a click calls SetLit.
#pragma once

#include "controls/HoverPictureButton.h"

class ApplySwitchButton : public HoverPictureButton
{
public:
    ApplySwitchButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmapNormal, const wxBitmap& bitmapHover,
                      int propagate, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                      long style = wxBORDER_NONE, const wxValidator& validator = wxDefaultValidator,
                      const wxString& name = wxControlNameStr);

    // Latches the switch on or off with the matching look, as code that changes it without a click must.
    void SetLit(bool lit);

    // m_bitmapNormal is the off look, m_bitmapHover the hover and on look.
    int m_altDown = 0;        // Alt held in the last mouse event; recorded only with m_propagate 1
    int m_propagate = 0;      // 1: mouse events also reach the parent chain
    int m_latched = 0;

private:
    void OnMouse(wxMouseEvent& event);

    wxDECLARE_EVENT_TABLE();
};
