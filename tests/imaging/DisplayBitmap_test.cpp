#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "imaging/DisplayBitmap.h"
#include "support/TestSupport.h"

namespace {


// Colours of the letters in the picture fixtures.
const std::map<char, FloatPixel> kFixtureColours = {
    {'R', {1, 0, 0}}, {'G', {0, 1, 0}}, {'B', {0, 0, 1}}, {'W', {1, 1, 1}}, {'K', {0, 0, 0}},
    {'.', {0.5f, 0.5f, 0.5f}},
    {'h', {2.0f, 0.5f, 0.0f}},   // above 1 saturates
    {'n', {-1.0f, kNaN, 0.25f}}, // negative and not a number become 0
};

// A float image drawn as text, first string the top row of the picture (stored last).
FreeImagePtr Picture(const std::vector<std::string>& rowsFromTop)
{
    const int height = static_cast<int>(rowsFromTop.size());
    return MakeFloatImage(static_cast<int>(rowsFromTop[0].size()), height, [&](int x, int y) {
        return kFixtureColours.at(rowsFromTop[static_cast<size_t>(height - 1 - y)][static_cast<size_t>(x)]);
    });
}

FreeImagePtr Plain(int width, int height, FloatPixel colour = {0.5f, 0.5f, 0.5f})
{
    return MakeFloatImage(width, height, [&](int, int) { return colour; });
}

// Each pixel holds its own picture coordinates: red x, green the row counted from the top.
FreeImagePtr CoordinateImage(int width, int height)
{
    return MakeFloatImage(width, height, [&](int x, int y) {
        return FloatPixel{static_cast<float>(x), static_cast<float>(height - 1 - y), 0.0f};
    });
}

struct Rgb8
{
    int r, g, b;
    bool operator==(const Rgb8& o) const { return r == o.r && g == o.g && b == o.b; }
};

std::ostream& operator<<(std::ostream& out, const Rgb8& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

Rgb8 DisplayPixel(const DisplayPixels& pixels, int x, int yFromTop)
{
    const std::uint8_t* p = pixels.rgb.data() + (static_cast<size_t>(yFromTop) * pixels.width + x) * 3;
    return {p[0], p[1], p[2]};
}

}  // namespace

TEST(DisplayBitmap, SizeRules)
{
    struct Case
    {
        int imageWidth, imageHeight, width, height, expectedWidth, expectedHeight;
    };
    const Case cases[] = {
        {2000, 1000, 0, 0, 500, 250},    // panorama fitted
        {1000, 1000, 0, 0, 250, 250},    // square limited by the height
        {400, 200, 0, 0, 400, 200},      // small: never enlarged
        {600, 100, 500, 0, 500, 83},     // one side 0 is a fit request too
        {2000, 1000, 128, 128, 128, 128}, // exact, whatever the shape
        {300, 900, 128, 128, 128, 128},
        {5000, 5, 0, 0, 500, 1},         // the short side never rounds to 0
        {5, 5000, 0, 0, 1, 250},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.imageWidth << "x" << c.imageHeight << " as " << c.width << "x"
                                        << c.height);
        const PixelSize size = DisplaySize(c.imageWidth, c.imageHeight, c.width, c.height);
        EXPECT_EQ(size.width, c.expectedWidth);
        EXPECT_EQ(size.height, c.expectedHeight);
        // The pixels really come out at that size.
        const FreeImagePtr image = Plain(c.imageWidth, c.imageHeight);
        const DisplayPixels pixels = MakeDisplayPixels(image.get(), c.width, c.height);
        ASSERT_TRUE(pixels.IsOk());
        EXPECT_EQ(pixels.width, c.expectedWidth);
        EXPECT_EQ(pixels.height, c.expectedHeight);
        EXPECT_EQ(pixels.rgb.size(), static_cast<size_t>(c.expectedWidth) * c.expectedHeight * 3);
    }
}

TEST(DisplayBitmap, ThumbnailHasALongerSideOf50ForEveryImageKind)
{
    // A float image cannot be converted to 24 bits directly; its thumbnail must still come out, with its
    // colours (0.5 -> 127).
    const FreeImagePtr floats = Plain(200, 100);
    const DisplayPixels fromFloats = MakeDisplayPixels(floats.get(), -1, -1);
    ASSERT_TRUE(fromFloats.IsOk());
    EXPECT_EQ(fromFloats.width, 50);
    EXPECT_EQ(fromFloats.height, 25);
    EXPECT_EQ(DisplayPixel(fromFloats, 10, 10), (Rgb8{127, 127, 127}));

    FreeImagePtr bytes(FreeImage_Allocate(100, 300, 24));
    const DisplayPixels fromBytes = MakeDisplayPixels(bytes.get(), -1, -1);
    ASSERT_TRUE(fromBytes.IsOk());
    EXPECT_EQ(fromBytes.height, 50);

    // Already smaller than a thumbnail: the library keeps it as it is, which must still become bytes.
    const FreeImagePtr tiny = Plain(8, 4);
    const DisplayPixels fromTiny = MakeDisplayPixels(tiny.get(), -1, -1);
    ASSERT_TRUE(fromTiny.IsOk());
    EXPECT_EQ(fromTiny.width, 8);
    EXPECT_EQ(fromTiny.height, 4);
}

TEST(DisplayBitmap, BytesSaturateAndRowsRunFromTheTop)
{
    const FreeImagePtr image = Picture({
        "hn",
        "RG",
        "BW",
    });
    for (const PixelSize request : {PixelSize{0, 0}, PixelSize{2, 3}})
    {
        const DisplayPixels pixels = MakeDisplayPixels(image.get(), request.width, request.height);
        ASSERT_EQ(pixels.width, 2);
        ASSERT_EQ(pixels.height, 3);
        EXPECT_EQ(DisplayPixel(pixels, 0, 0), (Rgb8{255, 127, 0}));
        EXPECT_EQ(DisplayPixel(pixels, 1, 0), (Rgb8{0, 0, 63}));
        EXPECT_EQ(DisplayPixel(pixels, 0, 1), (Rgb8{255, 0, 0}));
        EXPECT_EQ(DisplayPixel(pixels, 1, 1), (Rgb8{0, 255, 0}));
        EXPECT_EQ(DisplayPixel(pixels, 0, 2), (Rgb8{0, 0, 255}));
        EXPECT_EQ(DisplayPixel(pixels, 1, 2), (Rgb8{255, 255, 255}));
    }
}

TEST(DisplayBitmap, NoImageOrAnImpossibleSizeGivesNothing)
{
    EXPECT_FALSE(MakeDisplayPixels(nullptr, 0, 0).IsOk());
    const FreeImagePtr image = Plain(4, 4);
    EXPECT_FALSE(MakeDisplayPixels(image.get(), -5, 10).IsOk());
    EXPECT_FALSE(MakeSquareThumbnail(nullptr, 128));
    EXPECT_FALSE(MakeSquareThumbnail(image.get(), 0));
    EXPECT_FALSE(CropSquarePatch(nullptr, 0, 0, 128));
    EXPECT_FALSE(CropSquarePatch(image.get(), 0, 0, 0));
}

TEST(SquareThumbnail, WideImageIsCentredOnOpaqueBlack)
{
    // 1.5 must saturate, not wrap around to a dark byte.
    const FreeImagePtr image = Plain(400, 200, {0.5f, 0.25f, 1.5f});
    const FreeImagePtr square = MakeSquareThumbnail(image.get(), 128);
    ASSERT_TRUE(square);
    ASSERT_EQ(FreeImage_GetWidth(square.get()), 128u);
    ASSERT_EQ(FreeImage_GetHeight(square.get()), 128u);
    ASSERT_EQ(FreeImage_GetBPP(square.get()), 32u);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
        {
            const BytePixel p = GetBytePixel(square.get(), x, y);
            ASSERT_EQ(p.a, 255) << x << "," << y;
            const bool inPicture = y >= 32 && y <= 95;
            if (inPicture)
                ASSERT_TRUE(p.r == 127 && p.g == 63 && p.b == 255) << x << "," << y << ": " << p.r << " " << p.g
                                                                  << " " << p.b;
            else
                ASSERT_TRUE(p.r == 0 && p.g == 0 && p.b == 0) << x << "," << y;
        }
}

TEST(CropSquarePatch, CornerStaysInsideThePicture)
{
    struct Case
    {
        int width, height, x, y, expectedX, expectedY;
    };
    const Case cases[] = {
        {1000, 500, 990, 10, 871, 0},    // against the right edge: stops one pixel short of it
        {1000, 500, 500, 250, 436, 186}, // in the middle: centred on the point
        {1000, 500, 10, 499, 0, 371},    // left edge and lower edge
        {128, 128, 100, 100, 0, 0},      // exactly n wide and high: the edge rule would start at -1
        {128, 300, 120, 290, 0, 171},
        {300, 128, 290, 5, 171, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.x << "," << c.y);
        const FreeImagePtr image = CoordinateImage(c.width, c.height);
        const FreeImagePtr patch = CropSquarePatch(image.get(), c.x, c.y, 128);
        ASSERT_TRUE(patch);
        ASSERT_EQ(FreeImage_GetImageType(patch.get()), FIT_RGBF);
        ASSERT_EQ(FreeImage_GetWidth(patch.get()), 128u);
        ASSERT_EQ(FreeImage_GetHeight(patch.get()), 128u);
        // Top left-hand pixel of the patch (stored last) and bottom right-hand one.
        const FloatPixel topLeft = GetFloatPixel(patch.get(), 0, 127);
        EXPECT_EQ(topLeft.r, c.expectedX);
        EXPECT_EQ(topLeft.g, c.expectedY);
        const FloatPixel bottomRight = GetFloatPixel(patch.get(), 127, 0);
        EXPECT_EQ(bottomRight.r, c.expectedX + 127);
        EXPECT_EQ(bottomRight.g, c.expectedY + 127);
    }
}

TEST(CropSquarePatch, PatchStaysUprightWhenEnlarged)
{
    // A 4 x 4 square grown to 128 x 128: each fixture pixel becomes a 32 x 32 block.
    const std::vector<std::string> rows = {
        "RGBW..",
        "KRGB..",
        "WKRG..",
        "BWKR..",
        "......",
    };
    const FreeImagePtr image = Picture(rows);
    const FreeImagePtr patch = CropSquarePatch(image.get(), 2, 2, 4);
    ASSERT_TRUE(patch);
    ASSERT_EQ(FreeImage_GetWidth(patch.get()), 128u);
    ASSERT_EQ(FreeImage_GetHeight(patch.get()), 128u);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            const FloatPixel expected = kFixtureColours.at(rows[static_cast<size_t>(row)][static_cast<size_t>(column)]);
            const FloatPixel got = GetFloatPixel(patch.get(), column * 32 + 16, 127 - (row * 32 + 16));
            EXPECT_NEAR(got.r, expected.r, 1e-5) << row << "," << column;
            EXPECT_NEAR(got.g, expected.g, 1e-5) << row << "," << column;
            EXPECT_NEAR(got.b, expected.b, 1e-5) << row << "," << column;
        }
}

TEST(CropSquarePatch, PictureSmallerThanTheSquareIsTakenWhole)
{
    // Top half red, bottom half blue.
    const FreeImagePtr image = MakeFloatImage(100, 100, [](int, int y) {
        return y >= 50 ? FloatPixel{1, 0, 0} : FloatPixel{0, 0, 1};
    });
    const FreeImagePtr patch = CropSquarePatch(image.get(), 50, 50, 128);
    ASSERT_TRUE(patch);
    ASSERT_EQ(FreeImage_GetImageType(patch.get()), FIT_RGBF);
    ASSERT_EQ(FreeImage_GetWidth(patch.get()), 128u);
    ASSERT_EQ(FreeImage_GetHeight(patch.get()), 128u);
    EXPECT_NEAR(GetFloatPixel(patch.get(), 0, 127).r, 1.0f, 1e-5);
    EXPECT_NEAR(GetFloatPixel(patch.get(), 127, 127).r, 1.0f, 1e-5);
    EXPECT_NEAR(GetFloatPixel(patch.get(), 0, 0).b, 1.0f, 1e-5);
    EXPECT_NEAR(GetFloatPixel(patch.get(), 127, 0).b, 1.0f, 1e-5);
}

// A float picture with alpha smaller than the patch is scaled as it is; its bright values must survive the
// conversion to float RGB that follows.
TEST(CropSquarePatch, SmallFloatPictureWithAlphaKeepsItsBrightValues)
{
    FreeImagePtr image(FreeImage_AllocateT(FIT_RGBAF, 4, 4));
    for (int y = 0; y < 4; ++y)
    {
        auto* row = reinterpret_cast<FIRGBAF*>(FreeImage_GetScanLine(image.get(), y));
        for (int x = 0; x < 4; ++x)
            row[x] = FIRGBAF{40000.0f, 2.0f, 0.5f, 0.25f};
    }
    FreeImagePtr patch = CropSquarePatch(image.get(), 0, 0, 16);
    ASSERT_TRUE(patch);
    ASSERT_EQ(FreeImage_GetImageType(patch.get()), FIT_RGBF);
    const FloatPixel p = GetFloatPixel(patch.get(), kPatchSide / 2, kPatchSide / 2);
    EXPECT_NEAR(p.r, 40000.0f, 1.0f);
    EXPECT_NEAR(p.g, 2.0f, 1e-4f);
    EXPECT_NEAR(p.b, 0.5f, 1e-4f);
}
