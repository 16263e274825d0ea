#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <random>

#include "imaging/ImageFile.h"
#include "support/TestSupport.h"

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
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadFileBytes(path), "the old file");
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
