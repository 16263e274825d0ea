// The histogram panel: its picture on a memory DC, its deafness to clicks, and the main window filling it.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

#include "skin/Skin.h"
#include "controls/MyHistoFrame.h"
#include "setdoc/MyFrame.h"
#include "support/TestSupport.h"

namespace {

const wxColour kHistoBackground(10, 20, 30), kZone(200, 60, 60), kBar(40, 220, 40);

class HistogramPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetSkinColourDefaults(g_skinColours);
        g_skinColours.Cinputbg = kHistoBackground;
        g_skinColours.CE1bg = kZone;
        g_skinColours.CE1fg = kBar;
        frame = new wxFrame(nullptr, wxID_ANY, "histogram");
        panel = new MyHistoFrame(frame, wxID_ANY, wxNullBitmap, wxPoint(0, 0), wxSize(400, 130));
    }
    void TearDown() override
    {
        frame->Destroy();
        wxTheApp->ProcessPendingEvents();
        SetSkinColourDefaults(g_skinColours);
    }

    wxImage Paint()
    {
        wxBitmap bitmap(panel->GetSize());
        wxMemoryDC dc(bitmap);
        panel->Draw(dc);
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    }
    static wxColour At(const wxImage& image, int x, int y)
    {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    }
    // Rows of a column above the bottom axis taken by a bar; a bar also covers the axis row it stands on, so
    // a bar of n pixels shows n - 1 here.
    static int BarHeight(const wxImage& image, int x)
    {
        int height = 0;
        for (int y = 0; y < image.GetHeight() - 1; ++y)
            height += At(image, x, y) == kBar;
        return height + 1;
    }

    wxFrame* frame = nullptr;
    MyHistoFrame* panel = nullptr;
};

TEST_F(HistogramPanel, StartsEmptyOnTheInputBackground)
{
    EXPECT_EQ(panel->GetBackgroundColour(), kHistoBackground);
    EXPECT_EQ(panel->m_maxCount, 0.0f);
    for (int count : panel->m_levelBins)
        ASSERT_EQ(count, 0);
    const wxImage picture = Paint();
    EXPECT_EQ(At(picture, 100, 50), kHistoBackground);
    EXPECT_EQ(At(picture, 256, 50), kHistoBackground);
    EXPECT_EQ(At(picture, 260, 50), kZone);
    EXPECT_EQ(At(picture, 399, 10), kZone);
    EXPECT_EQ(At(picture, 0, 50), kBar);    // left axis
    EXPECT_EQ(At(picture, 100, 129), kBar);  // bottom axis
}

TEST_F(HistogramPanel, BarsScaleToTheLargestCountAndLevel350HasNoColumn)
{
    panel->m_levelBins[10] = 40;
    panel->m_levelBins[20] = 20;
    panel->m_levelBins[300] = 40;
    panel->m_levelBins[350] = 40;
    panel->m_maxCount = 40.0f;
    const wxImage picture = Paint();
    EXPECT_EQ(BarHeight(picture, 11), 100);
    EXPECT_EQ(BarHeight(picture, 21), 50);
    EXPECT_EQ(BarHeight(picture, 301), 100);  // over the zone of the levels above 256
    EXPECT_EQ(BarHeight(picture, 12), 1);
    EXPECT_EQ(BarHeight(picture, 351), 1);
    EXPECT_EQ(At(picture, 351, 100), kZone);

    // Nothing to scale to: no bars, the zone and the axes stay.
    panel->m_maxCount = 0.0f;
    const wxImage empty = Paint();
    EXPECT_EQ(BarHeight(empty, 11), 1);
    EXPECT_EQ(At(empty, 300, 50), kZone);
    EXPECT_EQ(At(empty, 0, 50), kBar);
}

// A panel narrower than one column per level still shows every level: the highest drawn one at its right edge.
TEST_F(HistogramPanel, ANarrowPanelDrawsEveryLevelWithinItsWidth)
{
    panel->SetSize(194, 130);
    panel->m_levelBins[10] = 10;
    panel->m_levelBins[200] = 40;
    panel->m_levelBins[201] = 20;  // shares a column with 200: the taller one shows
    panel->m_levelBins[349] = 40;
    panel->m_maxCount = 40.0f;
    const wxImage picture = Paint();
    ASSERT_EQ(picture.GetWidth(), 194);
    const int column200 = 1 + 200 * 192 / 349;
    EXPECT_EQ(BarHeight(picture, 1 + 10 * 192 / 349), 25);
    EXPECT_EQ(BarHeight(picture, column200), 100);
    EXPECT_EQ(BarHeight(picture, 193), 100);
    // The zone of the levels above 256 starts where level 257 is drawn.
    const int column257 = 1 + 257 * 192 / 349;
    EXPECT_EQ(At(picture, column257 - 2, 20), kHistoBackground);
    EXPECT_EQ(At(picture, column257 + 1, 20), kZone);
}

TEST_F(HistogramPanel, AClickOnThePanelIsSwallowed)
{
    int clicks = 0;
    frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++clicks; });
    for (wxEventType type : {wxEVT_ENTER_WINDOW, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_LEFT_UP})
    {
        wxMouseEvent event(type);
        event.SetEventObject(panel);
        event.SetId(panel->GetId());
        event.SetPosition(wxPoint(20, 20));
        event.SetLeftDown(type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK);
        panel->GetEventHandler()->ProcessEvent(event);
    }
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(clicks, 0);
}

// The main window fills the panel from the map on its current page.
TEST_F(HistogramPanel, MainWindowUpdatesFromTheCurrentMap)
{
    MyFrame* main = new MyFrame("Tessaro");
    main->m_histogram = new MyHistoFrame(main, wxID_ANY, wxNullBitmap, wxPoint(0, 0), wxSize(400, 130));
    main->m_histogram->m_levelBins[5] = 9;
    main->m_histogram->m_maxCount = 9.0f;

    main->m_environment.present = 1;
    main->m_environment.gamma = 1.0f;
    main->m_environment.multiply = 2.0f;
    main->m_envFloatImage = MakeFloatImage(50, 25, [](int, int) { return FloatPixel{0.5f, 0.5f, 0.5f}; });
    main->m_reflection.present = 1;
    main->m_reflection.gamma = 1.0f;
    main->m_reflection.multiply = 1.0f;
    main->m_refFloatImage = MakeFloatImage(50, 25, [](int, int) { return FloatPixel{0, 0, 0}; });
    main->m_background.present = 1;
    wxImage grey(30, 20);
    grey.SetRGB(wxRect(0, 0, 30, 20), 90, 90, 90);
    main->m_backgroundDisplay = wxBitmap(grey);

    struct Case
    {
        int map;
        int level, count;
        float maxCount;
    };
    const Case cases[] = {
        {MAP_ICON, 5, 0, 0.0f},
        {MAP_ENVIRONMENT, 255, 50 * 3, 150.0f},
        {MAP_REFLECTION, 0, 0, 0.0f},
        {MAP_BACKGROUND, 90, 30 * 2, 60.0f},
        {MAP_PLATES, 90, 0, 0.0f},
    };
    for (const Case& c : cases)
    {
        main->m_currentMap = c.map;
        main->UpdateHistogram();
        EXPECT_EQ(main->m_histogram->m_levelBins[static_cast<size_t>(c.level)], c.count) << "page " << c.map;
        EXPECT_EQ(main->m_histogram->m_maxCount, c.maxCount) << "page " << c.map;
    }

    // A map that is not present leaves the panel empty as well.
    main->m_currentMap = MAP_ENVIRONMENT;
    main->m_environment.present = 0;
    main->UpdateHistogram();
    EXPECT_EQ(main->m_histogram->m_maxCount, 0.0f);
    main->Destroy();
}

}  // namespace
