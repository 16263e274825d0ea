// The list window of a MyPopup drop-down: a borderless popup over the drop-down with a header row showing the
// current item and one row per item below it. A release on a row picks it: the drop-down learns of it through
// ID_POPUP_PICKED at once (its owner's handler runs while the list is still shown), then the list hides.
//
// While the press that opened it is held, the pointer belongs to the drop-down (X11 gives the pressed window
// the pointer until the release), so the drop-down hands its motion and release events on to this window. After
// a release that picked nothing the list stays open and hears the pointer itself until it picks or is left.
//
// The keyboard works it too (HandleKey): the moving keys move the highlight, Return or Space picks the highlighted
// row as a release on it does, Escape closes it without a pick, and the keyboard stays with the drop-down.
#pragma once

#include <vector>

#include <wx/popupwin.h>

class MyPopupDialog : public wxPopupWindow
{
public:
    MyPopupDialog(wxWindow* owner, int* ownerSelection, int pointSize, const wxPoint& pos, const wxSize& size);

    void Draw(wxDC& dc);

    // Draws the rows with the one under list position y highlighted, at once.
    void PaintHover(int x, int y);
    // Draws the rows with item `row` highlighted (-1: none), at once.
    void Highlight(int row);
    int HighlightedRow() const { return m_highlight; }
    // Makes the row the choice of list and drop-down, tells the drop-down at once and hides the list.
    void Pick(int row);
    // A key pressed while the list is open, wherever the desktop delivered it; false for a key the list does not use.
    bool HandleKey(const wxKeyEvent& event);

    std::vector<wxString> m_items;
    int m_selection = 0;             // the item in the header row
    int* m_ownerSelection = nullptr;  // the drop-down's m_selection, written by a pick
    int m_pointSize = 8;

private:
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnKey(wxKeyEvent& event);

    int m_highlight = -1;  // the row under the pointer or the keyboard's row

    wxDECLARE_EVENT_TABLE();
};
