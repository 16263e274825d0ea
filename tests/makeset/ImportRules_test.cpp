/*
 * Table-driven tests call the set-creation rules directly, with no window. They cover turning size
 * codes into pixel sizes, when a code needs a rescale, and the environment's own default size.
 * They also cover set names taken from file paths, when to reproject, and the fallback for unknown
 * tone codes. Then come which controls each page shows and a step history that grows without
 * limit. Each case prints its inputs on failure so a wrong row can be found.
 */
#include <gtest/gtest.h>

#include "makeset/ImportPageState.h"
#include "makeset/ImportRules.h"

namespace {

// A positive sizX is the width, and 0 means the source size. Codes -1 to -4 divide the source by
// 2, 4, 8 and 16 with truncation: 1000x500 becomes 62x31 at -4. Codes -5 to -10 give fixed sizes
// whatever the source.
TEST(ImportRules, SizeCodesGiveTheirSizesAndNeverASideOfZero)
{
    struct Case
    {
        int sizX, sizY, sourceWidth, sourceHeight, width, height;
    };
    const Case cases[] = {
        {300, 200, 1000, 500, 300, 200},  {0, 0, 1000, 500, 1000, 500},    {-1, 0, 1000, 500, 500, 250},
        {-2, 0, 1000, 500, 250, 125},     {-3, 0, 1000, 500, 125, 62},     {-4, 0, 1000, 500, 62, 31},
        {-5, 0, 1000, 500, 4096, 2048},   {-6, 0, 1000, 500, 2048, 1024},  {-7, 0, 1000, 500, 1024, 512},
        {-8, 0, 1000, 500, 512, 256},     {-9, 0, 1000, 500, 360, 180},    {-10, 0, 1000, 500, 256, 128},
        // Below the table: the source size.
        {-11, 0, 1000, 500, 1000, 500},   {-400, 0, 1000, 500, 1000, 500},
        // A small source or a missing second side: at least one pixel.
        {-4, 0, 10, 5, 1, 1},             {-1, 0, 1, 1, 1, 1},             {1000, 0, 10, 5, 1000, 1},
        {1000, -3, 10, 5, 1000, 1},
    };
    // For 10x5 at -4, 10/16 and 5/16 both truncate to 0, and the table expects each side to become
    // 1.
    for (const Case& c : cases)
    {
        const PixelSize size = SizeForCode(c.sizX, c.sizY, c.sourceWidth, c.sourceHeight);
        EXPECT_EQ(size.width, c.width) << c.sizX << " on " << c.sourceWidth;
        EXPECT_EQ(size.height, c.height) << c.sizX << " on " << c.sourceWidth;
    }
}

// Only 0 and codes below the table count as the source size; a negative code in the table and a
// positive width both rescale.
TEST(ImportRules, OnlyCodesThatCountAsTheSourceSizeSkipTheRescale)
{
    EXPECT_FALSE(CodeRescales(0));
    EXPECT_FALSE(CodeRescales(-11));
    EXPECT_TRUE(CodeRescales(-1));
    EXPECT_TRUE(CodeRescales(-10));
    EXPECT_TRUE(CodeRescales(64));
}

// Below the table the environment gets 360x180, where SizeForCode gives the source size. Code 0
// still means the source, and a tiny source still clamps to 1x1.
TEST(ImportRules, TheEnvironmentKeepsItsDefaultSizeForCodesBelowTheTable)
{
    const PixelSize below = EnvironmentTargetSize(-11, 0, 1000, 500);
    EXPECT_EQ(below.width, 360);
    EXPECT_EQ(below.height, 180);
    const PixelSize full = EnvironmentTargetSize(0, 0, 1000, 500);
    EXPECT_EQ(full.width, 1000);
    EXPECT_EQ(full.height, 500);
    const PixelSize small = EnvironmentTargetSize(-4, 0, 10, 5);
    EXPECT_EQ(small.width, 1);
    EXPECT_EQ(small.height, 1);
}

// Both "\" and "/" count as separators, spaces become underscores and double quotes become single
// quotes.
TEST(ImportRules, NamesComeFromTheFileNameWhicheverSeparatorTheFolderUses)
{
    struct Case
    {
        const char* path;
        const char* setName;
    };
    const Case cases[] = {
        {"C:\\sets\\my pano.2.hdr", "my_pano.2"},
        {"/home/me/sets/my pano.2.hdr", "my_pano.2"},
        {"/home/me\\odd/my pano.2.hdr", "my_pano.2"},
        // The stem is cut at the last point of the whole path first.
        {"/a.b/pano", "a"},
        {"C:\\a.b\\pano", "a"},
        {"pano", "pano"},
        {"/home/me/Zürich 2.exr", "Zürich_2"},
        // A name the set file cannot hold is offered in a form it can: the writer refuses a double quote.
        {"/home/me/my \"city\" pano.exr", "my_'city'_pano"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeriveNewSetNames(wxString::FromUTF8(c.path)).setName, wxString::FromUTF8(c.setName)) << c.path;

    // Every derived name is the set name plus a fixed suffix.
    const NewSetNames names = DeriveNewSetNames("C:\\sets\\my pano.2.hdr");
    EXPECT_EQ(names.iconName, "my_pano.2_Thumb");
    EXPECT_EQ(names.previewName, "my_pano.2_Prev");
    EXPECT_EQ(names.backgroundName, "my_pano.2_Bg");
    EXPECT_EQ(names.environmentName, "my_pano.2_Env");
    EXPECT_EQ(names.reflectionName, "my_pano.2_Ref");
}

// The table expects a reprojection only when the source layout is not negative and the target is
// between 0 and 6: targets 7 and -1 are refused.
TEST(ImportRules, ReprojectionNeedsASourceLayoutAndAKnownTarget)
{
    struct Case
    {
        int from, to;
        bool reprojects;
    };
    const Case cases[] = {{-1, 1, false}, {0, 1, true}, {0, 0, true}, {3, 6, true},
                          {0, 7, false},  {0, -1, false}, {2, -5, false}};
    for (const Case& c : cases)
        EXPECT_EQ(ShouldReproject(c.from, c.to), c.reprojects) << c.from << " to " << c.to;
}

// Codes 0 to 8 are kept, and 9, 12 and -1 all fall back to operator 0.
TEST(ImportRules, ToneCodesOutsideTheTableRunTheStraightOperator)
{
    const int cases[][2] = {{0, 0}, {4, 4}, {8, 8}, {9, 0}, {12, 0}, {-1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(EffectiveToneOperator(c[0]), c[1]) << c[0];
}

TEST(ImportRules, EachPageShowsItsOwnRows)
{
    // 200x100 shares no side with 400x200, so no page shows the transfer row. Passing a plug-in
    // count of 0 hides the plug-in row.
    const PixelSize source{400, 200};
    const PixelSize halfBackground{200, 100};
    // page, reset, height, size preset, scale, tone row, tone button, anti-spot, blur row, three formats, export
    // check, load, export
    struct Case
    {
        int page;
        bool sourceType, reset, height, sizePreset, scale, filter, toneRow, toneButton, antiSpot, blurRow, iconFormat,
            backgroundFormat, hdrFormat, exportCheck, load, exportButton;
    };
    const Case cases[] = {
        {0, true, false, true, false, false, false, false, false, false, false, false, false, false, false, false,
         false},
        {1, false, true, false, true, false, true, true, true, false, true, true, false, false, true, false, true},
        {2, false, true, true, true, true, true, true, true, false, true, false, true, false, true, true, true},
        {3, false, true, true, true, true, true, false, true, true, true, false, false, true, true, true, true},
        {4, false, true, true, true, true, true, false, false, false, true, false, false, true, true, true, true},
    };
    for (const Case& c : cases)
    {
        // Rows that the table does not list are checked below as fixed rules: gamma only on page
        // 0, and generate, width and reproject on every page.
        const PageControlVisibility v = PageControlsFor(c.page, source, halfBackground, 0);
        EXPECT_EQ(v.sourceType, c.sourceType) << c.page;
        EXPECT_EQ(v.setGamma, c.page == 0) << c.page;
        EXPECT_TRUE(v.generate) << c.page;
        EXPECT_TRUE(v.width) << c.page;
        EXPECT_TRUE(v.reproject) << c.page;
        EXPECT_EQ(v.reset, c.reset) << c.page;
        EXPECT_EQ(v.height, c.height) << c.page;
        EXPECT_EQ(v.sizePreset, c.sizePreset) << c.page;
        EXPECT_EQ(v.scale, c.scale) << c.page;
        EXPECT_EQ(v.filter, c.filter) << c.page;
        EXPECT_EQ(v.toneRow, c.toneRow) << c.page;
        EXPECT_EQ(v.toneButton, c.toneButton) << c.page;
        EXPECT_EQ(v.antiSpot, c.antiSpot) << c.page;
        EXPECT_EQ(v.blurRow, c.blurRow) << c.page;
        EXPECT_EQ(v.iconFormat, c.iconFormat) << c.page;
        EXPECT_EQ(v.backgroundFormat, c.backgroundFormat) << c.page;
        EXPECT_EQ(v.hdrFormat, c.hdrFormat) << c.page;
        EXPECT_EQ(v.exportCheck, c.exportCheck) << c.page;
        EXPECT_EQ(v.loadButton, c.load) << c.page;
        EXPECT_EQ(v.exportButton, c.exportButton) << c.page;
        EXPECT_FALSE(v.plugin) << "no plug-ins, page " << c.page;
        EXPECT_FALSE(v.transferRow) << "no shared side, page " << c.page;
    }
}

TEST(ImportRules, TheTransferRowNeedsASharedSideAndPlugInsNeedAList)
{
    const PixelSize source{4000, 2000};
    struct Case
    {
        PixelSize background;
        bool shown;
    };
    // The row appears when the background matches the source in width or in height; 2048x1024
    // matches neither side of 4000x2000.
    const Case cases[] = {{{2048, 1024}, false}, {{4000, 1000}, true}, {{1000, 2000}, true}, {{4000, 2000}, true}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(PageControlsFor(2, source, c.background, 0).transferRow, c.shown) << c.background.width;
        // Only the background page has the row.
        EXPECT_FALSE(PageControlsFor(3, source, c.background, 0).transferRow);
    }
    // With two plug-ins, every page except page 0 offers the plug-in row.
    for (int page = 0; page < 5; ++page)
        EXPECT_EQ(PageControlsFor(page, source, source, 2).plugin, page != 0) << page;
}

TEST(StepHistory, GrowsPastAHundredStepsAndKeepsTheCount)
{
    ImportPage page;
    StepHistory history;
    // 150 steps go past a hundred, and both the page's count and the order of the steps must be
    // kept.
    for (int i = 0; i < 150; ++i)
        AppendStep(page, history, wxString::Format("-S %d 1", i));
    EXPECT_EQ(page.stepCount, 150);
    ASSERT_EQ(history.steps.size(), 150u);
    EXPECT_EQ(history.steps[0], "-S 0 1");
    EXPECT_EQ(history.steps[149], "-S 149 1");
}

}  // namespace
