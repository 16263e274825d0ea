/*
 * Follows the pointer for the hover look and tells the base whether the switch is latched, so
 * leaving keeps the on look; with m_propagate 1 it records Alt and passes mouse events to the
 * parents.
 */
#include "controls/ApplySwitchButton.h"

wxBEGIN_EVENT_TABLE(ApplySwitchButton, HoverPictureButton)
    EVT_MOUSE_EVENTS(ApplySwitchButton::OnMouse)
wxEND_EVENT_TABLE()

ApplySwitchButton::ApplySwitchButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmapNormal,
                                     const wxBitmap& bitmapHover, int propagate, const wxPoint& pos,
                                     const wxSize& size, long style, const wxValidator& validator,
                                     const wxString& name)
    : HoverPictureButton(parent, id, bitmapNormal, bitmapHover, pos, size, style, validator, name),
      m_propagate(propagate)
{
}

void ApplySwitchButton::SetLit(bool lit)
{
    // The hover flag is set with the latch so the picture matches before any mouse event, and
    // Refresh repaints it.
    m_latched = lit ? 1 : 0;
    m_hover = lit ? 1 : 0;
    Refresh();
}

void ApplySwitchButton::OnMouse(wxMouseEvent& event)
{
    FollowPointer(event, m_latched == 1);
    if (m_propagate == 1)
    {
        m_altDown = event.AltDown() ? 1 : 0;
        event.ResumePropagation(wxEVENT_PROPAGATE_MAX);
    }
    event.Skip();
}
