// The gallery under the real pointer: every drawn control clicks like a native button, and a drop-down picks
// the row under the release.
#include "controls/ControlGallery.h"

#include <wx/dialog.h>

namespace gallery {
namespace {

TEST_F(GalleryTest, LeftClickGivesOneButtonEventWithTheControlsId)
{
    // For each target the records are cleared, the real pointer clicks its centre, events are
    // awaited for up to a second, then pumped 50 ms more so a duplicate event would also be
    // counted.
    for (const GalleryFrame::Target& target : frame->ClickTargets())
    {
        frame->records.clear();
        pointer.MoveTo(ScreenCentre(target.window));
        pointer.Click();
        PumpUntil([&] { return frame->Count(wxEVT_BUTTON) > 0; }, 1000);
        PumpFor(50);
        EXPECT_EQ(frame->Count(wxEVT_BUTTON, target.id), 1) << target.what;
        EXPECT_EQ(frame->Count(wxEVT_BUTTON), 1) << target.what;
    }
}

// Neither a right click nor a left press that is released away from the control may give a button
// event.
TEST_F(GalleryTest, RightClickAndPressInsideReleaseOutsideGiveNoClick)
{
    // One screen point, 600 x 300 into the panel, is the release spot for every target; the test
    // expects it to lie outside each one.
    const wxPoint outside = frame->panel->ClientToScreen(wxPoint(600, 300));
    for (const GalleryFrame::Target& target : frame->ClickTargets())
    {
        frame->records.clear();
        pointer.MoveTo(ScreenCentre(target.window));
        pointer.Click(wxMOUSE_BTN_RIGHT);
        pointer.Press();
        pointer.MoveTo(outside);
        pointer.Release();
        PumpFor(100);
        EXPECT_EQ(frame->Count(wxEVT_BUTTON), 0) << target.what;
    }
}

// A click at x 125 of the 250-wide slider gives (125 - 12) / 226 = 0.5; the field's text event is
// expected before the button event, and the field already holds the new value when that text event
// arrives.
TEST_F(GalleryTest, SliderClickWritesItsFieldThenClicks)
{
    MySlider* slider = frame->sliders[0];
    std::vector<wxString> seen;
    frame->onCommand = [&](wxCommandEvent& event) {
        // Records events in arrival order; for a text event it reads the field's value at that
        // moment.
        seen.push_back(event.GetEventType() == wxEVT_TEXT ? "text " + frame->fields[0]->GetValue() : "click");
    };
    pointer.MoveTo(slider->ClientToScreen(wxPoint(125, 7)));
    pointer.Click();
    PumpUntil([&] { return frame->Count(wxEVT_BUTTON) > 0; });
    EXPECT_DOUBLE_EQ(slider->m_value, 0.5);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "text 0.500000");
    EXPECT_EQ(seen[1], "click");
}

TEST_F(GalleryTest, SliderDragFollowsThePointerAndClampsOutside)
{
    MySlider* slider = frame->sliders[1];
    pointer.MoveTo(slider->ClientToScreen(wxPoint(60, 7)));
    pointer.Press();
    pointer.MoveTo(slider->ClientToScreen(wxPoint(181, 7)));
    // While the button is held the value follows (x - 12) / 226, here 169 / 226.
    EXPECT_DOUBLE_EQ(slider->m_value, (181.0 - 12.0) / 226.0);
    pointer.MoveTo(slider->ClientToScreen(wxPoint(-30, 7)));
    // Left of the track the value clamps to 0, and the linked field shows it in fixed six-decimal
    // form.
    EXPECT_DOUBLE_EQ(slider->m_value, 0.0);
    EXPECT_EQ(frame->fields[1]->GetValue(), "0.000000");
    pointer.Release();
    EXPECT_EQ(frame->Count(wxEVT_BUTTON), 0);  // released outside
}

TEST_F(GalleryTest, AltHeldOnTheKeyboardReachesTheOwner)
{
    ApplyButton* button = frame->button0;
    MySlider* slider = frame->sliders[0];
    std::vector<wxString> seen;
    frame->onCommand = [&](wxCommandEvent& event) {
        if (event.GetId() == ID_BUTTON0)
            seen.push_back(wxString::Format("button alt %d", button->m_altDown));
        else if (event.GetId() == ID_FIELD0)
            seen.push_back(wxString::Format("text alt %d", slider->m_altDown));
        else if (event.GetId() == ID_SLIDER0)
            seen.push_back(wxString::Format("slider alt %d", slider->m_altDown));
    };
    pointer.MoveTo(ScreenCentre(button));
    pointer.HoldAlt(true);
    pointer.Click();
    pointer.HoldAlt(false);
    pointer.Click();

    pointer.MoveTo(slider->ClientToScreen(wxPoint(40, 7)));
    pointer.HoldAlt(true);
    pointer.Press();
    pointer.MoveTo(slider->ClientToScreen(wxPoint(60, 7)));
    pointer.Release();
    pointer.HoldAlt(false);

    // Each button click reports the Alt state it was made with; the field updates during the
    // Alt-held press and drag report 1, and the slider's own event is expected to read 0.
    const std::vector<wxString> expected = {"button alt 1", "button alt 0", "text alt 1", "text alt 1",
                                            "slider alt 0"};
    EXPECT_EQ(seen, expected);
}

// Which drop-down to use, by its point size, and the row to pick in it.
struct Pick
{
    const char* what;
    bool pointSize8;
    int row;
};

TEST_F(GalleryTest, PressDragReleaseOnARowPicksItWhileTheListStillShows)
{
    const Pick picks[] = {{"8 points, first row", true, 0},
                          {"8 points, last row", true, 4},
                          {"7 points, row 5", false, 5},
                          {"7 points, last row", false, 11}};
    for (const Pick& pick : picks)
    {
        MyPopup* popup = pick.pointSize8 ? frame->popup8 : frame->popup7;
        const int id = pick.pointSize8 ? ID_POPUP8 : ID_POPUP7;
        // Rows are 16 pixels at 8 points and 15 at 7 points, below a 16-pixel header.
        const int rowHeight = pick.pointSize8 ? 16 : 15;
        // Starts from row 1, which no pick targets, so a change of selection shows.
        popup->SetSelection(1);
        frame->records.clear();
        bool listShownInHandler = false;
        int selectionInHandler = -1;
        wxString textInHandler;
        frame->onCommand = [&](wxCommandEvent& event) {
            if (event.GetEventType() != wxEVT_COMBOBOX)
                return;
            listShownInHandler = popup->m_list->IsShown();
            selectionInHandler = popup->m_selection;
            // An index past the list is expected to give the current item, so this reads the text
            // as the handler sees it.
            textInHandler = popup->GetString(99);
        };

        pointer.MoveTo(ScreenCentre(popup));
        pointer.Press();
        ASSERT_TRUE(PumpUntil([&] { return popup->m_list->IsShown(); })) << pick.what;
        // Row centre in client coordinates: for 8 points, row 4 is 16 + 4 * 16 + 8 = 88.
        const wxPoint row = popup->ClientToScreen(wxPoint(40, 16 + pick.row * rowHeight + rowHeight / 2));
        // Two moves, first one row above and then onto the target, so the open list gets pointer
        // motion before the release.
        pointer.MoveTo(row - wxSize(0, rowHeight));
        pointer.MoveTo(row);
        pointer.Release();
        PumpUntil([&] { return frame->Count(wxEVT_COMBOBOX) > 0; });

        EXPECT_EQ(frame->Count(wxEVT_COMBOBOX, id), 1) << pick.what;
        EXPECT_EQ(frame->Count(wxEVT_COMBOBOX), 1) << pick.what;
        EXPECT_TRUE(listShownInHandler) << pick.what;
        EXPECT_EQ(selectionInHandler, pick.row) << pick.what;
        EXPECT_EQ(textInHandler, popup->m_list->m_items[pick.row]) << pick.what;
        EXPECT_EQ(popup->m_selection, pick.row) << pick.what;
        EXPECT_EQ(popup->m_label->GetLabelText(), popup->m_list->m_items[pick.row]) << pick.what;
        EXPECT_FALSE(popup->m_list->IsShown()) << pick.what;
        frame->onCommand = nullptr;
    }
}

TEST_F(GalleryTest, AReleaseThatPicksNothingKeepsTheListOnlyWhileThePointerIsInIt)
{
    struct Miss
    {
        const char* what;
        bool pointSize8;
        wxPoint release;  // in the drop-down's client coordinates
        bool staysOpen;
    };
    // The 7-point list has 12 rows ending at 16 + 12 * 15 = 196, so y 198 is the strip below them;
    // x 170 is past the 150-pixel width, and y 140 is below the 8-point list's 100 pixels.
    const Miss misses[] = {
        {"plain click", true, wxPoint(-1, -1), true},
        {"header row", true, wxPoint(100, 8), true},
        {"strip below the last row", false, wxPoint(40, 198), true},
        {"beside the list", true, wxPoint(170, 40), false},
        {"far below the list", true, wxPoint(40, 140), false},
    };
    for (const Miss& miss : misses)
    {
        MyPopup* popup = miss.pointSize8 ? frame->popup8 : frame->popup7;
        popup->SetSelection(2);
        frame->records.clear();
        pointer.MoveTo(ScreenCentre(popup));
        pointer.Press();
        ASSERT_TRUE(PumpUntil([&] { return popup->m_list->IsShown(); })) << miss.what;
        // An x of -1 marks a release where the press was made, with no move.
        if (miss.release.x >= 0)
        {
            // Passes over a row first, so the release follows motion inside the list.
            pointer.MoveTo(popup->ClientToScreen(wxPoint(40, 40)));
            pointer.MoveTo(popup->ClientToScreen(miss.release));
        }
        pointer.Release();
        PumpFor(100);
        EXPECT_EQ(frame->Count(wxEVT_COMBOBOX), 0) << miss.what;
        EXPECT_EQ(popup->m_selection, 2) << miss.what;
        EXPECT_EQ(popup->m_list->IsShown(), miss.staysOpen) << miss.what;
        // An open list closes as the pointer leaves it, still picking nothing.
        pointer.MoveTo(popup->m_list->GetScreenRect().GetTopRight() + wxSize(30, 30));
        EXPECT_TRUE(PumpUntil([&] { return !popup->m_list->IsShown(); }, 1000)) << miss.what;
        EXPECT_EQ(frame->Count(wxEVT_COMBOBOX), 0) << miss.what;
    }
}

TEST_F(GalleryTest, AClickOpensTheListAndASecondClickPicks)
{
    for (const Pick& pick : {Pick{"8 points, row 3", true, 3}, Pick{"7 points, last row", false, 11}})
    {
        MyPopup* popup = pick.pointSize8 ? frame->popup8 : frame->popup7;
        const int id = pick.pointSize8 ? ID_POPUP8 : ID_POPUP7;
        const int rowHeight = pick.pointSize8 ? 16 : 15;
        popup->SetSelection(1);
        frame->records.clear();

        pointer.MoveTo(ScreenCentre(popup));
        pointer.Click();
        // Gives a close that might follow the release time to happen before the list is checked.
        PumpFor(300);
        ASSERT_TRUE(popup->m_list->IsShown()) << pick.what << ": the click left the list open";
        EXPECT_EQ(frame->Count(wxEVT_COMBOBOX), 0) << pick.what;

        const wxPoint row = popup->ClientToScreen(wxPoint(40, 16 + pick.row * rowHeight + rowHeight / 2));
        pointer.MoveTo(row - wxSize(0, rowHeight));
        pointer.MoveTo(row);
        EXPECT_TRUE(popup->m_list->IsShown()) << pick.what << ": moving over the rows keeps it open";
        pointer.Click();
        PumpUntil([&] { return frame->Count(wxEVT_COMBOBOX) > 0; });
        EXPECT_EQ(frame->Count(wxEVT_COMBOBOX, id), 1) << pick.what;
        EXPECT_EQ(frame->Count(wxEVT_COMBOBOX), 1) << pick.what;
        EXPECT_EQ(popup->m_selection, pick.row) << pick.what;
        EXPECT_EQ(popup->m_label->GetLabelText(), popup->m_list->m_items[pick.row]) << pick.what;
        EXPECT_FALSE(popup->m_list->IsShown()) << pick.what;
        // Moves the pointer off the list so the next pass starts from a neutral spot.
        pointer.MoveTo(ScreenCentre(frame) + wxSize(0, 200));
    }
}

// Set creation, the settings and the plate import are modal dialogs: the toolkit's modal grab must not keep the
// pointer from a list opened by a plain click.
TEST_F(GalleryTest, InAModalDialogAClickOpensTheListAndASecondClickPicks)
{
    // The dialog is placed at y 360 so its drop-down sits apart from the gallery's own controls.
    wxDialog* dialog = new wxDialog(frame, wxID_ANY, "Modal", wxPoint(0, 360), wxSize(300, 200));
    const wxString items[] = {"one", "two", "three", "four"};
    MyPopup* popup = new MyPopup(dialog, wxID_ANY, wxNullBitmap, 8, 4, items, wxPoint(10, 10), wxSize(150, 15));
    popup->SetSelection(0);
    int picks = 0;
    dialog->Bind(wxEVT_COMBOBOX, [&](wxCommandEvent&) { ++picks; });
    bool openedByClick = false;
    // ShowModal blocks until EndModal, so the whole click sequence is queued to run inside the
    // modal loop.
    dialog->CallAfter([&] {
        PumpFor(300);
        pointer.MoveTo(ScreenCentre(popup));
        pointer.Click();
        PumpFor(300);
        openedByClick = popup->m_list->IsShown();
        const int rowHeight = 16;
        // Row 2 centre: 16 + 2 * 16 + 8 = 56, the row for "three".
        const wxPoint row = popup->ClientToScreen(wxPoint(40, 16 + 2 * rowHeight + rowHeight / 2));
        pointer.MoveTo(row - wxSize(0, rowHeight));
        pointer.MoveTo(row);
        pointer.Click();
        PumpUntil([&] { return picks > 0; }, 1000);
        popup->m_list->Hide();
        dialog->EndModal(wxID_OK);
    });
    dialog->ShowModal();

    EXPECT_TRUE(openedByClick);
    EXPECT_EQ(picks, 1);
    // Row 2 is "three", so both the selection and the label must show it.
    EXPECT_EQ(popup->m_selection, 2);
    EXPECT_EQ(popup->m_label->GetLabelText(), "three");
    dialog->Destroy();
    PumpFor(50);
}

}  // namespace
}  // namespace gallery
