// The power-of-two squares the OpenGL views take as textures.
#include <gtest/gtest.h>

#include "imaging/SquareTexture.h"
#include "support/TestSupport.h"

// Each case expects the largest power of two strictly below the longer side, held within [minimum,
// maximum]: 4096 gives 2048 while 4097 gives 4096, 200 and even 0 rise to the minimum 128, and
// 100000 falls to the world map's maximum 2048.
TEST(SquareTexture, PowerOfTwoBelowTheLongerSide)
{
    struct Case
    {
        int longest, minimum, maximum, side;
    };
    const Case cases[] = {
        // The object preview's range.
        {8000, 128, 4096, 4096}, {4097, 128, 4096, 4096}, {4096, 128, 4096, 2048}, {3000, 128, 4096, 2048},
        {1024, 128, 4096, 512},  {600, 128, 4096, 512},   {256, 128, 4096, 128},   {200, 128, 4096, 128},
        {0, 128, 4096, 128},
        // The world map's.
        {2048, 128, 2048, 1024}, {2049, 128, 2048, 2048}, {200, 128, 2048, 128},   {100000, 128, 2048, 2048},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PowerOfTwoBelow(c.longest, c.minimum, c.maximum), c.side) << c.longest << " " << c.maximum;
}

TEST(SquareTexture, FitGivesAFloatSquareOfThatSide)
{
    // An 8-bit picture, wider than high: squeezed, not cropped, and made float.
    FreeImagePtr picture(FreeImage_Allocate(600, 300, 24));
    for (int y = 0; y < 300; ++y)
    {
        BYTE* row = FreeImage_GetScanLine(picture.get(), y);
        for (int x = 0; x < 600; ++x)
        {
            // Left half pure red, right half pure blue: column 10 of the square must be red and
            // column 500 blue, which holds only if the whole width was scaled into the square.
            row[3 * x + FI_RGBA_RED] = x < 300 ? 255 : 0;
            row[3 * x + FI_RGBA_GREEN] = 0;
            row[3 * x + FI_RGBA_BLUE] = x < 300 ? 0 : 255;
        }
    }
    FreeImagePtr square = FitToPowerOfTwoSquare(picture.get(), 128, 4096);
    ASSERT_TRUE(square);
    EXPECT_EQ(FreeImage_GetImageType(square.get()), FIT_RGBF);
    EXPECT_EQ(FreeImage_GetWidth(square.get()), 512u);
    EXPECT_EQ(FreeImage_GetHeight(square.get()), 512u);
    EXPECT_NEAR(GetFloatPixel(square.get(), 10, 100).r, 1.0f, 1e-3);
    EXPECT_NEAR(GetFloatPixel(square.get(), 500, 100).b, 1.0f, 1e-3);
    // Float input keeps values above 1.
    FreeImagePtr bright = MakeFloatImage(300, 100, [](int, int) { return FloatPixel{4.0f, 2.0f, 0.5f}; });
    // A longer side of 300 gives 256; a red of 4 coming back shows the float values were not
    // limited to 1.
    FreeImagePtr fitted = FitToPowerOfTwoSquare(bright.get(), 128, 4096);
    ASSERT_TRUE(fitted);
    EXPECT_EQ(FreeImage_GetWidth(fitted.get()), 256u);
    EXPECT_NEAR(GetFloatPixel(fitted.get(), 100, 100).r, 4.0f, 1e-4);
    // A null picture gives no square.
    EXPECT_FALSE(FitToPowerOfTwoSquare(nullptr, 128, 4096));
}
