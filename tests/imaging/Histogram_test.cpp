/*
 * Tests for the level histograms built from float and 8-bit maps. FloatMapLevels takes an image, a
 * gamma, a multiplier and a reflection flag, and ByteMapLevels takes raw RGB bytes. Each test
 * builds a small picture whose channel mean lands on a known level, then checks the bins and
 * maxCount. Only every tenth row is counted, and levels above 350 are dropped.
 */
#include <gtest/gtest.h>

#include <limits>
#include <numeric>
#include <vector>

#include "imaging/Histogram.h"
#include "support/TestSupport.h"

namespace {

// The channels sit 0.1 either side of the mean, so only the mean of the three decides the level.
FreeImagePtr Grey(int width, int height, float mean)
{
    return MakeFloatImage(width, height, [&](int, int) { return FloatPixel{mean - 0.1f, mean, mean + 0.1f}; });
}

// Counts every sample the histogram kept, across all bins.
int Samples(const LevelHistogram& histogram)
{
    return std::accumulate(histogram.bins.begin(), histogram.bins.end(), 0);
}

TEST(Histogram, EnvironmentLevelsScaleByMultiplyAndStopAt350)
{
    FreeImagePtr half = Grey(40, 20, 0.5f);
    const LevelHistogram shown = FloatMapLevels(half.get(), 1.0f, 2.0f, false);
    // A mean of 0.5 times 2 is 1.0, which is level 255. Of the 20 rows only rows 0 and 10 are
    // sampled, giving 2 × 40 = 80.
    EXPECT_EQ(shown.bins[255], 40 * 2);
    EXPECT_EQ(shown.maxCount, 80.0f);

    // 0.7 × 2 × 255 = 357, which is past 350, so no bin counts it.
    FreeImagePtr bright = Grey(40, 20, 0.7f);  // level 357
    const LevelHistogram over = FloatMapLevels(bright.get(), 1.0f, 2.0f, false);
    EXPECT_EQ(Samples(over), 0);
    EXPECT_EQ(over.maxCount, 0.0f);

    // Gamma 2: a mean of 0.25 in every channel shows as 0.5.
    FreeImagePtr quarter = MakeFloatImage(10, 10, [](int, int) { return FloatPixel{0.25f, 0.25f, 0.25f}; });
    // A 10-row image has only row 0 sampled, so there are 10 samples, and 0.5 × 255 = 127.5
    // truncates to bin 127.
    EXPECT_EQ(FloatMapLevels(quarter.get(), 2.0f, 1.0f, false).bins[127], 10);
}

TEST(Histogram, ReflectionSkipsLevelZeroAndScalesBelow350)
{
    FreeImagePtr black = MakeFloatImage(30, 30, [](int, int) { return FloatPixel{0, 0, 0}; });
    const LevelHistogram reflection = FloatMapLevels(black.get(), 2.2f, 1.0f, true);
    EXPECT_EQ(Samples(reflection), 0);
    EXPECT_EQ(reflection.maxCount, 0.0f);
    const LevelHistogram environment = FloatMapLevels(black.get(), 2.2f, 1.0f, false);
    // The sampled rows are 0, 10 and 20, each 30 wide.
    EXPECT_EQ(environment.bins[0], 30 * 3);
    EXPECT_EQ(Samples(environment), 30 * 3);

    // Most pixels at level 350, a few at 10: the reflection scales to the few, the environment to the many.
    FreeImagePtr mixed = MakeFloatImage(20, 1, [](int x, int) {
        const float v = x < 3 ? 10.5f / 255 : 350.5f / 255;
        return FloatPixel{v, v, v};
    });
    const LevelHistogram ref = FloatMapLevels(mixed.get(), 1.0f, 1.0f, true);
    EXPECT_EQ(ref.bins[350], 17);
    // The reflection's maxCount counts only levels below 350, so here it is the 3 pixels at level
    // 10.
    EXPECT_EQ(ref.maxCount, 3.0f);
    EXPECT_EQ(FloatMapLevels(mixed.get(), 1.0f, 1.0f, false).maxCount, 17.0f);
}

TEST(Histogram, EveryTenthRowIsSampled)
{
    FreeImagePtr map = Grey(500, 250, 0.3f);
    // 250 rows give 25 sampled rows, times 500 pixels.
    EXPECT_EQ(Samples(FloatMapLevels(map.get(), 1.0f, 1.0f, false)), 12500);

    // Float maps are sampled from the lowest stored row up: rows 0 and 10 of 11.
    FreeImagePtr rows = MakeFloatImage(7, 11, [](int, int y) {
        const float v = (y == 0 ? 100.5f : y == 10 ? 200.5f : 50.5f) / 255;
        return FloatPixel{v, v, v};
    });
    const LevelHistogram floats = FloatMapLevels(rows.get(), 1.0f, 1.0f, false);
    EXPECT_EQ(floats.bins[100], 7);
    EXPECT_EQ(floats.bins[200], 7);
    EXPECT_EQ(floats.bins[50], 0);

    // 8-bit pictures from the top row down; the mean of the bytes is truncated.
    const int width = 6, height = 11;
    std::vector<unsigned char> rgb(3 * width * height, 50);
    for (int x = 0; x < width; ++x)
    {
        unsigned char* top = &rgb[3 * x];
        top[0] = 100, top[1] = 101, top[2] = 101;  // 302 / 3 = 100.67
        unsigned char* eleventh = &rgb[3 * (10 * width + x)];
        eleventh[0] = eleventh[1] = eleventh[2] = 255;
    }
    const LevelHistogram bytes = ByteMapLevels(rgb.data(), width, height);
    EXPECT_EQ(bytes.bins[100], width);
    EXPECT_EQ(bytes.bins[255], width);
    EXPECT_EQ(bytes.bins[50], 0);
    EXPECT_EQ(bytes.maxCount, static_cast<float>(width));
}

TEST(Histogram, ZeroGammaAndPixelsThatAreNotANumberCountNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    FreeImagePtr map = MakeFloatImage(10, 1, [&](int x, int) {
        if (x == 0)
            return FloatPixel{nan, 0, 0};
        if (x == 1)
            return FloatPixel{inf, inf, inf};
        if (x == 2)
            return FloatPixel{-1e30f, 0, 0};
        return FloatPixel{0.2f, 0.2f, 0.2f};
    });
    EXPECT_EQ(Samples(FloatMapLevels(map.get(), 0.0f, 1.0f, false)), 0);
    EXPECT_EQ(Samples(FloatMapLevels(map.get(), nan, 1.0f, false)), 0);
    // The NaN, infinite and hugely negative pixels are skipped, leaving 7 of the 10.
    EXPECT_EQ(Samples(FloatMapLevels(map.get(), 1.0f, 1.0f, false)), 7);
    EXPECT_EQ(Samples(FloatMapLevels(nullptr, 1.0f, 1.0f, false)), 0);
}

}  // namespace
