// The full-size viewer panned with the mouse, and the thumbnail panel picking its point.
#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>

#include "controls/MyFullDiag.h"
#include "controls/MyThumbFrame.h"
#include "imaging/SharedFloatImage.h"
#include "setdoc/MainWindowTestSupport.h"
#include "support/TestSupport.h"

namespace {

void Send(wxWindow* target, wxEventType type, wxPoint at, bool leftHeld)
{
    wxMouseEvent event(type);
    event.SetEventObject(target);
    event.SetId(target->GetId());
    event.SetPosition(at);
    event.SetLeftDown(leftHeld);
    target->GetEventHandler()->ProcessEvent(event);
}

// The viewer as the browser opens it, over an image of the given size; the image is let go once the viewer is
// built, as its opener may.
MyFullDiag* OpenViewer(int width, int height)
{
    SharedFloatImage = MakeFloatImage(width, height, [&](int x, int y) {
        return FloatPixel{x == 0 ? 1.0f : 0.0f, y == height - 1 ? 1.0f : 0.0f, 0.25f};
    });
    auto* viewer = new MyFullDiag(nullptr, wxID_ANY, "View Flat", wxDefaultPosition, wxSize(500, 500),
                                  wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxRESIZE_BORDER, "View Pano");
    SharedFloatImage.reset();
    viewer->Show();
    PumpUntil([&] { return viewer->IsShownOnScreen(); });
    PumpFor(50);
    return viewer;
}

TEST(FullViewerWindow, DraggingOnThePicturePansTheView)
{
    mainwindow::BuiltSkin skin;
    MyFullDiag* viewer = OpenViewer(1200, 900);
    MyFullCan* canvas = viewer->m_canvas;
    EXPECT_EQ(canvas->GetVirtualSize(), wxSize(1200, 900));
    const wxImage shown = canvas->m_bitmap.ConvertToImage();
    ASSERT_EQ(shown.GetSize(), wxSize(1200, 900));
    EXPECT_EQ(mainwindow::At(shown, 0, 0), wxColour(255, 255, 63));  // the stored last row on top
    EXPECT_EQ(mainwindow::At(shown, 1, 1), wxColour(0, 0, 63));

    // The picture reports in its own coordinates, which move with the view.
    FullImg* picture = canvas->m_imageButton;
    Send(picture, wxEVT_LEFT_DOWN, wxPoint(50, 50), true);
    Send(picture, wxEVT_MOTION, wxPoint(150, 50), true);
    EXPECT_EQ(canvas->GetViewStart(), wxPoint(100, 0));
    Send(picture, wxEVT_MOTION, wxPoint(100, 80), true);  // back to the view's left edge, and down
    EXPECT_EQ(canvas->GetViewStart(), wxPoint(0, 30));
    // Motion without a button held is no drag.
    Send(picture, wxEVT_MOTION, wxPoint(400, 400), false);
    EXPECT_EQ(canvas->GetViewStart(), wxPoint(0, 30));
    viewer->Destroy();

    MyFullDiag* small = OpenViewer(300, 200);
    Send(small->m_canvas->m_imageButton, wxEVT_LEFT_DOWN, wxPoint(10, 10), true);
    Send(small->m_canvas->m_imageButton, wxEVT_MOTION, wxPoint(200, 150), true);
    EXPECT_EQ(small->m_canvas->GetViewStart(), wxPoint(0, 0));
    small->Destroy();
    PumpFor(20);
}

TEST(FullViewerWindow, TheThumbPanelTakesUnlockedPressesAndPassesThemOn)
{
    mainwindow::BuiltSkin skin;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "owner");
    int pressesSeen = 0;
    frame->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent&) { ++pressesSeen; });
    wxImage blue(200, 100);
    blue.SetRGB(wxRect(0, 0, 200, 100), 0, 0, 120);
    auto* panel = new MyThumbFrame(frame, wxID_ANY, wxBitmap(blue), wxPoint(0, 0), wxSize(200, 100));
    panel->m_scaleX = panel->m_scaleY = 0.25;
    panel->m_cropSize = 128;

    Send(panel, wxEVT_LEFT_DOWN, wxPoint(100, 60), true);
    EXPECT_EQ(panel->m_centreX, 100.0);
    EXPECT_EQ(panel->m_centreY, 60.0);
    EXPECT_EQ(pressesSeen, 1);

    // Drawn: grey marks on the picture, and the panel's size taken.
    wxBitmap drawn(200, 100, 24);
    {
        wxMemoryDC dc(drawn);
        panel->Draw(dc);
    }
    EXPECT_EQ(panel->m_panelWidth, 200);
    EXPECT_EQ(panel->m_panelHeight, 100);
    const wxImage marked = drawn.ConvertToImage();
    EXPECT_EQ(mainwindow::At(marked, 84, 60), wxColour(200, 200, 200));  // the crop square's left side
    EXPECT_EQ(mainwindow::At(marked, 100, 55), wxColour(200, 200, 200)); // the mark's top
    EXPECT_EQ(mainwindow::At(marked, 100, 60), wxColour(0, 0, 120));     // inside both

    panel->m_locked = 1;
    Send(panel, wxEVT_LEFT_DOWN, wxPoint(10, 10), true);
    EXPECT_EQ(panel->m_centreX, 100.0);
    EXPECT_EQ(pressesSeen, 2);
    {
        wxMemoryDC dc(drawn);
        panel->Draw(dc);
    }
    const wxImage plain = drawn.ConvertToImage();
    int grey = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            grey += mainwindow::At(plain, x, y) != wxColour(0, 0, 120);
    EXPECT_EQ(grey, 0);
    frame->Destroy();
    PumpFor(20);
}

}  // namespace
