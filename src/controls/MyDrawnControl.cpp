/*
 * Carries out the behaviour every drawn control shares. Create wraps wxControl::Create with
 * m_creating raised, so the toolkit's focus question is answered yes while the window is made. The
 * paint handler calls the subclass's Draw and then draws the key mark. The mouse handler turns a
 * press and release inside the control into SendClick, and the key handler does the same for a
 * press key when PressedByKeys was called. The focus handler repaints, so the mark appears and
 * goes.
 */
#include "controls/MyDrawnControl.h"

#include <wx/dcclient.h>
#include <wx/stattext.h>

#include "controls/DrawnControlRules.h"
#include "skin/SkinFonts.h"

wxBEGIN_EVENT_TABLE(MyDrawnControl, wxControl)
    EVT_PAINT(MyDrawnControl::OnPaint)
    EVT_ERASE_BACKGROUND(MyDrawnControl::OnEraseBackground)
    EVT_MOUSE_EVENTS(MyDrawnControl::OnMouse)
    EVT_KEY_DOWN(MyDrawnControl::OnKey)
    EVT_SET_FOCUS(MyDrawnControl::OnFocus)
    EVT_KILL_FOCUS(MyDrawnControl::OnFocus)
wxEND_EVENT_TABLE()

bool MyDrawnControl::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                            const wxValidator& validator, const wxString& name)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Any border bit is replaced by wxBORDER_NONE and the other style bits are kept:
    // wxBORDER_SIMPLE | wxWANTS_CHARS becomes wxBORDER_NONE | wxWANTS_CHARS.
    style = (style & ~wxBORDER_MASK) | wxBORDER_NONE;
    // Held only for the span of wxControl::Create; AcceptsFocusFromKeyboard reads it.
    m_creating = true;
    const bool created = wxControl::Create(parent, id, pos, size, style, validator, name);
    m_creating = false;
    if (!created)
        return false;
    // Any component left at -1 takes the best size: wxSize(-1, 30) with a 24 x 24 bitmap gives 24
    // x 30. A given size wins.
    SetInitialSize(size);
    return true;
}

void MyDrawnControl::Draw(wxDC& dc)
{
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
}

void MyDrawnControl::SetBitmapSize(const wxBitmap& bitmap)
{
    // An invalid bitmap leaves the default size, so DoGetBestSize falls back to 16 x 16.
    m_bitmapSize = bitmap.IsOk() ? bitmap.GetSize() : wxDefaultSize;
}

wxSize MyDrawnControl::DoGetBestSize() const
{
    // Without its picture a default-sized control would come out 1 x 1 and could no longer be clicked.
    return m_bitmapSize.IsFullySpecified() ? m_bitmapSize : wxSize(16, 16);
}

wxStaticText* MyDrawnControl::CreateCaption(const wxString& text, const wxPoint& pos, const wxColour& foreground,
                                            const wxColour& background)
{
    // Created empty and filled by SetLabelText after the font is set, so that an '&' shows as
    // itself and the size is measured in the skin font.
    auto* caption = new wxStaticText(this, wxID_ANY, wxEmptyString, pos, wxDefaultSize, wxBORDER_NONE, "staticText");
    caption->SetFont(SkinFont(kSkinLabelPoints));
    caption->SetForegroundColour(foreground);
    caption->SetBackgroundColour(background);
    caption->SetLabelText(text);
    caption->SetSize(caption->GetBestSize());
    ForwardMouseFrom(caption);
    return caption;
}

void MyDrawnControl::ForwardMouseFrom(wxWindow* child)
{
    static const wxEventTypeTag<wxMouseEvent> forwarded[] = {
        wxEVT_LEFT_DOWN,    wxEVT_LEFT_UP,      wxEVT_LEFT_DCLICK,  wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
        wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN,  wxEVT_RIGHT_UP,     wxEVT_RIGHT_DCLICK, wxEVT_AUX1_DOWN,
        wxEVT_AUX1_UP,      wxEVT_AUX1_DCLICK,  wxEVT_AUX2_DOWN,    wxEVT_AUX2_UP,     wxEVT_AUX2_DCLICK,
        wxEVT_MOTION,       wxEVT_MOUSEWHEEL,
    };
    for (const auto& type : forwarded)
        child->Bind(type, [this, child](wxMouseEvent& event) {
            wxMouseEvent moved(event);
            const wxPoint offset = child->GetPosition();
            moved.SetPosition(event.GetPosition() + offset);
            // The event object and id become the control's, so handlers cannot tell a forwarded
            // event from one of the control's own.
            moved.SetEventObject(this);
            moved.SetId(GetId());
            GetEventHandler()->ProcessEvent(moved);
        });
}

bool MyDrawnControl::StartsHover(const wxMouseEvent& event)
{
    const wxEventType type = event.GetEventType();
    return type == wxEVT_ENTER_WINDOW || (type == wxEVT_MOTION && !event.ButtonIsDown(wxMOUSE_BTN_ANY));
}

void MyDrawnControl::SendClick()
{
    wxCommandEvent click(wxEVT_BUTTON, GetId());
    click.SetEventObject(this);
    GetEventHandler()->ProcessEvent(click);
}

void MyDrawnControl::PressedByKeys()
{
    m_pressedByKeys = true;
    ReachedByKeys();
}

void MyDrawnControl::ReachedByKeys()
{
    m_reachedByKeys = true;
}

bool MyDrawnControl::AcceptsFocusFromKeyboard() const
{
    // While the window is made, the toolkit asks this to decide whether it can have the keyboard at all, and a
    // window it decides cannot never gets it, from a click or SetFocus() either: the answer is yes until Tab asks.
    return (m_creating || m_reachedByKeys) && wxControl::AcceptsFocusFromKeyboard();
}

void MyDrawnControl::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    Draw(dc);
    // The mark is drawn only for a control the keyboard reaches, and only while it has focus.
    if (m_reachedByKeys && HasFocus())
    {
        DrawKeyMark(dc, KeyMarkRect(), KeyMarkGround());
    }
}

void MyDrawnControl::OnKey(wxKeyEvent& event)
{
    // A click sent from a key is not skipped, so Space or Return does not also reach the window.
    // Every other key goes on.
    if (m_pressedByKeys && m_clickDelivery && IsPressKey(event.GetKeyCode()) && !event.HasAnyModifiers())
    {
        SendClick();
        return;
    }
    event.Skip();
}

void MyDrawnControl::OnFocus(wxFocusEvent& event)
{
    // Only controls that draw the mark need a repaint when focus comes or goes.
    if (m_reachedByKeys)
        Refresh();
    event.Skip();
}

void MyDrawnControl::OnEraseBackground(wxEraseEvent&)
{
}

void MyDrawnControl::OnMouse(wxMouseEvent& event)
{
    const wxEventType type = event.GetEventType();
    // A double-click counts as a press, so the second press of a double click still pairs with its
    // release and clicks.
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK)
    {
        m_leftPressed = true;
    }
    else if (type == wxEVT_LEFT_UP)
    {
        // A press inside, a drag out and a release outside give no click.
        const bool click = m_leftPressed && wxRect(GetClientSize()).Contains(event.GetPosition());
        // Cleared on every release, so a release whose press began elsewhere never clicks.
        m_leftPressed = false;
        if (click && m_clickDelivery)
            SendClick();
    }
    event.Skip();
}
