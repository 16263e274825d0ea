// The rows of the collection folder list and what a press on the list does to them, apart from the window, so
// that click sequences can be checked without a display. Positions are in unscrolled list pixels; row i spans
// y 17*i to 17*i + 16, and the plus mark sits where the row after the last one would.
#pragma once

#include <vector>

#include <wx/string.h>

class FolderListRows
{
public:
    // What the window does after a press: where the edit field goes and whether a folder is to be picked.
    enum class PressAction
    {
        Select,      // only selection changed
        Removed,     // the selected row was removed
        PickFolder,  // ask for a folder for the selected row; a chosen one goes through EditText
        Appended,    // an empty row was added and selected
    };

    std::vector<wxString> m_rows;  // the row texts in display order
    int m_rowHeight = 17;
    int m_selectedRow = -1;  // a row only when 0 <= index < count; none before the first press
    int m_fieldRow = -1;     // the row the edit field lies over and shows; -1 while the field is hidden

    bool IsRow(int index) const { return index >= 0 && index < static_cast<int>(m_rows.size()); }
    int RowCount() const { return static_cast<int>(m_rows.size()); }

    // The row under an unscrolled y (-1 above the list); an index of the row count or more is no row.
    int RowAt(int y) const;
    // The list's virtual height: every row and the plus mark.
    int ContentHeight() const { return (RowCount() + 1) * m_rowHeight; }
    // Where the edit field goes over a row, unscrolled.
    int FieldY(int row) const { return m_rowHeight * row + 2; }
    static constexpr int kFieldX = 20;

    // A left press or a double click at unscrolled (x, y) in a list `width` pixels wide. The first press on a
    // row selects it; a second press on the selected row removes it over the minus mark (x 2 to 19) or asks
    // for a folder over the folder mark (the last 21 pixels); a press on the plus mark appends a row.
    PressAction Press(int x, int y, int width);

    // The edit field's text changed (typed, or a picked folder): the row the field shows takes it. With the
    // field on no row, nothing changes.
    void EditText(const wxString& text);

    // The keyboard's stops, in Tab order and as the row shows them: each row's minus mark, the row and its folder
    // mark, the plus mark last.
    enum class Mark
    {
        Minus,
        Row,
        Folder,
    };
    static constexpr int kStopsPerRow = 3;
    int KeyStopCount() const { return kStopsPerRow * RowCount() + 1; }
    static int StopOf(int row, Mark mark) { return kStopsPerRow * row + static_cast<int>(mark); }
    static int RowOfStop(int stop) { return stop / kStopsPerRow; }
    bool IsPlusStop(int stop) const { return stop == kStopsPerRow * RowCount(); }
    bool IsMarkStop(int stop, Mark mark) const
    {
        return stop >= 0 && stop < kStopsPerRow * RowCount() && stop % kStopsPerRow == static_cast<int>(mark);
    }
    bool IsFolderStop(int stop) const { return IsMarkStop(stop, Mark::Folder); }
    bool IsMinusStop(int stop) const { return IsMarkStop(stop, Mark::Minus); }
    // Space or Return on a stop does what the pointer does there: a row is selected and its field shows, a minus
    // mark removes its row (the row after it takes its place), a folder mark selects its row and asks for a
    // folder, the plus mark appends an empty row and selects it.
    PressAction PressStop(int stop);

    // The text the edit field shows (empty while hidden).
    wxString FieldText() const { return IsRow(m_fieldRow) ? m_rows[m_fieldRow] : wxString(); }
};
