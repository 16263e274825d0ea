// The parallel Radiance coder against the image library's own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "imaging/FileReading.h"
#include "imaging/HdrCodec.h"
#include "imaging/ImageFile.h"
#include "platform/ParallelRows.h"
#include "support/TestSupport.h"

namespace {

// Runs of equal pixels, smooth ramps and noise across many exponents: every kind of run-length coding.
FreeImagePtr HdrFixture(int width, int height)
{
    unsigned seed = 12345;
    return MakeFloatImage(width, height, [&](int x, int y) {
        seed = seed * 1103515245u + 12345u;
        const float noise = static_cast<float>((seed >> 8) & 0xffff) / 65536.0f;
        if (y % 3 == 0)
            return FloatPixel{0.5f, 0.5f, 0.5f};
        if (y % 3 == 1)
            return FloatPixel{static_cast<float>(x) * 0.01f, 2.0f, x % 9 == 0 ? 40000.0f : 0.0f};
        return FloatPixel{noise * 1000.0f, noise, noise * 1e-6f};
    });
}

std::string LibraryHdrBytes(FIBITMAP* image)
{
    std::string bytes = LibraryEncodedBytes(image, FIF_HDR);
    EXPECT_FALSE(bytes.empty());
    return bytes;
}

FreeImagePtr LibraryHdrLoad(const std::string& bytes)
{
    FIMEMORY* memory = FreeImage_OpenMemory(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())),
                                            static_cast<DWORD>(bytes.size()));
    FreeImagePtr image(FreeImage_LoadFromMemory(FIF_HDR, memory, 0));
    FreeImage_CloseMemory(memory);
    return image;
}

// The scanlines: everything after the size line.
std::string Pixels(const std::string& file)
{
    const size_t size = file.find("\n-Y ");
    return size == std::string::npos ? std::string() : file.substr(file.find('\n', size + 1) + 1);
}

bool SamePixels(FIBITMAP* a, FIBITMAP* b)
{
    if (!a || !b || FreeImage_GetWidth(a) != FreeImage_GetWidth(b) || FreeImage_GetHeight(a) != FreeImage_GetHeight(b) ||
        FreeImage_GetImageType(a) != FreeImage_GetImageType(b))
        return false;
    for (unsigned y = 0; y < FreeImage_GetHeight(a); ++y)
        if (std::memcmp(FreeImage_GetScanLine(a, static_cast<int>(y)), FreeImage_GetScanLine(b, static_cast<int>(y)),
                        FreeImage_GetLine(a)) != 0)
            return false;
    return true;
}

}  // namespace

// Widths too short and too long for run-length coding are stored flat; the rest are run-length coded. For every
// value RGBE can hold, the scanlines are the library encoder's byte for byte, and both readers agree on them,
// flat or coded.
TEST(HdrCodec, MatchesTheLibraryCoderAndReader)
{
    for (int width : {5, 8, 9, 127, 129, 300})
    {
        FreeImagePtr image = HdrFixture(width, 23);
        std::vector<std::uint8_t> ours;
        ASSERT_TRUE(EncodeHdr(image.get(), ours));
        const std::string file(ours.begin(), ours.end());
        EXPECT_EQ(Pixels(file), Pixels(LibraryHdrBytes(image.get()))) << width;

        FreeImagePtr library = LibraryHdrLoad(file);
        ASSERT_TRUE(library) << width;
        FreeImagePtr decoded;
        ASSERT_EQ(DecodeHdr(file, decoded).plan, FileReading::Plan::Decoded) << width;
        EXPECT_TRUE(SamePixels(decoded.get(), library.get())) << width;
    }
}

// Each pixel's scale comes from the exponent of its largest channel. From just above the black threshold up to
// 1e30 the bytes are the library coder's (near the top of the float range the library's own arithmetic
// overflows, so it is no reference there).
TEST(HdrCodec, ExponentsAtBothEndsOfTheRangeMatchTheLibraryCoder)
{
    const float largest[] = {1.0e-32f, 1.5e-32f, 3.0e-31f, 1e-20f, 0.5f, 0.99999994f, 1.0f, 255.9f, 1e20f, 1e30f};
    for (float v : largest)
    {
        FreeImagePtr image = MakeFloatImage(16, 2, [&](int x, int) {
            return FloatPixel{v * static_cast<float>(x) / 16.0f, v, v * 0.3f};
        });
        std::vector<std::uint8_t> ours;
        ASSERT_TRUE(EncodeHdr(image.get(), ours));
        EXPECT_EQ(Pixels(std::string(ours.begin(), ours.end())), Pixels(LibraryHdrBytes(image.get()))) << v;
    }
}

// Values RGBE cannot hold are stored as the nearest it can (the library's coder turned -1 into +1).
TEST(HdrCodec, ValuesOutsideTheFormatAreStoredAsTheNearestItHolds)
{
    const float inf = std::numeric_limits<float>::infinity();
    const FloatPixel cases[] = {{-1.0f, 0.5f, 2.0f}, {std::nanf(""), 1.0f, 1.0f}, {inf, 0.0f, 0.0f}, {3e38f, 1.0f, 0.0f}};
    FreeImagePtr image = MakeFloatImage(8, 4, [&](int x, int y) { return x < 4 ? cases[y] : FloatPixel{1, 1, 1}; });
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(EncodeHdr(image.get(), bytes));
    FreeImagePtr back;
    ASSERT_EQ(DecodeHdr(std::string(bytes.begin(), bytes.end()), back).plan, FileReading::Plan::Decoded);
    EXPECT_EQ(GetFloatPixel(back.get(), 0, 0).r, 0.0f);
    EXPECT_NEAR(GetFloatPixel(back.get(), 0, 0).b, 2.0f, 0.01f);
    EXPECT_EQ(GetFloatPixel(back.get(), 0, 1).r, 0.0f);
    EXPECT_NEAR(GetFloatPixel(back.get(), 0, 1).g, 1.0f, 0.01f);
    EXPECT_GT(GetFloatPixel(back.get(), 0, 2).r, 1e38f);
    EXPECT_GT(GetFloatPixel(back.get(), 0, 3).r, 1e38f);
}

TEST(HdrCodec, BytesAndPixelsDoNotDependOnTheThreadCount)
{
    FreeImagePtr image = HdrFixture(333, 517);
    std::vector<std::uint8_t> one, many;
    FreeImagePtr readOne, readMany;
    SetParallelThreadCount(1);
    ASSERT_TRUE(EncodeHdr(image.get(), one));
    ASSERT_EQ(DecodeHdr(std::string(one.begin(), one.end()), readOne).plan, FileReading::Plan::Decoded);
    SetParallelThreadCount(0);
    ASSERT_TRUE(EncodeHdr(image.get(), many));
    ASSERT_EQ(DecodeHdr(std::string(one.begin(), one.end()), readMany).plan, FileReading::Plan::Decoded);
    EXPECT_EQ(one, many);
    EXPECT_TRUE(SamePixels(readOne.get(), readMany.get()));
}

// Cut or damaged scanlines never read past the data: a file that ends early is refused as incomplete, one whose
// runs make no sense as damaged.
TEST(HdrCodec, CutOrDamagedScanlinesAreRefusedWithTheirReason)
{
    for (const int width : {64, 5})  // run-length coded and flat
    {
        FreeImagePtr image = HdrFixture(width, 16);
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(EncodeHdr(image.get(), bytes));
        const std::string file(bytes.begin(), bytes.end());
        FreeImagePtr decoded;
        for (size_t cut : {file.size() - 1, file.size() / 2, file.find("-Y") + 12, file.find("-Y") + 3})
        {
            const FileReading reading = DecodeHdr(file.substr(0, cut), decoded);
            EXPECT_EQ(reading.plan, FileReading::Plan::Refused) << width << " " << cut;
            EXPECT_EQ(reading.reason, IncompleteReason()) << width << " " << cut;
            EXPECT_FALSE(decoded);
        }
    }
    FreeImagePtr image = HdrFixture(64, 16);
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(EncodeHdr(image.get(), bytes));
    const std::string file(bytes.begin(), bytes.end());
    std::string zeroCount = file;
    zeroCount[file.size() - Pixels(file).size() + 4] = '\0';
    FreeImagePtr decoded;
    const FileReading reading = DecodeHdr(zeroCount, decoded);
    EXPECT_EQ(reading.plan, FileReading::Plan::Refused);
    EXPECT_EQ(reading.reason, DamagedReason());
    // The whole way through the loader: the file named, and the reason.
    TempFolder folder;
    const wxString path = folder.File("cut.hdr");
    WriteFileBytes(path, file.substr(0, file.size() - 1));
    wxString failure;
    EXPECT_FALSE(LoadImageFile(path, &failure));
    EXPECT_TRUE(failure.Contains("cut.hdr") && failure.Contains("incomplete")) << failure;
}

namespace {

// The file of `picture` stored in `orientation` (as "-Y+X": the first axis changes from scanline to scanline):
// scanline s, pixel i of the file is the picture's pixel that the orientation puts there.
std::string OrientedFile(FIBITMAP* picture, const std::string& orientation)
{
    const int width = static_cast<int>(FreeImage_GetWidth(picture));
    const int height = static_cast<int>(FreeImage_GetHeight(picture));
    const bool columns = orientation[1] == 'X';
    const bool fromTop = orientation[columns ? 2 : 0] == '-';
    const bool fromLeft = orientation[columns ? 0 : 2] == '+';
    const int scanlines = columns ? width : height, length = columns ? height : width;
    // The scanlines as the rows of a picture of their own, top row first, which the encoder stores as they are.
    FreeImagePtr stored = MakeFloatImage(length, scanlines, [&](int i, int fromBottom) {
        const int s = scanlines - 1 - fromBottom;
        const int row = columns ? (fromTop ? i : height - 1 - i) : (fromTop ? s : height - 1 - s);
        const int column = columns ? (fromLeft ? s : width - 1 - s) : (fromLeft ? i : width - 1 - i);
        return GetFloatPixel(picture, column, height - 1 - row);
    });
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(EncodeHdr(stored.get(), bytes));
    std::string file(bytes.begin(), bytes.end());
    const size_t line = file.find("\n-Y ") + 1;
    const size_t end = file.find('\n', line);
    char resolution[64];
    std::snprintf(resolution, sizeof resolution, "%c%c %d %c%c %d", orientation[0], orientation[1], scanlines,
                  orientation[2], orientation[3], length);
    return file.replace(line, end - line, resolution);
}

}  // namespace

// Every orientation the resolution line can give reads as the upright picture, run-length coded or flat.
TEST(HdrCodec, EveryOrientationReadsUpright)
{
    for (const int width : {37, 6})
    {
        FreeImagePtr picture = HdrFixture(width, 11);
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(EncodeHdr(picture.get(), bytes));
        FreeImagePtr upright;
        ASSERT_EQ(DecodeHdr(std::string(bytes.begin(), bytes.end()), upright).plan, FileReading::Plan::Decoded);
        for (const char* orientation : {"-Y+X", "+Y+X", "-Y-X", "+Y-X", "+X-Y", "+X+Y", "-X-Y", "-X+Y"})
        {
            const std::string file = OrientedFile(picture.get(), orientation);
            FreeImagePtr decoded;
            ASSERT_EQ(DecodeHdr(file, decoded).plan, FileReading::Plan::Decoded) << orientation << " " << width;
            EXPECT_TRUE(SamePixels(decoded.get(), upright.get())) << orientation << " " << width;
        }
    }
}

// The check a set's plate files get at the open, before any pixel is read, takes every orientation the reader
// takes, and still refuses a header cut short.
TEST(HdrCodec, TheHeaderCheckTakesEveryOrientation)
{
    TempFolder folder;
    FreeImagePtr picture = HdrFixture(12, 7);
    for (const char* orientation : {"-Y+X", "+Y+X", "-Y-X", "+Y-X", "+X-Y", "+X+Y", "-X-Y", "-X+Y"})
    {
        const wxString path = folder.File("turned.hdr");
        WriteFileBytes(path, OrientedFile(picture.get(), orientation));
        EXPECT_EQ(ImageHeaderProblem(path), "") << orientation;
    }
    const std::string whole = OrientedFile(picture.get(), "+X-Y");
    WriteFileBytes(folder.File("cut.hdr"), whole.substr(0, whole.find("+X") + 4));
    EXPECT_NE(ImageHeaderProblem(folder.File("cut.hdr")), "");
}

// Through the program's own save and load: an HDR file and an EXR file read back as the library's own coders
// would have made and read them.
TEST(HdrCodec, SavedFilesReadBackAsTheLibrarysOwn)
{
    TempFolder folder;
    FreeImagePtr image = HdrFixture(300, 41);
    ASSERT_TRUE(SaveImage(image.get(), folder.File("a.hdr"), FIF_HDR));
    EXPECT_TRUE(SamePixels(LoadImageFile(folder.File("a.hdr")).get(), LibraryHdrLoad(LibraryHdrBytes(image.get())).get()));

    ASSERT_TRUE(SaveImage(image.get(), folder.File("a.exr"), FIF_EXR));
    ASSERT_TRUE(FreeImage_Save(FIF_EXR, image.get(), folder.File("library.exr").utf8_str(), 0));
    FreeImagePtr library(FreeImage_Load(FIF_EXR, folder.File("library.exr").utf8_str(), 0));
    FreeImagePtr ours(FreeImage_Load(FIF_EXR, folder.File("a.exr").utf8_str(), 0));
    EXPECT_TRUE(SamePixels(ours.get(), library.get()));
    EXPECT_TRUE(SamePixels(LoadImageFile(folder.File("a.exr")).get(), library.get()));

    ASSERT_TRUE(SaveImage(image.get(), folder.File("a.pfm"), FIF_PFM));
    ASSERT_TRUE(FreeImage_Save(FIF_PFM, image.get(), folder.File("library.pfm").utf8_str(), 0));
    EXPECT_EQ(ReadFileBytes(folder.File("a.pfm")), ReadFileBytes(folder.File("library.pfm")));
}

namespace {

// Records what an operation tells its watcher, and on which thread.
class RecordingSink : public ProgressSink
{
public:
    void Begin() override { calls += "B"; }
    void Progress(double percent) override
    {
        if (percent < last || percent > 100.0)
            calls += "!";
        last = percent;
        ++steps;
    }
    void End() override { calls += "E"; }
    std::string calls;
    double last = 0.0;
    int steps = 0;
};

}  // namespace

// The long loads and saves report Begin, rising percentages and End, so a bar can follow them.
TEST(FileProgress, LongLoadsAndSavesReportTheirProgress)
{
    TempFolder folder;
    FreeImagePtr image = HdrFixture(64, 4000);
    SetParallelThreadCount(1);  // one thread takes the smallest steps between reports
    for (FREE_IMAGE_FORMAT format : {FIF_HDR, FIF_EXR})
    {
        const wxString path = folder.File(format == FIF_HDR ? "p.hdr" : "p.exr");
        RecordingSink saving;
        ASSERT_TRUE(SaveImage(image.get(), path, format, nullptr, &saving));
        EXPECT_EQ(saving.calls, "BE") << format;
        EXPECT_GT(saving.steps, 1) << format;
        RecordingSink loading;
        FreeImagePtr loaded = LoadImageFile(path, nullptr, &loading);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loading.calls, "BE") << format;
        EXPECT_GT(loading.steps, 1) << format;
    }
    SetParallelThreadCount(0);
}
