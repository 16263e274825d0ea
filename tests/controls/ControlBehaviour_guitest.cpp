// State machines and modifiers of the drawn controls, driven by synthetic mouse events.
#include "skin/SkinContrast.h"
#include "controls/ControlGallery.h"

namespace gallery {
namespace {

// A synthetic mouse event at a position with the given buttons and keys held.
wxMouseEvent Mouse(wxWindow* target, wxEventType type, wxPoint at = wxPoint(5, 5), bool leftHeld = false,
                   bool alt = false, bool ctrl = false)
{
    // The event is built by hand and handed straight to the control, so it never passes through
    // the X server the way Pointer's steps do. Its position is in the control's own coordinates.
    wxMouseEvent event(type);
    event.SetEventObject(target);
    event.SetId(target->GetId());
    event.SetPosition(at);
    // A left press always reports the left button as held, whatever leftHeld says. Every other
    // event type reports it held only when leftHeld is set.
    event.SetLeftDown(leftHeld || type == wxEVT_LEFT_DOWN);
    event.SetAltDown(alt);
    event.SetControlDown(ctrl);
    return event;
}

void Send(wxWindow* target, wxMouseEvent event)
{
    // ProcessEvent runs the control's handlers before it returns, so a test can check the state
    // they changed right after Send without pumping.
    target->GetEventHandler()->ProcessEvent(event);
}

// Adds nothing to GalleryTest. Each test gets a freshly shown gallery in SetUp and loses it in
// TearDown.
class ControlsTest : public GalleryTest
{
};

// Each row: an event, whether the left button is held during it, and the highlight expected afterwards.
struct HoverStep
{
    wxEventType type;
    bool leftHeld;
    int hover;
};

// hover is a reference to the control's own member, so each check reads the value left by that
// step rather than a copy taken before the loop.
void RunSteps(const char* what, wxWindow* control, const int& hover, const std::vector<HoverStep>& steps)
{
    for (size_t i = 0; i < steps.size(); ++i)
    {
        const HoverStep& step = steps[i];
        // Every step lands at (5, 5), inside each control, so only the event type and the held
        // button differ between rows.
        Send(control, Mouse(control, step.type, wxPoint(5, 5), step.leftHeld));
        // The same table runs against several controls, so the label and step index show which
        // control and which row failed.
        EXPECT_EQ(hover, step.hover) << what << ", step " << i;
    }
}

TEST_F(ControlsTest, HoverStateMachines)
{
    // Enter with a button held highlights; motion with a button held does not start it; leave clears.
    const std::vector<HoverStep> pushButton = {
        {wxEVT_ENTER_WINDOW, true, 1}, {wxEVT_LEAVE_WINDOW, false, 0}, {wxEVT_MOTION, true, 0},
        {wxEVT_MOTION, false, 1},      {wxEVT_LEFT_DOWN, false, 1},    {wxEVT_MOTION, true, 1},
        {wxEVT_LEFT_UP, false, 1},     {wxEVT_LEAVE_WINDOW, false, 0},
    };
    // The push button, the switch and the check box share one table, so all three must keep the
    // same hover rules.
    RunSteps("button", frame->button0, frame->button0->m_hover, pushButton);
    RunSteps("switch", frame->switchButton, frame->switchButton->m_hover, pushButton);
    // A box just clicked stays lit until the pointer leaves.
    RunSteps("check box", frame->checks[0], frame->checks[0]->m_hover, pushButton);
    // The drop-down keeps its highlight in m_hovered, and its table has no press or release rows.
    RunSteps("drop-down", frame->popup8, frame->popup8->m_hovered,
             {{wxEVT_ENTER_WINDOW, true, 1}, {wxEVT_LEAVE_WINDOW, false, 0}, {wxEVT_MOTION, true, 0},
              {wxEVT_MOTION, false, 1}, {wxEVT_LEAVE_WINDOW, false, 0}});
    // The icon button's highlight ends with anything but button-less motion, a press included.
    RunSteps("icon button", frame->icns, frame->icns->m_hover,
             {{wxEVT_ENTER_WINDOW, true, 1}, {wxEVT_LEFT_DOWN, false, 0}, {wxEVT_MOTION, true, 0},
              {wxEVT_LEFT_UP, false, 0}, {wxEVT_MOTION, false, 1}, {wxEVT_MOUSEWHEEL, false, 0},
              {wxEVT_MOTION, false, 1}, {wxEVT_LEAVE_WINDOW, false, 0}});
}

TEST_F(ControlsTest, CaptionsFollowTheHighlight)
{
    // The highlight colour, made readable on the caption's ground where it is too close to it.
    auto lit = [](wxWindow* caption, const wxColour& highlight) {
        // Whatever highlight was asked for, the caption must stay readable on its own ground. It
        // must also equal what ReadableOn makes of that highlight.
        const wxColour shown = caption->GetForegroundColour();
        EXPECT_GE(ContrastRatio(shown, caption->GetBackgroundColour()), kReadableContrast);
        return shown == ReadableOn(highlight, caption->GetBackgroundColour());
    };
    MyIcns* icns = frame->icns;
    // Motion with no button held lights the icon button's caption, as in the hover table. The
    // press that follows returns the caption to the plain input colour.
    Send(icns, Mouse(icns, wxEVT_MOTION));
    EXPECT_TRUE(lit(icns->m_caption, g_skinColours.Cinputsel));
    Send(icns, Mouse(icns, wxEVT_LEFT_DOWN));
    EXPECT_EQ(icns->m_caption->GetForegroundColour(), g_skinColours.Cinputfg);

    MyCheckbox* check = frame->checks[2];
    Send(check, Mouse(check, wxEVT_ENTER_WINDOW));
    EXPECT_TRUE(lit(check->m_caption, g_skinColours.Cinputsel));
    Send(check, Mouse(check, wxEVT_LEAVE_WINDOW));
    EXPECT_EQ(check->m_caption->GetForegroundColour(), g_skinColours.Cinputfg);

    // The drop-down's label uses its own hover and text colours, not the skin's input colours.
    MyPopup* popup = frame->popup7;
    Send(popup, Mouse(popup, wxEVT_ENTER_WINDOW));
    EXPECT_TRUE(lit(popup->m_label, popup->m_hoverColour));
    Send(popup, Mouse(popup, wxEVT_LEAVE_WINDOW));
    EXPECT_EQ(popup->m_label->GetForegroundColour(), popup->m_textColour);
}

TEST_F(ControlsTest, LatchedSwitchKeepsItsOnLookUntilUnlatched)
{
    ApplySwitchButton* button = frame->switchButton;
    // The owner flips m_latched on each switch command, so the latch is set and cleared by the
    // handler, not by the switch.
    frame->onCommand = [&](wxCommandEvent& event) {
        if (event.GetId() == ID_SWITCH)
            button->m_latched = button->m_latched == 1 ? 0 : 1;
    };
    const wxPoint inside(5, 5);
    Send(button, Mouse(button, wxEVT_ENTER_WINDOW));
    Send(button, Mouse(button, wxEVT_LEFT_DOWN, inside));
    Send(button, Mouse(button, wxEVT_LEFT_UP, inside));
    // ASSERT ends the test if the click never reached the owner, since every later check depends
    // on the latch being set.
    ASSERT_EQ(button->m_latched, 1);
    Send(button, Mouse(button, wxEVT_LEAVE_WINDOW));
    // While the switch is latched, leaving does not clear m_hover, so it keeps its on look outside
    // the pointer.
    EXPECT_EQ(button->m_hover, 1);

    Send(button, Mouse(button, wxEVT_ENTER_WINDOW));
    Send(button, Mouse(button, wxEVT_LEFT_DOWN, inside));
    Send(button, Mouse(button, wxEVT_LEFT_UP, inside));
    ASSERT_EQ(button->m_latched, 0);
    // Once unlatched, the highlight still holds while the pointer is inside; only the following
    // leave clears it.
    EXPECT_EQ(button->m_hover, 1);
    Send(button, Mouse(button, wxEVT_LEAVE_WINDOW));
    EXPECT_EQ(button->m_hover, 0);
}

TEST_F(ControlsTest, OwnerSeesTheClicksModifiers)
{
    ApplyButton* button = frame->button0;
    std::vector<std::pair<int, int>> seen;
    // The owner reads the modifier fields from inside its handler, so the button must store them
    // before it sends the command.
    frame->onCommand = [&](wxCommandEvent& event) {
        if (event.GetId() == ID_BUTTON0)
            seen.emplace_back(button->m_altDown, button->m_ctrlDown);
    };
    const wxPoint inside(5, 5);
    // Mouse's fifth argument is alt and its sixth is ctrl. The three clicks are alt, plain and
    // ctrl, which gives {1,0}, {0,0} and {0,1}.
    Send(button, Mouse(button, wxEVT_LEFT_DOWN, inside, false, true));
    Send(button, Mouse(button, wxEVT_LEFT_UP, inside, false, true));
    Send(button, Mouse(button, wxEVT_LEFT_DOWN, inside));
    Send(button, Mouse(button, wxEVT_LEFT_UP, inside));
    Send(button, Mouse(button, wxEVT_LEFT_DOWN, inside, false, false, true));
    Send(button, Mouse(button, wxEVT_LEFT_UP, inside, false, false, true));
    const std::vector<std::pair<int, int>> expected = {{1, 0}, {0, 0}, {0, 1}};
    EXPECT_EQ(seen, expected);
}

TEST_F(ControlsTest, AltDragIsSeenByTheFieldAndClearedBeforeTheClick)
{
    MySlider* slider = frame->sliders[0];
    std::vector<wxString> seen;
    // Every command reaching the parent is logged. wxEVT_TEXT is written as "text" and any other
    // type as "click".
    frame->onCommand = [&](wxCommandEvent& event) {
        const wxString what = event.GetEventType() == wxEVT_TEXT ? "text" : "click";
        seen.push_back(wxString::Format("%s alt %d", what, slider->m_altDown));
    };
    // Alt is held through the press, the drag and the release. The press and the drag each write
    // the field with alt seen as 1, and the release's click sees it already cleared to 0.
    Send(slider, Mouse(slider, wxEVT_LEFT_DOWN, wxPoint(50, 7), true, true));
    Send(slider, Mouse(slider, wxEVT_MOTION, wxPoint(80, 7), true, true));
    Send(slider, Mouse(slider, wxEVT_LEFT_UP, wxPoint(80, 7), false, true));
    const std::vector<wxString> expected = {"text alt 1", "text alt 1", "click alt 0"};
    EXPECT_EQ(seen, expected);
}

TEST_F(ControlsTest, SliderWritesItsFieldBeforeItsHandlerReturns)
{
    MySlider* slider = frame->sliders[0];
    // With m_min 0.001 and m_range 1.0, a press at x = 0 sets the minimum, 0.001.
    slider->m_min = 0.001;
    slider->m_range = 1.0;
    std::vector<double> valuesSeen;
    frame->onCommand = [&](wxCommandEvent& event) {
        if (event.GetEventType() == wxEVT_TEXT)
            valuesSeen.push_back(slider->m_value);
    };
    Send(slider, Mouse(slider, wxEVT_LEFT_DOWN, wxPoint(0, 7)));
    ASSERT_EQ(valuesSeen.size(), 1u);  // already there when the press has been handled
    EXPECT_DOUBLE_EQ(valuesSeen[0], 0.001);
    // The linked field shows six decimals, so 0.001 appears as "0.001000".
    EXPECT_EQ(frame->fields[0]->GetValue(), "0.001000");
}

TEST_F(ControlsTest, WhichEventsMoveTheSlider)
{
    MySlider* slider = frame->sliders[0];
    struct Case
    {
        const char* what;
        wxEventType type;
        bool leftHeld;
        bool moves;
    };
    const Case cases[] = {
        {"left press", wxEVT_LEFT_DOWN, false, true},
        {"middle press", wxEVT_MIDDLE_DOWN, false, true},
        {"right press", wxEVT_RIGHT_DOWN, false, true},
        {"motion with a button held", wxEVT_MOTION, true, true},
        {"motion without a button", wxEVT_MOTION, false, false},
        {"double click", wxEVT_LEFT_DCLICK, false, false},
        {"release", wxEVT_LEFT_UP, false, false},
        {"wheel", wxEVT_MOUSEWHEEL, false, false},
        {"enter", wxEVT_ENTER_WINDOW, false, false},
    };
    for (const Case& c : cases)
    {
        // Each case restarts from 0.25, so a move shows up as the jump to 1.0 that x = 238 gives
        // on this 250-wide slider. A press with any button moves it, but motion does so only with
        // the left button held.
        slider->m_value = 0.25;
        wxMouseEvent event = Mouse(slider, c.type, wxPoint(238, 7), c.leftHeld);
        if (c.type != wxEVT_LEFT_DOWN)
            event.SetLeftDown(c.leftHeld);
        Send(slider, event);
        EXPECT_DOUBLE_EQ(slider->m_value, c.moves ? 1.0 : 0.25) << c.what;
    }
}

TEST_F(ControlsTest, OnlyALeftPressAndReleaseInsideClicks)
{
    MySlider* slider = frame->sliders[1];
    struct Case
    {
        const char* what;
        wxEventType press, release;
        wxPoint releaseAt;
        int clicks;
    };
    // y = 40 lies below the 15-high slider, so that release falls outside it.
    const Case cases[] = {
        {"left", wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxPoint(20, 7), 1},
        {"left released outside", wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxPoint(20, 40), 0},
        {"middle", wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxPoint(20, 7), 0},
        {"right", wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxPoint(20, 7), 0},
        {"release without a press", wxEVT_MOTION, wxEVT_LEFT_UP, wxPoint(20, 7), 0},
    };
    for (const Case& c : cases)
    {
        // Cleared for each case so that the count covers only that case's press and release.
        frame->records.clear();
        Send(slider, Mouse(slider, c.press, wxPoint(20, 7)));
        Send(slider, Mouse(slider, c.release, c.releaseAt));
        EXPECT_EQ(frame->Count(wxEVT_BUTTON, ID_SLIDER1), c.clicks) << c.what;
    }
}

TEST_F(ControlsTest, SliderWithoutFieldOrPaintStillDrags)
{
    // Never shown, so never painted; no linked field.
    wxFrame* hidden = new wxFrame(nullptr, wxID_ANY, "hidden");
    // This slider has a null bitmap and no linked field. A press at x = 125 of 250 is halfway,
    // giving 0.5, and a drag to x = 238 gives 1.0.
    MySlider* slider = new MySlider(hidden, wxID_ANY, wxNullBitmap, wxPoint(0, 0), wxSize(250, 15));
    Send(slider, Mouse(slider, wxEVT_LEFT_DOWN, wxPoint(125, 7)));
    EXPECT_DOUBLE_EQ(slider->m_value, 0.5);
    Send(slider, Mouse(slider, wxEVT_MOTION, wxPoint(238, 7), true));
    EXPECT_DOUBLE_EQ(slider->m_value, 1.0);
    // The hidden frame is not part of the fixture, so the test destroys it itself.
    hidden->Destroy();
}

TEST_F(ControlsTest, DropDownSelectionAndText)
{
    MyPopup* popup = frame->popup8;
    // Index 3 of the formats list is "TIFF".
    popup->SetSelection(3);
    EXPECT_EQ(popup->m_selection, 3);
    EXPECT_EQ(popup->m_label->GetLabelText(), "TIFF");
    // -1 is below the list and 5 and 99 are past its last index, 4. SetSelection leaves the
    // selection at 3, and GetString answers with the current item's text.
    for (int n : {-1, 5, 99})
    {
        popup->SetSelection(n);
        EXPECT_EQ(popup->m_selection, 3) << n;
        EXPECT_EQ(popup->GetString(n), "TIFF") << n;
    }
    EXPECT_EQ(popup->GetString(1), "PNG");
    // Pumping gives any queued command time to arrive, confirming that SetSelection sends none.
    PumpFor(50);
    EXPECT_EQ(frame->Count(wxEVT_COMBOBOX), 0);

    // The list takes the current item over only when it opens.
    EXPECT_EQ(popup->m_list->m_selection, 0);

    // With no items and a null list, the label reads "none" at point size 8, taken from the fourth
    // argument. Selecting 0 is still accepted.
    MyPopup* empty = new MyPopup(frame->panel, wxID_ANY, wxNullBitmap, 7, 0, nullptr, wxPoint(400, 220),
                                 wxSize(100, 15));
    EXPECT_EQ(empty->m_label->GetLabelText(), "none");
    EXPECT_EQ(empty->m_label->GetFont().GetPointSize(), 8);
    EXPECT_EQ(empty->GetString(0), "none");
    empty->SetSelection(0);
    EXPECT_EQ(empty->m_selection, 0);
    EXPECT_EQ(empty->m_label->GetLabelText(), "none");
    EXPECT_EQ(frame->popup7->m_label->GetFont().GetPointSize(), 7);
}

TEST_F(ControlsTest, ListReleaseHandledByTheListItself)
{
    // What the list does with the events it is handed: a release below the rows picks nothing and leaves it
    // open; leaving it closes it.
    MyPopup* popup = frame->popup8;
    MyPopupDialog* list = popup->m_list;
    list->m_selection = 0;
    list->Show();
    // A left release at (20, 10) leaves the list open and sends nothing. The right release at (20,
    // 50) then picks item 2, sends one combobox command with the drop-down's id and closes the
    // list.
    Send(list, Mouse(list, wxEVT_LEFT_UP, wxPoint(20, 10)));
    EXPECT_TRUE(list->IsShown());
    EXPECT_EQ(frame->Count(wxEVT_COMBOBOX), 0);
    Send(list, Mouse(list, wxEVT_RIGHT_UP, wxPoint(20, 50)));
    EXPECT_EQ(popup->m_selection, 2);
    EXPECT_EQ(frame->Count(wxEVT_COMBOBOX, ID_POPUP8), 1);
    EXPECT_FALSE(list->IsShown());
    // Shown again so that the leave is tested on an open list.
    list->Show();
    Send(list, Mouse(list, wxEVT_LEAVE_WINDOW));
    EXPECT_FALSE(list->IsShown());
}

TEST_F(ControlsTest, DropDownListDiesWithItsDropDown)
{
    MyPopup* popup = new MyPopup(frame->panel, wxID_ANY, wxNullBitmap, 8, 0, nullptr);
    MyPopupDialog* list = popup->m_list;
    bool listDestroyed = false;
    // The event-object check limits the flag to the list itself, and Skip lets normal destruction
    // go on.
    list->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == list)
            listDestroyed = true;
        event.Skip();
    });
    // The flag is read right after the delete with no pumping, so the list must be destroyed
    // during the drop-down's own deletion.
    delete popup;
    EXPECT_TRUE(listDestroyed);
}

}  // namespace
}  // namespace gallery
