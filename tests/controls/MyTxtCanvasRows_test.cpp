// The folder list's press rules, run as scripts of presses and keystrokes without a window.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "controls/FolderListRows.h"

namespace {

using Action = FolderListRows::PressAction;

// A press at (x, y), or a keystroke that leaves `typed` in the edit field; then what the list holds.
struct Step
{
    // The press position in list coordinates; a keystroke step carries 0, 0 and never uses it.
    int x, y;
    std::optional<Action> action;  // none for a keystroke
    // The m_selectedRow expected after the step. It can lie past the rows: a press far below the
    // plus mark yields 7 with two rows, and a press above the list yields -1.
    int selected;
    int fieldRow;  // -1: field hidden
    std::vector<wxString> rows;
    // typed is used only by keystroke steps, and fieldText is compared only after press steps.
    wxString typed = wxString();
    wxString fieldText = wxString();
};

// Builds a press step whose fieldText is the FieldText expected afterwards; it stays empty where
// the field ends hidden.
Step Press(int x, int y, Action action, int selected, int fieldRow, std::vector<wxString> rows,
           wxString fieldText = wxString())
{
    return {x, y, action, selected, fieldRow, std::move(rows), wxString(), std::move(fieldText)};
}

// Builds a keystroke step: the empty action sends the loop to EditText instead of Press, and no
// field text is checked.
Step Type(const wxString& typed, int selected, int fieldRow, std::vector<wxString> rows)
{
    return {0, 0, std::nullopt, selected, fieldRow, std::move(rows), typed, wxString()};
}

// A named starting list of rows and the steps played on it in order.
struct Script
{
    const char* what;
    std::vector<wxString> rows;
    std::vector<Step> steps;
};

constexpr int kWidth = 236;  // the dialog's list, 240 wide, inside its sunken border

TEST(FolderListRows, PressScripts)
{
    // Each script checks the full state after every step, so a rule that only shows on a later
    // press is still caught at the step that broke it.
    const std::vector<Script> scripts = {
        {"the plus mark of an empty list adds a row and edits it",
         {},
         {Press(5, 5, Action::Appended, 0, 0, {""})}},
        {"select, remove, then the plus mark below the remaining rows",
         {"a", "b", "c"},
         {Press(100, 40, Action::Select, 2, 2, {"a", "b", "c"}, "c"),
          Press(10, 40, Action::Removed, 2, -1, {"a", "b"}),
          Press(10, 40, Action::Appended, 2, 2, {"a", "b", ""})}},
        {"a first press on the minus mark only selects",
         {"a", "b"},
         {Press(10, 20, Action::Select, 1, 1, {"a", "b"}, "b")}},
        {"a second press on the same row at the minus mark removes it (a double click)",
         {"a", "b"},
         {Press(10, 5, Action::Select, 0, 0, {"a", "b"}, "a"), Press(10, 5, Action::Removed, 0, 0, {"b"}, "b")}},
        {"a press below the plus mark selects nothing and hides the field",
         {"a", "b"},
         {Press(100, 5, Action::Select, 0, 0, {"a", "b"}, "a"), Press(100, 120, Action::Select, 7, -1, {"a", "b"})}},
        {"the folder mark acts on the second press only",
         {"a", "b"},
         {Press(kWidth - 5, 20, Action::Select, 1, 1, {"a", "b"}, "b"),
          Press(kWidth - 5, 20, Action::PickFolder, 1, 1, {"a", "b"}, "b"),
          Press(kWidth - 22, 20, Action::Select, 1, 1, {"a", "b"}, "b")}},
        {"the field shows the row that moved up, and typing edits only that row",
         {"a", "b", "c"},
         {Press(100, 20, Action::Select, 1, 1, {"a", "b", "c"}, "b"),
          Press(10, 20, Action::Removed, 1, 1, {"a", "c"}, "c"), Type("c2", 1, 1, {"a", "c2"})}},
        {"removing the last row hides the field, and typing changes nothing",
         {"a", "b"},
         {Press(100, 20, Action::Select, 1, 1, {"a", "b"}, "b"), Press(10, 20, Action::Removed, 1, -1, {"a"}),
          Type("x", 1, -1, {"a"})}},
        {"a keystroke before any press changes nothing",
         {"a", "b"},
         {Type("x", -1, -1, {"a", "b"})}},
        {"a press above the list selects nothing",
         {"a"},
         {Press(10, -3, Action::Select, -1, -1, {"a"})}},
    };

    // Every script gets a fresh FolderListRows, so selection and field state never carry over
    // between scripts.
    for (const Script& script : scripts)
    {
        FolderListRows list;
        list.m_rows = script.rows;
        for (size_t i = 0; i < script.steps.size(); ++i)
        {
            const Step& step = script.steps[i];
            // On a failure, names the script and the step within it.
            SCOPED_TRACE(testing::Message() << script.what << ", step " << i);
            if (step.action)
            {
                // The width decides where the right-hand folder mark lies: kWidth - 5 hits it,
                // while kWidth - 22 is already the row itself.
                EXPECT_EQ(list.Press(step.x, step.y, kWidth), *step.action);
            }
            else
            {
                list.EditText(step.typed);
            }
            EXPECT_EQ(list.m_selectedRow, step.selected);
            EXPECT_EQ(list.m_fieldRow, step.fieldRow);
            EXPECT_EQ(list.m_rows, step.rows);
            if (step.action)
            {
                EXPECT_EQ(list.FieldText(), step.fieldText);
            }
        }
    }
}

}  // namespace

// Each row's minus mark, the row and its folder mark, then the plus mark: every mark a click reaches is a stop of
// the keyboard too, and does there what a click does.
TEST(FolderListRows, KeyStopsAreEachRowsMarksThenThePlusMark)
{
    FolderListRows list;
    list.m_rows = {"/a", "/b"};
    // Two rows give 2 × 3 stops (minus, row, folder) plus one plus-mark stop, 7 in all, so the
    // plus mark is stop 6.
    ASSERT_EQ(list.KeyStopCount(), 7);
    EXPECT_TRUE(list.IsMinusStop(FolderListRows::StopOf(1, FolderListRows::Mark::Minus)));
    EXPECT_TRUE(list.IsFolderStop(FolderListRows::StopOf(0, FolderListRows::Mark::Folder)));
    EXPECT_TRUE(list.IsPlusStop(6));
    // A row stop selects that row and puts the field on it, as a click does.
    EXPECT_EQ(list.PressStop(FolderListRows::StopOf(1, FolderListRows::Mark::Row)), Action::Select);
    EXPECT_EQ(list.m_fieldRow, 1);
    // The folder stop of another row picks a folder at once and moves the selection to row 0, with
    // no first press needed to select.
    EXPECT_EQ(list.PressStop(FolderListRows::StopOf(0, FolderListRows::Mark::Folder)), Action::PickFolder);
    EXPECT_EQ(list.m_selectedRow, 0);
    // The minus stop removes row 0 at once.
    EXPECT_EQ(list.PressStop(FolderListRows::StopOf(0, FolderListRows::Mark::Minus)), Action::Removed);
    EXPECT_EQ(list.m_rows, std::vector<wxString>{"/b"});
    EXPECT_EQ(list.m_fieldRow, -1) << "no keystroke lands on a row by surprise";
    // With one row left, the stop numbers shrink: 1 × 3 makes stop 3 the plus mark, and pressing
    // it appends an empty row.
    EXPECT_EQ(list.PressStop(3), Action::Appended);
    EXPECT_EQ(list.m_rows, (std::vector<wxString>{"/b", ""}));
}
