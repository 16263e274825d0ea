// The parallel EXR reader and writer against the image library's own EXR codec.
#include <gtest/gtest.h>

#include <OpenEXR/openexr.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "imaging/ExrCodec.h"
#include "imaging/ImageFile.h"
#include "platform/ParallelRows.h"
#include "support/TestSupport.h"

namespace {

// A picture of the given float type whose every channel differs from pixel to pixel, with values above 1,
// negative ones and, in a half file, values that round.
FreeImagePtr Fixture(FREE_IMAGE_TYPE type, int width, int height)
{
    FreeImagePtr image(FreeImage_AllocateT(type, width, height));
    for (int y = 0; y < height; ++y)
    {
        auto* row = reinterpret_cast<float*>(FreeImage_GetScanLine(image.get(), y));
        const int channels = type == FIT_FLOAT ? 1 : type == FIT_RGBF ? 3 : 4;
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
            {
                const float t = static_cast<float>((x * 7 + y * 13 + c * 29) % 101) / 101.0f;
                row[x * channels + c] = (x + y) % 17 == 0 ? 3000.0f * t : (c == 1 && x % 5 == 0 ? -t : t * 1.7f);
            }
    }
    return image;
}

// True when both bitmaps have the same type, size and pixel bytes, row by row.
::testing::AssertionResult SameBitmap(FIBITMAP* a, FIBITMAP* b)
{
    if (!a || !b)
        return ::testing::AssertionFailure() << "missing image";
    if (FreeImage_GetImageType(a) != FreeImage_GetImageType(b))
        return ::testing::AssertionFailure() << "type " << FreeImage_GetImageType(a) << " vs " << FreeImage_GetImageType(b);
    if (FreeImage_GetWidth(a) != FreeImage_GetWidth(b) || FreeImage_GetHeight(a) != FreeImage_GetHeight(b))
        return ::testing::AssertionFailure() << "size " << FreeImage_GetWidth(a) << "x" << FreeImage_GetHeight(a)
                                             << " vs " << FreeImage_GetWidth(b) << "x" << FreeImage_GetHeight(b);
    const unsigned rowBytes = FreeImage_GetLine(a);
    for (unsigned y = 0; y < FreeImage_GetHeight(a); ++y)
        if (std::memcmp(FreeImage_GetScanLine(a, static_cast<int>(y)), FreeImage_GetScanLine(b, static_cast<int>(y)),
                        rowBytes) != 0)
        {
            const auto* fa = reinterpret_cast<const float*>(FreeImage_GetScanLine(a, static_cast<int>(y)));
            const auto* fb = reinterpret_cast<const float*>(FreeImage_GetScanLine(b, static_cast<int>(y)));
            unsigned i = 0;
            while (i + 1 < rowBytes / 4 && std::memcmp(fa + i, fb + i, 4) == 0)
                ++i;
            return ::testing::AssertionFailure() << "row " << y << " differs at float " << i << ": " << fa[i] << " vs " << fb[i];
        }
    return ::testing::AssertionSuccess();
}

void WriteBytes(const wxString& path, const std::vector<std::uint8_t>& bytes)
{
    WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
}

// The file our writer makes of `image`; empty when it refuses.
std::vector<std::uint8_t> EncodedBytes(FIBITMAP* image, exr_compression_t compression, bool halfFloats = true)
{
    ExrWriteOptions options;
    options.compression = compression;
    options.halfFloats = halfFloats;
    std::vector<std::uint8_t> bytes;
    if (!EncodeExr(image, options, bytes))
        bytes.clear();
    return bytes;
}

FreeImagePtr LibraryLoad(const wxString& path)
{
    return FreeImagePtr(FreeImage_Load(FIF_EXR, path.utf8_str(), 0));
}

// True when the fast reader takes the file and gives the very bitmap the image library makes of it.
::testing::AssertionResult ReadsAsTheLibrary(const wxString& path)
{
    FreeImagePtr fast;
    if (ReadExrFile(path, fast) != ExrReadResult::Decoded)
        return ::testing::AssertionFailure() << "not decoded by the fast reader";
    return SameBitmap(fast.get(), LibraryLoad(path).get());
}

struct ExrCase
{
    FREE_IMAGE_TYPE type;
    bool half;
    exr_compression_t compression;
    int tileSide;
    int originX, originY;
};

std::string Describe(const ExrCase& c)
{
    static const char* compressions[] = {"NONE", "RLE", "ZIPS", "ZIP", "PIZ", "PXR24", "B44", "B44A", "DWAA", "DWAB"};
    return std::string(c.type == FIT_FLOAT ? "Y" : c.type == FIT_RGBF ? "RGB" : "RGBA") + (c.half ? " half " : " float ") +
           compressions[c.compression] + (c.tileSide ? " tiled" : " scanline") +
           (c.originX || c.originY ? " offset" : "");
}

std::vector<ExrCase> AllCases()
{
    std::vector<ExrCase> cases;
    for (FREE_IMAGE_TYPE type : {FIT_RGBF, FIT_RGBAF, FIT_FLOAT})
        for (bool half : {true, false})
            for (exr_compression_t compression :
                 {EXR_COMPRESSION_NONE, EXR_COMPRESSION_RLE, EXR_COMPRESSION_ZIP, EXR_COMPRESSION_ZIPS,
                  EXR_COMPRESSION_PIZ, EXR_COMPRESSION_PXR24, EXR_COMPRESSION_B44})
                for (int tile : {0, 16})
                    cases.push_back({type, half, compression, tile, 0, 0});
    // A data window away from the origin. (One above the origin crashes the library's reader, so it has a test
    // of its own.)
    cases.push_back({FIT_RGBF, true, EXR_COMPRESSION_ZIP, 0, -5, 7});
    cases.push_back({FIT_RGBAF, false, EXR_COMPRESSION_PIZ, 16, 3, 11});
    return cases;
}

}  // namespace

// Every layout the fast reader takes gives the very bitmap the image library's reader makes of the same file,
// and the library reads the fast writer's files.
TEST(ExrCodec, FastReaderMatchesTheLibraryOnEveryLayout)
{
    TempFolder folder;
    const int width = 45, height = 71;  // odd sizes: partial chunks and tiles
    for (const ExrCase& c : AllCases())
    {
        FreeImagePtr source = Fixture(c.type, width, height);
        ExrWriteOptions options;
        options.halfFloats = c.half;
        options.compression = c.compression;
        options.tileSide = c.tileSide;
        options.originX = c.originX;
        options.originY = c.originY;
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(EncodeExr(source.get(), options, bytes)) << Describe(c);
        const wxString path = folder.File("case.exr");
        WriteBytes(path, bytes);

        FreeImagePtr library = LibraryLoad(path);
        ASSERT_TRUE(library) << Describe(c) << ": the library does not read the written file";
        FreeImagePtr fast;
        // Float channels in a B44 file are left to the library (the core decoder misplaces them).
        const bool leftToLibrary = !c.half && c.compression == EXR_COMPRESSION_B44;
        ASSERT_EQ(ReadExrFile(path, fast), leftToLibrary ? ExrReadResult::NotHandled : ExrReadResult::Decoded)
            << Describe(c);
        if (leftToLibrary)
            fast = LoadImageFile(path);
        EXPECT_TRUE(SameBitmap(fast.get(), library.get())) << Describe(c);
        // Lossless layouts give back the written values (rounded to half where the file holds halves).
        if (!c.half && (c.compression == EXR_COMPRESSION_NONE || c.compression == EXR_COMPRESSION_ZIP ||
                        c.compression == EXR_COMPRESSION_PIZ))
        {
            EXPECT_TRUE(SameBitmap(fast.get(), source.get())) << Describe(c);
        }
    }
}

// Files written by the image library itself, in its own choices of compression and depth.
TEST(ExrCodec, FastReaderMatchesTheLibraryOnItsOwnFiles)
{
    TempFolder folder;
    for (FREE_IMAGE_TYPE type : {FIT_RGBF, FIT_RGBAF, FIT_FLOAT})
        for (int flags : {EXR_DEFAULT, EXR_FLOAT | EXR_ZIP, EXR_NONE, EXR_PXR24, EXR_B44})
        {
            FreeImagePtr source = Fixture(type, 37, 29);
            const wxString path = folder.File("library.exr");
            ASSERT_TRUE(FreeImage_Save(FIF_EXR, source.get(), path.utf8_str(), flags));
            EXPECT_TRUE(ReadsAsTheLibrary(path)) << type << " " << flags;
        }
}

// Layouts the fast reader does not take are left to the library, which still loads them.
TEST(ExrCodec, OtherChannelSetsGoToTheLibrary)
{
    TempFolder folder;
    FreeImagePtr source = Fixture(FIT_RGBF, 20, 10);
    const wxString path = folder.File("lc.exr");
    ASSERT_TRUE(FreeImage_Save(FIF_EXR, source.get(), path.utf8_str(), EXR_LC));  // luminance and chroma
    FreeImagePtr fast;
    EXPECT_EQ(ReadExrFile(path, fast), ExrReadResult::NotHandled);
    FreeImagePtr loaded = LoadImageFile(path);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(SameBitmap(loaded.get(), LibraryLoad(path).get()));
}

// Through the reader's own inflating (ZIP) and through the core library's decompression (PIZ).
TEST(ExrCodec, WrittenBytesAndDecodedPixelsDoNotDependOnTheThreadCount)
{
    TempFolder folder;
    FreeImagePtr source = Fixture(FIT_RGBF, 300, 530);
    for (exr_compression_t compression : {EXR_COMPRESSION_PIZ, EXR_COMPRESSION_ZIP})
    {
        ExrWriteOptions options;
        options.compression = compression;
        std::vector<std::uint8_t> one, many;
        SetParallelThreadCount(1);
        ASSERT_TRUE(EncodeExr(source.get(), options, one));
        WriteBytes(folder.File("one.exr"), one);
        FreeImagePtr readOne;
        ASSERT_EQ(ReadExrFile(folder.File("one.exr"), readOne), ExrReadResult::Decoded);
        SetParallelThreadCount(0);
        ASSERT_TRUE(EncodeExr(source.get(), options, many));
        FreeImagePtr readMany;
        ASSERT_EQ(ReadExrFile(folder.File("one.exr"), readMany), ExrReadResult::Decoded);
        EXPECT_EQ(one, many) << compression;
        EXPECT_TRUE(SameBitmap(readOne.get(), readMany.get())) << compression;
    }
}

namespace {

// The float a half's bits stand for, worked out arithmetically; NaNs carry their payload up into the float's.
float FloatOfHalfBits(unsigned bits)
{
    const float sign = (bits & 0x8000) ? -1.0f : 1.0f;
    const int exponent = static_cast<int>((bits >> 10) & 0x1f);
    const int mantissa = static_cast<int>(bits & 0x3ff);
    if (exponent == 0)
        return sign * std::ldexp(static_cast<float>(mantissa), -24);
    if (exponent < 31)
        return sign * std::ldexp(1.0f + static_cast<float>(mantissa) / 1024.0f, exponent - 15);
    const std::uint32_t word = ((bits & 0x8000u) << 16) | 0x7f800000u | (static_cast<std::uint32_t>(mantissa) << 13);
    float value;
    std::memcpy(&value, &word, 4);
    return value;
}

}  // namespace

// Every half there is (zeros of both signs, subnormals, the largest, infinities, NaNs with payloads) comes out
// of a half file as the image library reads it, in every channel, whichever decoder the compression takes.
TEST(ExrCodec, EveryHalfValueReadsAsTheLibraryReadsIt)
{
    TempFolder folder;
    for (FREE_IMAGE_TYPE type : {FIT_FLOAT, FIT_RGBAF})
    {
        const int channels = type == FIT_FLOAT ? 1 : 4;
        FreeImagePtr source(FreeImage_AllocateT(type, 256, 256));
        for (int y = 0; y < 256; ++y)
        {
            auto* row = reinterpret_cast<float*>(FreeImage_GetScanLine(source.get(), y));
            for (int x = 0; x < 256; ++x)
                for (int c = 0; c < channels; ++c)
                    row[x * channels + c] = FloatOfHalfBits(static_cast<unsigned>(y * 256 + x + c * 7919) & 0xffff);
        }
        for (exr_compression_t compression : {EXR_COMPRESSION_NONE, EXR_COMPRESSION_ZIP, EXR_COMPRESSION_PIZ})
        {
            const std::vector<std::uint8_t> bytes = EncodedBytes(source.get(), compression);
            ASSERT_FALSE(bytes.empty());
            const wxString path = folder.File("halves.exr");
            WriteBytes(path, bytes);
            EXPECT_TRUE(ReadsAsTheLibrary(path)) << type << " " << compression;
        }
    }
}

// A chunk whose compressed bytes are damaged gives no image from the reader (the image library then decides),
// rather than a picture with garbage in it.
TEST(ExrCodec, ADamagedZipChunkIsNotDecoded)
{
    TempFolder folder;
    FreeImagePtr source = Fixture(FIT_RGBF, 64, 64);
    for (exr_compression_t compression : {EXR_COMPRESSION_ZIP, EXR_COMPRESSION_ZIPS})
    {
        std::vector<std::uint8_t> bytes = EncodedBytes(source.get(), compression, false);
        ASSERT_FALSE(bytes.empty());
        // The middle of the file lies inside a chunk's data, well past the header and the chunk table.
        for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 16; ++i)
            bytes[i] ^= 0x5a;
        const wxString path = folder.File("damaged.exr");
        WriteBytes(path, bytes);
        FreeImagePtr fast;
        EXPECT_EQ(ReadExrFile(path, fast), ExrReadResult::NotHandled) << compression;
        EXPECT_FALSE(fast);
    }
}

TEST(ExrCodec, RealPanoramaDecodesAsTheLibraryDecodesIt)
{
    const wxString city = "/usr/share/blender/datafiles/studiolights/world/city.exr";
    FreeImagePtr library = LibraryLoad(city);
    if (!library)
        GTEST_SKIP() << "blender-data is not installed";
    const size_t logged = HeldLogMessages().size();
    FreeImagePtr loaded = LoadImageFile(city);
    EXPECT_TRUE(SameBitmap(loaded.get(), library.get()));
    // Its DWAB compression is beyond the core library of OpenEXR 3.1, which leaves it to the image library before
    // decoding anything, so the user's terminal sees no decoder errors for a file that loads.
    const std::vector<std::string> messages = HeldLogMessages();
    EXPECT_EQ(messages.size(), logged) << messages.back();
    FreeImagePtr fast;
    if (ReadExrFile(city, fast) == ExrReadResult::Decoded)
    {
        EXPECT_TRUE(SameBitmap(fast.get(), library.get()));
    }
}

// A data window starting above the origin: the image library's reader crashes on it, so only the fast reader
// may take such a file, and it places the pixels as for any other origin.
TEST(ExrCodec, ADataWindowAboveTheOriginLoadsWithoutTheLibrary)
{
    TempFolder folder;
    FreeImagePtr source = Fixture(FIT_RGBF, 45, 71);
    for (int tile : {0, 16})
    {
        ExrWriteOptions options;
        options.tileSide = tile;
        std::vector<std::uint8_t> atOrigin, above;
        ASSERT_TRUE(EncodeExr(source.get(), options, atOrigin));
        options.originX = -4;
        options.originY = -11;
        ASSERT_TRUE(EncodeExr(source.get(), options, above));
        WriteBytes(folder.File("origin.exr"), atOrigin);
        WriteBytes(folder.File("above.exr"), above);
        FreeImagePtr expected = LoadImageFile(folder.File("origin.exr"));
        wxString failure;
        FreeImagePtr loaded = LoadImageFile(folder.File("above.exr"), &failure);
        ASSERT_TRUE(loaded) << failure;
        EXPECT_TRUE(SameBitmap(loaded.get(), expected.get())) << tile;
    }
    // Such a file that the fast reader cannot take is refused with a reason instead of crashing.
    FreeImagePtr floats = Fixture(FIT_RGBF, 8, 8);
    ExrWriteOptions options;
    options.halfFloats = false;
    options.compression = EXR_COMPRESSION_B44;
    options.originY = -3;
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(EncodeExr(floats.get(), options, bytes));
    WriteBytes(folder.File("b44.exr"), bytes);
    wxString failure;
    EXPECT_FALSE(LoadImageFile(folder.File("b44.exr"), &failure));
    EXPECT_TRUE(failure.Contains("b44.exr")) << failure;
}

namespace {

// The sample type of the first channel of a written EXR file, as the OpenEXR library reads it.
exr_pixel_type_t StoredSampleType(const wxString& path)
{
    exr_context_t context = nullptr;
    exr_context_initializer_t init = EXR_DEFAULT_CONTEXT_INITIALIZER;
    exr_pixel_type_t type = EXR_PIXEL_LAST_TYPE;
    const exr_attr_chlist_t* channels = nullptr;
    if (exr_start_read(&context, path.utf8_str(), &init) == EXR_ERR_SUCCESS &&
        exr_get_channels(context, 0, &channels) == EXR_ERR_SUCCESS && channels->num_channels > 0)
        type = channels->entries[0].pixel_type;
    exr_finish(&context);
    return type;
}

struct WidthCase
{
    const char* name;
    float bright;          // one channel of one pixel; the rest are ordinary values
    FloatSamples samples;
    exr_pixel_type_t stored;
};

}  // namespace

// A sun brighter than the half range must not turn into infinity: such an image is stored in 32-bit floats and
// comes back bit for bit, while an image that fits keeps the smaller half-float file.
TEST(SaveImage, ExrNeverTurnsAFiniteValueIntoInfinity)
{
    const float inf = std::numeric_limits<float>::infinity();
    const WidthCase cases[] = {
        {"fits", 65504.0f, FloatSamples::Fitted, EXR_PIXEL_HALF},
        {"just beyond", 65505.0f, FloatSamples::Fitted, EXR_PIXEL_FLOAT},
        {"sun", 1e5f, FloatSamples::Fitted, EXR_PIXEL_FLOAT},
        {"near the float limit", 3e38f, FloatSamples::Fitted, EXR_PIXEL_FLOAT},
        {"negative", -2e5f, FloatSamples::Fitted, EXR_PIXEL_FLOAT},
        {"already infinite", inf, FloatSamples::Fitted, EXR_PIXEL_HALF},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), FloatSamples::Fitted, EXR_PIXEL_HALF},
        {"full asked for", 0.1f, FloatSamples::Full, EXR_PIXEL_FLOAT},
    };
    TempFolder folder;
    for (const WidthCase& c : cases)
    {
        FreeImagePtr image = MakeFloatImage(9, 5, [](int x, int y) {
            return FloatPixel{0.1f * static_cast<float>(x), 0.3f, 0.7f * static_cast<float>(y)};
        });
        reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(image.get(), 2))[4].green = c.bright;
        const wxString path = folder.File("out.exr");
        wxString error;
        ASSERT_TRUE(SaveImage(image.get(), path, FIF_EXR, &error, nullptr, c.samples)) << c.name << error;
        EXPECT_EQ(StoredSampleType(path), c.stored) << c.name;
        FreeImagePtr loaded = LoadImageFile(path);
        ASSERT_TRUE(loaded) << c.name;
        const float back = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(loaded.get(), 2))[4].green;
        if (std::isnan(c.bright))
        {
            EXPECT_TRUE(std::isnan(back)) << c.name;
        }
        else
        {
            EXPECT_EQ(back, c.bright) << c.name;
        }
        if (c.stored == EXR_PIXEL_FLOAT)
        {
            EXPECT_TRUE(SameBitmap(loaded.get(), image.get())) << c.name << ": 32-bit samples are exact";
        }
    }
}
