#include <gtest/gtest.h>

#include <clocale>

#include "controls/DrawnControlRules.h"
#include "support/CommaDecimalLocale.h"

namespace {

TEST(SliderMaths, PointerPositionMapsOntoTheTrackAndClamps)
{
    struct Case
    {
        int x, width;
        double t;
    };
    const Case cases[] = {
        {12, 250, 0.0}, {238, 250, 1.0}, {125, 250, 0.5}, {0, 250, 0.0},   {-40, 250, 0.0},
        {249, 250, 1.0}, {900, 250, 1.0}, {13, 25, 1.0},  {12, 25, 0.0},   {12, 24, 0.0},
        {13, 24, 1.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(SliderFractionAt(c.x, c.width), c.t) << "x " << c.x << " width " << c.width;
}

TEST(SliderMaths, WidthTwentyFourCountsAsTwentyFive)
{
    EXPECT_EQ(SliderDragWidth(24), 25);
    EXPECT_EQ(SliderDragWidth(25), 25);
    EXPECT_EQ(SliderDragWidth(138), 138);
    // A slider narrower than its two margins still gives a number in range, never a division by zero.
    for (int width = 0; width < 30; ++width)
        for (int x = -5; x < 35; ++x)
        {
            const double t = SliderFractionAt(x, width);
            EXPECT_TRUE(t >= 0.0 && t <= 1.0) << "x " << x << " width " << width;
        }
}

TEST(SliderMaths, ValueMapsBackToTheTrack)
{
    EXPECT_DOUBLE_EQ(SliderFractionOf(0.5, 0.0, 1.0), 0.5);
    EXPECT_DOUBLE_EQ(SliderFractionOf(-3.0, -4.0, 2.0), 0.5);
    EXPECT_DOUBLE_EQ(SliderFractionOf(5.0, 0.0, 1.0), 1.0);
    EXPECT_DOUBLE_EQ(SliderFractionOf(-1.0, 0.0, 1.0), 0.0);
}

TEST(SliderMaths, BarAndMarkerRectangles)
{
    struct Case
    {
        int style, width, height;
        double t;
        SliderBar bar;
    };
    const Case cases[] = {
        {0, 250, 15, 0.0, {true, 12, 2, 0, 11}},
        {0, 250, 15, 0.5, {true, 12, 2, 113, 11}},
        {0, 250, 15, 1.0, {true, 12, 2, 226, 11}},
        {0, 138, 15, 0.333, {true, 12, 2, 37, 11}},  // 114 * 0.333 = 37.96, truncated
        {1, 250, 15, 0.0, {true, 10, 2, 4, 11}},
        {1, 250, 15, 0.5, {true, 123, 2, 4, 11}},
        {1, 250, 15, 1.0, {true, 236, 2, 4, 11}},
        {2, 250, 15, 0.5, {false, 0, 2, 0, 11}},
        {-1, 250, 15, 0.5, {false, 0, 2, 0, 11}},
    };
    for (const Case& c : cases)
    {
        const SliderBar bar = SliderBarFor(c.style, c.width, c.height, c.t);
        EXPECT_EQ(bar.drawn, c.bar.drawn) << "style " << c.style << " t " << c.t;
        if (!c.bar.drawn)
            continue;
        EXPECT_EQ(bar.x, c.bar.x) << "style " << c.style << " t " << c.t;
        EXPECT_EQ(bar.y, c.bar.y);
        EXPECT_EQ(bar.width, c.bar.width) << "style " << c.style << " t " << c.t;
        EXPECT_EQ(bar.height, c.bar.height);
    }
}

TEST(SliderMaths, AltColourIsTwentyBrighterModulo256)
{
    struct Case
    {
        int r, g, b;
        bool alt;
        int er, eg, eb;
    };
    const Case cases[] = {
        {60, 110, 60, false, 60, 110, 60},
        {60, 110, 60, true, 80, 130, 80},
        {235, 236, 255, true, 255, 0, 19},    // past 235 wraps round to dark
        {256 + 60, -1, 511, false, 60, 255, 255},  // only the low 8 bits count
        {-1, 0x7FFFFFFF, 0, true, 19, 19, 20},
    };
    for (const Case& c : cases)
    {
        const SliderColour colour = SliderColourFor(c.r, c.g, c.b, c.alt);
        EXPECT_EQ(colour.red, c.er) << c.r;
        EXPECT_EQ(colour.green, c.eg) << c.g;
        EXPECT_EQ(colour.blue, c.eb) << c.b;
    }
}

TEST(SliderMaths, ValueTextIsSinglePrecisionFixedInTheCLocale)
{
    const auto check = [] {
        EXPECT_EQ(SliderValueText(0.001), "0.001000");
        EXPECT_EQ(SliderValueText(1.0 / 3.0), "0.333333");
        EXPECT_EQ(SliderValueText(-2.5), "-2.500000");
        // Single precision shows through in the last digits.
        EXPECT_EQ(SliderValueText(1234.56789), "1234.567871");
    };
    check();
    CommaDecimalLocale comma;
    if (!comma.Ready())
        GTEST_SKIP() << comma.Why();
    check();
}

TEST(PopupGeometry, ListHeightAndRowUnderThePointer)
{
    // The header, the rows at their point size and a closing strip: the last row is never flush with the edge.
    EXPECT_EQ(PopupListHeight(4, 8), 16 + 4 * 16 + 4);
    EXPECT_EQ(PopupListHeight(5, 8), 100);
    EXPECT_EQ(PopupListHeight(12, 8), 212);
    EXPECT_EQ(PopupListHeight(5, 10), 16 + 5 * 18 + 4);
    EXPECT_EQ(PopupListHeight(0, 8), 16);
    EXPECT_EQ(PopupListHeight(-3, 8), 16);

    struct Case
    {
        int pointSize, items, y, row;
    };
    const Case cases[] = {
        {8, 5, 16, 0},  {8, 5, 31, 0},  {8, 5, 32, 1},  {8, 5, 95, 4},  {8, 5, 10, -1}, {8, 5, 15, -1},
        {8, 5, 96, -1}, {8, 5, -4, -1}, {7, 12, 30, 0}, {7, 12, 31, 1}, {7, 12, 195, 11},
        {7, 12, 196, -1}, {7, 12, 207, -1}, {8, 0, 16, -1}, {8, 0, 5, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PopupRowAt(c.y, c.pointSize, c.items), c.row)
            << "point size " << c.pointSize << ", " << c.items << " items, y " << c.y;
}

// The open list's highlight under the keys: one row or a page at a time, the ends, held at the first and last row,
// starting from the current item where nothing is highlighted.
TEST(PopupKeys, MovingKeysMoveTheHighlightWithinTheList)
{
    const struct
    {
        int key;
        int highlighted;
        int current;
        int count;
        int expected;
    } cases[] = {
        {WXK_DOWN, 2, 0, 5, 3},      {WXK_DOWN, 4, 0, 5, 4},      {WXK_UP, 2, 0, 5, 1},
        {WXK_UP, 0, 3, 5, 0},        {WXK_HOME, 3, 3, 5, 0},      {WXK_END, 0, 0, 5, 4},
        {WXK_PAGEDOWN, 1, 0, 30, 11}, {WXK_PAGEDOWN, 25, 0, 30, 29}, {WXK_PAGEUP, 12, 0, 30, 2},
        {WXK_PAGEUP, 4, 0, 30, 0},   {WXK_NUMPAD_DOWN, 0, 0, 2, 1},
        // Nothing highlighted (the pointer on the header): the move starts from the current item.
        {WXK_DOWN, -1, 2, 5, 3},     {WXK_UP, -1, 2, 5, 1},       {WXK_DOWN, -1, 9, 5, 4},
        // Not a moving key, or no items: the highlight stays.
        {'a', 2, 0, 5, 2},           {WXK_RETURN, 1, 0, 5, 1},    {WXK_DOWN, -1, 0, 0, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PopupRowAfterKey(c.key, c.highlighted, c.current, c.count), c.expected)
            << c.key << " from " << c.highlighted << " of " << c.count;
    EXPECT_TRUE(IsPopupMovingKey(WXK_END));
    EXPECT_FALSE(IsPopupMovingKey(WXK_SPACE));
}

TEST(PopupKeys, SpaceReturnEnterAndDownOpenTheList)
{
    const struct
    {
        int key;
        bool alt;
        bool other;
        bool opens;
    } cases[] = {
        {WXK_SPACE, false, false, true}, {WXK_RETURN, false, false, true}, {WXK_NUMPAD_ENTER, false, false, true},
        {WXK_DOWN, false, false, true},  {WXK_DOWN, true, false, true},    {WXK_SPACE, true, false, false},
        {WXK_DOWN, false, true, false},  {WXK_UP, false, false, false},    {'x', false, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PopupOpensOnKey(c.key, c.alt, c.other), c.opens) << c.key << " alt " << c.alt;
}

TEST(PopupText, ItemCurrentItemOrNone)
{
    const std::vector<wxString> items = {"JPEG", "PNG", "TARGA", "TIFF"};
    EXPECT_EQ(PopupItemText(items, 2, 0), "JPEG");
    EXPECT_EQ(PopupItemText(items, 2, 3), "TIFF");
    EXPECT_EQ(PopupItemText(items, 2, -1), "TARGA");
    EXPECT_EQ(PopupItemText(items, 2, 4), "TARGA");
    EXPECT_EQ(PopupItemText(items, 2, 99), "TARGA");
    EXPECT_EQ(PopupItemText({}, 0, 0), "none");
    EXPECT_EQ(PopupItemText({}, 0, 99), "none");
    // A current index an owner wrote out of range reads nothing past the list.
    EXPECT_EQ(PopupItemText(items, 7, 99), "none");
    EXPECT_EQ(PopupItemText(items, -1, 1), "PNG");
}

TEST(PopupText, LastContainedNameWins)
{
    const std::vector<wxString> tone = {"straight", "Drago",     "Reinhard", "straight L", "Hable",
                                        "Heil/Burgess-Dawson", "Acc Hable", "Duiker", "Acc ch5"};
    EXPECT_EQ(LastNameContainedIn("straight L", tone), 3);
    EXPECT_EQ(LastNameContainedIn("Acc Hable", tone), 6);
    EXPECT_EQ(LastNameContainedIn("Hable", tone), 4);
    EXPECT_EQ(LastNameContainedIn("straight", tone), 0);
    EXPECT_EQ(LastNameContainedIn("Acc ch5", tone), 8);
    EXPECT_EQ(LastNameContainedIn("hable", tone, 2), 2);  // case counts; no match keeps what the owner had
    EXPECT_EQ(LastNameContainedIn("none", tone), -1);
}

TEST(CheckboxPictures, StyleAndStateChooseThePicture)
{
    struct Case
    {
        int style, state;
        CheckboxPicture picture;
    };
    const Case cases[] = {
        {0, 1, CheckboxPicture::On},        {0, 0, CheckboxPicture::Off},       {0, 2, CheckboxPicture::Off},
        {0, -1, CheckboxPicture::Off},      {1, 0, CheckboxPicture::Off},       {1, -5, CheckboxPicture::Off},
        {1, 1, CheckboxPicture::Positive},  {1, 2, CheckboxPicture::Negative},  {1, 3, CheckboxPicture::None},
        {2, 0, CheckboxPicture::SetButton}, {2, 1, CheckboxPicture::SetButton}, {2, 7, CheckboxPicture::SetButton},
        {3, 1, CheckboxPicture::None},      {-1, 1, CheckboxPicture::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckboxPictureFor(c.style, c.state), c.picture) << "style " << c.style << " state " << c.state;
}

TEST(WaitBar, LengthGrowsTwoPixelsPerPercent)
{
    EXPECT_DOUBLE_EQ(WaitProgressPercent(0, 10), 0.0);
    EXPECT_DOUBLE_EQ(WaitProgressPercent(3, 4), 75.0);
    EXPECT_DOUBLE_EQ(WaitProgressPercent(5, 0), 0.0);
    EXPECT_EQ(WaitBarWidth(0.0), 0);
    EXPECT_EQ(WaitBarWidth(33.3333), 66);
    EXPECT_EQ(WaitBarWidth(100.0), 200);
}

}  // namespace

// A long list draws only the rows that meet what the window shows: a row cut at either edge counts.
TEST(DrawnControlRules, RowsInABandAreThoseItMeets)
{
    const struct
    {
        int top, bottom, rowHeight, count, first, end;
    } cases[] = {
        {0, 300, 100, 10000, 0, 3},           // the top of the list
        {150, 450, 100, 10000, 1, 5},         // rows cut at both edges
        {200, 300, 100, 10000, 2, 3},         // exactly one row
        {999900, 1000300, 100, 10000, 9999, 10000},  // past the last row: only what exists
        {0, 1 << 30, 127, 3, 0, 3},           // the default band: every row
        {-50, 50, 100, 5, 0, 1},              // above the list
        {100, 100, 100, 5, 0, 0},             // an empty band
        {0, 300, 0, 5, 0, 0},                 // no row height
    };
    for (const auto& c : cases)
    {
        const RowRange rows = RowsInBand(c.top, c.bottom, c.rowHeight, c.count);
        EXPECT_EQ(rows.first, c.first) << c.top << ".." << c.bottom;
        EXPECT_EQ(rows.end, c.end) << c.top << ".." << c.bottom;
    }
}
