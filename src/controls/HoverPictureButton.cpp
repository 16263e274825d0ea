/*
 * Draws the hover or the normal picture over the base control's drawing, and switches m_hover
 * between 0 and 1 as the pointer enters and leaves.
 */
#include "controls/HoverPictureButton.h"

#include <wx/dc.h>

HoverPictureButton::HoverPictureButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmapNormal,
                                       const wxBitmap& bitmapHover, const wxPoint& pos, const wxSize& size,
                                       long style, const wxValidator& validator, const wxString& name)
    : m_bitmapNormal(bitmapNormal), m_bitmapHover(bitmapHover)
{
    SetBitmapSize(bitmapNormal);
    Create(parent, id, pos, size, style, validator, name);
    PressedByKeys();
}

void HoverPictureButton::Draw(wxDC& dc)
{
    MyDrawnControl::Draw(dc);
    // Any m_hover value other than 1 shows the normal picture.
    const wxBitmap& bitmap = m_hover == 1 ? m_bitmapHover : m_bitmapNormal;
    DrawPicture(dc, bitmap, 0, 0, true);
}

void HoverPictureButton::FollowPointer(const wxMouseEvent& event, bool keepLitOnLeave)
{
    // Refreshes only on an actual change, so repeated motion events do not repaint.
    if (StartsHover(event) && m_hover == 0)
    {
        m_hover = 1;
        Refresh();
    }
    if (event.GetEventType() == wxEVT_LEAVE_WINDOW && !keepLitOnLeave && m_hover == 1)
    {
        m_hover = 0;
        Refresh();
    }
}
