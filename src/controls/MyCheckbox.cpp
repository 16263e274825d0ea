/*
 * Draws a skin check box whose caption lights up while the pointer is over it. The constructor
 * sizes and creates the control, lets the keyboard press it and adds the caption. Draw picks a
 * skin picture from m_style and m_state. OnMouse only recolours the caption and skips every event,
 * so the base still turns a press and release into the click the owner handles.
 */
#include "controls/MyCheckbox.h"

#include <wx/dc.h>
#include <wx/stattext.h>

#include "skin/SkinContrast.h"
#include "skin/Skin.h"
#include "controls/DrawnControlRules.h"

wxBEGIN_EVENT_TABLE(MyCheckbox, MyDrawnControl)
    EVT_MOUSE_EVENTS(MyCheckbox::OnMouse)
wxEND_EVENT_TABLE()

namespace {

// Gives null for None or any value the switch does not list; Draw then shows only the background.
const wxBitmap* PictureOf(CheckboxPicture picture)
{
    switch (picture)
    {
    case CheckboxPicture::On: return &g_skinBitmaps.cboxon;
    case CheckboxPicture::Off: return &g_skinBitmaps.cboxoff;
    case CheckboxPicture::Positive: return &g_skinBitmaps.cboxpos;
    case CheckboxPicture::Negative: return &g_skinBitmaps.cboxneg;
    case CheckboxPicture::SetButton: return &g_skinBitmaps.setbutton;
    case CheckboxPicture::None: break;
    }
    return nullptr;
}

}  // namespace

MyCheckbox::MyCheckbox(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxString& caption,
                       const wxPoint& pos, const wxSize& size, long style, const wxValidator& validator,
                       const wxString& name)
{
    // Called before Create, so that a default size comes out at the bitmap's size.
    SetBitmapSize(bitmap);
    Create(parent, id, pos, size, style, validator, name);
    PressedByKeys();
    m_captionColour = g_skinColours.Cinputfg;
    m_captionHoverColour = g_skinColours.Cinputsel;
    m_captionBackground = g_skinColours.Cinputbg;
    m_caption = CreateCaption(caption, wxPoint(16, 1), m_captionColour, m_captionBackground);
    // The width holds the bitmap, the caption and 20 more pixels: a 14-pixel bitmap and a 50-pixel
    // caption give 84. The height stays as Create made it.
    SetSize(BitmapWidth(bitmap) + m_caption->GetSize().x + 20, GetSize().y);
}

void MyCheckbox::Draw(wxDC& dc)
{
    dc.SetClippingRegion(wxPoint(0, 0), GetSize());
    MyDrawnControl::Draw(dc);
    if (const wxBitmap* picture = PictureOf(CheckboxPictureFor(m_style, m_state)))
        DrawPicture(dc, *picture, 0, 0, false);
    dc.DestroyClippingRegion();
}

void MyCheckbox::OnMouse(wxMouseEvent& event)
{
    // Only leaving ends the highlight: a box just clicked stays lit.
    if (StartsHover(event) && m_hover == 0)
    {
        // The m_hover test keeps repeated motion from recolouring and repainting on every step.
        m_hover = 1;
        m_caption->SetForegroundColour(ReadableOn(m_captionHoverColour, m_caption->GetBackgroundColour()));
        Refresh();
    }
    if (event.GetEventType() == wxEVT_LEAVE_WINDOW && m_hover == 1)
    {
        m_caption->SetForegroundColour(m_captionColour);
        m_hover = 0;
        Refresh();
    }
    // Skipped so that the base's handler still sees the press and release and sends the click.
    event.Skip();
}
