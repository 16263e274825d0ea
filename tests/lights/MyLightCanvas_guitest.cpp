// The light list: hover selection and its editors, the number, colour and text fields, the boxes, the commands it
// queues for the main window, its picture and its creation by class name.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include "skin/Skin.h"
#include "lights/MyBigFrame.h"
#include "lights/MyLightCanvas.h"
#include "skin/MainWindowIds.h"
#include "support/GuiTestSupport.h"

namespace {

class LightCanvas : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetSkinColourDefaults(g_skinColours);
        frame = new wxFrame(nullptr, wxID_ANY, "lights", wxPoint(0, 0), wxSize(800, 400));
        preview = new MyBigFrame(frame, 194, wxBitmap(), wxPoint(200, 0), wxSize(500, 250));
        canvas = new MyLightCanvas(frame, wxID_ANY, wxPoint(0, 0), wxSize(180, 200), wxBORDER_NONE);
        canvas->SetBackgroundColour(g_skinColours.Cbg);
        canvas->m_markerView = preview;
        for (int i = 0; i < 3; ++i)
            canvas->AddLight(wxString::Format("L%d", i), 10 * (i + 1), 20 * (i + 1), 30 * (i + 1), i + 1.5,
                             0.1 * (i + 1), 0.2 * (i + 1), wxString::Format("c%d", i));
        SyncLightMarkers(*canvas, *preview);

        frame->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
            commands.push_back(event.GetId());
            placingSeen = canvas->m_placingOn;
            selectionSeen = canvas->m_selectedLight;
        });
        frame->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) { ++pressesPassedOn; });
        canvas->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
            ++textEvents;
            event.Skip();
        });
    }
    void TearDown() override
    {
        frame->Destroy();
        wxTheApp->ProcessPendingEvents();
        SetSkinColourDefaults(g_skinColours);
    }

    // A mouse event at a point of the canvas window (scrolled coordinates).
    void Mouse(wxEventType type, int x, int y)
    {
        wxMouseEvent event(type);
        event.SetEventObject(canvas);
        event.SetId(canvas->GetId());
        event.SetPosition(wxPoint(x, y));
        event.SetLeftDown(type == wxEVT_LEFT_DOWN);
        canvas->GetEventHandler()->ProcessEvent(event);
    }

    std::vector<wxTextCtrl*> Editors() const
    {
        return {canvas->m_nameEdit, canvas->m_colorEdit, canvas->m_multiEdit,
                canvas->m_uEdit,    canvas->m_vEdit,     canvas->m_commentEdit};
    }

    int CountOf(int id) const
    {
        int count = 0;
        for (int command : commands)
            count += command == id;
        return count;
    }

    wxFrame* frame = nullptr;
    MyBigFrame* preview = nullptr;
    MyLightCanvas* canvas = nullptr;
    std::vector<int> commands;
    int placingSeen = -1;
    int selectionSeen = -2;
    int pressesPassedOn = 0;
    int textEvents = 0;
};

TEST_F(LightCanvas, StartsWithHiddenEditorsAndTheirIds)
{
    EXPECT_EQ(canvas->GetName(), "test canvas");
    EXPECT_EQ(canvas->m_relayoutEditors, 1);
    EXPECT_EQ(canvas->m_selectedLight, -1);
    EXPECT_EQ(canvas->m_placingLight, -1);
    const int ids[] = {4226, 4222, 4225, 4224, 4223, 4227};
    const wxSize sizes[] = {{80, 15}, {65, 15}, {80, 15}, {80, 15}, {80, 15}, {80, 15}};
    for (size_t i = 0; i < Editors().size(); ++i)
    {
        SCOPED_TRACE(i);
        wxTextCtrl* editor = Editors()[i];
        EXPECT_EQ(editor->GetId(), ids[i]);
        EXPECT_EQ(editor->GetSize(), sizes[i]);
        EXPECT_FALSE(editor->IsShown());
        EXPECT_EQ(editor->GetForegroundColour(), g_skinColours.Cinputfg);
        EXPECT_EQ(editor->GetBackgroundColour(), g_skinColours.Cinputbg);
    }
    EXPECT_EQ(canvas->m_colorEdit->GetValue(), "0 0 0");
    EXPECT_EQ(canvas->m_multiEdit->GetValue(), "0.0");
}

TEST_F(LightCanvas, HoverSelectsAndFillsTheEditorsWithoutTextEvents)
{
    // Scrolled down by 100 pixels: the pointer at y 40 is over light 1.
    canvas->Scroll(0, 10);
    Mouse(wxEVT_MOTION, 100, 40);
    EXPECT_EQ(canvas->m_selectedLight, 1);
    EXPECT_EQ(textEvents, 0);
    const wxString texts[] = {"L1", "20 40 60", "2.500000", "0.200000", "0.400000", "c1"};
    const wxPoint places[] = {{75, 155}, {90, 172}, {75, 189}, {75, 206}, {75, 223}, {75, 240}};
    for (size_t i = 0; i < Editors().size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Editors()[i]->IsShown());
        EXPECT_EQ(Editors()[i]->GetValue(), texts[i]);
        EXPECT_EQ(Editors()[i]->GetPosition(), places[i] - wxPoint(0, 100));
    }

    // Moving within the same panel changes nothing.
    canvas->m_nameEdit->ChangeValue("typed");
    Mouse(wxEVT_MOTION, 50, 120);
    EXPECT_EQ(canvas->m_nameEdit->GetValue(), "typed");

    Mouse(wxEVT_MOTION, 100, 170);
    EXPECT_EQ(canvas->m_selectedLight, 2);
    EXPECT_EQ(canvas->m_nameEdit->GetValue(), "L2");
    EXPECT_EQ(textEvents, 0);
    EXPECT_TRUE(commands.empty());  // choosing a light is no change of the list
}

TEST_F(LightCanvas, NumberFieldsTakeOnlyAWholeNumber)
{
    Mouse(wxEVT_MOTION, 100, 140);
    ASSERT_EQ(canvas->m_selectedLight, 1);
    struct Step
    {
        const char* text;
        double expected;
    };
    const Step steps[] = {{"0.", 0.0}, {"0.5", 0.5}, {"0.5x", 0.5}, {"", 0.5}, {"1e999", 0.5}, {"-3", -3.0}};
    struct Field
    {
        const char* name;
        wxTextCtrl* editor;
        const std::vector<double>* values;
    };
    const Field fields[] = {{"multiply", canvas->m_multiEdit, &canvas->lightMulti},
                            {"u", canvas->m_uEdit, &canvas->lightU},
                            {"v", canvas->m_vEdit, &canvas->lightV}};
    for (const Field& field : fields)
        for (const Step& step : steps)
        {
            SCOPED_TRACE(std::string(field.name) + " '" + step.text + "'");
            field.editor->SetValue(step.text);
            EXPECT_EQ((*field.values)[1], step.expected);
            EXPECT_NE((*field.values)[0], step.expected);
        }
    // u and v move the light's dot; the multiplier does not touch the dots.
    EXPECT_EQ(preview->markerU[1], -3.0);
    EXPECT_EQ(preview->markerV[1], -3.0);
    EXPECT_EQ(preview->markerU[0], 0.1);
    EXPECT_TRUE(commands.empty());
}

TEST_F(LightCanvas, AnEditOfUOrVRepaintsThePreview)
{
    int paints = 0;
    preview->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
        ++paints;
        event.Skip();
    });
    frame->Show();
    ASSERT_TRUE(PumpUntil([&] { return preview->IsShownOnScreen() && paints > 0; }));
    PumpFor(100);
    Mouse(wxEVT_MOTION, 100, 10);
    for (wxTextCtrl* editor : {canvas->m_uEdit, canvas->m_vEdit})
    {
        const int before = paints;
        editor->SetValue("0.75");
        preview->Update();
        EXPECT_GT(paints, before);
    }
    EXPECT_EQ(preview->markerU[0], 0.75);
    EXPECT_EQ(preview->markerV[0], 0.75);
}

TEST_F(LightCanvas, TheWheelScrollsTenUnitsAndAPaintAfterAResizeBringsTheEditorsBack)
{
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.SetEventObject(canvas);
    wheel.SetPosition(wxPoint(100, 10));
    wheel.m_wheelRotation = -120;
    canvas->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_EQ(canvas->GetViewStart().y, 10);
    wheel.m_wheelRotation = 120;
    canvas->GetEventHandler()->ProcessEvent(wheel);
    EXPECT_EQ(canvas->GetViewStart().y, 0);

    int paints = 0;
    canvas->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
        ++paints;
        event.Skip();
    });
    frame->Show();
    ASSERT_TRUE(PumpUntil([&] { return canvas->IsShownOnScreen() && paints > 0; }));
    Mouse(wxEVT_MOTION, 100, 140);
    ASSERT_EQ(canvas->m_selectedLight, 1);
    canvas->Refresh();
    canvas->Update();
    EXPECT_EQ(canvas->m_relayoutEditors, 0);  // the first paint with a selection placed them

    // The main window moved the list and asks for the editors to follow at the next paint.
    canvas->m_uEdit->Move(0, 0);
    canvas->m_relayoutEditors = 1;
    canvas->Refresh();
    canvas->Update();
    EXPECT_EQ(canvas->m_uEdit->GetPosition(), wxPoint(75, 206));
    EXPECT_EQ(canvas->m_relayoutEditors, 0);

    // Then the list rests: no paint asks for another.
    PumpFor(150);
    const int settled = paints;
    PumpFor(300);
    EXPECT_EQ(paints, settled);
}

TEST_F(LightCanvas, ColourNameAndCommentFieldsStoreWhatIsTyped)
{
    Mouse(wxEVT_MOTION, 100, 270);
    ASSERT_EQ(canvas->m_selectedLight, 2);
    canvas->m_colorEdit->SetValue("7, 8");
    EXPECT_EQ(canvas->lightRed[2], 7);
    EXPECT_EQ(canvas->lightGreen[2], 8);
    EXPECT_EQ(canvas->lightBlue[2], 8);
    canvas->m_colorEdit->SetValue("200");  // no separator: unchanged
    EXPECT_EQ(canvas->lightRed[2], 7);
    canvas->m_nameEdit->SetValue("50%d %s");
    EXPECT_EQ(canvas->lightName[2], "50%d %s");
    canvas->m_commentEdit->SetValue("");
    EXPECT_EQ(canvas->lightComment[2], "");
    EXPECT_EQ(canvas->lightName[1], "L1");
    EXPECT_TRUE(commands.empty());
}

// Names and comments are drawn as they stand, cut to 15 characters.
TEST_F(LightCanvas, NamesAreDrawnLiterallyAndCut)
{
    const SkinColours& colours = g_skinColours;
    auto render = [&] {
        wxBitmap bitmap(180, 420);
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxBLACK_BRUSH);
            dc.Clear();
            DrawLightList(dc, *canvas, colours, g_skinBitmaps);
        }
        return bitmap.ConvertToImage();
    };
    auto differingInNameRow = [](const wxImage& a, const wxImage& b) {
        int differing = 0;
        for (int y = 130 + 25; y < 130 + 40; ++y)
            for (int x = 0; x < 180; ++x)
                differing += At(a, x, y) != At(b, x, y);
        return differing;
    };

    // Per-cent signs are no format: the box shows exactly the text, as drawn by hand here.
    canvas->lightName[1] = "50%d %s %n";
    const wxImage list = render();
    wxBitmap expectedBitmap(80, 15);
    {
        wxMemoryDC dc(expectedBitmap);
        dc.SetBrush(wxBrush(colours.Cinputbg));
        dc.SetPen(wxPen(colours.Cinputbg, 1));
        dc.DrawRectangle(0, 0, 80, 15);
        dc.SetFont(wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        dc.SetTextForeground(colours.Cinputfg);
        dc.DrawText("50%d %s %n", 3, 0);
    }
    const wxImage expected = expectedBitmap.ConvertToImage();
    int differing = 0;
    int inked = 0;
    for (int y = 1; y < 14; ++y)  // inside the box's edge
        for (int x = 1; x < 79; ++x)
        {
            differing += At(list, 75 + x, 155 + y) != At(expected, x, y);
            inked += At(expected, x, y) != colours.Cinputbg;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(inked, 20);

    // Longer names show their first 15 characters, however many bytes those take.
    const struct
    {
        wxString name;
        wxString shown;
    } cases[] = {
        {"abcdefghijklmnopqrst", "abcdefghijklmno"},
        {wxString::FromUTF8("íïìîíïìîíïìîíïìîíï"), wxString::FromUTF8("íïìîíïìîíïìîíïì")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name.utf8_string());
        canvas->lightName[1] = c.name;
        const wxImage full = render();
        canvas->lightName[1] = c.shown;
        const wxImage cut = render();
        canvas->lightName[1] = c.shown.Left(14);
        const wxImage shorter = render();
        EXPECT_EQ(differingInNameRow(full, cut), 0);
        EXPECT_GT(differingInNameRow(full, shorter), 0);
    }
}

TEST_F(LightCanvas, PanelsSwatchesAndTheAddRowArePainted)
{
    canvas->lightRed[1] = 300;  // drawn with its low 8 bits
    canvas->lightGreen[1] = 0;
    canvas->lightBlue[1] = 255;
    wxBitmap bitmap(180, 420);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        DrawLightList(dc, *canvas, g_skinColours, g_skinBitmaps);
    }
    const wxImage list = bitmap.ConvertToImage();
    EXPECT_EQ(At(list, 50, 130 + 100), g_skinColours.CE1bg);     // light 1's panel
    EXPECT_EQ(At(list, 80, 130 + 49), wxColour(44, 0, 255));     // its swatch
    EXPECT_EQ(At(list, 150, 130 + 80), g_skinColours.Cinputbg);  // the u box, right of its text
    EXPECT_EQ(At(list, 170, 130 + 80), wxColour(0, 0, 0));      // beside the panel
    EXPECT_EQ(At(list, 160, 390 + 20), g_skinColours.CE1bg);     // the "Add Light" row after light 2
    EXPECT_EQ(At(list, 160, 390 + 25), wxColour(0, 0, 0));
}

TEST_F(LightCanvas, DeletingTheLastLightLeavesNothingToEdit)
{
    const int lastRow = 2 * 130;
    canvas->Scroll(0, 10);
    Mouse(wxEVT_LEFT_DOWN, 20, lastRow - 100 + 10);  // the delete box of light 2
    EXPECT_EQ(canvas->m_lightCount, 2);
    EXPECT_EQ(canvas->m_selectedLight, -1);
    for (wxTextCtrl* editor : Editors())
        EXPECT_FALSE(editor->IsShown());
    EXPECT_TRUE(commands.empty());  // queued, not yet delivered
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(CountOf(ID_LIGHTS_CHANGED), 1);

    // Whatever is typed now reaches no light.
    const auto names = canvas->lightName;
    const auto reds = canvas->lightRed;
    const auto multis = canvas->lightMulti;
    const auto us = canvas->lightU;
    const auto vs = canvas->lightV;
    const auto comments = canvas->lightComment;
    for (wxTextCtrl* editor : Editors())
        editor->SetValue("1, 2, 3");
    for (wxTextCtrl* editor : Editors())
        editor->SetValue("0.25");
    EXPECT_EQ(canvas->lightName, names);
    EXPECT_EQ(canvas->lightRed, reds);
    EXPECT_EQ(canvas->lightMulti, multis);
    EXPECT_EQ(canvas->lightU, us);
    EXPECT_EQ(canvas->lightV, vs);
    EXPECT_EQ(canvas->lightComment, comments);
    EXPECT_EQ(preview->markerU[0], 0.1);

    // Nor does the swatch open, nor does another delete remove anything.
    int asked = 0;
    canvas->m_chooseColour = [&](const wxColour&) -> std::optional<wxColour> {
        ++asked;
        return wxColour(1, 2, 3);
    };
    canvas->m_placingOn = 1;  // no selection can happen while placing
    Mouse(wxEVT_LEFT_DOWN, 80, 130 + 50 - 100);
    Mouse(wxEVT_LEFT_DOWN, 20, 130 + 10 - 100);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(canvas->m_lightCount, 2);
}

TEST_F(LightCanvas, AnAddClickPostsOneChangeAfterItsHandlerReturned)
{
    MyLightCanvas* empty = new MyLightCanvas(frame, wxID_ANY, wxPoint(0, 200), wxSize(180, 200), wxBORDER_NONE);
    auto press = [&](int x, int y) {
        wxMouseEvent event(wxEVT_LEFT_DOWN);
        event.SetEventObject(empty);
        event.SetPosition(wxPoint(x, y));
        event.SetLeftDown(true);
        empty->GetEventHandler()->ProcessEvent(event);
    };
    press(50, 10);
    ASSERT_EQ(empty->m_lightCount, 1);
    EXPECT_EQ(empty->lightName[0], "Sun");
    EXPECT_EQ(empty->lightRed[0], 0);
    EXPECT_EQ(empty->lightMulti[0], 0.0);
    EXPECT_EQ(empty->lightU[0], 0.0);
    EXPECT_EQ(empty->lightComment[0], "");
    EXPECT_EQ(pressesPassedOn, 1);  // the main window's mouse handler sees the press
    EXPECT_TRUE(commands.empty());
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(CountOf(ID_LIGHTS_CHANGED), 1);
    EXPECT_EQ(commands.size(), 1u);

    // The next one, in the row now below the sun (the list has scrolled to show it).
    const wxPoint addRow = empty->CalcScrolledPosition(wxPoint(50, 130 + 5));
    press(addRow.x, addRow.y);
    EXPECT_EQ(empty->m_lightCount, 2);
    EXPECT_EQ(empty->lightName[1], "Light");
    EXPECT_EQ(empty->GetVirtualSize().y, 2 * 130 + 30);
    EXPECT_GT(empty->GetViewStart().y, 0);
    // A press beside the add area adds nothing but is still passed on.
    const wxPoint beside = empty->CalcScrolledPosition(wxPoint(5, 2 * 130 + 5));
    press(beside.x, beside.y);
    EXPECT_EQ(empty->m_lightCount, 2);
    EXPECT_EQ(pressesPassedOn, 3);
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(CountOf(ID_LIGHTS_CHANGED), 2);
}

TEST_F(LightCanvas, ThePlaceBoxTogglesPlacingBeforeTheMainWindowHearsOfIt)
{
    Mouse(wxEVT_LEFT_DOWN, 155, 130 + 10);  // light 1's place box
    EXPECT_EQ(canvas->m_placingOn, 0);
    wxTheApp->ProcessPendingEvents();
    ASSERT_EQ(CountOf(ID_SUN_PLACE), 1);
    EXPECT_EQ(placingSeen, 1);
    EXPECT_EQ(selectionSeen, -1);
    EXPECT_EQ(canvas->m_placingLight, 1);
    for (wxTextCtrl* editor : Editors())
        EXPECT_FALSE(editor->IsShown());

    // While placing, hovering selects nothing and the add row adds nothing.
    Mouse(wxEVT_MOTION, 100, 20);
    EXPECT_EQ(canvas->m_selectedLight, -1);

    // The place box again stops it.
    Mouse(wxEVT_LEFT_DOWN, 155, 130 + 10);
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(CountOf(ID_SUN_PLACE), 2);
    EXPECT_EQ(placingSeen, 0);
    EXPECT_EQ(canvas->m_placingLight, -1);
    EXPECT_EQ(commands.size(), 2u);
}

TEST_F(LightCanvas, TheSwatchAsksForAColourStartingAtTheLowEightBits)
{
    canvas->lightRed[0] = 300;
    wxColour asked;
    std::optional<wxColour> answer = wxColour(1, 2, 3);
    canvas->m_chooseColour = [&](const wxColour& start) {
        asked = start;
        return answer;
    };
    Mouse(wxEVT_LEFT_DOWN, 80, 50);
    EXPECT_EQ(asked, wxColour(44, 20, 30));
    EXPECT_EQ(canvas->lightRed[0], 1);
    EXPECT_EQ(canvas->lightGreen[0], 2);
    EXPECT_EQ(canvas->lightBlue[0], 3);
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(CountOf(ID_LIGHTS_CHANGED), 1);

    answer.reset();  // cancelled
    Mouse(wxEVT_LEFT_DOWN, 80, 50);
    EXPECT_EQ(asked, wxColour(1, 2, 3));
    EXPECT_EQ(canvas->lightRed[0], 1);
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(CountOf(ID_LIGHTS_CHANGED), 1);
}

// The colour field is what a later keystroke edits: a stale text would turn the chosen colour back.
TEST_F(LightCanvas, TheColourFieldFollowsTheChosenColour)
{
    canvas->m_chooseColour = [](const wxColour&) -> std::optional<wxColour> { return wxColour(255, 165, 0); };
    Mouse(wxEVT_MOTION, 100, 130 + 20);  // light 1 selected, its editors filled
    ASSERT_EQ(canvas->m_colorEdit->GetValue(), "20 40 60");
    const int eventsBefore = textEvents;
    Mouse(wxEVT_LEFT_DOWN, 80, 130 + 50);
    EXPECT_EQ(canvas->m_colorEdit->GetValue(), "255 165 0");
    EXPECT_EQ(textEvents, eventsBefore);
    // A keystroke at the end of the field now edits the orange, not the old colour.
    canvas->m_colorEdit->SetValue(canvas->m_colorEdit->GetValue() + " ");
    EXPECT_EQ(canvas->lightRed[1], 255);
    EXPECT_EQ(canvas->lightGreen[1], 165);
    EXPECT_EQ(canvas->lightBlue[1], 0);
    // The other lights keep their colours.
    EXPECT_EQ(canvas->lightRed[0], 10);
    EXPECT_EQ(canvas->lightRed[2], 30);
}

TEST_F(LightCanvas, TheScrollRangeFollowsTheLightCount)
{
    for (int i = 0; i < 37; ++i)
        canvas->AddLight("Light", 0, 0, 0, 0, 0, 0, "");
    EXPECT_EQ(canvas->GetVirtualSize().y, 5230);
    Mouse(wxEVT_MOTION, 100, 10);
    EXPECT_TRUE(canvas->m_nameEdit->IsShown());

    // Emptied as a new set starts: no light is selected and the editors go.
    canvas->ClearLights();
    EXPECT_EQ(canvas->GetVirtualSize().y, 200);  // not below the window
    EXPECT_EQ(canvas->m_selectedLight, -1);
    EXPECT_FALSE(canvas->m_nameEdit->IsShown());
}

TEST(LightCanvasClass, CreatedByNameItHoldsAnEmptyListAndNoWindow)
{
    wxObject* object = wxCreateDynamicObject("MyLightCanvas");
    auto* canvas = dynamic_cast<MyLightCanvas*>(object);
    ASSERT_NE(canvas, nullptr);
    EXPECT_TRUE(canvas->IsKindOf(wxCLASSINFO(wxScrolledWindow)));
    EXPECT_EQ(canvas->m_lightCount, 0);
    EXPECT_TRUE(canvas->lightName.empty());
    EXPECT_TRUE(canvas->lightU.empty());
    EXPECT_EQ(canvas->m_nameEdit, nullptr);
    EXPECT_TRUE(canvas->GetChildren().empty());
    canvas->AddLight("x", 1, 2, 3, 4, 5, 6, "");  // the list works without a window
    EXPECT_EQ(canvas->lightName[0], "Sun");
    delete object;
}

}  // namespace
