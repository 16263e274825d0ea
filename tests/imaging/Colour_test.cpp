/*
 * Tests the RGB/HSV conversions: fixed RGB-to-HSV cases, HSV-to-RGB round trips over inputs that
 * include channels above 1, exact agreement between hue 0 and hue 1, and that out-of-range hues
 * leave the outputs untouched.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "imaging/Colour.h"

namespace {

TEST(Colour, RgbToHsv)
{
    struct Case
    {
        float r, g, b, h, s, v;
    };
    const Case cases[] = {
        {0.5f, 0.5f, 0.5f, 0, 0, 0.5f},
        {0, 0, 0, 0, 0, 0},
        {2, 1, 0.5f, 1.0f / 18, 0.75f, 2},
        {0, 1, 0, 1.0f / 3, 1, 1},
        {0, 0, 1, 2.0f / 3, 1, 1},
        {1, 0, 1, 5.0f / 6, 1, 1},  // red the largest and blue above green: the hue wraps below 0 to 5/6
    };
    for (const Case& c : cases)
    {
        // No expected value is -1, so an output the call never writes fails the check.
        float h = -1, s = -1, v = -1;
        RgbToHsv(c.r, c.g, c.b, h, s, v);
        EXPECT_FLOAT_EQ(h, c.h) << c.r << ", " << c.g << ", " << c.b;
        EXPECT_FLOAT_EQ(s, c.s) << c.r << ", " << c.g << ", " << c.b;
        EXPECT_FLOAT_EQ(v, c.v) << c.r << ", " << c.g << ", " << c.b;
    }
}

TEST(Colour, HsvToRgbRoundTripsAndAFullTurnIsNoTurn)
{
    for (float r : {0.0f, 0.3f, 1.0f, 2.5f})
        for (float g : {0.0f, 0.6f, 1.0f})
            for (float b : {0.1f, 0.9f, 3.0f})
            {
                float h, s, v;
                RgbToHsv(r, g, b, h, s, v);
                float r2 = -1, g2 = -1, b2 = -1;
                HsvToRgb(h, s, v, r2, g2, b2);
                // The tolerance grows with the channel, so inputs up to 3 get a looser bound than
                // those near 0.
                EXPECT_NEAR(r2, r, 1e-5f * (1 + r)) << r << ", " << g << ", " << b;
                EXPECT_NEAR(g2, g, 1e-5f * (1 + g)) << r << ", " << g << ", " << b;
                EXPECT_NEAR(b2, b, 1e-5f * (1 + b)) << r << ", " << g << ", " << b;
            }

    float r0, g0, b0, r1, g1, b1;
    HsvToRgb(0.0f, 0.5f, 0.8f, r0, g0, b0);
    HsvToRgb(1.0f, 0.5f, 0.8f, r1, g1, b1);
    // Exact equality, so hue 1.0 is accepted as an input rather than rejected as outside the turn.
    EXPECT_EQ(r1, r0);
    EXPECT_EQ(g1, g0);
    EXPECT_EQ(b1, b0);

    float r = 1, g = 1, b = 1;
    HsvToRgb(0.25f, 0.0f, 0.4f, r, g, b);  // no saturation: grey of the value, whatever the hue
    EXPECT_EQ(r, 0.4f);
    EXPECT_EQ(b, 0.4f);
}

TEST(Colour, HueOutsideATurnWritesNothing)
{
    for (float h : {1.2f, -0.1f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        // These sentinels survive only if the call writes nothing for a hue above 1, below 0, NaN
        // or infinite.
        float r = 7, g = 8, b = 9;
        HsvToRgb(h, 0.5f, 1.0f, r, g, b);
        EXPECT_EQ(r, 7.0f) << h;
        EXPECT_EQ(g, 8.0f) << h;
        EXPECT_EQ(b, 9.0f) << h;
    }
}

}  // namespace
