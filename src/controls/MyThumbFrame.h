// The thumbnail panel: a scaled preview of a source image on which the user picks a point; unless locked, it
// marks the square of m_cropSize source pixels around that point. Set creation crops the icon there.
#pragma once

#include <wx/bitmap.h>
#include <wx/validate.h>

#include "controls/MyDrawnControl.h"

class MyThumbFrame : public MyDrawnControl
{
public:
    MyThumbFrame(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE,
                 const wxValidator& validator = wxDefaultValidator, const wxString& name = "button");

    // The preview shown. Setting it does not repaint; Refresh() does.
    void SetBitmapLabel(const wxBitmap& bitmap) { m_picture = bitmap; }
    const wxBitmap& GetBitmapLabel() const { return m_picture; }

    // The preview, and the crop marks unless locked; takes the panel's size into m_panelWidth, m_panelHeight.
    void Draw(wxDC& dc) override;

    double m_centreX = 0.0;  // the picked point, in panel pixels
    double m_centreY = 0.0;
    int m_locked = 0;        // nonzero: presses do not move the point and no marks are drawn
    int m_cropSize = 128;    // side of the crop square in source pixels
    double m_scaleX = 1.0;   // panel pixels per source pixel
    double m_scaleY = 1.0;
    int m_panelWidth = 0;    // the panel's size at the last paint, for turning the point into source pixels
    int m_panelHeight = 0;

private:
    // The owner repaints and crops when it sees the press, so the panel does not repaint itself here.
    void OnLeftDown(wxMouseEvent& event);

    wxBitmap m_picture;

    wxDECLARE_EVENT_TABLE();
};
