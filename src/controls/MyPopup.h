// The program's drop-down list. It shows the current item with an arrow at its right edge; a press opens its
// list window (MyPopupDialog) over it, and releasing the button on a row of the list picks that row; a plain click
// opens the list and leaves it open, and a second click on a row picks. A pick is
// reported at once as a combobox-selected event under the drop-down's id, which travels on to the parent.
// The keyboard reaches it with Tab; Space, Return, the keypad's Enter, Down or Alt+Down open the list with the current
// item highlighted, and the list then answers the keys (MyPopupDialog::HandleKey).
//
// Owners read the choice from the drop-down, never from the event: by index (m_selection) or by text
// (GetString(99), matched with LastNameContainedIn). They may assign the three colours after construction; the
// colours take effect at the next hover change or label update.
#pragma once

#include "controls/MyDrawnControl.h"

class MyPopupDialog;
class wxStaticText;

// From a list window to its own drop-down when a row is picked; the drop-down's label carries the same id.
inline constexpr int ID_POPUP_PICKED = 7289;

class MyPopup : public MyDrawnControl
{
public:
    // The bitmap is never drawn and may be invalid; `items` may be null when `itemCount` is 0. Owners pass point
    // size 7 or 8.
    MyPopup(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, int pointSize, int itemCount,
            const wxString* items, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
            long style = wxBORDER_NONE, const wxValidator& validator = wxDefaultValidator,
            const wxString& name = wxControlNameStr);

    void Draw(wxDC& dc) override;

    // Makes item n current and shows it at once; an n that is no item is ignored. With no items only the label
    // is set ("none"). Emits nothing.
    void SetSelection(int n);
    // The input controls' colours for the box, its label and its list, and the drop-downs' fixed hover orange.
    void UseInputColours();
    // Item n; any n that is no item gives the current item; "none" without items.
    wxString GetString(int n) const;

    int m_pointSize = 8;
    int m_hovered = 0;
    int m_selection = 0;
    int m_itemCount = 0;
    wxStaticText* m_label = nullptr;
    MyPopupDialog* m_list = nullptr;
    wxColour m_textColour;
    wxColour m_backColour;
    wxColour m_hoverColour;

protected:
    // Along the very edge: the label covers the rest of the box, and a mark inside it would show only in part.
    wxRect KeyMarkRect() const override { return wxRect(GetClientSize()); }

private:
    void OnMouse(wxMouseEvent& event);
    void OnPicked(wxCommandEvent& event);
    // While the list is open, the keys pressed anywhere in the window are the list's (Escape closes it).
    void OnWindowKey(wxKeyEvent& event);
    // The keys that open the list, while the drop-down has the keyboard.
    void OnKey(wxKeyEvent& event);
    void UpdateLabel();
    // The label shows an item: cut in its middle when it is too long, and then whole in the tooltip.
    void ShowInLabel(const wxString& text);
    // Places the list over the drop-down, as wide as its longest item, and shows it.
    void ShowList();
    void OpenList(const wxMouseEvent& press);
    void ForwardToList(const wxMouseEvent& event);

    bool m_pointerInList = false;  // while the list is open: the last position handed on lay inside it
    wxString m_labelFullText;  // what the label shows, before any cut
    int m_labelRoom = -1;      // the width it was cut for
    wxString m_labelShown;     // the cut text put into the label

    wxDECLARE_EVENT_TABLE();
};
