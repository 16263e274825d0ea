/*
 * Checks the pure rules behind a panel refresh, with no window involved: which control groups each
 * page shows, hides or leaves alone for given facts, the popup item for a projection code, the
 * colour bar's three pieces, the information column's texts and the messages for images that are
 * missing or could not be loaded. Facts builds the inputs for the visibility tests, setting icon,
 * map and background presence from one flag. PanelVisibilityFor turns those facts into one
 * visibility per PanelGroup, and VisibilityOf reads a single group from the result. Every expected
 * outcome is written out as a literal value.
 */
#include <gtest/gtest.h>

#include <string>

#include "setdoc/PanelRefreshRules.h"

namespace {

using G = PanelGroup;
// One letter each, so a row of visibilities fits on a line; U means the refresh leaves the group
// as it was.
constexpr Visibility S = Visibility::Shown;
constexpr Visibility H = Visibility::Hidden;
constexpr Visibility U = Visibility::Unchanged;

// Names in PanelGroup order, used only in failure messages.
const char* const kGroupNames[] = {
    "BigPreview",   "SizeInfo",   "LevelInfo",     "ShiftSliders",    "ToneSliders",     "ShiftFields",
    "HeightProjection", "ToneFields", "ObjectControls", "FileComment", "AuthorLocation", "PreviewControls",
    "MakePreview",  "LatLon",     "Ground",        "North",           "LinkDateTime",    "NowButton",
    "GeoButtons",   "HistogramSwitch", "HistogramPanel", "PlateViews", "ApplyAllMaps",  "ApplyToLight",
    "LightTools",   "PlaceSwitch",
};
static_assert(sizeof(kGroupNames) / sizeof(kGroupNames[0]) == kPanelGroupCount, "one name per group");

// One present flag sets icon, map and background presence together, so each column is either all
// present or nothing present.
PanelFacts Facts(int page, int present, int projection, int histogram, int lights, int sunOn)
{
    PanelFacts facts;
    facts.page = page;
    facts.iconPresent = present;
    facts.mapPresent = present;
    facts.backgroundPresent = present;
    facts.projection = projection;
    facts.histogramShown = histogram;
    facts.lightCount = lights;
    facts.sunOn = sunOn;
    return facts;
}

struct PageColumn
{
    PanelFacts facts;
    PanelVisibility expected;
};

// Each page twice: everything present and switched on, then nothing present, no lights and the sun off.
// Columns in the order of PanelGroup.
const PageColumn kColumns[] = {
    {Facts(MAP_ICON, 1, 5, 1, 2, 1),
     {S, S, H, H, H, H, H, H, H, S, S, S, S, S, S, H, S, S, S, H, H, H, H, H, H, S}},
    {Facts(MAP_ICON, 0, 1, 0, 0, 0),
     {H, H, H, H, H, H, H, H, H, S, S, S, H, S, S, H, S, S, S, H, H, H, H, H, U, H}},
    {Facts(MAP_BACKGROUND, 1, 5, 1, 2, 1),
     {S, S, S, S, H, S, S, H, S, S, H, H, H, H, H, S, H, H, H, S, S, H, U, H, H, S}},
    {Facts(MAP_BACKGROUND, 0, 1, 0, 0, 0),
     {H, H, H, S, H, S, S, H, H, S, H, H, H, H, H, S, H, H, H, S, U, H, U, H, U, H}},
    {Facts(MAP_ENVIRONMENT, 1, 5, 1, 2, 1),
     {S, S, S, S, S, S, S, S, S, S, H, H, H, H, H, S, H, H, H, S, S, H, U, S, S, S}},
    {Facts(MAP_ENVIRONMENT, 0, 1, 0, 0, 0),
     {H, H, H, S, S, S, S, S, H, S, H, H, H, H, H, S, H, H, H, S, U, H, U, H, H, H}},
    {Facts(MAP_REFLECTION, 1, 5, 1, 2, 1),
     {S, S, S, S, S, S, S, S, S, S, H, H, H, H, H, S, H, H, H, S, S, H, U, S, S, S}},
    {Facts(MAP_REFLECTION, 0, 1, 0, 0, 0),
     {H, H, H, S, S, S, S, S, H, S, H, H, H, H, H, S, H, H, H, S, U, H, U, H, H, H}},
    {Facts(MAP_PLATES, 1, 5, 1, 2, 1),
     {H, H, H, H, H, H, H, H, H, H, H, H, H, H, H, H, H, H, H, H, H, S, U, H, S, S}},
    {Facts(MAP_PLATES, 0, 1, 0, 0, 0),
     {H, H, H, H, H, H, H, H, H, H, H, H, H, H, H, H, H, H, H, H, H, S, U, H, H, H}},
};

// Names the facts in failure messages; icon and background presence are left out because Facts
// makes them equal to map presence.
std::string Describe(const PanelFacts& f)
{
    return "page " + std::to_string(f.page) + " present " + std::to_string(f.mapPresent) + " projection " +
           std::to_string(f.projection) + " histogram " + std::to_string(f.histogramShown) + " lights " +
           std::to_string(f.lightCount) + " sun " + std::to_string(f.sunOn);
}

}  // namespace

TEST(PanelRefreshRules, EachPageShowsItsOwnControls)
{
    for (const PageColumn& column : kColumns)
    {
        const PanelVisibility actual = PanelVisibilityFor(column.facts);
        for (int i = 0; i < kPanelGroupCount; ++i)
            EXPECT_EQ(actual[static_cast<size_t>(i)], column.expected[static_cast<size_t>(i)])
                << Describe(column.facts) << ": " << kGroupNames[i];
    }
}

// The rules that cut across the table, as literal outcomes; presence and projection never change the light and
// sun tools, so every row is checked with each of them.
TEST(PanelRefreshRules, LightToolsAndSunToolsFollowTheirOwnRules)
{
    struct Row
    {
        int page;
        int lights;
        int sunOn;
        Visibility lightTools;
        bool fillsSunIntensity;
        Visibility applyToLight;
        Visibility placeSwitch;
    };
    // With no light, light tools are left unchanged on the icon and background pages and hidden
    // elsewhere; with a light they are hidden on those two pages and shown elsewhere. The place
    // switch follows the sun alone. Apply-to-light shows only on environment and reflection with
    // both a light and the sun, and is left unchanged on the background page with the sun but no
    // light.
    const Row rows[] = {
        {MAP_ICON, 0, 0, U, false, H, H},        {MAP_ICON, 0, 1, U, false, H, S},
        {MAP_ICON, 1, 0, H, false, H, H},        {MAP_ICON, 1, 1, H, false, H, S},
        {MAP_BACKGROUND, 0, 0, U, false, H, H},  {MAP_BACKGROUND, 0, 1, U, false, U, S},
        {MAP_BACKGROUND, 1, 0, H, false, H, H},  {MAP_BACKGROUND, 1, 1, H, false, H, S},
        {MAP_ENVIRONMENT, 0, 0, H, false, H, H}, {MAP_ENVIRONMENT, 0, 1, H, false, H, S},
        {MAP_ENVIRONMENT, 1, 0, S, true, H, H},  {MAP_ENVIRONMENT, 1, 1, S, true, S, S},
        {MAP_REFLECTION, 0, 0, H, false, H, H},  {MAP_REFLECTION, 0, 1, H, false, H, S},
        {MAP_REFLECTION, 1, 0, S, true, H, H},   {MAP_REFLECTION, 1, 1, S, true, S, S},
        {MAP_PLATES, 0, 0, H, false, H, H},      {MAP_PLATES, 0, 1, H, false, H, S},
        {MAP_PLATES, 1, 0, S, true, H, H},       {MAP_PLATES, 1, 1, S, true, H, S},  // no map shifts to apply
    };
    // Each row runs for both presence values and every projection code from 0 to 7, so any
    // dependence on them fails.
    for (const Row& row : rows)
        for (int present = 0; present <= 1; ++present)
            for (int projection = 0; projection <= 7; ++projection)
            {
                const PanelFacts facts = Facts(row.page, present, projection, 0, row.lights, row.sunOn);
                SCOPED_TRACE(Describe(facts));
                const PanelVisibility v = PanelVisibilityFor(facts);
                EXPECT_EQ(VisibilityOf(v, G::LightTools), row.lightTools);
                // FillsSunIntensity takes only the page and the light count; it is true on the
                // environment, reflection and plates pages with a light.
                EXPECT_EQ(FillsSunIntensity(row.page, row.lights), row.fillsSunIntensity);
                EXPECT_EQ(VisibilityOf(v, G::ApplyToLight), row.applyToLight);
                EXPECT_EQ(VisibilityOf(v, G::PlaceSwitch), row.placeSwitch);
                // With the histogram off, the apply-to-all-maps group is not shown on any of these
                // rows.
                EXPECT_NE(VisibilityOf(v, G::ApplyAllMaps), S);
            }
}

// The object controls show only on a map page whose projection is "object" (code 5).
TEST(PanelRefreshRules, ObjectControlsShowOnlyForObjectMaps)
{
    struct Row
    {
        int page;
        int projection;
        Visibility objectControls;
    };
    // Only background, environment and reflection with code 5 show them; the icon and plates pages
    // hide them even then.
    const Row rows[] = {
        {MAP_ICON, 5, H},       {MAP_BACKGROUND, 5, S}, {MAP_ENVIRONMENT, 5, S}, {MAP_REFLECTION, 5, S},
        {MAP_PLATES, 5, H},     {MAP_BACKGROUND, 0, H}, {MAP_BACKGROUND, 4, H},  {MAP_ENVIRONMENT, 6, H},
        {MAP_REFLECTION, 7, H}, {MAP_REFLECTION, 3, H},
    };
    // Presence, lights and sun are all swept, so only page and projection can decide.
    for (const Row& row : rows)
        for (int present = 0; present <= 1; ++present)
            for (int lights = 0; lights <= 1; ++lights)
                for (int sunOn = 0; sunOn <= 1; ++sunOn)
                {
                    const PanelFacts facts = Facts(row.page, present, row.projection, 0, lights, sunOn);
                    SCOPED_TRACE(Describe(facts));
                    EXPECT_EQ(VisibilityOf(PanelVisibilityFor(facts), G::ObjectControls), row.objectControls);
                }
}

TEST(PanelRefreshRules, ProjectionCodesAboveFiveKeepTheShownItem)
{
    const struct
    {
        int code;
        std::optional<int> item;
    } cases[] = {{-3, 0}, {0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, std::nullopt}, {7, std::nullopt}};
    // Codes 1 to 5 give items 0 to 4, and codes at or below 0 also give item 0; 6 and 7 give no
    // item, so the popup keeps what it shows.
    for (const auto& c : cases)
        EXPECT_EQ(ProjectionItem(c.code), c.item) << c.code;
}

TEST(PanelRefreshRules, ColourBarPiecesFollowTheSharesAndABlackImageDrawsNone)
{
    // Means of 0.5, 0.3 and 0.2 over a 150-pixel bar give widths 75, 45 and 30, each piece
    // starting where the previous one ends.
    MapStatistics stats;
    stats.meanRed = 0.5f;
    stats.meanGreen = 0.3f;
    stats.meanBlue = 0.2f;
    auto pieces = ColourBarPieces(stats);
    EXPECT_EQ(pieces[0].x, 0);
    EXPECT_EQ(pieces[0].width, 75);
    EXPECT_EQ(pieces[1].x, 75);
    EXPECT_EQ(pieces[1].width, 45);
    EXPECT_EQ(pieces[2].x, 120);
    EXPECT_EQ(pieces[2].width, 30);

    // Products truncated on their own, the blue start from the sum truncated once: 0.299 * 150 = 44.85 and
    // 0.501 * 150 = 75.15 give widths 75 and 44 but a blue start of 120, so no pixel between them is drawn.
    stats.meanRed = 0.501f;
    stats.meanGreen = 0.299f;
    pieces = ColourBarPieces(stats);
    EXPECT_EQ(pieces[0].width + pieces[1].width, 119);
    EXPECT_EQ(pieces[2].x, 120);

    // With all means zero, every piece has width zero and nothing is drawn.
    pieces = ColourBarPieces(MapStatistics{});
    for (const ColourBarPiece& piece : pieces)
        EXPECT_EQ(piece.width, 0);
}

TEST(PanelRefreshRules, InfoColumnShowsTheIconSizeOrTheMapsSizeAndLevels)
{
    SetHeader header;
    header.iconWidth = 120;
    header.iconHeight = 60;
    MapSlot map;
    map.imageWidth = 40;
    map.imageHeight = 20;
    map.stats.maxLevel = 3.5f;
    map.stats.minLevel = 0.0f;
    map.stats.meanLevel = 1.25f;
    // The icon page shows only the icon's width and height and leaves the three level texts empty.
    EXPECT_EQ(InfoValueTexts(MAP_ICON, header, &map),
              (std::array<wxString, 5>{"120", "60", "", "", ""}));
    // A map page shows its image's width and height, then the maximum, minimum and mean levels
    // with six decimals.
    EXPECT_EQ(InfoValueTexts(MAP_REFLECTION, header, &map),
              (std::array<wxString, 5>{"40", "20", "3.500000", "0.000000", "1.250000"}));
}

namespace {

// A map page without its image shows, and so stores, the height the set holds, never 0; with the image, the
// image's height. The information column says why there is no picture.
TEST(PanelRefreshRules, APageWithoutItsImageKeepsItsHeightAndSaysWhy)
{
    MapSlot map;
    map.height = 512;
    map.imageHeight = 0;
    // With no image height, the field shows the 512 the set holds; once the image is present, its
    // 256 rows are shown instead.
    EXPECT_EQ(MapHeightFieldValue(map), 512);
    map.present = 1;
    map.imageHeight = 256;
    EXPECT_EQ(MapHeightFieldValue(map), 256);

    // With both flags false the text is "Image not found"; with only the second set it says the
    // image could not be loaded; with both set there is no text. An empty file name with both
    // flags false gives no text.
    EXPECT_EQ(MissingImageText("bg.jpg", false, false), "Image not found");
    EXPECT_EQ(MissingImageText("bg.jpg", false, true), "Image could not be loaded");
    EXPECT_EQ(MissingImageText("bg.jpg", true, true), "");
    EXPECT_EQ(MissingImageText("", false, false), "");

    // An empty list gives no message; names are quoted and joined with commas, and each nonempty
    // reason follows on its own line in order.
    EXPECT_EQ(ImagesNotLoadedMessage({}), "");
    EXPECT_EQ(ImagesNotLoadedMessage({"a.hdr"}), "\"a.hdr\" could not be loaded.");
    EXPECT_EQ(ImagesNotLoadedMessage({"a.hdr", "b.tif"}), "\"a.hdr\", \"b.tif\" could not be loaded.");
    EXPECT_EQ(ImagesNotLoadedMessage({"a.hdr", "b.tif"}, {"\"a.hdr\" declares 9 x 9 pixels.", ""}),
              "\"a.hdr\", \"b.tif\" could not be loaded.\n\"a.hdr\" declares 9 x 9 pixels.");
    // A file two keys name is named once, and a reason that names no file, given for two of them, is said once.
    EXPECT_EQ(ImagesNotLoadedMessage({"../a.hdr", "c.hdr", "/b.tif", "../a.hdr"},
                                     {"Out.", "\"c.hdr\" is damaged.", "Out.", "Out."}),
              "\"../a.hdr\", \"c.hdr\", \"/b.tif\" could not be loaded.\nOut.\n\"c.hdr\" is damaged.");
}

}  // namespace
