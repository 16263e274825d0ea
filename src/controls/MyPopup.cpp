#include "controls/MyPopup.h"

#include <algorithm>

#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/tooltip.h>
#include <wx/stattext.h>

#include "skin/Skin.h"
#include "skin/SkinContrast.h"
#include "skin/SkinFonts.h"
#include "controls/DrawnControlRules.h"
#include "controls/EventPassing.h"
#include "controls/MyPopupDialog.h"
#include "controls/WholeText.h"
#include "platform/PopupPointer.h"

wxBEGIN_EVENT_TABLE(MyPopup, MyDrawnControl)
    EVT_BUTTON(ID_POPUP_PICKED, MyPopup::OnPicked)
    EVT_MOUSE_EVENTS(MyPopup::OnMouse)
    EVT_KEY_DOWN(MyPopup::OnKey)
wxEND_EVENT_TABLE()

MyPopup::MyPopup(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, int pointSize, int itemCount,
                 const wxString* items, const wxPoint& pos, const wxSize& size, long style,
                 const wxValidator& validator, const wxString& name)
    : m_pointSize(pointSize), m_itemCount(itemCount > 0 && items ? itemCount : 0)
{
    SetBitmapSize(bitmap);
    Create(parent, id, pos, size, style, validator, name);
    ReachedByKeys();
    const int width = size.x > 0 ? size.x : GetSize().x;

    // Placed again each time it opens; a window not yet on screen has no screen position to give.
    const wxPoint origin = wxGetTopLevelParent(this)->IsShown() ? ClientToScreen(wxPoint(0, 0)) : wxPoint(0, 0);
    m_list = new MyPopupDialog(this, &m_selection, pointSize, origin, wxSize(width, 500));
    m_list->SetForegroundColour(g_skinColours.Cinputfg);
    m_list->SetBackgroundColour(g_skinColours.Cinputbg);
    m_list->Hide();
    // Set creation, the settings and the plate import are modal dialogs.
    LetPopupHearThePointer(m_list->GetHandle());
    LetPopupHearTheKeyboard(m_list->GetHandle());

    m_hoverColour = g_skinColours.Cinputsel;
    m_textColour = g_skinColours.Cinputfg;
    m_backColour = g_skinColours.Cinputbg;

    for (int i = 0; i < m_itemCount; ++i)
        m_list->m_items.push_back(items[i]);

    m_label = new wxStaticText(this, ID_POPUP_PICKED, wxEmptyString, wxPoint(6, 1),
                               wxSize(std::max(width - 40, 2), -1), wxBORDER_NONE | wxST_NO_AUTORESIZE,
                               "staticText");
    m_label->SetForegroundColour(m_textColour);
    m_label->SetBackgroundColour(m_backColour);
    const int labelPoints = (itemCount == 0 && !items) ? kSkinLabelPoints : pointSize;
    m_label->SetFont(SkinFont(labelPoints));
    ShowInLabel(GetString(0));
    // The label covers most of the drop-down and takes the pointer over its area on GTK.
    ForwardMouseFrom(m_label);
    // The list never has the keyboard: the key reaches the window that holds the drop-down. Bound with this
    // drop-down as the receiver, so the binding goes when the drop-down does.
    if (wxWindow* top = wxGetTopLevelParent(this))
        top->Bind(wxEVT_CHAR_HOOK, &MyPopup::OnWindowKey, this);
}

void MyPopup::OnWindowKey(wxKeyEvent& event)
{
    if (!m_list->IsShown() || !m_list->HandleKey(event))
        event.Skip();
}

void MyPopup::OnKey(wxKeyEvent& event)
{
    if (m_list->IsShown() || !PopupOpensOnKey(event.GetKeyCode(), event.AltDown(),
                                              event.ControlDown() || event.ShiftDown() || event.MetaDown()))
    {
        event.Skip();
        return;
    }
    ShowList();
    m_list->Highlight(m_itemCount > 0 ? m_selection : -1);
}

void MyPopup::UseInputColours()
{
    SetForegroundColour(g_skinColours.Cinputfg);
    SetBackgroundColour(g_skinColours.Cinputbg);
    m_textColour = g_skinColours.Cinputfg;
    m_backColour = g_skinColours.Cinputbg;
    m_hoverColour = kDropDownHoverColour;
}

void MyPopup::SetSelection(int n)
{
    if (m_itemCount == 0)
    {
        m_label->SetLabelText("none");
        return;
    }
    if (n < 0 || n >= m_itemCount)
        return;
    m_selection = n;
    ShowInLabel(GetString(n));
    Refresh();
    Update();
}

wxString MyPopup::GetString(int n) const
{
    return PopupItemText(m_list->m_items, m_selection, n);
}

void MyPopup::ShowInLabel(const wxString& text)
{
    // Every paint and mouse event comes here: measure only when the text or the room changed.
    const int room = std::max(GetSize().x - 24, 2);
    if (text == m_labelFullText && room == m_labelRoom && m_label->GetLabelText() == m_labelShown)
        return;
    m_labelFullText = text;
    m_labelRoom = room;
    // A long item (a collection's path) keeps both ends, and the whole of it is under the pointer.
    const wxString shown = CutInMiddle(text, room, MeasureIn(*m_label));
    m_labelShown = shown;
    // Only real changes: a label change repaints the drop-down, whose paint comes back here.
    if (m_label->GetLabelText() != shown)
        m_label->SetLabelText(shown);
    const wxString tip = shown == text ? wxString() : text;
    if ((GetToolTip() ? GetToolTip()->GetTip() : wxString()) != tip)
    {
        for (wxWindow* window : {static_cast<wxWindow*>(this), static_cast<wxWindow*>(m_label)})
        {
            if (tip.empty())
                window->UnsetToolTip();
            else
                window->SetToolTip(tip);
        }
    }
}

void MyPopup::UpdateLabel()
{
    ShowInLabel(GetString(-1));
    const wxSize size = GetSize();
    // Clear of the box's bottom row, where the keyboard's mark runs.
    const wxSize labelSize(size.x - 24, size.y - 2);
    if (m_label->GetSize() != labelSize)
        m_label->SetSize(labelSize);
}

void MyPopup::Draw(wxDC& dc)
{
    UpdateLabel();
    const wxSize size = GetSize();
    dc.SetClippingRegion(wxPoint(0, 0), size);
    MyDrawnControl::Draw(dc);
    DrawPicture(dc, m_hovered == 1 ? g_skinBitmaps.popupbutton_mo : g_skinBitmaps.popupbutton, size.x - 15, 0,
                false);
    dc.DestroyClippingRegion();
}

void MyPopup::ShowList()
{
    const wxPoint origin = ClientToScreen(wxPoint(0, 0));
    m_list->Move(origin);
    // As wide as its longest item, so that the list shows every item whole, but not past the screen's edge.
    const int screenRight = wxGetDisplaySize().x;
    int width = GetSize().x;
    {
        wxClientDC measure(m_list);
        measure.SetFont(SkinFont(m_pointSize));
        for (const wxString& item : m_list->m_items)
            width = std::max(width, measure.GetTextExtent(item).x + 5 + 20);
    }
    width = std::max(GetSize().x, std::min(width, screenRight - origin.x));
    m_list->SetSize(width, PopupListHeight(m_itemCount, m_pointSize));
    m_list->m_selection = m_selection;
    m_list->Show();
    m_list->Refresh();
}

void MyPopup::OpenList(const wxMouseEvent& press)
{
    ShowList();
    wxMouseEvent handed(press);
    handed.SetEventObject(m_list);
    m_pointerInList = wxRect(m_list->GetClientSize()).Contains(press.GetPosition());
    m_list->GetEventHandler()->ProcessEvent(handed);
    wxMouseEvent enter(wxEVT_ENTER_WINDOW);
    enter.SetPosition(wxPoint(0, 0));
    enter.SetEventObject(m_list);
    m_list->GetEventHandler()->ProcessEvent(enter);
}

void MyPopup::ForwardToList(const wxMouseEvent& event)
{
    const wxPoint at = m_list->ScreenToClient(ClientToScreen(event.GetPosition()));
    if (!wxRect(m_list->GetClientSize()).Contains(at))
    {
        // Leaving the list closes it, as it would if the list had the pointer itself.
        if (m_pointerInList)
        {
            m_pointerInList = false;
            wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
            leave.SetPosition(at);
            leave.SetEventObject(m_list);
            m_list->GetEventHandler()->ProcessEvent(leave);
        }
        return;
    }
    m_pointerInList = true;
    wxMouseEvent handed(event);
    handed.SetPosition(at);
    handed.SetEventObject(m_list);
    m_list->GetEventHandler()->ProcessEvent(handed);
}

void MyPopup::OnMouse(wxMouseEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (StartsHover(event) || type == wxEVT_LEAVE_WINDOW)
    {
        Raise();
        if (StartsHover(event) && m_hovered == 0)
        {
            m_label->SetForegroundColour(ReadableOn(m_hoverColour, m_backColour));
            m_label->SetBackgroundColour(m_backColour);
            Refresh();
            m_hovered = 1;
        }
        else if (type == wxEVT_LEAVE_WINDOW && m_hovered == 1)
        {
            m_label->SetForegroundColour(m_textColour);
            m_label->SetBackgroundColour(m_backColour);
            Refresh();
            m_hovered = 0;
        }
    }
    else
    {
        UpdateLabel();
    }

    // While the opening press is held the pointer stays with this window, so the list hears of motion and the
    // release from here: a release on a row picks it, a release off the list closes it (the list's leave). A
    // release that picked nothing inside the list (a plain click) leaves it open; from then on the list has the
    // pointer itself and a click on a row picks, moving off it closes it.
    if (m_list->IsShown() && (type == wxEVT_MOTION || event.ButtonUp(wxMOUSE_BTN_ANY)))
        ForwardToList(event);
    if (event.ButtonDown(wxMOUSE_BTN_ANY))
        OpenList(event);

    ::PassEventToParent(event);
}

void MyPopup::OnPicked(wxCommandEvent&)
{
    ShowInLabel(PopupCurrentText(m_list->m_items, m_list->m_selection));
    m_label->Refresh();
    wxNotifyEvent chosen(wxEVT_COMBOBOX, GetId());
    GetEventHandler()->ProcessEvent(chosen);
    Refresh();
}
