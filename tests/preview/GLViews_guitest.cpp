// The world-map, sphere and object views under Xvfb: what they draw, read back from the frame they rendered; the
// buffers they ask for; when they draw; and which events the world map hands to its dialog.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <functional>
#include <map>
#include <vector>

#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/stopwatch.h>

#include "imaging/SharedFloatImage.h"
#include "preview/GLCanvas.h"
#include "preview/GLCanvasW.h"
#include "preview/GLOBJCanvas.h"
#include "preview/MyGLDiag.h"
#include "skin/Skin.h"
#include "support/GlReadback.h"
#include "support/GuiTestSupport.h"
#include "support/TestSupport.h"

namespace {

// These thresholds classify 8-bit readback colours loosely, so blended pixels at quadrant edges do
// not have to match exactly.
bool IsRed(const Rgb& c) { return c.r > 200 && c.g < 60 && c.b < 60; }
bool IsGreen(const Rgb& c) { return c.g > 200 && c.r < 60 && c.b < 60; }
bool IsBlue(const Rgb& c) { return c.b > 200 && c.r < 60 && c.g < 60; }
bool IsWhite(const Rgb& c) { return c.r > 200 && c.g > 200 && c.b > 200; }

// A square float map of four quadrants as seen: red top left, green top right, blue bottom left, white bottom
// right (stored bottom row first).
FreeImagePtr QuadrantMap(int side)
{
    // y counts from the stored bottom row. With side 64, rows 32 to 63 satisfy y >= 32 and form
    // the top half as seen.
    return MakeFloatImage(side, side, [side](int x, int y) {
        const bool top = y >= side / 2;
        const bool right = x >= side / 2;
        if (top)
            return right ? FloatPixel{0, 1, 0} : FloatPixel{1, 0, 0};
        return right ? FloatPixel{1, 1, 1} : FloatPixel{0, 0, 1};
    });
}

// A plain frame holding one view at (0, 0).
template <class View>
struct Host
{
    explicit Host(const wxSize& size)
    {
        // The frame is 40 pixels larger than the view so that the view's own size stays fully
        // visible.
        frame = new wxFrame(nullptr, wxID_ANY, "views", wxDefaultPosition, wxSize(size.x + 40, size.y + 40));
        view = new View(frame, wxID_ANY, wxPoint(0, 0), size);
        // A frame with one child stretches it over its client area; a second child keeps the view's size.
        new wxWindow(frame, wxID_ANY, wxPoint(size.x + 10, 0), wxSize(4, 4));
    }
    // Destroy only schedules deletion. The destructor clears SharedFloatImage so no map is left
    // for the next test, then processes idle events until the frame is gone from the top-level
    // list.
    ~Host()
    {
        frame->Destroy();
        SharedFloatImage.reset();
        PumpUntil([this] {
            wxTheApp->ProcessIdle();
            return !wxTopLevelWindows.Find(frame);
        });
    }
    bool Show()
    {
        frame->Show();
        // This is false if the view does not reach the screen within WaitUntilOnScreen's wait.
        return WaitUntilOnScreen(view);
    }
    wxFrame* frame;
    View* view;
};

}  // namespace

TEST(GLCanvasW, DrawsTheMapInItsQuadrantsAndTheRedRimAroundThePick)
{
    SharedFloatImage = QuadrantMap(64);
    Host<GLCanvasW> host(wxSize(400, 400));
    ASSERT_TRUE(host.Show());
    GLCanvasW* view = host.view;
    // The upper right quadrant's centre: pixel (300, 100).
    view->m_pickX = 0.25f;
    view->m_pickY = 0.25f;
    view->Render();
    EXPECT_TRUE(view->m_glReady);
    // The map leaves SharedFloatImage at the first render.
    EXPECT_FALSE(SharedFloatImage) << "the map leaves the slot at the first render";
    const RenderedFrame frame(400, 400);
    EXPECT_TRUE(frame.Mostly(20, 20, 40, IsRed));
    EXPECT_TRUE(frame.Mostly(340, 20, 40, IsGreen));
    EXPECT_TRUE(frame.Mostly(20, 340, 40, IsBlue));
    EXPECT_TRUE(frame.Mostly(340, 340, 40, IsWhite));
    // The rim (10 x 20 pixels across at zoom 1) is red over the green; its centre is clear.
    for (const auto& [dx, dy] : {std::pair{3, 6}, std::pair{-3, -6}, std::pair{-3, 6}, std::pair{3, -6}})
    {
        // The offsets (±3, ±6) lie inside the 10 x 20 rim and outside its clear centre.
        const Rgb rim = frame.At(300 + dx, 100 + dy);
        EXPECT_GT(rim.r, 150) << dx << " " << dy;
        EXPECT_LT(rim.g, 110) << dx << " " << dy;
    }
    EXPECT_LT(frame.At(300, 100).r - frame.At(300, 100).g, 60) << "the centre shows through";
    // The pixel at (330, 130) is outside the rim and must still show the plain green quadrant.
    EXPECT_TRUE(IsGreen(frame.At(330, 130)));

    // Zoomed in, the rim keeps its size on screen.
    view->m_zoom = 2.0f;
    // With zoom 2 and both pans at −0.5, the pick at (0.25, 0.25) lands at the view centre (200,
    // 200). The rim is looked for there at the same offsets, and (230, 230) stays green, so the
    // rim did not grow with the zoom.
    view->m_panX = -0.5f;
    view->m_panY = -0.5f;
    view->Render();
    const RenderedFrame zoomed(400, 400);
    EXPECT_GT(zoomed.At(200 + 3, 200 + 6).r, 150);
    EXPECT_TRUE(IsGreen(zoomed.At(230, 230)));
}

TEST(GLCanvasW, WithoutAMapTheViewStillDrawsAndPicks)
{
    Host<GLCanvasW> host(wxSize(200, 100));
    ASSERT_TRUE(host.Show());
    host.view->Render();
    EXPECT_TRUE(host.view->m_glReady);
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    // In a 200 x 100 view, (200, 0) gives ((200 − 100) / 200, (50 − 0) / 100) = (0.5, 0.5).
    press.SetPosition(wxPoint(200, 0));
    press.SetEventObject(host.view);
    host.view->GetEventHandler()->ProcessEvent(press);
    EXPECT_FLOAT_EQ(host.view->m_pickX, 0.5f);
    EXPECT_FLOAT_EQ(host.view->m_pickY, 0.5f);
}

TEST(GLCanvasW, KeysAndRightPressesReachTheDialogOtherMouseEventsDoNot)
{
    // Key and mouse events are not command events, so they reach the dialog's handlers only if the
    // view hands them on. The counts show which ones it hands on.
    auto* dialog = new wxDialog(nullptr, wxID_ANY, "Location", wxDefaultPosition, wxSize(300, 200));
    auto* view = new GLCanvasW(dialog, wxID_ANY, wxPoint(0, 0), wxSize(200, 100));
    std::map<wxEventType, int> reached;
    dialog->Bind(wxEVT_KEY_DOWN, [&reached](wxKeyEvent& event) {
        ++reached[wxEVT_KEY_DOWN];
        event.Skip();
    });
    const wxEventTypeTag<wxMouseEvent> mouseTypes[] = {wxEVT_RIGHT_DOWN, wxEVT_LEFT_DOWN, wxEVT_MOTION,
                                                       wxEVT_MOUSEWHEEL};
    for (const auto& type : mouseTypes)
        dialog->Bind(type, [&reached](wxMouseEvent& event) {
            ++reached[event.GetEventType()];
            event.Skip();
        });
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = WXK_RETURN;
    key.SetEventObject(view);
    view->GetEventHandler()->ProcessEvent(key);
    for (const auto& type : mouseTypes)
    {
        wxMouseEvent mouse(type);
        mouse.SetPosition(wxPoint(150, 25));
        mouse.SetEventObject(view);
        if (type == wxEVT_MOUSEWHEEL)
        {
            // Rotation equal to delta is one wheel notch, which takes the zoom from 1 to 1.25.
            mouse.m_wheelRotation = 120;
            mouse.m_wheelDelta = 120;
        }
        view->GetEventHandler()->ProcessEvent(mouse);
    }
    EXPECT_EQ(reached[wxEVT_KEY_DOWN], 1);
    EXPECT_EQ(reached[wxEVT_RIGHT_DOWN], 1);
    EXPECT_EQ(reached[wxEVT_LEFT_DOWN], 0);
    EXPECT_EQ(reached[wxEVT_MOTION], 0);
    EXPECT_EQ(reached[wxEVT_MOUSEWHEEL], 0);
    // The view itself took them: the left press picked, the wheel zoomed.
    EXPECT_FLOAT_EQ(view->m_pickX, 0.25f);
    EXPECT_FLOAT_EQ(view->m_zoom, 1.25f);
    dialog->Destroy();
}

// Each of the three views is checked through the shared GLViewCanvas interface for a context with
// depth and double buffering. Each must also use the paint background style, which leaves erasing
// to the paint.
TEST(GLViews, EveryViewHasDepthAndDoubleBuffering)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "views", wxDefaultPosition, wxSize(700, 300));
    std::vector<GLViewCanvas*> views = {new GLCanvasW(frame, wxID_ANY, wxPoint(0, 0), wxSize(200, 200)),
                                        new GLCanvas(frame, wxID_ANY, wxPoint(220, 0), wxSize(200, 200)),
                                        new GLOBJCanvas(frame, wxID_ANY, wxPoint(440, 0), wxSize(200, 200))};
    frame->Show();
    for (GLViewCanvas* view : views)
    {
        ASSERT_TRUE(WaitUntilOnScreen(view));
        ASSERT_TRUE(view->MakeContextCurrent());
        ExpectDoubleBufferAndDepth();
        EXPECT_EQ(view->GetBackgroundStyle(), wxBG_STYLE_PAINT);
    }
    frame->Destroy();
}

TEST(GLViews, AViewBuiltHiddenDrawsAtItsFirstPaintOnceShownAndIdleViewsGetNoPaints)
{
    SharedFloatImage = QuadrantMap(32);
    Host<GLCanvasW> host(wxSize(200, 200));
    // Hidden: nothing is drawn and the map waits in the slot (the toolkit would assert on a context now).
    host.view->Render();
    EXPECT_FALSE(host.view->m_glReady);
    EXPECT_TRUE(SharedFloatImage);
    int paints = 0;
    host.view->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
        ++paints;
        event.Skip();
    });
    ASSERT_TRUE(host.Show());
    EXPECT_TRUE(PumpUntil([&] { return host.view->m_glReady; }, 3000)) << "the first paint renders";
    EXPECT_FALSE(SharedFloatImage);
    // Paints from showing the window are let through first, so the count covers only the idle
    // time.
    PumpFor(300);
    paints = 0;
    PumpFor(500);
    EXPECT_EQ(paints, 0) << "no endless repaint";
    // A change asks for one paint.
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.SetPosition(wxPoint(50, 50));
    press.SetEventObject(host.view);
    host.view->GetEventHandler()->ProcessEvent(press);
    EXPECT_TRUE(PumpUntil([&] { return paints > 0; }, 2000));
    PumpFor(300);
    EXPECT_LE(paints, 2);
}

TEST(GLCanvas, SphereShowsTheMapWithTheExposureAndTurnsWithADrag)
{
    // The dialog reads the skin colours, so their defaults must be set first.
    SetSkinColourDefaults(g_skinColours);
    // Grey 0.5 reads back as 127 at the starting exposure.
    SharedFloatImage = MakeFloatImage(64, 64, [](int, int) { return FloatPixel{0.5f, 0.5f, 0.5f}; });
    auto* dialog = new MyGLDiag(nullptr, wxID_ANY, "View 3D", wxDefaultPosition, wxSize(500, 500));
    GLCanvas* view = dialog->m_view;
    EXPECT_EQ(view->GetName(), "3DView");
    dialog->Show();
    ASSERT_TRUE(WaitUntilOnScreen(view));
    const wxSize size = view->GetClientSize();
    view->Render();
    {
        const RenderedFrame frame(size.x, size.y);
        EXPECT_TRUE(frame.Mostly(size.x / 2 - 20, size.y / 2 - 20, 40, [](const Rgb& c) {
            return c.r == 127 && c.g == 127 && c.b == 127;
        }));
    }
    EXPECT_TRUE(SharedFloatImage) << "the opener owns the map";

    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.m_wheelRotation = 120;
    wheel.m_wheelDelta = 120;
    wheel.SetEventObject(view);
    view->GetEventHandler()->ProcessEvent(wheel);
    // The wheel clears m_glReady, so the next Render sets the view up again. The same grey then
    // reads 153, which is 0.5 shown as 0.6.
    EXPECT_FALSE(view->m_glReady);
    view->Render();
    {
        const RenderedFrame frame(size.x, size.y);
        EXPECT_TRUE(frame.Mostly(size.x / 2 - 20, size.y / 2 - 20, 40, [](const Rgb& c) {
            return c.r == 153 && c.g == 153 && c.b == 153;
        }));
    }

    auto mouse = [&](wxEventType type, int x, bool left) {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, 100));
        event.SetLeftDown(left);
        event.SetEventObject(view);
        view->GetEventHandler()->ProcessEvent(event);
    };
    // A 90-pixel drag to the right turns the yaw by 90 degrees at this size and leaves the pitch
    // at 0.
    mouse(wxEVT_LEFT_DOWN, 100, true);
    mouse(wxEVT_MOTION, 190, true);
    mouse(wxEVT_LEFT_UP, 190, false);
    EXPECT_FLOAT_EQ(view->m_yaw, 90.0f);
    EXPECT_FLOAT_EQ(view->m_pitch, 0.0f);
    dialog->Destroy();
    SharedFloatImage.reset();
}

TEST(GLOBJCanvas, DomeAboveGroundBelowAtEyeHeight)
{
    // Red over the top half of the picture, green under it.
    SharedFloatImage = MakeFloatImage(64, 64, [](int, int y) {
        return y >= 32 ? FloatPixel{1, 0, 0} : FloatPixel{0, 1, 0};
    });
    Host<GLOBJCanvas> host(wxSize(500, 250));
    GLOBJCanvas* view = host.view;
    view->m_slideHorizon = 0.5;
    view->m_viewHeight = 1.7;
    ASSERT_TRUE(host.Show());
    view->Render();
    const RenderedFrame frame(500, 250);
    EXPECT_TRUE(frame.Mostly(220, 20, 60, IsRed));
    EXPECT_TRUE(frame.Mostly(220, 180, 60, IsGreen));
    // The object view builds its dome with 64 segments.
    EXPECT_EQ(view->m_segments, 64.0);
    EXPECT_TRUE(SharedFloatImage) << "the opener owns the map";

    // A slide horizon of 0 is drawn as a sliver, not as no dome at all.
    view->m_slideHorizon = 0.0;
    view->Render();
    EXPECT_EQ(view->m_slideHorizon, 0.0001);
}

TEST(MyGLDiag, TheExitCommandClosesTheViewer)
{
    SetSkinColourDefaults(g_skinColours);
    auto* dialog = new MyGLDiag(nullptr, wxID_ANY, "View 3D");
    // The dialog's name differs from its title, and the test checks the name.
    EXPECT_EQ(dialog->GetName(), "View Pano");
    EXPECT_EQ(dialog->GetBackgroundColour(), g_skinColours.Cbg);
    dialog->Show();
    wxCommandEvent exit(wxEVT_BUTTON, wxID_EXIT);
    exit.SetEventObject(dialog);
    // The exit command only hides the dialog, so the dialog is still destroyed explicitly
    // afterwards.
    dialog->GetEventHandler()->ProcessEvent(exit);
    EXPECT_FALSE(dialog->IsShown());
    dialog->Destroy();
}
