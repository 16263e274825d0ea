/*
 * Draws the push button through its hover-picture base, adding the chosen projection icon in mode
 * 3; its mouse handler records Alt and Ctrl, lets the base follow the pointer, and in mode 1
 * passes the event on to the parents.
 */
#include "controls/ApplyButton.h"

#include <wx/dc.h>

#include "skin/Skin.h"

wxBEGIN_EVENT_TABLE(ApplyButton, HoverPictureButton)
    EVT_MOUSE_EVENTS(ApplyButton::OnMouse)
wxEND_EVENT_TABLE()

namespace {

// Maps m_overlayIcon to its skin picture; any value outside 0 to 3 gives null, so Draw adds
// nothing.
const wxBitmap* OverlayIconPicture(int icon)
{
    switch (icon)
    {
    case 0: return &g_skinBitmaps.map_sphere;
    case 1: return &g_skinBitmaps.map_cyl;
    case 2: return &g_skinBitmaps.map_ang;
    case 3: return &g_skinBitmaps.map_rect;
    default: return nullptr;
    }
}

}  // namespace

ApplyButton::ApplyButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmapNormal, const wxBitmap& bitmapHover,
                         int mode, const wxPoint& pos, const wxSize& size, long style, const wxValidator& validator,
                         const wxString& name)
    : HoverPictureButton(parent, id, bitmapNormal, bitmapHover, pos, size, style, validator, name), m_mode(mode)
{
}

void ApplyButton::Draw(wxDC& dc)
{
    HoverPictureButton::Draw(dc);
    // The icon goes over the base picture at (4, 12), with its mask.
    if (m_mode == 3)
        if (const wxBitmap* icon = OverlayIconPicture(m_overlayIcon))
            DrawPicture(dc, *icon, 4, 12, true);
}

void ApplyButton::OnMouse(wxMouseEvent& event)
{
    // Recorded before the base turns the release into a click, so the owner's handler sees the click's keys.
    m_altDown = event.AltDown() ? 1 : 0;
    m_ctrlDown = event.ControlDown() ? 1 : 0;
    FollowPointer(event);
    event.Skip();
    // Mouse events do not climb to parents by default, so this, together with Skip, lets the
    // parent chain's handlers see them too.
    if (m_mode == 1)
        event.ResumePropagation(wxEVENT_PROPAGATE_MAX);
}
