/*
 * Checks the page-operation rules: the short step texts built from numbers, the size a preset
 * takes from a reference image, the source pixel beneath a click on a shown image, and the hue and
 * saturation transfer from a background into a float source. The transfer tests build their own
 * images. BytePicture fills a 24-bit picture with one colour, and HsvOf splits a float pixel into
 * hue, saturation and value so each can be compared alone. Every test that touches images calls
 * InitImageLibrary first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "imaging/Colour.h"
#include "imaging/ImageFile.h"
#include "imaging/ToneOperators.h"
#include "makeset/MakeSetTestSupport.h"
#include "makeset/PageOperationRules.h"

namespace {

using makeset::SameImage;

// Each number is cut toward zero, so 30.5 gives 30, 1.99 gives 1 and -2.5 gives -2. NaN gives 0,
// and 1e300 stops at the int maximum 2147483647.
TEST(PageOperationRules, StepTextsTruncateTheirNumbers)
{
    EXPECT_EQ(ScaleStepText(512, 256), "-S 512 256");
    EXPECT_EQ(ReprojectStepText(0, 4), "-P 0 4");
    EXPECT_EQ(BlurStepText(30.5, 2), "-B 30 2");
    EXPECT_EQ(BlurStepText(-0.9, 0), "-B 0 0");
    EXPECT_EQ(BlurStepText(1e300, 1), "-B 2147483647 1");
    EXPECT_EQ(ToneStepText(4, 1.99, -2.5), "-T 4 1 -2");
    EXPECT_EQ(ToneStepText(1, std::nan(""), 0.0), "-T 1 0 0");
}

TEST(PageOperationRules, PresetsFillTheFieldsFromTheReference)
{
    struct Case
    {
        int preset;
        PixelSize reference;
        int width, height;
    };
    // Presets 1 to 5 divide the reference by 1, 2, 4, 8 and 16, so 4000x2000 gives 250x125 at
    // preset 5. Presets 6 to 11 are fixed sizes whatever the reference. Fractions round down but
    // stop at 1: preset 3 on 4001x7 gives 1000x1.
    const Case cases[] = {
        {1, {4000, 2000}, 4000, 2000}, {2, {4000, 2000}, 2000, 1000}, {3, {4000, 2000}, 1000, 500},
        {4, {4000, 2000}, 500, 250},   {5, {4000, 2000}, 250, 125},   {6, {10, 5}, 4096, 2048},
        {7, {10, 5}, 2048, 1024},      {8, {10, 5}, 1024, 512},       {9, {10, 5}, 512, 256},
        {10, {10, 5}, 360, 180},       {11, {10, 5}, 256, 128},
        // A fraction of a small reference is never 0.
        {5, {10, 5}, 1, 1},            {2, {1, 1}, 1, 1},             {3, {4001, 7}, 1000, 1},
    };
    for (const Case& c : cases)
    {
        const std::optional<PixelSize> size = PresetSize(c.preset, c.reference);
        ASSERT_TRUE(size) << c.preset;
        EXPECT_EQ(size->width, c.width) << c.preset;
        EXPECT_EQ(size->height, c.height) << c.preset;
    }
    // Presets outside 1 to 11 give no size.
    EXPECT_FALSE(PresetSize(0, {100, 50}));
    EXPECT_FALSE(PresetSize(12, {100, 50}));
}

TEST(PageOperationRules, AClickFindsTheSourcePixelBeneathIt)
{
    struct Case
    {
        double x, y;
        PixelSize shown, source;
        bool found;
        int ix, iy;
    };
    // The source is 8 times the shown size, so (250, 125) lands on (2000, 1000) and (499.9, 249.9)
    // on (3999, 1999). Points on or past the far edge, negative points, and an empty shown or
    // source size give nothing.
    const Case cases[] = {
        {250.0, 125.0, {500, 250}, {4000, 2000}, true, 2000, 1000},
        {0.0, 0.0, {500, 250}, {4000, 2000}, true, 0, 0},
        {499.9, 249.9, {500, 250}, {4000, 2000}, true, 3999, 1999},
        {500.0, 10.0, {500, 250}, {4000, 2000}, false, 0, 0},
        {10.0, 250.0, {500, 250}, {4000, 2000}, false, 0, 0},
        {10.0, 10.0, {0, 250}, {4000, 2000}, false, 0, 0},
        {10.0, 10.0, {500, 250}, {0, 0}, false, 0, 0},
        {-3.0, 10.0, {500, 250}, {4000, 2000}, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        const std::optional<CropPixel> pixel = CropPixelAt(c.x, c.y, c.shown, c.source);
        ASSERT_EQ(pixel.has_value(), c.found) << c.x << "," << c.y;
        if (!pixel)
            continue;
        EXPECT_EQ(pixel->x, c.ix);
        EXPECT_EQ(pixel->y, c.iy);
        // The scale is shown width over source width, here 500 / 4000 = 0.125.
        EXPECT_DOUBLE_EQ(pixel->scaleX, static_cast<double>(c.shown.width) / c.source.width);
    }
}

// A 24-bit picture whose pixel (x, y) is the given colour.
FreeImagePtr BytePicture(int width, int height, BYTE r, BYTE g, BYTE b)
{
    FreeImagePtr image(FreeImage_Allocate(width, height, 24));
    for (int y = 0; y < height; ++y)
    {
        BYTE* row = FreeImage_GetScanLine(image.get(), y);
        for (int x = 0; x < width; ++x, row += 3)
        {
            row[FI_RGBA_RED] = r;
            row[FI_RGBA_GREEN] = g;
            row[FI_RGBA_BLUE] = b;
        }
    }
    return image;
}

struct Hsv
{
    float h, s, v;
};
Hsv HsvOf(FloatPixel p)
{
    Hsv hsv{};
    RgbToHsv(p.r, p.g, p.b, hsv.h, hsv.s, hsv.v);
    return hsv;
}

TEST(PageOperationRules, TheTransferKeepsTheSourcesBrightnessAndTakesWhatTheSwitchesSay)
{
    InitImageLibrary();
    const FloatPixel sourceColour{0.2f, 0.4f, 3.0f};
    FreeImagePtr background = BytePicture(6, 3, 200, 40, 10);
    // The background's expected colour is each 8-bit channel raised to the gamma of 2.0 passed to
    // the transfer. Only hue and saturation are compared against it, and neither changes with an
    // overall scale, so the raw 0 to 255 range is enough.
    const Hsv backgroundHsv = HsvOf(FloatPixel{std::pow(200.0f, 2.0f), std::pow(40.0f, 2.0f), std::pow(10.0f, 2.0f)});
    const Hsv sourceHsv = HsvOf(sourceColour);
    // In all four switch settings the value stays the source's, and hue and saturation each come
    // from the background only when their switch is on.
    for (bool hue : {false, true})
        for (bool saturation : {false, true})
        {
            // A fresh source each round, since the transfer changes the image it is handed.
            FreeImagePtr source = MakeFloatImage(6, 3, [&](int, int) { return sourceColour; });
            ASSERT_TRUE(TransferHueSaturation(source, background.get(), 2.0, hue, saturation));
            const Hsv result = HsvOf(GetFloatPixel(source.get(), 3, 1));
            EXPECT_NEAR(result.v, sourceHsv.v, 1e-5);
            EXPECT_NEAR(result.h, hue ? backgroundHsv.h : sourceHsv.h, 1e-3) << hue << saturation;
            EXPECT_NEAR(result.s, saturation ? backgroundHsv.s : sourceHsv.s, 1e-4) << hue << saturation;
        }
}

TEST(PageOperationRules, TheTransferChangesOnlyWhatBothImagesCover)
{
    InitImageLibrary();
    FreeImagePtr source = makeset::Panorama(10, 5);
    FreeImagePtr before(FreeImage_Clone(source.get()));
    FreeImagePtr background = BytePicture(10, 3, 250, 20, 20);
    ASSERT_TRUE(TransferHueSaturation(source, background.get(), 1.0, true, true));
    for (int y = 0; y < 5; ++y)
    {
        const bool same = std::memcmp(FreeImage_GetScanLine(source.get(), y), FreeImage_GetScanLine(before.get(), y),
                                      10 * sizeof(FIRGBF)) == 0;
        // The background is 10x3 against a 10x5 source, so only scanlines 0 to 2 may differ. Rows
        // 3 and 4 must stay byte for byte as they were.
        EXPECT_EQ(same, y >= 3) << "scanline " << y;
    }

    // Neither side shared: nothing runs.
    FreeImagePtr other = BytePicture(9, 4, 1, 2, 3);
    // A clone of the saved copy, so the check below compares against the image as it was before
    // any transfer.
    FreeImagePtr untouched(FreeImage_Clone(before.get()));
    EXPECT_FALSE(TransferHueSaturation(untouched, other.get(), 1.0, true, true));
    EXPECT_TRUE(SameImage(untouched.get(), before.get()));
}

TEST(PageOperationRules, TheTransferReadsAFloatBackgroundAndAnAlphaSourceAndTakesGammaZeroAsOne)
{
    InitImageLibrary();
    FreeImagePtr floatBackground = MakeFloatImage(4, 2, [](int, int) { return FloatPixel{0.8f, 0.1f, 0.1f}; });
    // What ToneMapStraight makes of the float background, the form the transfer is expected to
    // read a float background in.
    FreeImagePtr asBytes = ToneMapStraight(floatBackground.get(), 1.0f, 0.0f, 0, 1.0f);
    FreeImagePtr rgbaf(FreeImage_AllocateT(FIT_RGBAF, 4, 2));
    for (int y = 0; y < 2; ++y)
    {
        auto* row = reinterpret_cast<FIRGBAF*>(FreeImage_GetScanLine(rgbaf.get(), y));
        for (int x = 0; x < 4; ++x)
            row[x] = FIRGBAF{0.1f, 0.5f, 0.2f, 0.3f};
    }
    FreeImagePtr fromFloat(FreeImage_Clone(rgbaf.get()));
    ASSERT_TRUE(TransferHueSaturation(fromFloat, floatBackground.get(), 0.0, true, true));
    EXPECT_EQ(FreeImage_GetImageType(fromFloat.get()), FIT_RGBF) << "alpha dropped";
    FreeImagePtr fromBytes(FreeImage_Clone(rgbaf.get()));
    ASSERT_TRUE(TransferHueSaturation(fromBytes, asBytes.get(), 1.0, true, true));
    EXPECT_TRUE(SameImage(fromFloat.get(), fromBytes.get()))
        << "a float background reads as its straight 8-bit form; gamma 0 acts as 1";
    const Hsv result = HsvOf(GetFloatPixel(fromFloat.get(), 1, 1));
    // The source pixel is (0.1, 0.5, 0.2), and its value is the largest channel, 0.5, which the
    // transfer keeps.
    EXPECT_NEAR(result.v, 0.5f, 1e-5);
}

}  // namespace
