// The plate list's editors and mouse: numbers typed into fields, row hover, the add and delete areas.
#include <gtest/gtest.h>

#include <algorithm>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include "skin/Skin.h"
#include "controls/ApplyButton.h"
#include "controls/MyCheckbox.h"
#include "controls/MySlider.h"
#include "platform/CNumbers.h"
#include "plates/MyPlateCanvas.h"
#include "preview/GLCanvasPlate.h"
#include "skin/MainWindowIds.h"
#include "support/GuiTestSupport.h"

namespace {

class PlateEditors : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "plates", wxPoint(0, 0), wxSize(1000, 700));
        canvas = new MyPlateCanvas(frame, wxID_ANY, wxPoint(0, 0), wxSize(450, 600), wxBORDER_NONE);
        view = new GLCanvasPlate(frame, wxID_ANY, wxPoint(460, 0), wxSize(500, 250), 0, "3DView");
        canvas->m_plateViewLink = view;
        frame->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { queued.push_back(event.GetId()); });
        for (int i = 0; i < 3; ++i)
        {
            canvas->AddPlate("p.jpg", "", "", 0, 0.5, 0.5, 40, 1, "");
            view->AddDefaultPlate();
        }
        wxTheApp->ProcessPendingEvents();
        queued.clear();
    }
    void TearDown() override
    {
        frame->Destroy();
        wxTheApp->ProcessPendingEvents();
    }
    void Mouse(wxEventType type, int x, int y)
    {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, y));
        event.SetEventObject(canvas);
        canvas->GetEventHandler()->ProcessEvent(event);
    }
    std::vector<int> Queued()
    {
        wxTheApp->ProcessPendingEvents();
        std::vector<int> ids;
        ids.swap(queued);
        return ids;
    }

    // A left press on a slider and a drag to x, in the slider's own coordinates.
    void DragSlider(MySlider* slider, wxEventType type, int x, int y)
    {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, y));
        event.m_leftDown = true;
        event.SetEventObject(slider);
        slider->GetEventHandler()->ProcessEvent(event);
    }
    std::vector<wxTextCtrl*> TextFields() const
    {
        return {canvas->m_fileText,     canvas->m_thumbText,     canvas->m_previewText,  canvas->m_commentText,
                canvas->m_uText,        canvas->m_vText,         canvas->m_rollText,     canvas->m_hfovText,
                canvas->m_realHfovText, canvas->m_camHeightText, canvas->m_multiText,    canvas->m_gammaText,
                canvas->m_distanceText};
    }
    std::vector<wxWindow*> Sliders() const
    {
        return {canvas->m_uSlider,        canvas->m_vSlider,         canvas->m_rollSlider,  canvas->m_hfovSlider,
                canvas->m_realHfovSlider, canvas->m_camHeightSlider, canvas->m_multiSlider, canvas->m_gammaSlider};
    }

    wxFrame* frame = nullptr;
    MyPlateCanvas* canvas = nullptr;
    GLCanvasPlate* view = nullptr;
    std::vector<int> queued;
};

// Each text field's row offset, in the order of TextFields().
const int kFieldOffsets[] = {25, 42, 59, 76, 93, 110, 127, 144, 161, 178, 195, 212, 263};

}  // namespace

TEST_F(PlateEditors, ANumberTypedInFullReachesTheListAndTheView)
{
    canvas->m_selectedPlate = 2;
    canvas->m_uText->SetValue("0.25");
    EXPECT_EQ(canvas->plateU[2], 0.25);
    EXPECT_EQ(view->glPlateU[2], 0.25);
    EXPECT_EQ(view->m_activePlate, 2);
    for (const char* text : {"0.25x", "", "abc", "1e999"})
    {
        canvas->m_uText->SetValue(text);
        EXPECT_EQ(canvas->plateU[2], 0.25) << text;
    }
    canvas->m_realHfovText->SetValue("77");
    canvas->m_distanceText->SetValue("12");
    canvas->m_camHeightText->SetValue("3");
    EXPECT_EQ(canvas->plateRealHfov[2], 77.0);
    EXPECT_EQ(canvas->plateDistance[2], 12.0);
    EXPECT_EQ(canvas->plateCamHeight[2], 3.0);
    EXPECT_EQ(view->glPlateHfov[2], 0.0);
    EXPECT_TRUE(Queued().empty());

    canvas->m_fileText->SetValue("a");
    canvas->m_fileText->SetValue("ab");
    canvas->m_commentText->SetValue("note");
    EXPECT_EQ(Queued(), (std::vector<int>{ID_PLATES_CHANGED, ID_PLATES_CHANGED}));
    EXPECT_EQ(canvas->plateFile[2], "ab");
    EXPECT_EQ(canvas->plateComment[2], "note");

    // With no plate left every handler does nothing.
    for (int i = 0; i < 3; ++i)
        canvas->DeletePlate(0);
    Queued();
    canvas->m_selectedPlate = 0;
    for (wxTextCtrl* field : TextFields())
        field->SetValue("0.5");
    canvas->m_chooseFile = [](wxWindow*, const wxString&) { return wxString("thumb.png"); };
    for (int id : {ID_PLATE_LOAD_THUMB, ID_PLATE_LOAD_PREVIEW})
    {
        wxCommandEvent press(wxEVT_BUTTON, id);
        press.SetEventObject(canvas);
        canvas->GetEventHandler()->ProcessEvent(press);
    }
    EXPECT_EQ(canvas->m_plateCount, 0);
    EXPECT_TRUE(canvas->plateU.empty());
    EXPECT_TRUE(canvas->plateThumb.empty());
    EXPECT_TRUE(canvas->m_thumbBitmaps.empty());
    EXPECT_EQ(view->glPlateU.size(), 0u);
    EXPECT_EQ(view->m_activePlate, -1) << "no number reached the view";
    EXPECT_TRUE(Queued().empty());
}

// Every field writes its own value of the plate under the pointer, the view shows what it draws, and the row
// coming back under the pointer shows each value in its own field and slider.
TEST_F(PlateEditors, EachFieldKeepsItsOwnValueOfThePlate)
{
    struct NumberCase
    {
        wxTextCtrl* field;
        MySlider* slider;
        std::vector<double> PlateList::*values;
        std::vector<double> PlateViewState::*shown;  // null where the view draws nothing of it
        double typed;
    };
    const NumberCase numbers[] = {
        {canvas->m_uText, canvas->m_uSlider, &PlateList::plateU, &PlateViewState::glPlateU, 0.125},
        {canvas->m_vText, canvas->m_vSlider, &PlateList::plateV, &PlateViewState::glPlateV, 0.375},
        {canvas->m_rollText, canvas->m_rollSlider, &PlateList::plateRoll, &PlateViewState::glPlateRoll, -12.5},
        {canvas->m_hfovText, canvas->m_hfovSlider, &PlateList::plateHfov, &PlateViewState::glPlateHfov, 55.0},
        {canvas->m_realHfovText, canvas->m_realHfovSlider, &PlateList::plateRealHfov, nullptr, 66.0},
        {canvas->m_camHeightText, canvas->m_camHeightSlider, &PlateList::plateCamHeight, nullptr, 1.75},
        {canvas->m_multiText, canvas->m_multiSlider, &PlateList::plateMulti, &PlateViewState::glPlateMulti, 2.25},
        {canvas->m_gammaText, canvas->m_gammaSlider, &PlateList::plateGamma, &PlateViewState::glPlateGamma, 1.5},
        {canvas->m_distanceText, nullptr, &PlateList::plateDistance, nullptr, 7.0},
    };
    struct NameCase
    {
        wxTextCtrl* field;
        std::vector<wxString> PlateList::*names;
        const char* typed;
        bool announced;  // the main window hears of it
    };
    const NameCase names[] = {
        {canvas->m_fileText, &PlateList::plateFile, "wall.jpg", true},
        {canvas->m_thumbText, &PlateList::plateThumb, "wall_thumb.jpg", true},
        {canvas->m_previewText, &PlateList::platePreview, "wall_preview.jpg", false},
        {canvas->m_commentText, &PlateList::plateComment, "north wall", false},
    };

    Mouse(wxEVT_MOTION, 300, 293 + 100);
    ASSERT_EQ(canvas->m_selectedPlate, 1);
    // Each value lands in the plate under the pointer only: the other plates keep theirs.
    auto othersKept = [](const auto& now, const auto& old) { return now[0] == old[0] && now[2] == old[2]; };
    for (const NumberCase& c : numbers)
    {
        const std::vector<double> listBefore = (*canvas).*c.values;
        const std::vector<double> viewBefore = c.shown ? (*view).*c.shown : std::vector<double>();
        c.field->SetValue(FormatCFixed(c.typed));
        EXPECT_EQ(((*canvas).*c.values)[1], c.typed) << c.field->GetId();
        EXPECT_TRUE(othersKept((*canvas).*c.values, listBefore)) << c.field->GetId();
        if (c.shown)
        {
            EXPECT_EQ(((*view).*c.shown)[1], c.typed) << c.field->GetId();
            EXPECT_TRUE(othersKept((*view).*c.shown, viewBefore)) << c.field->GetId();
        }
    }
    for (const NameCase& c : names)
    {
        const std::vector<wxString> listBefore = (*canvas).*c.names;
        c.field->SetValue(c.typed);
        EXPECT_EQ(((*canvas).*c.names)[1], c.typed) << c.field->GetId();
        EXPECT_TRUE(othersKept((*canvas).*c.names, listBefore)) << c.field->GetId();
        EXPECT_EQ(Queued().size(), c.announced ? 1u : 0u) << c.field->GetId();
    }
    // No field wrote over another's value.
    for (const NumberCase& c : numbers)
        EXPECT_EQ(((*canvas).*c.values)[1], c.typed) << c.field->GetId();

    Mouse(wxEVT_MOTION, 300, 100);
    ASSERT_EQ(canvas->m_selectedPlate, 0);
    Mouse(wxEVT_MOTION, 300, 293 + 100);
    ASSERT_EQ(canvas->m_selectedPlate, 1);
    for (const NumberCase& c : numbers)
    {
        EXPECT_EQ(c.field->GetValue(), FormatCFixed(c.typed)) << c.field->GetId();
        if (c.slider)
        {
            EXPECT_EQ(c.slider->m_value, c.typed) << c.field->GetId();
        }
    }
    for (const NameCase& c : names)
        EXPECT_EQ(c.field->GetValue(), c.typed) << c.field->GetId();
    EXPECT_TRUE(Queued().empty()) << "filling the editors changes no plate";
}

TEST_F(PlateEditors, HoverMovesTheEditorsToTheRowWithoutChangingThePlate)
{
    canvas->plateU[1] = 0.75;
    Mouse(wxEVT_MOTION, 300, 100);
    EXPECT_EQ(canvas->m_selectedPlate, 0);
    const wxWindowList& editors = canvas->GetChildren();
    ASSERT_EQ(editors.size(), 26u);
    std::vector<wxPoint> first;
    for (wxWindow* editor : editors)
        first.push_back(editor->GetPosition());
    Mouse(wxEVT_MOTION, 300, 293 + 100);
    EXPECT_EQ(canvas->m_selectedPlate, 1);
    size_t i = 0;
    for (wxWindow* editor : editors)
    {
        EXPECT_EQ(editor->GetPosition(), first[i] + wxPoint(0, 293)) << editor->GetId();
        EXPECT_TRUE(editor->IsShown()) << editor->GetId();
        ++i;
    }
    EXPECT_EQ(canvas->m_uText->GetValue(), "0.750000");
    EXPECT_EQ(canvas->m_uSlider->m_value, 0.75);
    EXPECT_EQ(canvas->plateU, (std::vector<double>{0.5, 0.75, 0.5}));
    EXPECT_EQ(canvas->plateFile[1], "p.jpg");
    EXPECT_TRUE(Queued().empty());

    // An event left of or above the list counts as the first row. In move mode it changes nothing: the pointer
    // leaves the list for the view, where the plate is dragged, and the list and the view stay in move mode
    // together, so the lit move icon keeps telling the truth.
    for (const wxPoint& outside : {wxPoint(-1, 293 * 2 + 100), wxPoint(300, -1)})
    {
        Mouse(wxEVT_MOTION, 300, 293 * 2 + 100);
        ASSERT_EQ(canvas->m_selectedPlate, 2);
        Mouse(wxEVT_MOTION, outside.x, outside.y);
        EXPECT_EQ(canvas->m_selectedPlate, 0) << outside.x << ", " << outside.y;

        Mouse(wxEVT_MOTION, 300, 293 * 2 + 100);
        canvas->m_plateMoveMode = 1;
        view->m_moveMode = 1;
        for (wxEventType type : {wxEVT_MOTION, wxEVT_LEAVE_WINDOW})
            Mouse(type, outside.x, outside.y);
        EXPECT_EQ(canvas->m_plateMoveMode, 1) << outside.x << ", " << outside.y;
        EXPECT_EQ(view->m_moveMode, 1);
        EXPECT_EQ(canvas->m_selectedPlate, 2) << outside.x << ", " << outside.y;
        canvas->m_plateMoveMode = 0;
    }
    EXPECT_TRUE(Queued().empty());
}

// As the user does it: the move icon, out of the list into the view, a drag there, back to the icon: one click
// on it switches moving on, one more switches it off, and the icon is lit exactly while it is on.
TEST_F(PlateEditors, TheMoveIconShowsTheMoveModeThroughADragInTheView)
{
    auto clickMoveIcon = [&](int plate) {
        Mouse(wxEVT_MOTION, 135, 293 * plate + 5);
        Mouse(wxEVT_LEFT_DOWN, 135, 293 * plate + 5);
        Queued();  // the toggle runs from the queue
    };
    auto iconLit = [&](int plate) { return canvas->m_plateMoveMode == 1 && canvas->m_movingPlate == plate; };
    clickMoveIcon(1);
    ASSERT_TRUE(iconLit(1));
    ASSERT_EQ(view->m_moveMode, 1);

    // Up and out of the list towards the view; the drag itself happens in the view.
    for (int y : {200, 20, -3})
        Mouse(wxEVT_MOTION, 135, 293 + y);
    Mouse(wxEVT_LEAVE_WINDOW, 135, -3);
    Mouse(wxEVT_ENTER_WINDOW, 135, 293 + 5);
    EXPECT_TRUE(iconLit(1));
    EXPECT_EQ(view->m_moveMode, 1);

    clickMoveIcon(1);
    EXPECT_FALSE(iconLit(1));
    EXPECT_EQ(canvas->m_plateMoveMode, 0);
    EXPECT_EQ(view->m_moveMode, -1);
}

TEST_F(PlateEditors, TheAddAndDeleteAreas)
{
    Mouse(wxEVT_LEFT_DOWN, 11, 293 * 3 + 25);
    EXPECT_EQ(canvas->m_plateCount, 4);
    // The add area sizes the list by the same rule as every other change: the full width.
    EXPECT_EQ(canvas->GetVirtualSize(), wxSize(canvas->GetClientSize().x, 293 * 4 + 30));
    EXPECT_EQ(Queued(), (std::vector<int>{ID_PLATES_CHANGED, ID_PLATE_ADDED}));

    canvas->Scroll(0, 0);
    canvas->plateU = {0.1, 0.2, 0.3, 0.4};
    Mouse(wxEVT_MOTION, 300, 293 + 100);  // hover plate 1
    Mouse(wxEVT_LEFT_DOWN, 20, 293 + 10);
    EXPECT_EQ(canvas->m_plateCount, 3);
    EXPECT_EQ(canvas->plateU, (std::vector<double>{0.1, 0.3, 0.4}));
    EXPECT_EQ(Queued(), (std::vector<int>{ID_PLATES_CHANGED, ID_LIGHTS_CHANGED}));

    // In move mode the delete area deletes nothing.
    canvas->m_plateMoveMode = 1;
    Mouse(wxEVT_LEFT_DOWN, 20, 10);
    EXPECT_EQ(canvas->m_plateCount, 3);
}

// After a delete the editors belong to the plate selected then: what they show and what a keystroke changes.
TEST_F(PlateEditors, AfterADeleteTheEditorsShowTheSelectedPlate)
{
    TearDown();  // each case starts from a fresh list
    struct Case
    {
        int deleted;  // hovered, then deleted through its delete button
        const char* shownFile;
        double shownU;
    };
    const Case cases[] = {{0, "b.jpg", 0.6}, {1, "a.jpg", 0.1}};
    for (const Case& c : cases)
    {
        SetUp();
        canvas->plateFile = {"a.jpg", "b.jpg", "c.jpg"};
        canvas->plateU = {0.1, 0.6, 0.9};
        Mouse(wxEVT_MOTION, 300, 293 * c.deleted + 100);
        ASSERT_EQ(canvas->m_selectedPlate, c.deleted);
        Mouse(wxEVT_LEFT_DOWN, 20, 293 * c.deleted + 10);
        ASSERT_EQ(canvas->m_plateCount, 2);
        ASSERT_EQ(canvas->m_selectedPlate, 0);
        EXPECT_EQ(canvas->m_fileText->GetValue(), c.shownFile) << c.deleted;
        EXPECT_EQ(canvas->m_uText->GetValue(), FormatCFixed(c.shownU)) << c.deleted;
        EXPECT_EQ(canvas->m_uSlider->m_value, c.shownU) << c.deleted;
        for (size_t i = 0; i < TextFields().size(); ++i)
        {
            EXPECT_TRUE(TextFields()[i]->IsShown()) << i;
            EXPECT_EQ(canvas->CalcUnscrolledPosition(TextFields()[i]->GetPosition()).y, kFieldOffsets[i]) << i;
        }
        // A keystroke edits the selected plate's own name.
        canvas->m_fileText->AppendText("x");
        EXPECT_EQ(canvas->plateFile[0], wxString(c.shownFile) + "x") << c.deleted;
        TearDown();
    }
    SetUp();  // for the fixture's own tear-down
}

TEST_F(PlateEditors, LayoutFillsTheFirstPlateQuietlyAndHidesEverything)
{
    Mouse(wxEVT_MOTION, 300, 293 * 2 + 100);  // plate 2's editors shown
    canvas->plateU[0] = 0.125;
    canvas->plateGamma[0] = 2.5;
    canvas->plateComment[0] = "left wall";
    canvas->LayoutPlateControls();
    EXPECT_EQ(canvas->GetChildren().size(), 26u);
    for (wxWindow* editor : canvas->GetChildren())
    {
        EXPECT_FALSE(editor->IsShown()) << editor->GetId();
        EXPECT_LT(editor->GetPosition().y, 293) << editor->GetId();
    }
    EXPECT_EQ(canvas->m_uText->GetValue(), "0.125000");
    EXPECT_EQ(canvas->m_gammaText->GetValue(), "2.500000");
    EXPECT_EQ(canvas->m_fileText->GetValue(), "p.jpg");
    EXPECT_EQ(canvas->m_commentText->GetValue(), "left wall");
    EXPECT_EQ(canvas->m_gammaSlider->m_value, 2.5);
    EXPECT_EQ(canvas->m_selectedPlate, 2);
    EXPECT_EQ(canvas->plateU, (std::vector<double>{0.125, 0.5, 0.5}));
    EXPECT_TRUE(Queued().empty());
}

TEST_F(PlateEditors, PlaceToggleHandsThePlateToTheViewAndPassesTheCommandOn)
{
    Mouse(wxEVT_MOTION, 300, 293 + 100);  // select plate 1 and show its editors
    ASSERT_EQ(canvas->m_selectedPlate, 1);
    wxCommandEvent toggle(wxEVT_BUTTON, ID_SUN_PLACE);
    toggle.SetEventObject(canvas);
    canvas->GetEventHandler()->ProcessEvent(toggle);
    EXPECT_EQ(canvas->m_plateMoveMode, 1);
    EXPECT_EQ(canvas->m_movingPlate, 1);
    EXPECT_EQ(view->m_moveMode, 1);
    EXPECT_EQ(view->m_activePlate, 1);
    EXPECT_EQ(canvas->m_selectedPlate, -1);
    EXPECT_EQ(queued, std::vector<int>{ID_SUN_PLACE});
    for (wxTextCtrl* field : TextFields())
        EXPECT_FALSE(field->IsShown()) << field->GetId();
    for (wxWindow* button : {canvas->m_importButton, canvas->m_loadThumbButton, canvas->m_loadPreviewButton})
        EXPECT_FALSE(button->IsShown());
    // The toggle leaves the sliders and the set buttons as they were.
    for (wxWindow* slider : Sliders())
        EXPECT_TRUE(slider->IsShown()) << slider->GetId();
    EXPECT_TRUE(canvas->m_applyToMapsBox->IsShown());
    EXPECT_TRUE(canvas->m_applyToPlateBox->IsShown());

    view->glPlateU[2] = 0.9;  // the current plate is the last one added
    canvas->GetEventHandler()->ProcessEvent(toggle);
    EXPECT_EQ(canvas->m_plateMoveMode, 0);
    EXPECT_EQ(canvas->m_movingPlate, -1);
    EXPECT_EQ(view->m_moveMode, -1);
    EXPECT_EQ(view->m_activePlate, -1);
    EXPECT_EQ(canvas->plateU[2], 0.9);
}

TEST_F(PlateEditors, SliderDragsWriteThroughTheFieldAndLeaveTheRowsAlone)
{
    Mouse(wxEVT_MOTION, 300, 293 + 100);  // plate 1's editors
    ASSERT_EQ(canvas->m_selectedPlate, 1);
    MySlider* roll = canvas->m_rollSlider;
    // The slider's own coordinates would be plate 0's delete button in the list: the drag must not reach the
    // list's row handling.
    DragSlider(roll, wxEVT_LEFT_DOWN, 20, 10);
    EXPECT_EQ(canvas->m_plateCount, 3);
    EXPECT_EQ(canvas->m_selectedPlate, 1);

    struct Case
    {
        wxEventType type;
        int x;
        double roll;
    };
    const Case ends[] = {{wxEVT_LEFT_DOWN, 0, -180.0}, {wxEVT_MOTION, 500, 180.0}, {wxEVT_MOTION, -40, -180.0}};
    for (const Case& end : ends)
    {
        DragSlider(roll, end.type, end.x, 7);
        EXPECT_EQ(canvas->m_rollText->GetValue(), FormatCFixed(end.roll)) << end.x;
        EXPECT_EQ(canvas->plateRoll[1], end.roll) << end.x;
        EXPECT_EQ(view->glPlateRoll[1], end.roll) << end.x;
    }
    EXPECT_EQ(view->m_activePlate, 1);
    EXPECT_EQ(canvas->plateRoll[0], 0.0);
    EXPECT_EQ(canvas->m_selectedPlate, 1);
    EXPECT_EQ(canvas->m_plateCount, 3);
    EXPECT_TRUE(Queued().empty());
}

TEST_F(PlateEditors, OnScreenTheListSizesScrollsRelaysAndRepaints)
{
    // Sizes are set where the plates or the window change, before anything was painted.
    // (The toolkit reports at least the client size.)
    auto expectVirtualSize = [&](int plates) {
        const wxSize client = canvas->GetClientSize();
        EXPECT_EQ(canvas->GetVirtualSize(), wxSize(client.x, std::max(293 * plates + 30, client.y))) << plates;
    };
    expectVirtualSize(3);
    canvas->AddPlate("", "", "", 0, 0, 0, 0, 0, "");
    expectVirtualSize(4);
    canvas->DeletePlate(3);
    expectVirtualSize(3);

    SetSkinColourDefaults(g_skinColours);
    g_skinColours.Cbg = wxColour(10, 20, 30);
    g_skinColours.CE1bg = wxColour(200, 100, 50);
    canvas->SetBackgroundColour(g_skinColours.Cbg);
    int viewPaints = 0;
    view->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
        ++viewPaints;
        event.Skip();
    });
    int listPaints = 0;
    canvas->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
        ++listPaints;
        event.Skip();
    });
    frame->Show();
    ASSERT_TRUE(PumpUntil([&] { return canvas->IsShownOnScreen() && view->IsShownOnScreen(); }, 5000));
    PumpFor(200);
    expectVirtualSize(3);
    canvas->SetSize(430, 600);
    expectVirtualSize(3);
    EXPECT_EQ(canvas->GetVirtualSize().x, canvas->GetClientSize().x);

    // The wheel scrolls by 10 units each way and stops at the ends.
    auto wheel = [&](int rotation) {
        wxMouseEvent event(wxEVT_MOUSEWHEEL);
        event.SetPosition(wxPoint(300, 100));
        event.m_wheelRotation = rotation;
        event.m_wheelDelta = 120;
        event.SetEventObject(canvas);
        canvas->GetEventHandler()->ProcessEvent(event);
        int x = 0;
        int y = 0;
        canvas->GetViewStart(&x, &y);
        return y;
    };
    EXPECT_EQ(wheel(-120), 10);
    EXPECT_EQ(wheel(-120), 20);
    EXPECT_EQ(wheel(120), 10);
    EXPECT_EQ(wheel(120), 0);
    EXPECT_EQ(wheel(120), 0);
    int bottom = 0;
    for (int i = 0; i < 5; ++i)
        bottom = wheel(-120);
    EXPECT_EQ(wheel(-120), bottom);
    EXPECT_GT(bottom, 20);
    canvas->Scroll(0, 0);

    // After a resize the next paint brings the fields back to the selected row.
    Mouse(wxEVT_MOTION, 300, 293 * 2 + 100);
    ASSERT_EQ(canvas->m_selectedPlate, 2);
    for (wxTextCtrl* field : TextFields())
        field->Move(0, 0);
    canvas->m_relayoutPending = 1;
    canvas->SetSize(440, 600);
    canvas->Refresh();
    EXPECT_TRUE(PumpUntil([&] { return canvas->m_relayoutPending == 0; }, 3000));
    for (size_t i = 0; i < TextFields().size(); ++i)
        EXPECT_EQ(TextFields()[i]->GetPosition(), wxPoint(240, 293 * 2 + kFieldOffsets[i])) << i;
    // With nothing selected the request waits.
    canvas->HideEditControls();
    canvas->m_relayoutPending = 1;
    listPaints = 0;
    canvas->Refresh();
    EXPECT_TRUE(PumpUntil([&] { return listPaints > 0; }, 3000));
    EXPECT_EQ(canvas->m_relayoutPending, 1);

    // A number the view shows repaints it; the real field of view and the distance do not.
    struct FieldCase
    {
        wxTextCtrl* field;
        bool repaints;
    };
    Mouse(wxEVT_MOTION, 300, 100);
    const FieldCase fields[] = {{canvas->m_realHfovText, false}, {canvas->m_distanceText, false},
                                {canvas->m_uText, true},         {canvas->m_vText, true},
                                {canvas->m_rollText, true},      {canvas->m_hfovText, true},
                                {canvas->m_camHeightText, true}, {canvas->m_multiText, true},
                                {canvas->m_gammaText, true}};
    for (const FieldCase& c : fields)
    {
        PumpFor(50);
        viewPaints = 0;
        c.field->SetValue("0.75");
        if (c.repaints)
            EXPECT_TRUE(PumpUntil([&] { return viewPaints > 0; }, 2000)) << c.field->GetId();
        else
        {
            PumpFor(250);
            EXPECT_EQ(viewPaints, 0) << c.field->GetId();
        }
    }
    EXPECT_EQ(view->glPlateU[0], 0.75);
    EXPECT_EQ(view->glPlateHfov[0], 0.75);
    EXPECT_EQ(view->glPlateGamma[0], 0.75);
    Queued();

    // The delete button takes the last row away and the whole list is drawn again: where plate 1's row was, the
    // plain background shows below the add row.
    auto shownAt = [&](int x, int y) {
        const wxImage shown = Capture(canvas);
        return wxColour(shown.GetRed(x, y), shown.GetGreen(x, y), shown.GetBlue(x, y));
    };
    canvas->DeletePlate(2);
    Mouse(wxEVT_MOTION, 300, 293 + 100);
    ASSERT_EQ(canvas->m_selectedPlate, 1);
    Mouse(wxEVT_MOTION, 300, 293 + 10);
    EXPECT_TRUE(PumpUntil([&] { return shownAt(160, 293 + 250) == g_skinColours.CE1bg; }, 3000));
    listPaints = 0;
    Mouse(wxEVT_LEFT_DOWN, 20, 293 + 10);
    ASSERT_EQ(canvas->m_plateCount, 1);
    EXPECT_TRUE(PumpUntil([&] { return listPaints > 0; }, 3000));
    EXPECT_TRUE(PumpUntil([&] { return shownAt(160, 293 + 250) == g_skinColours.Cbg; }, 3000));
    expectVirtualSize(1);
}
