/*
 * Builds an icon button with a caption placed 10 pixels to the right of the icon, and switches the
 * caption's colour while the pointer rests on the control. The constructor sizes the control to
 * the icon, creates the caption and then widens the control to hold both. Draw paints the base and
 * then the icon at the top-left corner.
 */
#include "controls/MyIcns.h"

#include <wx/dc.h>
#include <wx/stattext.h>

#include "skin/SkinContrast.h"
#include "skin/Skin.h"

wxBEGIN_EVENT_TABLE(MyIcns, MyDrawnControl)
    EVT_MOUSE_EVENTS(MyIcns::OnMouse)
wxEND_EVENT_TABLE()

MyIcns::MyIcns(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxString& caption, const wxPoint& pos,
               const wxSize& size, long style, const wxValidator& validator, const wxString& name)
    : m_bitmap(bitmap)
{
    SetBitmapSize(bitmap);
    Create(parent, id, pos, size, style, validator, name);
    PressedByKeys();
    m_captionHoverColour = g_skinColours.Cinputsel;
    m_captionColour = g_skinColours.Cinputfg;
    m_captionBackground = g_skinColours.Cinputbg;
    const int bitmapWidth = BitmapWidth(bitmap);
    m_caption = CreateCaption(caption, wxPoint(bitmapWidth + 10, 1), m_captionColour, m_captionBackground);
    // With a 32-pixel icon and an 80-pixel caption the width is 32 + 80 + 15 = 127, leaving 5
    // pixels after the caption; the height stays as Create set it.
    SetSize(bitmapWidth + m_caption->GetSize().x + 15, GetSize().y);
}

void MyIcns::Draw(wxDC& dc)
{
    MyDrawnControl::Draw(dc);
    DrawPicture(dc, m_bitmap, 0, 0, true);
}

void MyIcns::OnMouse(wxMouseEvent& event)
{
    // Unlike the push buttons, anything but button-less motion ends the highlight, a press included.
    if (StartsHover(event))
    {
        // m_hover makes repeated motion change the colour and repaint only once.
        if (m_hover == 0)
        {
            m_hover = 1;
            m_caption->SetForegroundColour(ReadableOn(m_captionHoverColour, m_caption->GetBackgroundColour()));
            Refresh();
        }
    }
    else if (m_hover == 1)
    {
        m_hover = 0;
        m_caption->SetForegroundColour(m_captionColour);
        Refresh();
    }
    // Every mouse event also goes on to the later handlers.
    event.Skip();
}
