#include "controls/MyTxtCanvas.h"

#include <wx/dcclient.h>
#include <wx/dirdlg.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

#include <algorithm>

#include "skin/SkinContrast.h"
#include "controls/DialogKeys.h"
#include "skin/Skin.h"
#include "skin/SkinFonts.h"
#include "controls/CanvasDrawing.h"
#include "controls/DrawnControlRules.h"
#include "controls/EventPassing.h"
#include "platform/TextCase.h"

FolderChooser g_folderChooser = ChooseFolderWithDialog;

std::optional<wxString> ShowFolderDialog(wxWindow* parent, const wxString& startFolder, const wxString& message,
                                         const wxString& windowName)
{
    wxDirDialog dialog(parent, message, startFolder, 0, wxPoint(0, 0), wxSize(300, 300), windowName);
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    return dialog.GetPath();
}

std::optional<wxString> ChooseFolderWithDialog(wxWindow* parent, const wxString& startFolder)
{
    // One chooser serves the collection list and the settings' plug-in folder button: the title says which.
    if (dynamic_cast<MyTxtCanvas*>(parent) != nullptr)
        return ShowFolderDialog(parent, startFolder, "Choose a collection folder", "Choose a collection folder");
    return ShowFolderDialog(parent, startFolder, "Choose the plug-in folder", "Choose the plug-in folder");
}

void RefreshAndPassToParent(wxCommandEvent& event)
{
    if (auto* window = dynamic_cast<wxWindow*>(event.GetEventObject()))
        window->Refresh();
    ::PassEventToParent(event);
}

wxIMPLEMENT_CLASS(MyTxtCanvas, wxScrolledWindow);

wxBEGIN_EVENT_TABLE(MyTxtCanvas, wxScrolledWindow)
    EVT_PAINT(MyTxtCanvas::OnPaint)
    EVT_MOUSE_EVENTS(MyTxtCanvas::OnMouse)
    EVT_TEXT(ID_ROW_EDIT_FIELD, MyTxtCanvas::OnEditText)
    EVT_KEY_DOWN(MyTxtCanvas::OnKey)
wxEND_EVENT_TABLE()

namespace {

void Fill(wxDC& dc, const wxColour& colour)
{
    dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(colour, wxBRUSHSTYLE_SOLID));
}

}  // namespace

MyTxtCanvas::MyTxtCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxScrolledWindow(parent, id, pos, size, wxSUNKEN_BORDER | wxTAB_TRAVERSAL | wxWANTS_CHARS, "test canvas")
{
    SetScrollRate(10, 10);
    SetVirtualSize(size);
    GetClientSize(&m_width, &m_height);

    // Return ends the edit in place rather than pressing the dialog's default button at once: the row keeps what
    // was typed (each keystroke stores it), the field steps aside and the keyboard moves on, as with Tab, to where
    // the next Return answers the dialog. Left on the list itself, which takes no keys, it would reach nothing.
    m_editField = new wxTextCtrl(this, ID_ROW_EDIT_FIELD, wxEmptyString, wxPoint(18, 10),
                                 wxSize(size.x - 60, 15), wxBORDER_NONE | wxTE_PROCESS_ENTER,
                                 wxDefaultValidator, "text");
    m_editField->SetFont(ListFont());
    KeepReturnIn(*m_editField);
    m_editField->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) {
        // From the list itself: the toolkit moves the keyboard from a field inside it to the list, not past it.
        m_editField->Hide();
        m_placingStop = true;
        SetFocus();
        m_placingStop = false;
        Navigate(wxNavigationKeyEvent::IsForward);
        Refresh();
    });
    // Tab in the field goes on to its row's folder mark, and back to the row.
    m_editField->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() != WXK_TAB || event.ControlDown() || event.AltDown())
        {
            event.Skip();
            return;
        }
        const int row = IsRow(m_fieldRow) ? m_fieldRow : 0;
        FocusStop(StopOf(row, event.ShiftDown() ? Mark::Minus : Mark::Folder));
    });
    m_editField->SetForegroundColour(ListRowTextColour(g_skinColours, true));
    m_editField->SetBackgroundColour(g_skinColours.Cinputsel);
    m_editField->Hide();
    // Space and Return on a stop press it, as a click there would.
    KeepReturnIn(*this);

    Bind(wxEVT_BUTTON, &RefreshAndPassToParent, ID_ROW_SELECTED);
    // Bound, not in the table: the panel binds its own handlers of these, and the handler bound last runs first.
    Bind(wxEVT_SET_FOCUS, &MyTxtCanvas::OnFocusChange, this);
    Bind(wxEVT_KILL_FOCUS, &MyTxtCanvas::OnFocusChange, this);
}

MyTxtCanvas::~MyTxtCanvas()
{
    m_rows.clear();
}

void MyTxtCanvas::DrawRows(wxDC& dc, int width) const
{
    const SkinColours& colours = g_skinColours;
    const int h = m_rowHeight;
    dc.SetFont(ListFont());
    for (int i = 0; i < RowCount(); ++i)
    {
        const int y = h * i;
        const wxColour& rowColour = i % 2 == 0 ? colours.CE1bg : colours.CE2bg;
        const bool selected = i == m_selectedRow;
        dc.SetTextForeground(ListRowTextColour(colours, selected));
        Fill(dc, selected ? colours.Cinputsel : rowColour);
        dc.DrawRectangle(0, y, 350, h);
        // A long folder keeps both ends; the whole of it is in the tooltip over its row. The row the field lies
        // over shows only the field's text, which is longer than the cut one.
        if (!(i == m_fieldRow && m_editField->IsShown()))
            dc.DrawText(CutInMiddle(m_rows[i], RowTextWidth(width), [&dc](const wxString& text) {
                            return dc.GetTextExtent(text).x;
                        }),
                        23, y + 2);
        // Every row shows its minus and folder marks, so that what a row offers is seen before it is clicked; the
        // selected row's are lit.
        Fill(dc, colours.Cbg);
        dc.DrawRectangle(0, y, 19, h);
        dc.DrawRectangle(width - 24, y, 30, h);
        DrawPicture(dc, g_skinBitmaps.cboxneg, 2, y + 1, false);
        DrawPicture(dc, selected ? g_skinBitmaps.filebutton_mo : g_skinBitmaps.filebutton, width - 21, y + 1, false);
    }
    const int plusY = h * RowCount();
    Fill(dc, colours.Cbg);
    dc.DrawRectangle(0, plusY, 19, h);
    DrawPicture(dc, g_skinBitmaps.cboxpos, 2, plusY + 1, false);
    if (!HasFocus())
        return;
    const int keyRow = RowOfStop(m_keyStop);
    wxColour ground = colours.Cbg;
    if (IsFolderStop(m_keyStop) && keyRow != m_selectedRow)
    {
        // The folder mark the keyboard is on is lit, as the selected row's is.
        Fill(dc, colours.Cbg);
        dc.DrawRectangle(width - 22, h * keyRow, 22, h);
        DrawPicture(dc, g_skinBitmaps.filebutton_mo, width - 21, h * keyRow + 1, false);
    }
    else if (IsRow(keyRow) && !IsFolderStop(m_keyStop) && !IsMinusStop(m_keyStop))
        ground = keyRow == m_selectedRow ? colours.Cinputsel : keyRow % 2 == 0 ? colours.CE1bg : colours.CE2bg;
    DrawKeyMark(dc, KeyStopRect(m_keyStop, width), ground);
}

wxRect MyTxtCanvas::KeyStopRect(int stop, int width) const
{
    const int y = m_rowHeight * RowOfStop(stop);
    if (IsPlusStop(stop) || IsMinusStop(stop))
        return wxRect(0, y, 19, m_rowHeight);
    if (IsFolderStop(stop))
        return wxRect(width - 22, y, 22, m_rowHeight);
    return wxRect(19, y, std::max(width - 22 - 19, 1), m_rowHeight);
}

void MyTxtCanvas::SetFocus()
{
    // The panel's own would hand the keyboard on to the field over the selected row, which may be hidden.
    wxWindow::SetFocus();
}

void MyTxtCanvas::FocusStop(int stop)
{
    m_keyStop = std::clamp(stop, 0, KeyStopCount() - 1);
    m_editField->Hide();
    const wxRect mark = KeyStopRect(m_keyStop, m_width);
    int unitX = 0, unitY = 0;
    GetScrollPixelsPerUnit(&unitX, &unitY);
    const wxPoint start = GetViewStart();
    if (unitY > 0)
    {
        if (mark.GetTop() < start.y * unitY)
            Scroll(-1, mark.GetTop() / unitY);
        else if (mark.GetBottom() >= start.y * unitY + m_height)
            Scroll(-1, (mark.GetBottom() - m_height) / unitY + 1);
    }
    if (!HasFocus())
    {
        m_placingStop = true;
        SetFocus();
        m_placingStop = false;
    }
    Refresh();
}

void MyTxtCanvas::SetCanFocus(bool)
{
    // The panel says it cannot have the keyboard once it holds a field that can; Tab reaches the list itself.
    wxScrolledWindow::SetCanFocus(true);
}

void MyTxtCanvas::OnFocusChange(wxFocusEvent& event)
{
    Refresh();
    // The panel's own handler would pass the keyboard it gets on to the field.
    if (event.GetEventType() == wxEVT_KILL_FOCUS)
    {
        event.Skip();
        return;
    }
    // Tabbed to from another control of the window: the first stop when that control comes before the list, the
    // last one going backwards from a control after it. The field over a row and a stop chosen here keep theirs.
    wxWindow* from = event.GetWindow();
    if (m_placingStop || !from || from == this || from == m_editField || !GetParent())
        return;
    while (from && from->GetParent() != GetParent())
        from = from->GetParent();
    if (!from)
        return;
    const wxWindowList& siblings = GetParent()->GetChildren();
    const bool after = siblings.IndexOf(from) > siblings.IndexOf(this);
    m_keyStop = after ? KeyStopCount() - 1 : 0;
}

void MyTxtCanvas::OnKey(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (key == WXK_TAB && !event.ControlDown() && !event.AltDown())
    {
        const int next = m_keyStop + (event.ShiftDown() ? -1 : 1);
        if (next >= 0 && next < KeyStopCount())
            FocusStop(next);
        else
            Navigate(event.ShiftDown() ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
        return;
    }
    if (IsPressKey(key) && !event.HasAnyModifiers())
    {
        PressKeyStop();
        return;
    }
    if ((key == WXK_UP || key == WXK_DOWN) && !event.HasAnyModifiers())
    {
        FocusStop(m_keyStop + (key == WXK_UP ? -kStopsPerRow : kStopsPerRow));
        return;
    }
    event.Skip();
}

void MyTxtCanvas::PressKeyStop()
{
    const PressAction action = PressStop(m_keyStop);
    QueueCommand(*this, ID_ROW_SELECTED);
    FinishPress(action);
    // A removed row's place goes on to the row after it, or the plus mark: Return again removes the next one.
    if (action == PressAction::Removed)
        FocusStop(m_keyStop);
    // A row to type into takes the keys: the one chosen, or the one just added.
    if (action != PressAction::PickFolder && m_editField->IsShown())
    {
        m_editField->SetFocus();
        m_editField->SetInsertionPointEnd();
    }
}

void MyTxtCanvas::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    DoPrepareDC(dc);
    GetClientSize(&m_width, &m_height);
    // Only a real change: a new virtual size repaints the list.
    const wxSize content(m_width, ContentHeight());
    if (RowCount() > 0 && GetVirtualSize() != content)
        SetVirtualSize(content);
    DrawRows(dc, m_width);
}

void MyTxtCanvas::PlaceEditField()
{
    if (!IsRow(m_fieldRow))
    {
        m_editField->Hide();
        return;
    }
    // Up to the folder mark: the whole row's width for the text.
    m_editField->SetSize(wxRect(CalcScrolledPosition(wxPoint(kFieldX, FieldY(m_fieldRow))),
                                wxSize(std::max(m_width - 24 - kFieldX, 1), m_editField->GetSize().y)));
    m_editField->ChangeValue(FieldText());
    m_editField->Show();
}

void MyTxtCanvas::OnMouse(wxMouseEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_MOUSEWHEEL && event.GetLinesPerAction() == -1)
    {
        const wxPoint start = GetViewStart();
        Scroll(start.x, start.y + 10);
    }
    if (type == wxEVT_MOTION)
        ShowRowTip(CalcUnscrolledPosition(event.GetPosition()).y);
    if (type != wxEVT_LEFT_DOWN && !event.ButtonDClick(wxMOUSE_BTN_ANY))
        return;

    m_editField->Hide();
    const wxPoint at = CalcUnscrolledPosition(event.GetPosition());
    const PressAction action = Press(at.x, at.y, m_width);
    // The keyboard's place follows the pointer's.
    m_keyStop = IsRow(m_selectedRow) ? StopOf(m_selectedRow, action == PressAction::PickFolder ? Mark::Folder : Mark::Row)
                                     : KeyStopCount() - 1;

    QueueCommand(*this, ID_ROW_SELECTED);
    FinishPress(action);
}

void MyTxtCanvas::FinishPress(PressAction action)
{
    if (action == PressAction::Appended)
        SetVirtualSize(m_width, ContentHeight());
    PlaceEditField();
    if (action == PressAction::PickFolder)
        if (const std::optional<wxString> folder = g_folderChooser(this, m_rows[m_selectedRow]))
        {
            EditText(*folder);
            m_editField->ChangeValue(*folder);
        }
    if (action != PressAction::Select)
        Refresh();
}

int MyTxtCanvas::RowTextWidth(int width)
{
    // From the text's start to the folder mark at the right edge.
    return std::max(width - 23 - 24, 1);
}

void MyTxtCanvas::ShowRowTip(int y)
{
    const int row = RowAt(y);
    wxString tip;
    if (IsRow(row))
    {
        wxClientDC dc(this);
        dc.SetFont(ListFont());
        if (dc.GetTextExtent(m_rows[row]).x > RowTextWidth(m_width))
            tip = m_rows[row];
    }
    if ((GetToolTip() ? GetToolTip()->GetTip() : wxString()) == tip)
        return;
    if (tip.empty())
        UnsetToolTip();
    else
        SetToolTip(tip);
}

void MyTxtCanvas::OnEditText(wxCommandEvent&)
{
    EditText(m_editField->GetValue());
}
