// The editable list of collection folders in the settings dialog: one row per folder, drawn in the skin. A press
// selects a row and lays a text field over it; a second press removes the row (minus mark at its left) or picks
// a folder for it (folder mark at its right); the plus mark under the last row appends an empty one. Every press
// queues ID_ROW_SELECTED to the list, whose handler repaints and hands it to the parent.
#pragma once

#include <functional>
#include <optional>

#include <wx/scrolwin.h>

#include "controls/FolderListRows.h"

class wxTextCtrl;

// Queued by list canvases to themselves on every press.
inline constexpr int ID_ROW_SELECTED = 7267;
// The edit field laid over the selected row.
inline constexpr int ID_ROW_EDIT_FIELD = 190;

// Asks the user for a folder, starting at `startFolder`: the folder chosen, or nothing when cancelled.
using FolderChooser = std::function<std::optional<wxString>(wxWindow* parent, const wxString& startFolder)>;

// A folder dialog at (0, 0), 300 x 300, with the given message and window name: the folder chosen, or nothing.
std::optional<wxString> ShowFolderDialog(wxWindow* parent, const wxString& startFolder, const wxString& message,
                                         const wxString& windowName);

// The folder dialog of the settings, titled after what it chooses: a collection folder when asked by a folder
// list, the plug-in folder otherwise.
std::optional<wxString> ChooseFolderWithDialog(wxWindow* parent, const wxString& startFolder);

// What the folder list and the settings dialog ask; tests put their own answer here.
extern FolderChooser g_folderChooser;

// Handler of list canvases for ID_ROW_SELECTED: repaints the list that sent it and lets the event travel on to
// the parent. Bind it with list->Bind(wxEVT_BUTTON, &RefreshAndPassToParent, ID_ROW_SELECTED).
void RefreshAndPassToParent(wxCommandEvent& event);

class MyTxtCanvas : public wxScrolledWindow, public FolderListRows
{
public:
    MyTxtCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);
    ~MyTxtCanvas() override;

    // The rows and marks for a list `width` pixels wide, in unscrolled coordinates.
    void DrawRows(wxDC& dc, int width) const;

    wxTextCtrl* m_editField = nullptr;
    int m_width = 0;   // of the drawing area at the last paint; the mouse handling uses it
    int m_height = 0;
    // The stop the keyboard rests on while the list has it (see FolderListRows::KeyStopCount).
    int m_keyStop = 0;

    // Tab reaches the list itself, not only the field over its selected row: its stops are reached one by one.
    bool AcceptsFocus() const override { return true; }
    bool AcceptsFocusFromKeyboard() const override { return true; }
    void SetFocus() override;
    void SetCanFocus(bool canFocus) override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnEditText(wxCommandEvent& event);
    void OnKey(wxKeyEvent& event);
    void OnFocusChange(wxFocusEvent& event);
    // The keyboard to the stop, on the list itself; its row comes into view.
    void FocusStop(int stop);
    // What the pointer would do there, done by the keys (Space or Return on the stop).
    void PressKeyStop();
    // After a press, by the pointer or the keys: the list's size, the field, a folder asked for, the repaint.
    void FinishPress(PressAction action);
    // Where the stop's mark runs, unscrolled.
    wxRect KeyStopRect(int stop, int width) const;

    bool m_placingStop = false;  // while FocusStop gives the list the keyboard at the stop it chose
    // Puts the edit field where the rows say it is.
    void PlaceEditField();
    // The width a row's text has in a list `width` pixels wide.
    static int RowTextWidth(int width);
    // The whole folder of the row at unscrolled y as the tooltip, when its row shows it cut.
    void ShowRowTip(int y);

    wxDECLARE_CLASS(MyTxtCanvas);
    wxDECLARE_EVENT_TABLE();
};
