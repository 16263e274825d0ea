// The box rescale, the copy and the 8-bit conversions that set creation runs on all threads give what the image
// library's own calls give, byte for byte and float for float (identical, not within an ulp), for one thread and
// for many. Sizes are above the serial threshold, so the threads really run.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PanoramaTestSupport.h"
#include "imaging/ImageFile.h"
#include "imaging/ReprojectionResample.h"
#include "imaging/ToneOperators.h"

namespace {

// An image of the type with every byte of its pixels drawn from the seed; float channels spread over 0 to 3000.
FreeImagePtr NoiseOfType(FREE_IMAGE_TYPE type, unsigned bpp, int width, int height, unsigned seed = 5)
{
    FreeImagePtr image(FreeImage_AllocateT(type, width, height, static_cast<int>(bpp)));
    unsigned state = seed;
    auto next = [&] {
        state = state * 1103515245u + 12345u;
        return (state >> 8) & 0xffff;
    };
    const unsigned rowBytes = FreeImage_GetLine(image.get());
    for (int y = 0; y < height; ++y)
    {
        BYTE* row = FreeImage_GetScanLine(image.get(), y);
        if (type == FIT_BITMAP)
            for (unsigned i = 0; i < rowBytes; ++i)
                row[i] = static_cast<BYTE>(next());
        else
            for (unsigned i = 0; i < rowBytes / sizeof(float); ++i)
                reinterpret_cast<float*>(row)[i] = static_cast<float>(next()) / 65536.0f * 3000.0f;
    }
    return image;
}

// Same type, size and pixel bytes (row padding aside).
::testing::AssertionResult SameImage(FIBITMAP* a, FIBITMAP* b)
{
    if (!a || !b)
        return ::testing::AssertionFailure() << "an image is missing";
    if (FreeImage_GetImageType(a) != FreeImage_GetImageType(b) || FreeImage_GetBPP(a) != FreeImage_GetBPP(b) ||
        FreeImage_GetWidth(a) != FreeImage_GetWidth(b) || FreeImage_GetHeight(a) != FreeImage_GetHeight(b))
        return ::testing::AssertionFailure() << "type or size differs";
    const unsigned rowBytes = FreeImage_GetWidth(a) * FreeImage_GetBPP(a) / 8;
    for (unsigned y = 0; y < FreeImage_GetHeight(a); ++y)
        if (std::memcmp(FreeImage_GetScanLine(a, static_cast<int>(y)), FreeImage_GetScanLine(b, static_cast<int>(y)),
                        rowBytes) != 0)
            return ::testing::AssertionFailure() << "row " << y << " differs";
    return ::testing::AssertionSuccess();
}

// A resolution and a comment, which the library carries over to rescaled and converted images.
void Describe(FIBITMAP* image)
{
    FreeImage_SetDotsPerMeterX(image, 2835);
    FreeImage_SetDotsPerMeterY(image, 3780);
    FITAG* tag = FreeImage_CreateTag();
    const char text[] = "made by a test";
    FreeImage_SetTagKey(tag, "Comment");
    FreeImage_SetTagType(tag, FIDT_ASCII);
    FreeImage_SetTagLength(tag, sizeof text);
    FreeImage_SetTagCount(tag, sizeof text);
    FreeImage_SetTagValue(tag, text);
    FreeImage_SetMetadata(FIMD_COMMENTS, image, "Comment", tag);
    FreeImage_DeleteTag(tag);
}

std::string Comment(FIBITMAP* image)
{
    FITAG* tag = nullptr;
    if (!FreeImage_GetMetadata(FIMD_COMMENTS, image, "Comment", &tag) || !tag)
        return {};
    return static_cast<const char*>(FreeImage_GetTagValue(tag));
}

struct PixelType
{
    FREE_IMAGE_TYPE type;
    unsigned bpp;
    const char* name;
};
const PixelType kTypes[] = {
    {FIT_BITMAP, 24, "24-bit"}, {FIT_BITMAP, 32, "32-bit"}, {FIT_RGBAF, 128, "float RGBA"}, {FIT_RGBF, 96, "float RGB"}};

}  // namespace

// Shrinking and enlarging, by whole and by uneven factors, to wider and taller shapes, one axis kept, one row; with
// the box filter and with the Lanczos filter, whose overshoots the library clamps in bytes.
TEST(RescaleBox, IsTheLibrarysRescaleForEveryTypeItRunsInParallel)
{
    struct Case
    {
        int sourceWidth, sourceHeight, width, height;
    };
    const Case cases[] = {{512, 256, 32, 16},  {300, 151, 97, 41}, {64, 32, 150, 77}, {200, 140, 7, 13},
                          {50, 400, 40, 90},   {300, 200, 300, 57}, {300, 200, 61, 200}, {301, 173, 301, 173},
                          {400, 120, 133, 1}, {64, 300, 150, 77}, {300, 64, 77, 150}};
    struct Filter
    {
        FREE_IMAGE_FILTER library;
        FreeImagePtr (*ours)(FIBITMAP*, int, int);
        const char* name;
    };
    const Filter filters[] = {{FILTER_BOX, RescaleBox, "box"}, {FILTER_LANCZOS3, RescaleLanczos3, "Lanczos"}};
    for (const Filter& filter : filters)
        for (const PixelType& kind : kTypes)
            for (const Case& c : cases)
            {
                FreeImagePtr source = NoiseOfType(kind.type, kind.bpp, c.sourceWidth, c.sourceHeight);
                Describe(source.get());
                FreeImagePtr library(FreeImage_Rescale(source.get(), c.width, c.height, filter.library));
                for (const int threads : {1, 8})
                {
                    ThreadCount count(threads);
                    FreeImagePtr ours = filter.ours(source.get(), c.width, c.height);
                    EXPECT_TRUE(SameImage(ours.get(), library.get()))
                        << filter.name << ", " << kind.name << " " << c.sourceWidth << "x" << c.sourceHeight
                        << " to " << c.width << "x" << c.height << " on " << threads << " threads";
                    ASSERT_TRUE(ours);
                    EXPECT_EQ(FreeImage_GetDotsPerMeterX(ours.get()), 2835u);
                    EXPECT_EQ(FreeImage_GetDotsPerMeterY(ours.get()), 3780u);
                    EXPECT_EQ(Comment(ours.get()), "made by a test") << kind.name;
                }
            }
}

TEST(RescaleBox, LeavesOtherTypesAndBadSizesToTheLibrary)
{
    FreeImagePtr grey(FreeImage_Allocate(300, 200, 8));
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            FreeImage_GetScanLine(grey.get(), y)[x] = static_cast<BYTE>(x * 7 + y);
    FreeImagePtr library(FreeImage_Rescale(grey.get(), 70, 30, FILTER_BOX));
    EXPECT_TRUE(SameImage(RescaleBox(grey.get(), 70, 30).get(), library.get()));
    FreeImagePtr lanczos(FreeImage_Rescale(grey.get(), 70, 30, FILTER_LANCZOS3));
    EXPECT_TRUE(SameImage(RescaleLanczos3(grey.get(), 70, 30).get(), lanczos.get()));
    EXPECT_FALSE(RescaleBox(nullptr, 4, 4));
    FreeImagePtr bytes = NoiseOfType(FIT_BITMAP, 24, 8, 8);
    EXPECT_FALSE(RescaleBox(bytes.get(), 0, 4));
}

// The copy keeps everything the library's clone keeps: pixels, resolution, metadata, profile, background colour.
TEST(CopyImage, IsTheLibrarysClone)
{
    for (const PixelType& kind : kTypes)
    {
        FreeImagePtr source = NoiseOfType(kind.type, kind.bpp, 300, 200);
        Describe(source.get());
        BYTE profile[] = {1, 2, 3, 4, 5, 6, 7, 8};
        FreeImage_CreateICCProfile(source.get(), profile, sizeof profile);
        RGBQUAD background{10, 20, 30, 0};
        FreeImage_SetBackgroundColor(source.get(), &background);
        for (const int threads : {1, 8})
        {
            ThreadCount count(threads);
            FreeImagePtr copy = CopyImage(source.get());
            EXPECT_TRUE(SameImage(copy.get(), source.get())) << kind.name << " on " << threads << " threads";
            ASSERT_TRUE(copy);
            EXPECT_EQ(FreeImage_GetDotsPerMeterX(copy.get()), 2835u);
            EXPECT_EQ(Comment(copy.get()), "made by a test");
            ASSERT_EQ(FreeImage_GetICCProfile(copy.get())->size, sizeof profile);
            EXPECT_EQ(std::memcmp(FreeImage_GetICCProfile(copy.get())->data, profile, sizeof profile), 0);
            RGBQUAD kept{};
            EXPECT_TRUE(FreeImage_GetBackgroundColor(copy.get(), &kept));
            EXPECT_EQ(kept.rgbGreen, 20);
        }
    }
    FreeImagePtr palette(FreeImage_Allocate(40, 30, 8));
    FreeImage_GetPalette(palette.get())[3].rgbRed = 200;
    FreeImagePtr copy = CopyImage(palette.get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(FreeImage_GetPalette(copy.get())[3].rgbRed, 200) << "a palette image is the library's clone";
    EXPECT_FALSE(CopyImage(nullptr));
}

// 24- and 32-bit pixels made float RGB are the library's floats, with its resolution and metadata.
TEST(ConvertToFloatRgb, IsTheLibrarysConversionOfTrueColour)
{
    for (const unsigned bpp : {24u, 32u})
    {
        FreeImagePtr image = NoiseOfType(FIT_BITMAP, bpp, 300, 200, 4);
        Describe(image.get());
        FreeImagePtr library(FreeImage_ConvertToRGBF(image.get()));
        for (const int threads : {1, 8})
        {
            ThreadCount count(threads);
            FreeImagePtr ours = ConvertToFloatRgb(image.get());
            EXPECT_TRUE(SameImage(ours.get(), library.get())) << bpp << "-bit on " << threads << " threads";
            ASSERT_TRUE(ours);
            EXPECT_EQ(FreeImage_GetDotsPerMeterY(ours.get()), FreeImage_GetDotsPerMeterY(library.get()));
            EXPECT_EQ(Comment(ours.get()), Comment(library.get()));
        }
    }
}

// The 8-bit files written from 32-bit images (any alpha) are the bytes the library writes from its own
// conversions: 24 bits for JPEG, 32 bits with every alpha 255 for the others. (A 24-bit image is written as it is.)
TEST(EncodeImage, WritesTheBytesOfTheLibrarysConversions)
{
    const FREE_IMAGE_FORMAT formats[] = {FIF_JPEG, FIF_PNG, FIF_TARGA, FIF_TIFF};
    auto libraryBytes = [](FIBITMAP* eightBit, FREE_IMAGE_FORMAT format) {
        FreeImagePtr converted(format == FIF_JPEG ? FreeImage_ConvertTo24Bits(eightBit)
                                                  : FreeImage_ConvertTo32Bits(eightBit));
        if (format != FIF_JPEG)
            for (unsigned y = 0; y < FreeImage_GetHeight(converted.get()); ++y)
                for (unsigned x = 0; x < FreeImage_GetWidth(converted.get()); ++x)
                    FreeImage_GetScanLine(converted.get(), static_cast<int>(y))[4 * x + FI_RGBA_ALPHA] = 255;
        const std::string bytes = LibraryEncodedBytes(converted.get(), format);
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    };
    for (const FREE_IMAGE_FORMAT format : formats)
        {
            FreeImagePtr image = NoiseOfType(FIT_BITMAP, 32, 300, 200, 9);
            Describe(image.get());
            const std::vector<std::uint8_t> expected = libraryBytes(image.get(), format);
            ASSERT_FALSE(expected.empty());
            for (const int threads : {1, 8})
            {
                ThreadCount count(threads);
                std::vector<std::uint8_t> ours;
                ASSERT_TRUE(EncodeImage(image.get(), format, ours));
                EXPECT_TRUE(ours == expected) << FreeImage_GetFormatFromFIF(format) << " on " << threads << " threads";
            }
        }
    // A float image goes through the straight tone operator first; the conversion after it is the library's.
    FreeImagePtr floats = NoiseImage(300, 200, 1.5f, 3);
    FreeImagePtr toneMapped = ToneMapStraight(floats.get(), 1.0f, 0.0f, 0, 1.0f);
    const std::vector<std::uint8_t> expected = libraryBytes(toneMapped.get(), FIF_JPEG);
    for (const int threads : {1, 8})
    {
        ThreadCount count(threads);
        std::vector<std::uint8_t> ours;
        ASSERT_TRUE(EncodeImage(floats.get(), FIF_JPEG, ours));
        EXPECT_TRUE(ours == expected) << "float to JPEG on " << threads << " threads";
    }
}
