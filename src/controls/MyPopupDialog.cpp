#include "controls/MyPopupDialog.h"

#include <wx/dcclient.h>
#include <wx/utils.h>

#include "skin/Skin.h"
#include "skin/SkinContrast.h"
#include "skin/SkinFonts.h"
#include "controls/CanvasDrawing.h"
#include "controls/DrawnControlRules.h"
#include "controls/MyPopup.h"

wxBEGIN_EVENT_TABLE(MyPopupDialog, wxPopupWindow)
    EVT_PAINT(MyPopupDialog::OnPaint)
    EVT_ERASE_BACKGROUND(MyPopupDialog::OnEraseBackground)
    EVT_MOUSE_EVENTS(MyPopupDialog::OnMouse)
wxEND_EVENT_TABLE()

MyPopupDialog::MyPopupDialog(wxWindow* owner, int* ownerSelection, int pointSize, const wxPoint& pos,
                             const wxSize& size)
    : m_ownerSelection(ownerSelection), m_pointSize(pointSize)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(owner, wxBORDER_NONE);
    SetName("MAKE Vexa");
    SetSize(wxRect(pos, size));
    // Without a window manager the X server gives the keyboard to the window under the pointer, which is then this
    // list and not the window that holds the drop-down: Escape is heard here too.
    Bind(wxEVT_CHAR_HOOK, &MyPopupDialog::OnKey, this);
    Bind(wxEVT_KEY_DOWN, &MyPopupDialog::OnKey, this);
}

void MyPopupDialog::OnKey(wxKeyEvent& event)
{
    if (!IsShown() || !HandleKey(event))
        event.Skip();
}

bool MyPopupDialog::HandleKey(const wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (key == WXK_TAB)
    {
        // Tab goes on to the next control; the list it leaves behind closes unpicked.
        Hide();
        return false;
    }
    if (event.HasAnyModifiers())
        return false;
    const int count = static_cast<int>(m_items.size());
    if (key == WXK_ESCAPE)
    {
        Hide();
    }
    else if (IsPressKey(key))
    {
        if (m_highlight >= 0 && m_highlight < count)
            Pick(m_highlight);
        else
            Hide();
    }
    else if (IsPopupMovingKey(key))
    {
        Highlight(PopupRowAfterKey(key, m_highlight, m_selection, count));
        return true;
    }
    else
    {
        return false;
    }
    // The keyboard stays with the drop-down, also where the desktop gave it to the list under the pointer.
    GetParent()->SetFocus();
    return true;
}

void MyPopupDialog::Draw(wxDC& dc)
{
    const int width = GetClientSize().x;
    const int h = PopupRowHeight(m_pointSize);
    const int hoverRow = m_highlight;

    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    dc.SetFont(SkinFont(m_pointSize));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(ReadableOn(g_skinColours.Cinputsel, GetBackgroundColour()));
    dc.DrawText(PopupCurrentText(m_items, m_selection), 5, 0);
    const wxPen separator(g_skinColours.Cbg, 1);
    dc.SetPen(separator);
    dc.DrawLine(0, 15, width, 15);
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i)
    {
        const int top = kPopupHeaderHeight + i * h;
        dc.SetPen(*wxTRANSPARENT_PEN);
        const wxColour& ground = i == hoverRow ? g_skinColours.Cinputsel : GetBackgroundColour();
        dc.SetBrush(wxBrush(ground));
        dc.DrawRectangle(0, top, width, h);
        dc.SetTextForeground(ReadableOn(GetForegroundColour(), ground));
        dc.DrawText(m_items[static_cast<size_t>(i)], 5, top);
        dc.SetPen(separator);
        dc.DrawLine(0, top - 1, width, top - 1);
    }
    if (!m_items.empty())
    {
        // The last row closed off, so that it reads as whole above the margin.
        const int bottom = kPopupHeaderHeight + static_cast<int>(m_items.size()) * h;
        dc.SetPen(separator);
        dc.DrawLine(0, bottom, width, bottom);
    }
    DrawPicture(dc, g_skinBitmaps.popupbutton_mo, width - 14, 0, false);
}

void MyPopupDialog::PaintHover(int, int y)
{
    Highlight(PopupRowAt(y, m_pointSize, static_cast<int>(m_items.size())));
}

void MyPopupDialog::Highlight(int row)
{
    m_highlight = row;
    Refresh();
    Update();
}

void MyPopupDialog::Pick(int row)
{
    m_selection = row;
    if (m_ownerSelection)
        *m_ownerSelection = row;
    wxWindow* owner = GetParent();
    owner->Refresh();
    // Processed, not queued: the owner's handler runs before the list hides.
    wxCommandEvent picked(wxEVT_BUTTON, ID_POPUP_PICKED);
    picked.SetEventObject(this);
    owner->GetEventHandler()->ProcessEvent(picked);
    Hide();
}

void MyPopupDialog::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    Draw(dc);
}

void MyPopupDialog::OnEraseBackground(wxEraseEvent&)
{
}

void MyPopupDialog::OnMouse(wxMouseEvent& event)
{
    // The toolkit also reports a leave when the opening press's pointer grab ends with the pointer over the
    // list; only a pointer that is really outside closes it.
    if (event.GetEventType() == wxEVT_LEAVE_WINDOW && !GetScreenRect().Contains(wxGetMousePosition()))
        Hide();
    if (event.ButtonUp(wxMOUSE_BTN_ANY))
    {
        const int row = PopupRowAt(event.GetY(), m_pointSize, static_cast<int>(m_items.size()));
        if (row >= 0)
            Pick(row);
    }
    PaintHover(event.GetX(), event.GetY());
    event.Skip();
}
