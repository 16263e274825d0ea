/*
 * Checks the rules for drawing a 500 x 250 preview that wraps around. These cover how the u shift,
 * north and v shift turn into a pixel offset and how many copies are drawn. They also cover when
 * the shifted look appears, where the guides and dots go, how dot colour channels are formed, and
 * how the whole-pixel shift maps view positions back onto the map.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "lights/BigPreviewRules.h"

namespace {

bool HasCopyAt(const std::vector<PreviewPoint>& copies, int x, int y)
{
    return std::any_of(copies.begin(), copies.end(), [&](const PreviewPoint& p) { return p.x == x && p.y == y; });
}

}  // namespace

TEST(BigPreviewRules, ShiftAndWrap)
{
    struct Case
    {
        const char* what;
        float shiftU;
        double north;
        float shiftV;
        int x, y;
        size_t copies;
    };
    // Every case uses a 500 x 250 picture. A u shift of 0.25 gives 125 pixels and north 0.5 adds
    // 250, so both together give 375. A v shift of -0.5 gives -125 and 0.25 gives 62 of 62.5. A
    // shift on one axis gives three copies, and shifts on both give nine.
    const Case cases[] = {
        {"no shift", 0.0f, 0.0, 0.0f, 0, 0, 1},
        {"a quarter right", 0.25f, 0.0, 0.0f, 125, 0, 3},
        {"a quarter left is three quarters right", -0.25f, 0.0, 0.0f, 375, 0, 3},
        {"a whole turn is none", 1.0f, 0.0, 0.0f, 0, 0, 1},
        {"north 90", 0.0f, 0.5, 0.0f, 250, 0, 3},
        {"north adds to the shift", 0.25f, 0.5, 0.0f, 375, 0, 3},
        {"up and right", 0.25f, 0.0, -0.5f, 125, -125, 9},
        {"v alone", 0.0f, 0.0, 0.25f, 0, 62, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const PreviewWrap wrap = PreviewWrapOf(c.shiftU, c.north, c.shiftV, 500, 250);
        EXPECT_EQ(wrap.x, c.x);
        EXPECT_EQ(wrap.y, c.y);
        const std::vector<PreviewPoint> copies = PreviewCopies(wrap, 500, 250);
        EXPECT_EQ(copies.size(), c.copies);
        // The picture itself is drawn last, over its neighbours.
        EXPECT_EQ(copies.back().x, c.x);
        EXPECT_EQ(copies.back().y, c.y);
    }

    // With x 125 and y -125, the neighbouring copies sit a whole width or height away: -375 = 125
    // - 500, 625 = 125 + 500 and 125 = -125 + 250.
    const std::vector<PreviewPoint> all = PreviewCopies(PreviewWrapOf(0.25f, 0.0, -0.5f, 500, 250), 500, 250);
    EXPECT_TRUE(HasCopyAt(all, -375, 125));  // below left: the bottom-left corner
    EXPECT_TRUE(HasCopyAt(all, 625, 125));
    EXPECT_TRUE(HasCopyAt(all, 125, -375));
}

TEST(BigPreviewRules, ShiftedLookOnlyOffTheIconPageAndWithAShift)
{
    // Page 0 never shows the shift. On other pages, a nonzero north or a nonzero v shift alone is
    // enough.
    EXPECT_FALSE(PreviewShowsShift(0, 0.25f, 0.5f, 0.5));
    EXPECT_FALSE(PreviewShowsShift(2, 0.0f, 0.0f, 0.0));
    EXPECT_TRUE(PreviewShowsShift(2, 0.0f, 0.0f, 0.5));
    EXPECT_TRUE(PreviewShowsShift(1, 0.0f, -0.1f, 0.0));
}

TEST(BigPreviewRules, GuidesDotsAndColours)
{
    // The shifted guide is the centre moved by the shift in pixels: 250 + 0.25 * 500 = 375 and 125
    // - 0.5 * 250 = 0.
    const PreviewGuides guides = PreviewGuidesOf(0.25f, -0.5f, 500, 250);
    EXPECT_EQ(guides.centreX, 250);
    EXPECT_EQ(guides.centreY, 125);
    EXPECT_EQ(guides.shiftedX, 375);
    EXPECT_EQ(guides.shiftedY, 0);

    EXPECT_EQ(PreviewDotCentre(0.5, 0.5, 500, 250).x, 250);
    EXPECT_EQ(PreviewDotCentre(1.0, 1.0, 500, 250).y, 250);
    // A dot dropped at pixel 257, its place kept in single precision (a hair below 257 / 500), stays at 257.
    EXPECT_EQ(PreviewDotCentre(static_cast<float>(257.0 / 500), 0.0, 500, 250).x, 257);
    // Positions far outside stay far outside, with room for the dot's box.
    EXPECT_GT(PreviewDotCentre(1e300, 0, 500, 250).x, 100000);
    EXPECT_LT(PreviewDotCentre(-1e300, 0, 500, 250).x - 6, 0);

    // Values outside 0 to 255 keep their low byte, so 300 gives 44 and -1 gives 255. With the
    // second argument true, 255 is halved to 127.
    EXPECT_EQ(PreviewDotChannel(300, false), 44);
    EXPECT_EQ(PreviewDotChannel(255, false), 255);
    EXPECT_EQ(PreviewDotChannel(255, true), 127);
    EXPECT_EQ(PreviewDotChannel(-1, false), 255);
}

TEST(BigPreviewRules, TheDrawnShiftIsTheWrapsWholePixels)
{
    // u shift 0.25 and North 12.5: 500 (0.25 + 12.5 / 180) = 159.7 pixels, drawn at 159.
    const PreviewWrap wrap = PreviewWrapOf(0.25f, 12.5 / 180.0, -0.1f, 500, 250);
    const MapViewShift drawn = DrawnViewShift(wrap, 500, 250);
    EXPECT_DOUBLE_EQ(drawn.u, 159.0 / 500);
    EXPECT_DOUBLE_EQ(drawn.v, -25.0 / 250);
    // Pixel 259 of the view shows the map's column 100, and goes back to it.
    EXPECT_DOUBLE_EQ(ViewToMap({259.0 / 500, 0.0}, drawn).u, 100.0 / 500);
    // A zero width gives a u shift of 0.
    EXPECT_EQ(DrawnViewShift(wrap, 0, 250).u, 0.0);
}
