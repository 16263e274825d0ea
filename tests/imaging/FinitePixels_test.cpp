#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "imaging/DisplayBitmap.h"
#include "imaging/FilmLut.h"
#include "imaging/FinitePixels.h"
#include "imaging/ToneOperators.h"
#include "platform/ParallelRows.h"
#include "support/TestSupport.h"

namespace {


// Large enough to be shared among threads and to be resampled by every thumbnail; values above 1 give the
// whole-image operators a range to work on.
constexpr int kWidth = 160;
constexpr int kHeight = 120;

FloatPixel Sound(int x, int y)
{
    const unsigned h = (static_cast<unsigned>(x) * 2654435761u) ^ (static_cast<unsigned>(y) * 40503u);
    const float v = static_cast<float>(h % 1000u) / 200.0f;
    return {v, 0.5f * v, 0.1f + 0.2f * v};
}

// The sound image with the damaged pixels of `damaged` (a pixel of NaN, one of +Inf, one of -Inf and one with a
// single NaN channel), or with 0 in their place.
FreeImagePtr TestImage(bool damaged)
{
    return MakeFloatImage(kWidth, kHeight, [damaged](int x, int y) {
        if (x == 3 && y == 4)
            return damaged ? FloatPixel{kNaN, kNaN, kNaN} : FloatPixel{0, 0, 0};
        if (x == 80 && y == 60)
            return damaged ? FloatPixel{kInf, kInf, kInf} : FloatPixel{0, 0, 0};
        if (x == 159 && y == 119)
            return damaged ? FloatPixel{-kInf, -kInf, -kInf} : FloatPixel{0, 0, 0};
        if (x == 40 && y == 100)
        {
            const FloatPixel p = Sound(x, y);
            return FloatPixel{p.r, damaged ? kNaN : 0.0f, p.b};
        }
        return Sound(x, y);
    });
}

std::vector<std::uint8_t> Flatten(const DisplayPixels& pixels)
{
    std::vector<std::uint8_t> bytes = pixels.rgb;
    bytes.push_back(static_cast<std::uint8_t>(pixels.width));
    bytes.push_back(static_cast<std::uint8_t>(pixels.height));
    return bytes;
}

// Every byte of a library image, with its size and depth in front.
std::vector<std::uint8_t> Flatten(FIBITMAP* image)
{
    if (!image)
        return {};
    const unsigned width = FreeImage_GetWidth(image);
    const unsigned height = FreeImage_GetHeight(image);
    const unsigned lineBytes = FreeImage_GetLine(image);
    std::vector<std::uint8_t> bytes;
    bytes.push_back(static_cast<std::uint8_t>(width));
    bytes.push_back(static_cast<std::uint8_t>(height));
    bytes.push_back(static_cast<std::uint8_t>(FreeImage_GetBPP(image)));
    for (unsigned y = 0; y < height; ++y)
    {
        const BYTE* line = FreeImage_GetScanLine(image, static_cast<int>(y));
        bytes.insert(bytes.end(), line, line + lineBytes);
    }
    return bytes;
}

class FinitePixelsTest : public ::testing::Test
{
protected:
    void SetUp() override { FillDefaultFilmLut(); }
    void TearDown() override { SetParallelThreadCount(0); }
};

// Every display, thumbnail and tone path draws a damaged image as it draws the image with 0 in place of the NaN
// and infinite channels, and does so for one thread as for eight.
TEST_F(FinitePixelsTest, NonFiniteChannelsAreDrawnAsZero)
{
    struct Path
    {
        std::string what;
        std::function<std::vector<std::uint8_t>(FIBITMAP*)> draw;
    };
    std::vector<Path> paths = {
        {"thumbnail", [](FIBITMAP* i) { return Flatten(MakeDisplayPixels(i, -1, -1)); }},
        {"fitted preview", [](FIBITMAP* i) { return Flatten(MakeDisplayPixels(i, 0, 0)); }},
        {"resampled preview", [](FIBITMAP* i) { return Flatten(MakeDisplayPixels(i, 37, 23)); }},
        {"icon thumbnail", [](FIBITMAP* i) { return Flatten(IconThumbnailPixels(i)); }},
        {"float preview with gamma", [](FIBITMAP* i) { return Flatten(RenderFloatPreview(i, 2.2f, 1.5f)); }},
        {"square thumbnail", [](FIBITMAP* i) { return Flatten(MakeSquareThumbnail(i, 40).get()); }},
        {"straight with offset", [](FIBITMAP* i) { return Flatten(ToneMapStraight(i, 2, 0.1f, 0, 2.2f).get()); }},
    };
    for (int code = 0; code < kToneOperatorCount; ++code)
        paths.push_back({kToneOperatorNames[code], [code](FIBITMAP* i) {
                             return Flatten(ApplyToneOperator(i, code, code == TONE_DUIKER ? 0.0 : 1.0, 0.0, 2.2).get());
                         }});

    const FreeImagePtr damaged = TestImage(true);
    const FreeImagePtr zeroed = TestImage(false);
    for (const Path& path : paths)
    {
        SCOPED_TRACE(path.what);
        SetParallelThreadCount(1);
        const std::vector<std::uint8_t> expected = path.draw(zeroed.get());
        ASSERT_GT(expected.size(), 3u);
        EXPECT_TRUE(path.draw(damaged.get()) == expected);
        SetParallelThreadCount(8);
        EXPECT_TRUE(path.draw(damaged.get()) == expected);
        EXPECT_TRUE(path.draw(zeroed.get()) == expected);
    }
}

// Grey and RGBA floats are cleaned too, a sound image gives no copy, and the damaged image itself is untouched.
TEST_F(FinitePixelsTest, CopyIsMadeOnlyOfDamagedFloatImages)
{
    const FreeImagePtr sound = TestImage(false);
    EXPECT_FALSE(FiniteCopy(sound.get()));

    const FreeImagePtr damaged = TestImage(true);
    const FreeImagePtr copy = FiniteCopy(damaged.get());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(Flatten(copy.get()) == Flatten(sound.get()));
    EXPECT_TRUE(std::isnan(GetFloatPixel(damaged.get(), 3, 4).r));

    for (const FREE_IMAGE_TYPE type : {FIT_FLOAT, FIT_RGBAF})
    {
        FreeImagePtr image(FreeImage_AllocateT(type, 2, 1));
        auto* values = reinterpret_cast<float*>(FreeImage_GetScanLine(image.get(), 0));
        const int count = type == FIT_FLOAT ? 2 : 8;
        for (int i = 0; i < count; ++i)
            values[i] = 0.5f;
        values[count - 1] = -kInf;
        const FreeImagePtr cleaned = FiniteCopy(image.get());
        ASSERT_TRUE(cleaned) << type;
        const auto* out = reinterpret_cast<const float*>(FreeImage_GetScanLine(cleaned.get(), 0));
        EXPECT_EQ(out[count - 1], 0.0f) << type;
        EXPECT_EQ(out[0], 0.5f) << type;
    }
    FreeImagePtr bytes(FreeImage_Allocate(2, 2, 24));
    EXPECT_FALSE(FiniteCopy(bytes.get()));
}

// Mending in place counts each damaged pixel once, however many of its channels were damaged (alpha too), leaves
// the sound image behind, and counts the same on one thread as on eight.
TEST_F(FinitePixelsTest, ZeroingInPlaceCountsEachDamagedPixelOnce)
{
    const FreeImagePtr sound = TestImage(false);
    for (const int threads : {1, 8})
    {
        SetParallelThreadCount(threads);
        const FreeImagePtr damaged = TestImage(true);
        EXPECT_EQ(ZeroNonFinite(damaged.get()), 4u) << threads << " threads";
        EXPECT_TRUE(Flatten(damaged.get()) == Flatten(sound.get())) << threads << " threads";
        EXPECT_EQ(ZeroNonFinite(damaged.get()), 0u) << "a mended image has nothing left to mend";
    }

    FreeImagePtr rgba(FreeImage_AllocateT(FIT_RGBAF, 3, 1));
    auto* values = reinterpret_cast<float*>(FreeImage_GetScanLine(rgba.get(), 0));
    const float given[12] = {0.5f, 0.5f, 0.5f, kNaN, kInf, kNaN, 1.0f, 1.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    std::copy(std::begin(given), std::end(given), values);
    EXPECT_EQ(ZeroNonFinite(rgba.get()), 2u);
    const float mended[12] = {0.5f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    EXPECT_TRUE(std::equal(std::begin(mended), std::end(mended), values));

    FreeImagePtr bytes(FreeImage_Allocate(2, 2, 24));
    EXPECT_EQ(ZeroNonFinite(bytes.get()), 0u);
    EXPECT_EQ(ZeroNonFinite(nullptr), 0u);
}

}  // namespace
