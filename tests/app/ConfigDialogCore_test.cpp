// The settings dialog's working copy without the dialog: numbers typed into its fields, the scale and layout
// items, the colour presets and what OK stores.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "app/ConfigWorkingCopy.h"
#include "makeset/ImportRules.h"
#include "settings/SettingsFile.h"
#include "skin/Skin.h"

namespace {

// ReadFieldNumber takes the leading number of a text as a double. LeadingInteger truncates that
// number toward zero and clamps it to the int range: "-2.7" gives -2.7 and -2, and "1e300" gives
// INT_MAX. Leading spaces are skipped, trailing text is ignored and "2,5" stops at the comma. Text
// with no number, NaN, infinity or a value beyond double ("1e999") gives nullopt for both.
TEST(ConfigWorkingCopy, NumbersTypedIntoFields)
{
    struct Case
    {
        const char* text;
        std::optional<double> number;
        std::optional<int> integer;
    };
    const Case cases[] = {
        {"12abc", 12.0, 12},           {"", std::nullopt, std::nullopt}, {"abc", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt}, {"  0.75", 0.75, 0},           {"99.9", 99.9, 99},
        {"-2.7", -2.7, -2},            {"1e300", 1e300, INT_MAX},        {"-1e300", -1e300, INT_MIN},
        {"2,5", 2.0, 2},               {"nan", std::nullopt, std::nullopt}, {"inf", std::nullopt, std::nullopt},
        {"1e999", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ReadFieldNumber(c.text), c.number) << c.text;
        EXPECT_EQ(LeadingInteger(c.text), c.integer) << c.text;
    }
}

// Each setter is fed texts that hold no usable number. " x1" counts as one because the first
// non-space character is no digit.
TEST(ConfigWorkingCopy, FieldsWithoutANumberKeepTheValue)
{
    ConfigWorkingCopy copy;
    copy.TakeFrom(DefaultAppSettings(), "/plugins");
    for (const char* text : {"", "abc", "-", " x1", "nan", "-inf"})
    {
        copy.SetGamma(text);
        copy.SetLightsMax(text);
        copy.SetBackgroundTone(ToneField::Gamma, text);
        copy.SetThumbnailSize(text);
        copy.SetOutputSize(IMAGE_KIND_BACKGROUND, true, text);
    }
    const ConfigWorkingCopy& c = copy;
    // These are the values DefaultAppSettings put in, so no setter wrote anything.
    EXPECT_EQ(c.m_gamma, 2.2);
    EXPECT_EQ(c.m_kinds[IMAGE_KIND_ICON].SunMax, 1.0);
    EXPECT_EQ(c.m_kinds[IMAGE_KIND_BACKGROUND].ToneGVal, 2.2);
    EXPECT_EQ(c.m_kinds[IMAGE_KIND_ICON].SizX, 128);
    EXPECT_EQ(c.m_kinds[IMAGE_KIND_ICON].SizY, 128);
    EXPECT_EQ(c.m_kinds[IMAGE_KIND_BACKGROUND].SizY, 0);
}

// The scale drop-down has twelve entries: an empty one first, then "full", fractions, and fixed
// sizes ending at "256x128".
TEST(ConfigWorkingCopy, ScaleItems)
{
    const std::vector<wxString> items = ScaleItems();
    ASSERT_EQ(items.size(), 12u);
    EXPECT_EQ(items[0], "");
    EXPECT_EQ(items[1], "full");
    EXPECT_EQ(items[4], "1/8");
    EXPECT_EQ(items[11], "256x128");

    struct Case
    {
        int sizX;
        int item;
    };
    // ScaleItemOf maps 0 to item 1 ("full") and -n to item n+1 for n from 1 to 10, so -3 gives
    // item 4, "1/8". Positive pixel sizes, values below -10 and INT_MIN all map to the empty entry
    // 0.
    for (const Case c : {Case{2048, 0}, Case{1, 0}, Case{0, 1}, Case{-1, 2}, Case{-3, 4}, Case{-10, 11},
                         Case{-11, 0}, Case{INT_MIN, 0}})
        EXPECT_EQ(ScaleItemOf(c.sizX), c.item) << c.sizX;

    // ChooseScale returns whether it stored anything. Item 0 and an item past the list (12) leave
    // the size alone. Item k stores SizX = 1 - k, so 2 gives -1 and 11 gives -10, and SizY keeps
    // its value.
    ConfigWorkingCopy copy;
    copy.m_kinds[IMAGE_KIND_ENVIRONMENT].SizX = 300;
    copy.m_kinds[IMAGE_KIND_ENVIRONMENT].SizY = 150;
    EXPECT_FALSE(copy.ChooseScale(IMAGE_KIND_ENVIRONMENT, 0)) << "the empty entry is no choice";
    EXPECT_EQ(copy.m_kinds[IMAGE_KIND_ENVIRONMENT].SizX, 300);
    EXPECT_TRUE(copy.ChooseScale(IMAGE_KIND_ENVIRONMENT, 2));
    EXPECT_EQ(copy.m_kinds[IMAGE_KIND_ENVIRONMENT].SizX, -1);
    EXPECT_EQ(copy.m_kinds[IMAGE_KIND_ENVIRONMENT].SizY, 150);
    EXPECT_TRUE(copy.ChooseScale(IMAGE_KIND_ENVIRONMENT, 11));
    EXPECT_EQ(copy.m_kinds[IMAGE_KIND_ENVIRONMENT].SizX, -10);
    EXPECT_FALSE(copy.ChooseScale(IMAGE_KIND_ENVIRONMENT, 12));
}

TEST(ConfigWorkingCopy, LayoutItems)
{
    // Item 0, "none", is shown for any layout outside 0 to 3. Layouts 0 to 3 map to items 1 to 4,
    // so 4 and INT_MAX fall back to 0, like -1.
    EXPECT_EQ(LayoutItems(), (std::vector<wxString>{"none", "Long/Lat", "Angular", "MirrorBall", "C_VCross"}));
    struct Case
    {
        int layout;
        int item;
    };
    for (const Case c : {Case{-1, 0}, Case{0, 1}, Case{3, 4}, Case{4, 0}, Case{6, 0}, Case{INT_MAX, 0}})
        EXPECT_EQ(LayoutItemOf(c.layout), c.item) << c.layout;
}

// Every integer of the settings file at the ends of its range, as a value of 1e99 reads, through what the settings
// dialog and set creation make of it: no arithmetic on them may overflow (the sanitizer build fails on one that
// does), and none is taken for a choice it is not.
TEST(ConfigWorkingCopy, ExtremeSettingsValuesOverflowNothing)
{
    // Integer keys of each image kind. Each is written under all four kind prefixes, next to the
    // global LasSun, Bstart and the three Cbg components.
    const char* const keys[] = {"Format", "SizX", "SizY", "ToneTMO", "Filter", "ProjFrom", "ProjTo"};
    for (const char* extreme : {"1e99", "-1e99"})
    {
        SCOPED_TRACE(extreme);
        std::vector<wxString> lines{wxString("LasSun = ") + extreme, wxString("Bstart = ") + extreme,
                                    wxString("Cbg = ") + extreme + "," + extreme + "," + extreme};
        for (const char* prefix : {"IC", "BG", "EV", "RF"})
            for (const char* key : keys)
                lines.push_back(wxString(prefix) + key + " = " + extreme);
        SettingsValues values;
        ReadSettingsLines(lines, values);
        // A value of plus or minus 1e99 read into an int saturates to INT_MAX or INT_MIN. The
        // ASSERT on ProjFrom confirms this before the other checks rely on it.
        const int expected = extreme[0] == '-' ? INT_MIN : INT_MAX;
        ConfigWorkingCopy copy;
        // TakeFrom builds the working copy from the extreme record, so SizeFieldText is checked on
        // what the dialog would show.
        copy.TakeFrom(values.settings, "/plugins");
        for (int kind = 0; kind < IMAGE_KIND_COUNT; ++kind)
        {
            const ImageKindSettings& record = values.settings.kinds[kind];
            ASSERT_EQ(record.ProjFrom, expected);
            EXPECT_EQ(LayoutItemOf(record.ProjFrom), 0);
            EXPECT_EQ(LayoutItemOf(record.ProjTo), 0);
            EXPECT_EQ(ScaleItemOf(record.SizX), 0);
            // The positive extreme shows as its digits. The negative one is a scale value that
            // matches no item, so its width field is empty, like every negative SizX.
            EXPECT_EQ(copy.SizeFieldText(static_cast<ImageKind>(kind), true), expected > 0 ? "2147483647" : "");
            EXPECT_FALSE(ShouldReproject(record.ProjFrom, record.ProjTo));
            EXPECT_EQ(EffectiveToneOperator(record.ToneTMO), 0);
            // CodeRescales holds only for the positive extreme. For an 8192x4096 source, the
            // negative extreme yields width 360 from EnvironmentTargetSize and keeps 8192 in
            // SizeForCode.
            EXPECT_EQ(CodeRescales(record.SizX), expected > 0);
            const PixelSize size = EnvironmentTargetSize(record.SizX, record.SizY, 8192, 4096);
            EXPECT_EQ(size.width, expected > 0 ? INT_MAX : 360);
            EXPECT_EQ(SizeForCode(record.SizX, record.SizY, 8192, 4096).width, expected > 0 ? INT_MAX : 8192);
        }
        // LasSun ends as a 0/1 flag: 1 for the positive extreme and 0 for the negative one.
        EXPECT_EQ(values.settings.LasSun, expected > 0 ? 1 : 0);
    }
}

TEST(ConfigWorkingCopy, FormatItemsComeFromTheImageLibrary)
{
    // Item texts are looked up by format name in either case, for example "jpeg" and "TARGA". Each
    // kind offers a list of its own length.
    EXPECT_EQ(FormatItemText("jpeg"), "JPEG - JFIF Compliant (jpg,jif,jpeg,jpe)");
    EXPECT_EQ(FormatItemText("TARGA"), "Truevision Targa (tga,targa)");
    EXPECT_EQ(FormatItemText("pfm"), "Portable floatmap (pfm)");
    EXPECT_EQ(FormatNamesOf(IMAGE_KIND_ICON).size(), 2u);
    EXPECT_EQ(FormatNamesOf(IMAGE_KIND_BACKGROUND).size(), 4u);
    EXPECT_EQ(FormatNamesOf(IMAGE_KIND_REFLECTION).size(), 3u);
}

TEST(ConfigWorkingCopy, ColourPresets)
{
    SkinColours fresh;
    SetSkinColourDefaults(fresh);
    // current differs from the defaults only in Cbg, so presets 0 and 1 can be told apart.
    SkinColours current = fresh;
    current.Cbg = wxColour(1, 2, 3);

    // Swatches run Cfg, Cbg, Cinputfg, Cinputbg, Cinputsel, CE1fg, CE1bg, CE2fg, CE2bg, Cbut, COk.
    EXPECT_EQ(PresetSwatchColours(0, current), SwatchColoursOf(current));
    EXPECT_EQ(PresetSwatchColours(1, current), SwatchColoursOf(fresh));
    const SwatchColours old = PresetSwatchColours(2, current);
    EXPECT_EQ(old[1], wxColour(0, 0, 0));
    EXPECT_EQ(old[3], wxColour(29, 29, 29));
    EXPECT_EQ(old[6], wxColour(15, 15, 15));
    EXPECT_EQ(old[8], wxColour(40, 40, 40));
    const SwatchColours bright = PresetSwatchColours(3, current);
    EXPECT_EQ(bright[0], wxColour(0, 0, 0));
    EXPECT_EQ(bright[4], wxColour(104, 121, 166));
    EXPECT_EQ(bright[10], wxColour(130, 130, 130));
}

TEST(ConfigWorkingCopy, CommitStoresTheCopy)
{
    ConfigWorkingCopy copy;
    copy.TakeFrom(DefaultAppSettings(), "");
    copy.m_kinds[IMAGE_KIND_ICON].SunMax = 0.75;
    copy.m_kinds[IMAGE_KIND_REFLECTION].ProjFrom = 2;
    // Each toggle flips the default, so Bstart must end false and LasSun 0.
    copy.ToggleBrowserAtStartup();
    copy.ToggleFirstLightAsSun();
    copy.m_gamma = 1.8;

    // Preset 3 swatches differ from the defaults, so each committed colour can be traced to its
    // swatch index.
    SwatchColours swatches = PresetSwatchColours(3, SkinColours());
    AppSettingsBlock settings = DefaultAppSettings();
    SkinColours colours;
    std::vector<wxString> folders = {"old"};
    int collectionIndex = 0;
    // The rows replace the old folder list. The empty row and the whitespace-only row are dropped,
    // leaving "/a" and "/b" in order.
    copy.Commit(swatches, {"/a", "", "/b", "  \t"}, settings, colours, folders, collectionIndex);

    // The dialog has one lights-max field, which writes the icon record. Commit copies that
    // record's SunMax into every kind.
    for (const ImageKindSettings& kind : settings.kinds)
        EXPECT_EQ(kind.SunMax, 0.75) << "every record takes the icon record's";
    EXPECT_EQ(settings.kinds[IMAGE_KIND_REFLECTION].ProjFrom, 2);
    EXPECT_FALSE(settings.Bstart);
    EXPECT_EQ(settings.LasSun, 0);
    EXPECT_EQ(settings.Igamma, 1.8);
    EXPECT_EQ(folders, (std::vector<wxString>{"/a", "/b"})) << "a row emptied by keys is no collection";
    EXPECT_EQ(colours.Cfg, swatches[0]);
    EXPECT_EQ(colours.Cinputsel, wxColour(104, 121, 166));
    EXPECT_EQ(colours.COk, swatches[10]);

    // No rows leave no folders, and the collection index drops to 0.
    copy.Commit(swatches, {}, settings, colours, folders, collectionIndex);
    EXPECT_TRUE(folders.empty());
    EXPECT_EQ(collectionIndex, 0);
}

TEST(ConfigWorkingCopy, TheCollectionInUseStaysOnItsFolder)
{
    struct Case
    {
        const char* what;
        std::vector<wxString> before;
        int index;
        std::vector<wxString> rows;
        int expected;
    };
    // By these cases, the collection index follows its folder when other rows are dropped or
    // removed. Once its row is gone, or the index was past the list, the index is clamped to the
    // last kept row, and it becomes 0 when no row is kept.
    const Case cases[] = {
        {"blank rows before it dropped", {"/a", "", " ", "/d"}, 3, {"/a", "", " ", "/d"}, 1},
        {"a row before it removed by its minus", {"/a", "/b", "/c"}, 2, {"/b", "/c"}, 1},
        {"rows after it dropped", {"/a", "/b", ""}, 1, {"/a", "/b", ""}, 1},
        {"its own row removed, the last one", {"/a", "/b", "/c"}, 2, {"/a", "/b"}, 1},
        {"its own row emptied", {"/a", "/b"}, 1, {"/a", ""}, 0},
        {"every row removed", {"/a", "/b"}, 1, {}, 0},
        {"an index past the list stays in it", {"/a"}, 5, {"/a", "/b"}, 1},
    };
    for (const Case& c : cases)
    {
        ConfigWorkingCopy copy;
        copy.TakeFrom(DefaultAppSettings(), "");
        AppSettingsBlock settings = DefaultAppSettings();
        SkinColours colours;
        std::vector<wxString> folders = c.before;
        int collectionIndex = c.index;
        // The swatches are the current colours, so only the folders and the index change.
        copy.Commit(SwatchColoursOf(colours), c.rows, settings, colours, folders, collectionIndex);
        EXPECT_EQ(collectionIndex, c.expected) << c.what;
    }
}

}  // namespace
