/*
 * Checks that SetSkinColourDefaults gives each skin colour its expected opaque RGB value. It also
 * checks that kSkinColourEntries pairs every key with its SkinColours member in the order of the
 * table below.
 */
#include <gtest/gtest.h>

#include <string>

#include "skin/Skin.h"

TEST(SkinColours, DefaultsUnderTheirSettingsKeys)
{
    struct Expected
    {
        const char* key;
        wxColour SkinColours::*member;
        int r, g, b;
    };
    const Expected expected[] = {
        {"Cinputbg", &SkinColours::Cinputbg, 79, 79, 79},   {"Cinputfg", &SkinColours::Cinputfg, 230, 230, 230},
        {"Cinputsel", &SkinColours::Cinputsel, 240, 170, 30}, {"Cbg", &SkinColours::Cbg, 62, 62, 62},
        {"Cfg", &SkinColours::Cfg, 190, 190, 190},           {"CE1fg", &SkinColours::CE1fg, 200, 200, 200},
        {"CE1bg", &SkinColours::CE1bg, 72, 72, 72},          {"CE2fg", &SkinColours::CE2fg, 200, 200, 200},
        {"CE2bg", &SkinColours::CE2bg, 90, 90, 90},          {"Cbut", &SkinColours::Cbut, 30, 30, 30},
        {"COk", &SkinColours::COk, 23, 23, 23},
    };
    SkinColours colours;
    SetSkinColourDefaults(colours);
    // The expectations must cover exactly kSkinColourCount colours before the loop indexes both
    // tables by the same i, and the ASSERT stops the test otherwise.
    ASSERT_EQ(std::size(expected), static_cast<size_t>(kSkinColourCount));
    for (int i = 0; i < kSkinColourCount; ++i)
    {
        const Expected& e = expected[i];
        SCOPED_TRACE(e.key);
        // The table the settings file reads and writes by: same order, key and member.
        EXPECT_EQ(std::string(kSkinColourEntries[i].key), e.key);
        EXPECT_EQ(kSkinColourEntries[i].member, e.member);
        const wxColour& c = colours.*e.member;
        ASSERT_TRUE(c.IsOk());
        EXPECT_EQ(c.Red(), e.r);
        EXPECT_EQ(c.Green(), e.g);
        EXPECT_EQ(c.Blue(), e.b);
        // Alpha 255 means each default is fully opaque.
        EXPECT_EQ(c.Alpha(), 255);
    }
}
