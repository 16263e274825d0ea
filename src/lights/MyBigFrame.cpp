/*
 * Paints the panorama preview and records placing-mode mouse events for the main window. Draw uses
 * either a one-off look left by OnMouse or the normal look, in which PreviewShowsShift decides
 * whether the picture is drawn as wrapped copies with dotted centre guides and solid shifted
 * guides. OnMouse stores the click position and state, moves the current dot, sets the one-off
 * look, repaints at once and then passes the event on. ViewShift and DrawnShift turn the stored
 * shift and north offset into MapViewShift values.
 */
#include "lights/MyBigFrame.h"

#include <wx/dc.h>

#include "skin/Skin.h"
#include "controls/EventPassing.h"
#include "lights/BigPreviewRules.h"

wxBEGIN_EVENT_TABLE(MyBigFrame, MyDrawnControl)
    EVT_MOUSE_EVENTS(MyBigFrame::OnMouse)
wxEND_EVENT_TABLE()

MyBigFrame::MyBigFrame(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos,
                       const wxSize& size, long style, const wxValidator& validator, const wxString& name)
    : m_picture(bitmap)
{
    SetBitmapSize(bitmap);
    Create(parent, id, pos, size, style, validator, name);
    // The main window reads every press from the mouse events passed on; a click would be a second report.
    SetClickDelivery(false);
    SetBackgroundColour(g_skinColours.Cbg);
}

void MyBigFrame::Draw(wxDC& dc)
{
    MyDrawnControl::Draw(dc);
    const wxSize size = GetClientSize();
    // The look is read and reset before painting, so it holds for this one paint; the next paint
    // returns to the normal look.
    const ClickLook look = m_clickLook;
    m_clickLook = ClickLook::None;
    if (look != ClickLook::None)
    {
        DrawPicture(dc, size, true);
        DrawDots(dc, size, look == ClickLook::Dimmed);
        return;
    }

    const bool shifted = PreviewShowsShift(m_shownMap, m_shiftU, m_shiftV, m_northOffset);
    DrawPicture(dc, size, shifted);
    if (shifted)
    {
        const PreviewGuides guides = PreviewGuidesOf(m_shiftU, m_shiftV, size.x, size.y);
        const wxColour grey(200, 200, 200);
        dc.SetPen(wxPen(grey, 1, wxPENSTYLE_DOT));
        dc.DrawLine(guides.centreX, 0, guides.centreX, size.y);
        dc.DrawLine(0, guides.centreY, size.x, guides.centreY);
        dc.SetPen(wxPen(grey, 1, wxPENSTYLE_SOLID));
        dc.DrawLine(guides.shiftedX, 0, guides.shiftedX, size.y);
        dc.DrawLine(0, guides.shiftedY, size.x, guides.shiftedY);
    }
    if (m_markersHidden == 0)
        DrawDots(dc, size, false);
}

MapViewShift MyBigFrame::ViewShift() const
{
    // m_northOffset holds North / 180 and LightShiftU divides by 180 again, so it is multiplied
    // back here: an offset of 0.5 passes 90 and gives a u shift of m_shiftU + 0.5.
    return MapViewShiftOf(m_shiftU, m_shiftV, m_northOffset * 180.0);
}

MapViewShift MyBigFrame::DrawnShift() const
{
    // A shown map of 0 gives a zero shift without measuring the window.
    if (m_shownMap == 0)
        return {};
    const wxSize size = GetClientSize();
    return DrawnViewShift(PreviewWrapOf(m_shiftU, m_northOffset, m_shiftV, size.x, size.y), size.x, size.y);
}

void MyBigFrame::DrawPicture(wxDC& dc, const wxSize& size, bool shifted) const
{
    if (!m_picture.IsOk())
        return;
    if (!shifted)
    {
        dc.DrawBitmap(m_picture, 0, 0, false);
        return;
    }
    const PreviewWrap wrap = PreviewWrapOf(m_shiftU, m_northOffset, m_shiftV, size.x, size.y);
    // The bitmap is drawn once at each point PreviewCopies returns for this wrap.
    for (const PreviewPoint& copy : PreviewCopies(wrap, size.x, size.y))
        dc.DrawBitmap(m_picture, copy.x, copy.y, false);
}

void MyBigFrame::DrawDots(wxDC& dc, const wxSize& size, bool dimmed) const
{
    dc.SetPen(wxPen(*wxBLACK, 2, wxPENSTYLE_SOLID));
    for (int i = 0; i < MarkerCount(); ++i)
    {
        const auto k = static_cast<size_t>(i);
        const wxColour colour(static_cast<unsigned char>(PreviewDotChannel(markerRed[k], dimmed)),
                              static_cast<unsigned char>(PreviewDotChannel(markerGreen[k], dimmed)),
                              static_cast<unsigned char>(PreviewDotChannel(markerBlue[k], dimmed)));
        dc.SetBrush(wxBrush(colour, wxBRUSHSTYLE_SOLID));
        const PreviewPoint centre = PreviewDotCentre(markerU[k], markerV[k], size.x, size.y);
        // A 12-pixel circle centred on the dot's pixel, outlined by the 2-pixel black pen.
        dc.DrawEllipse(centre.x - 6, centre.y - 6, 12, 12);
    }
}

void MyBigFrame::OnMouse(wxMouseEvent& event)
{
    // Reset on every event, so outside click mode the main window reads 0.
    m_clickState = 0.0;
    if (m_clickMode == 1)
    {
        const wxSize size = GetClientSize();
        const double x = event.GetX();
        const double y = event.GetY();
        const bool release = event.GetEventType() == wxEVT_LEFT_UP;
        // Press and double-click events count as held, as well as any event with the left button
        // down.
        const bool leftHeld = event.LeftIsDown() || event.GetEventType() == wxEVT_LEFT_DOWN ||
                              event.GetEventType() == wxEVT_LEFT_DCLICK;
        // Inclusive bounds, unlike InsidePreview's strict ones: a point on the edge still moves
        // the dot, while the main window's own test may leave it out.
        const bool inside = x >= 0.0 && y >= 0.0 && x <= size.x && y <= size.y;
        // A release is recorded wherever it happens, inside the view or not.
        if (release || (leftHeld && inside))
        {
            m_clickX = x;
            m_clickY = y;
            if (IsMarker(m_currentMarker) && size.x > 0 && size.y > 0)
            {
                const auto k = static_cast<size_t>(m_currentMarker);
                // Fractions of the view, narrowed through float: x 300 in a 600-pixel-wide view
                // gives u 0.5.
                markerU[k] = static_cast<float>(x / size.x);
                markerV[k] = static_cast<float>(y / size.y);
            }
            m_clickState = release ? 2.0 : 1.0;
        }
        else if (leftHeld)
        {
            // Dragged out of the picture: the mouse lets go of the dot, which stays where it last was.
            m_clickState = 1.0;
            // With click mode 0, later events skip this block until the mode is set to 1 again.
            m_clickMode = 0;
        }
        m_clickLook = release ? ClickLook::Full : ClickLook::Dimmed;
        // Update paints at once, so the one-off look is used before another event can change it.
        Refresh(false);
        Update();
    }
    // Every event, the release included, goes on to the main window's mouse handler.
    ::PassEventToParent(event);
}
