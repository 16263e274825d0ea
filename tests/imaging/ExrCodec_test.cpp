// The parallel EXR reader and writer against the image library's own EXR codec.
#include <gtest/gtest.h>

#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfDeepFrameBuffer.h>
#include <OpenEXR/ImfDeepScanLineOutputFile.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfInputFile.h>
#include <OpenEXR/ImfInputPart.h>
#include <OpenEXR/ImfMultiPartInputFile.h>
#include <OpenEXR/ImfMultiPartOutputFile.h>
#include <OpenEXR/ImfOutputPart.h>
#include <OpenEXR/ImfRgbaYca.h>
#include <OpenEXR/ImfStandardAttributes.h>
#include <OpenEXR/ImfTiledOutputPart.h>
#include <OpenEXR/ImfOutputFile.h>
#include <OpenEXR/ImfPartType.h>
#include <OpenEXR/ImfRgbaFile.h>
#include <Imath/half.h>
#include <OpenEXR/ImfTiledOutputFile.h>
#include <OpenEXR/openexr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "imaging/ExrCodec.h"
#include "imaging/FileReading.h"
#include "imaging/ImageFile.h"
#include "platform/ParallelRows.h"
#include "support/AllocationFailure.h"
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

// The reader's decision on the file at `path`.
FileReading ReadExr(const wxString& path, FreeImagePtr& image)
{
    image.reset();
    FILE* stream = std::fopen(path.utf8_str(), "rb");
    if (!stream)
        return FileReading::Refuse("missing");
    const FileReading reading = ReadExrFile(stream, image);
    std::fclose(stream);
    return reading;
}

bool Decoded(const FileReading& reading) { return reading.plan == FileReading::Plan::Decoded; }

// True when the reader takes the file and gives the very bitmap the image library makes of it.
::testing::AssertionResult ReadsAsTheLibrary(const wxString& path)
{
    FreeImagePtr fast;
    const FileReading reading = ReadExr(path, fast);
    if (!Decoded(reading))
        return ::testing::AssertionFailure() << "not decoded: " << reading.reason;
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

// Writes `source` to `path` with our writer in the case's layout; false when it refuses.
bool WriteCase(const ExrCase& c, FIBITMAP* source, const wxString& path)
{
    ExrWriteOptions options;
    options.halfFloats = c.half;
    options.compression = c.compression;
    options.tileSide = c.tileSide;
    options.originX = c.originX;
    options.originY = c.originY;
    std::vector<std::uint8_t> bytes;
    if (!EncodeExr(source, options, bytes))
        return false;
    WriteBytes(path, bytes);
    return true;
}

}  // namespace

// Every layout gives the very bitmap the image library's reader makes of the same file, whichever decoder the
// reader takes, and the library reads the fast writer's files.
TEST(ExrCodec, FastReaderMatchesTheLibraryOnEveryLayout)
{
    TempFolder folder;
    const int width = 45, height = 71;  // odd sizes: partial chunks and tiles
    for (const ExrCase& c : AllCases())
    {
        FreeImagePtr source = Fixture(c.type, width, height);
        const wxString path = folder.File("case.exr");
        ASSERT_TRUE(WriteCase(c, source.get(), path)) << Describe(c);

        FreeImagePtr library = LibraryLoad(path);
        ASSERT_TRUE(library) << Describe(c) << ": the library does not read the written file";
        FreeImagePtr fast;
        ASSERT_TRUE(Decoded(ReadExr(path, fast))) << Describe(c);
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
        ASSERT_TRUE(Decoded(ReadExr(folder.File("one.exr"), readOne)));
        SetParallelThreadCount(0);
        ASSERT_TRUE(EncodeExr(source.get(), options, many));
        FreeImagePtr readMany;
        ASSERT_TRUE(Decoded(ReadExr(folder.File("one.exr"), readMany)));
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

// A chunk whose compressed bytes are damaged gives no image, rather than a picture with garbage in it, and the
// reason says so.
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
        const FileReading reading = ReadExr(path, fast);
        EXPECT_EQ(reading.plan, FileReading::Plan::Refused) << compression;
        EXPECT_EQ(reading.reason, DamagedReason()) << compression;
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
    // Its DWAB compression is beyond the core library of OpenEXR 3.1, which leaves it to the C++ library before
    // decoding anything, so the user's terminal sees no decoder errors for a file that loads.
    const std::vector<std::string> messages = HeldLogMessages();
    EXPECT_EQ(messages.size(), logged) << messages.back();
}

// A data window starting above the origin (the image library's reader crashes on it) places the pixels as for
// any other origin, whichever decoder reads the file.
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
    // B44 goes to the C++ library.
    FreeImagePtr floats = Fixture(FIT_RGBF, 8, 8);
    ExrWriteOptions options;
    options.halfFloats = false;
    options.compression = EXR_COMPRESSION_B44;
    std::vector<std::uint8_t> atOrigin, above;
    ASSERT_TRUE(EncodeExr(floats.get(), options, atOrigin));
    options.originX = 6;
    options.originY = -3;
    ASSERT_TRUE(EncodeExr(floats.get(), options, above));
    WriteBytes(folder.File("b44.exr"), above);
    WriteBytes(folder.File("b44-origin.exr"), atOrigin);
    wxString failure;
    FreeImagePtr loaded = LoadImageFile(folder.File("b44.exr"), &failure);
    ASSERT_TRUE(loaded) << failure;
    EXPECT_TRUE(SameBitmap(loaded.get(), LoadImageFile(folder.File("b44-origin.exr")).get()));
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

// ---------------------------------------------------------------------------------------------------------------
// Files as other programs write them, made with OpenEXR's C++ library and read back by its reader for reference.

namespace {

// One channel of a written file: its name and sample type.
struct WrittenChannel
{
    std::string name;
    Imf::PixelType type = Imf::HALF;
    int sampling = 1;  // across and down
};

// The value a file's channel holds at (x, y) from the window's top-left corner: 0..3, different in every channel.
float WrittenValue(int channel, int x, int y)
{
    return static_cast<float>((x * 7 + y * 13 + channel * 29) % 97) / 97.0f * 3.0f;
}

struct ExrFileLayout
{
    int width = 45, height = 33;
    Imf::Compression compression = Imf::ZIP_COMPRESSION;
    int tileWidth = 0, tileHeight = 0;  // 0: scanlines
    std::vector<WrittenChannel> channels;
    int originX = 0, originY = 0;  // the data window's top-left corner
};

// The header and pixels of a file of that layout, channel c holding WrittenValue(c, x, y), or x * 1000 + y in an
// integer channel.
struct WrittenPart
{
    Imf::Header header;
    Imf::FrameBuffer frame;
    std::vector<std::vector<float>> floats;
    std::vector<std::vector<unsigned>> integers;
    std::vector<std::vector<half>> halves;

    explicit WrittenPart(const ExrFileLayout& layout)
        : header(Imath::Box2i({0, 0}, {layout.width - 1, layout.height - 1}),
                 Imath::Box2i({layout.originX, layout.originY},
                              {layout.originX + layout.width - 1, layout.originY + layout.height - 1}))
    {
        header.compression() = layout.compression;
        if (layout.tileWidth > 0)
            header.setTileDescription(Imf::TileDescription(layout.tileWidth, layout.tileHeight, Imf::ONE_LEVEL));
        const size_t pixels = static_cast<size_t>(layout.width) * static_cast<size_t>(layout.height);
        floats.assign(layout.channels.size(), std::vector<float>(pixels));
        integers.assign(layout.channels.size(), std::vector<unsigned>(pixels));
        halves.assign(layout.channels.size(), std::vector<half>(pixels));
        for (size_t c = 0; c < layout.channels.size(); ++c)
        {
            const WrittenChannel& channel = layout.channels[c];
            header.channels().insert(channel.name, Imf::Channel(channel.type, channel.sampling, channel.sampling));
            for (int y = 0; y < layout.height; ++y)
                for (int x = 0; x < layout.width; ++x)
                {
                    const size_t i = static_cast<size_t>(y) * layout.width + static_cast<size_t>(x);
                    floats[c][i] = WrittenValue(static_cast<int>(c), x, y);
                    halves[c][i] = floats[c][i];
                    integers[c][i] = static_cast<unsigned>(x * 1000 + y);
                }
            char* base = channel.type == Imf::UINT   ? reinterpret_cast<char*>(integers[c].data())
                         : channel.type == Imf::HALF ? reinterpret_cast<char*>(halves[c].data())
                                                     : reinterpret_cast<char*>(floats[c].data());
            const size_t sample = channel.type == Imf::HALF ? 2 : 4;
            const size_t row = sample * static_cast<size_t>(layout.width);
            // The slice's origin is pixel (0, 0), outside the window when it does not start there.
            const ptrdiff_t origin =
                static_cast<ptrdiff_t>(sample) * layout.originX + static_cast<ptrdiff_t>(row) * layout.originY;
            frame.insert(channel.name,
                         Imf::Slice(channel.type, base - origin, sample, row, channel.sampling, channel.sampling));
        }
    }
};

// Writes a scanline file of the header's window with the C++ library.
void WriteScanlines(const wxString& path, const Imf::Header& header, const Imf::FrameBuffer& frame)
{
    Imf::OutputFile out(path.utf8_str(), header);
    out.setFrameBuffer(frame);
    out.writePixels(header.dataWindow().max.y - header.dataWindow().min.y + 1);
}

// Writes the file with the C++ library: scanlines or one level of tiles.
void WriteWithLibrary(const wxString& path, const ExrFileLayout& layout)
{
    WrittenPart part(layout);
    if (layout.tileWidth > 0)
    {
        Imf::TiledOutputFile out(path.utf8_str(), part.header);
        out.setFrameBuffer(part.frame);
        out.writeTiles(0, out.numXTiles() - 1, 0, out.numYTiles() - 1);
    }
    else
        WriteScanlines(path, part.header, part.frame);
}

// The named channels of one part of the file as the C++ library reads them, as floats, top row first; a name the
// part lacks reads as 0.
std::vector<std::vector<float>> ReadWithLibrary(const wxString& path, const std::vector<std::string>& names,
                                                int& width, int& height, int part = 0)
{
    Imf::MultiPartInputFile file(path.utf8_str());
    Imf::InputPart in(file, part);
    const Imath::Box2i window = in.header().dataWindow();
    width = window.max.x - window.min.x + 1;
    height = window.max.y - window.min.y + 1;
    std::vector<std::vector<float>> planes(names.size(), std::vector<float>(static_cast<size_t>(width) * height));
    Imf::FrameBuffer frame;
    const size_t row = 4 * static_cast<size_t>(width);
    // Each slice's origin is pixel (0, 0), outside the window when it does not start there.
    const ptrdiff_t origin = 4 * static_cast<ptrdiff_t>(window.min.x) + static_cast<ptrdiff_t>(row) * window.min.y;
    for (size_t c = 0; c < names.size(); ++c)
        frame.insert(names[c],
                     Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(planes[c].data()) - origin, 4, row, 1, 1, 0.0));
    in.setFrameBuffer(frame);
    in.readPixels(window.min.y, window.max.y);
    return planes;
}

// True when the bitmap holds the reference planes, channel for channel, bit for bit.
::testing::AssertionResult HoldsPlanes(FIBITMAP* image, const std::vector<std::vector<float>>& planes, int width,
                                       int height)
{
    if (!image)
        return ::testing::AssertionFailure() << "no image";
    const int channels = FreeImage_GetImageType(image) == FIT_FLOAT ? 1 : FreeImage_GetImageType(image) == FIT_RGBF ? 3 : 4;
    if (static_cast<int>(FreeImage_GetWidth(image)) != width || static_cast<int>(FreeImage_GetHeight(image)) != height ||
        channels != static_cast<int>(planes.size()))
        return ::testing::AssertionFailure() << "type or size: " << FreeImage_GetWidth(image) << "x"
                                             << FreeImage_GetHeight(image) << ", " << channels << " channels";
    for (int y = 0; y < height; ++y)
    {
        const auto* row = reinterpret_cast<const float*>(FreeImage_GetScanLine(image, height - 1 - y));
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
            {
                const float expected = planes[static_cast<size_t>(c)][static_cast<size_t>(y) * width + x];
                if (std::memcmp(&row[x * channels + c], &expected, 4) != 0)
                    return ::testing::AssertionFailure() << "pixel " << x << "," << y << " channel " << c << ": "
                                                         << row[x * channels + c] << " instead of " << expected;
            }
    }
    return ::testing::AssertionSuccess();
}

// True when every pixel of the RGB float bitmap has, by the Rec. 709 weights, the luminance the file's Y channel
// stores, and some pixel has colour.
::testing::AssertionResult KeepsStoredLuminance(FIBITMAP* image, const wxString& path)
{
    int width = 0, height = 0;
    const std::vector<float> stored = ReadWithLibrary(path, {"Y"}, width, height).front();
    if (!image || static_cast<int>(FreeImage_GetWidth(image)) != width ||
        static_cast<int>(FreeImage_GetHeight(image)) != height || FreeImage_GetImageType(image) != FIT_RGBF)
        return ::testing::AssertionFailure() << "no RGB float image of " << width << "x" << height;
    const Imath::V3f weights = Imf::RgbaYca::computeYw(Imf::Chromaticities());
    bool coloured = false;
    for (int y = 0; y < height; ++y)
    {
        const auto* row = reinterpret_cast<const float*>(FreeImage_GetScanLine(image, height - 1 - y));
        for (int x = 0; x < width; ++x)
        {
            const float* pixel = row + 3 * x;
            const double luminance = weights.x * pixel[0] + weights.y * pixel[1] + weights.z * pixel[2];
            const float expected = stored[static_cast<size_t>(y) * width + x];
            if (!(std::fabs(luminance - expected) <= 2e-6 * std::fabs(expected)))
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << ": luminance " << luminance
                                                     << " instead of " << expected;
            coloured = coloured || pixel[0] != pixel[2];
        }
    }
    if (!coloured)
        return ::testing::AssertionFailure() << "grey";
    return ::testing::AssertionSuccess();
}

struct ChannelCase
{
    const char* what;
    ExrFileLayout layout;
    std::vector<std::string> expected;  // the file channels that fill the bitmap's channels, in order
};

std::vector<WrittenChannel> Halves(std::initializer_list<const char*> names)
{
    std::vector<WrittenChannel> channels;
    for (const char* name : names)
        channels.push_back({name, Imf::HALF});
    return channels;
}

ExrFileLayout Layout(std::vector<WrittenChannel> channels, Imf::Compression compression = Imf::ZIP_COMPRESSION,
                     int width = 45, int height = 33, int tileWidth = 0, int tileHeight = 0)
{
    ExrFileLayout layout;
    layout.width = width;
    layout.height = height;
    layout.compression = compression;
    layout.tileWidth = tileWidth;
    layout.tileHeight = tileHeight;
    layout.channels = std::move(channels);
    return layout;
}

}  // namespace

// Every size and tiling of B44 and B44A, channels named in any case or inside a layer, one or two colour
// channels, and channels beside the colour ones: each file gives the pixels OpenEXR's own reader gives.
TEST(ExrCodec, FilesOfOtherProgramsReadAsOpenExrReadsThem)
{
    const std::vector<WrittenChannel> rgb = Halves({"B", "G", "R"});
    std::vector<WrittenChannel> withExtras = Halves({"B", "G", "R", "Z"});
    withExtras.push_back({"id", Imf::UINT});
    std::vector<WrittenChannel> floatRgba = {{"A", Imf::FLOAT}, {"B", Imf::FLOAT}, {"G", Imf::FLOAT}, {"R", Imf::FLOAT}};
    const ChannelCase cases[] = {
        {"B44 37x1", Layout(rgb, Imf::B44_COMPRESSION, 37, 1), {"R", "G", "B"}},
        {"B44 45x33", Layout(rgb, Imf::B44_COMPRESSION, 45, 33), {"R", "G", "B"}},
        {"B44 3x257", Layout(rgb, Imf::B44_COMPRESSION, 3, 257), {"R", "G", "B"}},
        {"B44A 1x37", Layout(rgb, Imf::B44A_COMPRESSION, 1, 37), {"R", "G", "B"}},
        {"B44A 45x33", Layout(rgb, Imf::B44A_COMPRESSION, 45, 33), {"R", "G", "B"}},
        {"B44 7x5 tiles", Layout(rgb, Imf::B44_COMPRESSION, 45, 33, 7, 5), {"R", "G", "B"}},
        {"B44 whole blocks", Layout(rgb, Imf::B44_COMPRESSION, 48, 68), {"R", "G", "B"}},
        {"B44A whole tiles", Layout(rgb, Imf::B44A_COMPRESSION, 48, 36, 8, 12), {"R", "G", "B"}},
        {"B44 whole tiles, partial at the edges", Layout(rgb, Imf::B44_COMPRESSION, 44, 36, 16, 16), {"R", "G", "B"}},
        {"B44A 7x5 tiles", Layout(rgb, Imf::B44A_COMPRESSION, 45, 33, 7, 5), {"R", "G", "B"}},
        {"B44 float RGBA", Layout(floatRgba, Imf::B44_COMPRESSION, 45, 33), {"R", "G", "B", "A"}},
        {"lower case", Layout(Halves({"b", "g", "r"})), {"r", "g", "b"}},
        {"lower case, B44", Layout(Halves({"b", "g", "r"}), Imf::B44_COMPRESSION), {"r", "g", "b"}},
        {"a layer", Layout(Halves({"diffuse.B", "diffuse.G", "diffuse.R"})), {"diffuse.R", "diffuse.G", "diffuse.B"}},
        // A normal's Y is no luminance: the one layer of colour is the picture.
        {"a layer beside a normal", Layout(Halves({"N.X", "N.Y", "N.Z", "diffuse.B", "diffuse.G", "diffuse.R"})),
         {"diffuse.R", "diffuse.G", "diffuse.B"}},
        {"the file's own beside a normal", Layout(Halves({"B", "G", "N.X", "N.Y", "N.Z", "R"})), {"R", "G", "B"}},
        {"luminance beside depth", Layout(Halves({"Y", "Z"})), {"Y"}},
        {"the file's own before a layer", Layout(Halves({"B", "G", "R", "spec.B", "spec.G", "spec.R"}), Imf::PIZ_COMPRESSION),
         {"R", "G", "B"}},
        {"R only", Layout(Halves({"R"})), {"R"}},
        {"Y only", Layout(Halves({"Y"}), Imf::PIZ_COMPRESSION), {"Y"}},
        {"R and G", Layout(Halves({"G", "R"})), {"R", "G", "B"}},
        {"R and G tiled", Layout(Halves({"G", "R"}), Imf::RLE_COMPRESSION, 45, 33, 16, 16), {"R", "G", "B"}},
        {"depth and ids beside", Layout(withExtras, Imf::ZIP_COMPRESSION), {"R", "G", "B"}},
        {"depth and ids beside, PIZ", Layout(withExtras, Imf::PIZ_COMPRESSION), {"R", "G", "B"}},
        {"depth and ids beside, B44", Layout(withExtras, Imf::B44_COMPRESSION), {"R", "G", "B"}},
    };
    TempFolder folder;
    for (const ChannelCase& c : cases)
    {
        const wxString path = folder.File("other.exr");
        WriteWithLibrary(path, c.layout);
        int width = 0, height = 0;
        // "B" of the R and G files is a name they lack: 0.
        const std::vector<std::vector<float>> reference = ReadWithLibrary(path, c.expected, width, height);
        FreeImagePtr image;
        const FileReading reading = ReadExr(path, image);
        ASSERT_TRUE(Decoded(reading)) << c.what << ": " << reading.reason;
        EXPECT_TRUE(HoldsPlanes(image.get(), reference, width, height)) << c.what;
    }
}

// Luminance and chroma, sub-sampled as the C++ library's RGBA interface writes them, read as RGB of the luminance
// the file stores.
TEST(ExrCodec, LuminanceChromaReadsAsRgb)
{
    TempFolder folder;
    const int width = 46, height = 34;  // chroma is sub-sampled 2 x 2
    std::vector<Imf::Rgba> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] =
                Imf::Rgba(WrittenValue(0, x, y), WrittenValue(1, x, y), WrittenValue(2, x, y), 1.0f);
    const wxString path = folder.File("yc.exr");
    {
        Imf::RgbaOutputFile out(path.utf8_str(), width, height, Imf::WRITE_YC);
        out.setFrameBuffer(pixels.data(), 1, static_cast<size_t>(width));
        out.writePixels(height);
    }
    FreeImagePtr image;
    const FileReading reading = ReadExr(path, image);
    ASSERT_TRUE(Decoded(reading)) << reading.reason;
    EXPECT_TRUE(KeepsStoredLuminance(image.get(), path));
}

// A file with no colour to show, or no flat picture, is refused with what it holds, never called damaged.
TEST(ExrCodec, FilesWithoutAPictureSayWhatTheyHold)
{
    TempFolder folder;
    std::vector<WrittenChannel> depthAndIds = Halves({"Z"});
    depthAndIds.push_back({"id", Imf::UINT});
    const struct
    {
        const char* what;
        ExrFileLayout layout;
        const char* reason;
    } cases[] = {
        {"depth only", Layout(Halves({"Z"})), "it holds only the channels Z: no colour"},
        {"depth and ids", Layout(depthAndIds), "it holds only the channels Z, id: no colour"},
        {"two layers", Layout(Halves({"a.R", "a.G", "a.B", "b.R", "b.G", "b.B"})),
         "its colour channels lie in several layers (a, b) and it has none of its own"},
    };
    for (const auto& c : cases)
    {
        const wxString path = folder.File("nothing.exr");
        WriteWithLibrary(path, c.layout);
        FreeImagePtr image;
        const FileReading reading = ReadExr(path, image);
        EXPECT_EQ(reading.plan, FileReading::Plan::Refused) << c.what;
        EXPECT_EQ(reading.reason, c.reason) << c.what;
        EXPECT_FALSE(image) << c.what;
    }

    const wxString deepPath = folder.File("deep.exr");
    {
        Imf::Header header(4, 3);
        header.channels().insert("Z", Imf::Channel(Imf::FLOAT));
        header.setType(Imf::DEEPSCANLINE);
        header.compression() = Imf::ZIPS_COMPRESSION;
        std::vector<unsigned> counts(12, 1);
        std::vector<float> depths(12, 1.5f);
        std::vector<float*> samples(12);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = &depths[i];
        Imf::DeepScanLineOutputFile out(deepPath.utf8_str(), header);
        Imf::DeepFrameBuffer frame;
        frame.insertSampleCountSlice(Imf::Slice(Imf::UINT, reinterpret_cast<char*>(counts.data()), 4, 16));
        frame.insert("Z", Imf::DeepSlice(Imf::FLOAT, reinterpret_cast<char*>(samples.data()), sizeof(float*),
                                         4 * sizeof(float*), sizeof(float)));
        out.setFrameBuffer(frame);
        out.writePixels(3);
    }
    wxString failure;
    EXPECT_FALSE(LoadImageFile(deepPath, &failure));
    EXPECT_TRUE(failure.Contains("deep.exr") && failure.Contains("deep data")) << failure;
    EXPECT_FALSE(failure.Contains("damaged")) << failure;
}

// A file cut short by one byte is refused as incomplete, whichever decoder would have read it.
TEST(ExrCodec, AFileCutShortIsRefusedAsIncomplete)
{
    TempFolder folder;
    for (const ExrFileLayout& layout :
         {Layout(Halves({"B", "G", "R"}), Imf::ZIP_COMPRESSION), Layout(Halves({"B", "G", "R"}), Imf::B44_COMPRESSION),
          Layout(Halves({"B", "G", "R"}), Imf::NO_COMPRESSION, 45, 33, 16, 16),
          Layout(Halves({"B", "G", "R"}), Imf::PIZ_COMPRESSION)})
    {
        const wxString path = folder.File("cut.exr");
        WriteWithLibrary(path, layout);
        const std::string bytes = ReadFileBytes(path);
        WriteFileBytes(path, bytes.substr(0, bytes.size() - 1));
        wxString failure;
        EXPECT_FALSE(LoadImageFile(path, &failure)) << layout.compression;
        EXPECT_TRUE(failure.Contains("cut.exr") && failure.Contains("incomplete")) << failure;
    }
}

// Luminance and chroma, as the image library writes them, read as RGB of the luminance the file stores (the image
// library's own reader gives black where the chroma is strong).
TEST(ExrCodec, LibraryLuminanceChromaFilesReadAsRgb)
{
    TempFolder folder;
    FreeImagePtr source = Fixture(FIT_RGBF, 20, 10);
    const wxString path = folder.File("lc.exr");
    ASSERT_TRUE(FreeImage_Save(FIF_EXR, source.get(), path.utf8_str(), EXR_LC));  // luminance and chroma
    FreeImagePtr fast;
    EXPECT_TRUE(Decoded(ReadExr(path, fast)));
    FreeImagePtr loaded = LoadImageFile(path);
    EXPECT_TRUE(KeepsStoredLuminance(loaded.get(), path));
}

// ---------------------------------------------------------------------------------------------------------------
// Files that hold their colour where a reader must look for it: in a later part, or as luminance and chroma at
// full resolution.

namespace {

// A file of several parts, each named and written as its layout says, in order, on one display window.
void WriteParts(const wxString& path, const std::vector<std::pair<std::string, ExrFileLayout>>& layouts)
{
    std::vector<std::unique_ptr<WrittenPart>> parts;
    std::vector<Imf::Header> headers;
    for (const auto& [name, layout] : layouts)
    {
        parts.push_back(std::make_unique<WrittenPart>(layout));
        parts.back()->header.setName(name);
        parts.back()->header.displayWindow() = Imath::Box2i({0, 0}, {63, 63});  // the parts share it
        parts.back()->header.setType(layout.tileWidth > 0 ? Imf::TILEDIMAGE : Imf::SCANLINEIMAGE);
        headers.push_back(parts.back()->header);
    }
    Imf::MultiPartOutputFile out(path.utf8_str(), headers.data(), static_cast<int>(headers.size()));
    for (size_t p = 0; p < layouts.size(); ++p)
    {
        const ExrFileLayout& layout = layouts[p].second;
        if (layout.tileWidth > 0)
        {
            Imf::TiledOutputPart part(out, static_cast<int>(p));
            part.setFrameBuffer(parts[p]->frame);
            part.writeTiles(0, part.numXTiles() - 1, 0, part.numYTiles() - 1);
        }
        else
        {
            Imf::OutputPart part(out, static_cast<int>(p));
            part.setFrameBuffer(parts[p]->frame);
            part.writePixels(layout.height);
        }
    }
}

ExrFileLayout Placed(ExrFileLayout layout, int originX, int originY)
{
    layout.originX = originX;
    layout.originY = originY;
    return layout;
}

}  // namespace

// A depth pass first and the colour after it: the picture is read from the first part that holds colour, in its
// own data window; a file whose colour part cannot be read is refused naming that part.
TEST(ExrCodec, MultiPartFilesReadFromTheFirstPartThatHoldsColour)
{
    const ExrFileLayout depth = Layout({{"Z", Imf::FLOAT}});
    const std::vector<WrittenChannel> subSampledChroma = {{"BY", Imf::HALF, 2}, {"RY", Imf::HALF, 2}, {"Y", Imf::HALF}};
    const ExrFileLayout colour = Placed(Layout(Halves({"B", "G", "R"}), Imf::PIZ_COMPRESSION, 40, 30), 5, -3);
    const struct
    {
        const char* what;
        std::vector<std::pair<std::string, ExrFileLayout>> parts;
        int colourPart;      // -1: refused
        const char* reason;
    } cases[] = {
        {"depth, then colour", {{"depth", depth}, {"beauty", colour}}, 1, ""},
        {"depth, then tiled colour with alpha",
         {{"depth", depth}, {"beauty", Layout(Halves({"A", "B", "G", "R"}), Imf::ZIP_COMPRESSION, 45, 33, 16, 16)}}, 1,
         ""},
        {"depth, ids, then colour",
         {{"depth", depth}, {"ids", Layout({{"id", Imf::UINT}})}, {"beauty", colour}}, 2, ""},
        {"colour, then depth", {{"beauty", colour}, {"depth", depth}}, 0, ""},
        {"depth, then two layers",
         {{"depth", depth}, {"beauty", Layout(Halves({"a.B", "a.G", "a.R", "b.B", "b.G", "b.R"}))}}, -1,
         "in part 2 of 2 (\"beauty\"), which holds its colour, its colour channels lie in several layers (a, b) and "
         "it has none of its own"},
        {"depth, then luminance with sub-sampled chroma",
         {{"depth", depth}, {"beauty", Layout(subSampledChroma, Imf::ZIP_COMPRESSION, 46, 34)}}, 1, ""},
        {"depth twice", {{"near", depth}, {"far", Layout({{"Z", Imf::FLOAT}, {"id", Imf::UINT}})}}, -1,
         "its 2 parts hold only the channels Z, id: no colour"},
    };
    TempFolder folder;
    for (const auto& c : cases)
    {
        const wxString path = folder.File("parts.exr");
        WriteParts(path, c.parts);
        FreeImagePtr image;
        const FileReading reading = ReadExr(path, image);
        if (c.colourPart < 0)
        {
            EXPECT_EQ(reading.plan, FileReading::Plan::Refused) << c.what;
            EXPECT_EQ(reading.reason, c.reason) << c.what;
            continue;
        }
        ASSERT_TRUE(Decoded(reading)) << c.what << ": " << reading.reason;
        const ExrFileLayout& read = c.parts[static_cast<size_t>(c.colourPart)].second;
        if (read.channels.front().name == "BY")
        {
            // Luminance and chroma: its conversion has a test of its own; here, that this part is the one read.
            EXPECT_EQ(FreeImage_GetWidth(image.get()), static_cast<unsigned>(read.width)) << c.what;
            EXPECT_EQ(FreeImage_GetHeight(image.get()), static_cast<unsigned>(read.height)) << c.what;
            continue;
        }
        const bool alpha = read.channels.size() == 4;
        int width = 0, height = 0;
        std::vector<std::string> names = {"R", "G", "B"};
        if (alpha)
            names.push_back("A");
        const std::vector<std::vector<float>> reference = ReadWithLibrary(path, names, width, height, c.colourPart);
        EXPECT_TRUE(HoldsPlanes(image.get(), reference, width, height)) << c.what;
    }
}

namespace {

// Whether the file, read a strip at a time on one thread, is not opened or fails.
bool StreamedReadFails(const wxString& path)
{
    ExrRows rows;
    if (!rows.Open(path))
        return true;
    ExrRows::Reader reader(rows);
    std::vector<FIRGBF> row(static_cast<size_t>(rows.Width()));
    for (int y = rows.Height() - 1; y >= 0; --y)
        reader.ReadRow(y, row.data());
    return rows.Failed();
}

// The file with the data window of its header `header` (from 0) grown by the given amounts at its right and bottom
// edges, its chunks left as they are.
std::string WithWindowEdited(std::string bytes, int header, int right, int bottom)
{
    const std::string key("dataWindow\0box2i\0", 17);
    size_t at = bytes.find(key);
    for (int h = 0; h < header && at != std::string::npos; ++h)
        at = bytes.find(key, at + 1);
    EXPECT_NE(at, std::string::npos);
    const size_t maxX = at + key.size() + 4 + 8;  // after the byte count and the window's top-left corner
    std::int32_t corner[2];
    std::memcpy(corner, &bytes[maxX], 8);
    corner[0] += right;
    corner[1] += bottom;
    std::memcpy(&bytes[maxX], corner, 8);
    return bytes;
}

}  // namespace

// A header edited so that its chunks no longer make its window (wider, narrower, taller or shorter, or with the
// compression's name damaged) is refused as damaged, naming the file, whichever decoder the file goes to and for
// any thread count: none of them fills the rows a chunk lacks from memory, or takes a chunk's extra bytes as the
// next rows.
TEST(ExrCodec, HeadersThatDisagreeWithTheirChunksAreRefused)
{
    const std::vector<WrittenChannel> rgb = Halves({"B", "G", "R"});
    const std::vector<WrittenChannel> floats = {{"B", Imf::FLOAT}, {"G", Imf::FLOAT}, {"R", Imf::FLOAT}};
    const ExrFileLayout depth = Layout({{"Z", Imf::FLOAT}});
    const struct
    {
        const char* what;
        ExrFileLayout layout;
        int right, bottom;
        bool twoParts = false;  // a depth part first, the colour (the part edited) second
        bool damagedName = false;  // the compression attribute's name has a flipped bit instead
    } cases[] = {
        {"ZIP, one column wider", Layout(rgb, Imf::ZIP_COMPRESSION, 64, 32), 1, 0},
        {"uncompressed, one column wider", Layout(rgb, Imf::NO_COMPRESSION, 64, 32), 1, 0},
        {"ZIP, one column narrower", Layout(rgb, Imf::ZIP_COMPRESSION, 64, 32), -1, 0},
        {"ZIP, one row shorter than its last chunk", Layout(rgb, Imf::ZIP_COMPRESSION, 64, 32), 0, -1},
        {"PIZ, one column wider", Layout(rgb, Imf::PIZ_COMPRESSION, 64, 32), 1, 0},
        {"PIZ, one row taller", Layout(rgb, Imf::PIZ_COMPRESSION, 64, 32), 0, 1},
        {"PIZ, one row shorter", Layout(rgb, Imf::PIZ_COMPRESSION, 64, 32), 0, -1},
        {"B44 of whole blocks, a block narrower", Layout(rgb, Imf::B44_COMPRESSION, 64, 32), -4, 0},
        {"B44A of partial blocks, a column wider", Layout(rgb, Imf::B44A_COMPRESSION, 45, 33), 1, 0},
        {"tiles, one column wider", Layout(rgb, Imf::ZIP_COMPRESSION, 64, 32, 16, 16), 1, 0},
        {"second part, ZIP, one column wider", Layout(rgb, Imf::ZIP_COMPRESSION, 64, 32), 1, 0, true},
        {"second part, uncompressed, one column narrower", Layout(rgb, Imf::NO_COMPRESSION, 64, 32), -1, 0, true},
        {"second part, RLE, one column wider", Layout(rgb, Imf::RLE_COMPRESSION, 64, 32), 1, 0, true},
        {"DWAA luminance and chroma, one column wider", Layout(Halves({"BY", "RY", "Y"}), Imf::DWAA_COMPRESSION, 64, 32),
         1, 0},
        {"DWAB, a block wider", Layout(rgb, Imf::DWAB_COMPRESSION, 64, 32), 8, 0},
        {"DWAA with alpha, a block taller", Layout(Halves({"A", "B", "G", "R"}), Imf::DWAA_COMPRESSION, 64, 32), 0, 8},
        // Float PXR24 stores three bytes a sample, which a narrower window's rows would take apart out of line.
        {"float PXR24, one column narrower", Layout(floats, Imf::PXR24_COMPRESSION, 37, 23), -1, 0},
        {"float PXR24 tiles, one column narrower", Layout(floats, Imf::PXR24_COMPRESSION, 37, 23, 16, 16), -1, 0},
        {"half PXR24, one column narrower", Layout(rgb, Imf::PXR24_COMPRESSION, 37, 23), -1, 0},
        {"float PXR24, one row shorter", Layout(floats, Imf::PXR24_COMPRESSION, 37, 23), 0, -1},
        // Chunks of one row: the file holds a chunk more than its window asks for.
        {"uncompressed, one row shorter", Layout(rgb, Imf::NO_COMPRESSION, 37, 23), 0, -1},
        {"RLE, one row shorter", Layout(rgb, Imf::RLE_COMPRESSION, 37, 23), 0, -1},
        {"ZIPS, one row shorter", Layout(rgb, Imf::ZIPS_COMPRESSION, 37, 23), 0, -1},
        {"tiles, one row shorter", Layout(rgb, Imf::ZIP_COMPRESSION, 37, 17, 16, 16), 0, -1},
        // As many blocks of DCT values, but more run-length or plain samples than the chunk holds.
        {"DWAA with alpha, 60 columns read as 64", Layout(Halves({"A", "B", "G", "R"}), Imf::DWAA_COMPRESSION, 60, 23),
         4, 0},
        {"DWAA beside depth, 60 columns read as 64",
         Layout({{"B", Imf::HALF}, {"G", Imf::HALF}, {"R", Imf::HALF}, {"Z", Imf::FLOAT}}, Imf::DWAA_COMPRESSION, 60,
                23),
         4, 0},
        {"compression name damaged, PXR24", Layout(rgb, Imf::PXR24_COMPRESSION, 64, 32), 0, 0, false, true},
        {"compression name damaged, uncompressed", Layout(rgb, Imf::NO_COMPRESSION, 64, 32), 0, 0, false, true},
    };
    TempFolder folder;
    for (const auto& c : cases)
    {
        const wxString path = folder.File("edited.exr");
        if (c.twoParts)
            WriteParts(path, {{"depth", depth}, {"beauty", c.layout}});
        else
            WriteWithLibrary(path, c.layout);
        FreeImagePtr unedited;
        const FileReading reading = ReadExr(path, unedited);
        ASSERT_TRUE(Decoded(reading)) << c.what << ", unedited: " << reading.reason;
        std::string bytes = ReadFileBytes(path);
        if (c.damagedName)
        {
            const size_t at = bytes.find(std::string("compression\0compression\0", 24));
            ASSERT_NE(at, std::string::npos) << c.what;
            bytes[at + 3] ^= 1;
        }
        else
            bytes = WithWindowEdited(bytes, c.twoParts ? 1 : 0, c.right, c.bottom);
        WriteFileBytes(path, bytes);
        for (int threads : {1, 8})
        {
            SetParallelThreadCount(threads);
            wxString failure;
            EXPECT_FALSE(LoadImageFile(path, &failure)) << c.what << ", " << threads << " threads";
            EXPECT_TRUE(failure.Contains("edited.exr") && failure.Contains(DamagedReason()))
                << c.what << ", " << threads << " threads: " << failure;
        }
        SetParallelThreadCount(0);
        EXPECT_TRUE(StreamedReadFails(path)) << c.what;
    }
}

// Y, RY and BY at full resolution (as a tool that renames channels writes them) read as RGB by OpenEXR's
// luminance-chroma conversion with the weights of the file's chromaticities: the RGB they were made from, to
// within half floats. Chroma sub-sampled in a way no reader converts is refused naming it.
TEST(ExrCodec, FullResolutionLuminanceChromaReadsAsRgb)
{
    const int width = 21, height = 13;
    const auto rgbAt = [](int x, int y) {
        return Imf::Rgba(WrittenValue(0, x, y) + 0.05f, WrittenValue(1, x, y) + 0.05f, WrittenValue(2, x, y) + 0.05f,
                         WrittenValue(3, x, y));
    };
    Imf::Chromaticities rec2020(Imath::V2f(0.708f, 0.292f), Imath::V2f(0.170f, 0.797f), Imath::V2f(0.131f, 0.046f),
                                Imath::V2f(0.3127f, 0.3290f));
    const struct
    {
        const char* what;
        std::string prefix;
        bool alpha;
        const Imf::Chromaticities* chromaticities;  // none: the file has no such attribute
    } cases[] = {
        {"plain", "", false, nullptr},
        {"in a layer, with alpha", "beauty.", true, nullptr},
        {"Rec. 2020 primaries", "", false, &rec2020},
    };
    TempFolder folder;
    for (const auto& c : cases)
    {
        const Imf::Chromaticities primaries = c.chromaticities ? *c.chromaticities : Imf::Chromaticities();
        std::vector<Imf::Rgba> rgba, yca(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                rgba.push_back(rgbAt(x, y));
        Imf::RgbaYca::RGBAtoYCA(Imf::RgbaYca::computeYw(primaries), width * height, true, rgba.data(), yca.data());
        Imf::Header header(width, height);
        if (c.chromaticities)
            Imf::addChromaticities(header, primaries);
        Imf::FrameBuffer frame;
        const std::pair<const char*, size_t> channels[] = {{"RY", 0}, {"Y", 1}, {"BY", 2}, {"A", 3}};
        for (const auto& [name, slot] : channels)
        {
            if (slot == 3 && !c.alpha)
                continue;
            header.channels().insert(c.prefix + name, Imf::Channel(Imf::HALF));
            char* base = reinterpret_cast<char*>(yca.data()) + slot * sizeof(half);
            frame.insert(c.prefix + name, Imf::Slice(Imf::HALF, base, sizeof(Imf::Rgba), sizeof(Imf::Rgba) * width));
        }
        const wxString path = folder.File("yc.exr");
        WriteScanlines(path, header, frame);
        FreeImagePtr image;
        const FileReading reading = ReadExr(path, image);
        ASSERT_TRUE(Decoded(reading)) << c.what << ": " << reading.reason;
        ASSERT_EQ(FreeImage_GetImageType(image.get()), c.alpha ? FIT_RGBAF : FIT_RGBF) << c.what;
        const int channelsPerPixel = c.alpha ? 4 : 3;
        for (int y = 0; y < height; ++y)
        {
            const auto* row = reinterpret_cast<const float*>(FreeImage_GetScanLine(image.get(), height - 1 - y));
            for (int x = 0; x < width; ++x)
            {
                const Imf::Rgba expected = rgbAt(x, y);
                const float* pixel = row + x * channelsPerPixel;
                EXPECT_NEAR(pixel[0], expected.r, 0.01f * expected.r + 0.002f) << c.what << " " << x << "," << y;
                EXPECT_NEAR(pixel[1], expected.g, 0.01f * expected.g + 0.01f) << c.what << " " << x << "," << y;
                EXPECT_NEAR(pixel[2], expected.b, 0.01f * expected.b + 0.002f) << c.what << " " << x << "," << y;
                if (c.alpha)
                {
                    EXPECT_EQ(pixel[3], static_cast<float>(expected.a)) << c.what;
                }
            }
        }
    }

    // Chroma at half the width only.
    const wxString path = folder.File("odd.exr");
    {
        Imf::Header header(22, 12);
        header.channels().insert("Y", Imf::Channel(Imf::HALF));
        header.channels().insert("RY", Imf::Channel(Imf::HALF, 2, 1));
        header.channels().insert("BY", Imf::Channel(Imf::HALF, 2, 1));
        std::vector<half> luminance(22 * 12, half(0.5f)), chroma(11 * 12, half(0.1f));
        Imf::FrameBuffer frame;
        frame.insert("Y", Imf::Slice(Imf::HALF, reinterpret_cast<char*>(luminance.data()), 2, 44));
        for (const char* name : {"RY", "BY"})
            frame.insert(name, Imf::Slice(Imf::HALF, reinterpret_cast<char*>(chroma.data()), 2, 22, 2, 1));
        Imf::OutputFile out(path.utf8_str(), header);
        out.setFrameBuffer(frame);
        out.writePixels(12);
    }
    FreeImagePtr image;
    const FileReading reading = ReadExr(path, image);
    EXPECT_EQ(reading.plan, FileReading::Plan::Refused);
    EXPECT_EQ(reading.reason, "its chroma (RY, BY) is sub-sampled other than to half the width and height, a layout "
                              "this program does not read");
}

// Y, RY and BY, half or float, with chroma at full resolution or at half the width and height, read in float:
// R = (RY + 1) Y and B = (BY + 1) Y where a pixel's chroma is stored, G from the luminance weights of the file's
// chromaticities, so that every pixel's luminance is its stored Y. A sun beyond the half range and a shadow far
// below 1 keep their values, finite samples give finite RGB, a pixel without chroma is exactly grey, and the
// picture is the same at any thread count.
TEST(ExrCodec, LuminanceChromaReadsInFloatAndKeepsItsLuminance)
{
    const int width = 38, height = 24;
    const Imf::Chromaticities rec2020(Imath::V2f(0.708f, 0.292f), Imath::V2f(0.170f, 0.797f),
                                      Imath::V2f(0.131f, 0.046f), Imath::V2f(0.3127f, 0.3290f));
    const struct
    {
        const char* what;
        Imf::PixelType type;
        int sampling;  // of the chroma, across and down
        const Imf::Chromaticities* chromaticities;  // none: the file has no such attribute
        float sun;
    } cases[] = {
        {"float", Imf::FLOAT, 1, nullptr, 150000.0f},
        {"float, Rec. 2020 primaries", Imf::FLOAT, 1, &rec2020, 150000.0f},
        {"half", Imf::HALF, 1, nullptr, 60000.0f},
        {"float, sub-sampled chroma", Imf::FLOAT, 2, nullptr, 150000.0f},
        {"half, sub-sampled chroma, Rec. 2020 primaries", Imf::HALF, 2, &rec2020, 60000.0f},
    };
    const int sunX = 6, sunY = 8, shadowX = 12, shadowY = 4;
    const float sunRed = 206074.0f / 150000.0f - 1.0f, sunBlue = 93040.0f / 150000.0f - 1.0f;
    TempFolder folder;
    for (const auto& c : cases)
    {
        // The stored planes, top row first, chroma at its own resolution; grey at (0, 0).
        const int chromaWidth = width / c.sampling, chromaHeight = height / c.sampling;
        const float shade = c.type == Imf::FLOAT ? 1e-10f : 1e-7f;  // near the smallest of each type
        std::vector<float> luminance, chroma[2];
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                luminance.push_back(x == sunX && y == sunY         ? c.sun
                                    : x == shadowX && y == shadowY ? shade
                                                                   : WrittenValue(1, x, y) + 0.001f);
        for (int y = 0; y < chromaHeight; ++y)
            for (int x = 0; x < chromaWidth; ++x)
            {
                const int fullX = x * c.sampling, fullY = y * c.sampling;
                const bool sun = fullX == sunX && fullY == sunY, shadow = fullX == shadowX && fullY == shadowY;
                const bool grey = fullX == 0 && fullY == 0;
                chroma[0].push_back(grey ? 0.0f : sun ? sunRed : shadow ? 0.2f : WrittenValue(0, x, y) / 6.0f - 0.25f);
                chroma[1].push_back(grey ? 0.0f : sun ? sunBlue : shadow ? -0.1f : WrittenValue(2, x, y) / 6.0f - 0.25f);
            }
        if (c.type == Imf::HALF)  // what the file holds
            for (std::vector<float>* plane : {&luminance, &chroma[0], &chroma[1]})
                for (float& value : *plane)
                    value = half(value);

        Imf::Header header(width, height);
        if (c.chromaticities)
            Imf::addChromaticities(header, *c.chromaticities);
        Imf::FrameBuffer frame;
        std::vector<half> halves[3];
        const std::vector<float>* planes[3] = {&chroma[0], &luminance, &chroma[1]};
        const char* names[3] = {"RY", "Y", "BY"};
        for (int i = 0; i < 3; ++i)
        {
            const int sampling = i == 1 ? 1 : c.sampling;
            const size_t across = static_cast<size_t>(width / sampling);
            header.channels().insert(names[i], Imf::Channel(c.type, sampling, sampling));
            halves[i].assign(planes[i]->begin(), planes[i]->end());
            frame.insert(names[i], c.type == Imf::HALF
                                       ? Imf::Slice(Imf::HALF, reinterpret_cast<char*>(halves[i].data()), 2,
                                                    2 * across, sampling, sampling)
                                       : Imf::Slice(Imf::FLOAT,
                                                    reinterpret_cast<char*>(const_cast<float*>(planes[i]->data())),
                                                    4, 4 * across, sampling, sampling));
        }
        const wxString path = folder.File("yc.exr");
        WriteScanlines(path, header, frame);
        FreeImagePtr image;
        const FileReading reading = ReadExr(path, image);
        ASSERT_TRUE(Decoded(reading)) << c.what << ": " << reading.reason;
        ASSERT_EQ(FreeImage_GetImageType(image.get()), FIT_RGBF) << c.what;

        const Imath::V3f weights =
            Imf::RgbaYca::computeYw(c.chromaticities ? *c.chromaticities : Imf::Chromaticities());
        for (int y = 0; y < height; ++y)
        {
            const auto* row = reinterpret_cast<const float*>(FreeImage_GetScanLine(image.get(), height - 1 - y));
            for (int x = 0; x < width; ++x)
            {
                const float* pixel = row + 3 * x;
                const double stored = luminance[static_cast<size_t>(y) * width + x];
                const std::string where = std::string(c.what) + " at " + std::to_string(x) + "," + std::to_string(y);
                ASSERT_TRUE(std::isfinite(pixel[0]) && std::isfinite(pixel[1]) && std::isfinite(pixel[2])) << where;
                const double weighed = weights.x * pixel[0] + weights.y * pixel[1] + weights.z * pixel[2];
                EXPECT_NEAR(weighed, stored, 2e-6 * stored) << where;
                // The red and blue of the chroma stored at the pixel, or filtered back to it: an odd column or row
                // between two samples takes their mean, the last one past the last sample that sample.
                for (int i = 0; i < 2; ++i)
                {
                    const auto at = [&](int sx, int sy) {
                        return chroma[i][static_cast<size_t>(sy) * chromaWidth + static_cast<size_t>(sx)];
                    };
                    const auto down = [&](int sx) {
                        const int sy = y / c.sampling;
                        return y % c.sampling != 0 && sy + 1 < chromaHeight ? 0.5f * (at(sx, sy) + at(sx, sy + 1))
                                                                            : at(sx, sy);
                    };
                    const int sx = x / c.sampling;
                    const float expected = x % c.sampling != 0 && sx + 1 < chromaWidth
                                               ? 0.5f * (down(sx) + down(sx + 1))
                                               : down(sx);
                    EXPECT_FLOAT_EQ(pixel[2 * i], static_cast<float>((expected + 1.0) * stored)) << where << " " << i;
                }
            }
        }
        const float* grey = reinterpret_cast<const float*>(FreeImage_GetScanLine(image.get(), height - 1));
        EXPECT_TRUE(grey[0] == luminance[0] && grey[1] == luminance[0] && grey[2] == luminance[0]) << c.what;
        const float* sun = reinterpret_cast<const float*>(FreeImage_GetScanLine(image.get(), height - 1 - sunY)) + 3 * sunX;
        EXPECT_GT(sun[0], kLargestHalf) << c.what;
        EXPECT_NEAR(sun[0], 206074.0f / 150000.0f * c.sun, 0.05f * c.sun) << c.what;
        const float* shadow =
            reinterpret_cast<const float*>(FreeImage_GetScanLine(image.get(), height - 1 - shadowY)) + 3 * shadowX;
        const float stored = luminance[static_cast<size_t>(shadowY) * width + shadowX];
        EXPECT_GT(stored, 0.0f) << c.what;
        EXPECT_GT(shadow[0], stored) << c.what;
        EXPECT_LT(shadow[2], stored) << c.what;

        SetParallelThreadCount(1);
        FreeImagePtr single;
        ReadExr(path, single);
        SetParallelThreadCount(0);
        EXPECT_TRUE(SameBitmap(single.get(), image.get())) << c.what;
    }
}

namespace {

// Row `fromTop` of a whole read's bitmap as float RGB.
std::vector<FIRGBF> WholeRow(FIBITMAP* floatRgb, int fromTop)
{
    const auto* row = reinterpret_cast<const FIRGBF*>(
        FreeImage_GetScanLine(floatRgb, static_cast<int>(FreeImage_GetHeight(floatRgb)) - 1 - fromTop));
    return std::vector<FIRGBF>(row, row + FreeImage_GetWidth(floatRgb));
}

bool SameBits(const std::vector<FIRGBF>& a, const std::vector<FIRGBF>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(FIRGBF)) == 0;
}

// The file's whole read as float RGB, what its rows read a strip at a time are compared with; null when refused.
FreeImagePtr WholeReadAsFloatRgb(const wxString& path)
{
    FreeImagePtr whole;
    return Decoded(ReadExr(path, whole)) ? ConvertToFloatRgb(whole.get()) : nullptr;
}

}  // namespace

// Read a strip at a time, every layout of the program's own files gives the rows of the whole read's bitmap as
// float RGB, bit for bit: rows asked for from the bottom up, as the statistics read them, and in any order by two
// readers at once. Strips cut short by the picture's end, tiles, windows away from the origin, alpha and grey, and
// B44 of partial blocks (which the C++ library decodes) included.
TEST(ExrCodec, RowsReadAStripAtATimeAreTheWholeReadsRows)
{
    TempFolder folder;
    const int width = 45, height = 71;
    for (const ExrCase& c : AllCases())
    {
        const wxString path = folder.File("case.exr");
        ASSERT_TRUE(WriteCase(c, Fixture(c.type, width, height).get(), path)) << Describe(c);
        const FreeImagePtr floatRgb = WholeReadAsFloatRgb(path);
        ASSERT_TRUE(floatRgb) << Describe(c);

        ExrRows rows;
        ASSERT_TRUE(rows.Open(path)) << Describe(c);
        ASSERT_EQ(rows.Width(), width);
        ASSERT_EQ(rows.Height(), height);
        std::vector<FIRGBF> row(width);
        {
            ExrRows::Reader reader(rows);
            for (int y = height - 1; y >= 0; --y)
            {
                reader.ReadRow(y, row.data());
                ASSERT_TRUE(SameBits(row, WholeRow(floatRgb.get(), y))) << Describe(c) << ", row " << y;
            }
        }
        ExrRows::Reader first(rows), second(rows);
        unsigned seed = 5;
        for (int i = 0; i < 2 * height; ++i)
        {
            seed = seed * 1103515245u + 12345u;
            const int y = static_cast<int>(seed >> 16) % height;
            (i % 2 ? first : second).ReadRow(y, row.data());
            ASSERT_TRUE(SameBits(row, WholeRow(floatRgb.get(), y))) << Describe(c) << ", row " << y << " in turn";
        }
        EXPECT_FALSE(rows.Failed()) << Describe(c);
    }
}

namespace {

// Every row of the file read a strip at a time on `threads` threads, as the map statistics read them: each task
// a few rows with a reader of its own, from the bottom up. Top row first; `decodes` is how many strips were
// decoded, `alive` the most strips alive at once.
std::vector<std::vector<FIRGBF>> RowsOnThreads(const wxString& path, int threads, bool& failed, int& decodes,
                                               std::size_t budget = ExrRows::kBudget, int* alive = nullptr)
{
    ExrRows rows;
    if (!rows.Open(path, budget))
        return {};
    std::vector<std::vector<FIRGBF>> read(static_cast<size_t>(rows.Height()),
                                          std::vector<FIRGBF>(static_cast<size_t>(rows.Width())));
    SetParallelThreadCount(threads);
    ParallelRows(rows.Height(), [&](int first, int end) {
        ExrRows::Reader reader(rows);
        for (int y = end - 1; y >= first; --y)
            reader.ReadRow(y, read[static_cast<size_t>(y)].data());
    });
    SetParallelThreadCount(0);
    failed = rows.Failed();
    decodes = rows.StripsDecoded();
    if (alive)
        *alive = rows.MostStripsAlive();
    return read;
}

// True when the file reads a strip at a time, on one thread and on eight, as the rows of its whole read.
::testing::AssertionResult RowsAreTheWholeReadsOnAnyThreads(const wxString& path)
{
    FreeImagePtr whole;
    const FileReading reading = ReadExr(path, whole);
    if (!Decoded(reading))
        return ::testing::AssertionFailure() << "whole read refused: " << reading.reason;
    const FreeImagePtr floatRgb = ConvertToFloatRgb(whole.get());
    for (int threads : {1, 8})
    {
        bool failed = true;
        int decodes = 0;
        const std::vector<std::vector<FIRGBF>> rows = RowsOnThreads(path, threads, failed, decodes);
        if (rows.size() != FreeImage_GetHeight(floatRgb.get()))
            return ::testing::AssertionFailure() << "not opened, or " << rows.size() << " rows";
        if (failed)
            return ::testing::AssertionFailure() << "rows failed on " << threads << " threads";
        for (size_t y = 0; y < rows.size(); ++y)
            if (!SameBits(rows[y], WholeRow(floatRgb.get(), static_cast<int>(y))))
                return ::testing::AssertionFailure() << "row " << y << " differs on " << threads << " threads";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

namespace {

// What a pass over the file gave, read as the map statistics read it: tasks of `rowsPerTask` rows up the picture,
// each reading its rows and five past its top from the bottom up with a reader of its own.
struct PassRead
{
    bool opened = false;
    bool sameRows = true;  // every row each task read is the whole read's
    bool failed = true;
    int decodes = 0;
    int alive = 0;
};

PassRead ReadInPass(const wxString& path, FIBITMAP* wholeFloatRgb, int threads, int rowsPerTask,
                    std::size_t budget = ExrRows::kBudget)
{
    PassRead read;
    ExrRows rows;
    if (!rows.Open(path, budget))
        return read;
    read.opened = true;
    std::vector<ExrRows::Span> spans;
    for (int end = rows.Height(); end > 0; end -= rowsPerTask)
        spans.push_back(ExrRows::Span{std::max(0, end - rowsPerTask - 5), end});
    std::vector<unsigned char> same(spans.size(), 1);
    SetParallelThreadCount(threads);
    rows.ForEachTask(spans, [&](int t) {
        ExrRows::Reader reader(rows);
        std::vector<FIRGBF> row(static_cast<size_t>(rows.Width()));
        for (int y = spans[static_cast<size_t>(t)].end - 1; y >= spans[static_cast<size_t>(t)].top; --y)
        {
            reader.ReadRow(y, row.data());
            if (wholeFloatRgb && !SameBits(row, WholeRow(wholeFloatRgb, y)))
                same[static_cast<size_t>(t)] = 0;
        }
    });
    SetParallelThreadCount(0);
    read.sameRows = std::all_of(same.begin(), same.end(), [](unsigned char s) { return s != 0; });
    read.failed = rows.Failed();
    read.decodes = rows.StripsDecoded();
    read.alive = rows.MostStripsAlive();
    return read;
}

}  // namespace

// Files of every other kind the whole read takes are read a strip at a time too, to the same bits on one thread
// and on eight: DWAA and DWAB (whose halves are held as they are, in colour, with alpha, grey or one colour
// channel, and beside a float channel), B44 of partial blocks and of float channels, a colour part after a depth part
// (decoded chunk by chunk, or by the C++ library), luminance and chroma at full resolution in half and float and
// with sub-sampled chroma, an integer channel beside the colour, strips cut short by the picture's end.
TEST(ExrCodec, EveryKindReadsAStripAtATimeAsItsWholeRead)
{
    TempFolder folder;
    const std::vector<WrittenChannel> rgb = Halves({"B", "G", "R"});
    const std::vector<WrittenChannel> floats = {{"B", Imf::FLOAT}, {"G", Imf::FLOAT}, {"R", Imf::FLOAT}};
    const std::vector<WrittenChannel> fullChroma = Halves({"BY", "RY", "Y"});
    const std::vector<WrittenChannel> floatChroma = {{"BY", Imf::FLOAT}, {"RY", Imf::FLOAT}, {"Y", Imf::FLOAT}};
    const std::vector<WrittenChannel> subSampled = {{"BY", Imf::HALF, 2}, {"RY", Imf::HALF, 2}, {"Y", Imf::HALF}};
    const ExrFileLayout depth = Layout({{"Z", Imf::FLOAT}}, Imf::ZIP_COMPRESSION, 45, 100);
    const struct
    {
        const char* what;
        std::vector<std::pair<std::string, ExrFileLayout>> parts;
    } cases[] = {
        {"DWAA", {{"", Layout(rgb, Imf::DWAA_COMPRESSION, 45, 100)}}},
        {"DWAA, float", {{"", Layout(floats, Imf::DWAA_COMPRESSION, 45, 100)}}},
        {"DWAA tiled", {{"", Layout(rgb, Imf::DWAA_COMPRESSION, 45, 100, 16, 24)}}},
        {"DWAB", {{"", Layout(rgb, Imf::DWAB_COMPRESSION, 45, 300)}}},
        {"DWAB with alpha", {{"", Layout(Halves({"A", "B", "G", "R"}), Imf::DWAB_COMPRESSION, 45, 300)}}},
        {"DWAB grey", {{"", Layout(Halves({"Y"}), Imf::DWAB_COMPRESSION, 45, 300)}}},
        {"DWAB red alone", {{"", Layout(Halves({"R"}), Imf::DWAB_COMPRESSION, 45, 300)}}},
        {"DWAB, half and float", {{"", Layout({{"B", Imf::HALF}, {"G", Imf::FLOAT}, {"R", Imf::HALF}},
                                              Imf::DWAB_COMPRESSION, 45, 300)}}},
        {"B44 of partial blocks", {{"", Layout(rgb, Imf::B44_COMPRESSION, 45, 71)}}},
        {"B44A tiles of partial blocks", {{"", Layout(rgb, Imf::B44A_COMPRESSION, 45, 71, 7, 5)}}},
        {"B44, float", {{"", Layout(floats, Imf::B44_COMPRESSION, 44, 72)}}},
        {"integer channel beside", {{"", Layout({{"B", Imf::HALF}, {"G", Imf::HALF}, {"ID", Imf::UINT}, {"R", Imf::HALF}},
                                                Imf::ZIP_COMPRESSION, 45, 100)}}},
        {"colour after depth, PIZ", {{"depth", depth}, {"beauty", Layout(rgb, Imf::PIZ_COMPRESSION, 45, 100)}}},
        {"colour after depth, DWAA",
         {{"depth", depth}, {"beauty", Placed(Layout(rgb, Imf::DWAA_COMPRESSION, 40, 90), 5, -3)}}},
        {"colour after depth, tiled", {{"depth", depth}, {"beauty", Layout(rgb, Imf::ZIP_COMPRESSION, 45, 100, 16, 16)}}},
        {"luminance and chroma, half", {{"", Layout(fullChroma, Imf::ZIP_COMPRESSION, 45, 100)}}},
        {"luminance and chroma, float", {{"", Layout(floatChroma, Imf::PIZ_COMPRESSION, 45, 100)}}},
        {"luminance and chroma, DWAA tiled", {{"", Layout(fullChroma, Imf::DWAA_COMPRESSION, 45, 100, 16, 16)}}},
        {"sub-sampled chroma", {{"", Layout(subSampled, Imf::ZIP_COMPRESSION, 46, 100)}}},
        {"sub-sampled chroma, PIZ, 14 rows", {{"", Layout(subSampled, Imf::PIZ_COMPRESSION, 46, 14)}}},
        {"sub-sampled chroma after depth, DWAB", {{"depth", depth}, {"beauty", Layout(subSampled, Imf::DWAB_COMPRESSION, 46, 300)}}},
    };
    for (const auto& c : cases)
    {
        const wxString path = folder.File("kind.exr");
        if (c.parts.size() == 1)
            WriteWithLibrary(path, c.parts[0].second);
        else
            WriteParts(path, c.parts);
        EXPECT_TRUE(RowsAreTheWholeReadsOnAnyThreads(path)) << c.what;
    }
}

// Every half there is (zeros of both signs, subnormals, the largest, infinities, NaNs with payloads) comes out of
// rows read a strip at a time from strips that hold the file's halves (a file the C++ library decodes, here for a
// channel sampled every other pixel beside the colour) as its exact float, in every channel of grey, RGB and RGBA.
TEST(ExrCodec, EveryHalfValueReadsAStripAtATimeAsItsExactFloat)
{
    TempFolder folder;
    const int side = 256;
    for (const std::vector<std::string>& colour :
         {std::vector<std::string>{"Y"}, std::vector<std::string>{"B", "G", "R"}, {"A", "B", "G", "R"}})
    {
        std::vector<WrittenChannel> channels;
        for (const std::string& name : colour)
            channels.push_back({name, Imf::HALF});
        channels.push_back({"Q", Imf::HALF, 2});
        WrittenPart part(Layout(channels, Imf::ZIP_COMPRESSION, side, side));
        // Channel c at pixel i holds the half of bits i + 7919 c: each channel every half once.
        for (size_t c = 0; c < colour.size(); ++c)
            for (size_t i = 0; i < part.halves[c].size(); ++i)
                part.halves[c][i].setBits(static_cast<unsigned short>((i + 7919 * c) & 0xffff));
        const wxString path = folder.File("halves.exr");
        WriteScanlines(path, part.header, part.frame);
        // The file channels of red, green and blue.
        const auto indexOf = [&](const char* name) {
            const auto at = std::find(colour.begin(), colour.end(), name);
            return static_cast<unsigned>(at == colour.end() ? 0 : at - colour.begin());
        };
        const unsigned sources[3] = {indexOf("R"), indexOf("G"), indexOf("B")};

        ExrRows rows;
        ASSERT_TRUE(rows.Open(path)) << colour.size();
        ExrRows::Reader reader(rows);
        std::vector<FIRGBF> row(side);
        for (int y = 0; y < side; ++y)
        {
            reader.ReadRow(y, row.data());
            for (int x = 0; x < side; ++x)
            {
                const FIRGBF& pixel = row[static_cast<size_t>(x)];
                const float read[3] = {pixel.red, pixel.green, pixel.blue};
                for (int k = 0; k < 3; ++k)
                {
                    const unsigned bits = (static_cast<unsigned>(y * side + x) + 7919 * sources[k]) & 0xffff;
                    const float expected = FloatOfHalfBits(bits);
                    ASSERT_EQ(std::memcmp(&read[k], &expected, 4), 0)
                        << colour.size() << " channels, half " << std::hex << bits << ": " << read[k];
                }
            }
        }
        EXPECT_FALSE(rows.Failed());
    }
}

namespace {

// A file of tall strips and how many strips it has.
struct StripCase
{
    const char* what;
    ExrFileLayout layout;
    int strips;
};

}  // namespace

// A tile as tall as the picture is one strip that every thread needs at once: in a pass it is decoded once,
// whatever the number of threads, by the core library or the C++ library; a picture of two rows of tall tiles
// twice.
TEST(ExrCodec, ATallTileIsDecodedOnceForAllThreads)
{
    TempFolder folder;
    const StripCase cases[] = {
        {"one ZIP tile", Layout(Halves({"B", "G", "R"}), Imf::ZIP_COMPRESSION, 64, 256, 64, 256), 1},
        {"one DWAA tile", Layout(Halves({"B", "G", "R"}), Imf::DWAA_COMPRESSION, 64, 256, 64, 256), 1},
        {"two rows of PIZ tiles", Layout(Halves({"B", "G", "R"}), Imf::PIZ_COMPRESSION, 64, 256, 32, 128), 2},
    };
    for (const auto& c : cases)
    {
        const wxString path = folder.File("tall.exr");
        WriteWithLibrary(path, c.layout);
        EXPECT_TRUE(RowsAreTheWholeReadsOnAnyThreads(path)) << c.what;
        const PassRead read = ReadInPass(path, nullptr, 8, 8);
        EXPECT_TRUE(read.opened) << c.what;
        EXPECT_FALSE(read.failed) << c.what;
        EXPECT_EQ(read.decodes, c.strips) << c.what;
    }
}

// A file of tall strips (DWAB's chunks of 256 rows, tiles as tall) is read within its budget on eight threads,
// whatever they ask for: with room for one strip and its decoder, one strip at a time, each of them decoded, and
// its rows those of the whole read at one thread and eight. Two readers on one thread, each needing a strip of its
// own, go beyond the budget rather than wait for each other.
TEST(ExrCodec, StripsAliveAtOnceStayWithinTheBudget)
{
    TempFolder folder;
    const StripCase cases[] = {
        {"DWAB", Layout(Halves({"B", "G", "R"}), Imf::DWAB_COMPRESSION, 64, 2048), 8},
        {"tall ZIP tiles", Layout(Halves({"B", "G", "R"}), Imf::ZIP_COMPRESSION, 64, 2048, 32, 512), 4},
        {"DWAB, luminance and chroma", Layout(Halves({"BY", "RY", "Y"}), Imf::DWAB_COMPRESSION, 64, 1024), 4},
    };
    for (const auto& c : cases)
    {
        const wxString path = folder.File("tall.exr");
        WriteWithLibrary(path, c.layout);
        const FreeImagePtr floatRgb = WholeReadAsFloatRgb(path);
        ASSERT_TRUE(floatRgb) << c.what;
        for (int threads : {1, 8})
        {
            bool failed = true;
            int decodes = 0;
            int alive = 0;
            const std::vector<std::vector<FIRGBF>> rows = RowsOnThreads(path, threads, failed, decodes, 1, &alive);
            ASSERT_EQ(rows.size(), static_cast<size_t>(c.layout.height)) << c.what;
            EXPECT_FALSE(failed) << c.what;
            EXPECT_EQ(alive, 1) << c.what << " on " << threads << " threads";
            EXPECT_GE(decodes, c.strips) << c.what;
            for (size_t y = 0; y < rows.size(); ++y)
                ASSERT_TRUE(SameBits(rows[y], WholeRow(floatRgb.get(), static_cast<int>(y))))
                    << c.what << ", row " << y << " on " << threads << " threads";
        }
        // With the room, eight threads keep several strips at once.
        bool failed = true;
        int decodes = 0;
        int alive = 0;
        RowsOnThreads(path, 8, failed, decodes, ExrRows::kBudget, &alive);
        EXPECT_GT(alive, 1) << c.what;

        ExrRows rows;
        ASSERT_TRUE(rows.Open(path, 1));
        std::vector<FIRGBF> row(static_cast<size_t>(c.layout.width));
        ExrRows::Reader top(rows), bottom(rows);
        for (int y = 0; y < c.layout.height; y += 97)
        {
            top.ReadRow(y, row.data());
            ASSERT_TRUE(SameBits(row, WholeRow(floatRgb.get(), y))) << c.what << ", row " << y;
            bottom.ReadRow(c.layout.height - 1 - y, row.data());
            ASSERT_TRUE(SameBits(row, WholeRow(floatRgb.get(), c.layout.height - 1 - y))) << c.what;
        }
        EXPECT_EQ(rows.MostStripsAlive(), 2) << c.what;
        EXPECT_FALSE(rows.Failed()) << c.what;
    }
}

// A pass over the picture decodes each strip once, whatever the number of threads and however the tasks' rows
// fall across strips (tasks of fewer rows than a strip, and of more), and gives every task the whole read's rows:
// chunks of a few rows, rows of tiles (decoded a tile at a time on several threads), DWAB's tall chunks and
// what else the C++ library decodes, and a tile as tall as the picture.
TEST(ExrCodec, APassDecodesEachStripOnceOnAnyThreads)
{
    TempFolder folder;
    const std::vector<WrittenChannel> rgb = Halves({"B", "G", "R"});
    const std::vector<WrittenChannel> floats = {{"B", Imf::FLOAT}, {"G", Imf::FLOAT}, {"R", Imf::FLOAT}};
    const std::vector<WrittenChannel> subSampled = {{"BY", Imf::HALF, 2}, {"RY", Imf::HALF, 2}, {"Y", Imf::HALF}};
    const StripCase cases[] = {
        {"float ZIP, 16 rows a chunk", Layout(floats, Imf::ZIP_COMPRESSION, 64, 300), 19},
        {"half PIZ, 32 rows a chunk", Layout(rgb, Imf::PIZ_COMPRESSION, 64, 300), 10},
        {"ZIP tiles 16 x 24", Layout(rgb, Imf::ZIP_COMPRESSION, 64, 300, 16, 24), 13},
        {"DWAB, 256 rows a chunk", Layout(rgb, Imf::DWAB_COMPRESSION, 64, 700), 3},
        {"DWAA", Layout(rgb, Imf::DWAA_COMPRESSION, 64, 300), 10},
        {"sub-sampled chroma", Layout(subSampled, Imf::ZIP_COMPRESSION, 64, 300), 10},
        {"one tile as tall as the picture", Layout(rgb, Imf::ZIP_COMPRESSION, 64, 256, 64, 256), 1},
    };
    for (const auto& c : cases)
    {
        const wxString path = folder.File("pass.exr");
        WriteWithLibrary(path, c.layout);
        const FreeImagePtr floatRgb = WholeReadAsFloatRgb(path);
        ASSERT_TRUE(floatRgb) << c.what;
        for (const int threads : {1, 2, 3, 8})
            for (const int rowsPerTask : {3, 17, 70})
            {
                const std::string what =
                    std::string(c.what) + " on " + std::to_string(threads) + " threads, tasks of " +
                    std::to_string(rowsPerTask) + " rows";
                const PassRead read = ReadInPass(path, floatRgb.get(), threads, rowsPerTask);
                ASSERT_TRUE(read.opened) << what;
                EXPECT_TRUE(read.sameRows) << what;
                EXPECT_FALSE(read.failed) << what;
                EXPECT_EQ(read.decodes, c.strips) << what;
            }
    }
}

// With room for one strip and its decoder, a pass on eight threads goes on one and holds what one task reads and
// no more; with the usual budget it holds more. A task that throws ends the pass, which says so, and nothing waits
// for ever.
TEST(ExrCodec, APassStaysWithinItsBudgetAndEndsOnATasksFailure)
{
    TempFolder folder;
    const wxString path = folder.File("pass.exr");
    WriteWithLibrary(path, Layout(Halves({"B", "G", "R"}), Imf::ZIP_COMPRESSION, 64, 600));
    const FreeImagePtr floatRgb = WholeReadAsFloatRgb(path);
    ASSERT_TRUE(floatRgb);
    // Tasks of 17 rows and 5 past them read 2 or 3 strips of 16 rows.
    const PassRead narrow = ReadInPass(path, floatRgb.get(), 8, 17, 1);
    EXPECT_TRUE(narrow.sameRows);
    EXPECT_EQ(narrow.decodes, 38);
    EXPECT_LE(narrow.alive, 3);
    EXPECT_GT(ReadInPass(path, floatRgb.get(), 8, 17).alive, 3);

    ExrRows rows;
    ASSERT_TRUE(rows.Open(path));
    std::vector<ExrRows::Span> spans;
    for (int top = 0; top < 600; top += 10)
        spans.push_back(ExrRows::Span{top, top + 12});
    SetParallelThreadCount(8);
    EXPECT_THROW(rows.ForEachTask(spans,
                                  [&](int t) {
                                      ExrRows::Reader reader(rows);
                                      std::vector<FIRGBF> row(64);
                                      reader.ReadRow(spans[static_cast<size_t>(t)].end - 1, row.data());
                                      if (t == 20)
                                          throw std::runtime_error("a task failed");
                                  }),
                 std::runtime_error);
    SetParallelThreadCount(0);
}

// A chunk that does not decode reads as zeros and says so, whichever library decodes it; a file that is not there
// is not opened.
TEST(ExrCodec, RowsOfADamagedChunkFail)
{
    TempFolder folder;
    const wxString path = folder.File("damaged.exr");
    EXPECT_FALSE(ExrRows().Open(folder.File("missing.exr")));

    std::vector<std::uint8_t> bytes = EncodedBytes(Fixture(FIT_RGBF, 64, 64).get(), EXR_COMPRESSION_ZIP, false);
    for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 16; ++i)
        bytes[i] ^= 0x5a;
    WriteBytes(path, bytes);
    bool failed = false;
    int decodes = 0;
    EXPECT_EQ(RowsOnThreads(path, 8, failed, decodes).size(), 64u);
    EXPECT_TRUE(failed) << "ZIP";
    EXPECT_TRUE(ReadInPass(path, nullptr, 8, 7).failed) << "ZIP, in a pass";

    // A data window widened by four columns, so that every chunk holds fewer pixels than its rows need: the rows
    // fail whichever library decodes the chunks (DWAA, B44 of partial blocks and luminance and chroma the C++ one).
    const std::vector<WrittenChannel> rgb = Halves({"B", "G", "R"});
    const std::vector<WrittenChannel> subSampled = {{"BY", Imf::HALF, 2}, {"RY", Imf::HALF, 2}, {"Y", Imf::HALF}};
    const ExrFileLayout widened[] = {
        Layout(rgb, Imf::NO_COMPRESSION, 45, 100),    Layout(rgb, Imf::RLE_COMPRESSION, 45, 100),
        Layout(rgb, Imf::ZIP_COMPRESSION, 45, 100),   Layout(rgb, Imf::PIZ_COMPRESSION, 45, 100),
        Layout(rgb, Imf::PXR24_COMPRESSION, 45, 100), Layout(rgb, Imf::B44_COMPRESSION, 45, 100),
        Layout(rgb, Imf::DWAA_COMPRESSION, 45, 100),  Layout(Halves({"BY", "RY", "Y"}), Imf::ZIP_COMPRESSION, 45, 100),
        Layout(subSampled, Imf::ZIP_COMPRESSION, 46, 100),
        Layout(Halves({"BY", "RY", "Y"}), Imf::DWAA_COMPRESSION, 45, 100),
    };
    for (const ExrFileLayout& layout : widened)
    {
        WriteWithLibrary(path, layout);
        std::string stored = ReadFileBytes(path);
        const std::string name("dataWindow\0box2i\0", 17);
        ASSERT_NE(stored.find(name), std::string::npos);
        const size_t maxX = stored.find(name) + name.size() + 4 + 8;  // after the byte count, xMin and yMin
        stored[maxX] = static_cast<char>(stored[maxX] + 4);
        WriteFileBytes(path, stored);
        const std::string what = std::to_string(layout.compression) + " " + layout.channels[0].name;
        EXPECT_EQ(RowsOnThreads(path, 8, failed, decodes).size(), 100u) << what;
        EXPECT_TRUE(failed) << what;
        const PassRead pass = ReadInPass(path, nullptr, 8, 7);
        EXPECT_TRUE(pass.opened && pass.failed) << what << ", in a pass";
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Chunks that disagree with their headers, and chunks with parts taken out: refused, and never read from memory the
// file did not fill.

namespace {

std::uint64_t LittleEndianAt(const std::string& bytes, size_t at, int count)
{
    std::uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return value;
}

void PutLittleEndian(std::string& bytes, size_t at, std::uint64_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// A single-part file taken apart at its chunk table: its headers, and each chunk's leader (its first line, or its
// tile's place and level) and stored bytes; put together again with a chunk table of its own.
struct StoredFile
{
    std::string headers;
    std::vector<std::string> leaders;
    std::vector<std::string> chunks;

    StoredFile(const std::string& bytes, bool tiled)
    {
        size_t at = 8;
        for (;;)
        {
            const size_t name = bytes.find('\0', at);
            if (name == at)
                break;
            const size_t type = bytes.find('\0', name + 1);
            at = type + 1 + 4 + static_cast<size_t>(LittleEndianAt(bytes, type + 1, 4));
        }
        headers = bytes.substr(0, at + 1);
        const size_t table = at + 1;
        // The library lays its chunks down right after the table, the first one first.
        const size_t count = (static_cast<size_t>(LittleEndianAt(bytes, table, 8)) - table) / 8;
        const size_t leader = tiled ? 16 : 4;
        for (size_t i = 0; i < count; ++i)
        {
            const auto offset = static_cast<size_t>(LittleEndianAt(bytes, table + 8 * i, 8));
            leaders.push_back(bytes.substr(offset, leader));
            chunks.push_back(bytes.substr(offset + leader + 4,
                                          static_cast<size_t>(LittleEndianAt(bytes, offset + leader, 4))));
        }
    }

    std::string Bytes() const
    {
        std::string bytes = headers + std::string(8 * chunks.size(), '\0');
        for (size_t i = 0; i < chunks.size(); ++i)
        {
            PutLittleEndian(bytes, headers.size() + 8 * i, bytes.size(), 8);
            bytes += leaders[i] + std::string(4, '\0') + chunks[i];
            PutLittleEndian(bytes, bytes.size() - chunks[i].size() - 4, chunks[i].size(), 4);
        }
        return bytes;
    }
};

// A DWA chunk begins with eleven 64-bit counts: its version, the sizes of its parts (plain data unpacked and packed,
// AC, DC, run-length packed, unpacked and raw) and how many AC and DC values it holds; version 2 has the rules of
// its channels next, which version 1 has built in; then the parts, plain data, AC, DC and run-length.
enum DwaCount
{
    kDwaVersion,
    kDwaPlainUnpacked,
    kDwaPlainPacked,
    kDwaAcPacked,
    kDwaDcPacked,
    kDwaRlePacked,
    kDwaRleUnpacked,
    kDwaRleRaw,
    kDwaAcValues,
    kDwaDcValues,
};

std::uint64_t DwaCountOf(const std::string& chunk, int count)
{
    return LittleEndianAt(chunk, 8 * static_cast<size_t>(count), 8);
}

void SetDwaCount(std::string& chunk, int count, std::uint64_t value)
{
    PutLittleEndian(chunk, 8 * static_cast<size_t>(count), value, 8);
}

// The same chunk in the older form: version 1, without the rules, which for these channels are the built-in ones.
std::string AsDwaVersion1(std::string chunk)
{
    chunk.erase(88, static_cast<size_t>(LittleEndianAt(chunk, 88, 2)));
    SetDwaCount(chunk, kDwaVersion, 1);
    return chunk;
}

// Where a DWA chunk's part `count` (one of the packed sizes) starts.
size_t DwaPartAt(const std::string& chunk, int count)
{
    size_t at = 88 + (DwaCountOf(chunk, kDwaVersion) == 2 ? static_cast<size_t>(LittleEndianAt(chunk, 88, 2)) : 0);
    for (const int before : {kDwaPlainPacked, kDwaAcPacked, kDwaDcPacked, kDwaRlePacked})
    {
        if (before == count)
            break;
        at += static_cast<size_t>(DwaCountOf(chunk, before));
    }
    return at;
}

// The chunk with `keep` bytes of its part `count` left (the rest cut out), its size saying so.
std::string DwaPartCut(std::string chunk, int count, std::uint64_t keep)
{
    const std::uint64_t size = DwaCountOf(chunk, count);
    chunk.erase(DwaPartAt(chunk, count) + static_cast<size_t>(keep), static_cast<size_t>(size - keep));
    SetDwaCount(chunk, count, keep);
    return chunk;
}

std::string WithDwaCount(std::string chunk, int count, std::uint64_t value)
{
    SetDwaCount(chunk, count, value);
    return chunk;
}

// A file whose every chunk went through `edit`.
std::string WithChunksEdited(const std::string& bytes, bool tiled, const std::function<std::string(std::string)>& edit)
{
    StoredFile file(bytes, tiled);
    for (std::string& chunk : file.chunks)
        chunk = edit(chunk);
    return file.Bytes();
}

}  // namespace

// DWA chunks of the older version, which keeps the rules of its channels built in, read as the same chunks of the
// newer version; with a part dropped, cut or short of its values they are refused as damaged, as the newer ones
// are, whichever kind of DWA, sample type or number of chunks.
TEST(ExrCodec, DwaChunksOfTheOlderVersionAreCheckedAsTheNewer)
{
    const std::vector<WrittenChannel> floats = {{"B", Imf::FLOAT}, {"G", Imf::FLOAT}, {"R", Imf::FLOAT}};
    const struct
    {
        const char* what;
        ExrFileLayout layout;
    } files[] = {
        {"DWAA", Layout(Halves({"B", "G", "R"}), Imf::DWAA_COMPRESSION, 37, 23)},
        {"DWAB", Layout(Halves({"B", "G", "R"}), Imf::DWAB_COMPRESSION, 37, 23)},
        {"DWAA, float", Layout(floats, Imf::DWAA_COMPRESSION, 37, 23)},
        {"DWAA with alpha, 8 chunks", Layout(Halves({"A", "B", "G", "R"}), Imf::DWAA_COMPRESSION, 45, 256)},
    };
    const struct
    {
        const char* what;
        std::function<std::string(std::string)> edit;
    } damages[] = {
        {"its DC part dropped", [](std::string c) { return DwaPartCut(c, kDwaDcPacked, 0); }},
        {"its DC part cut in half",
         [](std::string c) { return DwaPartCut(c, kDwaDcPacked, DwaCountOf(c, kDwaDcPacked) / 2); }},
        {"half its DC values",
         [](std::string c) { return WithDwaCount(c, kDwaDcValues, DwaCountOf(c, kDwaDcValues) / 2); }},
        {"no DC values", [](std::string c) { return WithDwaCount(DwaPartCut(c, kDwaDcPacked, 0), kDwaDcValues, 0); }},
        {"its AC part dropped", [](std::string c) { return DwaPartCut(c, kDwaAcPacked, 0); }},
        {"a version of its own", [](std::string c) { return WithDwaCount(c, kDwaVersion, 3); }},
        // Sizes whose sum wraps to less than the chunk.
        {"a part's size beyond the chunk",
         [](std::string c) { return WithDwaCount(c, kDwaRlePacked, ~std::uint64_t{0} - 40); }},
    };
    TempFolder folder;
    for (const auto& f : files)
    {
        const wxString path = folder.File("dwa.exr");
        WriteWithLibrary(path, f.layout);
        const std::string written = ReadFileBytes(path);
        FreeImagePtr newer;
        ASSERT_TRUE(Decoded(ReadExr(path, newer))) << f.what;
        const std::string older = WithChunksEdited(written, false, AsDwaVersion1);
        WriteFileBytes(path, older);
        FreeImagePtr image;
        const FileReading reading = ReadExr(path, image);
        ASSERT_TRUE(Decoded(reading)) << f.what << ", version 1: " << reading.reason;
        EXPECT_TRUE(SameBitmap(image.get(), newer.get())) << f.what << ", version 1";
        EXPECT_TRUE(RowsAreTheWholeReadsOnAnyThreads(path)) << f.what << ", version 1";
        for (const auto& d : damages)
            for (const auto& [version, bytes] : {std::pair<int, std::string>{1, older}, {2, written}})
            {
                WriteFileBytes(path, WithChunksEdited(bytes, false, d.edit));
                const std::string what = std::string(f.what) + ", version " + std::to_string(version) + ", " + d.what;
                const FileReading damaged = ReadExr(path, image);
                EXPECT_EQ(damaged.plan, FileReading::Plan::Refused) << what;
                EXPECT_EQ(damaged.reason, DamagedReason()) << what;
                EXPECT_TRUE(StreamedReadFails(path)) << what;
            }
    }
}

namespace {

// What a file gave, read whole and a strip at a time on one thread, with fresh memory filled with `byte`.
struct FilledRead
{
    bool decoded = false;
    FreeImagePtr image;
    bool opened = false;
    bool rowsFailed = false;
    std::vector<std::vector<FIRGBF>> rows;
};

FilledRead ReadWithFreshMemoryFilled(const wxString& path, unsigned char byte)
{
    FillFreshAllocations fill(byte);
    FilledRead read;
    read.decoded = Decoded(ReadExr(path, read.image));
    ExrRows rows;
    read.opened = rows.Open(path);
    if (!read.opened)
        return read;
    ExrRows::Reader reader(rows);
    read.rows.assign(static_cast<size_t>(rows.Height()), std::vector<FIRGBF>(static_cast<size_t>(rows.Width())));
    for (int y = rows.Height() - 1; y >= 0; --y)
        reader.ReadRow(y, read.rows[static_cast<size_t>(y)].data());
    read.rowsFailed = rows.Failed();
    return read;
}

// True when the file gives the same under both fills: refused both times, or the very same pixels.
::testing::AssertionResult SameUnderEveryFill(const wxString& path)
{
    const FilledRead first = ReadWithFreshMemoryFilled(path, 0x55);
    const FilledRead second = ReadWithFreshMemoryFilled(path, 0xaa);
    if (first.decoded != second.decoded)
        return ::testing::AssertionFailure() << "decoded under one fill only";
    if (first.decoded)
    {
        const ::testing::AssertionResult same = SameBitmap(first.image.get(), second.image.get());
        if (!same)
            return ::testing::AssertionFailure() << "whole read: " << same.message();
    }
    if (first.opened != second.opened || first.rowsFailed != second.rowsFailed)
        return ::testing::AssertionFailure() << "read a strip at a time under one fill only";
    for (size_t y = 0; y < first.rows.size(); ++y)
        if (!SameBits(first.rows[y], second.rows[y]))
            return ::testing::AssertionFailure() << "row " << y << " read a strip at a time differs";
    return ::testing::AssertionSuccess();
}

}  // namespace

// Damaged files of every kind a library decodes (window edited, bytes of chunks changed or cut off, DWA counts and
// parts changed), each read twice with fresh memory filled two ways: refused both times or the same pixels both
// times, read whole and a strip at a time.
TEST(ExrCodec, DamagedFilesNeverShowMemoryTheyDidNotFill)
{
    const std::vector<WrittenChannel> rgb = Halves({"B", "G", "R"});
    const std::vector<WrittenChannel> floats = {{"B", Imf::FLOAT}, {"G", Imf::FLOAT}, {"R", Imf::FLOAT}};
    const std::vector<WrittenChannel> subSampled = {{"BY", Imf::HALF, 2}, {"RY", Imf::HALF, 2}, {"Y", Imf::HALF}};
    const std::vector<WrittenChannel> beside = {
        {"A", Imf::HALF}, {"B", Imf::HALF}, {"G", Imf::HALF}, {"R", Imf::HALF}, {"Z", Imf::FLOAT}};
    const struct
    {
        const char* what;
        ExrFileLayout layout;
    } kinds[] = {
        {"RLE", Layout(rgb, Imf::RLE_COMPRESSION, 37, 23)},
        {"half PXR24", Layout(rgb, Imf::PXR24_COMPRESSION, 37, 23)},
        {"float PXR24", Layout(floats, Imf::PXR24_COMPRESSION, 37, 23)},
        {"float PXR24 tiles", Layout(floats, Imf::PXR24_COMPRESSION, 37, 23, 16, 16)},
        {"B44", Layout(rgb, Imf::B44_COMPRESSION, 37, 23)},
        {"B44 of whole blocks", Layout(rgb, Imf::B44_COMPRESSION, 36, 24)},
        {"B44A tiles", Layout(rgb, Imf::B44A_COMPRESSION, 37, 23, 7, 5)},
        {"DWAA", Layout(rgb, Imf::DWAA_COMPRESSION, 37, 23)},
        {"DWAB", Layout(rgb, Imf::DWAB_COMPRESSION, 37, 23)},
        {"DWAA, float", Layout(floats, Imf::DWAA_COMPRESSION, 37, 23)},
        {"DWAA with alpha beside depth", Layout(beside, Imf::DWAA_COMPRESSION, 37, 23)},
        {"DWAA tiles", Layout(rgb, Imf::DWAA_COMPRESSION, 37, 23, 16, 16)},
        {"luminance and chroma, DWAB", Layout(Halves({"BY", "RY", "Y"}), Imf::DWAB_COMPRESSION, 37, 23)},
        {"sub-sampled chroma", Layout(subSampled, Imf::ZIP_COMPRESSION, 38, 24)},
    };
    struct Damage
    {
        std::string what;
        std::function<std::string(const std::string&, bool)> edit;  // of the file, and whether it is tiled
    };
    std::vector<Damage> damages;
    const std::pair<int, int> edges[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {4, 0}, {8, 0}};
    for (const auto& [right, bottom] : edges)
        damages.push_back({"window " + std::to_string(right) + ", " + std::to_string(bottom),
                           [right = right, bottom = bottom](const std::string& bytes, bool) {
                               return WithWindowEdited(bytes, 0, right, bottom);
                           }});
    for (const int third : {1, 2})
        damages.push_back({"a byte of every chunk changed at " + std::to_string(third) + "/3",
                           [third](const std::string& bytes, bool tiled) {
                               return WithChunksEdited(bytes, tiled, [third](std::string chunk) {
                                   chunk[chunk.size() * static_cast<size_t>(third) / 3] ^= 0x5a;
                                   return chunk;
                               });
                           }});
    damages.push_back({"every chunk's last bytes cut off", [](const std::string& bytes, bool tiled) {
                           return WithChunksEdited(bytes, tiled, [](std::string chunk) {
                               return chunk.substr(0, chunk.size() - std::min<size_t>(3, chunk.size() - 1));
                           });
                       }});
    // DWA chunks only (others are left as they are), of either version: each count and part.
    const auto dwa = [&](const std::string& what, std::function<std::string(std::string)> edit) {
        for (const bool older : {false, true})
            damages.push_back({what + (older ? ", version 1" : ""),
                               [edit, older](const std::string& bytes, bool tiled) {
                                   return WithChunksEdited(bytes, tiled, [&](std::string chunk) {
                                       if (chunk.size() <= 90 || DwaCountOf(chunk, kDwaVersion) != 2)
                                           return chunk;
                                       return edit(older ? AsDwaVersion1(chunk) : chunk);
                                   });
                               }});
    };
    for (int count = kDwaPlainUnpacked; count <= kDwaDcValues; ++count)
    {
        dwa("DWA count " + std::to_string(count) + " halved",
            [count](std::string c) { return WithDwaCount(c, count, DwaCountOf(c, count) / 2); });
        dwa("DWA count " + std::to_string(count) + " one more",
            [count](std::string c) { return WithDwaCount(c, count, DwaCountOf(c, count) + 1); });
    }
    for (const int part : {kDwaPlainPacked, kDwaAcPacked, kDwaDcPacked, kDwaRlePacked})
        dwa("DWA part " + std::to_string(part) + " dropped", [part](std::string c) { return DwaPartCut(c, part, 0); });
    dwa("DWA without DC values",
        [](std::string c) { return WithDwaCount(DwaPartCut(c, kDwaDcPacked, 0), kDwaDcValues, 0); });
    dwa("DWA without run-length values",
        [](std::string c) { return WithDwaCount(DwaPartCut(c, kDwaRlePacked, 0), kDwaRleRaw, 0); });
    dwa("DWA without plain values",
        [](std::string c) { return WithDwaCount(DwaPartCut(c, kDwaPlainPacked, 0), kDwaPlainUnpacked, 0); });
    dwa("DWA unchanged", [](std::string c) { return c; });

    TempFolder folder;
    const wxString path = folder.File("damaged.exr");
    for (const auto& kind : kinds)
    {
        WriteWithLibrary(path, kind.layout);
        const std::string written = ReadFileBytes(path);
        ASSERT_TRUE(SameUnderEveryFill(path)) << kind.what << ", undamaged";
        for (const Damage& damage : damages)
        {
            const std::string damaged = damage.edit(written, kind.layout.tileWidth > 0);
            if (damaged == written)
                continue;
            WriteFileBytes(path, damaged);
            EXPECT_TRUE(SameUnderEveryFill(path)) << kind.what << ", " << damage.what;
        }
    }
}

// Memory that runs out while the C++ library decodes on threads of its own is told as memory, not as damage: the
// library hands its threads' failures on as errors of its own.
TEST(ExrCodec, MemoryThatRunsOutInTheLibraryIsToldAsMemory)
{
    TempFolder folder;
    const wxString path = folder.File("dwa.exr");
    WriteWithLibrary(path, Layout(Halves({"B", "G", "R"}), Imf::DWAA_COMPRESSION, 37, 23));
    FreeImagePtr image;
    ASSERT_TRUE(Decoded(ReadExr(path, image)));
    FileReading reading = FileReading::Done();
    {
        // Our own checks run on this thread, the library's decoding on its threads.
        SetParallelThreadCount(1);
        const FailAllocationsOnOtherThreads noMemory;
        reading = ReadExr(path, image);
    }
    SetParallelThreadCount(0);
    EXPECT_EQ(reading.plan, FileReading::Plan::Refused);
    EXPECT_EQ(reading.reason, OutOfMemoryReason());
}

// A chunk whose leader names another chunk's line or tile than the one the table puts it at is refused as damaged,
// whichever decoder the file goes to.
TEST(ExrCodec, AChunkOfAnotherPlaceIsRefused)
{
    const std::vector<WrittenChannel> rgb = Halves({"B", "G", "R"});
    const struct
    {
        const char* what;
        ExrFileLayout layout;
    } cases[] = {
        {"ZIPS", Layout(rgb, Imf::ZIPS_COMPRESSION, 37, 23)},
        {"DWAA", Layout(rgb, Imf::DWAA_COMPRESSION, 37, 70)},
        {"B44", Layout(rgb, Imf::B44_COMPRESSION, 37, 70)},
        {"ZIP tiles", Layout(rgb, Imf::ZIP_COMPRESSION, 37, 23, 16, 16)},
        {"DWAA tiles", Layout(rgb, Imf::DWAA_COMPRESSION, 37, 23, 16, 16)},
    };
    TempFolder folder;
    const wxString path = folder.File("moved.exr");
    for (const auto& c : cases)
    {
        WriteWithLibrary(path, c.layout);
        StoredFile file(ReadFileBytes(path), c.layout.tileWidth > 0);
        ASSERT_GE(file.chunks.size(), 2u) << c.what;
        file.leaders[1] = file.leaders[0];
        WriteFileBytes(path, file.Bytes());
        FreeImagePtr image;
        const FileReading reading = ReadExr(path, image);
        EXPECT_EQ(reading.plan, FileReading::Plan::Refused) << c.what;
        EXPECT_EQ(reading.reason, DamagedReason()) << c.what;
        EXPECT_TRUE(StreamedReadFails(path)) << c.what;
    }
}

namespace {

// The file laid down again with its chunks in the reverse of their order in the table.
std::string WithChunksReversed(const std::string& bytes, bool tiled)
{
    StoredFile file(bytes, tiled);
    std::string laid = file.headers + std::string(8 * file.chunks.size(), '\0');
    for (size_t i = file.chunks.size(); i-- > 0;)
    {
        PutLittleEndian(laid, file.headers.size() + 8 * i, laid.size(), 8);
        laid += file.leaders[i] + std::string(4, '\0') + file.chunks[i];
        PutLittleEndian(laid, laid.size() - file.chunks[i].size() - 4, file.chunks[i].size(), 4);
    }
    return laid;
}

// The single-part scanline file with the packed size of its first chunk grown by `more` bytes, into the next chunk.
std::string WithFirstChunkLonger(std::string bytes, std::uint64_t more)
{
    const size_t table = StoredFile(bytes, false).headers.size();
    const auto offset = static_cast<size_t>(LittleEndianAt(bytes, table, 8));
    PutLittleEndian(bytes, offset + 4, LittleEndianAt(bytes, offset + 4, 4) + more, 4);
    return bytes;
}

// The file with the line order of header `header` (from 0) set to `order`.
std::string WithLineOrder(std::string bytes, int header, int order)
{
    const std::string key("lineOrder\0lineOrder\0", 20);
    size_t at = bytes.find(key);
    for (int h = 0; h < header && at != std::string::npos; ++h)
        at = bytes.find(key, at + 1);
    EXPECT_NE(at, std::string::npos);
    bytes[at + key.size() + 4] = static_cast<char>(order);
    return bytes;
}

// The two-part file with its second part's type changed to a word of the same length that names no part type.
std::string WithSecondPartType(std::string bytes)
{
    const std::string type("scanlineimage");
    const size_t first = bytes.find(type);
    const size_t second = first == std::string::npos ? first : bytes.find(type, first + 1);
    EXPECT_NE(second, std::string::npos);
    if (second != std::string::npos)
        bytes[second + type.size() - 1] = 'X';
    return bytes;
}

// What a read made of the file: empty when it showed the picture, else the words the user is told why not.
using Verdict = std::string;

Verdict WholeDecodeVerdict(const wxString& path)
{
    FreeImagePtr image;
    const FileReading reading = ReadExr(path, image);
    return Decoded(reading) ? Verdict() : Verdict("refused: " + reading.reason.ToStdString());
}

// The map read: strips on `threads` threads, in a pass as the statistics take them or by readers of their own.
// A file it does not show is decoded whole, whose words the user is then told.
Verdict StreamedVerdict(const wxString& path, int threads, bool inPass)
{
    bool failed = true;
    int decodes = 0;
    if (inPass)
    {
        const PassRead read = ReadInPass(path, nullptr, threads, 7);
        failed = !read.opened || read.failed;
    }
    else
        failed = RowsOnThreads(path, threads, failed, decodes).empty() || failed;
    return failed ? WholeDecodeVerdict(path) : Verdict();
}

}  // namespace

// A damaged file gets one verdict, whoever reads it and on however many threads: chunks laid down against the
// line order their header names (each decoder: the core library's, the C++ library's for B44, B44A, DWAA,
// luminance and chroma and integer channels), a chunk whose packed size runs into the next one, a part after the
// first whose scanlines say they come in any order. Each is refused as damaged, by the whole decode and by the map
// read on 1, 2, 4 and 8 threads, time after time.
TEST(ExrCodec, ADamagedFileGetsOneVerdictFromEveryReaderOnAnyThreads)
{
    const std::vector<WrittenChannel> rgb = Halves({"B", "G", "R"});
    std::vector<WrittenChannel> withIds = rgb;
    withIds.push_back({"id", Imf::UINT});
    const ExrFileLayout depth = Layout({{"Z", Imf::FLOAT}});
    const auto reversed = [](const std::string& bytes) { return WithChunksReversed(bytes, false); };
    const auto longer = [](const std::string& bytes) { return WithFirstChunkLonger(bytes, 8); };
    const auto decreasing = [](const std::string& bytes) { return WithLineOrder(bytes, 0, 1); };
    const struct
    {
        const char* what;
        ExrFileLayout layout;
        std::function<std::string(const std::string&)> damage;
        bool twoParts = false;  // a depth part first, the colour (the part damaged) second
    } cases[] = {
        {"B44, chunks reversed", Layout(rgb, Imf::B44_COMPRESSION, 45, 150), reversed},
        {"B44A, chunks reversed", Layout(rgb, Imf::B44A_COMPRESSION, 45, 150), reversed},
        {"DWAA, chunks reversed", Layout(rgb, Imf::DWAA_COMPRESSION, 45, 150), reversed},
        {"luminance and chroma, chunks reversed", Layout(Halves({"BY", "RY", "Y"}), Imf::ZIP_COMPRESSION, 45, 150),
         reversed},
        {"PIZ with an integer channel, chunks reversed", Layout(withIds, Imf::PIZ_COMPRESSION, 45, 150), reversed},
        {"ZIP, chunks reversed", Layout(rgb, Imf::ZIP_COMPRESSION, 45, 150), reversed},
        {"DWAA, chunks in order but the header says decreasing", Layout(rgb, Imf::DWAA_COMPRESSION, 45, 150),
         decreasing},
        {"ZIP, chunks in order but the header says decreasing", Layout(rgb, Imf::ZIP_COMPRESSION, 45, 150), decreasing},
        {"DWAA, a packed size 8 bytes into the next chunk", Layout(rgb, Imf::DWAA_COMPRESSION, 45, 150), longer},
        {"DWAB, a packed size 8 bytes into the next chunk", Layout(rgb, Imf::DWAB_COMPRESSION, 64, 600), longer},
        {"ZIP, a packed size 8 bytes into the next chunk", Layout(rgb, Imf::ZIP_COMPRESSION, 45, 150), longer},
        {"second part of two, ZIP, scanlines in any order",
         Layout(rgb, Imf::ZIP_COMPRESSION, 45, 150), [](const std::string& bytes) { return WithLineOrder(bytes, 1, 2); },
         true},
        {"second part of two, ZIP, its type a word no reader knows",
         Layout(rgb, Imf::ZIP_COMPRESSION, 45, 150), [](const std::string& bytes) { return WithSecondPartType(bytes); },
         true},
    };
    TempFolder folder;
    const wxString path = folder.File("damaged.exr");
    for (const auto& c : cases)
    {
        if (c.twoParts)
            WriteParts(path, {{"depth", depth}, {"beauty", c.layout}});
        else
            WriteWithLibrary(path, c.layout);
        ASSERT_EQ(WholeDecodeVerdict(path), Verdict()) << c.what << ", undamaged";
        WriteFileBytes(path, c.damage(ReadFileBytes(path)));
        const Verdict whole = WholeDecodeVerdict(path);
        EXPECT_EQ(whole, "refused: " + DamagedReason().ToStdString()) << c.what;
        for (int threads : {1, 2, 4, 8})
            for (int run = 0; run < 4; ++run)
            {
                EXPECT_EQ(StreamedVerdict(path, threads, run % 2 == 1), whole)
                    << c.what << ", " << threads << " threads, run " << run;
                if (HasFailure())
                    break;
            }
    }
}

// A chunk table whose entry points back into the headers or into the table itself is refused as damaged, not as
// incomplete: the file is whole, and only its table is wrong.
TEST(ExrCodec, AChunkTablePointingIntoTheHeadersIsRefusedAsDamaged)
{
    TempFolder folder;
    const wxString path = folder.File("table.exr");
    for (const ExrFileLayout& layout :
         {Layout(Halves({"B", "G", "R"}), Imf::ZIP_COMPRESSION, 45, 70),
          Layout(Halves({"B", "G", "R"}), Imf::DWAA_COMPRESSION, 45, 70),
          Layout(Halves({"B", "G", "R"}), Imf::ZIP_COMPRESSION, 45, 33, 16, 16)})
    {
        WriteWithLibrary(path, layout);
        const std::string bytes = ReadFileBytes(path);
        const size_t table = StoredFile(bytes, layout.tileWidth > 0).headers.size();
        for (const size_t into : {size_t{8}, table / 2, table - 4, table + 4})
        {
            std::string edited = bytes;
            PutLittleEndian(edited, table + 8, into, 8);
            WriteFileBytes(path, edited);
            FreeImagePtr image;
            const FileReading reading = ReadExr(path, image);
            EXPECT_EQ(reading.reason, DamagedReason()) << layout.compression << ", entry pointing at " << into;
            EXPECT_TRUE(StreamedReadFails(path)) << layout.compression << ", entry pointing at " << into;
        }
    }
}

namespace {

// While not 0, the core library is refused blocks larger than this.
std::size_t g_coreBlockLimit = 0;

void* CoreAllocate(size_t bytes)
{
    return g_coreBlockLimit != 0 && bytes > g_coreBlockLimit ? nullptr : std::malloc(bytes);
}

}  // namespace

// Memory that runs out inside the core library on the loader's own thread, as it reads the headers or the chunk
// table, is told as memory, not as damage.
TEST(ExrCodec, MemoryThatRunsOutInTheCoreLibraryIsToldAsMemory)
{
    TempFolder folder;
    const wxString path = folder.File("long.exr");
    // A chunk for each of 4096 rows: a table of 32 KiB, far larger than any block the headers need.
    WriteWithLibrary(path, Layout(Halves({"B", "G", "R"}), Imf::ZIPS_COMPRESSION, 16, 4096));
    FreeImagePtr image;
    ASSERT_TRUE(Decoded(ReadExr(path, image)));
    exr_set_default_memory_routines(CoreAllocate, std::free);
    for (const std::size_t limit : {std::size_t{1}, std::size_t{16} << 10})  // every block; the chunk table's
    {
        g_coreBlockLimit = limit;
        const FileReading reading = ReadExr(path, image);
        g_coreBlockLimit = 0;
        EXPECT_EQ(reading.reason, OutOfMemoryReason()) << "blocks above " << limit << " bytes refused";
    }
    exr_set_default_memory_routines(std::malloc, std::free);
    EXPECT_TRUE(Decoded(ReadExr(path, image)));
}
