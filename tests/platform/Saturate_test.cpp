/*
 * Checks the saturating conversions: inputs beyond the range clamp to its ends, NaN gives zero,
 * and values inside the range are truncated toward zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/Saturate.h"

namespace {

TEST(Saturate, ByteConversionIsDefinedForEveryFloat)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float in;
        int out;
    } cases[] = {{0.0f, 0},   {254.9f, 254}, {255.0f, 255},  {1e30f, 255}, {inf, 255},
                 {-0.5f, 0},  {-inf, 0},     {std::nanf(""), 0}, {127.99f, 127}};
    for (const auto& c : cases)
        EXPECT_EQ(SaturateToByte(c.in), c.out) << c.in;
}

TEST(Saturate, IntConversionClampsAndTruncates)
{
    EXPECT_EQ(SaturateToInt(1e99), std::numeric_limits<int>::max());
    EXPECT_EQ(SaturateToInt(-1e99), std::numeric_limits<int>::min());
    EXPECT_EQ(SaturateToInt(std::nan("")), 0);
    // Truncation goes toward zero, so -2.7 gives -2 rather than -3.
    EXPECT_EQ(SaturateToInt(-2.7), -2);
    // Given bounds replace the int limits, so 300.0 stops at 255.
    EXPECT_EQ(SaturateToInt(300.0, 0, 255), 255);
    EXPECT_EQ(SaturateToInt(-3.0, 0, 255), 0);
}

}  // namespace
