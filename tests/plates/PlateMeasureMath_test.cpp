/*
 * Checks the plate measuring math. MeasurePlateFootprint reads a float map around a plate's (u, v)
 * position and PlateMean reads a whole plate; both take the largest channel through a gamma.
 * PlateViewAspect and BrightnessRatio guard their divisions, and the footprint must stay on the
 * map whatever the angle or edge position.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "imaging/ImageFile.h"
#include "platform/ParallelRows.h"
#include "plates/PlateMeasureMath.h"
#include "support/TestSupport.h"

namespace {

// Every pixel is `pixel`, so any sample that lands on the map gives the same value.
FreeImagePtr Uniform(int width, int height, FloatPixel pixel)
{
    return MakeFloatImage(width, height, [&](int, int) { return pixel; });
}

TEST(PlateMeasureMath, FootprintOfAUniformMapIsItsLargestChannelThroughTheGamma)
{
    FreeImagePtr map = Uniform(64, 32, {0.5f, 0.25f, 2.0f});
    struct Case
    {
        float gamma, scale, expected;
    };
    // With a largest channel of 2, gamma 2 gives 2^(1/2) = 1.414, gamma 0 or -1 leaves 2, scale
    // 0.5 gives 1, and scale 3 with gamma 1 gives 6.
    const Case cases[] = {{0.0f, 1.0f, 2.0f}, {2.0f, 1.0f, std::sqrt(2.0f)}, {0.0f, 0.5f, 1.0f},
                          {-1.0f, 1.0f, 2.0f}, {1.0f, 3.0f, 6.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(MeasurePlateFootprint(map.get(), c.gamma, c.scale, 0.0f, 0.5, 0.5, 90.0, 0.5), c.expected, 1e-5)
            << c.gamma << " " << c.scale;
    EXPECT_EQ(MeasurePlateFootprint(nullptr, 1.0f, 1.0f, 0.0f, 0.5, 0.5, 90.0, 0.5), 1.0f);
}

TEST(PlateMeasureMath, FootprintLooksWhereThePlateStands)
{
    // Left half bright, and the top rows (the last scanlines) brighter still.
    FreeImagePtr map = MakeFloatImage(64, 32, [](int x, int y) {
        const float value = (x < 32 ? 1.0f : 0.0f) + (y >= 24 ? 4.0f : 0.0f);
        return FloatPixel{value, value, value};
    });
    struct Case
    {
        double u, v;
        float expected;
    };
    // A field of view of 10 keeps the sample inside one quarter. A u of 0.25 lands in the bright
    // left half, and a v of 0.1 reaches the rows y >= 24 that add 4, so u 0.25 with v 0.1 reads 1
    // + 4 = 5.
    const Case cases[] = {{0.25, 0.5, 1.0f}, {0.75, 0.5, 0.0f}, {0.75, 0.1, 4.0f}, {0.25, 0.1, 5.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(MeasurePlateFootprint(map.get(), 1.0f, 1.0f, 0.0f, c.u, c.v, 10.0, 0.5), c.expected, 1e-6)
            << c.u << " " << c.v;
}

TEST(PlateMeasureMath, FootprintNeverSamplesOutsideTheMap)
{
    // Under the address sanitizer a read past the picture fails the run; on a uniform map every sample that stays
    // on it gives the same value.
    FreeImagePtr map = Uniform(16, 8, {0.7f, 0.1f, 0.1f});
    // Edges at u and v of 0 and 1, a field of view up to 360 and rolls past a full turn must all
    // read 0.7, the largest channel.
    for (double u : {0.0, 1.0, 0.5})
        for (double v : {0.0, 1.0})
            for (double hfov : {1.0, 90.0, 360.0})
                for (float roll : {0.0f, 45.0f, 90.0f, 180.0f, -270.0f, 1e6f})
                    EXPECT_NEAR(MeasurePlateFootprint(map.get(), 1.0f, 1.0f, roll, u, v, hfov, 2.0), 0.7f, 1e-6)
                        << u << " " << v << " " << hfov << " " << roll;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(std::isfinite(MeasurePlateFootprint(map.get(), 1.0f, 1.0f, 0.0f, nan, nan, nan, nan)));
}

TEST(PlateMeasureMath, ViewAspectIsHeightOverWidthOnceTheWidthIsKnown)
{
    struct Case
    {
        int width, height;
        double aspect;
    };
    // A width of 0 or less gives 0.5 instead of a division. Otherwise the result is height over
    // width, so 2000x1000 gives 0.5 and 1x0 gives 0.
    const Case cases[] = {{0, 100, 0.5}, {-3, 100, 0.5}, {1, 0, 0.0}, {2000, 1000, 0.5}, {1000, 2000, 2.0}};
    for (const Case& c : cases)
        EXPECT_EQ(PlateViewAspect(c.width, c.height), c.aspect) << c.width << "x" << c.height;
}

TEST(PlateMeasureMath, PlateMeanTakesTheLargestChannelTimesTheFactorThroughTheGamma)
{
    FreeImagePtr plate = Uniform(20, 10, {0.5f, 0.25f, 2.0f});
    struct Case
    {
        double factor, gamma;
        float mean;
    };
    // The power is 1 / gamma, as the footprint's; a gamma of 0 or below raises nothing.
    const Case cases[] = {{1, 1, 2.0f}, {2, 1, 4.0f}, {1, 2, std::sqrt(2.0f)}, {2, 2, 2.0f}, {1, 0, 2.0f}, {1, -2, 2.0f}};
    // The case {2, 2} shows that the factor applies before the power: (2 * 2)^(1/2) = 2, where
    // sqrt(2) * 2 would be 2.83.
    for (const Case& c : cases)
    {
        const std::optional<float> mean = PlateMean(plate.get(), c.factor, c.gamma);
        ASSERT_TRUE(mean) << c.factor << " " << c.gamma;
        EXPECT_NEAR(*mean, c.mean, 1e-6) << c.factor << " " << c.gamma;
    }
    // An 8-bit plate counts its bytes as 0..1.
    FreeImagePtr bytes(FreeImage_Allocate(4, 4, 24));
    // Each 4-pixel, 24-bit row holds 12 bytes, and every third byte (one channel of each pixel) is
    // 255, so the largest channel reads 255 / 255 = 1.
    for (int y = 0; y < 4; ++y)
    {
        BYTE* line = FreeImage_GetScanLine(bytes.get(), y);
        for (int x = 0; x < 12; ++x)
            line[x] = x % 3 == 0 ? 255 : 0;
    }
    ASSERT_TRUE(PlateMean(bytes.get(), 1.0, 1.0));
    EXPECT_NEAR(*PlateMean(bytes.get(), 1.0, 1.0), 1.0f, 1e-6);
    EXPECT_FALSE(PlateMean(nullptr, 1.0, 1.0));
}

TEST(PlateMeasureMath, PlateMeanIsExactOnLargePlatesAndTheSameForAnyThreadCount)
{
    // A single-precision sum of two million tenths is off by whole percents; this one is not.
    FreeImagePtr plate = MakeFloatImage(2048, 1024, [](int x, int y) {
        // The second channel peaks at 16 / 170 = 0.094, below the first channel's 0.1, so every
        // pixel's largest channel is 0.1 and the exact mean is 0.1.
        return FloatPixel{0.1f, static_cast<float>((x * 7 + y * 13) % 17) / 170.0f, 0.0f};
    });
    SetParallelThreadCount(1);
    const std::optional<float> one = PlateMean(plate.get(), 1.0, 1.0);
    SetParallelThreadCount(5);
    const std::optional<float> five = PlateMean(plate.get(), 1.0, 1.0);
    // The count goes back to 0 before the ASSERT below can end the test early.
    SetParallelThreadCount(0);
    ASSERT_TRUE(one && five);
    EXPECT_EQ(*one, *five);
    FreeImagePtr tenths = Uniform(2048, 1024, {0.1f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(*PlateMean(tenths.get(), 1.0, 1.0), 0.1f);
}

TEST(PlateMeasureMath, RatioNeedsTwoBrightnessesAndAFiniteQuotient)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float numerator, divisor;
        std::optional<float> ratio;
    };
    // In float, 1e30 / 1e-30 = 1e60 overflows and 1e-30 / 1e30 = 1e-60 falls below the smallest
    // float, so neither quotient is accepted; a zero on either side, a negative divisor or a NaN
    // also gives none.
    const Case cases[] = {
        {2.0f, 4.0f, 0.5f},        {3.0f, 1.0f, 3.0f},   {1.0f, 0.0f, std::nullopt}, {0.0f, 1.0f, std::nullopt},
        {1.0f, -1.0f, std::nullopt}, {nan, 1.0f, std::nullopt}, {1e30f, 1e-30f, std::nullopt},
        {1e-30f, 1e30f, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BrightnessRatio(c.numerator, c.divisor), c.ratio) << c.numerator << " / " << c.divisor;
}

}  // namespace
