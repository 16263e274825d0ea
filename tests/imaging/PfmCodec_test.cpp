// The parallel float map reader against the image library's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <utility>
#include <vector>
#include <cstring>
#include <string>

#include "imaging/ImageFile.h"
#include "imaging/FileReading.h"
#include "imaging/PfmCodec.h"
#include "platform/ParallelRows.h"
#include "support/TestSupport.h"

namespace {

// Samples as random bit patterns, so NaNs, infinities, negatives and subnormals all come through, in the byte
// order the scale names.
std::string PfmBytes(const std::string& header, int width, int height, int channels, bool bigEndian,
                     unsigned seed)
{
    std::string bytes = header;
    for (long long i = 0; i < static_cast<long long>(width) * height * channels; ++i)
    {
        seed = seed * 1103515245u + 12345u;
        const unsigned word = seed ^ (seed >> 13) * 2654435761u;
        for (int b = 0; b < 4; ++b)
            bytes += static_cast<char>(word >> (bigEndian ? 24 - 8 * b : 8 * b));
    }
    return bytes;
}

FreeImagePtr LibraryLoad(const wxString& path)
{
    return FreeImagePtr(FreeImage_Load(FIF_PFM, path.utf8_str(), 0));
}

// Same type, size and bits, row for row.
void ExpectSameBits(FIBITMAP* expected, FIBITMAP* got, const std::string& what)
{
    ASSERT_TRUE(expected) << what;
    ASSERT_TRUE(got) << what;
    ASSERT_EQ(FreeImage_GetImageType(got), FreeImage_GetImageType(expected)) << what;
    ASSERT_EQ(FreeImage_GetWidth(got), FreeImage_GetWidth(expected)) << what;
    ASSERT_EQ(FreeImage_GetHeight(got), FreeImage_GetHeight(expected)) << what;
    const unsigned rowBytes = FreeImage_GetWidth(got) * FreeImage_GetBPP(got) / 8;
    for (unsigned y = 0; y < FreeImage_GetHeight(got); ++y)
        ASSERT_EQ(std::memcmp(FreeImage_GetScanLine(got, static_cast<int>(y)),
                              FreeImage_GetScanLine(expected, static_cast<int>(y)), rowBytes),
                  0)
            << what << ", row " << y;
}

std::string Header(const char* layout, char kind, int width, int height, const char* scale)
{
    char text[128];
    std::snprintf(text, sizeof text, layout, kind, width, height, scale);
    return text;
}

}  // namespace

// Colour and grey, both byte orders, scales of any size, and header layouts the plain reader takes or hands to
// the library: every file reads as the library reads it, top row first, and the same for 1 and 8 threads.
TEST(PfmCodec, ReadsEveryFileAsTheLibraryDoes)
{
    TempFolder folder;
    const char* layouts[] = {"P%c\n%d %d\n%s\n", "P%c %d %d %s\n", "P%c\n%d\n%d\n  %s trailing words\n",
                             "P%c\n# a comment the library skips\n%d %d\n%s\n"};
    const struct
    {
        const char* scale;
        bool bigEndian;
    } scales[] = {{"-1.000000", false}, {"1.0", true}, {"-4.5", false}, {"0.25", true}};
    const struct
    {
        int width, height;
    } shapes[] = {{1, 1}, {7, 3}, {33, 17}, {5, 40}};
    unsigned seed = 1;
    for (const char* layout : layouts)
        for (const auto& scale : scales)
            for (const auto& shape : shapes)
                for (const char kind : {'F', 'f'})
                {
                    const int channels = kind == 'F' ? 3 : 1;
                    const std::string what = Header(layout, kind, shape.width, shape.height, scale.scale);
                    const wxString path = folder.File("map.pfm");
                    WriteFileBytes(path, PfmBytes(what, shape.width, shape.height, channels, scale.bigEndian, ++seed));
                    FreeImagePtr library = LibraryLoad(path);
                    ASSERT_TRUE(library) << what << ": the library does not read the fixture";
                    FreeImagePtr libraryRgb = ConvertToFloatRgb(library.get());
                    for (const int threads : {1, 8})
                    {
                        SetParallelThreadCount(threads);
                        wxString failure;
                        ExpectSameBits(library.get(), LoadImageFile(path, &failure).get(), what + " as decoded");
                        ExpectSameBits(libraryRgb.get(), LoadFloatImage(path, &failure).get(), what + " as float RGB");
                        EXPECT_TRUE(failure.empty()) << what << ": " << failure;
                    }
                    SetParallelThreadCount(0);
                }
}

// The plain layout goes through the parallel reader itself (the rest goes to the library).
TEST(PfmCodec, PlainHeadersAreReadInParallel)
{
    TempFolder folder;
    const wxString path = folder.File("plain.pfm");
    WriteFileBytes(path, PfmBytes("PF\n3 2\n-1.0\n", 3, 2, 3, false, 7));
    FILE* stream = std::fopen(path.utf8_str(), "rb");
    ASSERT_TRUE(stream);
    FreeImagePtr image;
    EXPECT_EQ(ReadPfmFile(stream, PfmGrey::AsFloat, image, nullptr).plan, FileReading::Plan::Decoded);
    std::fclose(stream);
    ExpectSameBits(LibraryLoad(path).get(), image.get(), "plain");
}

// Comment lines in the header, as some writers put their name there, do not send the file to the library's
// single-threaded reader: the pixels are those of the same file with a plain header.
TEST(PfmCodec, HeaderCommentsAreReadInParallel)
{
    TempFolder folder;
    for (const char* header : {"PF\n# written by a converter\n3 2\n-1.0\n", "PF\n3\n# height\n2\n# scale\n-1.0\n",
                               "Pf\n#\n#two\n3 2\n1.0\n"})
    {
        const bool grey = header[1] == 'f';
        const wxString plain = folder.File("plain.pfm");
        // A positive scale: big endian.
        WriteFileBytes(plain, PfmBytes(grey ? "Pf\n3 2\n1.0\n" : "PF\n3 2\n-1.0\n", 3, 2, grey ? 1 : 3, grey, 7));
        const wxString path = folder.File("commented.pfm");
        WriteFileBytes(path, PfmBytes(header, 3, 2, grey ? 1 : 3, grey, 7));
        FILE* stream = std::fopen(path.utf8_str(), "rb");
        ASSERT_TRUE(stream);
        FreeImagePtr image;
        EXPECT_EQ(ReadPfmFile(stream, PfmGrey::AsFloat, image, nullptr).plan, FileReading::Plan::Decoded) << header;
        std::fclose(stream);
        ExpectSameBits(LibraryLoad(plain).get(), image.get(), header);
    }
}

// A reader's caller may work on each block of rows while it is in the cache: every block of ParallelRows is told
// exactly once, also when the rows are read in chunks for a progress bar, and when it is told its rows hold their
// final pixels. On one thread the chunks of 1700 rows are 34 rows each, not whole blocks, unless they are made so.
TEST(PfmCodec, EachBlockOfRowsIsToldOnceWhenItIsFilled)
{
    struct Silent : ProgressSink
    {
        void Begin() override {}
        void Progress(double) override {}
        void End() override {}
    } silent;
    TempFolder folder;
    const int width = 3, height = 1700;
    const wxString path = folder.File("rows.pfm");
    WriteFileBytes(path, PfmBytes("PF\n3 1700\n1.0\n", width, height, 3, true, 11));
    const FreeImagePtr library = LibraryLoad(path);
    ASSERT_TRUE(library);
    const unsigned rowBytes = width * 12;
    for (ProgressSink* progress : {static_cast<ProgressSink*>(nullptr), static_cast<ProgressSink*>(&silent)})
        for (const int threads : {1, 3, 8})
        {
            SetParallelThreadCount(threads);
            std::mutex lock;
            std::vector<std::pair<int, int>> told;
            int wrongRows = 0;
            const RowsFilled filled = [&](FIBITMAP* image, int first, int end) {
                std::lock_guard<std::mutex> hold(lock);
                told.emplace_back(first, end);
                for (int y = first; y < end; ++y)
                    wrongRows += std::memcmp(FreeImage_GetScanLine(image, height - 1 - y),
                                             FreeImage_GetScanLine(library.get(), height - 1 - y), rowBytes) != 0;
            };
            FILE* stream = std::fopen(path.utf8_str(), "rb");
            ASSERT_TRUE(stream);
            FreeImagePtr image;
            EXPECT_EQ(ReadPfmFile(stream, PfmGrey::AsFloat, image, progress, filled).plan,
                      FileReading::Plan::Decoded);
            std::fclose(stream);
            std::sort(told.begin(), told.end());
            std::vector<std::pair<int, int>> blocks;
            ParallelRows(height, [&](int first, int end) {
                std::lock_guard<std::mutex> hold(lock);
                blocks.emplace_back(first, end);
            });
            std::sort(blocks.begin(), blocks.end());
            EXPECT_EQ(told, blocks) << threads << " threads, progress " << (progress != nullptr);
            EXPECT_EQ(wrongRows, 0) << threads << " threads";
        }
    SetParallelThreadCount(0);
}

// Damaged headers, sizes and pixels cut short are refused quickly, with the file named and the reason given.
TEST(PfmCodec, DamagedFilesAreRefusedWithTheirReason)
{
    TempFolder folder;
    const std::string full = PfmBytes("PF\n64 32\n-1.0\n", 64, 32, 3, false, 3);
    const struct
    {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"one-byte-short.pfm", full.substr(0, full.size() - 1), "incomplete"},
        {"header-only.pfm", "PF\n64 32\n-1.0\n", "incomplete"},
        {"grey-cut.pfm", PfmBytes("Pf\n64 32\n1.0\n", 64, 31, 1, true, 4), "incomplete"},
        {"cut-in-size.pfm", "PF\n64", "damaged"},
        {"no-scale.pfm", "PF\n64 32\n", "damaged"},
        {"scale-not-a-number.pfm", "PF\n2 2\nabc\n" + std::string(48, '\0'), "damaged"},
        {"zero-width.pfm", "PF\n0 32\n-1.0\n" + std::string(64, '\0'), "damaged"},
        {"crlf.pfm", "PF\r\n2 2\r\n-1.0\r\n" + std::string(48, '\0'), "damaged"},
        {"tall.pfm", "Pf\n8192 65536\n-1.0\n" + std::string(64, '\0'), "pixels, more than"},
        {"enormous.pfm", "PF\n100000 100000\n-1.0\n" + std::string(64, '\0'), "a side longer than 65536"},
    };
    for (const auto& c : cases)
    {
        const wxString path = folder.File(c.name);
        WriteFileBytes(path, c.bytes);
        ASSERT_EQ(DetectImageFileType(path), FIF_PFM) << c.name << ": the fixture is not recognised";
        for (const bool rgb : {false, true})
        {
            wxString failure;
            const auto start = std::chrono::steady_clock::now();
            EXPECT_FALSE(rgb ? LoadFloatImage(path, &failure) : LoadImageFile(path, &failure)) << c.name;
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.name;
            EXPECT_TRUE(failure.Contains(path)) << failure;
            EXPECT_TRUE(failure.Contains(c.reason)) << c.name << ": " << failure;
        }
    }
}
