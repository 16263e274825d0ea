// The folder list in a real window: presses from the pointer, keystrokes into its field, the row-selected
// command that it queues to itself and hands on, and what it paints.
#include "controls/ControlGallery.h"
#include "controls/DialogKeys.h"
#include "controls/MyTxtCanvas.h"

#include <wx/dirdlg.h>
#include <wx/modalhook.h>

#include "skin/SkinContrast.h"

namespace gallery {
namespace {

// A 400 × 250 frame with a panel holding a 240 × 100 list at (60, 47) that starts with three rows.
// Every ID_ROW_SELECTED button event reaching the panel is recorded.
class FolderListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skin colours and bitmaps are set before the list is built; TearDown empties
        // g_skinBitmaps again.
        SetSkinColourDefaults(g_skinColours);
        LoadSkinBitmaps(g_skinBitmaps, BuiltSkinFolder());
        frame = new wxFrame(nullptr, wxID_ANY, "Folder list", wxPoint(0, 0), wxSize(400, 250));
        panel = new wxPanel(frame, wxID_ANY);
        list = new MyTxtCanvas(panel, wxID_ANY, wxPoint(60, 47), wxSize(240, 100));
        list->SetBackgroundColour(g_skinColours.Cbg);
        list->m_rows = {"/sets/a", "/sets/b", "/sets/c"};
        // Bound on the panel, not the list, so only commands the list hands on to its parent are
        // counted; the event object shows which control sent each one.
        panel->Bind(
            wxEVT_BUTTON, [this](wxCommandEvent& event) { rowSelected.push_back(event.GetEventObject()); },
            ID_ROW_SELECTED);
    }
    void TearDown() override
    {
        // Destroy on a top-level window deletes it later; pumping lets that happen before the next
        // test builds its own frame.
        frame->Destroy();
        PumpFor(50);
        g_skinBitmaps = SkinBitmaps();
    }
    void Show()
    {
        frame->Show();
        frame->Raise();
        // Gives the window time to appear and take focus before real pointer events are aimed at
        // it.
        PumpFor(300);
    }
    // A synthetic press of the given kind at a list position.
    void Send(wxEventType type, const wxPoint& at)
    {
        // Delivers the event straight to the list's handler, so tests that use Send need not show
        // the window; SetLeftDown marks the left button as held.
        wxMouseEvent event(type);
        event.SetEventObject(list);
        event.SetPosition(at);
        event.SetLeftDown(true);
        list->GetEventHandler()->ProcessEvent(event);
    }

    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
    MyTxtCanvas* list = nullptr;
    std::vector<wxObject*> rowSelected;  // the event object of each ID_ROW_SELECTED that reached the parent
};

TEST_F(FolderListTest, PressesAndTypingUnderThePointer)
{
    Show();
    Pointer pointer;
    // (100, 25) lies in row 1, clear of both marks.
    pointer.MoveTo(list->ClientToScreen(wxPoint(100, 25)));
    pointer.Click();
    ASSERT_TRUE(PumpUntil([&] { return rowSelected.size() == 1; })) << "the press was not reported";
    EXPECT_EQ(rowSelected[0], list);
    EXPECT_EQ(list->m_selectedRow, 1);
    EXPECT_TRUE(list->m_editField->IsShown());
    EXPECT_EQ(list->m_editField->GetPosition(), wxPoint(20, 19));
    EXPECT_EQ(list->m_editField->GetValue(), "/sets/b");

    // The second press on the selected row's minus mark removes it; the field moves on to the row now there.
    pointer.MoveTo(list->ClientToScreen(wxPoint(10, 25)));
    pointer.Click();
    ASSERT_TRUE(PumpUntil([&] { return rowSelected.size() == 2; }));
    EXPECT_EQ(list->m_rows, (std::vector<wxString>{"/sets/a", "/sets/c"}));
    EXPECT_EQ(list->m_editField->GetValue(), "/sets/c");

    // A click inside the field gives it the keyboard before typing; the list must not treat this
    // click as a press of its own (checked below).
    pointer.MoveTo(ScreenCentre(list->m_editField));
    pointer.Click();
    wxUIActionSimulator keys;
    keys.Text("xy");
    // Typing appends to the text in the field, and the field is bound to row 1, which now holds
    // "/sets/c".
    EXPECT_TRUE(PumpUntil([&] { return list->m_rows[1] == "/sets/cxy"; })) << list->m_rows[1];
    EXPECT_EQ(list->m_rows[0], "/sets/a");
    EXPECT_EQ(rowSelected.size(), 2u) << "a press on the field is the field's own";
}

// Return in the field ends the edit: the typed row stays, the field steps aside and the keyboard moves on to the
// next field, so that the next Return reaches the window's answer to it.
TEST_F(FolderListTest, ReturnInTheFieldEndsTheEditKeepingTheRow)
{
    // A control after the list, so that Return's move to the next field has somewhere to go.
    auto* next = new wxTextCtrl(panel, wxID_ANY, wxString(), wxPoint(60, 160), wxSize(240, 20));
    int accepted = 0;
    AnswerEscapeAndReturn(*frame, wxID_CANCEL, wxID_OK);
    // Counts the wxID_OK commands that a Return reaching the frame produces.
    frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++accepted; }, wxID_OK);
    Show();
    Pointer pointer;
    pointer.MoveTo(list->ClientToScreen(wxPoint(100, 25)));
    pointer.Click();
    ASSERT_TRUE(PumpUntil([&] { return list->m_editField->IsShown(); }));
    pointer.MoveTo(ScreenCentre(list->m_editField));
    pointer.Click();
    // Lets the field's focus settle before the keys are sent.
    PumpFor(50);
    wxUIActionSimulator keys;
    keys.Text("/x");
    ASSERT_TRUE(PumpUntil([&] { return list->m_rows[1] == "/sets/b/x"; })) << list->m_rows[1];
    keys.Char(WXK_RETURN);
    EXPECT_TRUE(PumpUntil([&] { return !list->m_editField->IsShown(); })) << "the field still shows";
    EXPECT_EQ(wxWindow::FindFocus(), next);
    EXPECT_EQ(list->m_rows, (std::vector<wxString>{"/sets/a", "/sets/b/x", "/sets/c"}));
    EXPECT_EQ(accepted, 0) << "the first Return is the field's";
    keys.Char(WXK_RETURN);
    EXPECT_TRUE(PumpUntil([&] { return accepted == 1; })) << "the second Return did not reach the window";
}

TEST_F(FolderListTest, DoubleClickOnAnUnselectedRowRemovesIt)
{
    // A down followed by a double click on row 0's minus mark, with no earlier selection: the pair
    // removes the row, and the selection stays at index 0, now "/sets/b".
    Send(wxEVT_LEFT_DOWN, wxPoint(10, 5));
    Send(wxEVT_LEFT_DCLICK, wxPoint(10, 5));
    EXPECT_EQ(list->m_rows, (std::vector<wxString>{"/sets/b", "/sets/c"}));
    EXPECT_EQ(list->m_selectedRow, 0);
    EXPECT_EQ(list->m_editField->GetValue(), "/sets/b");
}

TEST_F(FolderListTest, APickedFolderReplacesTheRow)
{
    // The global chooser is saved and put back before the checks, so the stub never outlives this
    // test.
    const FolderChooser saved = g_folderChooser;
    std::vector<wxString> asked;
    std::optional<wxString> answer = wxString("/picked");
    // The stub records each start folder it is offered and returns answer; an empty answer stands
    // for the dialog being cancelled.
    g_folderChooser = [&](wxWindow* parent, const wxString& start) {
        EXPECT_EQ(parent, list);
        asked.push_back(start);
        return answer;
    };
    // Five pixels in from the list's right edge is the folder mark; y = 20 is row 1.
    const int folderMark = list->m_width - 5;
    Send(wxEVT_LEFT_DOWN, wxPoint(folderMark, 20));
    EXPECT_TRUE(asked.empty()) << "a first press only selects";
    Send(wxEVT_LEFT_DOWN, wxPoint(folderMark, 20));
    answer.reset();
    Send(wxEVT_LEFT_DOWN, wxPoint(folderMark, 20));
    g_folderChooser = saved;

    // The second press asks from "/sets/b" and takes "/picked". The third asks from "/picked", is
    // cancelled, and leaves the row as it was.
    EXPECT_EQ(asked, (std::vector<wxString>{"/sets/b", "/picked"}));
    EXPECT_EQ(list->m_rows, (std::vector<wxString>{"/sets/a", "/picked", "/sets/c"})) << "a cancel keeps the row";
    EXPECT_EQ(list->m_editField->GetValue(), "/picked");
}

TEST_F(FolderListTest, RowsAlternateAndEveryOneShowsItsMarks)
{
    // Row 0 is selected so that the highlight colour shows in the top row.
    list->m_selectedRow = 0;
    wxBitmap bitmap(240, 100);
    wxMemoryDC dc(bitmap);
    // An odd background colour marks every pixel DrawRows leaves untouched.
    dc.SetBackground(wxBrush(wxColour(1, 2, 3)));
    dc.Clear();
    list->DrawRows(dc, 236);
    // The bitmap is released from the DC before being read back as an image.
    dc.SelectObject(wxNullBitmap);
    const wxImage image = bitmap.ConvertToImage();
    auto at = [&](int x, int y) {
        return std::string(wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y))
                               .GetAsString(wxC2S_CSS_SYNTAX)
                               .utf8_str());
    };
    auto css = [](const wxColour& colour) { return std::string(colour.GetAsString(wxC2S_CSS_SYNTAX).utf8_str()); };
    const SkinColours& skin = g_skinColours;
    EXPECT_EQ(at(150, 8), css(skin.Cinputsel)) << "the selected row";
    // Below the selected row, rows 1 and 2 take the two alternating background colours.
    EXPECT_EQ(at(150, 25), css(skin.CE2bg));
    EXPECT_EQ(at(150, 42), css(skin.CE1bg));
    EXPECT_EQ(at(1, 3), css(skin.Cbg)) << "minus mark box of the selected row";
    EXPECT_EQ(at(214, 3), css(skin.Cbg)) << "folder mark box of the selected row";
    EXPECT_EQ(at(1, 20), css(skin.Cbg)) << "minus mark box of another row: every row shows its marks";
    EXPECT_EQ(at(214, 20), css(skin.Cbg)) << "folder mark box of another row";
    EXPECT_EQ(at(1, 55), css(skin.Cbg)) << "plus mark box below the last row";
    EXPECT_EQ(at(150, 60), css(wxColour(1, 2, 3))) << "nothing below the plus mark row";
}

// Answers every folder dialog with Cancel and keeps the title it was opened with.
class DirDialogTitles : public wxModalDialogHook
{
public:
    std::vector<wxString> titles;

protected:
    // Records the title of each folder dialog and answers Cancel without showing it, so
    // ChooseFolderWithDialog returns no folder.
    int Enter(wxDialog* dialog) override
    {
        if (auto* folders = dynamic_cast<wxDirDialog*>(dialog))
            titles.push_back(folders->GetMessage());
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

TEST_F(FolderListTest, TheFolderDialogIsTitledAfterTheFolderItChooses)
{
    DirDialogTitles hook;
    // The hook is registered only around the two calls, so other dialogs are not answered.
    hook.Register();
    EXPECT_FALSE(ChooseFolderWithDialog(list, "/sets/a"));
    EXPECT_FALSE(ChooseFolderWithDialog(frame, "/plugins"));
    hook.Unregister();
    EXPECT_EQ(hook.titles, (std::vector<wxString>{"Choose a collection folder", "Choose the plug-in folder"}));
}

// The selected row's text stands out from the highlight in every colour preset: the most distinct pixel of the row
// (its text, read back from the screen) against the highlight colour.
TEST_F(FolderListTest, TheSelectedRowsTextIsReadableOnTheHighlight)
{
    const struct
    {
        const char* preset;
        wxColour fg, sel;
    } presets[] = {
        {"new", wxColour(230, 230, 230), wxColour(240, 170, 30)},
        {"old", wxColour(200, 200, 200), wxColour(240, 170, 30)},
        {"bright", wxColour(0, 0, 0), wxColour(104, 121, 166)},
    };
    Show();
    for (const auto& p : presets)
    {
        g_skinColours.Cinputfg = p.fg;
        g_skinColours.Cinputsel = p.sel;
        // The selection is cleared each round, so the press below selects row 1 afresh instead of
        // acting as a second press.
        list->m_selectedRow = -1;
        // x = 60 is clear of both marks; y is 5 pixels into row 1.
        Send(wxEVT_LEFT_DOWN, wxPoint(60, list->m_rowHeight + 5));
        ASSERT_EQ(list->m_selectedRow, 1);
        list->m_editField->Hide();  // the painted row itself, not the field over it
        list->Refresh();
        PumpFor(100);
        const wxImage shown = Capture(list);
        // Starts at 1.0, the lowest possible contrast ratio, so any pixel that differs from the
        // highlight raises it.
        double best = 1.0;
        int highlight = 0;
        // Scans only row 1's band, leaving out the mark columns: 20 pixels at the left and 24 at
        // the right.
        for (int y = list->m_rowHeight; y < 2 * list->m_rowHeight; ++y)
            for (int x = 20; x < shown.GetWidth() - 24; ++x)
            {
                const wxColour pixel(shown.GetRed(x, y), shown.GetGreen(x, y), shown.GetBlue(x, y));
                // Counts pixels that match the highlight exactly, which proves the highlight was
                // painted at all.
                highlight += pixel == p.sel;
                best = std::max(best, ContrastRatio(pixel, p.sel));
            }
        EXPECT_GT(highlight, 100) << p.preset << ": the row shows the highlight";
        EXPECT_GE(best, kReadableContrast) << p.preset;
    }
    // Puts back the default colours changed by the loop.
    SetSkinColourDefaults(g_skinColours);
}

}  // namespace
}  // namespace gallery
