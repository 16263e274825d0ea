// Which handler an event over the plate view, the plate list and the panorama preview reaches inside the main
// window, and which events travel on from there to the main window.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include <wx/app.h>
#include <wx/bmpbuttn.h>

#include "skin/Skin.h"
#include "lights/MyBigFrame.h"
#include "lights/MyLightCanvas.h"
#include "plates/MyPlateCanvas.h"
#include "preview/GLCanvasPlate.h"
#include "skin/MainWindowIds.h"
#include "setdoc/MyFrame.h"
#include "support/GuiTestSupport.h"

namespace {

// The mouse event types the toolkit's mouse group binds.
const wxEventTypeTag<wxMouseEvent> kMouseTypes[] = {
    wxEVT_LEFT_DOWN,   wxEVT_LEFT_UP,      wxEVT_LEFT_DCLICK,   wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
    wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP,      wxEVT_RIGHT_DCLICK, wxEVT_AUX1_DOWN,
    wxEVT_AUX1_UP,     wxEVT_AUX1_DCLICK,  wxEVT_AUX2_DOWN,     wxEVT_AUX2_UP,     wxEVT_AUX2_DCLICK,
    wxEVT_MOTION,      wxEVT_LEAVE_WINDOW, wxEVT_ENTER_WINDOW,  wxEVT_MOUSEWHEEL,  wxEVT_MAGNIFY,
};

class PreviewWindowEvents : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetSkinColourDefaults(g_skinColours);
        frame = new MyFrame("Tessaro");
        // Every mouse event that reaches the main window, by type; the window's own handler binds no mouse yet.
        for (const auto& type : kMouseTypes)
            frame->Bind(type, [this](wxMouseEvent& event) {
                ++frameMouse[event.GetEventType()];
                event.Skip();
            });
    }
    void TearDown() override
    {
        // Gone before the fixture is: the handlers bound above refer to it.
        frame->Destroy();
        EXPECT_TRUE(PumpUntil([this] {
            wxTheApp->ProcessIdle();
            return !wxTopLevelWindows.Find(frame);
        }));
    }

    static void Send(wxWindow* window, wxEventType type, int x, int y, bool left = false, bool middle = false,
                     int wheel = 0)
    {
        wxMouseEvent event(type);
        event.SetEventObject(window);
        event.SetId(window->GetId());
        event.SetPosition(wxPoint(x, y));
        event.SetLeftDown(left);
        event.SetMiddleDown(middle);
        event.m_wheelRotation = wheel;
        event.m_wheelDelta = 120;
        window->GetEventHandler()->ProcessEvent(event);
    }

    int FrameMouseTotal() const
    {
        int total = 0;
        for (const auto& entry : frameMouse)
            total += entry.second;
        return total;
    }

    MyFrame* frame = nullptr;
    std::map<wxEventType, int> frameMouse;
};

TEST_F(PreviewWindowEvents, PlateViewTakesTheWheelOnceAndEntryOnlyFocuses)
{
    frame->m_plateCanvas->Hide();
    frame->Show();
    GLCanvasPlate* view = frame->m_plateView;
    view->Show();
    ASSERT_TRUE(PumpUntil([&] { return view->IsShownOnScreen(); }, 5000));
    view->m_canvasWidth = 500;
    view->m_canvasHeight = 250;

    Send(view, wxEVT_MOUSEWHEEL, 250, 125, false, false, 120);
    EXPECT_FLOAT_EQ(view->m_zoom, 1.25f) << "one zoom step per wheel event";

    // Entering with a button held is no edit: neither a pan nor a move of the active plate.
    view->AddDefaultPlate();
    view->m_moveMode = 1;
    view->m_activePlate = 0;
    const double u = view->glPlateU[0];
    const float panX = view->m_panX;
    view->m_lastMouseX = 0;
    view->m_lastMouseY = 0;
    frame->m_colourBar->SetFocus();
    Send(view, wxEVT_ENTER_WINDOW, 400, 200, true, true);
    EXPECT_EQ(view->glPlateU[0], u);
    EXPECT_EQ(view->m_panX, panX);
    EXPECT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == view; }, 2000));

    // Nothing of the view's mouse reaches the main window.
    for (wxEventType type : kMouseTypes)
        Send(view, type, 10, 10);
    EXPECT_EQ(FrameMouseTotal(), 0);
}

TEST_F(PreviewWindowEvents, PlateListAndPreviewPassOnWhatTheMainWindowMustSee)
{
    MyPlateCanvas* plates = frame->m_plateCanvas;
    std::vector<int> commands;
    int moveModeAtPlace = -1;
    frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) {
        commands.push_back(event.GetId());
        if (event.GetId() == ID_SUN_PLACE)
            moveModeAtPlace = plates->m_plateMoveMode;
        event.Skip();
    });
    auto queueOnList = [&](int id) {
        auto* command = new wxCommandEvent(wxEVT_BUTTON, id);
        command->SetEventObject(plates);
        plates->GetEventHandler()->QueueEvent(command);
    };

    // The list's place toggle runs first, then the command travels on.
    queueOnList(ID_SUN_PLACE);
    queueOnList(ID_LIGHTS_CHANGED);
    EXPECT_TRUE(commands.empty());
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(commands, (std::vector<int>{ID_SUN_PLACE, ID_LIGHTS_CHANGED}));
    EXPECT_EQ(moveModeAtPlace, 1);
    EXPECT_EQ(plates->m_plateMoveMode, 1);
    plates->m_plateMoveMode = 0;

    // A click on the add row adds a plate and reaches the main window's mouse handler; a plate's own row and a
    // move over the add row do not.
    Send(plates, wxEVT_LEFT_DOWN, 50, 10, true);
    EXPECT_EQ(plates->m_plateCount, 1);
    EXPECT_EQ(frameMouse[wxEVT_LEFT_DOWN], 1);
    Send(plates, wxEVT_MOTION, 50, 293 + 10);
    Send(plates, wxEVT_LEFT_DOWN, 300, 100, true);
    Send(plates, wxEVT_MOUSEWHEEL, 300, 100, false, false, -120);
    EXPECT_EQ(plates->m_plateCount, 1);
    EXPECT_EQ(FrameMouseTotal(), 1);
    commands.clear();
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(commands, (std::vector<int>{ID_PLATES_CHANGED, ID_PLATE_ADDED}));

    // The light list keeps its row clicks too.
    frameMouse.clear();
    frame->m_lightCanvas->AddLight("Sun", 0, 0, 0, 1.0, 0.5, 0.5, "");
    Send(frame->m_lightCanvas, wxEVT_MOTION, 80, 60);
    Send(frame->m_lightCanvas, wxEVT_RIGHT_DOWN, 80, 60);
    EXPECT_EQ(FrameMouseTotal(), 0);

    // Every mouse event of the preview travels on, in click mode and out of it, the release included.
    MyBigFrame* preview = frame->m_bigPreview;
    preview->AddMarker(0.5, 0.5, 255, 255, 255);
    preview->m_currentMarker = 0;
    for (int clickMode : {0, 1})
    {
        SCOPED_TRACE(testing::Message() << "click mode " << clickMode);
        frameMouse.clear();
        for (wxEventType type : kMouseTypes)
        {
            preview->m_clickMode = clickMode;
            Send(preview, type, 100, 50, type == wxEVT_LEFT_DOWN);
        }
        for (wxEventType type : kMouseTypes)
            EXPECT_EQ(frameMouse[type], 1) << type;
    }
    EXPECT_EQ(preview->m_clickState, 0.0);
}

}  // namespace
