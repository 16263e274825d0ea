// The page buttons' rules, the shift fields' rule and the preview maker's name, without a window.
#include <gtest/gtest.h>

#include <array>
#include <limits>

#include "skin/MainWindowIds.h"
#include "document/SetModel.h"
#include "setdoc/ShiftRules.h"

// PageOfButton maps each map page's button to that page, and answers -1 for a button that chooses
// no page, such as the big preview.
TEST(ShiftRules, PageButtonsChooseTheirPage)
{
    EXPECT_EQ(PageOfButton(ID_MAP_ICON), MAP_ICON);
    EXPECT_EQ(PageOfButton(ID_MAP_BACKGROUND), MAP_BACKGROUND);
    EXPECT_EQ(PageOfButton(ID_MAP_ENVIRONMENT), MAP_ENVIRONMENT);
    EXPECT_EQ(PageOfButton(ID_MAP_REFLECTION), MAP_REFLECTION);
    EXPECT_EQ(PageOfButton(ID_MAP_PLATES), MAP_PLATES);
    EXPECT_EQ(PageOfButton(ID_BIG_PREVIEW), -1);
}

// The icon button flips the preview flag only on the icon page, and there only while an icon is
// present (an absent icon gives 0). On any other page the flag comes back unchanged: background
// with shows 1 gives 1.
TEST(ShiftRules, IconButtonTogglesThePreviewOnlyOnTheIconPage)
{
    struct Case
    {
        // Each case holds the page, the current preview flag, whether an icon is present, and the
        // expected flag.
        int page, shows, present, expected;
    };
    const Case cases[] = {
        {MAP_ICON, 0, 1, 1},        {MAP_ICON, 1, 1, 0},       {MAP_ICON, 0, 0, 0},
        {MAP_ICON, 1, 0, 0},        {MAP_BACKGROUND, 0, 1, 0}, {MAP_BACKGROUND, 1, 1, 1},
        {MAP_PLATES, 1, 0, 1},
    };
    for (const Case& c : cases)
    {
        // The trace labels a failure with its case's inputs, since every case runs inside this one
        // test.
        SCOPED_TRACE(testing::Message() << "page " << c.page << " shows " << c.shows << " present " << c.present);
        EXPECT_EQ(PreviewFlagAfterIconButton(c.page, c.shows, c.present), c.expected);
    }
}

// The edit holds the page, the field's text, the all-maps box, the alt drag, the sun-follows flag
// and the sun's place when the page was chosen. The outcome gives the parsed shift, the maps it
// reaches and the sun's new place.
TEST(ShiftRules, ShiftReachesTheCurrentMapAllMapsAndTheSun)
{
    struct Case
    {
        const char* name;
        ShiftEdit edit;
        double shift;
        // The maps are in the order background, environment, reflection.
        std::array<bool, 3> maps;
        bool moveSun;
        float sun;
    };
    // Empty or non-numeric text gives 0, and "0.5abc" reads as 0.5. 3e38 still fits a float and
    // moves the map. 1e300 does not fit, so nothing moves, not even the sun.
    const Case cases[] = {
        {"background page", {MAP_BACKGROUND, "0.25", false, false, false, 0.0f}, 0.25, {true, false, false},
         false, 0.0f},
        {"reflection page", {MAP_REFLECTION, "-0.5", false, false, false, 0.0f}, -0.5, {false, false, true},
         false, 0.0f},
        {"icon page", {MAP_ICON, "0.3", false, false, false, 0.0f}, 0.3, {false, false, false}, false, 0.0f},
        {"plates page", {MAP_PLATES, "0.3", false, false, false, 0.0f}, 0.3, {false, false, false}, false, 0.0f},
        {"all maps box, on the icon page", {MAP_ICON, "0.3", true, false, false, 0.0f}, 0.3, {true, true, true},
         false, 0.0f},
        {"alt drag", {MAP_ENVIRONMENT, "0.75", false, true, false, 0.0f}, 0.75, {true, true, true}, false, 0.0f},
        {"not a number", {MAP_BACKGROUND, "abc", false, false, false, 0.0f}, 0.0, {true, false, false}, false,
         0.0f},
        {"empty", {MAP_BACKGROUND, "", false, false, false, 0.0f}, 0.0, {true, false, false}, false, 0.0f},
        {"leading number", {MAP_BACKGROUND, "0.5abc", false, false, false, 0.0f}, 0.5, {true, false, false},
         false, 0.0f},
        // The sun is placed from where it was when the page was chosen, not from where the last shift put it.
        {"sun follows", {MAP_BACKGROUND, "0.3", false, false, true, 0.2f}, 0.3, {true, false, false}, true,
         static_cast<float>(static_cast<double>(0.2f) + 0.3)},
        {"sun without a number", {MAP_ENVIRONMENT, "x", false, false, true, 0.2f}, 0.0, {false, true, false},
         true, 0.2f},
        // A shift no set file holds moves nothing: the field refuses it when left.
        {"huge", {MAP_BACKGROUND, "1e300", false, false, true, 0.0f}, 1e300, {false, false, false}, false, 0.0f},
        {"largest", {MAP_BACKGROUND, "3e38", false, false, false, 0.0f}, 3e38, {true, false, false}, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ShiftOutcome outcome = ApplyShiftRule(c.edit);
        EXPECT_EQ(outcome.shift, c.shift);
        EXPECT_EQ(outcome.maps, c.maps);
        EXPECT_EQ(outcome.moveSun, c.moveSun);
        // The outcome's sun is compared only when it is meant to move.
        if (c.moveSun)
        {
            // The expected sun adds in double and rounds once to float, so this exact match holds.
            EXPECT_EQ(outcome.sun, c.sun);
        }
    }
}

// The preview name keeps only the stem of the background's file name, with no folders, then adds
// _Prev.jpg. The last four characters are cut as the extension, so "abc" leaves an empty stem. A
// trailing "_Bg" is dropped, also when doubled, unless it is the whole stem. Case matters: "_bg"
// stays.
TEST(ShiftRules, PreviewNameComesFromTheBackgroundsBaseName)
{
    struct Case
    {
        const char* background;
        const char* preview;
    };
    const Case cases[] = {
        {"Hall_Bg.hdr", "Hall_Prev.jpg"},
        {"Hall.hdr", "Hall_Prev.jpg"},
        {"_Bg.hdr", "_Bg_Prev.jpg"},
        {"abcd", "_Prev.jpg"},
        {"abc", "_Prev.jpg"},
        {"", "_Prev.jpg"},
        {"Hall_Bg_Bg.exr", "Hall_Prev.jpg"},
        {"Hall_bg.hdr", "Hall_bg_Prev.jpg"},
        // Never a name that leads out of the set's folder.
        {"../x_Bg.hdr", "x_Prev.jpg"},
        {"maps/x_Bg.hdr", "x_Prev.jpg"},
        {"/tmp/Hall.hdr", "Hall_Prev.jpg"},
        {"maps/..", "_Prev.jpg"},
        {"Straße_Bg.hdr", "Straße_Prev.jpg"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.background);
        // Both sides are decoded from UTF-8, so "Straße" compares as the same wide string.
        EXPECT_EQ(PreviewNameFor(wxString::FromUTF8(c.background)), wxString::FromUTF8(c.preview));
    }
}
