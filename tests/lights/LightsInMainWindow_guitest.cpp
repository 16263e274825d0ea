// The light list and the preview inside the main window: the commands and mouse events they send reach it, its
// marker sync fills the preview's dots, and the skin recolours the list's editors.
#include <gtest/gtest.h>

#include <vector>

#include <wx/app.h>
#include <wx/textctrl.h>

#include "skin/Skin.h"
#include "lights/MyBigFrame.h"
#include "lights/MyLightCanvas.h"
#include "skin/MainWindowIds.h"
#include "setdoc/MyFrame.h"

namespace {

// Builds the whole main window and takes its light list and preview. It checks that the list's
// marker view is that same preview, so each test runs through the real wiring.
class LightsInMainWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skin colours are global, so resetting them here and in TearDown keeps one test's colours
        // out of the next.
        SetSkinColourDefaults(g_skinColours);
        frame = new MyFrame("Tessaro");
        lights = frame->m_lightCanvas;
        preview = frame->m_bigPreview;
        ASSERT_NE(lights, nullptr);
        ASSERT_NE(preview, nullptr);
        ASSERT_EQ(lights->m_markerView, preview);
    }
    void TearDown() override
    {
        frame->Destroy();
        // Destroy only schedules the frame's deletion, and processing pending events lets it
        // finish before the next test.
        wxTheApp->ProcessPendingEvents();
        SetSkinColourDefaults(g_skinColours);
    }

    // Sends a left press straight to the window's handler, at window coordinates, with the left
    // button marked as held.
    void Press(wxWindow* window, int x, int y)
    {
        wxMouseEvent event(wxEVT_LEFT_DOWN);
        event.SetEventObject(window);
        event.SetId(window->GetId());
        event.SetPosition(wxPoint(x, y));
        event.SetLeftDown(true);
        window->GetEventHandler()->ProcessEvent(event);
    }

    MyFrame* frame = nullptr;
    MyLightCanvas* lights = nullptr;
    MyBigFrame* preview = nullptr;
};

TEST_F(LightsInMainWindow, CommandsOfTheListReachTheMainWindowAfterTheClickWasHandled)
{
    std::vector<int> commands;
    int placingSeen = -1;
    // Records each command id and the list's placing flag as it was at delivery time. Skip lets
    // other handlers still run.
    frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) {
        commands.push_back(event.GetId());
        placingSeen = lights->m_placingOn;
        event.Skip();
    });
    int presses = 0;
    frame->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent& event) {
        ++presses;
        event.Skip();
    });

    // At (50, 10) the empty list shows its add row. The light is added at once and the press
    // reaches the frame once. The change command arrives only after pending events are processed,
    // so it is queued, not sent.
    Press(lights, 50, 10);  // the "Add Light" row of the empty list
    EXPECT_EQ(lights->m_lightCount, 1);
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(presses, 1);
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(commands, std::vector<int>{ID_LIGHTS_CHANGED});

    // Scrolling back to the top puts light 0's row under the press point again.
    lights->Scroll(0, 0);
    Press(lights, 155, 10);  // the sun's place box
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(commands, (std::vector<int>{ID_LIGHTS_CHANGED, ID_SUN_PLACE}));
    // placingSeen of 1 shows placing was already on when ID_SUN_PLACE reached the frame.
    EXPECT_EQ(placingSeen, 1);
    EXPECT_EQ(lights->m_placingLight, 0);
    EXPECT_EQ(presses, 1);  // box presses stay in the list
}

TEST_F(LightsInMainWindow, EveryMouseEventOfThePreviewReachesTheMainWindow)
{
    double stateSeen = -1.0;
    int events = 0;
    // Both press and release are recorded on the frame, together with the preview's click state as
    // the parent sees it.
    for (const auto& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP})
        frame->Bind(type, [&](wxMouseEvent& event) {
            ++events;
            stateSeen = preview->m_clickState;
            event.Skip();
        });
    int clicks = 0;
    // Counts button commands carrying the preview's id, to show that a press and release do not
    // become a click.
    frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++clicks; }, ID_BIG_PREVIEW);

    // One dot at (0, 0), made current, with click mode on, so the mouse moves this dot.
    preview->AddMarker(0.0, 0.0, 255, 255, 255);
    preview->m_currentMarker = 0;
    preview->m_clickMode = 1;
    Press(preview, 125, 50);
    EXPECT_EQ(stateSeen, 1.0);
    wxMouseEvent release(wxEVT_LEFT_UP);
    release.SetEventObject(preview);
    release.SetPosition(wxPoint(125, 50));
    preview->GetEventHandler()->ProcessEvent(release);
    EXPECT_EQ(stateSeen, 2.0);
    EXPECT_EQ(events, 2);
    // The release position becomes the dot's u and v. v equals 0.2 only after rounding to float,
    // so the position passes through single precision.
    EXPECT_EQ(preview->markerU[0], 0.25);
    EXPECT_EQ(preview->markerV[0], static_cast<double>(0.2f));
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(clicks, 0);
}

TEST_F(LightsInMainWindow, SyncLightMarkersFillsThePreviewsDots)
{
    // No lights give no dots. Two lights give two dots, each copying its light's u, v and colour.
    frame->SyncLightMarkers();
    EXPECT_EQ(preview->MarkerCount(), 0);
    lights->AddLight("Sun", 1, 2, 3, 1.0, 0.25, 0.5, "");
    lights->AddLight("Light", 4, 5, 6, 1.0, 0.75, 0.125, "");
    frame->SyncLightMarkers();
    ASSERT_EQ(preview->MarkerCount(), 2);
    EXPECT_EQ(preview->markerU[1], 0.75);
    EXPECT_EQ(preview->markerV[1], 0.125);
    EXPECT_EQ(preview->markerBlue[1], 6);

    lights->ClearLights();
    frame->SyncLightMarkers();
    EXPECT_EQ(preview->MarkerCount(), 2);  // an empty list leaves the dots; the panel hides them
}

TEST_F(LightsInMainWindow, TheSkinRecoloursTheListsEditors)
{
    // Distinct input colours make the skin's values distinguishable from the defaults.
    g_skinColours.Cinputfg = wxColour(7, 8, 9);
    g_skinColours.Cinputbg = wxColour(4, 5, 6);
    frame->ApplySkinColours();
    // All six editors must take both the foreground and the background colour.
    for (wxTextCtrl* editor : {lights->m_nameEdit, lights->m_colorEdit, lights->m_multiEdit, lights->m_uEdit,
                               lights->m_vEdit, lights->m_commentEdit})
    {
        EXPECT_EQ(editor->GetForegroundColour(), wxColour(7, 8, 9));
        EXPECT_EQ(editor->GetBackgroundColour(), wxColour(4, 5, 6));
    }
}

}  // namespace
