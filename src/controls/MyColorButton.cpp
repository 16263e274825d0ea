/*
 * Holds the colour swatch and the chooser every swatch asks. A left press, or a press key with no
 * modifier, calls ChooseColour. It asks g_colourChooser, starting from the current colour, keeps
 * an answer as an opaque colour and repaints. m_dialogOpen turns away a second request while the
 * first is still being answered.
 */
#include "controls/MyColorButton.h"

#include <wx/colordlg.h>
#include <wx/dc.h>

#include "controls/DrawnControlRules.h"
#include "controls/EventPassing.h"
#include "platform/Saturate.h"

// Replacing this changes what every swatch asks, since ChooseColour reads it on each request.
ColourChooser g_colourChooser = ChooseColourWithDialog;

std::optional<wxColour> ChooseColourWithDialog(const wxColour& start)
{
    wxColourData data;
    data.SetColour(start);
    wxColourDialog dialog(nullptr, &data);
    dialog.SetTitle("Choose Color");
    // Cancel, or any result other than wxID_OK, gives nothing, and the swatch keeps its colour.
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    return dialog.GetColourData().GetColour();
}

wxBEGIN_EVENT_TABLE(MyColorButton, MyDrawnControl)
    EVT_MOUSE_EVENTS(MyColorButton::OnMouse)
    EVT_KEY_DOWN(MyColorButton::OnKey)
wxEND_EVENT_TABLE()

MyColorButton::MyColorButton(wxWindow* parent, wxWindowID id, int red, int green, int blue, const wxBitmap& bitmap,
                             const wxPoint& pos, const wxSize& size, long style, const wxValidator& validator,
                             const wxString& name)
    : m_colour(LowByte(red), LowByte(green), LowByte(blue), 255)
{
    SetBitmapSize(bitmap);
    Create(parent, id, pos, size, style, validator, name);
    // The press stays with the swatch, so the base never sends a click for it.
    SetClickDelivery(false);
    // Reached but not pressed by keys: the base's key handler sends no click, and OnKey here opens
    // the dialog instead.
    ReachedByKeys();
}

void MyColorButton::ChooseColour()
{
    // A request that comes while the chooser is still running (a modal dialog keeps handling
    // events) returns at once instead of opening a second dialog.
    if (m_dialogOpen == 3)
        return;
    m_dialogOpen = 3;
    const std::optional<wxColour> chosen = g_colourChooser(m_colour);
    if (chosen)
    {
        // Alpha is forced to 255, so m_colour stays opaque whatever the chooser returns.
        m_colour = wxColour(chosen->Red(), chosen->Green(), chosen->Blue(), 255);
        Refresh();
    }
    m_dialogOpen = 0;
}

void MyColorButton::OnKey(wxKeyEvent& event)
{
    // With a modifier held (Shift+Space, for example), the key is skipped and goes on to the
    // window.
    if (IsPressKey(event.GetKeyCode()) && !event.HasAnyModifiers())
        ChooseColour();
    else
        event.Skip();
}

void MyColorButton::Draw(wxDC& dc)
{
    const wxSize size = GetClientSize();
    dc.SetBrush(wxBrush(m_colour, wxBRUSHSTYLE_SOLID));
    dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_SOLID));
    dc.DrawRectangle(0, 0, size.x, size.y);
}

void MyColorButton::OnMouse(wxMouseEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEFT_DOWN)
    {
        // Not skipped: the press belongs to the dialog and goes no further.
        ChooseColour();
        // Returning without Skip keeps the press from both the base and the parent.
        return;
    }

    ::PassEventToParent(event);
}
