#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "lights/LightPickMath.h"
#include "lights/LightShiftRules.h"
#include "support/TestSupport.h"

namespace {


// A map whose pixel at column c of row r (counted from the top) is (c, r, 1).
FreeImagePtr CoordinateMap(int width, int height)
{
    return MakeFloatImage(width, height, [height](int x, int y) {
        return FloatPixel{static_cast<float>(x), static_cast<float>(height - 1 - y), 1.0f};
    });
}

}  // namespace

TEST(LightPickMath, IntensityAndColourRule)
{
    struct Case
    {
        const char* what;
        PickedColour picked;
        bool alt;
        PickTone tone;
        double intensity;
        bool colourChanged;
        int r, g, b;
    };
    const float root = powf(4.0f, static_cast<float>(1.0 / 2.2f));  // the gamma is held in single precision
    const Case cases[] = {
        {"dim pixel, gamma 2.2", {0.5f, 0.2f, 0.1f}, false, {2.2f, 1.0f}, 1.0, true, 127, 51, 25},
        {"bright pixel, gamma 0", {4.0f, 2.0f, 1.0f}, false, {0.0f, 1.0f}, 4.0, true, 255, 127, 63},
        {"bright pixel, gamma 2.2", {4.0f, 2.0f, 1.0f}, false, {2.2f, 1.0f}, root, true, 255, 127, 63},
        {"multiply applies after the power", {4.0f, 2.0f, 1.0f}, false, {2.2f, 3.0f}, root * 3.0f, true, 255, 127,
         63},
        {"Alt keeps the colour", {4.0f, 2.0f, 1.0f}, true, {2.2f, 1.0f}, root, false, 0, 0, 0},
        {"the largest channel may be green", {0.5f, 2.0f, 1.0f}, false, {0.0f, 1.0f}, 2.0, true, 63, 255, 127},
        {"reflection divides by mean / 100", {4.0f, 2.0f, 1.0f}, false, {1.0f, 1.0f, true, 200.0f}, 2.0, true, 255,
         127, 63},
        {"a black reflection map is not divided by", {4.0f, 2.0f, 1.0f}, false, {1.0f, 1.0f, true, 0.0f}, 4.0, true,
         255, 127, 63},
        {"a mean that is no number is not divided by", {4.0f, 2.0f, 1.0f}, false, {1.0f, 1.0f, true, kNaN}, 4.0,
         true, 255, 127, 63},
        {"the environment ignores the mean", {4.0f, 2.0f, 1.0f}, false, {1.0f, 1.0f, false, 200.0f}, 4.0, true, 255,
         127, 63},
        {"NaN and infinite channels count as 0", {kNaN, kInf, -kInf}, false, {0.0f, 1.0f}, 1.0, true, 0, 0, 0},
        {"a negative channel gives byte 0", {2.0f, -3.0f, 0.5f}, false, {0.0f, 1.0f}, 2.0, true, 255, 0, 63},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const PickedLight light = PickLightRule(c.picked, c.alt, c.tone);
        EXPECT_TRUE(std::isfinite(light.intensity));
        EXPECT_DOUBLE_EQ(light.intensity, c.intensity);
        EXPECT_EQ(light.colourChanged, c.colourChanged);
        if (c.colourChanged)
        {
            EXPECT_EQ(light.colour.red, c.r);
            EXPECT_EQ(light.colour.green, c.g);
            EXPECT_EQ(light.colour.blue, c.b);
        }
    }
    EXPECT_NEAR(root, 1.878, 0.001);
}

TEST(LightPickMath, APlaceAHairShortOfAPixelEdgeIsOnIt)
{
    struct Case
    {
        double fraction;
        int size, pixel;
    };
    const Case cases[] = {
        {0.0, 10, 0},         {0.55, 10, 5},      {0.3 - 1e-12, 10, 3}, {0.3 - 0.00005, 10, 3},
        {0.3 - 0.002, 10, 2}, {0.999999, 10, 9}, {1.0, 10, 9},         {-0.5, 10, 0},
        {static_cast<float>(123.0 / 8192), 8192, 123},  // through single precision
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapPixelAt(c.fraction, c.size), c.pixel) << c.fraction;
}

TEST(LightPickMath, EnvironmentPickReadsOnePixelCountedFromTheTop)
{
    const FreeImagePtr image = CoordinateMap(10, 5);
    const FloatMapRows map = FloatMapRowsOf(image.get());
    struct Case
    {
        double fu, fv;
        float column, row;
    };
    const Case cases[] = {
        {0.0, 0.0, 0, 0},
        {0.55, 0.45, 5, 2},
        {ViewToMap({0.05, 0.0}, {0.1f, 0.0}).u, 0.0, 9, 0},  // the shift sends the light near the right edge
        {1.0, 1.0, 9, 4},                             // rounded to 1: the last column and row
        {std::nan(""), 0.5, 0, 2},
    };
    for (const Case& c : cases)
    {
        const PickedColour p = PickEnvironmentPixel(map, c.fu, c.fv);
        EXPECT_EQ(p.r, c.column) << c.fu;
        EXPECT_EQ(p.g, c.row) << c.fv;
    }
}

TEST(LightPickMath, ReflectionPickAveragesThePixelsInsideTheMap)
{
    // Red: the column, green: the scan line (0 at the bottom), blue: 1 everywhere but NaN at one pixel.
    FreeImagePtr image = MakeFloatImage(5, 5, [](int x, int y) {
        return FloatPixel{static_cast<float>(x), static_cast<float>(y), 1.0f};
    });
    const FloatMapRows map = FloatMapRowsOf(image.get());

    // The top left-hand corner: scan lines 3 and 4, columns 0 and 1.
    PickedColour corner = PickReflectionMean(map, 0.0, 0.0);
    EXPECT_FLOAT_EQ(corner.r, 0.5f);
    EXPECT_FLOAT_EQ(corner.g, 3.5f);
    EXPECT_FLOAT_EQ(corner.b, 1.0f);

    // The middle: nine pixels around scan line 1, column 2.
    PickedColour middle = PickReflectionMean(map, 0.5, 0.5);
    EXPECT_FLOAT_EQ(middle.r, 2.0f);
    EXPECT_FLOAT_EQ(middle.g, 1.0f);

    // A pixel that is no number counts as black but is still counted.
    reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(image.get(), 1))[2].blue = kNaN;
    middle = PickReflectionMean(map, 0.5, 0.5);
    EXPECT_FLOAT_EQ(middle.b, 8.0f / 9.0f);

    // The bottom right-hand corner (fu and fv rounded to 1).
    const PickedColour last = PickReflectionMean(map, 1.0, 1.0);
    EXPECT_FLOAT_EQ(last.r, 4.0f);
    EXPECT_FLOAT_EQ(last.g, 0.0f);

    EXPECT_FLOAT_EQ(PickReflectionMean(FloatMapRows{}, 0.5, 0.5).r, 0.0f);
}
