// A check box drawn from the skin with a caption to its right. It never changes its own state: the owner's
// click handler changes the value it keeps, writes it to m_state and refreshes the box. Set m_style right after
// construction.
#pragma once

#include "controls/MyDrawnControl.h"

class wxStaticText;

class MyCheckbox : public MyDrawnControl
{
public:
    // The bitmap only sizes the control; the pictures drawn come from the skin.
    MyCheckbox(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxString& caption,
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
               long style = wxBORDER_NONE, const wxValidator& validator = wxDefaultValidator,
               const wxString& name = wxControlNameStr);

    void Draw(wxDC& dc) override;

    int m_hover = 0;
    wxStaticText* m_caption = nullptr;
    int m_style = 0;  // 0 two-state, 1 three-state, 2 push-button look
    int m_state = 0;  // style 0: 1 on; style 1: 0 off, 1 positive, 2 negative
    wxColour m_captionColour;
    wxColour m_captionHoverColour;
    wxColour m_captionBackground;

private:
    void OnMouse(wxMouseEvent& event);

    wxDECLARE_EVENT_TABLE();
};
