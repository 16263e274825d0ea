// Plate thumbnails from files of several pixel types, composed on a black square.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "skin/PlateThumbnail.h"
#include "support/TestSupport.h"

namespace {

struct Rgb
{
    int r, g, b;
};

// Encodes an image in a format and writes the bytes to `path` (which may hold any characters).
void WriteImage(FIBITMAP* image, FREE_IMAGE_FORMAT format, const wxString& path)
{
    FIMEMORY* memory = FreeImage_OpenMemory();
    ASSERT_TRUE(FreeImage_SaveToMemory(format, image, memory, 0));
    BYTE* data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(memory, &data, &size);
    WriteFileBytes(path, std::string(reinterpret_cast<const char*>(data), size));
    FreeImage_CloseMemory(memory);
}

// A 24-bit picture whose pixel (x, row counted from the top) is colour(x, row).
FreeImagePtr Picture24(int width, int height, const std::function<Rgb(int, int)>& colour)
{
    FreeImagePtr image(FreeImage_Allocate(width, height, 24));
    for (int row = 0; row < height; ++row)
    {
        BYTE* line = FreeImage_GetScanLine(image.get(), height - 1 - row);
        for (int x = 0; x < width; ++x, line += 3)
        {
            const Rgb c = colour(x, row);
            line[FI_RGBA_RED] = static_cast<BYTE>(c.r);
            line[FI_RGBA_GREEN] = static_cast<BYTE>(c.g);
            line[FI_RGBA_BLUE] = static_cast<BYTE>(c.b);
        }
    }
    return image;
}

Rgb At(const wxImage& image, int x, int y)
{
    return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
}

void ExpectColour(const wxImage& image, int x, int y, Rgb expected)
{
    const Rgb got = At(image, x, y);
    EXPECT_EQ(got.r, expected.r) << "at " << x << ", " << y;
    EXPECT_EQ(got.g, expected.g) << "at " << x << ", " << y;
    EXPECT_EQ(got.b, expected.b) << "at " << x << ", " << y;
}

const Rgb kBlack{0, 0, 0}, kRed{220, 20, 20}, kBlue{20, 20, 220};

}  // namespace

// A small picture sits unscaled in the top-left corner; a larger one is scaled to the side and keeps its shape.
TEST(PlateThumbnail, PicturesSitTopLeftOnBlack)
{
    struct Point
    {
        int x, y;
        Rgb colour;
    };
    struct Case
    {
        const char* name;
        int width, height;
        std::vector<Point> points;
    };
    // Red top half, blue bottom half: the picture's top row must land at the top.
    const Case cases[] = {
        {"64 x 64", 64, 64,
         {{0, 0, kRed}, {63, 31, kRed}, {63, 32, kBlue}, {0, 63, kBlue}, {64, 0, kBlack}, {0, 64, kBlack},
          {127, 127, kBlack}}},
        {"400 x 200", 400, 200,
         {{0, 0, kRed}, {127, 29, kRed}, {127, 34, kBlue}, {0, 63, kBlue}, {0, 64, kBlack}, {127, 127, kBlack}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const int half = c.height / 2;
        FreeImagePtr picture = Picture24(c.width, c.height, [&](int, int row) { return row < half ? kRed : kBlue; });
        WriteImage(picture.get(), FIF_PNG, folder.File("plate.png"));

        const wxImage thumb = LoadPlateThumbnailImage(folder.File("plate.png"), 128);
        ASSERT_TRUE(thumb.IsOk());
        EXPECT_EQ(thumb.GetWidth(), 128);
        EXPECT_EQ(thumb.GetHeight(), 128);
        for (const Point& point : c.points)
            ExpectColour(thumb, point.x, point.y, point.colour);
    }
}

TEST(PlateThumbnail, OtherPixelTypesComeOutInTheirColours)
{
    TempFolder folder;

    FreeImagePtr grey(FreeImage_Allocate(20, 10, 8));  // an 8-bit image gets a grey palette
    for (unsigned y = 0; y < 10; ++y)
        std::fill_n(FreeImage_GetScanLine(grey.get(), y), 20, BYTE{77});
    WriteImage(grey.get(), FIF_PNG, folder.File("grey.png"));

    FreeImagePtr palette(FreeImage_Allocate(20, 10, 8));
    RGBQUAD* colours = FreeImage_GetPalette(palette.get());
    colours[3] = RGBQUAD{};
    colours[3].rgbRed = 200;
    colours[3].rgbGreen = 120;
    colours[3].rgbBlue = 10;
    for (unsigned y = 0; y < 10; ++y)
        std::fill_n(FreeImage_GetScanLine(palette.get(), y), 20, BYTE{3});
    WriteImage(palette.get(), FIF_PNG, folder.File("palette.png"));

    // 16 bits per pixel: black on the left, white on the right.
    FreeImagePtr deepGrey(FreeImage_AllocateT(FIT_UINT16, 20, 10));
    for (unsigned y = 0; y < 10; ++y)
    {
        auto* line = reinterpret_cast<unsigned short*>(FreeImage_GetScanLine(deepGrey.get(), y));
        std::fill_n(line, 10, static_cast<unsigned short>(0));
        std::fill_n(line + 10, 10, static_cast<unsigned short>(0xFFFF));
    }
    WriteImage(deepGrey.get(), FIF_PNG, folder.File("grey16.png"));

    // The library neither scales nor converts a float image smaller than the thumbnail.
    FreeImagePtr floats = MakeFloatImage(8, 4, [](int, int) { return FloatPixel{1.0f, 0.5f, 0.0f}; });
    WriteImage(floats.get(), FIF_PFM, folder.File("small.pfm"));

    // A float image larger than the thumbnail is tone-mapped by the library; its colour is only roughly kept.
    FreeImagePtr bigFloats = MakeFloatImage(300, 150, [](int, int) { return FloatPixel{1.0f, 1.0f, 1.0f}; });
    WriteImage(bigFloats.get(), FIF_PFM, folder.File("big.pfm"));

    struct Case
    {
        const char* name;
        int width, height;
        Rgb colour;
    };
    const Case cases[] = {
        {"grey.png", 20, 10, {77, 77, 77}},
        {"palette.png", 20, 10, {200, 120, 10}},
        {"grey16.png", 20, 10, {255, 255, 255}},
        {"small.pfm", 8, 4, {255, 127, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const wxImage thumb = LoadPlateThumbnailImage(folder.File(c.name), 128);
        ASSERT_TRUE(thumb.IsOk());
        ExpectColour(thumb, c.width - 1, 0, c.colour);
        ExpectColour(thumb, c.width - 1, c.height - 1, c.colour);
        ExpectColour(thumb, c.width, 0, kBlack);
        ExpectColour(thumb, 0, c.height, kBlack);
    }

    ExpectColour(LoadPlateThumbnailImage(folder.File("grey16.png"), 128), 0, 0, kBlack);

    const wxImage big = LoadPlateThumbnailImage(folder.File("big.pfm"), 128);
    ASSERT_TRUE(big.IsOk());
    EXPECT_GT(At(big, 127, 63).r, 100);
    ExpectColour(big, 0, 64, kBlack);
}

TEST(PlateThumbnail, FilesThatGiveNoPictureGiveNoThumbnail)
{
    TempFolder folder;
    WriteFileBytes(folder.File("notes.png"), "not a picture at all");
    EXPECT_FALSE(LoadPlateThumbnailImage(folder.File("missing.png"), 128).IsOk());
    EXPECT_FALSE(LoadPlateThumbnailImage(folder.File("notes.png"), 128).IsOk());
    EXPECT_FALSE(LoadPlateThumbnailImage(folder.Path(), 128).IsOk());  // a folder

    FreeImagePtr picture = Picture24(4, 4, [](int, int) { return kRed; });
    WriteImage(picture.get(), FIF_PNG, folder.File("ok.png"));
    EXPECT_FALSE(LoadPlateThumbnailImage(folder.File("ok.png"), 0).IsOk());
}

TEST(PlateThumbnail, AnyCharacterInThePathLoads)
{
    TempFolder folder;
    FreeImagePtr picture = Picture24(16, 8, [](int, int) { return kBlue; });
    const wxString path = folder.File(wxString::FromUTF8("Platte Süd.jpg"));
    WriteImage(picture.get(), FIF_PNG, path);  // the contents decide the type, not the name
    const wxImage thumb = LoadPlateThumbnailImage(path, 128);
    ASSERT_TRUE(thumb.IsOk());
    ExpectColour(thumb, 15, 7, kBlue);
}
