#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <thread>

#include "fuzz/TiffSamples.h"
#include "geo/KmlReader.h"
#include "imaging/ExrCodec.h"
#include "imaging/ImageFile.h"
#include "imaging/PanoramaTestSupport.h"
#include "platform/ParallelRows.h"
#include "platform/SafeFile.h"
#include "support/OtherUser.h"
#include "support/RefusedWorkers.h"
#include "support/TestSupport.h"
#include "support/UnderSanitizer.h"

namespace {

// A smooth gradient in 0..1 with a distinct value in every channel, so swapped channels or flipped rows show.
// Smooth enough that JPEG keeps it close; odd sizes catch row-padding mistakes.
FreeImagePtr GradientImage(int width = 17, int height = 13)
{
    return MakeFloatImage(width, height, [&](int x, int y) {
        return FloatPixel{static_cast<float>(x) / static_cast<float>(width),
                          static_cast<float>(y) / static_cast<float>(height), 0.3f + 0.01f * static_cast<float>(x + y)};
    });
}

FreeImagePtr ByteImage(unsigned bpp)
{
    FreeImagePtr image(FreeImage_Allocate(16, 16, static_cast<int>(bpp)));
    for (int y = 0; y < 16; ++y)
    {
        BYTE* p = FreeImage_GetScanLine(image.get(), y);
        for (int x = 0; x < 16; ++x, p += bpp / 8)
        {
            p[FI_RGBA_RED] = static_cast<BYTE>(8 * x);
            p[FI_RGBA_GREEN] = static_cast<BYTE>(10 * y);
            p[FI_RGBA_BLUE] = 200;
            if (bpp == 32)
                p[FI_RGBA_ALPHA] = 0;  // a tone result before alpha was set: must not come out transparent
        }
    }
    return image;
}

FREE_IMAGE_FORMAT Fif(const char* name) { return FreeImage_GetFIFFromFormat(name); }

struct SaveCase
{
    const char* format;
    const char* extension;
};

const SaveCase kFormats[] = {{"jpeg", "jpg"}, {"png", "png"}, {"TARGA", "tga"}, {"tiff", "tiff"},
                             {"hdr", "hdr"},  {"EXR", "exr"}, {"pfm", "pfm"}};

bool IsFloatFormat(const char* name)
{
    const FREE_IMAGE_FORMAT f = Fif(name);
    return f == FIF_HDR || f == FIF_EXR || f == FIF_PFM;
}

// The PNG encoder stores an image whose alpha is all 255 as plain RGB, so an opaque 32-bit image comes back
// with 24 bits; every other format keeps the depth it was given.
unsigned AllowedDepth(FREE_IMAGE_FORMAT format, unsigned written)
{
    return format == FIF_PNG ? 24u : written;
}

class SaveMatrix : public ::testing::TestWithParam<SaveCase>
{
protected:
    TempFolder folder;

    FreeImagePtr SaveAndReload(FIBITMAP* image)
    {
        const wxString path = folder.File(wxString("out.") + GetParam().extension);
        wxString error;
        EXPECT_TRUE(SaveImage(image, path, Fif(GetParam().format), &error)) << error;
        FreeImagePtr loaded = LoadImageFile(path);
        EXPECT_TRUE(loaded) << "saved file does not load";
        return loaded;
    }
};

TEST_P(SaveMatrix, FloatImageKeepsItsValuesWithinTheFormatsPrecision)
{
    FreeImagePtr source = GradientImage();
    FreeImagePtr loaded = SaveAndReload(source.get());
    ASSERT_TRUE(loaded);
    ASSERT_EQ(FreeImage_GetWidth(loaded.get()), 17u);
    ASSERT_EQ(FreeImage_GetHeight(loaded.get()), 13u);
    const FREE_IMAGE_FORMAT format = Fif(GetParam().format);
    if (IsFloatFormat(GetParam().format))
    {
        ASSERT_EQ(FreeImage_GetImageType(loaded.get()), FIT_RGBF);
        const float tolerance = format == FIF_PFM ? 0.0f : format == FIF_EXR ? 1e-3f : 0.01f;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
            {
                const FloatPixel in = GetFloatPixel(source.get(), x, y);
                const FloatPixel out = GetFloatPixel(loaded.get(), x, y);
                EXPECT_NEAR(out.r, in.r, tolerance) << x << "," << y;
                EXPECT_NEAR(out.g, in.g, tolerance) << x << "," << y;
                EXPECT_NEAR(out.b, in.b, tolerance) << x << "," << y;
            }
        return;
    }
    ASSERT_EQ(FreeImage_GetImageType(loaded.get()), FIT_BITMAP);
    EXPECT_EQ(FreeImage_GetBPP(loaded.get()), AllowedDepth(format, format == FIF_JPEG ? 24u : 32u));
    // Lossless formats hold the straight operator's bytes exactly; JPEG's chroma subsampling blurs a tiny
    // picture, so only its average error is bounded.
    double jpegError = 0;
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 17; ++x)
        {
            const FloatPixel in = GetFloatPixel(source.get(), x, y);
            const BytePixel out = GetBytePixel(loaded.get(), x, y);
            const int expected[3] = {static_cast<int>(in.r * 255.0f), static_cast<int>(in.g * 255.0f),
                                     static_cast<int>(in.b * 255.0f)};
            const int got[3] = {out.r, out.g, out.b};
            for (int c = 0; c < 3; ++c)
            {
                if (format == FIF_JPEG)
                    jpegError += std::abs(got[c] - expected[c]);
                else
                    EXPECT_EQ(got[c], expected[c]) << x << "," << y << " channel " << c;
            }
            EXPECT_EQ(out.a, 255) << "saved pictures are opaque";
        }
    EXPECT_LT(jpegError / (13 * 17 * 3), 8.0);
}

TEST_P(SaveMatrix, ByteImagesKeepTheirDepthOrBecomeOpaqueOrFloat)
{
    for (unsigned bpp : {24u, 32u})
    {
        FreeImagePtr source = ByteImage(bpp);
        FreeImagePtr loaded = SaveAndReload(source.get());
        ASSERT_TRUE(loaded);
        const FREE_IMAGE_FORMAT format = Fif(GetParam().format);
        if (IsFloatFormat(GetParam().format))
        {
            ASSERT_EQ(FreeImage_GetImageType(loaded.get()), FIT_RGBF) << bpp;
            EXPECT_NEAR(GetFloatPixel(loaded.get(), 8, 7).r, 64.0f / 255.0f, 0.01f);
            EXPECT_NEAR(GetFloatPixel(loaded.get(), 8, 7).g, 70.0f / 255.0f, 0.01f);
            continue;
        }
        const unsigned expected = format == FIF_JPEG || bpp == 24 ? 24u : 32u;
        EXPECT_EQ(FreeImage_GetBPP(loaded.get()), AllowedDepth(format, expected)) << bpp;
        const BytePixel p = GetBytePixel(loaded.get(), 8, 7);
        const int tolerance = format == FIF_JPEG ? 12 : 0;
        EXPECT_NEAR(p.r, 64, tolerance);
        EXPECT_NEAR(p.g, 70, tolerance);
        EXPECT_NEAR(p.b, 200, tolerance);
        EXPECT_EQ(p.a, 255);
    }
}

// An encoder or a disk that fails must never be reported as a saved file, and the old file must survive.
TEST_P(SaveMatrix, AFailedWriteReturnsFalseAndKeepsTheOldFile)
{
    const wxString path = folder.File(wxString("keep.") + GetParam().extension);
    FreeImagePtr big = MakeFloatImage(256, 128, [](int x, int y) {
        return FloatPixel{std::sin(0.1f * static_cast<float>(x)), std::cos(0.07f * static_cast<float>(y)), 0.5f};
    });
    WriteFileBytes(path, "the old file");

    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    auto* previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &small);
    wxString error;
    const bool ok = SaveImage(big.get(), path, Fif(GetParam().format), &error);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(ok);
    EXPECT_TRUE(error.Contains("keep.")) << error;
    EXPECT_EQ(ReadFileBytes(path), "the old file");
    EXPECT_EQ(FolderContents(folder.Path()).size(), 1u) << "no temporary is left behind";
}

// A save of a large float image holds only a bounded buffer beside the image, never the whole encoded file.
TEST(SaveImage, AFloatSaveHoldsLittleBesideTheImage)
{
#ifdef TESSARO_UNDER_ASAN
    // The sanitizer keeps freed blocks resident in its quarantine instead of reusing them, so the peak would count
    // every chunk buffer the save ever held, not the few it holds at once.
    GTEST_SKIP() << "the address sanitizer's quarantine keeps freed memory resident";
#endif
    TempFolder folder;
    const int width = 4096, height = 2048;
    FreeImagePtr image = MakeFloatImage(width, height, [](int x, int y) {
        return FloatPixel{std::sin(0.01f * static_cast<float>(x)), 0.001f * static_cast<float>(y),
                          static_cast<float>((x * 31 + y * 17) % 97)};
    });
    const long long imageBytes = static_cast<long long>(width) * height * 12;
    // Each worker thread holds the compression library's buffers for one chunk (a few MiB at this width), a cost
    // that does not grow with the image; two threads keep it small beside this test's 96 MiB image, as eight are
    // beside a full-size panorama. The threads and their allocators are made once for the process, not per save.
    const ThreadCount twoThreads(2);
    ASSERT_TRUE(SaveImage(GradientImage(64, 32).get(), folder.File("warm.exr"), FIF_EXR));
    for (const FREE_IMAGE_FORMAT format : {FIF_EXR, FIF_HDR, FIF_PFM})
    {
        const wxString path = folder.File(wxString("big.") + FreeImage_GetFormatFromFIF(format));
        if (!ResetResidentPeak())
            GTEST_SKIP() << "this system keeps no resettable resident peak";
        const long long before = ResidentPeak();
        wxString error;
        ASSERT_TRUE(SaveImage(image.get(), path, format, &error)) << error;
        const long long grown = ResidentPeak() - before;
        EXPECT_LT(grown, imageBytes / 4) << FreeImage_GetFormatFromFIF(format) << ": " << grown / 1048576 << " MiB";
        EXPECT_TRUE(LoadImageFile(path)) << FreeImage_GetFormatFromFIF(format);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, SaveMatrix, ::testing::ValuesIn(kFormats),
                         [](const ::testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.extension); });

TEST(SaveImage, AMissingFolderReturnsFalse)
{
    TempFolder folder;
    FreeImagePtr image = GradientImage();
    wxString error;
    EXPECT_FALSE(SaveImage(image.get(), folder.File("missing/out.exr"), FIF_EXR, &error));
    EXPECT_TRUE(error.Contains("out.exr")) << error;
}

TEST(SaveImage, LeavesTheCallersImageUntouched)
{
    TempFolder folder;
    FreeImagePtr image = ByteImage(32);
    ASSERT_TRUE(SaveImage(image.get(), folder.File("a.png"), FIF_PNG));
    EXPECT_EQ(GetBytePixel(image.get(), 1, 1).a, 0);
}

TEST(FormatTables, NamesAndExtensions)
{
    EXPECT_EQ(LdrFormatExtension(2), "tga");
    EXPECT_EQ(LdrFormatExtension(3), "tiff");
    EXPECT_EQ(HdrFormatExtension(3), "");
    EXPECT_EQ(HdrFormatExtension(1), "exr");
    EXPECT_EQ(LdrFormatExtension(9), "");
    EXPECT_EQ(HdrFormatExtension(-1), "");
    EXPECT_STREQ(LdrFormatName(7), "jpeg");
    EXPECT_STREQ(HdrFormatName(3), "hdr");
    // Every table name must be one the library resolves.
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NE(Fif(LdrFormatName(i)), FIF_UNKNOWN) << LdrFormatName(i);
        EXPECT_NE(Fif(HdrFormatName(i)), FIF_UNKNOWN) << HdrFormatName(i);
    }
}

TEST(LoadImageFile, TypeComesFromTheContentsNotTheName)
{
    TempFolder folder;
    FreeImagePtr image = ByteImage(24);
    ASSERT_TRUE(SaveImage(image.get(), folder.File("really-a.png"), FIF_PNG));
    ASSERT_EQ(std::rename(folder.File("really-a.png").utf8_str(), folder.File("picture.jpg").utf8_str()), 0);
    EXPECT_EQ(DetectImageFileType(folder.File("picture.jpg")), FIF_PNG);
    FreeImagePtr loaded = LoadImageFile(folder.File("picture.jpg"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(GetBytePixel(loaded.get(), 5, 3).r, 40);
}

TEST(LoadImageFile, UnknownOrMissingFilesGiveNoImage)
{
    TempFolder folder;
    WriteFileBytes(folder.File("notes.exr"), "just some text, no picture");
    EXPECT_FALSE(LoadImageFile(folder.File("notes.exr")));
    EXPECT_FALSE(LoadImageFile(folder.File("missing.png")));
    EXPECT_FALSE(LoadFloatImage(folder.File("missing.png")));
    EXPECT_EQ(DetectImageFileType(folder.File("notes.exr")), FIF_UNKNOWN);
}

TEST(LoadImageFile, Utf8FileNames)
{
    TempFolder folder;
    const wxString path = folder.File(wxString::FromUTF8("Z\xc3\xbcrich \xe6\x97\xa5\xe6\x9c\xac.pfm"));
    FreeImagePtr image = GradientImage();
    ASSERT_TRUE(SaveImage(image.get(), path, FIF_PFM));
    FreeImagePtr loaded = LoadFloatImage(path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(GetFloatPixel(loaded.get(), 6, 4).b, GetFloatPixel(image.get(), 6, 4).b);
}

// Another program may swap a picture's name for a pipe between a look at the name and its opening. Every read
// (of a picture, a whole text file, a kml file) judges the file it opened, so it ends at once with the pipe as with the picture; none waits for a writer. Here
// the name goes back and forth between the two as fast as renames go, while the readers run; a read stuck on
// the pipe is set free (a writer opens and closes it) and counted.
TEST(LoadImageFile, ANameSwappedForAPipeIsNeverWaitedOn)
{
    TempFolder folder;
    FreeImagePtr image = ByteImage(24);
    const wxString path = folder.File("plate.png");
    ASSERT_TRUE(SaveImage(image.get(), path, FIF_PNG));
    const std::string name = path.utf8_string();
    const std::string picture = folder.File("picture").utf8_string();
    const std::string pipe = folder.File("pipe").utf8_string();
    const std::string staged = folder.File("staged").utf8_string();
    ASSERT_EQ(::link(name.c_str(), picture.c_str()), 0);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

    constexpr int kReads = 3000;
    std::atomic<int> reads{0};
    std::atomic<int> refused{0};
    std::atomic<int> loaded{0};
    std::thread reader([&] {
        for (int i = 0; i < kReads; ++i, ++reads)
        {
            wxString failure;
            switch (i % 5)
            {
            case 0:
                loaded += DetectImageFileType(path) == FIF_PNG;
                break;
            case 1:
                failure = ImageHeaderProblem(path);
                loaded += failure.empty();
                break;
            case 2:
                loaded += LoadImageFile(path, &failure) != nullptr;
                break;
            case 3:
            {
                // The reader of set files, settings and the collection scan.
                std::string bytes;
                const bool read = ReadWholeFile(path, bytes);
                loaded += read;
                refused += !read;
                break;
            }
            default:
                // A picture is no kml file: only that the read ends counts here.
                refused += ReadKmlFile(path).problem.Contains("cannot be opened");
                break;
            }
            refused += failure.Contains("not a regular file");
        }
    });
    int stuck = 0;
    auto lastRead = std::chrono::steady_clock::now();
    int lastCount = 0;
    bool swapping = true;
    while (reads < kReads)
    {
        if (swapping)
            for (const std::string* next : {&pipe, &picture})
                if (::link(next->c_str(), staged.c_str()) != 0 || ::rename(staged.c_str(), name.c_str()) != 0)
                    ADD_FAILURE() << "could not swap the name: " << std::strerror(errno);
        const auto now = std::chrono::steady_clock::now();
        if (reads != lastCount)
        {
            lastCount = reads;
            lastRead = now;
        }
        else if (now - lastRead > std::chrono::seconds(5))
        {
            // No read has ended for seconds: one waits on the pipe. The name stays the picture from now on.
            ++stuck;
            swapping = false;
            const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
            lastRead = now;
        }
        if (!swapping)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    reader.join();
    EXPECT_EQ(stuck, 0) << "a read waited on the pipe";
    EXPECT_GT(refused.load(), 0) << "no read met the pipe";
    EXPECT_GT(loaded.load(), 0) << "no read met the picture";
}

// A thread the system will not start for a decoder or a conversion that works on all cores, the first or one
// after others have started, makes the load fail with its reason, naming the file, as memory that runs out does.
TEST(LoadImageFile, AThreadThatCannotStartIsTheLoadsFailure)
{
    TempFolder folder;
    const FreeImagePtr floats = GradientImage(256, 128);
    const FreeImagePtr bytes(FreeImage_Allocate(256, 128, 24));
    ASSERT_TRUE(SaveImage(floats.get(), folder.File("map.pfm"), FIF_PFM));
    ASSERT_TRUE(SaveImage(bytes.get(), folder.File("photo.png"), FIF_PNG));
    SetParallelThreadCount(4);
    for (const int refusedFrom : {1, 2})
        for (const char* name : {"map.pfm", "photo.png"})
        {
            SCOPED_TRACE(std::string(name) + ", worker " + std::to_string(refusedFrom) + " refused");
            const wxString path = folder.File(name);
            const RefusedWorkers system(refusedFrom);
            wxString failure;
            FreeImagePtr loaded;
            EXPECT_NO_THROW(loaded = LoadFloatImage(path, &failure));
            EXPECT_FALSE(loaded);
            EXPECT_TRUE(failure.StartsWith("Could not load \"" + path + "\": the system would not start a thread"))
                << failure;
        }
    SetParallelThreadCount(0);
    EXPECT_TRUE(LoadFloatImage(folder.File("map.pfm")));
    EXPECT_TRUE(LoadFloatImage(folder.File("photo.png")));
}

TEST(LoadFloatImage, ConvertsBytesAndKeepsFloats)
{
    TempFolder folder;
    FreeImagePtr bytes = ByteImage(24);
    ASSERT_TRUE(SaveImage(bytes.get(), folder.File("b.png"), FIF_PNG));
    FreeImagePtr loaded = LoadFloatImage(folder.File("b.png"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(FreeImage_GetImageType(loaded.get()), FIT_RGBF);
    EXPECT_FLOAT_EQ(GetFloatPixel(loaded.get(), 0, 0).b, 200.0f / 255.0f);

    FreeImagePtr floats = GradientImage();
    FreeImagePtr converted;
    EXPECT_EQ(AsFloatRgb(floats.get(), converted), floats.get()) << "an RGBF image is used as it is";
    EXPECT_FALSE(converted);
}

// The EXR header's data window says how much to allocate; a damaged one must be refused before decoding.
TEST(LoadImageFile, ADamagedExrHeaderIsRefusedQuickly)
{
    TempFolder folder;
    FreeImagePtr image = GradientImage(16, 8);
    const wxString path = folder.File("sky.exr");
    ASSERT_TRUE(SaveImage(image.get(), path, FIF_EXR));
    std::string bytes = ReadFileBytes(path);
    const size_t window = bytes.find("dataWindow");
    ASSERT_NE(window, std::string::npos);
    // name, "box2i", size, then xMin yMin xMax yMax: make xMax enormous.
    const size_t xMax = window + std::string("dataWindow").size() + 1 + std::string("box2i").size() + 1 + 4 + 8;
    bytes[xMax + 3] = 0x7f;
    WriteFileBytes(path, bytes);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(LoadImageFile(path));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// Damaged files of every kind must end in an image or no image: never a hang, a crash or an abort.
TEST(LoadImageFile, SurvivesMutatedFiles)
{
    TempFolder folder;
    FreeImagePtr image = GradientImage(24, 12);
    const char* seed = std::getenv("TESSARO_MUTATION_SEED");  // other seeds for longer runs by hand
    std::mt19937 random(seed ? static_cast<unsigned>(std::atoi(seed)) : 1234u);
    const int rounds = seed ? 1000 : 100;
    for (const SaveCase& format : kFormats)
    {
        const wxString original = folder.File(wxString("o.") + format.extension);
        ASSERT_TRUE(SaveImage(image.get(), original, Fif(format.format)));
        const std::string bytes = ReadFileBytes(original);
        for (int round = 0; round < rounds; ++round)
        {
            std::string mutated = bytes;
            const int flips = 1 + static_cast<int>(random() % 8);
            const size_t span = std::min<size_t>(mutated.size(), 400);  // headers live at the front
            for (int i = 0; i < flips; ++i)
                mutated[random() % span] = static_cast<char>(random());
            const wxString path = folder.File(wxString("m.") + format.extension);
            WriteFileBytes(path, mutated);
            FreeImagePtr loaded = LoadImageFile(path);
            if (loaded)
            {
                EXPECT_LE(FreeImage_GetWidth(loaded.get()), static_cast<unsigned>(kMaxImageSide));
                EXPECT_LE(FreeImage_GetHeight(loaded.get()), static_cast<unsigned>(kMaxImageSide));
            }
        }
    }
}

// Float files whose pixels lie outside [0, 1]: a panorama with alpha, or a grey one, must keep its sun and its
// negative values through every conversion to float RGB.
const float kWideValues[] = {0.0f, 0.5f, 1.0f, 40000.0f, -3.0f};  // all exact in half floats too
constexpr int kWideCount = 5;

// An image of the given float type with kWideValues along the bottom row (red the value, green half, blue a
// quarter of it; grey types hold the value alone) and 0.25 everywhere else.
FreeImagePtr WideImage(FREE_IMAGE_TYPE type)
{
    FreeImagePtr image(FreeImage_AllocateT(type, kWideCount, 2));
    for (int y = 0; y < 2; ++y)
    {
        BYTE* row = FreeImage_GetScanLine(image.get(), y);
        for (int x = 0; x < kWideCount; ++x)
        {
            const float v = y == 0 ? kWideValues[x] : 0.25f;
            if (type == FIT_RGBAF)
                reinterpret_cast<FIRGBAF*>(row)[x] = FIRGBAF{v, v / 2, v / 4, 0.5f};
            else if (type == FIT_RGBF)
                reinterpret_cast<FIRGBF*>(row)[x] = FIRGBF{v, v / 2, v / 4};
            else if (type == FIT_FLOAT)
                reinterpret_cast<float*>(row)[x] = v;
            else
                reinterpret_cast<double*>(row)[x] = v;
        }
    }
    return image;
}

bool IsGrey(FREE_IMAGE_TYPE type) { return type == FIT_FLOAT || type == FIT_DOUBLE; }

void ExpectWideRow(FIBITMAP* floats, bool grey, float tolerance, bool negativeKept, const std::string& what)
{
    ASSERT_TRUE(floats) << what;
    ASSERT_EQ(FreeImage_GetImageType(floats), FIT_RGBF) << what;
    const auto* row = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(floats, 0));
    for (int x = 0; x < kWideCount; ++x)
    {
        float v = kWideValues[x];
        if (v < 0 && !negativeKept)
            v = 0;
        const float expected[3] = {v, grey ? v : v / 2, grey ? v : v / 4};
        const float got[3] = {row[x].red, row[x].green, row[x].blue};
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(got[c], expected[c], tolerance * std::max(1.0f, std::abs(expected[c])))
                << what << " pixel " << x << " channel " << c;
    }
}

struct WideFileCase
{
    const char* name;
    FREE_IMAGE_FORMAT format;
    FREE_IMAGE_TYPE type;
    int flags;
};

const WideFileCase kWideFiles[] = {
    {"rgba-half.exr", FIF_EXR, FIT_RGBAF, EXR_DEFAULT},
    {"rgba-float.exr", FIF_EXR, FIT_RGBAF, EXR_FLOAT},
    {"rgba-float.tiff", FIF_TIFF, FIT_RGBAF, TIFF_NONE},
    {"grey-float.exr", FIF_EXR, FIT_FLOAT, EXR_FLOAT},
    {"grey-float.tiff", FIF_TIFF, FIT_FLOAT, TIFF_NONE},
    {"grey.pfm", FIF_PFM, FIT_FLOAT, 0},
};

TEST(FloatRange, WideValuesSurviveLoadingAndEverySaveFormat)
{
    TempFolder folder;
    for (const WideFileCase& file : kWideFiles)
    {
        const wxString path = folder.File(file.name);
        FreeImagePtr source = WideImage(file.type);
        ASSERT_TRUE(FreeImage_Save(file.format, source.get(), path.utf8_str(), file.flags)) << file.name;
        const bool grey = IsGrey(file.type);

        FreeImagePtr loaded = LoadImageFile(path);
        ASSERT_TRUE(loaded) << file.name;
        ASSERT_EQ(FreeImage_GetImageType(loaded.get()), file.type) << file.name << ": the fixture is not what it claims";
        FreeImagePtr floats = LoadFloatImage(path);
        ExpectWideRow(floats.get(), grey, 0.0f, true, std::string(file.name) + " loaded");
        ExpectWideRow(FloatRgbCopy(loaded.get()).get(), grey, 0.0f, true, std::string(file.name) + " copied");
        FreeImagePtr holder;
        ExpectWideRow(AsFloatRgb(loaded.get(), holder), grey, 0.0f, true, std::string(file.name) + " viewed");

        // The loaded image (alpha or grey as read) saved to each float format and read back: HDR keeps about
        // 1% and no negative values, half-float EXR 0.1%, PFM everything.
        const struct
        {
            FREE_IMAGE_FORMAT format;
            const char* extension;
            float tolerance;
            bool negativeKept;
        } outputs[] = {{FIF_HDR, "hdr", 0.01f, false}, {FIF_EXR, "exr", 1e-3f, true}, {FIF_PFM, "pfm", 0.0f, true}};
        for (const auto& output : outputs)
        {
            const wxString saved = folder.File(wxString("out.") + output.extension);
            wxString error;
            ASSERT_TRUE(SaveImage(loaded.get(), saved, output.format, &error)) << error;
            FreeImagePtr back = LoadFloatImage(saved);
            ExpectWideRow(back.get(), grey, output.tolerance, output.negativeKept,
                          std::string(file.name) + " saved as " + output.extension);
        }
    }
}

TEST(FloatRange, ConversionKeepsEveryFloatTypeAndSpecialValue)
{
    for (FREE_IMAGE_TYPE type : {FIT_RGBAF, FIT_FLOAT, FIT_DOUBLE})
        ExpectWideRow(ConvertToFloatRgb(WideImage(type).get()).get(), IsGrey(type), 0.0f, true,
                      "type " + std::to_string(type));

    // NaN and infinities pass as they are, as an RGB float file's do; a double beyond the float range saturates.
    FreeImagePtr rgba(FreeImage_AllocateT(FIT_RGBAF, 3, 1));
    auto* pixel = reinterpret_cast<FIRGBAF*>(FreeImage_GetScanLine(rgba.get(), 0));
    const float inf = std::numeric_limits<float>::infinity();
    pixel[0] = FIRGBAF{std::nanf(""), inf, -inf, 1.0f};
    FreeImagePtr floats = ConvertToFloatRgb(rgba.get());
    const auto* out = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(floats.get(), 0));
    EXPECT_TRUE(std::isnan(out[0].red));
    EXPECT_EQ(out[0].green, inf);
    EXPECT_EQ(out[0].blue, -inf);

    FreeImagePtr doubles(FreeImage_AllocateT(FIT_DOUBLE, 1, 1));
    reinterpret_cast<double*>(FreeImage_GetScanLine(doubles.get(), 0))[0] = 1e300;
    floats = ConvertToFloatRgb(doubles.get());
    EXPECT_EQ(reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(floats.get(), 0))[0].red,
              std::numeric_limits<float>::max());

    // 16-bit images still map their full range onto [0, 1].
    FreeImagePtr sixteen(FreeImage_AllocateT(FIT_RGBA16, 1, 1));
    reinterpret_cast<FIRGBA16*>(FreeImage_GetScanLine(sixteen.get(), 0))[0] = FIRGBA16{65535, 32768, 0, 65535};
    floats = ConvertToFloatRgb(sixteen.get());
    ASSERT_TRUE(floats);
    EXPECT_FLOAT_EQ(reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(floats.get(), 0))[0].red, 1.0f);
}

TEST(FloatRange, ConversionIsTheSameForAnyThreadCount)
{
    FreeImagePtr rgba(FreeImage_AllocateT(FIT_RGBAF, 37, 61));
    for (int y = 0; y < 61; ++y)
    {
        auto* row = reinterpret_cast<FIRGBAF*>(FreeImage_GetScanLine(rgba.get(), y));
        for (int x = 0; x < 37; ++x)
            row[x] = FIRGBAF{static_cast<float>(x * 1000 + y), static_cast<float>(-y), 0.5f, 0.0f};
    }
    SetParallelThreadCount(1);
    FreeImagePtr one = ConvertToFloatRgb(rgba.get());
    SetParallelThreadCount(0);
    FreeImagePtr many = ConvertToFloatRgb(rgba.get());
    for (int y = 0; y < 61; ++y)
    {
        ASSERT_EQ(std::memcmp(FreeImage_GetScanLine(one.get(), y), FreeImage_GetScanLine(many.get(), y), 37 * 12), 0);
        EXPECT_EQ(reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(many.get(), y))[36].red, 36000.0f + y);
    }
}

TEST(Integration, RealPanoramaLoadsAndSavesInEveryFormat)
{
    const wxString city = "/usr/share/blender/datafiles/studiolights/world/city.exr";
    FreeImagePtr panorama = LoadFloatImage(city);
    if (!panorama)
        GTEST_SKIP() << "blender-data is not installed";
    EXPECT_EQ(FreeImage_GetWidth(panorama.get()), 1024u);
    EXPECT_EQ(FreeImage_GetHeight(panorama.get()), 512u);
    EXPECT_EQ(FreeImage_GetImageType(panorama.get()), FIT_RGBF);
    TempFolder folder;
    for (const SaveCase& format : kFormats)
    {
        const wxString path = folder.File(wxString("city.") + format.extension);
        ASSERT_TRUE(SaveImage(panorama.get(), path, Fif(format.format))) << format.format;
        FreeImagePtr loaded = LoadFloatImage(path);
        ASSERT_TRUE(loaded) << format.format;
        EXPECT_EQ(FreeImage_GetWidth(loaded.get()), 1024u) << format.format;
    }
}

}  // namespace

namespace {

std::string Big32(unsigned long value)
{
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

std::string Little16(unsigned value) { return {static_cast<char>(value), static_cast<char>(value >> 8)}; }
std::string Little32(unsigned long value) { return Little16(value & 0xffff) + Little16(value >> 16); }

unsigned long Crc32(const std::string& bytes)
{
    unsigned long crc = 0xffffffffUL;
    for (unsigned char byte : bytes)
    {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320UL & (0UL - (crc & 1)));
    }
    return crc ^ 0xffffffffUL;
}

std::string PngChunk(const std::string& name, const std::string& data)
{
    return Big32(data.size()) + name + data + Big32(Crc32(name + data));
}

// A PNG header and an empty data chunk: all a decoder needs to allocate the picture.
std::string PngHeader(unsigned long width, unsigned long height)
{
    return std::string("\x89PNG\r\n\x1a\n", 8) +
           PngChunk("IHDR", Big32(width) + Big32(height) + std::string("\x08\x06\x00\x00\x00", 5)) +
           PngChunk("IDAT", "") + PngChunk("IEND", "");
}

// A little-endian TIFF with one directory: size, 8-bit RGB, one strip.
std::string TiffHeader(unsigned long width, unsigned long height)
{
    struct Entry
    {
        unsigned tag, type;
        unsigned long count, value;
    };
    const Entry entries[] = {{256, 4, 1, width}, {257, 4, 1, height}, {258, 3, 1, 8}, {259, 3, 1, 1},
                             {262, 3, 1, 2},     {273, 4, 1, 8},      {277, 3, 1, 3}, {278, 4, 1, height},
                             {279, 4, 1, 1}};
    std::string bytes = std::string("II*\0", 4) + Little32(8) + Little16(9);
    for (const Entry& e : entries)
        bytes += Little16(e.tag) + Little16(e.type) + Little32(e.count) +
                 (e.type == 3 ? Little16(e.value) + Little16(0) : Little32(e.value));
    return bytes + Little32(0);
}

// A small EXR written by the library with its data window widened to the given size.
std::string ExrHeader(const TempFolder& folder, int width, int height)
{
    FreeImagePtr image = GradientImage(4, 4);
    const wxString path = folder.File("small.exr");
    EXPECT_TRUE(SaveImage(image.get(), path, FIF_EXR));
    std::string bytes = ReadFileBytes(path);
    for (const char* name : {"dataWindow", "displayWindow"})
    {
        const size_t at = bytes.find(name);
        EXPECT_NE(at, std::string::npos);
        const size_t box = at + std::strlen(name) + 1 + std::string("box2i").size() + 1 + 4;
        bytes.replace(box + 8, 8, Little32(static_cast<unsigned long>(width - 1)) +
                                      Little32(static_cast<unsigned long>(height - 1)));
    }
    return bytes;
}

struct HostileCase
{
    const char* name;
    std::string bytes;
};

}  // namespace

// Headers of a few bytes that declare enormous pictures are refused before anything is allocated, with a message
// naming the file and its size.
TEST(LoadLimits, OversizedHeadersAreRefusedBeforeDecoding)
{
    TempFolder folder;
    const HostileCase cases[] = {
        {"tall.hdr", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 65536 +X 8192\n" + std::string(64, '\x02')},
        {"wide.png", PngHeader(65536, 8192)},
        {"wide.tif", TiffHeader(65536, 8192)},
        {"wide.pfm", "PF\n65536 8192\n-1.0\n" + std::string(64, '\0')},
        {"wide.exr", ExrHeader(folder, 32768, 16384)},
        {"wide.gif", "GIF89a" + Little16(65535) + Little16(65535) + std::string("\0\0\0,\0\0\0\0\1\0\1\0\0\2\2D\1\0;", 19)},
        // Start, a quantisation table, a frame of 65000 x 65000 (the largest the JPEG library reads is 65500),
        // the scan header and the end.
        {"wide.jpg", std::string("\xff\xd8\xff\xdb\x00\x43\x00", 7) + std::string(64, '\x01') +
                         std::string("\xff\xc0\x00\x11\x08\xfd\xe8\xfd\xe8\x03\x01\x11\x00\x02\x11\x00\x03\x11"
                                     "\x00\xff\xda\x00\x0c\x03\x01\x00\x02\x00\x03\x00\x00\x3f\x00\xff\xd9",
                                     36)},
    };
    for (const HostileCase& hostile : cases)
    {
        const wxString path = folder.File(hostile.name);
        WriteFileBytes(path, hostile.bytes);
        ASSERT_NE(DetectImageFileType(path), FIF_UNKNOWN) << hostile.name << ": the fixture is not recognised";
        wxString failure;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(LoadImageFile(path, &failure)) << hostile.name;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << hostile.name;
        EXPECT_TRUE(failure.Contains(path)) << failure;
        EXPECT_TRUE(failure.Contains("pixels, more than")) << hostile.name << ": " << failure;
        failure.clear();
        EXPECT_FALSE(LoadFloatImage(path, &failure)) << hostile.name;
        EXPECT_FALSE(failure.empty()) << hostile.name;
    }
}

// A picture of few pixels but one side beyond the limit is refused naming that limit, not the pixel count.
TEST(LoadLimits, ASideTooLongIsNamedAsTheLimitMet)
{
    TempFolder folder;
    const HostileCase cases[] = {
        {"wide.hdr", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 70000\n" + std::string(4 * 70000, '\0')},
        {"tall.hdr", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n+X 1 -Y 70000\n" + std::string(64, '\0')},
        {"wide.exr", ExrHeader(folder, 70000, 1)},
        {"wide.pfm", "PF\n70000 1\n-1.0\n" + std::string(64, '\0')},
        {"tall.png", PngHeader(1, 70000)},
    };
    for (const HostileCase& hostile : cases)
    {
        const wxString path = folder.File(hostile.name);
        WriteFileBytes(path, hostile.bytes);
        wxString failure;
        EXPECT_FALSE(LoadImageFile(path, &failure)) << hostile.name;
        EXPECT_TRUE(failure.Contains(path)) << failure;
        EXPECT_TRUE(failure.Contains("70000") && failure.Contains("a side longer than 65536 pixels"))
            << hostile.name << ": " << failure;
    }
}

// A size within the pixel limit can still be more than the machine holds; the limit is half its memory.
TEST(LoadLimits, MoreThanHalfTheMemoryIsRefusedWithItsReason)
{
    EXPECT_GT(DecodedImageByteLimit(), 100ULL << 20) << "half of this machine's memory";
    TempFolder folder;
    const wxString path = folder.File("small.png");
    FreeImagePtr image = ByteImage(24);  // 16 x 16: 768 bytes decoded
    ASSERT_TRUE(SaveImage(image.get(), path, FIF_PNG));
    SetDecodedImageByteLimit(700);
    wxString failure;
    FreeImagePtr refused = LoadImageFile(path, &failure);
    SetDecodedImageByteLimit(1000);
    FreeImagePtr accepted = LoadImageFile(path);
    SetDecodedImageByteLimit(0);
    EXPECT_FALSE(refused);
    EXPECT_TRUE(failure.Contains("half of this machine's memory")) << failure;
    EXPECT_TRUE(accepted);
}

TEST(LoadLimits, EveryFailureSaysWhichFileAndWhy)
{
    TempFolder folder;
    WriteFileBytes(folder.File("notes.png"), "not a picture at all");
    WriteFileBytes(folder.File("cut.png"), PngHeader(64, 64).substr(0, 30));
    const struct
    {
        const char* name;
        const char* reason;
    } cases[] = {{"missing.png", "cannot be opened (no such file or directory)"},
                 {"notes.png", "not an image"},
                 {"cut.png", "damaged"}};
    for (const auto& c : cases)
    {
        wxString failure;
        EXPECT_FALSE(LoadImageFile(folder.File(c.name), &failure));
        EXPECT_TRUE(failure.Contains(folder.File(c.name))) << failure;
        EXPECT_TRUE(failure.Contains(c.reason)) << failure;
    }
    wxString failure;
    EXPECT_FALSE(LoadImageFile(folder.Path(), &failure)) << "a folder";
    EXPECT_EQ(failure, "Could not load \"" + folder.Path() + "\": it is not a regular file.");
}

// A picture or a kml file the user may not read is refused for that reason, in the system's words, not called
// missing; the same file loads for its owner.
TEST(LoadLimits, AFileTheUserMayNotReadIsRefusedForWantOfPermission)
{
    TempFolder folder;
    ASSERT_EQ(::chmod(folder.Path().utf8_str(), 0755), 0);
    const wxString picture = folder.File("private.pfm");
    const wxString kml = folder.File("private.kml");
    FreeImagePtr image = GradientImage();
    ASSERT_TRUE(SaveImage(image.get(), picture, FIF_PFM));
    WriteFileBytes(kml, "<kml><Placemark><name>a</name><Point><coordinates>1,2</coordinates></Point></Placemark>"
                        "</kml>");
    ASSERT_EQ(::chmod(picture.utf8_str(), 0600), 0);
    ASSERT_EQ(::chmod(kml.utf8_str(), 0600), 0);
    ASSERT_TRUE(LoadImageFile(picture));
    ASSERT_EQ(ReadKmlFile(kml).placemarks.size(), 1u);
    ::chmod(picture.utf8_str(), 0);
    ::chmod(kml.utf8_str(), 0);

    const std::string told = AsUnprivilegedUser([&] {
        wxString failure;
        const bool loaded = static_cast<bool>(LoadImageFile(picture, &failure));
        return std::string((loaded ? wxString("loaded") : failure).utf8_str()) + "\n" +
               std::string(ImageHeaderProblem(picture).utf8_str()) + "\n" +
               std::string(ReadKmlFile(kml).problem.utf8_str());
    });
    ASSERT_FALSE(wxString::FromUTF8(told).StartsWith("no child")) << told;
    const wxString expected = "Could not load \"" + picture + "\": the file cannot be opened (permission denied).";
    EXPECT_EQ(wxString::FromUTF8(told), expected + "\n" + expected + "\nThe kml file " + kml +
                                             " was not read: the file cannot be opened (permission denied).");
}

namespace {

// While one lives, every positioned read of the platform brings at most `most` bytes, and a read asking for
// `failing` bytes (or any read, for -1) fails as a disk's error does; with `elsewhere`, only on threads other than
// the one that made it, whose first read of the pixels waits a moment, so that the other threads take the rest.
class ShortReads
{
public:
    explicit ShortReads(size_t most, long long failing = 0, bool elsewhere = false) : m_saved(g_positionedRead)
    {
        s_most = most;
        s_failing = failing;
        s_spared = elsewhere ? std::this_thread::get_id() : std::thread::id();
        s_waited = false;
        g_positionedRead = [](int descriptor, void* buffer, size_t bytes, std::uint64_t offset) -> long {
            const bool spared = s_spared != std::thread::id() && std::this_thread::get_id() == s_spared;
            if (spared && bytes >= 16384 && !s_waited.exchange(true))
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            // That first large read may be a header's: a slice of a file read whole waits too, or the loader could
            // take every slice before another thread has started.
            else if (spared && bytes >= (size_t{1} << 20))
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if ((s_failing < 0 || static_cast<long long>(bytes) == s_failing) && !spared)
            {
                errno = EIO;
                return -1;
            }
            return static_cast<long>(
                ::pread(descriptor, buffer, std::min(bytes, s_most), static_cast<off_t>(offset)));
        };
    }
    ~ShortReads() { g_positionedRead = m_saved; }
    ShortReads(const ShortReads&) = delete;
    ShortReads& operator=(const ShortReads&) = delete;

private:
    static inline size_t s_most = 0;
    static inline long long s_failing = 0;
    static inline std::thread::id s_spared;
    static inline std::atomic<bool> s_waited{false};
    long (*m_saved)(int, void*, size_t, std::uint64_t);
};

}  // namespace

// A read may bring fewer bytes than asked without the file being any shorter (a network or fuse file system):
// every reader reads on, so a sound file loads whole, and a read that fails is told in the system's words.
TEST(LoadLimits, ReadsThatBringFewerBytesAreReadOn)
{
    TempFolder folder;
    FreeImagePtr image = GradientImage(40, 24);
    for (const char* format : {"hdr", "EXR", "pfm"})
    {
        SCOPED_TRACE(format);
        const wxString path = folder.File(wxString("sound.") + format);
        ASSERT_TRUE(SaveImage(image.get(), path, Fif(format)));
        FreeImagePtr whole = LoadFloatImage(path);
        ASSERT_TRUE(whole);
        {
            const ShortReads shortReads(7);
            wxString failure;
            FreeImagePtr loaded = LoadFloatImage(path, &failure);
            ASSERT_TRUE(loaded) << failure;
            EXPECT_EQ(GetFloatPixel(loaded.get(), 31, 17).g, GetFloatPixel(whole.get(), 31, 17).g);
            EXPECT_EQ(GetFloatPixel(loaded.get(), 3, 22).b, GetFloatPixel(whole.get(), 3, 22).b);
        }
    }
    // A read that fails, of the head or of the whole file after a sound head, is the disk's error, not damage.
    const wxString path = folder.File("sound.hdr");
    const long long length = static_cast<long long>(ReadFileBytes(path).size());
    for (const long long failing : {-1LL, length})
    {
        SCOPED_TRACE(failing);
        const ShortReads failingReads(std::numeric_limits<size_t>::max(), failing);
        wxString failure;
        EXPECT_FALSE(LoadFloatImage(path, &failure));
        EXPECT_EQ(failure, "Could not load \"" + path + "\": the file could not be read (input/output error).");
    }
}

// A read that fails on a thread other than the loader's, in a file large enough to be read on several, is told as
// the disk's error too, not as a file that ends early or is damaged.
TEST(LoadLimits, AReadFailingOnAnotherThreadIsToldAsTheDisksError)
{
    TempFolder folder;
    // Noise that no format packs below several slices of reading (4 MiB each).
    FreeImagePtr image(FreeImage_AllocateT(FIT_RGBF, 2048, 1024));
    std::uint32_t state = 12345;
    for (int y = 0; y < 1024; ++y)
    {
        auto* row = reinterpret_cast<float*>(FreeImage_GetScanLine(image.get(), y));
        for (int i = 0; i < 3 * 2048; ++i)
        {
            state = state * 1664525u + 1013904223u;
            row[i] = static_cast<float>(state >> 8) / 16777216.0f * 4.0f;
        }
    }
    SetParallelThreadCount(4);
    for (const char* format : {"hdr", "EXR", "pfm"})
    {
        SCOPED_TRACE(format);
        const wxString path = folder.File(wxString("large.") + format);
        ASSERT_TRUE(SaveImage(image.get(), path, Fif(format)));
        ASSERT_TRUE(LoadFloatImage(path));
        const ShortReads failingReads(std::numeric_limits<size_t>::max(), -1, true);
        wxString failure;
        EXPECT_FALSE(LoadFloatImage(path, &failure));
        EXPECT_EQ(failure.ToStdString(),
                  ("Could not load \"" + path + "\": the file could not be read (input/output error).").ToStdString());
    }
    SetParallelThreadCount(0);
}

// A JPEG whose data are cut short or corrupt decodes to a picture grey where the data were lost, with only the
// decoder's warning: the loader refuses it as damaged and says what the decoder reported.
TEST(LoadLimits, AJpegWithLostDataIsRefusedAsDamaged)
{
    TempFolder folder;
    FreeImagePtr image(FreeImage_Allocate(96, 64, 24));
    for (int y = 0; y < 64; ++y)
    {
        BYTE* row = FreeImage_GetScanLine(image.get(), y);
        for (int i = 0; i < 96 * 3; ++i)
            row[i] = static_cast<BYTE>((i * 37 + y * 91) % 251);
    }
    const std::string whole = LibraryEncodedBytes(image.get(), FIF_JPEG);
    ASSERT_GT(whole.size(), 1000u);
    std::string marker = whole;
    // A marker inside the coded data, where the decoder expects none.
    marker[whole.size() / 2] = '\xff';
    marker[whole.size() / 2 + 1] = '\xd5';
    const struct
    {
        const char* name;
        std::string bytes;
        bool loads;
    } cases[] = {{"whole.jpg", whole, true}, {"cut.jpg", whole.substr(0, whole.size() / 2), false},
                 {"marker.jpg", marker, false}};
    for (const auto& c : cases)
    {
        const wxString path = folder.File(c.name);
        WriteFileBytes(path, c.bytes);
        wxString failure;
        EXPECT_EQ(static_cast<bool>(LoadImageFile(path, &failure)), c.loads) << c.name;
        if (!c.loads)
        {
            EXPECT_TRUE(failure.Contains(path) && failure.Contains("damaged") && failure.Contains("JPEG"))
                << failure;
        }
    }
}

#ifndef TESSARO_UNDER_ASAN
namespace {

// LoadImageFile with the address space limited to what the process uses now and `room` bytes more.
FreeImagePtr LoadWithRoomFor(const wxString& path, std::size_t room, wxString& failure)
{
    long pages = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return nullptr;
    const bool read = std::fscanf(statm, "%ld", &pages) == 1;
    std::fclose(statm);
    rlimit saved{};
    getrlimit(RLIMIT_AS, &saved);
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + room;
    if (!read || setrlimit(RLIMIT_AS, &tight) != 0)
    {
        failure = "the address space could not be limited";
        return nullptr;
    }
    FreeImagePtr image = LoadImageFile(path, &failure);
    setrlimit(RLIMIT_AS, &saved);
    return image;
}

}  // namespace
#endif

// A picture of a sound size that the machine cannot hold at the moment: the allocation fails, and the reason
// says so instead of calling the file damaged. An EXR file's two decoders (the core library's by chunks and the
// C++ library's) both meet it: neither may turn it into damage.
TEST(LoadLimits, AFailedAllocationIsReportedAsLackOfMemory)
{
#ifdef TESSARO_UNDER_ASAN
    GTEST_SKIP() << "the address sanitizer reserves more address space than any limit leaves";
#else
    TempFolder folder;
    WriteFileBytes(folder.File("big.png"), PngHeader(8192, 4096));  // 128 MB once decoded
    {
        // A sound 4096 x 2048 float picture, 96 MB once decoded, small as a file.
        FreeImagePtr flat = MakeFloatImage(4096, 2048, [](int x, int) {
            return FloatPixel{0.25f, 0.5f, x < 2048 ? 1.0f : 2.0f};
        });
        ExrWriteOptions options;
        options.compression = 1;  // run lengths: quick to write
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(EncodeExr(flat.get(), options, bytes));
        WriteFileBytes(folder.File("big.exr"), std::string(bytes.begin(), bytes.end()));
    }
    const struct
    {
        const char* name;
        bool soundFile;  // it loads with memory to spare
    } cases[] = {{"big.png", false}, {"big.exr", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const wxString path = folder.File(c.name);
        wxString failure;
        EXPECT_EQ(static_cast<bool>(LoadImageFile(path, &failure)), c.soundFile);
        if (!c.soundFile)
        {
            EXPECT_TRUE(failure.Contains("damaged")) << "with memory to spare the empty picture is damaged: " << failure;
        }

        failure.clear();
        EXPECT_FALSE(LoadWithRoomFor(path, 48 << 20, failure));
        EXPECT_EQ(failure, "Could not load \"" + path + "\": there is not enough memory for the picture.");
    }
#endif
}

// A sound EXR file of one tall tile, whose picture fits in memory but whose chunk the decoder has no room to unpack:
// the reason is the memory, whichever decoder meets it (ours for ZIP and PIZ, the core library's for run lengths),
// not damage.
TEST(LoadLimits, AChunkWithoutRoomToUnpackIsLackOfMemory)
{
#ifdef TESSARO_UNDER_ASAN
    GTEST_SKIP() << "the address sanitizer reserves more address space than any limit leaves";
#else
    TempFolder folder;
    const int width = 4096, height = 1024;  // 48 MB once decoded, and as one chunk unpacked
    const FreeImagePtr flat = MakeFloatImage(width, height, [](int x, int y) {
        return FloatPixel{0.25f, 0.5f, static_cast<float>((x ^ y) & 7)};
    });
    const struct
    {
        const char* name;
        int compression;  // an exr_compression_t
    } cases[] = {{"ZIP", 3}, {"PIZ", 4}, {"run lengths", 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExrWriteOptions options;
        options.halfFloats = false;
        options.compression = c.compression;
        options.tileSide = width;
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(EncodeExr(flat.get(), options, bytes));
        const wxString path = folder.File("tile.exr");
        WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
        wxString failure;
        ASSERT_TRUE(LoadImageFile(path, &failure)) << failure;

        // Room for the picture and a little more, not for the chunk beside it.
        failure.clear();
        EXPECT_FALSE(LoadWithRoomFor(path, static_cast<std::size_t>(width) * height * 12 + (16 << 20), failure));
        EXPECT_EQ(failure, "Could not load \"" + path + "\": there is not enough memory for the picture.");
    }
#endif
}

// The formats whose size is read from our own header parsing still load when they are sound. (WBMP has no
// signature, so a file of it is never recognised from its contents.)
TEST(LoadLimits, SoundFilesOfTheHeaderReadFormatsStillLoad)
{
    TempFolder folder;
    FreeImagePtr small = ByteImage(24);
    FreeImagePtr palette(FreeImage_ColorQuantize(small.get(), FIQ_WUQUANT));
    FreeImagePtr colour(FreeImage_Rescale(small.get(), 64, 64, FILTER_BOX));  // the JPEG 2000 encoder needs 64
    const struct
    {
        const char* name;
        FREE_IMAGE_FORMAT format;
        FIBITMAP* image;
    } cases[] = {{"a.gif", FIF_GIF, palette.get()},
                 {"a.j2k", FIF_J2K, colour.get()},
                 {"a.jp2", FIF_JP2, colour.get()}};
    for (const auto& c : cases)
    {
        const wxString path = folder.File(c.name);
        ASSERT_TRUE(FreeImage_Save(c.format, c.image, path.utf8_str(), 0)) << c.name;
        wxString failure;
        FreeImagePtr loaded = LoadImageFile(path, &failure);
        ASSERT_TRUE(loaded) << c.name << ": " << failure;
        EXPECT_EQ(FreeImage_GetWidth(loaded.get()), FreeImage_GetWidth(c.image)) << c.name;
        EXPECT_EQ(FreeImage_GetHeight(loaded.get()), FreeImage_GetHeight(c.image)) << c.name;
    }
}
namespace {

struct TiffReadCase
{
    const char* name;
    TiffSampleLayout layout;
    FREE_IMAGE_TYPE type;  // of the bitmap the loader gives
    double tolerance;      // relative, of float samples
};

TiffSampleLayout TiffLayoutOf(std::uint16_t photometric, std::uint16_t samples, std::uint16_t bits,
                              std::uint16_t format)
{
    TiffSampleLayout layout;
    layout.photometric = photometric;
    layout.samplesPerPixel = samples;
    layout.bitsPerSample = bits;
    layout.sampleFormat = format;
    return layout;
}

TiffSampleLayout TiffPlanar(TiffSampleLayout layout)
{
    layout.planar = true;
    return layout;
}

TiffSampleLayout TiffTiled(TiffSampleLayout layout)
{
    layout.tileSide = 16;
    return layout;
}

TiffSampleLayout TiffPacked(TiffSampleLayout layout, std::uint16_t compression)
{
    layout.compression = compression;
    return layout;
}

// Two extra samples: one of no stated kind, then the alpha.
TiffSampleLayout TiffExtra(TiffSampleLayout layout)
{
    layout.extraSamples = {EXTRASAMPLE_UNSPECIFIED, EXTRASAMPLE_ASSOCALPHA};
    return layout;
}

TiffSampleLayout TiffBigEndian(TiffSampleLayout layout)
{
    layout.bigEndian = true;
    return layout;
}

const TiffSampleLayout kHalfRgb = TiffLayoutOf(PHOTOMETRIC_RGB, 3, 16, SAMPLEFORMAT_IEEEFP);
const TiffSampleLayout kHalfRgba = TiffLayoutOf(PHOTOMETRIC_RGB, 4, 16, SAMPLEFORMAT_IEEEFP);
const TiffSampleLayout kHalfGrey = TiffLayoutOf(PHOTOMETRIC_MINISBLACK, 1, 16, SAMPLEFORMAT_IEEEFP);
const TiffSampleLayout kHalfGreyAlpha = TiffLayoutOf(PHOTOMETRIC_MINISBLACK, 2, 16, SAMPLEFORMAT_IEEEFP);
const TiffSampleLayout kLogL = TiffPacked(TiffLayoutOf(PHOTOMETRIC_LOGL, 1, 16, SAMPLEFORMAT_UINT), COMPRESSION_SGILOG);
const TiffSampleLayout kLogLuv =
    TiffPacked(TiffLayoutOf(PHOTOMETRIC_LOGLUV, 3, 16, SAMPLEFORMAT_UINT), COMPRESSION_SGILOG);
const TiffSampleLayout kPalette2 = TiffLayoutOf(PHOTOMETRIC_PALETTE, 1, 2, SAMPLEFORMAT_UINT);
const TiffSampleLayout kRgb8 = TiffLayoutOf(PHOTOMETRIC_RGB, 3, 8, SAMPLEFORMAT_UINT);
const TiffSampleLayout kRgb16 = TiffLayoutOf(PHOTOMETRIC_RGB, 3, 16, SAMPLEFORMAT_UINT);
const TiffSampleLayout kFloatRgba = TiffLayoutOf(PHOTOMETRIC_RGB, 4, 32, SAMPLEFORMAT_IEEEFP);
const TiffSampleLayout kCmyk8 = TiffLayoutOf(PHOTOMETRIC_SEPARATED, 4, 8, SAMPLEFORMAT_UINT);

// Every sample format, colour model and layout, each as the file holds it.
const TiffReadCase kTiffReadCases[] = {
    {"half RGB", kHalfRgb, FIT_RGBF, 1e-3},
    {"half RGB, planes", TiffPlanar(kHalfRgb), FIT_RGBF, 1e-3},
    {"half RGBA", kHalfRgba, FIT_RGBAF, 1e-3},
    {"half RGBA, planes in tiles", TiffTiled(TiffPlanar(kHalfRgba)), FIT_RGBAF, 1e-3},
    {"half RGBA, deflated with the float predictor", TiffPacked(kHalfRgba, COMPRESSION_ADOBE_DEFLATE), FIT_RGBAF, 1e-3},
    {"half RGB, deflated, big-endian", TiffBigEndian(TiffPacked(kHalfRgb, COMPRESSION_ADOBE_DEFLATE)), FIT_RGBF, 1e-3},
    {"half grey", kHalfGrey, FIT_FLOAT, 1e-3},
    {"half grey with alpha", kHalfGreyAlpha, FIT_FLOAT, 1e-3},
    {"half grey with alpha, planes, big-endian", TiffBigEndian(TiffPlanar(kHalfGreyAlpha)), FIT_FLOAT, 1e-3},
    {"float grey with alpha, planes", TiffPlanar(TiffLayoutOf(PHOTOMETRIC_MINISBLACK, 2, 32, SAMPLEFORMAT_IEEEFP)),
     FIT_FLOAT, 0},
    {"float RGBA, planes in tiles, big-endian", TiffBigEndian(TiffTiled(TiffPlanar(kFloatRgba))), FIT_RGBAF, 0},
    {"double grey with alpha", TiffLayoutOf(PHOTOMETRIC_MINISBLACK, 2, 64, SAMPLEFORMAT_IEEEFP), FIT_FLOAT, 0},
    {"double RGB, planes, big-endian", TiffBigEndian(TiffPlanar(TiffLayoutOf(PHOTOMETRIC_RGB, 3, 64,
                                                                               SAMPLEFORMAT_IEEEFP))), FIT_RGBF, 0},
    {"16-bit grey with alpha", TiffLayoutOf(PHOTOMETRIC_MINISBLACK, 2, 16, SAMPLEFORMAT_UINT), FIT_UINT16, 0},
    {"16-bit RGB, LZW", TiffPacked(kRgb16, COMPRESSION_LZW), FIT_RGB16, 0},
    {"16-bit RGB, planes in tiles, big-endian", TiffBigEndian(TiffTiled(TiffPlanar(kRgb16))), FIT_RGB16, 0},
    {"16-bit RGBA", TiffLayoutOf(PHOTOMETRIC_RGB, 4, 16, SAMPLEFORMAT_UINT), FIT_RGBA16, 0},
    {"12-bit RGB", TiffLayoutOf(PHOTOMETRIC_RGB, 3, 12, SAMPLEFORMAT_UINT), FIT_RGB16, 0},
    {"8-bit RGB", kRgb8, FIT_BITMAP, 0},
    {"8-bit RGB, planes in tiles", TiffTiled(TiffPlanar(kRgb8)), FIT_BITMAP, 0},
    {"8-bit RGBA", TiffLayoutOf(PHOTOMETRIC_RGB, 4, 8, SAMPLEFORMAT_UINT), FIT_BITMAP, 0},
    {"8-bit grey", TiffLayoutOf(PHOTOMETRIC_MINISBLACK, 1, 8, SAMPLEFORMAT_UINT), FIT_BITMAP, 0},
    {"8-bit grey with alpha", TiffLayoutOf(PHOTOMETRIC_MINISBLACK, 2, 8, SAMPLEFORMAT_UINT), FIT_BITMAP, 0},
    {"4-bit white-is-zero grey", TiffLayoutOf(PHOTOMETRIC_MINISWHITE, 1, 4, SAMPLEFORMAT_UINT), FIT_BITMAP, 0},
    {"2-bit grey in tiles", TiffTiled(TiffLayoutOf(PHOTOMETRIC_MINISBLACK, 1, 2, SAMPLEFORMAT_UINT)), FIT_BITMAP, 0},
    {"1-bit grey", TiffLayoutOf(PHOTOMETRIC_MINISBLACK, 1, 1, SAMPLEFORMAT_UINT), FIT_BITMAP, 0},
    {"32-bit unsigned RGB", TiffLayoutOf(PHOTOMETRIC_RGB, 3, 32, SAMPLEFORMAT_UINT), FIT_RGBF, 1e-6},
    {"signed 8-bit grey", TiffLayoutOf(PHOTOMETRIC_MINISBLACK, 1, 8, SAMPLEFORMAT_INT), FIT_FLOAT, 1e-6},
    {"signed 16-bit RGB, planes", TiffPlanar(TiffLayoutOf(PHOTOMETRIC_RGB, 3, 16, SAMPLEFORMAT_INT)), FIT_RGBF, 1e-6},
    {"signed 32-bit RGBA", TiffLayoutOf(PHOTOMETRIC_RGB, 4, 32, SAMPLEFORMAT_INT), FIT_RGBAF, 1e-6},
    {"RGB with two extra samples, the second the alpha",
     TiffExtra(TiffLayoutOf(PHOTOMETRIC_RGB, 5, 8, SAMPLEFORMAT_UINT)), FIT_BITMAP, 0},
    {"8-bit CMYK", kCmyk8, FIT_BITMAP, 0},
    {"8-bit CMYK with alpha, planes", TiffPlanar(TiffLayoutOf(PHOTOMETRIC_SEPARATED, 5, 8, SAMPLEFORMAT_UINT)),
     FIT_BITMAP, 0},
    {"16-bit CMYK", TiffLayoutOf(PHOTOMETRIC_SEPARATED, 4, 16, SAMPLEFORMAT_UINT), FIT_RGB16, 0},
    {"float CMYK", TiffLayoutOf(PHOTOMETRIC_SEPARATED, 4, 32, SAMPLEFORMAT_IEEEFP), FIT_RGBF, 1e-6},
    {"half CMYK with alpha in tiles", TiffTiled(TiffLayoutOf(PHOTOMETRIC_SEPARATED, 5, 16, SAMPLEFORMAT_IEEEFP)),
     FIT_RGBAF, 1e-3},
    {"LogL", kLogL, FIT_FLOAT, 5e-3},
    // Its colour is stored to about 2 %.
    {"LogL, big-endian", TiffBigEndian(kLogL), FIT_FLOAT, 5e-3},
    {"LogL, big-endian, in tiles", TiffBigEndian(TiffTiled(kLogL)), FIT_FLOAT, 5e-3},
    {"LogLuv", kLogLuv, FIT_RGBF, 3e-2},
    {"2-bit palette", kPalette2, FIT_BITMAP, 0},
    {"2-bit palette in tiles", TiffTiled(kPalette2), FIT_BITMAP, 0},
    {"4-bit palette", TiffLayoutOf(PHOTOMETRIC_PALETTE, 1, 4, SAMPLEFORMAT_UINT), FIT_BITMAP, 0},
    {"8-bit palette, planes in tiles", TiffTiled(TiffLayoutOf(PHOTOMETRIC_PALETTE, 1, 8, SAMPLEFORMAT_UINT)),
     FIT_BITMAP, 0},
    {"16-bit palette", TiffLayoutOf(PHOTOMETRIC_PALETTE, 1, 16, SAMPLEFORMAT_UINT), FIT_BITMAP, 0},
};

// Channel c of pixel (x, y) of the loaded bitmap, y from the top: red, green, blue, alpha.
double TiffBitmapSample(FIBITMAP* image, std::uint32_t x, std::uint32_t y, unsigned channel)
{
    const BYTE* row = FreeImage_GetScanLine(image, static_cast<int>(FreeImage_GetHeight(image) - 1 - y));
    const auto* words = reinterpret_cast<const std::uint16_t*>(row);
    const auto* floats = reinterpret_cast<const float*>(row);
    switch (FreeImage_GetImageType(image))
    {
    case FIT_FLOAT: return floats[x];
    case FIT_RGBF: return floats[3 * x + channel];
    case FIT_RGBAF: return floats[4 * x + channel];
    case FIT_UINT16: return words[x];
    case FIT_RGB16: return words[3 * x + channel];
    case FIT_RGBA16: return words[4 * x + channel];
    default: {
        const unsigned step = FreeImage_GetBPP(image) / 8;
        const int order[] = {FI_RGBA_RED, FI_RGBA_GREEN, FI_RGBA_BLUE, FI_RGBA_ALPHA};
        return step == 1 ? row[x] : row[step * x + static_cast<unsigned>(order[channel])];
    }
    }
}

unsigned TiffChannelsOf(FIBITMAP* image)
{
    switch (FreeImage_GetImageType(image))
    {
    case FIT_RGBAF:
    case FIT_RGBA16: return 4;
    case FIT_RGBF:
    case FIT_RGB16: return 3;
    case FIT_BITMAP: return FreeImage_GetBPP(image) / 8;
    default: return 1;
    }
}

// An integer sample as the bitmap of its depth holds it: stretched to 8 or 16 bits, or as a float of 0..1 (signed
// -1..1).
double TiffIntegerValue(const TiffSampleLayout& layout, double raw)
{
    const unsigned bits = layout.bitsPerSample;
    if (layout.sampleFormat == SAMPLEFORMAT_INT)
        return raw / (std::ldexp(1.0, static_cast<int>(bits) - 1) - 1.0);
    const double largest = std::ldexp(1.0, static_cast<int>(bits)) - 1.0;
    if (bits > 16)
        return raw / largest;
    return std::round(raw * (bits <= 8 ? 255.0 : 65535.0) / largest);
}

// What the bitmap must hold for channel c (red, green, blue, alpha) of pixel (x, y).
double TiffExpected(const TiffSampleLayout& layout, std::uint32_t x, std::uint32_t y, unsigned channel)
{
    if (layout.photometric == PHOTOMETRIC_PALETTE)
        return TiffPaletteEntry(static_cast<std::uint32_t>(TiffSampleValue(layout, x, y, 0)), channel) >> 8;
    if (layout.photometric == PHOTOMETRIC_LOGLUV)
    {
        // The file's X, Y and Z as RGB by libtiff's own conversion.
        const double m[3][3] = {{2.690, -1.276, -0.414}, {-1.022, 1.978, 0.044}, {0.061, -0.224, 1.163}};
        double rgb = 0.0;
        for (unsigned c = 0; c < 3; ++c)
            rgb += m[channel][c] * TiffSampleValue(layout, x, y, c);
        return rgb;
    }
    const bool floats = layout.sampleFormat == SAMPLEFORMAT_IEEEFP || layout.photometric == PHOTOMETRIC_LOGL;
    const auto value = [&](unsigned sample) {
        const double raw = TiffSampleValue(layout, x, y, sample);
        return floats ? raw : TiffIntegerValue(layout, raw);
    };
    const bool grey = layout.photometric == PHOTOMETRIC_MINISBLACK || layout.photometric == PHOTOMETRIC_MINISWHITE ||
                      layout.photometric == PHOTOMETRIC_LOGL;
    const bool cmyk = layout.photometric == PHOTOMETRIC_SEPARATED;
    const unsigned colours = grey ? 1 : cmyk ? 4 : 3;
    // The alpha is the last sample of each layout here.
    if (channel == 3)
        return value(layout.samplesPerPixel - 1u);
    const double top = floats || layout.bitsPerSample > 16 ? 1.0 : layout.bitsPerSample <= 8 ? 255.0 : 65535.0;
    if (cmyk)
        return std::round((top - value(channel)) * (top - value(3)) / top * (floats ? 1e6 : 1.0)) /
               (floats ? 1e6 : 1.0);
    const double stored = value(colours == 1 ? 0 : channel);
    return layout.photometric == PHOTOMETRIC_MINISWHITE ? top - stored : stored;
}

// A little-endian TIFF of half-float grey laid out as some writers lay it, the directory first and every row a strip
// after it, each pixel 1.0 (or only the directory, `withPixels` false): cut short, it keeps its directory and loses
// pixels.
std::string TiffDirectoryFirst(unsigned long width, unsigned long height, bool withPixels = true)
{
    const unsigned long offsets = 8 + 2 + 10 * 12 + 4;
    const unsigned long counts = offsets + 4 * height;
    const unsigned long pixels = counts + 4 * height;
    struct Entry
    {
        unsigned tag, type;
        unsigned long count, value;
    };
    const Entry entries[] = {{256, 4, 1, width}, {257, 4, 1, height},       {258, 3, 1, 16}, {259, 3, 1, 1},
                             {262, 3, 1, 1},     {273, 4, height, offsets}, {277, 3, 1, 1},  {278, 4, 1, 1},
                             {279, 4, height, counts}, {339, 3, 1, 3}};
    std::string bytes = std::string("II*\0", 4) + Little32(8) + Little16(10);
    for (const Entry& e : entries)
        bytes += Little16(e.tag) + Little16(e.type) + Little32(e.count) +
                 (e.type == 3 ? Little16(e.value) + Little16(0) : Little32(e.value));
    bytes += Little32(0);
    for (unsigned long row = 0; row < height; ++row)
        bytes += Little32(pixels + row * 2 * width);
    for (unsigned long row = 0; row < height; ++row)
        bytes += Little32(2 * width);
    if (withPixels)
        for (unsigned long i = 0; i < width * height; ++i)
            bytes += Little16(0x3c00);
    return bytes;
}

}  // namespace

TEST(TiffFile, EveryLayoutIsReadAsStored)
{
    TempFolder folder;
    for (const TiffReadCase& c : kTiffReadCases)
    {
        SCOPED_TRACE(c.name);
        const wxString path = folder.File("picture.tif");
        ASSERT_TRUE(WriteTiffSample(path.ToStdString(), c.layout));
        EXPECT_EQ(ImageHeaderProblem(path), "");
        wxString failure;
        FreeImagePtr image = LoadImageFile(path, &failure);
        ASSERT_TRUE(image) << failure;
        ASSERT_EQ(FreeImage_GetImageType(image.get()), c.type);
        ASSERT_EQ(FreeImage_GetWidth(image.get()), c.layout.width);
        ASSERT_EQ(FreeImage_GetHeight(image.get()), c.layout.height);
        int wrong = 0;
        for (std::uint32_t y = 0; y < c.layout.height; ++y)
            for (std::uint32_t x = 0; x < c.layout.width; ++x)
                for (unsigned channel = 0; channel < TiffChannelsOf(image.get()); ++channel)
                {
                    const double expected = TiffExpected(c.layout, x, y, channel);
                    const double got = TiffBitmapSample(image.get(), x, y, channel);
                    if (std::abs(got - expected) > c.tolerance * std::max(1.0, std::abs(expected)) && ++wrong <= 3)
                        ADD_FAILURE() << "pixel " << x << ", " << y << " channel " << channel << ": " << got
                                      << " where the file holds " << expected;
                }
        EXPECT_EQ(wrong, 0);

        // The float form keeps the values beyond 1 and below 0, a grey value in all three channels.
        if (c.type != FIT_FLOAT)
            continue;
        FreeImagePtr floats = LoadFloatImage(path, &failure);
        ASSERT_TRUE(floats) << failure;
        const auto* top = reinterpret_cast<const FIRGBF*>(
            FreeImage_GetScanLine(floats.get(), static_cast<int>(c.layout.height - 1)));
        EXPECT_NEAR(top[0].red, TiffExpected(c.layout, 0, 0, 0), c.tolerance * 1000);
        EXPECT_EQ(top[5].red, top[5].blue);
        EXPECT_NEAR(top[5].green, TiffExpected(c.layout, 5, 0, 0), 1e-3);
    }
}

namespace {

// Changes the bytes of the file at `path` so that the strip or tile that holds the picture's last rows is either
// moved past the end of the file or given half its bytes, its entry in the directory's table rewritten (libtiff
// writes the tables after the pixels); false when the entry is not found.
bool BreakLastBlock(std::string& bytes, const wxString& path, bool pastTheEnd)
{
    TIFF* tiff = TIFFOpen(path.utf8_str(), "rc");  // "c": the strips as stored, none cut up
    if (!tiff)
        return false;
    const std::uint32_t last = (TIFFIsTiled(tiff) ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff)) - 1;
    const std::uint64_t offset = TIFFGetStrileOffset(tiff, last);
    const std::uint64_t count = TIFFGetStrileByteCount(tiff, last);
    const bool big = TIFFIsBigEndian(tiff) != 0;
    TIFFClose(tiff);
    // The table holds numbers of four bytes, or of two when all fit.
    const auto encoded = [&](std::uint64_t value, int size) {
        std::string number(static_cast<std::size_t>(size), '\0');
        for (int i = 0; i < size; ++i)
            number[static_cast<std::size_t>(big ? size - 1 - i : i)] = static_cast<char>(value >> (8 * i));
        return number;
    };
    const std::uint64_t was = pastTheEnd ? offset : count;
    const std::uint64_t now = pastTheEnd ? bytes.size() + 64 : count / 2;
    for (const int size : {4, 2})
    {
        const std::size_t at = bytes.find(encoded(was, size), offset + count);
        if (at != std::string::npos && (size == 4 || now < 65536))
        {
            bytes.replace(at, static_cast<std::size_t>(size), encoded(now, size));
            return true;
        }
    }
    return false;
}

}  // namespace

// In every layout a strip or tile that lies past the end of the file is a file cut short, and one that does not
// decode is damage: never a picture with another block's rows.
TEST(TiffFile, EveryLayoutRefusesAMissingOrBrokenBlock)
{
    TempFolder folder;
    const wxString path = folder.File("picture.tif");
    for (const TiffReadCase& c : kTiffReadCases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteTiffSample(path.ToStdString(), c.layout));
        const std::string whole = ReadFileBytes(path);
        for (const bool pastTheEnd : {true, false})
        {
            // Of an uncompressed strip whose count is short libtiff reads the bytes the rows need, which are there.
            if (!pastTheEnd && c.layout.compression == COMPRESSION_NONE)
                continue;
            std::string broken = whole;
            ASSERT_TRUE(BreakLastBlock(broken, path, pastTheEnd));
            WriteFileBytes(path, broken);
            wxString failure;
            EXPECT_FALSE(LoadImageFile(path, &failure));
            EXPECT_TRUE(failure.Contains(pastTheEnd ? IncompleteReason() : DamagedReason())) << failure;
            // The table alone shows a block past the end.
            EXPECT_EQ(ImageHeaderProblem(path), pastTheEnd ? failure : wxString());
            WriteFileBytes(path, whole);
        }
    }
}

namespace {

// Every byte of a bitmap's rows, for comparing two bit for bit.
std::string BitmapBits(FIBITMAP* image)
{
    std::string bits;
    for (unsigned y = 0; y < FreeImage_GetHeight(image); ++y)
        bits.append(reinterpret_cast<const char*>(FreeImage_GetScanLine(image, static_cast<int>(y))),
                    FreeImage_GetLine(image));
    return bits;
}

}  // namespace

// Strips and tiles decoded on any number of threads give the same bits, and a broken block the same verdict.
TEST(TiffFile, AnyThreadCountGivesTheSamePicture)
{
    TempFolder folder;
    const wxString path = folder.File("picture.tif");
    TiffSampleLayout tall = TiffPacked(TiffPlanar(kRgb16), COMPRESSION_ADOBE_DEFLATE);
    tall.width = 300;
    tall.height = 257;
    tall.rowsPerStrip = 3;
    TiffSampleLayout tiles = TiffTiled(kFloatRgba);
    tiles.width = 300;
    tiles.height = 200;
    for (const TiffSampleLayout& layout : {tall, tiles})
    {
        ASSERT_TRUE(WriteTiffSample(path.ToStdString(), layout));
        std::string first;
        for (const int threads : {1, 2, 5})
        {
            SetParallelThreadCount(threads);
            FreeImagePtr image = LoadImageFile(path);
            ASSERT_TRUE(image);
            const std::string bits = BitmapBits(image.get());
            if (threads == 1)
                first = bits;
            EXPECT_TRUE(bits == first) << threads << " threads";
        }
        SetParallelThreadCount(0);
    }
}

namespace {

// An 8-bit YCbCr TIFF of 37 x 21 pixels whose chroma each 2 x 2 square shares, in strips of `rowsPerStrip` rows,
// its Orientation tag `orientation`. The luma climbs across and down; the top left square's chroma is neutral, the
// others' differ.
void WriteYCbCrTiff(const wxString& path, std::uint32_t rowsPerStrip, std::uint16_t orientation)
{
    const std::uint32_t width = 37;
    const std::uint32_t height = 21;
    TIFF* tiff = TIFFOpen(path.utf8_str(), "w");
    ASSERT_TRUE(tiff);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
    TIFFSetField(tiff, TIFFTAG_YCBCRSUBSAMPLING, 2, 2);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, orientation);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    std::uint32_t strip = 0;
    for (std::uint32_t y0 = 0; y0 < height; y0 += rowsPerStrip, ++strip)
    {
        // Each square is four lumas, then Cb and Cr; a strip at the foot holds only the rows left.
        std::vector<std::uint8_t> bytes;
        for (std::uint32_t sy = y0; sy < std::min(y0 + rowsPerStrip, height); sy += 2)
            for (std::uint32_t sx = 0; sx < width; sx += 2)
            {
                for (std::uint32_t p = 0; p < 4; ++p)
                    bytes.push_back(static_cast<std::uint8_t>(16 + ((sx + p % 2) * 5 + (sy + p / 2) * 7) % 220));
                const bool neutral = sx == 0 && sy == 0;
                bytes.push_back(static_cast<std::uint8_t>(neutral ? 128 : 96 + (sx * 13 + sy * 29) % 64));
                bytes.push_back(static_cast<std::uint8_t>(neutral ? 128 : 96 + (sx * 31 + sy * 11) % 64));
            }
        const auto size = static_cast<tmsize_t>(bytes.size());
        ASSERT_EQ(TIFFWriteEncodedStrip(tiff, strip, bytes.data(), size), size);
    }
    TIFFClose(tiff);
}

}  // namespace

// A YCbCr picture read a strip at a time, in any orientation, is the picture read in one piece: its rows as stored,
// none flipped, none taken from another strip.
TEST(TiffFile, YCbCrInStripsIsThePictureInOnePiece)
{
    TempFolder folder;
    const wxString path = folder.File("ycbcr.tif");
    WriteYCbCrTiff(path, 21, ORIENTATION_TOPLEFT);
    wxString failure;
    FreeImagePtr whole = LoadImageFile(path, &failure);
    ASSERT_TRUE(whole) << failure;
    ASSERT_EQ(FreeImage_GetBPP(whole.get()), 24u);
    // The neutral square is its lumas in grey.
    const BYTE* top = FreeImage_GetScanLine(whole.get(), 20);
    const BYTE* second = FreeImage_GetScanLine(whole.get(), 19);
    const int lumas[4] = {16, 21, 23, 28};
    for (int p = 0; p < 4; ++p)
    {
        const BYTE* pixel = (p < 2 ? top : second) + 3 * (p % 2);
        for (const int channel : {FI_RGBA_RED, FI_RGBA_GREEN, FI_RGBA_BLUE})
            EXPECT_NEAR(pixel[channel], lumas[p], 1) << "pixel " << p;
    }
    const std::string expected = BitmapBits(whole.get());
    const struct
    {
        std::uint32_t rowsPerStrip;
        std::uint16_t orientation;
    } cases[] = {
        {4, ORIENTATION_TOPLEFT},
        {6, ORIENTATION_BOTRIGHT},
        {2, ORIENTATION_BOTLEFT},
        {8, ORIENTATION_LEFTBOT},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rowsPerStrip << " rows a strip, orientation " << c.orientation);
        WriteYCbCrTiff(path, c.rowsPerStrip, c.orientation);
        FreeImagePtr image = LoadImageFile(path, &failure);
        ASSERT_TRUE(image) << failure;
        EXPECT_TRUE(BitmapBits(image.get()) == expected);
    }
}

// L*a*b* photographs in every encoding come out as the colours they hold: red, green, blue and yellow.
TEST(TiffFile, LabColoursBecomeTheirRgb)
{
    const double lab[4][3] = {{53.2408, 80.0925, 67.2032}, {87.7347, -86.1827, 83.1793},
                              {32.2970, 79.1875, -107.8602}, {97.1393, -21.5537, 94.4780}};
    const double rgb[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}};
    const struct
    {
        const char* name;
        std::uint16_t photometric, bits, format;
    } encodings[] = {
        {"CIE, 8 bits", PHOTOMETRIC_CIELAB, 8, SAMPLEFORMAT_UINT},
        {"CIE, 16 bits", PHOTOMETRIC_CIELAB, 16, SAMPLEFORMAT_UINT},
        {"ICC, 8 bits", PHOTOMETRIC_ICCLAB, 8, SAMPLEFORMAT_UINT},
        {"ICC, 16 bits", PHOTOMETRIC_ICCLAB, 16, SAMPLEFORMAT_UINT},
        {"CIE, floats", PHOTOMETRIC_CIELAB, 32, SAMPLEFORMAT_IEEEFP},
    };
    TempFolder folder;
    const wxString path = folder.File("lab.tif");
    for (const auto& e : encodings)
    {
        SCOPED_TRACE(e.name);
        {
            TIFF* tiff = TIFFOpen(path.utf8_str(), "w");
            ASSERT_TRUE(tiff);
            TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 4);
            TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 1);
            TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
            TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, e.bits);
            TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, e.format);
            TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, e.photometric);
            TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 1);
            std::vector<std::uint8_t> row(4 * 3 * e.bits / 8);
            for (int p = 0; p < 4; ++p)
                for (int c = 0; c < 3; ++c)
                {
                    const double v = lab[p][c];
                    const bool icc = e.photometric == PHOTOMETRIC_ICCLAB;
                    const std::size_t i = static_cast<std::size_t>(3 * p + c);
                    if (e.bits == 32)
                    {
                        const auto f = static_cast<float>(v);
                        std::memcpy(&row[4 * i], &f, 4);
                    }
                    else if (e.bits == 8)
                    {
                        row[i] = static_cast<std::uint8_t>(
                            c == 0 ? std::lround(v * 2.55) : std::lround(v) + (icc ? 128 : 0));
                    }
                    else
                    {
                        const auto w = static_cast<std::uint16_t>(
                            c == 0 ? std::lround(v * 655.35) : std::lround((v + (icc ? 128 : 0)) * (icc ? 257 : 256)));
                        std::memcpy(&row[2 * i], &w, 2);
                    }
                }
            ASSERT_EQ(TIFFWriteScanline(tiff, row.data(), 0, 0), 1);
            TIFFClose(tiff);
        }
        wxString failure;
        FreeImagePtr floats = LoadFloatImage(path, &failure);
        ASSERT_TRUE(floats) << failure;
        const auto* pixels = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(floats.get(), 0));
        for (int p = 0; p < 4; ++p)
        {
            EXPECT_NEAR(pixels[p].red, rgb[p][0], 0.04) << "pixel " << p;
            EXPECT_NEAR(pixels[p].green, rgb[p][1], 0.04) << "pixel " << p;
            EXPECT_NEAR(pixels[p].blue, rgb[p][2], 0.04) << "pixel " << p;
        }
    }
}

// Files the program's reader takes, refused with the reason that is true of each.
TEST(TiffFile, RefusalsSayWhy)
{
    TempFolder folder;
    const wxString path = folder.File("picture.tif");
    const auto written = [&](const TiffSampleLayout& layout) {
        EXPECT_TRUE(WriteTiffSample(path.ToStdString(), layout));
        return ReadFileBytes(path);
    };

    WriteFileBytes(path, TiffDirectoryFirst(9, 8));
    ASSERT_TRUE(LoadImageFile(path)) << "the file whole, before it is cut";
    const std::string cut = ReadFileBytes(path).substr(0, ReadFileBytes(path).size() - 40);
    std::string scrambled = written(TiffPacked(kHalfRgb, COMPRESSION_ADOBE_DEFLATE));
    // The deflated strips' bytes, past the 8-byte header, made noise; the directory at the end stays.
    for (std::size_t i = 8; i < 200; ++i)
        scrambled[i] = static_cast<char>(i * 29);
    const struct
    {
        const char* name;
        std::string bytes;
        const char* reason;
        bool headerTells;  // the directory alone shows it, without a pixel decoded
    } cases[] = {
        // Refused before the picture's 2 GiB are asked for, as the other formats' oversized headers are.
        {"too many pixels", TiffDirectoryFirst(65536, 8192, false), "pixels, more than the", true},
        {"64-bit integers", written(TiffLayoutOf(PHOTOMETRIC_MINISBLACK, 1, 64, SAMPLEFORMAT_UINT)),
         "it is a TIFF of 64-bit integer samples", true},
        {"ITU L*a*b*", written(TiffLayoutOf(PHOTOMETRIC_ITULAB, 3, 8, SAMPLEFORMAT_UINT)),
         "it is a TIFF of ITU L*a*b* colour", true},
        {"LogL without its codec", written(TiffLayoutOf(PHOTOMETRIC_LOGL, 1, 16, SAMPLEFORMAT_UINT)),
         "LogL luminance not stored by its own (SGILOG) compression", true},
        {"big-endian LogLuv", written(TiffBigEndian(kLogLuv)), "it is a big-endian LogLuv TIFF, whose colours", true},
        {"strips past the end", cut, "the file is incomplete", true},
        {"strips that do not inflate", scrambled, "the file is damaged", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteFileBytes(path, c.bytes);
        wxString failure;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(LoadImageFile(path, &failure));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_TRUE(failure.StartsWith("Could not load \"" + path + "\": ")) << failure;
        EXPECT_TRUE(failure.Contains(c.reason)) << failure;
        // One verdict, whoever reads the file: the header's judge says what the whole read says.
        EXPECT_EQ(ImageHeaderProblem(path), c.headerTells ? failure : wxString());
    }
}
