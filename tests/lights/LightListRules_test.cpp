/*
 * Checks the rules behind the light list panel and its editor. It covers which hit a mouse event
 * makes for a given position, press state, selection and placing mode, and how pixel rows map to
 * 130-pixel bands. It also covers where the editor fields sit, how a light's values become editor
 * texts, and how box, colour and number texts are cut or parsed. The table-driven tests start from
 * fixed values, so an untouched result shows up.
 */
#include <gtest/gtest.h>

#include <limits>

#include "document/LightList.h"
#include "lights/LightListRules.h"

namespace {

// Turns a box into a name so EXPECT_STREQ reports a readable mismatch; None and any value outside
// the listed cases fall through to "none".
const char* BoxName(LightBox box)
{
    switch (box)
    {
    case LightBox::Delete:
        return "delete";
    case LightBox::Place:
        return "place";
    case LightBox::Swatch:
        return "swatch";
    case LightBox::None:
        break;
    }
    return "none";
}

}  // namespace

// Two lights: bands 0..129 and 130..259, the "Add Light" row from 260 on.
TEST(LightListRules, WhatAMouseEventDoes)
{
    // x, y, press, selected and placing are the inputs; add, passUp, select and box are the
    // expected results, with select -1 expecting no light to be chosen.
    struct Case
    {
        const char* what;
        int x, y;
        bool press;
        int selected, placing;
        bool add, passUp;
        int select;
        LightBox box;
    };
    // The cases fix the edges: the add button takes d 0..25 below row 260 with x 11..174, so d 26,
    // x 10 and x 175 miss it. y 5203 is band 40, beyond both lights, and still acts as the add
    // row. The place box holds x 151..163 but not 150 or 164. The swatch holds d 45 to 54 (y 184
    // is band 1, d 54) but not d 55.
    const Case cases[] = {
        {"add row, first pixel row", 11, 260, true, -1, 0, true, true, -1, LightBox::None},
        {"add row, d 25", 174, 285, true, -1, 0, true, true, -1, LightBox::None},
        {"add row, d 26", 100, 286, true, -1, 0, false, true, -1, LightBox::None},
        {"add row, x 10", 10, 270, true, -1, 0, false, true, -1, LightBox::None},
        {"add row, x 175", 175, 270, true, -1, 0, false, true, -1, LightBox::None},
        {"empty band far below", 50, 130 * 40 + 3, true, 1, 0, true, true, -1, LightBox::None},
        {"add row, motion only", 50, 265, false, -1, 0, false, false, -1, LightBox::None},
        {"hover selects", 100, 140, false, -1, 0, false, false, 1, LightBox::None},
        {"hover over the selected light", 100, 140, false, 1, 0, false, false, -1, LightBox::None},
        {"delete box", 11, 133, true, 0, 0, false, false, 1, LightBox::Delete},
        {"delete box corner", 31, 161, true, 1, 0, false, false, -1, LightBox::Delete},
        {"delete box, d 32", 20, 162, true, 1, 0, false, false, -1, LightBox::None},
        {"place box", 151, 3, true, 0, 0, false, false, -1, LightBox::Place},
        {"place box, x 150", 150, 10, true, 0, 0, false, false, -1, LightBox::None},
        {"place box, x 164", 164, 10, true, 0, 0, false, false, -1, LightBox::None},
        {"swatch", 76, 45, true, 0, 0, false, false, -1, LightBox::Swatch},
        {"swatch corner", 84, 184, true, 0, 0, false, false, 1, LightBox::Swatch},
        {"swatch, d 55", 80, 55, true, 0, 0, false, false, -1, LightBox::None},
        {"boxes need a press", 20, 10, false, 0, 0, false, false, -1, LightBox::None},
        // While a light is placed nothing is added or selected; only the boxes react.
        {"placing: add row", 50, 265, true, -1, 1, false, false, -1, LightBox::None},
        {"placing: hover", 100, 140, false, -1, 1, false, false, -1, LightBox::None},
        {"placing: place box", 155, 140, true, -1, 1, false, false, -1, LightBox::Place},
        // A leave event far above the list names no light.
        {"above the list", 50, -200, false, 0, 0, false, false, -1, LightBox::None},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Every case runs with two lights, matching the two bands described above the test.
        const LightListMouse rule = LightListMouseRule(c.x, c.y, c.press, 2, c.selected, c.placing);
        EXPECT_EQ(rule.add, c.add);
        EXPECT_EQ(rule.passUp, c.passUp);
        EXPECT_EQ(rule.select, c.select);
        EXPECT_STREQ(BoxName(rule.box), BoxName(c.box));
    }
}

TEST(LightListRules, BandsAndEditorPlaces)
{
    EXPECT_EQ(LightListPointAt(129).row, 0);
    EXPECT_EQ(LightListPointAt(130).row, 1);
    EXPECT_EQ(LightListPointAt(130).d, 0);
    // 5229 = 40 * 130 + 29, so it falls in band 40 at offset 29.
    EXPECT_EQ(LightListPointAt(5229).row, 40);
    EXPECT_EQ(LightListPointAt(5229).d, 29);

    // With two lights the first editor field sits at y 285, which is 25 below the add row at 260.
    const auto places = LightEditorPlaces(2);
    EXPECT_EQ(places[0].x, 75);
    EXPECT_EQ(places[0].y, 285);
    EXPECT_EQ(places[1].x, 90);
    EXPECT_EQ(places[1].y, 302);
    EXPECT_EQ(places[5].y, 370);
}

TEST(LightListRules, EditorTextsUseAPointWhateverTheLocale)
{
    LightList lights;
    // The empty name becomes Sun because this is the first light of an empty list. texts[1] joins
    // the three colour integers with spaces, and the doubles print with six decimals and a point.
    lights.AddLight("", 1, -2, 300, 1.5, 0.25, -0.125, "a comment");
    const auto texts = LightEditorTexts(lights, 0);
    EXPECT_EQ(texts[0], "Sun");
    EXPECT_EQ(texts[1], "1 -2 300");
    EXPECT_EQ(texts[2], "1.500000");
    EXPECT_EQ(texts[3], "0.250000");
    EXPECT_EQ(texts[4], "-0.125000");
    EXPECT_EQ(texts[5], "a comment");
}

TEST(LightListRules, BoxTextCountsCharacters)
{
    // The cut keeps 15 characters. The umlaut text has 17 characters but more UTF-8 bytes, so
    // counting bytes would cut it shorter.
    EXPECT_EQ(LightBoxText("abcdefghijklmnopqrst"), "abcdefghijklmno");
    const wxString umlauts = wxString::FromUTF8("ÄÖÜäöüßÄÖÜäöüßÄÖÜ");
    EXPECT_EQ(LightBoxText(umlauts), umlauts.Left(15));
    EXPECT_EQ(LightBoxText(umlauts).length(), 15u);
    EXPECT_EQ(LightBoxText(""), "");
}

TEST(LightListRules, ColourTexts)
{
    struct Case
    {
        const char* text;
        bool changed;
        int red, green, blue;
    };
    // Commas, spaces or both separate the values. Two values copy green into blue, and fractions
    // truncate toward zero. Out-of-range values stay, and an unreadable third value gives 0. A
    // single value or empty text leaves the colour untouched and returns false, and 1e99 clamps to
    // the int maximum.
    const Case cases[] = {
        {"10,20,30", true, 10, 20, 30},
        {"10 20 30", true, 10, 20, 30},
        {"10, 20, 30", true, 10, 20, 30},
        {"7, 8", true, 7, 8, 8},
        {"1.9 2.5 3", true, 1, 2, 3},
        {"-1.9 300 x", true, -1, 300, 0},
        {"40", false, 5, 6, 7},
        {"", false, 5, 6, 7},
        {"1e99 1 1", true, std::numeric_limits<int>::max(), 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Starting from 5, 6, 7 makes a colour that parsing left alone visible.
        ColourTriple colour{5, 6, 7};
        EXPECT_EQ(ParseColourText(c.text, colour), c.changed);
        EXPECT_EQ(colour.red, c.red);
        EXPECT_EQ(colour.green, c.green);
        EXPECT_EQ(colour.blue, c.blue);
    }
}

TEST(LightListRules, NumberFieldsCountOnlyAWholeFiniteNumber)
{
    struct Case
    {
        const char* text;
        bool ok;
        double value;
    };
    // A trailing character or space, a comma decimal, inf, nan and the overflowing 1e999 are all
    // rejected, while "0." is accepted.
    const Case cases[] = {
        {"0.", true, 0.0},     {"0.5", true, 0.5},    {"-2.25", true, -2.25}, {"1e3", true, 1000.0},
        {"0.5x", false, 7.0},  {"", false, 7.0},      {"1e999", false, 7.0},  {"-", false, 7.0},
        {"0,5", false, 7.0},   {"inf", false, 7.0},   {"nan", false, 7.0},    {"0.5 ", false, 7.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The 7.0 start shows that a rejected text leaves the value untouched.
        double value = 7.0;
        EXPECT_EQ(ParseWholeNumber(c.text, value), c.ok);
        EXPECT_EQ(value, c.value);
    }
}
