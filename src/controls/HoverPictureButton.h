// What the push button and the on/off switch share: one skin picture normally, its mouse-over twin under the
// pointer, at the picture's size by default.
#pragma once

#include "controls/MyDrawnControl.h"

class HoverPictureButton : public MyDrawnControl
{
public:
    HoverPictureButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmapNormal, const wxBitmap& bitmapHover,
                       const wxPoint& pos, const wxSize& size, long style, const wxValidator& validator,
                       const wxString& name);

    void Draw(wxDC& dc) override;

    wxBitmap m_bitmapNormal;
    wxBitmap m_bitmapHover;
    int m_hover = 0;

protected:
    // Lights the picture when the pointer comes over it and darkens it when the pointer leaves, unless told to
    // keep the light (a switch that is on).
    void FollowPointer(const wxMouseEvent& event, bool keepLitOnLeave = false);
};
