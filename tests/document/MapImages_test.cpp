// The map pictures of one decoded image: fitted preview, statistics, float copy, thumbnail and the float preview
// drawn with gamma and multiplier.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "document/MapImages.h"
#include "imaging/ExrCodec.h"
#include "imaging/HdrCodec.h"
#include "imaging/ImageFile.h"
#include "imaging/PfmCodec.h"
#include "platform/ParallelRows.h"
#include "platform/SafeFile.h"
#include "support/RefusedWorkers.h"
#include "support/TestSupport.h"
#include "support/UnderSanitizer.h"

#include <unistd.h>

namespace {

struct Rgb
{
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};

std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

Rgb PixelAt(const DisplayPixels& pixels, int x, int yFromTop)
{
    const std::uint8_t* p = pixels.rgb.data() + (static_cast<size_t>(yFromTop) * pixels.width + x) * 3;
    return {p[0], p[1], p[2]};
}

FreeImagePtr Uniform(int width, int height, float r, float g, float b)
{
    return MakeFloatImage(width, height, [=](int, int) { return FloatPixel{r, g, b}; });
}

// A picture with something different in every pixel, negative and very bright values included.
FreeImagePtr Varied(int width, int height)
{
    return MakeFloatImage(width, height, [](int x, int y) {
        const float t = static_cast<float>((x * 37 + y * 101) % 997) / 997.0f;
        return FloatPixel{t * 3.0f - 0.01f, 1.0f - t, (x % 13 == 0) ? 40.0f : t * t};
    });
}

MapPictures PicturesOf(FIBITMAP* image)
{
    MapPictures pictures;
    EXPECT_TRUE(MakeMapPictures(image, pictures));
    return pictures;
}

}  // namespace

TEST(MapImages, PreviewIsFittedWithTheShortSideTruncatedButNeverZero)
{
    struct Case
    {
        int width, height, previewWidth, previewHeight;
    };
    const Case cases[] = {
        {4000, 2000, 500, 250}, {1000, 1000, 250, 250}, {600, 100, 500, 83},  {300, 200, 300, 200},
        {531, 200, 500, 188},   {2049, 1024, 500, 249}, {5000, 5, 500, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        FreeImagePtr grey(FreeImage_Allocate(c.width, c.height, 8));  // 8-bit input is converted once
        const MapPictures pictures = PicturesOf(grey.get());
        EXPECT_EQ(pictures.width, c.width);
        EXPECT_EQ(pictures.height, c.height);
        EXPECT_EQ(pictures.preview.width, c.previewWidth);
        EXPECT_EQ(pictures.preview.height, c.previewHeight);
        ASSERT_TRUE(pictures.floatCopy);
        EXPECT_EQ(FreeImage_GetImageType(pictures.floatCopy.get()), FIT_RGBF);
        EXPECT_EQ(static_cast<int>(FreeImage_GetWidth(pictures.floatCopy.get())), c.previewWidth);
        EXPECT_EQ(static_cast<int>(FreeImage_GetHeight(pictures.floatCopy.get())), c.previewHeight);
    }
}

TEST(MapImages, StatisticsFollowTheirDefinitions)
{
    FreeImagePtr black8(FreeImage_Allocate(40, 20, 24));  // all bytes 0
    const MapStatistics black = PicturesOf(black8.get()).stats;
    EXPECT_EQ(black.meanRed, 0.0f);
    EXPECT_EQ(black.meanGreen, 0.0f);
    EXPECT_EQ(black.meanBlue, 0.0f);
    EXPECT_EQ(black.maxLevel, 0.0f);
    EXPECT_EQ(black.minLevel, 0.0f);
    EXPECT_EQ(black.meanLevel, 0.0f);

    // Every level above 1000: the smallest stays at its start.
    const FreeImagePtr bright = Uniform(16, 8, 13.0f, 14.0f, 15.0f);
    const MapPictures brightPictures = PicturesOf(bright.get());
    EXPECT_EQ(brightPictures.stats.minLevel, 1000.0f);
    EXPECT_FLOAT_EQ(brightPictures.stats.maxLevel, 255.0f * 14.0f);
    EXPECT_FLOAT_EQ(brightPictures.stats.meanLevel, 14.0f);  // the image's own scale, above 1
    EXPECT_EQ(PixelAt(brightPictures.preview, 3, 3), (Rgb{255, 255, 255}));

    // Shares are fields of their own, each averaged over all pixels, black ones included; the order of the
    // record is red, blue, green.
    const FreeImagePtr half = MakeFloatImage(10, 4, [](int x, int) {
        return x < 5 ? FloatPixel{0.6f, 0.3f, 0.1f} : FloatPixel{0.0f, 0.0f, 0.0f};
    });
    const MapStatistics shares = PicturesOf(half.get()).stats;
    EXPECT_NEAR(shares.meanRed, 0.3, 1e-6);
    EXPECT_NEAR(shares.meanGreen, 0.15, 1e-6);
    EXPECT_NEAR(shares.meanBlue, 0.05, 1e-6);
    EXPECT_EQ(shares.minLevel, 0.0f);
    EXPECT_NEAR(shares.maxLevel, 255.0 / 3.0, 1e-4);
    EXPECT_NEAR(shares.meanLevel, 1.0 / 6.0, 1e-6);
}

// The brightest level counts up from 0 and the darkest down from 1000; a channel without a finite number counts as 0.
TEST(MapImages, ExtremeLevelsCountFromTheirStarts)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        FloatPixel first, others;
        float maxLevel, minLevel;
    };
    const Case cases[] = {
        {"all negative", {-1.0f, -1.0f, -1.0f}, {-0.5f, -0.5f, -0.5f}, 0.0f, -255.0f},
        {"one channel without a number", {nan, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, 127.5f, 85.0f},
        {"one infinite channel", {inf, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, 127.5f, 85.0f},
        {"one channel of minus infinity", {-inf, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, 127.5f, 85.0f},
        {"all above 1000", {20.0f, 20.0f, 20.0f}, {13.0f, 14.0f, 15.0f}, 5100.0f, 1000.0f},
        {"just below 1000", {3.92f, 3.92f, 3.92f}, {5.0f, 5.0f, 5.0f}, 1275.0f,
         static_cast<float>(255.0 * 3.92f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const FreeImagePtr image =
            MakeFloatImage(40, 24, [&](int x, int y) { return x == 7 && y == 5 ? c.first : c.others; });
        for (const int threads : {1, 5})
        {
            SetParallelThreadCount(threads);
            const MapStatistics stats = ComputeMapStatistics(image.get());
            SetParallelThreadCount(0);
            EXPECT_FLOAT_EQ(stats.maxLevel, c.maxLevel);
            EXPECT_FLOAT_EQ(stats.minLevel, c.minLevel);
        }
    }
}

// A damaged map's NaN and infinite values count as 0 in every statistic: the information column never shows "nan"
// or "inf", and the finite pixels keep their part.
TEST(MapImages, NonFiniteValuesCountAsZeroInEveryStatistic)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const auto pixel = [](int x, int y, float odd) {
        return (x + y) % 3 == 0 ? FloatPixel{odd, 0.5f, odd} : FloatPixel{0.8f, 0.4f, 0.2f};
    };
    const FreeImagePtr zeros = MakeFloatImage(12, 6, [&](int x, int y) { return pixel(x, y, 0.0f); });
    const MapStatistics expected = ComputeMapStatistics(zeros.get());
    for (const float odd : {nan, inf, -inf})
    {
        SCOPED_TRACE(odd);
        const FreeImagePtr damaged = MakeFloatImage(12, 6, [&](int x, int y) { return pixel(x, y, odd); });
        const MapStatistics stats = PicturesOf(damaged.get()).stats;
        EXPECT_EQ(stats.meanRed, expected.meanRed);
        EXPECT_EQ(stats.meanGreen, expected.meanGreen);
        EXPECT_EQ(stats.meanBlue, expected.meanBlue);
        EXPECT_EQ(stats.maxLevel, expected.maxLevel);
        EXPECT_EQ(stats.minLevel, expected.minLevel);
        EXPECT_EQ(stats.meanLevel, expected.meanLevel);
    }
    EXPECT_GT(expected.meanLevel, 0.0f);
}

TEST(MapImages, LargeImageMeansKeepTheirPrecision)
{
    // Single-precision running sums lose a third of a share already at this size.
    const FreeImagePtr grey = Uniform(2048, 1024, 0.5f, 0.5f, 0.5f);
    const MapStatistics stats = ComputeMapStatistics(grey.get());
    EXPECT_NEAR(stats.meanRed, 1.0 / 3.0, 1e-6);
    EXPECT_NEAR(stats.meanGreen, 1.0 / 3.0, 1e-6);
    EXPECT_NEAR(stats.meanBlue, 1.0 / 3.0, 1e-6);
    EXPECT_NEAR(stats.meanLevel, 0.5, 1e-6);
}

TEST(MapImages, PreviewClipsNegativeAndBrightValuesAndFlipsRows)
{
    // Library row 0 is the picture's bottom row.
    const FreeImagePtr image = MakeFloatImage(4, 2, [](int x, int y) {
        if (y == 1)
            return FloatPixel{0.5f, 2.0f, -0.004f};
        return FloatPixel{std::numeric_limits<float>::quiet_NaN(), 1.0f, static_cast<float>(x) / 4.0f};
    });
    const MapPictures pictures = PicturesOf(image.get());
    EXPECT_EQ(PixelAt(pictures.preview, 0, 0), (Rgb{127, 255, 0}));
    EXPECT_EQ(PixelAt(pictures.preview, 3, 1), (Rgb{0, 255, 191}));
    // The float copy is the image's own values, not the clipped ones, in a bitmap of its own.
    ASSERT_NE(pictures.floatCopy.get(), image.get());
    EXPECT_FLOAT_EQ(GetFloatPixel(pictures.floatCopy.get(), 2, 1).g, 2.0f);
}

TEST(MapImages, RenderedFloatPreviewAppliesGammaAndMultiplier)
{
    const FreeImagePtr image = MakeFloatImage(6, 3, [](int x, int y) {
        const float values[] = {0.0f, 0.25f, 0.999f, 1.0f, 3.0f, -0.5f};
        return FloatPixel{values[x], values[(x + y) % 6], 0.5f};
    });
    const MapPictures pictures = PicturesOf(image.get());

    // Gamma 1 and multiplier 1 draw exactly what the loader drew.
    const DisplayPixels plain = RenderFloatPreview(pictures.floatCopy.get(), 1.0f, 1.0f);
    EXPECT_EQ(plain.width, pictures.preview.width);
    EXPECT_EQ(plain.rgb, pictures.preview.rgb);

    // Gamma 0 leaves only channels of 1 or more.
    const DisplayPixels zero = RenderFloatPreview(pictures.floatCopy.get(), 0.0f, 1.0f);
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(PixelAt(zero, x, 2).r, x == 3 || x == 4 ? 255 : 0) << "column " << x;

    // Gamma 2 takes the square root; the multiplier scales after it, in single precision.
    const DisplayPixels brighter = RenderFloatPreview(pictures.floatCopy.get(), 2.0f, 1.5f);
    EXPECT_EQ(PixelAt(brighter, 1, 2).r, static_cast<int>(std::pow(0.25f, 0.5f) * 255.0f * 1.5f));  // 191
    EXPECT_EQ(PixelAt(brighter, 5, 2).r, 0);  // a negative value has no root
    EXPECT_EQ(PixelAt(brighter, 0, 2).b, 255);  // 0.707 * 255 * 1.5 is above 255
}

TEST(MapImages, ResultsDoNotDependOnTheThreadCount)
{
    const FreeImagePtr image = Varied(1300, 700);
    SetParallelThreadCount(1);
    const MapPictures one = PicturesOf(image.get());
    const DisplayPixels oneRendered = RenderFloatPreview(one.floatCopy.get(), 2.2f, 0.7f);
    SetParallelThreadCount(7);
    const MapPictures many = PicturesOf(image.get());
    const DisplayPixels manyRendered = RenderFloatPreview(many.floatCopy.get(), 2.2f, 0.7f);
    SetParallelThreadCount(0);

    EXPECT_EQ(std::memcmp(&one.stats, &many.stats, sizeof(MapStatistics)), 0);
    EXPECT_EQ(one.preview.rgb, many.preview.rgb);
    EXPECT_EQ(oneRendered.rgb, manyRendered.rgb);
}

// Sums whose value depends on the order of adding: a level of 1e17 at the top and -1e17 at the bottom swallow the
// small levels added next to them, and the shares of pixels a million times apart in brightness round differently
// in each partial sum. Any cut of the rows that followed the thread count would change the results; the width
// leaves a pixel over after the pairs of a row.
TEST(MapImages, StatisticsAreTheSameForAnyThreadCountWhereTheOrderOfAddingMatters)
{
    const int width = 9, height = 203;
    const FreeImagePtr image = MakeFloatImage(width, height, [&](int x, int y) {
        if (y == height - 1 && x == 0)
            return FloatPixel{1e17f, 1e17f, 1e17f};
        if (y == 0 && x == width - 1)
            return FloatPixel{-1e17f, -1e17f, -1e17f};
        const float scale = (x + y) % 3 == 0 ? 1e6f : 1.0f;
        return FloatPixel{scale * (0.1f + 0.07f * static_cast<float>(x)), scale * 0.3f,
                          scale * (0.013f * static_cast<float>(y % 17) + 0.001f)};
    });
    SetParallelThreadCount(1);
    const MapStatistics one = ComputeMapStatistics(image.get());
    for (const int threads : {2, 3, 8, 32})
    {
        SetParallelThreadCount(threads);
        const MapStatistics many = ComputeMapStatistics(image.get());
        EXPECT_EQ(std::memcmp(&one, &many, sizeof(MapStatistics)), 0) << threads << " threads";
    }
    SetParallelThreadCount(0);
    // The huge levels do not cancel to nothing: the small ones between them count.
    EXPECT_NE(one.meanLevel, 0.0f);
    EXPECT_FLOAT_EQ(one.maxLevel, 85.0f * 3e17f);
}

// A float map's statistics are gathered block by block as its reader fills the rows: the same to the bit as the
// pass over the finished image, for any thread count, on values whose sum depends on the order of adding. Files
// whose reader does not tell of its rows, and a file cut short, gather nothing.
TEST(MapImages, StatisticsGatheredWhileAFileIsReadEqualThePassAfterwards)
{
    const int width = 9, height = 203;
    const FreeImagePtr image = MakeFloatImage(width, height, [&](int x, int y) {
        const float scale = (x + y) % 3 == 0 ? 1e6f : 1.0f;
        // Levels that cancel, in blocks of their own, with the small ones before, between and after them.
        if (y == 100 && x == 3)
            return FloatPixel{1e20f, 1e20f, 1e20f};
        if (y == 200 && x == 4)
            return FloatPixel{-1e20f, -1e20f, -1e20f};
        return FloatPixel{scale * (0.1f + 0.07f * static_cast<float>(x)), scale * 0.3f,
                          scale * (0.013f * static_cast<float>(y % 17) + 0.001f)};
    });
    TempFolder folder;
    const wxString pfm = folder.File("map.pfm");
    const wxString tiff = folder.File("map.tif");
    ASSERT_TRUE(FreeImage_Save(FIF_PFM, image.get(), pfm.utf8_str(), 0));
    ASSERT_TRUE(FreeImage_Save(FIF_TIFF, image.get(), tiff.utf8_str(), 0));
    SetParallelThreadCount(1);
    const MapStatistics one = ComputeMapStatistics(image.get());
    for (const int threads : {1, 2, 3, 8, 32})
    {
        SetParallelThreadCount(threads);
        const DecodedImage decoded = DecodeImageFile(pfm);
        ASSERT_TRUE(decoded.image) << decoded.failure;
        EXPECT_TRUE(decoded.statisticsGathered) << threads << " threads";
        EXPECT_EQ(std::memcmp(&decoded.statistics, &one, sizeof(MapStatistics)), 0) << threads << " threads";
        const MapStatistics used = ComputeMapStatistics(decoded);
        EXPECT_EQ(std::memcmp(&used, &one, sizeof(MapStatistics)), 0) << threads << " threads";
        MapPictures pictures;
        ASSERT_TRUE(MakeMapPictures(decoded.image.get(), pictures, &decoded.statistics));
        EXPECT_EQ(std::memcmp(&pictures.stats, &one, sizeof(MapStatistics)), 0) << threads << " threads";
    }
    SetParallelThreadCount(0);

    // A Radiance file's rows are told as they are decoded too; its pixels are those its coding keeps.
    const wxString hdr = folder.File("map.hdr");
    ASSERT_TRUE(FreeImage_Save(FIF_HDR, image.get(), hdr.utf8_str(), 0));
    for (const int threads : {1, 3, 8})
    {
        SetParallelThreadCount(threads);
        const DecodedImage decoded = DecodeImageFile(hdr);
        ASSERT_TRUE(decoded.image) << decoded.failure;
        EXPECT_TRUE(decoded.statisticsGathered) << threads << " threads";
        const MapStatistics afterwards = ComputeMapStatistics(decoded.image.get());
        EXPECT_EQ(std::memcmp(&decoded.statistics, &afterwards, sizeof(MapStatistics)), 0) << threads << " threads";
    }
    SetParallelThreadCount(0);

    const DecodedImage other = DecodeImageFile(tiff);
    ASSERT_TRUE(other.image) << other.failure;
    EXPECT_FALSE(other.statisticsGathered);
    const MapStatistics made = ComputeMapStatistics(other);
    EXPECT_EQ(std::memcmp(&made, &one, sizeof(MapStatistics)), 0);

    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(pfm, bytes));
    WriteFileBytes(pfm, bytes.substr(0, bytes.size() - 1));
    const DecodedImage cut = DecodeImageFile(pfm);
    EXPECT_FALSE(cut.image);
    EXPECT_FALSE(cut.statisticsGathered);
    EXPECT_TRUE(cut.failure.Contains("incomplete")) << cut.failure;
}

// The blocks of a float map's rows are summed on the threads that read them, in whatever order they come, and
// added up in row order. Here every block holds a huge value of its own and minus its upper neighbour's, in a
// ring: the huge values cancel, and what the sum keeps is what the roundings of the running total left, which
// differs for almost any other order of the blocks. The rows are wide enough that the reading threads overlap
// and the blocks come out of order at every thread count; the statistics must still be those of the pass over
// the finished picture, every time.
TEST(MapImages, StatisticsGatheredFromAFileAddTheBlocksInRowOrderWhateverOrderTheyCameIn)
{
    const int width = 2048, height = 203;
    const int blocks = (height + kRowsPerBlock - 1) / kRowsPerBlock;
    std::vector<float> huge(static_cast<size_t>(blocks));
    unsigned seed = 11;
    for (float& value : huge)
    {
        seed = seed * 1103515245u + 12345u;
        value = std::ldexp(1.0f + static_cast<float>(seed >> 8 & 0x7fffff) / 8388608.0f,
                           40 + static_cast<int>(seed % 81));
        value = seed >> 31 ? -value : value;
    }
    const FreeImagePtr image = MakeFloatImage(width, height, [&](int x, int y) {
        const int row = height - 1 - y;  // from the top, as the blocks count
        const int block = row / kRowsPerBlock;
        float v = 0.25f + 0.001f * static_cast<float>((x * 7 + row * 13) % 101);
        if (row % kRowsPerBlock == 0 && x == 5)
            v = huge[static_cast<size_t>(block)];
        if (row % kRowsPerBlock == 1 && x == 9)
            v = -huge[static_cast<size_t>((block + blocks - 1) % blocks)];
        return FloatPixel{v, v, v};
    });
    TempFolder folder;
    const wxString pfm = folder.File("ring.pfm");
    ASSERT_TRUE(FreeImage_Save(FIF_PFM, image.get(), pfm.utf8_str(), 0));
    const MapStatistics whole = ComputeMapStatistics(image.get());
    for (const int threads : {2, 3, 8, 32})
    {
        SetParallelThreadCount(threads);
        for (int run = 0; run < 5; ++run)
        {
            const DecodedImage decoded = DecodeImageFile(pfm);
            ASSERT_TRUE(decoded.image) << decoded.failure;
            ASSERT_TRUE(decoded.statisticsGathered);
            EXPECT_EQ(std::memcmp(&decoded.statistics, &whole, sizeof(MapStatistics)), 0)
                << threads << " threads, run " << run << ": mean level " << decoded.statistics.meanLevel
                << " instead of " << whole.meanLevel;
        }
    }
    SetParallelThreadCount(0);
}

// A thread the system will not start for the work on a picture (its decode, its row reading, its statistics and
// preview) leaves that file not loaded, with its reason, as a damaged file is: the caller is not thrown at.
TEST(MapImages, APictureWithoutItsThreadsIsAFileNotLoaded)
{
    TempFolder folder;
    const FreeImagePtr floats = Varied(1000, 400);
    const FreeImagePtr bytes(FreeImage_Allocate(1000, 400, 24));
    const wxString pfm = folder.File("map.pfm");
    const wxString png = folder.File("photo.png");
    ASSERT_TRUE(FreeImage_Save(FIF_PFM, floats.get(), pfm.utf8_str(), 0));
    ASSERT_TRUE(FreeImage_Save(FIF_PNG, bytes.get(), png.utf8_str(), 0));
    SetParallelThreadCount(4);
    for (const int refusedFrom : {1, 3})
        for (const wxString& path : {pfm, png})
            for (const WholeImage whole : {WholeImage::Keep, WholeImage::Drop})
            {
                SCOPED_TRACE(path + (whole == WholeImage::Keep ? " kept" : " dropped") + ", worker " +
                             std::to_string(refusedFrom) + " refused");
                const RefusedWorkers system(refusedFrom);
                std::vector<LoadedImage> loaded;
                ASSERT_NO_THROW(loaded = LoadImageFiles({path}, {whole}));
                EXPECT_EQ(loaded[0].decoded.result, DecodeResult::Failed);
                EXPECT_FALSE(loaded[0].picturesOk);
                EXPECT_FALSE(loaded[0].decoded.image);
                EXPECT_TRUE(loaded[0].decoded.failure.StartsWith("Could not load \"" + path +
                                                                 "\": the system would not start a thread"))
                    << loaded[0].decoded.failure;
            }
    SetParallelThreadCount(0);
    for (const wxString& path : {pfm, png})
    {
        const std::vector<LoadedImage> loaded = LoadImageFiles({path}, {WholeImage::Drop});
        EXPECT_EQ(loaded[0].decoded.result, DecodeResult::Decoded) << path;
        EXPECT_TRUE(loaded[0].picturesOk) << path;
    }
}

// Byte, 16-bit and float RGBA pictures are read a row at a time: every result is the one made from the library's
// own float conversion of the whole picture, for any number of threads.
TEST(MapImages, PicturesReadRowByRowMatchTheConvertedImage)
{
    const FreeImagePtr varied = Varied(1301, 703);
    struct Case
    {
        const char* name;
        FreeImagePtr image;
    };
    Case cases[] = {
        {"24-bit", FreeImagePtr(FreeImage_Allocate(1301, 703, 24))},
        {"32-bit", FreeImagePtr(FreeImage_Allocate(1301, 703, 32))},
        {"float RGBA", FreeImagePtr(FreeImage_AllocateT(FIT_RGBAF, 1301, 703))},
        {"16-bit RGB", FreeImagePtr(FreeImage_AllocateT(FIT_RGB16, 1301, 703))},
        {"16-bit RGBA", FreeImagePtr(FreeImage_AllocateT(FIT_RGBA16, 1301, 703))},
        {"16-bit grey", FreeImagePtr(FreeImage_AllocateT(FIT_UINT16, 1301, 703))},
        {"float grey (converted whole)", FreeImagePtr(FreeImage_AllocateT(FIT_FLOAT, 1301, 703))},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.image);
        const unsigned pitch = FreeImage_GetPitch(c.image.get());
        for (int y = 0; y < 703; ++y)
        {
            BYTE* row = FreeImage_GetScanLine(c.image.get(), y);
            for (unsigned i = 0; i < pitch; ++i)
                row[i] = static_cast<BYTE>((i * 7 + static_cast<unsigned>(y) * 13) % 251);
        }
        if (FreeImage_GetImageType(c.image.get()) == FIT_RGBAF)
            for (int y = 0; y < 703; ++y)
            {
                auto* row = reinterpret_cast<FIRGBAF*>(FreeImage_GetScanLine(c.image.get(), y));
                for (int x = 0; x < 1301; ++x)
                {
                    const FloatPixel p = GetFloatPixel(varied.get(), x, y);
                    row[x] = FIRGBAF{p.r, p.g, p.b, 0.5f};
                }
            }
        const FreeImagePtr converted = ConvertToFloatRgb(c.image.get());
        ASSERT_TRUE(converted);
        const MapPictures expected = PicturesOf(converted.get());
        for (const int threads : {1, 7})
        {
            SetParallelThreadCount(threads);
            const MapPictures read = PicturesOf(c.image.get());
            SetParallelThreadCount(0);
            SCOPED_TRACE(testing::Message() << threads << " threads");
            EXPECT_EQ(std::memcmp(&read.stats, &expected.stats, sizeof(MapStatistics)), 0);
            EXPECT_EQ(read.preview.rgb, expected.preview.rgb);
            ASSERT_TRUE(read.floatCopy);
            ASSERT_EQ(FreeImage_GetPitch(read.floatCopy.get()), FreeImage_GetPitch(expected.floatCopy.get()));
            for (int y = 0; y < read.preview.height; ++y)
                ASSERT_EQ(std::memcmp(FreeImage_GetScanLine(read.floatCopy.get(), y),
                                      FreeImage_GetScanLine(expected.floatCopy.get(), y),
                                      sizeof(FIRGBF) * static_cast<size_t>(read.preview.width)),
                          0)
                    << "row " << y;
        }
    }
}

// Sizes that do not divide: the blocks still cover the picture, each pixel counted once with its block's count.
TEST(MapImages, PreviewBlocksCoverEveryPixelOnce)
{
    struct Case
    {
        int width, height;
    };
    for (const Case c : {Case{1001, 501}, Case{1999, 1000}, Case{5000, 5}})
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        // Flat 0.25 with a bright pixel in each corner.
        const FreeImagePtr image = MakeFloatImage(c.width, c.height, [&](int x, int y) {
            const bool corner = (x == 0 || x == c.width - 1) && (y == 0 || y == c.height - 1);
            return corner ? FloatPixel{100.0f, 100.0f, 100.0f} : FloatPixel{0.25f, 0.25f, 0.25f};
        });
        const MapPictures pictures = PicturesOf(image.get());
        ASSERT_TRUE(pictures.floatCopy);
        const int w = pictures.preview.width;
        const int h = pictures.preview.height;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const bool corner = (x == 0 || x == w - 1) && (y == 0 || y == h - 1);
                const float r = GetFloatPixel(pictures.floatCopy.get(), x, y).r;
                if (corner)
                    EXPECT_GT(r, 0.25f) << x << ", " << y;
                else
                    ASSERT_EQ(r, 0.25f) << x << ", " << y;
            }
    }
}

// A picture larger than its preview gets its thumbnail from the preview's block means: it shows what the
// library's thumbnail of the whole picture shows, within a step of rounding, at the same place and size.
TEST(MapImages, LargePictureThumbnailMatchesTheWholePicturesThumbnail)
{
    struct Case
    {
        int width, height, bpp;
    };
    for (const Case c : {Case{2000, 1000, 24}, Case{1200, 2400, 32}, Case{1600, 640, 0}})
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", bpp " << c.bpp);
        auto pixel = [&](int x, int y) {
            const float u = static_cast<float>(x) / static_cast<float>(c.width);
            const float v = static_cast<float>(y) / static_cast<float>(c.height);
            return FloatPixel{u, 1.0f - v, 0.5f * (u + v)};
        };
        FreeImagePtr image;
        if (c.bpp == 0)
            image = MakeFloatImage(c.width, c.height, pixel);
        else
        {
            image.reset(FreeImage_Allocate(c.width, c.height, c.bpp));
            for (int y = 0; y < c.height; ++y)
            {
                BYTE* row = FreeImage_GetScanLine(image.get(), y);
                for (int x = 0; x < c.width; ++x, row += c.bpp / 8)
                {
                    const FloatPixel p = pixel(x, y);
                    row[FI_RGBA_RED] = static_cast<BYTE>(p.r * 255.0f);
                    row[FI_RGBA_GREEN] = static_cast<BYTE>(p.g * 255.0f);
                    row[FI_RGBA_BLUE] = static_cast<BYTE>(p.b * 255.0f);
                }
            }
        }
        const DisplayPixels whole = IconThumbnailPixels(image.get());
        LoadedImage loaded;
        loaded.decoded.result = DecodeResult::Decoded;
        loaded.decoded.image.reset(FreeImage_Clone(image.get()));
        MakeLoadedPictures(loaded);
        ASSERT_TRUE(loaded.picturesOk);
        ASSERT_EQ(loaded.thumbnail.rgb.size(), whole.rgb.size());
        int worst = 0;
        for (size_t i = 0; i < whole.rgb.size(); ++i)
        {
            // Black where the whole picture's thumbnail is black: the same size and place.
            EXPECT_EQ(loaded.thumbnail.rgb[i] == 0, whole.rgb[i] == 0) << "byte " << i;
            worst = std::max(worst, std::abs(loaded.thumbnail.rgb[i] - whole.rgb[i]));
        }
        EXPECT_LE(worst, 3);
    }
}

TEST(MapImages, ThumbnailSitsTopLeftOnBlack)
{
    const FreeImagePtr wide = Uniform(1000, 400, 0.2f, 0.6f, 1.0f);
    const DisplayPixels thumbnail = IconThumbnailPixels(wide.get());
    ASSERT_EQ(thumbnail.width, 50);
    ASSERT_EQ(thumbnail.height, 50);
    const Rgb colour = PixelAt(thumbnail, 0, 0);
    EXPECT_GT(colour.b, 200);
    EXPECT_GT(colour.b, colour.g);
    EXPECT_GT(colour.g, colour.r);
    EXPECT_EQ(PixelAt(thumbnail, 49, 19), colour);
    EXPECT_EQ(PixelAt(thumbnail, 49, 20), (Rgb{0, 0, 0}));
    EXPECT_EQ(PixelAt(thumbnail, 0, 49), (Rgb{0, 0, 0}));

    const DisplayPixels none = IconThumbnailPixels(nullptr);
    EXPECT_EQ(none.rgb, std::vector<std::uint8_t>(50 * 50 * 3, 0));
}

TEST(MapImages, SmallFloatAndPalettisedThumbnailsKeepTheirColours)
{
    // A float image below the thumbnail size stays float in the library's thumbnail.
    const FreeImagePtr small = MakeFloatImage(8, 4, [](int x, int) {
        return x < 4 ? FloatPixel{1.0f, 0.0f, 0.0f} : FloatPixel{0.0f, 0.5f, 4.0f};
    });
    const DisplayPixels fromFloats = IconThumbnailPixels(small.get());
    EXPECT_EQ(PixelAt(fromFloats, 0, 0), (Rgb{255, 0, 0}));
    EXPECT_EQ(PixelAt(fromFloats, 7, 3), (Rgb{0, 127, 255}));
    EXPECT_EQ(PixelAt(fromFloats, 8, 0), (Rgb{0, 0, 0}));

    // Palette index 1 is orange; the library keeps a small palettised image palettised.
    FreeImagePtr palettised(FreeImage_Allocate(6, 6, 8));
    RGBQUAD* palette = FreeImage_GetPalette(palettised.get());
    palette[1].rgbRed = 250;
    palette[1].rgbGreen = 120;
    palette[1].rgbBlue = 10;
    for (int y = 0; y < 6; ++y)
        std::memset(FreeImage_GetScanLine(palettised.get(), y), 1, 6);
    const DisplayPixels fromPalette = IconThumbnailPixels(palettised.get());
    EXPECT_EQ(PixelAt(fromPalette, 5, 5), (Rgb{250, 120, 10}));
    EXPECT_EQ(PixelAt(fromPalette, 6, 5), (Rgb{0, 0, 0}));
}

TEST(MapImages, DecodeTellsUnreadableFilesFromDamagedImages)
{
    TempFolder folder;
    const wxString missing = folder.File("missing.png");
    const wxString text = folder.File("notes.png");
    WriteFileBytes(text, "just some words, no picture");
    const wxString png = folder.File("good.png");
    const FreeImagePtr image = Uniform(20, 10, 0.3f, 0.3f, 0.3f);
    ASSERT_TRUE(SaveImage(image.get(), png, FIF_PNG));
    const wxString damaged = folder.File("damaged.png");
    WriteFileBytes(damaged, ReadFileBytes(png).substr(0, 60));

    EXPECT_EQ(DecodeImageFile(missing).result, DecodeResult::NotRecognised);
    EXPECT_EQ(DecodeImageFile(text).result, DecodeResult::NotRecognised);
    const DecodedImage broken = DecodeImageFile(damaged);
    EXPECT_EQ(broken.result, DecodeResult::Failed);
    EXPECT_FALSE(broken.image);
    const DecodedImage good = DecodeImageFile(png);
    EXPECT_EQ(good.result, DecodeResult::Decoded);
    EXPECT_EQ(good.path, png);
    ASSERT_TRUE(good.image);
}

// Files decoded side by side, with their pictures, come out as one at a time would give them, in the order asked,
// each told once.
TEST(MapImages, FilesDecodedSideBySideMatchSingleDecodes)
{
    TempFolder folder;
    const wxString text = folder.File("notes.png");
    WriteFileBytes(text, "just some words, no picture");
    const wxString png = folder.File("good.png");
    ASSERT_TRUE(SaveImage(Uniform(20, 10, 0.3f, 0.3f, 0.3f).get(), png, FIF_PNG));
    const wxString hdr = folder.File("map.hdr");
    ASSERT_TRUE(SaveImage(Uniform(64, 32, 1.5f, 0.25f, 0.125f).get(), hdr, FIF_HDR));
    const wxString damaged = folder.File("damaged.png");
    WriteFileBytes(damaged, ReadFileBytes(png).substr(0, 60));
    const std::vector<wxString> paths = {hdr, folder.File("missing.jpg"), text, damaged, png};

    std::vector<wxString> told;
    g_imageDecodeObserver = [&](const wxString& path) { told.push_back(path); };
    const std::vector<LoadedImage> together = LoadImageFiles(paths);
    g_imageDecodeObserver = nullptr;
    EXPECT_EQ(told, paths);
    ASSERT_EQ(together.size(), paths.size());
    for (size_t i = 0; i < paths.size(); ++i)
    {
        const DecodedImage alone = DecodeImageFile(paths[i]);
        const DecodedImage& decoded = together[i].decoded;
        EXPECT_EQ(decoded.path, paths[i]);
        EXPECT_EQ(decoded.result, alone.result) << paths[i];
        EXPECT_EQ(static_cast<bool>(decoded.image), static_cast<bool>(alone.image)) << paths[i];
        EXPECT_TRUE(together[i].madePictures);
        EXPECT_EQ(together[i].picturesOk, static_cast<bool>(alone.image)) << paths[i];
        if (alone.image)
        {
            const unsigned pitch = FreeImage_GetPitch(alone.image.get());
            ASSERT_EQ(FreeImage_GetPitch(decoded.image.get()), pitch);
            for (unsigned y = 0; y < FreeImage_GetHeight(alone.image.get()); ++y)
                ASSERT_EQ(std::memcmp(FreeImage_GetScanLine(alone.image.get(), static_cast<int>(y)),
                                      FreeImage_GetScanLine(decoded.image.get(), static_cast<int>(y)), pitch),
                          0)
                    << paths[i] << " row " << y;
            // The pictures made in the file's task are the ones made from a decode alone.
            EXPECT_EQ(together[i].thumbnail.rgb, IconThumbnailPixels(alone.image.get()).rgb) << paths[i];
            const MapPictures pictures = PicturesOf(alone.image.get());
            EXPECT_EQ(together[i].pictures.preview.rgb, pictures.preview.rgb) << paths[i];
            EXPECT_EQ(std::memcmp(&together[i].pictures.stats, &pictures.stats, sizeof pictures.stats), 0) << paths[i];
        }
        else
            EXPECT_FALSE(together[i].thumbnail.IsOk()) << paths[i];
    }
    EXPECT_TRUE(LoadImageFiles({}).empty());
}

// The float copy the light tools read holds no NaN or infinity, and a damaged pixel weighs as one pixel of 0 in
// its block, not as the whole block: the copy is the copy of the picture with 0 in that pixel's damaged channels,
// whether the picture is reduced in blocks or taken at its own size, on one thread or eight.
TEST(MapImages, FloatCopyCountsANonFinitePixelAsOnePixelOfZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        int width, height;
    };
    for (const Case c : {Case{2000, 1000}, Case{1001, 501}, Case{400, 200}})
        for (const float odd : {nan, inf, -inf})
        {
            SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", " << odd);
            // A bright spot of 4 x 4 pixels whose second pixel is damaged, and a pixel damaged in one channel.
            const auto pixel = [&](int x, int y, float damage) {
                if (x == 101 && y == 100)
                    return FloatPixel{damage, damage, damage};
                if (x >= 100 && x < 104 && y >= 100 && y < 104)
                    return FloatPixel{50.0f, 40.0f, 30.0f};
                if (x == 17 && y == 3)
                    return FloatPixel{0.5f, damage, 0.5f};
                return FloatPixel{0.25f, 0.5f, 0.125f};
            };
            const FreeImagePtr damaged =
                MakeFloatImage(c.width, c.height, [&](int x, int y) { return pixel(x, y, odd); });
            const FreeImagePtr zeroed =
                MakeFloatImage(c.width, c.height, [&](int x, int y) { return pixel(x, y, 0.0f); });
            for (const int threads : {1, 8})
            {
                SetParallelThreadCount(threads);
                const MapPictures expected = PicturesOf(zeroed.get());
                const MapPictures pictures = PicturesOf(damaged.get());
                ASSERT_TRUE(pictures.floatCopy);
                ASSERT_TRUE(expected.floatCopy);
                const int w = expected.preview.width;
                const int h = expected.preview.height;
                ASSERT_EQ(pictures.preview.width, w);
                for (int y = 0; y < h; ++y)
                    ASSERT_EQ(std::memcmp(FreeImage_GetScanLine(pictures.floatCopy.get(), y),
                                          FreeImage_GetScanLine(expected.floatCopy.get(), y),
                                          sizeof(FIRGBF) * static_cast<size_t>(w)),
                              0)
                        << "row " << y << " on " << threads << " threads";
                EXPECT_EQ(pictures.preview.rgb, expected.preview.rgb);
            }
            SetParallelThreadCount(0);
        }
}

// The real panorama the benchmark also uses: a float EXR with slightly negative values.
TEST(MapImages, RealPanoramaGivesPreviewStatisticsAndFloatCopy)
{
    const wxString city = "/usr/share/blender/datafiles/studiolights/world/city.exr";
    const DecodedImage decoded = DecodeImageFile(city);
    if (decoded.result == DecodeResult::NotRecognised)
        GTEST_SKIP() << "city.exr is not installed";
    ASSERT_EQ(decoded.result, DecodeResult::Decoded);
    const MapPictures pictures = PicturesOf(decoded.image.get());
    EXPECT_EQ(pictures.width, 1024);
    EXPECT_EQ(pictures.height, 512);
    EXPECT_EQ(pictures.preview.width, 500);
    EXPECT_EQ(pictures.preview.height, 250);

    const MapStatistics& s = pictures.stats;
    const double shares = static_cast<double>(s.meanRed) + s.meanGreen + s.meanBlue;
    EXPECT_GT(shares, 0.9);
    EXPECT_LT(shares, 1.0 + 1e-5);
    EXPECT_GT(s.maxLevel, 255.0f);  // the sun is far brighter than white
    EXPECT_LE(s.minLevel, 1.0f);
    EXPECT_GT(s.meanLevel, 0.0f);
    EXPECT_LT(s.meanLevel, s.maxLevel / 255.0f);

    // Statistics over the full image, not the preview.
    const MapStatistics previewStats = PicturesOf(pictures.floatCopy.get()).stats;
    EXPECT_NE(std::memcmp(&s, &previewStats, sizeof s), 0);
    const DisplayPixels thumbnail = IconThumbnailPixels(decoded.image.get());
    EXPECT_NE(PixelAt(thumbnail, 10, 10), (Rgb{0, 0, 0}));
    EXPECT_EQ(PixelAt(thumbnail, 10, 30), (Rgb{0, 0, 0}));  // 50 x 25
}

// An environment map stored with alpha: the statistics and the float copy that lights are picked from must see
// its sun, not a value clipped to 1.
TEST(MapImages, FloatMapWithAlphaKeepsItsBrightSpot)
{
    TempFolder folder;
    const wxString path = folder.File("env.exr");
    FreeImagePtr rgba(FreeImage_AllocateT(FIT_RGBAF, 64, 32));
    for (int y = 0; y < 32; ++y)
    {
        auto* row = reinterpret_cast<FIRGBAF*>(FreeImage_GetScanLine(rgba.get(), y));
        for (int x = 0; x < 64; ++x)
            row[x] = FIRGBAF{0.2f, 0.2f, 0.2f, 1.0f};
    }
    reinterpret_cast<FIRGBAF*>(FreeImage_GetScanLine(rgba.get(), 31))[0] = FIRGBAF{40000.0f, 40000.0f, 40000.0f, 1.0f};
    ASSERT_TRUE(FreeImage_Save(FIF_EXR, rgba.get(), path.utf8_str(), EXR_FLOAT));

    DecodedImage decoded = DecodeImageFile(path);
    ASSERT_EQ(decoded.result, DecodeResult::Decoded);
    MapPictures pictures = PicturesOf(decoded.image.get());
    EXPECT_FLOAT_EQ(pictures.stats.maxLevel, 255.0f * 40000.0f);
    EXPECT_GT(pictures.stats.meanLevel, 40000.0f / (64 * 32));
    // Wherever the preview size puts the spot, the brightest texel of the float copy is the sun's.
    ASSERT_TRUE(pictures.floatCopy);
    float brightest = 0.0f;
    for (int y = 0; y < static_cast<int>(FreeImage_GetHeight(pictures.floatCopy.get())); ++y)
        for (int x = 0; x < static_cast<int>(FreeImage_GetWidth(pictures.floatCopy.get())); ++x)
            brightest = std::max(brightest, GetFloatPixel(pictures.floatCopy.get(), x, y).r);
    EXPECT_NEAR(brightest, 40000.0f, 1.0f);
}

namespace {

// A float map's bytes: channel values from 2^-30 to 2^30, some negative, some NaN or infinite, in the byte order
// and kind ("PF" colour, "Pf" grey) asked for. In pixel 2 of every eighth row from the second, 2^100, and minus
// that four rows down: they cancel, and the smaller values that survive beside them are those added after both,
// so any change in the order of adding shows in the means and the statistics.
// The next sample of such a picture, of pixel `pixel` (counted along the rows) of a picture `width` wide.
float OrderSensitiveSample(unsigned& seed, long long pixel, int width)
{
    seed = seed * 1103515245u + 12345u;
    float value =
        std::ldexp(1.0f + static_cast<float>(seed >> 8 & 0xffff) / 65536.0f, static_cast<int>(seed >> 24 & 63) - 31);
    if (seed % 11 == 0)
        value = -value;
    if (seed % 4999 == 0)
        value = seed % 2 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
    const long long row = pixel / width;
    if (pixel % width == 2 && (row % 8 == 1 || row % 8 == 5))
        value = std::ldexp(row % 8 == 1 ? 1.0f : -1.0f, 100);
    return value;
}

std::string FloatMapBytes(int width, int height, bool colour, bool bigEndian)
{
    std::string bytes = std::string(colour ? "PF" : "Pf") + "\n" + std::to_string(width) + " " +
                        std::to_string(height) + "\n" + (bigEndian ? "1.0" : "-1.0") + "\n";
    const long long samples = static_cast<long long>(width) * height * (colour ? 3 : 1);
    bytes.reserve(bytes.size() + static_cast<size_t>(samples) * 4);
    unsigned seed = 7;
    for (long long i = 0; i < samples; ++i)
    {
        const float value = OrderSensitiveSample(seed, i / (colour ? 3 : 1), width);
        unsigned word;
        std::memcpy(&word, &value, 4);
        for (int b = 0; b < 4; ++b)
            bytes += static_cast<char>(word >> (bigEndian ? 24 - 8 * b : 8 * b));
    }
    return bytes;
}

// The same samples in a float bitmap of the given type (grey, RGB or RGBA), the top row first.
FreeImagePtr OrderSensitivePicture(FREE_IMAGE_TYPE type, int width, int height)
{
    FreeImagePtr image(FreeImage_AllocateT(type, width, height));
    const int channels = type == FIT_FLOAT ? 1 : type == FIT_RGBF ? 3 : 4;
    unsigned seed = 7;
    for (int y = 0; y < height; ++y)
    {
        auto* row = reinterpret_cast<float*>(FreeImage_GetScanLine(image.get(), height - 1 - y));
        for (int i = 0; i < width * channels; ++i)
            row[i] = OrderSensitiveSample(seed, static_cast<long long>(y) * width + i / channels, width);
    }
    return image;
}

// The OpenEXR file our writer makes of the picture.
void WriteExrFile(const wxString& path, FIBITMAP* image, int compression, bool halfFloats, int tileSide = 0)
{
    ExrWriteOptions options;
    options.compression = compression;
    options.halfFloats = halfFloats;
    options.tileSide = tileSide;
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(EncodeExr(image, options, bytes));
    WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
}

void ExpectSamePictures(const LoadedImage& expected, const LoadedImage& got, const std::string& what)
{
    ASSERT_EQ(got.decoded.result, DecodeResult::Decoded) << what << ": " << got.decoded.failure;
    ASSERT_TRUE(got.picturesOk && expected.picturesOk) << what;
    EXPECT_EQ(std::memcmp(&got.pictures.stats, &expected.pictures.stats, sizeof got.pictures.stats), 0) << what;
    EXPECT_EQ(got.pictures.width, expected.pictures.width) << what;
    EXPECT_EQ(got.pictures.height, expected.pictures.height) << what;
    EXPECT_EQ(got.pictures.preview.rgb, expected.pictures.preview.rgb) << what;
    EXPECT_EQ(got.thumbnail.rgb, expected.thumbnail.rgb) << what;
    FIBITMAP* a = expected.pictures.floatCopy.get();
    FIBITMAP* b = got.pictures.floatCopy.get();
    ASSERT_EQ(FreeImage_GetWidth(b), FreeImage_GetWidth(a)) << what;
    ASSERT_EQ(FreeImage_GetHeight(b), FreeImage_GetHeight(a)) << what;
    for (unsigned y = 0; y < FreeImage_GetHeight(a); ++y)
        ASSERT_EQ(std::memcmp(FreeImage_GetScanLine(a, static_cast<int>(y)), FreeImage_GetScanLine(b, static_cast<int>(y)),
                              FreeImage_GetWidth(a) * sizeof(FIRGBF)),
                  0)
            << what << ", float copy row " << y;
}

// The map at `path` loaded for a page that does not keep it whole, with one thread and with eight: each load keeps
// no picture and gives the pictures of the file's whole decode. The two loads are returned.
std::vector<LoadedImage> ExpectPicturesOfTheWholeDecode(const wxString& path, const std::string& what)
{
    const LoadedImage whole = std::move(LoadImageFiles({path}, {WholeImage::Keep}).front());
    if (!whole.decoded.image)
    {
        ADD_FAILURE() << what << ": " << whole.decoded.failure;
        return {};
    }
    std::vector<LoadedImage> loads;
    for (const int threads : {1, 3, 8})
    {
        SetParallelThreadCount(threads);
        loads.push_back(std::move(LoadImageFiles({path}, {WholeImage::Drop}).front()));
        SetParallelThreadCount(0);
        EXPECT_FALSE(loads.back().decoded.image) << what;
        ExpectSamePictures(whole, loads.back(), what + ", " + std::to_string(threads) + " threads");
    }
    return loads;
}

// A Radiance file of width x height: run-length coded by the program's encoder, or flat four-byte pixels with a
// few repeat marks of the older coding; its FORMAT and resolution lines as given ("-Y %d +X %d" fills in the
// height and the width in that order, "+X %d -Y %d" the width first).
std::string RadianceBytes(int width, int height, const char* resolution, const std::string& format, bool flat)
{
    char line[64];
    const bool widthFirst = std::string(resolution).find('X') < std::string(resolution).find('Y');
    std::snprintf(line, sizeof line, resolution, widthFirst ? width : height, widthFirst ? height : width);
    std::string pixels;
    unsigned seed = 3;
    const auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    if (flat)
    {
        for (long long i = 0; i < static_cast<long long>(width) * height; ++i)
        {
            const bool repeat = i % width > 0 && i % 97 == 5;
            const unsigned value = next();
            pixels += repeat ? std::string{1, 1, 1, static_cast<char>(1)}
                             : std::string{static_cast<char>((value & 255) | 128), static_cast<char>(value >> 8 & 255),
                                           static_cast<char>(value >> 4 & 255),
                                           static_cast<char>(100 + static_cast<int>(value % 60))};
        }
    }
    else
    {
        // The scanlines as the rows of a picture of their own: the picture's columns when the width comes first.
        const int length = widthFirst ? height : width;
        const FreeImagePtr picture = MakeFloatImage(length, widthFirst ? width : height, [&](int, int) {
            const unsigned value = next();
            return FloatPixel{
                std::ldexp(1.0f + static_cast<float>(value % 1000) / 1000.0f, static_cast<int>(value % 40) - 20),
                static_cast<float>(value % 7) / 7.0f, static_cast<float>(value % 13)};
        });
        std::vector<std::uint8_t> bytes;
        EXPECT_TRUE(EncodeHdr(picture.get(), bytes));
        const std::string file(bytes.begin(), bytes.end());
        pixels = file.substr(file.find('\n', file.find("\n-Y ") + 1) + 1);
    }
    return "#?RADIANCE\nFORMAT=" + format + "\n\n" + line + "\n" + pixels;
}

}  // namespace

// A float map whose whole picture is not kept is read from its file a row at a time, for its statistics and its
// preview in one pass: the pictures are those of its whole decode to the bit, for one thread, three or eight,
// whatever its kind, byte order or height (statistics blocks that straddle the preview's rows), and no picture is
// kept.
TEST(MapImages, FloatMapsNotKeptWholeGiveTheirDecodesPictures)
{
    TempFolder folder;
    const struct
    {
        int width, height;
        bool colour, bigEndian;
    } cases[] = {
        {1000, 333, true, false}, {2048, 1024, true, true}, {1203, 611, false, false},
        {700, 260, true, false},  {620, 9, true, true},     {4100, 17, false, true},
    };
    for (const auto& c : cases)
    {
        const std::string what = std::to_string(c.width) + " x " + std::to_string(c.height) +
                                 (c.colour ? " colour" : " grey") + (c.bigEndian ? " big-endian" : "");
        const wxString path = folder.File("map.pfm");
        WriteFileBytes(path, FloatMapBytes(c.width, c.height, c.colour, c.bigEndian));
        ExpectPicturesOfTheWholeDecode(path, what);
    }
}

// An OpenEXR map not kept whole is decoded a strip of rows at a time into the same one pass: the same pictures as
// its whole decode, for one thread, three or eight, whatever its compression, sample width,
// channels or tiling, and whatever its height (the last strip cut short).
TEST(MapImages, ExrMapsNotKeptWholeGiveTheirDecodesPictures)
{
    TempFolder folder;
    const struct
    {
        const char* name;
        int width, height;
        FREE_IMAGE_TYPE type;
        bool half;
        int compression;  // an exr_compression_t
        int tileSide;
    } cases[] = {
        {"float ZIP", 1000, 333, FIT_RGBF, false, 3, 0},
        {"half PIZ with alpha", 1203, 611, FIT_RGBAF, true, 4, 0},
        {"float grey ZIPS", 700, 260, FIT_FLOAT, false, 2, 0},
        {"half RLE, a few rows", 620, 9, FIT_RGBF, true, 1, 0},
        {"float uncompressed", 1100, 501, FIT_RGBF, false, 0, 0},
        {"float PXR24", 900, 301, FIT_RGBF, false, 5, 0},
        {"half B44 of whole blocks", 1024, 512, FIT_RGBF, true, 6, 0},
        {"float ZIP tiles", 1000, 333, FIT_RGBF, false, 3, 64},
        {"half PIZ tiles with alpha", 777, 411, FIT_RGBAF, true, 4, 48},
    };
    for (const auto& c : cases)
    {
        const wxString path = folder.File("map.exr");
        WriteExrFile(path, OrderSensitivePicture(c.type, c.width, c.height).get(), c.compression, c.half, c.tileSide);
        // Gathered as the strips came in: no whole decode made them after all.
        for (const LoadedImage& rows : ExpectPicturesOfTheWholeDecode(path, c.name))
            EXPECT_TRUE(rows.decoded.statisticsGathered) << c.name;
    }
}

// Read a row at a time, a large float map, Radiance map or OpenEXR map never has its whole picture in memory: the
// peak grows by a fraction of what its decode holds (a Radiance map's file is held, a third of the picture's floats
// at most).
TEST(MapImages, AMapNotKeptWholeIsNeverHeldWhole)
{
#ifdef TESSARO_UNDER_ASAN
    // The sanitizer keeps freed blocks resident in its quarantine, so the peak would count every row buffer the
    // read ever held, not the few it holds at once.
    GTEST_SKIP() << "the address sanitizer's quarantine keeps freed memory resident";
#endif
    TempFolder folder;
    const int width = 4096, height = 2048;
    const wxString floatMap = folder.File("large.pfm");
    WriteFileBytes(floatMap, FloatMapBytes(width, height, true, false));
    const wxString radiance = folder.File("large.hdr");
    WriteFileBytes(radiance, RadianceBytes(width, height, "-Y %d +X %d", "32-bit_rle_rgbe", false));
    const wxString openExr = folder.File("large.exr");
    WriteExrFile(openExr, Varied(width, height).get(), 3, false);  // float ZIP
    for (const wxString& path : {floatMap, radiance, openExr})
    {
        if (!ResetResidentPeak())
            GTEST_SKIP() << "this system keeps no resettable resident peak";
        const long long before = ResidentPeak();
        const LoadedImage rows = std::move(LoadImageFiles({path}, {WholeImage::Drop}).front());
        ASSERT_TRUE(rows.picturesOk) << rows.decoded.failure;
        EXPECT_LT(ResidentPeak() - before, static_cast<long long>(width) * height * 12 / 2) << path;
    }
}

// A file cut short after it was opened reads as zeros from the cut on and says so; the loader then leaves it to
// the whole decode, which names what is wrong.
TEST(MapImages, AFloatMapCutWhileReadIsToldAsIncomplete)
{
    TempFolder folder;
    const wxString path = folder.File("cut.pfm");
    WriteFileBytes(path, FloatMapBytes(600, 300, true, false));
    PfmRows file;
    ASSERT_TRUE(file.Open(path));
    std::vector<FIRGBF> row(600, FIRGBF{1.0f, 1.0f, 1.0f});
    file.ReadRow(0, row.data());
    EXPECT_FALSE(file.Failed());
    ASSERT_EQ(truncate(path.utf8_str(), 100 * 600 * 12), 0);
    file.ReadRow(299, row.data());
    EXPECT_TRUE(file.Failed());
    EXPECT_TRUE(std::all_of(row.begin(), row.end(), [](const FIRGBF& p) { return p.red == 0.0f && p.blue == 0.0f; }));

    const LoadedImage loaded = std::move(LoadImageFiles({path}, {WholeImage::Drop}).front());
    EXPECT_EQ(loaded.decoded.result, DecodeResult::Failed);
    EXPECT_TRUE(loaded.decoded.failure.Contains("incomplete")) << loaded.decoded.failure;
}


// A Radiance map not kept whole is decoded a scanline at a time into the same one pass: the same pictures as its
// whole decode, whatever its coding, pixel format or orientation; a file whose scanlines are columns is decoded
// whole, as before.
TEST(MapImages, RadianceMapsNotKeptWholeGiveTheirDecodesPictures)
{
    TempFolder folder;
    const struct
    {
        const char* name;
        int width, height;
        const char* resolution;
        const char* format;
        bool flat;
    } cases[] = {
        {"run-length", 1000, 333, "-Y %d +X %d", "32-bit_rle_rgbe", false},
        {"from the bottom", 700, 260, "+Y %d +X %d", "32-bit_rle_rgbe", false},
        {"from the right", 1203, 611, "-Y %d -X %d", "32-bit_rle_rgbe", false},
        {"XYZE from the bottom right", 640, 321, "+Y %d -X %d", "32-bit_rle_xyze", false},
        {"flat with repeats", 900, 300, "-Y %d +X %d", "32-bit_rle_rgbe", true},
        {"columns", 800, 400, "+X %d -Y %d", "32-bit_rle_rgbe", false},
    };
    for (const auto& c : cases)
    {
        const wxString path = folder.File("map.hdr");
        WriteFileBytes(path, RadianceBytes(c.width, c.height, c.resolution, c.format, c.flat));
        ExpectPicturesOfTheWholeDecode(path, c.name);
    }
}
