/*
 * Checks that FreeImageToBitmap turns a float panorama into a wxBitmap at a size set by its two
 * size arguments, and that a null image leaves the target bitmap untouched.
 */
#include <gtest/gtest.h>

#include "skin/DisplayBitmapWx.h"
#include "support/TestSupport.h"

TEST(FreeImageToBitmap, MakesTheRequestedBitmapOrLeavesTheOldOne)
{
    const FreeImagePtr panorama = MakeFloatImage(2000, 1000, [](int x, int) {
        return FloatPixel{x < 1000 ? 1.0f : 0.0f, 0.0f, 0.0f};
    });
    wxBitmap bitmap;
    ASSERT_TRUE(FreeImageToBitmap(panorama.get(), bitmap, 0, 0));
    ASSERT_TRUE(bitmap.IsOk());
    // With 0, 0 the 2000 x 1000 image comes out at 500 x 250, a quarter per side, so its red left
    // half covers x below 250.
    EXPECT_EQ(bitmap.GetWidth(), 500);
    EXPECT_EQ(bitmap.GetHeight(), 250);
    const wxImage image = bitmap.ConvertToImage();
    EXPECT_EQ(image.GetRed(10, 10), 255);
    EXPECT_EQ(image.GetRed(490, 10), 0);

    ASSERT_TRUE(FreeImageToBitmap(panorama.get(), bitmap, -1, -1));
    EXPECT_EQ(bitmap.GetWidth(), 50);

    const wxBitmap kept = bitmap;
    EXPECT_FALSE(FreeImageToBitmap(nullptr, bitmap, 0, 0));
    EXPECT_TRUE(bitmap.IsSameAs(kept));
}
