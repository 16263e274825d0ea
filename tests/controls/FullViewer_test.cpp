// The image panels' arithmetic and the viewer's picture, without a display.
#include <gtest/gtest.h>

#include <limits>

#include "controls/FullViewRules.h"
#include "imaging/DisplayBitmap.h"
#include "platform/ParallelRows.h"
#include "support/TestSupport.h"

namespace {

TEST(FullViewer, ThePictureSaturatesEachChannelAndShowsTheStoredLastRowOnTop)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One stored row per case; the picture shows them from the last row down.
    struct Case
    {
        FloatPixel in;
        int r, g, b;
    };
    const Case cases[] = {
        {{2.0f, 0.5f, 0.0f}, 255, 127, 0},
        {{1.0f, 0.999f, 0.00392f}, 255, 254, 0},
        {{-0.5f, nan, 1e30f}, 0, 0, 255},
        {{-1e30f, 0.25f, 0.0041f}, 0, 63, 1},
    };
    const int rows = static_cast<int>(std::size(cases));
    FreeImagePtr image = MakeFloatImage(3, rows, [&](int, int y) { return cases[y].in; });

    const int savedThreads = ParallelThreadCount();
    SetParallelThreadCount(1);
    const DisplayPixels one = MakeDisplayPixels(image.get(), 3, rows);
    SetParallelThreadCount(4);
    const DisplayPixels four = MakeDisplayPixels(image.get(), 3, rows);
    SetParallelThreadCount(savedThreads);

    ASSERT_EQ(one.width, 3);
    ASSERT_EQ(one.height, rows);
    EXPECT_EQ(one.rgb, four.rgb);
    for (int y = 0; y < rows; ++y)
    {
        const Case& c = cases[rows - 1 - y];
        for (int x = 0; x < 3; ++x)
        {
            const std::uint8_t* p = one.rgb.data() + (static_cast<size_t>(y) * 3 + x) * 3;
            EXPECT_EQ(p[0], c.r) << "display row " << y;
            EXPECT_EQ(p[1], c.g) << "display row " << y;
            EXPECT_EQ(p[2], c.b) << "display row " << y;
        }
    }
}

TEST(FullViewer, DraggingPansWithThePointerWithinTheImage)
{
    // A 483 x 483 view (500 less the scroll bars) over 4000 x 2000, and over 300 x 200.
    const ScrollPoint bigRoom{4000 - 483, 2000 - 483};
    ScrollPoint view = PanScroll(150, 50, 50, 50, {0, 0}, bigRoom);  // 100 to the right
    EXPECT_EQ(view.x, 100);
    EXPECT_EQ(view.y, 0);
    view = PanScroll(0, 50, 150, 50, view, bigRoom);  // 150 back to the left: stops at the image's edge
    EXPECT_EQ(view.x, 0);
    view = PanScroll(150, 400, 50, 50, {3500, 1400}, bigRoom);
    EXPECT_EQ(view.x, 3517);
    EXPECT_EQ(view.y, 1517);

    const ScrollPoint noRoom{300 - 483, 200 - 483};
    view = PanScroll(250, 150, 50, 50, {0, 0}, noRoom);
    EXPECT_EQ(view.x, 0);
    EXPECT_EQ(view.y, 0);
}

TEST(FullViewer, TheThumbPanelMarksTheCropSquareAroundThePickedPoint)
{
    const ThumbMarks marks = ThumbCropMarks(100, 60, 128, 0.25, 0.25);
    EXPECT_EQ(marks.crop.x, 84);
    EXPECT_EQ(marks.crop.y, 44);
    EXPECT_EQ(marks.crop.width, 32);
    EXPECT_EQ(marks.crop.height, 32);
    EXPECT_EQ(marks.mark.x, 95);
    EXPECT_EQ(marks.mark.y, 55);
    EXPECT_EQ(marks.mark.width, 10);
    EXPECT_EQ(marks.mark.height, 10);

    // Odd sizes halve toward zero, and every value is truncated, also left of the panel.
    const ThumbMarks odd = ThumbCropMarks(3.7, 10.2, 129, 0.3, 0.1);
    EXPECT_EQ(odd.crop.x, -15);  // 3.7 - 64 * 0.3 = -15.5
    EXPECT_EQ(odd.crop.y, 3);    // 10.2 - 6.4
    EXPECT_EQ(odd.crop.width, 38);
    EXPECT_EQ(odd.crop.height, 12);
    EXPECT_EQ(odd.mark.x, -1);
    EXPECT_EQ(odd.mark.y, 5);
}

}  // namespace
