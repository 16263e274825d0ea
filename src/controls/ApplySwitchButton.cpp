#include "controls/ApplySwitchButton.h"

#include <wx/dc.h>

wxBEGIN_EVENT_TABLE(ApplySwitchButton, MyDrawnControl)
    EVT_MOUSE_EVENTS(ApplySwitchButton::OnMouse)
wxEND_EVENT_TABLE()

ApplySwitchButton::ApplySwitchButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmapNormal,
                                     const wxBitmap& bitmapHover, int propagate, const wxPoint& pos,
                                     const wxSize& size, long style, const wxValidator& validator,
                                     const wxString& name)
    : m_bitmapNormal(bitmapNormal), m_bitmapHover(bitmapHover), m_propagate(propagate)
{
    SetBitmapSize(bitmapNormal);
    Create(parent, id, pos, size, style, validator, name);
}

void ApplySwitchButton::Draw(wxDC& dc)
{
    MyDrawnControl::Draw(dc);
    const wxBitmap& bitmap = m_hover == 1 ? m_bitmapHover : m_bitmapNormal;
    DrawPicture(dc, bitmap, 0, 0, true);
}

void ApplySwitchButton::SetLit(bool lit)
{
    m_latched = lit ? 1 : 0;
    m_hover = lit ? 1 : 0;
    Refresh();
}

void ApplySwitchButton::OnMouse(wxMouseEvent& event)
{
    if (StartsHover(event) && m_hover == 0)
    {
        m_hover = 1;
        Refresh();
    }
    if (event.GetEventType() == wxEVT_LEAVE_WINDOW && m_latched != 1 && m_hover == 1)
    {
        m_hover = 0;
        Refresh();
    }
    if (m_propagate == 1)
    {
        m_altDown = event.AltDown() ? 1 : 0;
        event.ResumePropagation(wxEVENT_PROPAGATE_MAX);
    }
    event.Skip();
}
