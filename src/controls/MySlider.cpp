/*
 * Turns mouse drags into a value and paints a bar for it. OnMouse maps the pointer's x to a
 * fraction t of m_width and sets m_value = m_min + t * m_range. It records that step's bar and
 * value and forces a paint at once. Draw reuses the recorded bar only while m_value still equals
 * the dragged value; otherwise it recomputes the bar from m_value and the current size. m_width
 * and m_height are shared, so a drag uses the size from the last paint.
 */
#include "controls/MySlider.h"

#include <wx/dc.h>
#include <wx/textctrl.h>

#include "controls/EventPassing.h"

wxSize SliderSize;

wxBEGIN_EVENT_TABLE(MySlider, MyDrawnControl)
    EVT_MOUSE_EVENTS(MySlider::OnMouse)
wxEND_EVENT_TABLE()

namespace {

// Motion counts only while a button is held; hovering moves nothing.
bool IsDragEvent(const wxMouseEvent& event)
{
    // A double click is no press here: its second click leaves the value alone.
    return (event.GetEventType() == wxEVT_MOTION && event.ButtonIsDown(wxMOUSE_BTN_ANY)) ||
           event.ButtonDown(wxMOUSE_BTN_ANY);
}

}  // namespace

MySlider::MySlider(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos, const wxSize& size,
                   long style, const wxValidator& validator, const wxString& name)
{
    SetBitmapSize(bitmap);
    Create(parent, id, pos, size, style, validator, name);
    // A drag may come before the first paint.
    m_width = GetSize().x;
    m_height = GetSize().y;
}

void MySlider::DrawBar(wxDC& dc, const SliderBar& bar, const SliderColour& colour)
{
    dc.SetClippingRegion(0, 0, m_width, m_height);
    MyDrawnControl::Draw(dc);
    if (bar.drawn)
    {
        dc.SetBrush(wxBrush(wxColour(colour.red, colour.green, colour.blue)));
        dc.SetPen(wxPen(*wxBLACK, 0));
        dc.DrawRectangle(bar.x, bar.y, bar.width, bar.height);
    }
    dc.DestroyClippingRegion();
}

void MySlider::SetBarColour(const wxColour& colour)
{
    m_barRed = colour.Red();
    m_barGreen = colour.Green();
    m_barBlue = colour.Blue();
}

void MySlider::Draw(wxDC& dc)
{
    // A drag sets both values to 0.4; if the owner then writes m_value = 0.7 before the paint,
    // they differ and the bar is recomputed from 0.7. The flag is cleared either way, so a later
    // paint never reuses an old bar.
    const bool dragPaint = m_dragPaintPending && m_dragValue == m_value;
    m_dragPaintPending = false;
    if (dragPaint)
    {
        // The drag bar always has the plain colour, even while Alt is held.
        DrawBar(dc, m_dragBar, SliderColourFor(m_barRed, m_barGreen, m_barBlue, false));
        return;
    }
    m_width = GetSize().x;
    m_height = GetSize().y;
    // A zero range is replaced before the fraction is taken, and it stays 1.0 afterwards.
    if (m_range == 0.0)
        m_range = 1.0;
    const double t = SliderFractionOf(m_value, m_min, m_range);
    DrawBar(dc, SliderBarFor(m_style, m_width, m_height, t),
            SliderColourFor(m_barRed, m_barGreen, m_barBlue, m_altDown == 1));
}

void MySlider::OnMouse(wxMouseEvent& event)
{
    if (!IsDragEvent(event))
    {
        // Cleared before the base turns a release into a click.
        m_altDown = 0;
        event.Skip();
        return;
    }
    m_width = SliderDragWidth(m_width);
    const double t = SliderFractionAt(event.GetX(), m_width);
    // With m_min 10, m_range 90 and t 0.5, the value is 55.
    m_value = m_min + t * m_range;
    m_altDown = event.AltDown() ? 1 : 0;
    // This copy survives the release, which clears m_altDown.
    m_altDrag = m_altDown;
    m_dragBar = SliderBarFor(m_style, m_width, m_height, t);
    m_dragValue = m_value;
    m_dragPaintPending = true;
    Refresh();
    // The paint happens now, before the linked field's handler can move m_value, so Draw finds
    // m_dragValue equal to m_value.
    Update();
    // SetValue (not ChangeValue) so the field's text handler runs now, before the drag goes on.
    if (m_linkedText)
        m_linkedText->SetValue(SliderValueText(m_value));
    ::PassEventToParent(event);
}
