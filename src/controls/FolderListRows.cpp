/*
 * Applies pointer presses and keyboard stops to the folder rows, keeping m_selectedRow and
 * m_fieldRow consistent with m_rows as rows are removed or appended.
 */
#include "controls/FolderListRows.h"

namespace {

bool OnMinusOrPlusMark(int x)
{
    return x >= 2 && x <= 19;
}

}  // namespace

int FolderListRows::RowAt(int y) const
{
    // Integer division by the row height, so with 17 the y values 33 give row 1 and 34 give row 2,
    // and the result may equal or exceed the row count.
    return y < 0 ? -1 : y / m_rowHeight;
}

FolderListRows::PressAction FolderListRows::Press(int x, int y, int width)
{
    const int previous = m_selectedRow;
    m_selectedRow = RowAt(y);
    m_fieldRow = IsRow(m_selectedRow) ? m_selectedRow : -1;

    // Only a second press on a row that is already selected acts on its marks.
    if (m_selectedRow == previous && IsRow(m_selectedRow))
    {
        if (OnMinusOrPlusMark(x))
        {
            m_rows.erase(m_rows.begin() + m_selectedRow);
            // The row that moved up into the place is selected; the field shows that row, so a keystroke
            // never lands on a row other than the one in view.
            m_fieldRow = IsRow(m_selectedRow) ? m_selectedRow : -1;
            return PressAction::Removed;
        }
        // The folder mark is the last 21 pixels: with width 200, x runs from 179 to 199.
        if (x > width - 22 && x < width)
            return PressAction::PickFolder;
    }
    else if (OnMinusOrPlusMark(x) && m_selectedRow == RowCount())
    {
        m_rows.push_back(wxString());
        m_fieldRow = m_selectedRow;
        return PressAction::Appended;
    }
    return PressAction::Select;
}

void FolderListRows::EditText(const wxString& text)
{
    if (IsRow(m_fieldRow))
        m_rows[m_fieldRow] = text;
}

FolderListRows::PressAction FolderListRows::PressStop(int stop)
{
    if (IsPlusStop(stop))
    {
        m_rows.push_back(wxString());
        m_selectedRow = m_fieldRow = RowCount() - 1;
        return PressAction::Appended;
    }
    if (stop < 0 || stop >= KeyStopCount())
        return PressAction::Select;
    m_selectedRow = RowOfStop(stop);
    if (IsMinusStop(stop))
    {
        // After the erase, m_selectedRow names the row that moved up, or no row if the last one
        // went, and the field is hidden.
        m_rows.erase(m_rows.begin() + m_selectedRow);
        m_fieldRow = -1;
        return PressAction::Removed;
    }
    m_fieldRow = m_selectedRow;
    return IsFolderStop(stop) ? PressAction::PickFolder : PressAction::Select;
}
