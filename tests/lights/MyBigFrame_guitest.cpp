// The panorama preview: its picture, guide lines and dots on a memory DC, moving the placed light's dot with the
// mouse, and passing every mouse event on to the main window.
#include <gtest/gtest.h>

#include <ostream>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

#include "skin/Skin.h"
#include "lights/MyBigFrame.h"
#include "support/GuiTestSupport.h"

namespace {

const wxColour kRed(255, 0, 0), kGreen(0, 255, 0), kBlue(0, 0, 255), kYellow(255, 255, 0);
const wxColour kGrey(200, 200, 200), kBackground(10, 20, 30);

// 500 x 250 in four quadrants: red top left, green top right, blue bottom left, yellow bottom right.
wxBitmap Quadrants()
{
    wxImage image(500, 250);
    for (int y = 0; y < 250; ++y)
        for (int x = 0; x < 500; ++x)
        {
            const wxColour& c = y < 125 ? (x < 250 ? kRed : kGreen) : (x < 250 ? kBlue : kYellow);
            image.SetRGB(x, y, c.Red(), c.Green(), c.Blue());
        }
    return wxBitmap(image);
}

class BigPreview : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetSkinColourDefaults(g_skinColours);
        g_skinColours.Cbg = kBackground;
        frame = new wxFrame(nullptr, wxID_ANY, "preview", wxPoint(0, 0), wxSize(700, 400));
        preview = new MyBigFrame(frame, 194, Quadrants(), wxPoint(0, 0), wxSize(500, 250), wxBORDER_NONE,
                                 wxDefaultValidator, "button");
        frame->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ++clicks; });
        for (const auto& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_MOTION, wxEVT_RIGHT_DOWN})
            frame->Bind(type, [this](wxMouseEvent& event) {
                ++passedOn;
                stateSeenByParent = preview->m_clickState;
                event.Skip();
            });
    }
    void TearDown() override
    {
        frame->Destroy();
        wxTheApp->ProcessPendingEvents();
        SetSkinColourDefaults(g_skinColours);
    }

    wxImage Paint()
    {
        wxBitmap bitmap(500, 250);
        wxMemoryDC dc(bitmap);
        preview->Draw(dc);
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    }

    void Mouse(wxEventType type, int x, int y, bool leftHeld)
    {
        wxMouseEvent event(type);
        event.SetEventObject(preview);
        event.SetId(preview->GetId());
        event.SetPosition(wxPoint(x, y));
        event.SetLeftDown(leftHeld);
        preview->GetEventHandler()->ProcessEvent(event);
    }

    wxFrame* frame = nullptr;
    MyBigFrame* preview = nullptr;
    int clicks = 0;
    int passedOn = 0;
    double stateSeenByParent = -1.0;
};

TEST_F(BigPreview, AQuarterShiftStartsThePictureAQuarterToTheRightAndWraps)
{
    preview->m_shownMap = 2;
    preview->m_shiftU = 0.25f;
    const wxImage picture = Paint();
    EXPECT_EQ(At(picture, 125, 10), kRed);     // the picture's left edge
    EXPECT_EQ(At(picture, 124, 10), kGreen);   // its right-hand quarter shown at the left
    EXPECT_EQ(At(picture, 0, 10), kGreen);
    EXPECT_EQ(At(picture, 374, 10), kRed);
    EXPECT_EQ(At(picture, 376, 10), kGreen);
    EXPECT_EQ(At(picture, 130, 200), kBlue);
    // Guide lines: dotted through the centre, solid through the shifted centre.
    EXPECT_EQ(At(picture, 375, 60), kGrey);
    EXPECT_EQ(At(picture, 30, 125), kGrey);

    preview->m_shiftU = -0.25f;
    const wxImage left = Paint();
    preview->m_shiftU = 0.75f;
    const wxImage right = Paint();
    // The same picture; only the solid vertical guide, which follows the map's own shift (x 125 for -0.25,
    // off the view for 0.75), differs.
    for (int x = 0; x < 500; ++x)
    {
        if (x == 125)
            continue;
        for (int y = 0; y < 250; y += 11)
        {
            ASSERT_EQ(At(left, x, y), At(right, x, y)) << x << ", " << y;
        }
    }
    EXPECT_EQ(At(left, 125, 11), kGrey);
    EXPECT_EQ(At(right, 125, 11), kGreen);
}

TEST_F(BigPreview, NorthShiftsByHalfTheWidthAndDrawsTheGuides)
{
    preview->m_shownMap = 1;
    preview->m_northOffset = 0.5;
    const wxImage picture = Paint();
    EXPECT_EQ(At(picture, 10, 10), kGreen);
    EXPECT_EQ(At(picture, 260, 10), kRed);
    EXPECT_EQ(At(picture, 260, 200), kBlue);
    // The solid vertical guide stays at the centre: the north offset does not move it.
    for (int y : {3, 60, 190, 247})
        EXPECT_EQ(At(picture, 250, y), kGrey) << y;
    EXPECT_EQ(At(picture, 400, 125), kGrey);

    preview->m_northOffset = 0.0;
    const wxImage plain = Paint();
    EXPECT_EQ(At(plain, 250, 60), kGreen);  // no shift, no guides
    EXPECT_EQ(At(plain, 400, 125), kYellow);
}

TEST_F(BigPreview, ShiftsBothWaysCoverEveryCorner)
{
    preview->m_shownMap = 3;
    preview->m_shiftU = 0.25f;
    preview->m_shiftV = -0.5f;
    const wxImage picture = Paint();
    // The view's left quarter shows the picture's right quarter, its top half the picture's bottom half.
    EXPECT_EQ(At(picture, 2, 2), kYellow);
    EXPECT_EQ(At(picture, 200, 2), kBlue);
    EXPECT_EQ(At(picture, 497, 2), kYellow);
    EXPECT_EQ(At(picture, 2, 247), kGreen);
    EXPECT_EQ(At(picture, 200, 247), kRed);
    EXPECT_EQ(At(picture, 497, 247), kGreen);
    for (int x = 0; x < 500; x += 5)
        for (int y = 0; y < 250; y += 5)
            ASSERT_NE(At(picture, x, y), kBackground) << x << ", " << y;
}

TEST_F(BigPreview, TheIconPageIgnoresShifts)
{
    preview->m_shownMap = 0;
    preview->m_shiftU = 0.25f;
    preview->m_shiftV = 0.5f;
    preview->m_northOffset = 0.5;
    const wxImage picture = Paint();
    EXPECT_EQ(At(picture, 0, 0), kRed);
    EXPECT_EQ(At(picture, 250, 60), kGreen);
    EXPECT_EQ(At(picture, 30, 125), kBlue);
    EXPECT_EQ(At(picture, 499, 249), kYellow);

    preview->SetBitmapLabel(wxBitmap());
    EXPECT_EQ(At(Paint(), 100, 100), kBackground);
}

TEST_F(BigPreview, DotsUseTheLowEightBitsAndHideOnRequest)
{
    preview->AddMarker(0.5, 0.25, 300, 256 + 10, 511);
    preview->AddMarker(1.0, 1.0, 0, 0, 255);
    preview->m_markersHidden = 0;
    const wxImage picture = Paint();
    EXPECT_EQ(At(picture, 250, 62), wxColour(44, 10, 255));
    EXPECT_EQ(At(picture, 250, 67), wxColour(0, 0, 0));  // the outline
    EXPECT_EQ(At(picture, 497, 247), wxColour(0, 0, 255));  // clipped at the corner

    preview->m_markersHidden = 1;
    EXPECT_EQ(At(Paint(), 250, 62), kGreen);
}

TEST_F(BigPreview, PlacingMovesTheCurrentDotAndPassesEveryEventOn)
{
    preview->AddMarker(0.1, 0.1, 200, 100, 50);
    preview->AddMarker(0.9, 0.9, 0, 0, 0);
    preview->m_currentMarker = 0;
    preview->m_clickMode = 1;

    Mouse(wxEVT_LEFT_DOWN, 250, 125, true);
    EXPECT_EQ(preview->m_clickState, 1.0);
    EXPECT_EQ(preview->markerU[0], 0.5);
    EXPECT_EQ(preview->markerV[0], 0.5);
    EXPECT_EQ(preview->m_clickX, 250.0);
    EXPECT_EQ(preview->m_clickY, 125.0);
    EXPECT_EQ(stateSeenByParent, 1.0);
    // The dot of a press shows dimmed, hidden or not, once; then the normal look is back.
    const wxImage pressed = Paint();
    EXPECT_EQ(At(pressed, 250, 125), wxColour(100, 50, 25));
    EXPECT_EQ(At(pressed, 250, 60), kGreen);  // no guide lines in this look
    EXPECT_EQ(At(Paint(), 250, 125), kYellow);

    Mouse(wxEVT_MOTION, 100, 50, true);
    EXPECT_EQ(preview->m_clickState, 1.0);
    // Positions pass through single precision.
    EXPECT_EQ(preview->markerU[0], static_cast<double>(static_cast<float>(0.2)));
    EXPECT_EQ(preview->markerV[0], static_cast<double>(static_cast<float>(0.2)));

    // The release ends the drag, and the main window still hears of it.
    Mouse(wxEVT_LEFT_UP, 300, 50, false);
    EXPECT_EQ(preview->m_clickState, 2.0);
    EXPECT_EQ(stateSeenByParent, 2.0);
    EXPECT_EQ(preview->markerU[0], static_cast<double>(static_cast<float>(0.6)));
    EXPECT_EQ(At(Paint(), 300, 50), wxColour(200, 100, 50));  // full colour after a release
    EXPECT_EQ(passedOn, 3);
    EXPECT_EQ(preview->markerU[1], 0.9);  // the other dot stays

    // Motion without a button moves nothing.
    Mouse(wxEVT_MOTION, 400, 200, false);
    EXPECT_EQ(preview->m_clickState, 0.0);
    EXPECT_EQ(preview->markerU[0], static_cast<double>(static_cast<float>(0.6)));

    // Dragged out to the left: the mouse lets go of the dot, which stays where it was.
    Mouse(wxEVT_MOTION, -5, 100, true);
    EXPECT_EQ(preview->m_clickMode, 0);
    EXPECT_EQ(preview->m_clickState, 1.0);
    EXPECT_EQ(preview->markerU[0], static_cast<double>(static_cast<float>(0.6)));
    EXPECT_EQ(preview->m_clickX, 300.0);
    EXPECT_EQ(passedOn, 5);
    EXPECT_EQ(clicks, 0);
}

TEST_F(BigPreview, ADotIndexOutsideTheMarkersMovesNothingButStillReports)
{
    preview->AddMarker(0.1, 0.2, 1, 2, 3);
    preview->m_clickMode = 1;
    for (int current : {-1, 1, 7})
    {
        SCOPED_TRACE(current);
        preview->m_currentMarker = current;
        Mouse(wxEVT_LEFT_DOWN, 100, 100, true);
        EXPECT_EQ(preview->m_clickState, 1.0);
        EXPECT_EQ(preview->m_clickX, 100.0);
        Mouse(wxEVT_LEFT_UP, 120, 80, false);
        EXPECT_EQ(preview->m_clickState, 2.0);
        EXPECT_EQ(preview->m_clickY, 80.0);
        EXPECT_EQ(preview->markerU[0], 0.1);
        EXPECT_EQ(preview->markerV[0], 0.2);
    }
}

TEST_F(BigPreview, OutsidePlacingTheMouseOnlyPassesOnAndNeverClicks)
{
    preview->AddMarker(0.1, 0.2, 1, 2, 3);
    preview->m_currentMarker = 0;
    preview->m_markersHidden = 0;
    preview->m_clickState = 2.0;
    Mouse(wxEVT_LEFT_DOWN, 250, 125, true);
    EXPECT_EQ(preview->m_clickState, 0.0);
    Mouse(wxEVT_LEFT_UP, 250, 125, false);
    Mouse(wxEVT_RIGHT_DOWN, 250, 125, false);
    EXPECT_EQ(passedOn, 3);
    EXPECT_EQ(preview->markerU[0], 0.1);
    EXPECT_EQ(preview->m_clickX, -1.0);
    // Nothing was drawn for the events: the normal look, dots as markers say.
    EXPECT_EQ(At(Paint(), 50, 50), wxColour(1, 2, 3));
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(clicks, 0);  // a press and release inside are not a button click
}

TEST_F(BigPreview, AShownPreviewPaintsOnceAndThenRests)
{
    int paints = 0;
    preview->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
        ++paints;
        event.Skip();
    });
    preview->m_shownMap = 2;
    preview->m_shiftU = 0.25f;
    preview->m_markersHidden = 0;
    preview->AddMarker(0.5, 0.5, 255, 0, 0);
    frame->Show();
    ASSERT_TRUE(PumpUntil([&] { return paints > 0; }));
    PumpFor(150);
    const int settled = paints;
    PumpFor(400);
    EXPECT_EQ(paints, settled);

    // A press in placing mode shows at once, by one paint, and leaves no repaint behind.
    preview->m_clickMode = 1;
    preview->m_currentMarker = 0;
    Mouse(wxEVT_LEFT_DOWN, 100, 100, true);
    EXPECT_EQ(paints, settled + 1);
    PumpFor(300);
    EXPECT_EQ(paints, settled + 1);
}

}  // namespace
