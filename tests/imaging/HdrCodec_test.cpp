// The parallel Radiance coder against the image library's own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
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

// Rows are told as they are filled, each once, in whole blocks from the top, for any thread count; where the file's
// scanlines are columns or run upwards a block of rows is not done at once, and nothing is told.
TEST(HdrCodec, TellsTheRowsOfFilesStoredFromTheTop)
{
    const int height = 29;
    FreeImagePtr picture = HdrFixture(37, height);
    for (const char* orientation : {"-Y+X", "-Y-X", "+Y+X", "+X-Y"})
        for (const int threads : {1, 3})
        {
            SCOPED_TRACE(testing::Message() << orientation << ", " << threads << " threads");
            std::mutex lock;
            std::vector<int> told(height, 0);
            FIBITMAP* toldImage = nullptr;
            bool wholeBlocks = true;
            const RowsFilled filled = [&](FIBITMAP* image, int first, int end) {
                std::lock_guard<std::mutex> hold(lock);
                toldImage = image;
                wholeBlocks =
                    wholeBlocks && first % kRowsPerBlock == 0 && end == std::min(height, first + kRowsPerBlock);
                for (int y = first; y < end; ++y)
                    ++told[static_cast<size_t>(y)];
            };
            SetParallelThreadCount(threads);
            FreeImagePtr decoded;
            const FileReading reading = DecodeHdr(OrientedFile(picture.get(), orientation), decoded, nullptr, filled);
            SetParallelThreadCount(0);
            ASSERT_EQ(reading.plan, FileReading::Plan::Decoded);
            const bool fromTop = orientation[0] == '-' && orientation[1] == 'Y';
            EXPECT_EQ(toldImage, fromTop ? decoded.get() : nullptr);
            EXPECT_TRUE(wholeBlocks);
            EXPECT_EQ(told, std::vector<int>(height, fromTop ? 1 : 0));
        }
}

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

// ---------------------------------------------------------------------------------------------------------------
// Files of other writers: XYZE pixels, the older run-length coding, sizes beyond the limits.

namespace {

const char* const kRec2020Primaries = "PRIMARIES= 0.708 0.292 0.170 0.797 0.131 0.046 0.3127 0.3290";

// A few colours stored as the channels of a picture: a near white, a red, a dark grey and a green, over and over.
FreeImagePtr ColourFixture(int width, int height)
{
    const FloatPixel colours[] = {{0.9505f, 1.0f, 1.089f}, {0.4124f, 0.2126f, 0.0193f}, {0.02f, 0.021f, 0.023f},
                                  {0.3f, 0.6f, 0.1f}};
    return MakeFloatImage(width, height, [&](int x, int y) { return colours[(x + 2 * y) % 4]; });
}

// The bytes of the picture as a Radiance file whose FORMAT line says `format`, with `extra` header lines.
std::string RadianceFile(FIBITMAP* picture, const std::string& format, const std::string& extra = "")
{
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(EncodeHdr(picture, bytes));
    std::string file(bytes.begin(), bytes.end());
    const std::string rgbe = "FORMAT=32-bit_rle_rgbe\n";
    return file.replace(file.find(rgbe), rgbe.size(), "FORMAT=" + format + "\n" + extra);
}

// A Radiance file in the older coding: the header, then for each scanline its pixels as four bytes each.
std::string OldCodingFile(int width, const std::vector<std::vector<std::uint8_t>>& scanlines)
{
    std::string file = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(scanlines.size()) + " +X " +
                       std::to_string(width) + "\n";
    for (const std::vector<std::uint8_t>& scanline : scanlines)
        file.append(scanline.begin(), scanline.end());
    return file;
}

// A picture whose rows, top first, are the given RGBE pixels decoded (each byte times 2^(e - 136)).
FreeImagePtr RgbePicture(const std::vector<std::vector<std::array<int, 4>>>& rows)
{
    const int height = static_cast<int>(rows.size());
    return MakeFloatImage(static_cast<int>(rows[0].size()), height, [&](int x, int y) {
        const std::array<int, 4>& p = rows[static_cast<size_t>(height - 1 - y)][static_cast<size_t>(x)];
        const float f = std::ldexp(1.0f, p[3] - 136);
        return FloatPixel{p[0] * f, p[1] * f, p[2] * f};
    });
}

// Each channel within `absolute` plus `share` of the pixel's largest channel in `expected`.
::testing::AssertionResult NearPixels(FIBITMAP* image, FIBITMAP* expected, float absolute, float share = 0.0f)
{
    if (!image || FreeImage_GetWidth(image) != FreeImage_GetWidth(expected) ||
        FreeImage_GetHeight(image) != FreeImage_GetHeight(expected))
        return ::testing::AssertionFailure() << "no image of the expected size";
    for (int y = 0; y < static_cast<int>(FreeImage_GetHeight(image)); ++y)
        for (int x = 0; x < static_cast<int>(FreeImage_GetWidth(image)); ++x)
        {
            const FloatPixel a = GetFloatPixel(image, x, y), b = GetFloatPixel(expected, x, y);
            const float tolerance = absolute + share * std::max({b.r, b.g, b.b});
            if (std::fabs(a.r - b.r) > tolerance || std::fabs(a.g - b.g) > tolerance ||
                std::fabs(a.b - b.b) > tolerance)
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << ": " << a.r << " " << a.g << " "
                                                     << a.b << " instead of " << b.r << " " << b.g << " " << b.b;
        }
    return ::testing::AssertionSuccess();
}

struct RadianceCase
{
    const char* name;
    std::string bytes;
    FreeImagePtr expected;  // none: refused
    const char* reason;     // a part of the refusal
};

}  // namespace

// Files other writers make, each read through the loader to its pixels, or refused with what is true of it; the
// check at a set's open agrees with the reader.
TEST(HdrCodec, FilesOfOtherWritersGiveTheirPixelsOrATrueReason)
{
    const std::uint8_t a[4] = {200, 100, 50, 130}, b[4] = {128, 255, 7, 120};
    const auto repeat = [](int n) { return std::vector<std::uint8_t>{1, 1, 1, static_cast<std::uint8_t>(n)}; };
    const auto join = [](std::initializer_list<std::vector<std::uint8_t>> parts) {
        std::vector<std::uint8_t> all;
        for (const auto& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    const std::vector<std::uint8_t> pa(a, a + 4), pb(b, b + 4);
    const std::array<int, 4> A = {200, 100, 50, 130}, B = {128, 255, 7, 120};
    // 300 pixels: one, then 43 + (1 << 8) repeats; and b, 3 repeats of it, a, b.
    const std::vector<std::uint8_t> long1 = join({pa, repeat(43), repeat(1)});
    std::vector<std::array<int, 4>> longRow(300, A);
    std::vector<std::array<int, 4>> longRowThenB = longRow;
    longRowThenB.push_back(B);
    FreeImagePtr colours = ColourFixture(40, 3);
    FreeImagePtr coloursRead;
    ASSERT_EQ(DecodeHdr(RadianceFile(colours.get(), "32-bit_rle_rgbe"), coloursRead).plan, FileReading::Plan::Decoded);
    const std::vector<std::uint8_t> zeroMarks = join({pa, repeat(0), repeat(0), repeat(0), repeat(0)});
    std::vector<std::uint8_t> markChain = pa;
    for (int i = 0; i < 1000; ++i)
        markChain.insert(markChain.end(), {1, 1, 1, 0});

    RadianceCase cases[] = {
        // An RGBE file's PRIMARIES change nothing.
        {"rgbe-rec2020.hdr", RadianceFile(colours.get(), "32-bit_rle_rgbe", std::string(kRec2020Primaries) + "\n"),
         CopyImage(coloursRead.get()), ""},
        {"old-coding.hdr", OldCodingFile(300, {long1, long1}), RgbePicture({longRow, longRow}), ""},
        {"old-coding-mixed.hdr", OldCodingFile(6, {join({pb, repeat(3), pa, pb}), join({pa, pa, pb, repeat(2), pa})}),
         RgbePicture({{B, B, B, B, A, B}, {A, A, B, B, B, A}}), ""},
        {"old-coding-no-pixel-before.hdr", OldCodingFile(4, {join({repeat(1), pa, pa, pa})}), nullptr, "damaged"},
        {"old-coding-past-the-end.hdr", OldCodingFile(4, {join({pa, repeat(4)})}), nullptr, "damaged"},
        // Four marks in a row, the last two of no count, are 43 + (1 << 8) repeats still.
        {"old-coding-four-marks.hdr", OldCodingFile(301, {join({long1, repeat(0), repeat(0), pb}), join({long1, pb})}),
         RgbePicture({longRowThenB, longRowThenB}), ""},
        // A fifth mark in a row could only repeat nothing or run past the end: a chain of them is damage, however
        // long, and is not followed to its end.
        {"old-coding-five-marks.hdr", OldCodingFile(4, {join({zeroMarks, repeat(0), pa, pa, pa})}), nullptr,
         "damaged"},
        {"old-coding-mark-chain.hdr", OldCodingFile(4, {join({markChain, pa, pa, pa})}), nullptr, "damaged"},
        {"old-coding-cut.hdr", OldCodingFile(300, {long1, join({pa, repeat(43)})}), nullptr, "incomplete"},
        {"wide.hdr", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 70000\n" + std::string(4 * 70000, '\0'), nullptr,
         "it is 70000 x 1 pixels, and this program opens no picture with a side longer than 65536 pixels"},
        {"many.hdr", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 20000 +X 20000\n" + std::string(64, '\0'), nullptr,
         "it is 20000 x 20000 = 400000000 pixels, more than the 268435456 (16384 x 16384) this program opens"},
    };
    TempFolder folder;
    for (RadianceCase& c : cases)
    {
        const wxString path = folder.File(c.name);
        WriteFileBytes(path, c.bytes);
        wxString failure;
        FreeImagePtr image = LoadImageFile(path, &failure);
        if (c.expected)
        {
            EXPECT_TRUE(NearPixels(image.get(), c.expected.get(), 2e-3f)) << c.name << ": " << failure;
            EXPECT_EQ(ImageHeaderProblem(path), "") << c.name;
            continue;
        }
        EXPECT_FALSE(image) << c.name;
        EXPECT_TRUE(failure.Contains(c.name) && failure.Contains(c.reason)) << c.name << ": " << failure;
    }
}

namespace {

// The format's standard RGB: red, green, blue and its equal-energy white as x, y chromaticities.
constexpr double kStandardRgb[8] = {0.640, 0.330, 0.290, 0.600, 0.150, 0.060, 1.0 / 3.0, 1.0 / 3.0};

double Determinant(const double m[9])
{
    return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
           m[2] * (m[3] * m[7] - m[4] * m[6]);
}

// The matrix by rows from that RGB to CIE XYZ, the way the format defines its XYZE: column i is primary i's XYZ
// at the luminance for which the three add up to the white of luminance 1 (solved by Cramer's rule).
std::array<double, 9> StandardRgbToXyz()
{
    const double* c = kStandardRgb;
    double primaries[9];
    for (int i = 0; i < 3; ++i)
    {
        primaries[i] = c[2 * i] / c[2 * i + 1];
        primaries[3 + i] = 1.0;
        primaries[6 + i] = (1.0 - c[2 * i] - c[2 * i + 1]) / c[2 * i + 1];
    }
    const double white[3] = {c[6] / c[7], 1.0, (1.0 - c[6] - c[7]) / c[7]};
    std::array<double, 9> toXyz{};
    for (int i = 0; i < 3; ++i)
    {
        double replaced[9];
        std::copy(primaries, primaries + 9, replaced);
        for (int row = 0; row < 3; ++row)
            replaced[3 * row + i] = white[row];
        const double luminance = Determinant(replaced) / Determinant(primaries);
        for (int row = 0; row < 3; ++row)
            toXyz[static_cast<size_t>(3 * row + i)] = primaries[3 * row + i] * luminance;
    }
    return toXyz;
}

// The picture's pixels times the matrix.
FreeImagePtr TimesMatrix(FIBITMAP* picture, const std::array<double, 9>& m)
{
    return MakeFloatImage(static_cast<int>(FreeImage_GetWidth(picture)), static_cast<int>(FreeImage_GetHeight(picture)),
                          [&](int x, int y) {
                              const FloatPixel p = GetFloatPixel(picture, x, y);
                              return FloatPixel{static_cast<float>(m[0] * p.r + m[1] * p.g + m[2] * p.b),
                                                static_cast<float>(m[3] * p.r + m[4] * p.g + m[5] * p.b),
                                                static_cast<float>(m[6] * p.r + m[7] * p.g + m[8] * p.b)};
                          });
}

// Saturated and mixed colours of the standard RGB over many magnitudes.
FreeImagePtr RgbFixture(int width, int height)
{
    const FloatPixel colours[] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f},     {0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 0.0f},
                                  {0.2f, 0.5f, 0.9f}, {0.8f, 0.45f, 0.125f}, {1.0f, 1.0f, 1.0f}, {0.05f, 0.9f, 0.6f}};
    return MakeFloatImage(width, height, [&](int x, int y) {
        const FloatPixel c = colours[static_cast<size_t>(x + 3 * y) % 8];
        const float scale = std::ldexp(1.0f, (x + y) % 13 - 6);
        return FloatPixel{c.r * scale, c.g * scale, c.b * scale};
    });
}

}  // namespace

// XYZE pixels are the format's XYZ, whose white is the equal-energy one: X = Y = Z reads as grey of that level,
// and a picture stored as XYZE by the format's definition reads as the RGB it was, flat or run-length coded.
TEST(HdrCodec, XyzePixelsReadAsTheFormatsOwnRgb)
{
    const std::array<double, 9> toXyz = StandardRgbToXyz();
    for (const int width : {5, 40})  // flat and run-length coded
    {
        SCOPED_TRACE(testing::Message() << width << " pixels wide");
        const FreeImagePtr grey = MakeFloatImage(width, 3, [](int x, int) {
            const float level = std::ldexp(1.0f, x % 7 - 3);
            return FloatPixel{level, level, level};
        });
        FreeImagePtr greyRead;
        ASSERT_EQ(DecodeHdr(RadianceFile(grey.get(), "32-bit_rle_xyze"), greyRead).plan, FileReading::Plan::Decoded);
        EXPECT_TRUE(NearPixels(greyRead.get(), grey.get(), 0.0f, 1e-4f));

        // The RGBE picture as it reads, and its twin: those values turned into XYZ and stored as XYZE.
        FreeImagePtr rgbRead, twinRead;
        ASSERT_EQ(DecodeHdr(RadianceFile(RgbFixture(width, 9).get(), "32-bit_rle_rgbe"), rgbRead).plan,
                  FileReading::Plan::Decoded);
        const FreeImagePtr twin = TimesMatrix(rgbRead.get(), toXyz);
        ASSERT_EQ(DecodeHdr(RadianceFile(twin.get(), "32-bit_rle_xyze"), twinRead).plan, FileReading::Plan::Decoded);
        // Each XYZ channel is stored to 1/128 of the largest or better, and the way back to RGB multiplies that error
        // by the size of the inverse matrix's rows: about one percent of the pixel at most.
        EXPECT_TRUE(NearPixels(twinRead.get(), rgbRead.get(), 0.0f, 0.02f));
    }
}

// A PRIMARIES line names the RGB a file was meant in; the XYZ of an XYZE file is what it is, so the pixels read the
// same whatever the line says, even when it names nothing usable.
TEST(HdrCodec, APrimariesLineDoesNotChangeWhatXyzeReadsAs)
{
    const FreeImagePtr picture = RgbFixture(40, 5);
    FreeImagePtr plain;
    ASSERT_EQ(DecodeHdr(RadianceFile(picture.get(), "32-bit_rle_xyze"), plain).plan, FileReading::Plan::Decoded);
    for (const std::string& primaries : {std::string(kRec2020Primaries), std::string("PRIMARIES= 0 0 0 0 0 0 0 0"),
                                        std::string("PRIMARIES= 0.64 0.33 0.3")})
    {
        FreeImagePtr named;
        ASSERT_EQ(DecodeHdr(RadianceFile(picture.get(), "32-bit_rle_xyze", primaries + "\n"), named).plan,
                  FileReading::Plan::Decoded)
            << primaries;
        EXPECT_TRUE(SamePixels(named.get(), plain.get())) << primaries;
    }
}

namespace {

// The Radiance file of `picture` with `lines` added to its header after the FORMAT line.
std::string WithHeaderLines(FIBITMAP* picture, const std::string& lines)
{
    return RadianceFile(picture, "32-bit_rle_rgbe", lines);
}

// Every row HdrRows gives of the file at `path`, as a picture, or none when it does not open it.
FreeImagePtr ReadByRows(const wxString& path)
{
    HdrRows rows;
    if (!rows.Open(path))
        return nullptr;
    FreeImagePtr image = MakeFloatImage(rows.Width(), rows.Height(), [](int, int) { return FloatPixel{}; });
    for (int fromTop = 0; fromTop < rows.Height(); ++fromTop)
        rows.ReadRow(fromTop, reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(image.get(), rows.Height() - 1 - fromTop)));
    return image;
}

}  // namespace

// Header lines of any length are read, by the whole decode, the row reader and the check at a set's open alike,
// as long as the whole header keeps to 256 KiB (the empty line that ends it included).
TEST(HdrCodec, HeaderLinesOfAnyLengthAreRead)
{
    const FreeImagePtr picture = HdrFixture(64, 9);
    FreeImagePtr plain;
    ASSERT_EQ(DecodeHdr(RadianceFile(picture.get(), "32-bit_rle_rgbe"), plain).plan, FileReading::Plan::Decoded);
    const std::string view = "VIEW= -vtv -vp 1 2 3 -vd 0 1 0 -vu 0 0 1";
    const std::string plainHeader = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\nGAMMA=1\nEXPOSURE=1\n\n";
    const size_t limit = 256 * 1024;
    const struct
    {
        const char* name;
        std::string lines;
    } cases[] = {
        {"view.hdr", view + std::string(5005 - view.size(), ' ') + "\n"},
        {"comment.hdr", "#" + std::string(5001, 'c') + "\n"},
        {"long-line.hdr", "#" + std::string(200000, 'c') + "\n"},
        {"many-lines.hdr", [] {
             std::string lines;
             for (int i = 0; i < 3000; ++i)
                 lines += "combine -s 0.5 picture" + std::to_string(i) + ".hdr\n";
             return lines;
         }()},
        // The header exactly as long as the bound.
        {"at-the-bound.hdr", "#" + std::string(limit - plainHeader.size() - 2, 'c') + "\n"},
    };
    TempFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string file = WithHeaderLines(picture.get(), c.lines);
        FreeImagePtr decoded;
        const FileReading reading = DecodeHdr(file, decoded);
        ASSERT_EQ(reading.plan, FileReading::Plan::Decoded) << reading.reason;
        EXPECT_TRUE(SamePixels(decoded.get(), plain.get()));
        const wxString path = folder.File(c.name);
        WriteFileBytes(path, file);
        EXPECT_EQ(ImageHeaderProblem(path), "");
        wxString failure;
        EXPECT_TRUE(SamePixels(LoadImageFile(path, &failure).get(), plain.get())) << failure;
        EXPECT_TRUE(SamePixels(ReadByRows(path).get(), plain.get()));
    }
}

// A header past the bound, in one line or in many, is refused naming the bound, and read no further: the row
// reader does not open it either.
TEST(HdrCodec, AHeaderPastItsBoundIsRefusedNamingIt)
{
    const FreeImagePtr picture = HdrFixture(64, 9);
    const std::string plainHeader = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\nGAMMA=1\nEXPOSURE=1\n\n";
    const size_t limit = 256 * 1024;
    std::string manyLines;
    while (manyLines.size() <= limit)
        manyLines += "# a history line of some length, written by one program after another\n";
    const struct
    {
        const char* name;
        std::string file;
    } cases[] = {
        {"one-line.hdr", WithHeaderLines(picture.get(), "#" + std::string(300000, 'c') + "\n")},
        {"many-lines.hdr", WithHeaderLines(picture.get(), manyLines)},
        {"past-the-bound.hdr", WithHeaderLines(picture.get(), "#" + std::string(limit - plainHeader.size() - 1, 'c') + "\n")},
        {"never-ending.hdr", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n" + std::string(3 * limit, 'c')},
    };
    const std::string reason = "its header is longer than 262144 bytes";
    TempFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FreeImagePtr decoded;
        const FileReading reading = DecodeHdr(c.file, decoded);
        EXPECT_EQ(reading.plan, FileReading::Plan::Refused);
        EXPECT_TRUE(reading.reason.Contains(reason)) << reading.reason;
        const wxString path = folder.File(c.name);
        WriteFileBytes(path, c.file);
        EXPECT_TRUE(ImageHeaderProblem(path).Contains(reason)) << ImageHeaderProblem(path);
        wxString failure;
        EXPECT_FALSE(LoadImageFile(path, &failure));
        EXPECT_TRUE(failure.Contains(c.name) && failure.Contains(reason)) << failure;
        EXPECT_FALSE(ReadByRows(path));
    }
    // A large file behind a refused header is not read into memory before the refusal: its header is judged first.
    {
        const wxString path = folder.File("huge-behind-a-long-header.hdr");
        WriteFileBytes(path, cases[0].file);
        ASSERT_EQ(::truncate(path.utf8_str(), 1LL << 30), 0);  // sparse: a gigabyte of zeros after the header
        if (ResetResidentPeak())
        {
            const long long before = ResidentPeak();
            wxString failure;
            EXPECT_FALSE(LoadImageFile(path, &failure));
            EXPECT_TRUE(failure.Contains(reason)) << failure;
            EXPECT_LT(ResidentPeak() - before, 64LL << 20) << "the file was read whole before its header was judged";
        }
    }
    // A header cut short well within the bound is still an incomplete file.
    FreeImagePtr decoded;
    EXPECT_EQ(DecodeHdr("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n#" + std::string(6000, 'c'), decoded).reason,
              IncompleteReason());
}
