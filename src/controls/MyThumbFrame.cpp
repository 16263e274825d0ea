/*
 * Shows a thumbnail picture and, unless m_locked is nonzero, two outline rectangles from
 * ThumbCropMarks around the point last left-clicked. A left press stores the click position as
 * that centre only when unlocked, and always passes the press to the parent. Draw records the
 * client size in m_panelWidth and m_panelHeight on every paint.
 */
#include "controls/MyThumbFrame.h"

#include <wx/dc.h>

#include "controls/EventPassing.h"
#include "controls/FullViewRules.h"

wxBEGIN_EVENT_TABLE(MyThumbFrame, MyDrawnControl)
    EVT_LEFT_DOWN(MyThumbFrame::OnLeftDown)
wxEND_EVENT_TABLE()

MyThumbFrame::MyThumbFrame(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos,
                           const wxSize& size, long style, const wxValidator& validator, const wxString& name)
    : m_picture(bitmap)
{
    SetBitmapSize(bitmap);
    Create(parent, id, pos, size, style, validator, name);
}

void MyThumbFrame::Draw(wxDC& dc)
{
    const wxSize size = GetClientSize();
    m_panelWidth = size.x;
    m_panelHeight = size.y;
    MyDrawnControl::Draw(dc);
    // The picture and marks stay inside the client area, and the clip is removed on scope exit,
    // including at the early return.
    wxDCClipper clip(dc, 0, 0, size.x, size.y);
    DrawPicture(dc, m_picture, 0, 0, false);
    if (m_locked != 0)
        return;
    const ThumbMarks marks = ThumbCropMarks(m_centreX, m_centreY, m_cropSize, m_scaleX, m_scaleY);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    // A transparent brush and a 2-pixel light grey pen draw both rectangles as outlines only.
    dc.SetPen(wxPen(wxColour(200, 200, 200), 2, wxPENSTYLE_SOLID));
    dc.DrawRectangle(marks.crop.x, marks.crop.y, marks.crop.width, marks.crop.height);
    dc.DrawRectangle(marks.mark.x, marks.mark.y, marks.mark.width, marks.mark.height);
}

void MyThumbFrame::OnLeftDown(wxMouseEvent& event)
{
    if (m_locked == 0)
    {
        // No repaint is requested here, so the marks move at the next paint.
        m_centreX = event.GetX();
        m_centreY = event.GetY();
    }
    ::PassEventToParent(event);
}
