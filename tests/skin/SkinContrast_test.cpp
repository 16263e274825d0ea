// Texts on the skin's grounds reach a readable contrast in every colour preset.
#include <gtest/gtest.h>

#include "app/ConfigWorkingCopy.h"
#include "skin/Skin.h"
#include "skin/SkinContrast.h"
#include "support/PresetSkin.h"

TEST(ContrastRatio, KnownPairs)
{
    EXPECT_NEAR(ContrastRatio(*wxBLACK, *wxWHITE), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(*wxWHITE, *wxBLACK), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(wxColour(79, 79, 79), wxColour(79, 79, 79)), 1.0, 1e-9);
    // The browser's selected row before: light grey on the orange highlight.
    EXPECT_NEAR(ContrastRatio(wxColour(230, 230, 230), wxColour(240, 170, 30)), 1.61, 0.01);
}

TEST(ReadableOn, KeepsAReadableColourAndOtherwiseMovesItJustEnough)
{
    const wxColour orange(240, 150, 20);
    EXPECT_EQ(ReadableOn(*wxWHITE, wxColour(62, 62, 62)), *wxWHITE);
    EXPECT_EQ(ReadableOn(orange, wxColour(29, 29, 29)), orange);

    // The hover orange on the bright preset's light grey grows darker but stays orange.
    const wxColour dark = ReadableOn(orange, wxColour(192, 192, 192));
    EXPECT_GE(ContrastRatio(dark, wxColour(192, 192, 192)), kReadableContrast);
    EXPECT_LT(dark.Red(), orange.Red());
    EXPECT_GT(dark.Red(), dark.Blue());
    EXPECT_LT(ContrastRatio(dark, wxColour(192, 192, 192)), kReadableContrast + 1.0) << "no more than needed";

    // Whatever the pair, the result is readable: the darkest, the middle and the lightest grounds included.
    for (int g = 0; g <= 255; g += 5)
        for (const wxColour& text : {*wxWHITE, *wxBLACK, orange, wxColour(128, 128, 128), wxColour(104, 121, 166)})
        {
            const wxColour ground(g, g, static_cast<unsigned char>(255 - g));
            EXPECT_GE(ContrastRatio(ReadableOn(text, ground), ground), kReadableContrast)
                << text.GetAsString(wxC2S_HTML_SYNTAX) << " on " << ground.GetAsString(wxC2S_HTML_SYNTAX);
        }
}

TEST(SkinContrast, EveryTextOnItsGroundInEveryPreset)
{
    // The text and ground pairs as the program draws them: the plain pairs as they stand, the highlight pairs
    // through ReadableOn and ListRowTextColour as the controls draw them.
    const struct
    {
        const char* what;
        wxColour (*text)(const SkinColours&);
        wxColour SkinColours::*ground;
    } pairs[] = {
        {"field text", [](const SkinColours& c) { return c.Cinputfg; }, &SkinColours::Cinputbg},
        {"label", [](const SkinColours& c) { return c.Cfg; }, &SkinColours::Cbg},
        {"image title", [](const SkinColours& c) { return c.CE1fg; }, &SkinColours::CE1bg},
        {"accent label of set creation", [](const SkinColours& c) { return c.CE1fg; }, &SkinColours::Cbg},
        {"\"Add Light\", \"Add BGPlate\" and the labels of a plate's row",
         [](const SkinColours& c) { return c.Cfg; }, &SkinColours::CE1bg},
        {"object name field on the dialog's corner", [](const SkinColours& c) { return c.Cinputfg; },
         &SkinColours::COk},
        {"list row, first colour", [](const SkinColours& c) { return ListRowTextColour(c, false); },
         &SkinColours::CE1bg},
        {"list row, second colour", [](const SkinColours& c) { return ListRowTextColour(c, false); },
         &SkinColours::CE2bg},
        {"selected list row", [](const SkinColours& c) { return ListRowTextColour(c, true); },
         &SkinColours::Cinputsel},
        {"hovered caption or drop-down",
         [](const SkinColours& c) { return ReadableOn(c.Cinputsel, c.Cinputbg); }, &SkinColours::Cinputbg},
        {"hovered output drop-down",
         [](const SkinColours& c) { return ReadableOn(kDropDownHoverColour, c.Cinputbg); }, &SkinColours::Cinputbg},
        {"hovered row of an open list",
         [](const SkinColours& c) { return ReadableOn(c.Cinputfg, c.Cinputsel); }, &SkinColours::Cinputsel},
    };
    for (int preset = 1; preset < kPresetCount; ++preset)
    {
        const SkinColours skin = PresetSkin(preset);
        for (const auto& pair : pairs)
            EXPECT_GE(ContrastRatio(pair.text(skin), skin.*pair.ground), kReadableContrast)
                << kPresetNames[preset] << ": " << pair.what;
    }
}
