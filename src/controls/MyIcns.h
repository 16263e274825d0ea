// An icon button with a caption to its right; the caption lights up while the pointer rests on the control.
// The caption colours are copied from the skin when the control is built.
#pragma once

#include "controls/MyDrawnControl.h"

class wxStaticText;

class MyIcns : public MyDrawnControl
{
public:
    MyIcns(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxString& caption,
           const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE,
           const wxValidator& validator = wxDefaultValidator, const wxString& name = wxControlNameStr);

    void Draw(wxDC& dc) override;

    int m_hover = 0;
    wxColour m_captionHoverColour;
    wxColour m_captionColour;
    wxColour m_captionBackground;
    wxStaticText* m_caption = nullptr;

private:
    void OnMouse(wxMouseEvent& event);

    wxBitmap m_bitmap;

    wxDECLARE_EVENT_TABLE();
};
