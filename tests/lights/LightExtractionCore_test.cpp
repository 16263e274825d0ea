/*
 * Checks the light-extraction steps on small float maps built in memory. These steps are median
 * cuts at a region's brightness median, the search for a region's brightest pixel, placing one
 * light per region with its position, colour and multiplier, and scaling the multipliers. The
 * helpers take rows from the top and turn them into the image's bottom-up rows. Later tests pin
 * the order in which regions are cut, its speed on very many regions, and identical results for
 * any thread count. They also check that NaN or infinite pixels act as black through placement and
 * the written set file.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

#include "document/LightList.h"
#include "document/MapImages.h"
#include "document/SetDocument.h"
#include "document/SetFileWriter.h"
#include "lights/LightExtractionCore.h"
#include "platform/ParallelRows.h"
#include "support/TestSupport.h"

namespace {

// A float map given row by row from the top, one value per pixel put into all three channels, or per pixel.
FreeImagePtr GreyMap(const std::vector<std::vector<float>>& rows)
{
    const int height = static_cast<int>(rows.size());
    const int width = static_cast<int>(rows[0].size());
    return MakeFloatImage(width, height, [&](int x, int y) {
        // Image row y counts from the bottom, so the first row given becomes the top one.
        const float v = rows[static_cast<size_t>(height - 1 - y)][static_cast<size_t>(x)];
        return FloatPixel{v, v, v};
    });
}

FreeImagePtr UniformMap(int width, int height, FloatPixel pixel)
{
    return MakeFloatImage(width, height, [pixel](int, int) { return pixel; });
}

// Sets the pixel at column x of row r counted from the top.
void SetPixel(FIBITMAP* image, int x, int r, FloatPixel p)
{
    const int height = static_cast<int>(FreeImage_GetHeight(image));
    // Scan lines run bottom-up, so row r from the top is scan line height - 1 - r, and the pixel
    // is written in place.
    reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(image, height - 1 - r))[x] = FIRGBF{p.r, p.g, p.b};
}

LightList KeptLightsOf(int count)
{
    LightList lights;
    for (int i = 0; i < count; ++i)
        lights.AddLight("Light", 9, 9, 9, 7.0, 0.3, 0.3, "kept");
    return lights;
}

double Luminance(double r, double g, double b)
{
    // These weights are used to work out the expected mode 0 intensities below.
    return 0.1215 * r + 0.7154 * g + 0.0721 * b;
}

}  // namespace

TEST(LightExtractionCore, MedianCut)
{
    // Grey values per pixel; a grey value v gives brightness 3 v.
    struct Case
    {
        const char* what;
        std::vector<std::vector<float>> rows;
        LightRegion region;
        int axis;
        LightRegion second;
        double mean;
    };
    // Brightness per pixel is 3 v, and mean is the region's summed brightness over its area, so 4
    // x 2 pixels of 0.5 give 12 / 8 = 1.5. A wider region is cut on axis 0 (columns) and a taller
    // or square one on axis 1 (rows); second is the part after the cut. In the last case only rows
    // 1 and 2 count, giving column sums 0, 6, 0, so the cut falls after the middle column and the
    // mean is 6 / 6 = 1.
    const Case cases[] = {
        {"4 x 2 with equal columns: cut after the second column",
         {{0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}}, {0, 0, 4, 2}, 0, {2, 0, 2, 2}, 1.5},
        {"2 x 3 with rows of sum 5, 0, 0: cut after the first row",
         {{2.5f / 3, 2.5f / 3}, {0, 0}, {0, 0}}, {0, 0, 2, 3}, 1, {0, 1, 2, 2}, 5.0 / 6.0},
        {"a square is cut between rows", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {0, 0, 3, 3}, 1, {0, 2, 3, 1}, 3.0},
        {"the last column holds over half: the second part is empty",
         {{0, 0, 0, 1}, {0, 0, 0, 1}}, {0, 0, 4, 2}, 0, {4, 0, 0, 2}, 0.75},
        {"a black region is cut at its first column", {{0, 0, 0}}, {0, 0, 3, 1}, 0, {0, 0, 3, 1}, 0.0},
        {"a region without pixels", {{1, 1}}, {1, 0, 0, 1}, 1, {1, 0, 0, 1}, 0.0},
        {"a region inside the map sums its own rows only",
         {{9, 9, 9}, {0, 1, 0}, {0, 1, 0}, {9, 9, 9}}, {0, 1, 3, 2}, 0, {2, 1, 1, 2}, 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const FreeImagePtr image = GreyMap(c.rows);
        const RegionCut cut = MedianCutSplit(FloatMapRowsOf(image.get()), c.region);
        EXPECT_EQ(cut.axis, c.axis);
        EXPECT_EQ(cut.second.x, c.second.x);
        EXPECT_EQ(cut.second.y, c.second.y);
        EXPECT_EQ(cut.second.width, c.second.width);
        EXPECT_EQ(cut.second.height, c.second.height);
        EXPECT_NEAR(cut.mean, c.mean, 1e-6);
    }
}

TEST(LightExtractionCore, BrightestPixel)
{
    // This is the luminance of the one bright pixel, used for its expected mode 0 intensity.
    const double l = Luminance(2, 1, 0.5);
    struct Case
    {
        const char* what;
        FreeImagePtr image;
        LightRegion region;
        int mode;
        bool found;
        int column, row;
        double r, g, b, intensity;
    };
    FreeImagePtr onePixel = MakeFloatImage(3, 3, [](int x, int y) {
        return x == 1 && y == 1 ? FloatPixel{2, 1, 0.5f} : FloatPixel{0, 0, 0};
    });
    FreeImagePtr onePixelAgain = MakeFloatImage(3, 3, [](int x, int y) {
        return x == 1 && y == 1 ? FloatPixel{2, 1, 0.5f} : FloatPixel{0, 0, 0};
    });
    // The array is not const because each case owns its image, moved in, which is why the
    // one-pixel map is built twice. The colour is divided by its largest channel, so 2, 1, 0.5
    // becomes 1, 0.5, 0.25, and in mode 1 the intensity is that largest channel, 2.
    Case cases[] = {
        {"one pixel, mode 1", std::move(onePixel), {1, 1, 1, 1}, 1, true, 1, 1, 1, 0.5, 0.25, 2.0},
        {"one pixel, mode 0", std::move(onePixelAgain), {1, 1, 1, 1}, 0, true, 1, 1, 1, 0.5, 0.25,
         (3.5 / l - l) / 3.0},
        {"equal pixels in a row: the left one", GreyMap({{0, 1, 1}}), {0, 0, 3, 1}, 1, true, 1, 0, 1, 1, 1, 1},
        {"equal pixels in a column: the upper one", GreyMap({{0}, {1}, {1}}), {0, 0, 1, 3}, 1, true, 0, 1, 1, 1, 1,
         1},
        {"all black: nothing found", GreyMap({{0, 0}, {0, 0}}), {1, 1, 1, 1}, 0, false, 0, 0, 0, 0, 0, 0},
        {"an empty rectangle", GreyMap({{1, 1}}), {0, 0, 0, 1}, 0, false, 0, 0, 0, 0, 0, 0},
        {"a bright pixel without luminance", MakeFloatImage(1, 1, [](int, int) { return FloatPixel{2, -1, 2}; }),
         {0, 0, 1, 1}, 0, true, 0, 0, 1, -0.5, 1, (0.0 - Luminance(2, -1, 2)) / 3.0},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Columns and rows count from the top left, and ties go to the left pixel, then the upper
        // one. A pixel with negative luminance must still give a finite intensity: 2, -1, 2
        // divided by 2 leaves green at -0.5.
        const BrightestPixel p = FindBrightestInRegion(FloatMapRowsOf(c.image.get()), c.mode, c.region);
        EXPECT_EQ(p.found, c.found);
        EXPECT_EQ(p.column, c.column);
        EXPECT_EQ(p.row, c.row);
        EXPECT_DOUBLE_EQ(p.red, c.r);
        EXPECT_DOUBLE_EQ(p.green, c.g);
        EXPECT_DOUBLE_EQ(p.blue, c.b);
        EXPECT_TRUE(std::isfinite(p.intensity));
        EXPECT_NEAR(p.intensity, c.intensity, 1e-12);
    }
}

TEST(LightExtractionCore, OneLightGoesToTheBrightestTexelInItsColour)
{
    // Pixel 13 of row 7 from the top gives u 13 / 40 and v 7 / 20. With gamma 2.2, green 0.5
    // becomes 255 * 0.5^(1/2.2) = 186.1 and blue 0.25 becomes 135.8, each kept as its whole part.
    FreeImagePtr image = UniformMap(40, 20, {0, 0, 0});
    SetPixel(image.get(), 13, 7, {1.0f, 0.5f, 0.25f});
    LightList lights = KeptLightsOf(1);
    const std::vector<LightRegion> regions =
        PlaceLightsOnMap(FloatMapRowsOf(image.get()), lights, 1, 2.2, MapViewShift{});
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].width, 40);
    EXPECT_EQ(regions[0].height, 20);
    EXPECT_DOUBLE_EQ(lights.lightU[0], 13.0 / 40);
    EXPECT_DOUBLE_EQ(lights.lightV[0], 7.0 / 20);
    EXPECT_EQ(lights.lightRed[0], 255);
    EXPECT_EQ(lights.lightGreen[0], 186);
    EXPECT_EQ(lights.lightBlue[0], 135);
    // The mode 1 multiplier is the largest channel, 1.0. The single light is renamed Sun while its
    // comment is kept.
    EXPECT_DOUBLE_EQ(lights.lightMulti[0], 1.0);
    EXPECT_EQ(lights.lightName[0], "Sun");
    EXPECT_EQ(lights.lightComment[0], "kept");

    // A gamma of 0, a negative gamma or NaN acts as 1: green 127.5 and blue 63.75 become 127 and
    // 63, the same as gamma 1.
    for (double gamma : {1.0, ExtractionGamma(0.0), ExtractionGamma(-2.0), ExtractionGamma(std::nan(""))})
    {
        PlaceLightsOnMap(FloatMapRowsOf(image.get()), lights, 1, gamma, MapViewShift{});
        EXPECT_EQ(lights.lightGreen[0], 127);
        EXPECT_EQ(lights.lightBlue[0], 63);
    }
    EXPECT_EQ(ExtractionGamma(2.2), 2.2);
}

TEST(LightExtractionCore, FourLightsOnAUniformMapShareItInQuarters)
{
    // A uniform map splits into four 4 x 2 quarters, with each light on its region's top-left
    // pixel because equal pixels resolve to the first. The order follows the left half being cut
    // before the right.
    const FreeImagePtr image = UniformMap(8, 4, {1, 1, 1});
    LightList lights = KeptLightsOf(4);
    const std::vector<LightRegion> regions =
        PlaceLightsOnMap(FloatMapRowsOf(image.get()), lights, 0, 1.0, MapViewShift{});
    const double expected[4][2] = {{0, 0}, {0.5, 0}, {0, 0.5}, {0.5, 0.5}};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(regions[i].Area(), 8) << i;
        EXPECT_DOUBLE_EQ(lights.lightU[i], expected[i][0]) << i;
        EXPECT_DOUBLE_EQ(lights.lightV[i], expected[i][1]) << i;
        EXPECT_DOUBLE_EQ(lights.lightMulti[i], lights.lightMulti[0]);
        EXPECT_EQ(lights.lightRed[i], 255);
    }
    EXPECT_GT(lights.lightMulti[0], 0.0);
}

TEST(LightExtractionCore, ABlackMapPutsEveryLightAtTheCornerDark)
{
    // With nothing bright, every light falls at u 0, v 0 with black colour in each mode, and
    // normalising leaves the zero multipliers at 0.
    const FreeImagePtr image = UniformMap(6, 3, {0, 0, 0});
    LightList lights = KeptLightsOf(3);
    for (int mode : {0, 1, 2})
    {
        PlaceLightsOnMap(FloatMapRowsOf(image.get()), lights, mode, 2.2, MapViewShift{});
        NormaliseLightIntensities(lights, mode, 5.0);
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(lights.lightU[i], 0.0);
            EXPECT_EQ(lights.lightV[i], 0.0);
            EXPECT_EQ(lights.lightRed[i] + lights.lightGreen[i] + lights.lightBlue[i], 0);
            EXPECT_EQ(lights.lightMulti[i], 0.0) << mode;
        }
    }
}

TEST(LightExtractionCore, ARegionWhoseLastColumnHoldsMostGetsAnEmptyNeighbour)
{
    // The right-hand column outweighs the rest, so the first cut leaves an empty second part at the right edge.
    FreeImagePtr image = UniformMap(4, 2, {0, 0, 0});
    // The brightness of 15 lies in column 3 only, so the cut falls after it. Region 1 starts at x
    // 4 with no width, and its light gets u 0 and multiplier 0, while light 0 lands at 3 / 4.
    SetPixel(image.get(), 3, 0, {5, 5, 5});
    LightList lights = KeptLightsOf(2);
    const std::vector<LightRegion> regions =
        PlaceLightsOnMap(FloatMapRowsOf(image.get()), lights, 0, 1.0, MapViewShift{});
    EXPECT_EQ(regions[0].width, 4);
    EXPECT_EQ(regions[1].x, 4);
    EXPECT_EQ(regions[1].Area(), 0);
    EXPECT_DOUBLE_EQ(lights.lightU[0], 0.75);
    EXPECT_EQ(lights.lightU[1], 0.0);
    EXPECT_EQ(lights.lightMulti[1], 0.0);
}

TEST(LightExtractionCore, TheLargestRegionIsCutFirstAndTheFirstOnTies)
{
    const FreeImagePtr image = UniformMap(8, 4, {1, 1, 1});
    const std::vector<LightRegion> regions = MedianCutRegions(FloatMapRowsOf(image.get()), 3);
    // The map is cut in two halves of 4 x 4; of the two the first (left) one is then cut between rows.
    EXPECT_EQ(regions[0].x, 0);
    EXPECT_EQ(regions[0].height, 2);
    EXPECT_EQ(regions[1].x, 4);
    EXPECT_EQ(regions[1].height, 4);
    EXPECT_EQ(regions[2].y, 2);
    EXPECT_EQ(regions[2].x, 0);
    // Asking for no regions gives an empty list.
    EXPECT_TRUE(MedianCutRegions(FloatMapRowsOf(image.get()), 0).empty());
}

// A light list read from a set can hold a hundred thousand lights: the cuts follow the rule (largest region
// first, the first of equal ones) and take well under a second, where looking through every region for each cut
// took seconds.
TEST(LightExtractionCore, ManyRegionsAreCutByTheRuleInLittleTime)
{
    const FreeImagePtr image = MakeFloatImage(256, 128, [](int x, int y) {
        // The primes and modulo 997 scatter the brightness so that the cuts land at varied places.
        const float v = static_cast<float>((x * 7919 + y * 104729) % 997) / 997.0f;
        return FloatPixel{v, v * 0.5f, 1.0f - v};
    });
    const FloatMapRows map = FloatMapRowsOf(image.get());

    const int few = 700;
    std::vector<LightRegion> expected(1, LightRegion{0, 0, map.width, map.height});
    // This is the reference rule. The first region of largest area is cut, with the strict >
    // keeping the earliest on ties; it keeps the first part, and the second part is appended at
    // the end.
    for (int i = 0; i + 1 < few; ++i)
    {
        size_t picked = 0;
        for (size_t k = 1; k < expected.size(); ++k)
            if (expected[k].Area() > expected[picked].Area())
                picked = k;
        const RegionCut cut = MedianCutSplit(map, expected[picked]);
        if (cut.axis == 0)
            expected[picked].width = cut.second.x - expected[picked].x;
        else
            expected[picked].height = cut.second.y - expected[picked].y;
        expected.push_back(cut.second);
    }
    // The function must give the same regions in the same order as the reference loop.
    const std::vector<LightRegion> regions = MedianCutRegions(map, few);
    ASSERT_EQ(regions.size(), expected.size());
    for (size_t k = 0; k < regions.size(); ++k)
    {
        EXPECT_EQ(regions[k].x, expected[k].x) << k;
        EXPECT_EQ(regions[k].y, expected[k].y) << k;
        EXPECT_EQ(regions[k].width, expected[k].width) << k;
        EXPECT_EQ(regions[k].height, expected[k].height) << k;
    }

    const auto start = std::chrono::steady_clock::now();
    // 256 x 128 is 32768 pixels, so most of the 100000 regions are empty, yet their areas must
    // still add up to the whole map.
    const std::vector<LightRegion> many = MedianCutRegions(map, 100000);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 1.0);
    ASSERT_EQ(many.size(), 100000u);
    long long area = 0;
    for (const LightRegion& region : many)
        area += region.Area();
    EXPECT_EQ(area, 256LL * 128);
}

// A map large enough that its first cuts are summed on the worker threads: the regions, their means and the
// lights placed in them do not depend on the number of threads.
TEST(LightExtractionCore, TheCutsAreTheSameForAnyNumberOfThreads)
{
    // Brightnesses from 2^-30 to 2^30, as a sun beside a night sky: their double sums round, so they come out the
    // same only when added in the same order.
    const FreeImagePtr image = MakeFloatImage(1024, 512, [](int x, int y) {
        const int scatter = (x * 7919 + y * 104729) % 1000;
        // The exponents run from -30 to 30 (scatter % 61 - 30), with a mantissa from 1 to about 2.
        const float v = std::ldexp(1.0f + static_cast<float>(scatter) / 997.0f, scatter % 61 - 30);
        return FloatPixel{v, v * 0.5f, v * 0.25f};
    });
    const FloatMapRows rows = FloatMapRowsOf(image.get());
    // This records each region and its cut as doubles. The thread count is set back to 0 before
    // returning, so the setting does not carry into the next run or later tests.
    const auto cutWith = [&](int threads) {
        SetParallelThreadCount(threads);
        std::vector<double> figures;
        for (const LightRegion& region : MedianCutRegions(rows, 40))
        {
            const RegionCut cut = MedianCutSplit(rows, region);
            figures.insert(figures.end(), {double(region.x), double(region.y), double(region.width),
                                           double(region.height), double(cut.second.x), double(cut.second.y),
                                           cut.mean});
        }
        SetParallelThreadCount(0);
        return figures;
    };
    const std::vector<double> one = cutWith(1);
    // Equality is exact rather than near, so any change in summing order between thread counts
    // would show in the means.
    EXPECT_EQ(cutWith(3), one);
    EXPECT_EQ(cutWith(8), one);
}

TEST(LightExtractionCore, Normalisation)
{
    struct Case
    {
        const char* what;
        std::vector<double> in;
        int mode;
        double target;
        std::vector<double> out;
    };
    // Mode 1 scales to the target sum, 8 to 4, and mode 2 scales the largest to the target, 6 to
    // 4. Mode 0 with target -1 lifts the values by 0.6 when one is negative, bringing -0.5 to 0.1,
    // and leaves non-negative values alone. All-zero inputs stay 0.
    const Case cases[] = {
        {"sum", {2, 6}, 1, 4, {1, 3}},
        {"largest", {2, 6}, 2, 4, {4.0 / 3, 4}},
        {"plain lifts negatives", {-0.5, 1.0}, 0, -1, {0.1, 1.6}},
        {"plain keeps the rest", {0.0, 2.0}, 0, -1, {0.0, 2.0}},
        {"all 0 are not scaled", {0, 0}, 1, 4, {0, 0}},
        {"all 0 are not scaled by the largest", {0, 0}, 2, 4, {0, 0}},
    };
    for (const Case& c : cases)
    {
        std::vector<double> m = c.in;
        NormaliseIntensities(m, c.mode, c.target);
        ASSERT_EQ(m.size(), c.out.size());
        for (size_t i = 0; i < m.size(); ++i)
            EXPECT_NEAR(m[i], c.out[i], 1e-12) << c.what;
    }
}

namespace {

// A dim 64 x 32 map with six bright spots of different strengths, as a real panorama with a sun, lamps and
// windows; `damage` puts NaN, +Inf and -Inf into pixels of the dim sky and of the sun's own row.
FreeImagePtr SixSpotMap(bool damage)
{
    // The spot at column 5 of row 4 (90, 80, 60) is the sun, and the others are far dimmer.
    FreeImagePtr image = UniformMap(64, 32, {0.05f, 0.05f, 0.06f});
    const struct
    {
        int x, r;
        FloatPixel p;
    } spots[] = {{5, 4, {90, 80, 60}}, {20, 20, {6, 5, 4}}, {33, 9, {4, 4, 4}},
                 {45, 27, {3, 2, 2}},  {55, 6, {5, 6, 7}},  {60, 18, {2, 3, 2}}};
    for (const auto& spot : spots)
        SetPixel(image.get(), spot.x, spot.r, spot.p);
    // The +Inf at column 4 of row 4 sits right beside the sun. One NaN pixel keeps finite green
    // and blue, and the -Inf is in red only.
    if (damage)
    {
        const float nan = std::nanf("");
        const float inf = std::numeric_limits<float>::infinity();
        SetPixel(image.get(), 0, 0, {nan, nan, nan});
        SetPixel(image.get(), 30, 15, {nan, 1.0f, 1.0f});
        SetPixel(image.get(), 4, 4, {inf, inf, inf});
        SetPixel(image.get(), 40, 3, {-inf, 0.0f, 0.0f});
    }
    return image;
}

}  // namespace

TEST(LightExtractionCore, NonFinitePixelsCountAsBlack)
{
    const FreeImagePtr damaged = SixSpotMap(true);
    FreeImagePtr repaired = SixSpotMap(false);
    // The damaged pixels as black: what extraction must see.
    SetPixel(repaired.get(), 0, 0, {0, 0, 0});
    // Only the non-finite channel becomes 0, and this pixel's finite green and blue stay.
    SetPixel(repaired.get(), 30, 15, {0, 1.0f, 1.0f});
    SetPixel(repaired.get(), 4, 4, {0, 0, 0});
    SetPixel(repaired.get(), 40, 3, {0, 0, 0});

    for (int mode : {0, 1, 2})
    {
        SCOPED_TRACE(mode);
        LightList lights = KeptLightsOf(6);
        // The view shift of 0.25 in u is added to each light's u, as the check on light 0 below
        // shows.
        PlaceLightsOnMap(FloatMapRowsOf(damaged.get()), lights, mode, 2.2, MapViewShift{0.25, 0.0});
        NormaliseLightIntensities(lights, mode, 4.0);
        LightList expected = KeptLightsOf(6);
        PlaceLightsOnMap(FloatMapRowsOf(repaired.get()), expected, mode, 2.2, MapViewShift{0.25, 0.0});
        NormaliseLightIntensities(expected, mode, 4.0);
        EXPECT_EQ(lights.lightU, expected.lightU);
        EXPECT_EQ(lights.lightV, expected.lightV);
        EXPECT_EQ(lights.lightMulti, expected.lightMulti);
        EXPECT_EQ(lights.lightRed, expected.lightRed);

        // The sun is found, not the infinite pixel beside it, and no light is left black in the corner.
        EXPECT_DOUBLE_EQ(lights.lightU[0], 5.0 / 64 + 0.25);
        EXPECT_DOUBLE_EQ(lights.lightV[0], 4.0 / 32);
        for (size_t i = 0; i < 6; ++i)
        {
            EXPECT_TRUE(std::isfinite(lights.lightMulti[i])) << i;
            EXPECT_GT(lights.lightRed[i] + lights.lightGreen[i] + lights.lightBlue[i], 0) << i;
        }

        // What the set file would say about them holds no "nan" and no "inf".
        SetDocument set;
        // Each line is lower-cased before the search, so NAN or Inf in any case would also be
        // caught.
        for (const wxString& line : SetFileLines(set, &lights, nullptr, 1))
        {
            EXPECT_EQ(line.Lower().Find("nan"), wxNOT_FOUND) << line;
            EXPECT_EQ(line.Lower().Find("inf"), wxNOT_FOUND) << line;
        }
    }
}

// The map's 500 x 250 float copy counts a damaged pixel as one pixel of 0: on a 2000 x 1000 map one NaN in a
// 4 x 4 sun takes a sixteenth of its cell, and the light stays on the sun rather than moving to a dimmer spot.
TEST(LightExtractionCore, ADamagedPixelInTheSunWeighsOnePixelOfTheFloatCopy)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const float odd : {nan, inf})
    {
        SCOPED_TRACE(odd);
        FreeImagePtr map = UniformMap(2000, 1000, {0.1f, 0.1f, 0.1f});
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
            {
                SetPixel(map.get(), 400 + c, 200 + r, {50.0f, 50.0f, 50.0f});
                SetPixel(map.get(), 800 + c, 600 + r, {40.0f, 40.0f, 40.0f});
            }
        // The 4 x 4 sun fills float-copy pixel (100, 50) exactly, since 400 / 4 = 100 and 200 / 4
        // = 50. One bad pixel taken as 0 makes its average 50 * 15 / 16 = 46.875, still above the
        // spot of 40 at (200, 150).
        SetPixel(map.get(), 401, 200, {odd, odd, odd});
        MapPictures pictures;
        ASSERT_TRUE(MakeMapPictures(map.get(), pictures));
        LightList lights = KeptLightsOf(1);
        // With mode 1 and gamma 1, the multiplier is that averaged largest channel itself.
        PlaceLightsOnMap(FloatMapRowsOf(pictures.floatCopy.get()), lights, 1, 1.0, MapViewShift{0.0, 0.0});
        EXPECT_DOUBLE_EQ(lights.lightU[0], 100.0 / 500);
        EXPECT_DOUBLE_EQ(lights.lightV[0], 50.0 / 250);
        EXPECT_NEAR(lights.lightMulti[0], 50.0 * 15 / 16, 1e-4);
    }
}
