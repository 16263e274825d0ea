// The info panel's rules: projection icons, fitted picture sizes and the earth-map window.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "browser/CollectionScan.h"
#include "browser/InfoPanelCore.h"
#include "support/TestSupport.h"

namespace {

// A picture button shows the projection its set file gives the map: each flat projection its own icon, the cubic
// layouts and a missing or unknown projection none.
TEST(InfoPanelCore, APictureButtonShowsTheIconOfTheProjectionTheSetFileNames)
{
    enum Icon { kNone = -1, kSphere, kCylinder, kAngular, kRectangle };  // the buttons' overlay pictures
    struct Case
    {
        const char* line;  // the environment's projection line; none when empty
        int icon;
    };
    const Case cases[] = {
        {"EVmap = 1", kSphere},        {"EVmap = 2", kCylinder}, {"EVmap = 3", kAngular},
        {"EVmap = 4", kRectangle},     {"EVmap = 4.0", kRectangle},
        {"EVmap = 5", kNone},  // the cubic strip
        {"EVmap = 6", kNone},          {"EVmap = 7", kNone},     {"EVmap = 8", kNone},
        {"EVmap = 0", kNone},          {"EVmap = -2", kNone},    {"EVmap = sphere", kNone},
        {"", kNone},
    };
    TempFolder folder;
    const wxString file = folder.File("set.vxl");
    for (const Case& c : cases)
    {
        WriteFileBytes(file, std::string("[Header]\r\nName = \"Set\"\r\n[Enviroment]\r\nEVfile = \"env.hdr\"\r\n") +
                                 c.line + "\r\n");
        EXPECT_EQ(OverlayForMapNumber(ReadCollectionSetFields(file).evMap), c.icon) << c.line;
    }
}

TEST(InfoPanelCore, PicturesFitInto256By128)
{
    struct Case
    {
        int w, h, fw, fh;
    };
    const Case cases[] = {
        {2048, 1024, 256, 128}, {1024, 768, 170, 128}, {200, 100, 200, 100}, {100, 400, 32, 128},
        {2048, 1, 256, 1},      {1, 4096, 1, 128},     {256, 128, 256, 128}, {257, 161, 204, 128},
        {161, 161, 128, 128},   {0, 10, 0, 0},
    };
    for (const Case& c : cases)
    {
        const PixelSize size = FitInto256x128(c.w, c.h);
        EXPECT_EQ(size.width, c.fw) << c.w << " x " << c.h;
        EXPECT_EQ(size.height, c.fh) << c.w << " x " << c.h;
    }
}

// A map whose red and green say which column and row a pixel comes from (modulo 256).
FreeImagePtr PositionMap(int width, int height)
{
    return MakeFloatImage(width, height, [&](int x, int storedRow) {
        const int row = height - 1 - storedRow;  // counted from the top
        return FloatPixel{static_cast<float>(x % 256) / 255.0f, static_cast<float>(row % 256) / 255.0f, 1.0f};
    });
}

TEST(InfoPanelCore, EarthWindowCentresOnTheLocation)
{
    const EarthWindowOrigin origin = EarthWindow(10.0, 20.0, 2048, 1024);
    EXPECT_EQ(origin.top, 391);
    EXPECT_EQ(origin.left, 1009);

    const FreeImagePtr map = PositionMap(2048, 1024);
    const DisplayPixels pixels = EarthMapPixels(map.get(), 10.0f, 20.0f);
    ASSERT_EQ(pixels.width, 256);
    ASSERT_EQ(pixels.height, 128);
    const auto at = [&](int x, int y, int channel) {
        return static_cast<int>(pixels.rgb[(static_cast<size_t>(y) * 256 + x) * 3 + channel]);
    };
    // Window pixel (x, y) is map column 1009 + x, row 391 + y.
    for (int x : {0, 100, 255})
        for (int y : {0, 50, 127})
        {
            if (x == 126 || y == 63)
                continue;
            EXPECT_EQ(at(x, y, 0), (1009 + x) % 256) << x << "," << y;
            EXPECT_EQ(at(x, y, 1), (391 + y) % 256) << x << "," << y;
        }
    // The mark: map columns 1135-1137, rows 453-455.
    for (int y = 61; y <= 65; ++y)
        for (int x = 125; x <= 129; ++x)
        {
            const bool mark = x >= 126 && x <= 128 && y >= 62 && y <= 64;
            EXPECT_EQ(at(x, y, 0) == 255 && at(x, y, 1) == 0 && at(x, y, 2) == 0, mark) << x << "," << y;
        }
}

TEST(InfoPanelCore, EarthWindowNeverReadsBeyondTheMap)
{
    // A white map: whatever of the window lies beyond it stays black.
    const FreeImagePtr map = MakeFloatImage(512, 256, [](int, int) { return FloatPixel{1, 1, 1}; });
    struct Case
    {
        float lat, lon;
        int blackX, blackY;  // a window pixel beyond the map
        int whiteX, whiteY;  // one on it
    };
    const Case cases[] = {
        {89.0f, 0.0f, 128, 0, 128, 127},    {-89.0f, 0.0f, 128, 127, 128, 0},
        {0.0f, 179.0f, 255, 64, 0, 64},     {0.0f, -179.0f, 0, 64, 255, 64},
        {89.9f, 179.9f, 255, 0, 0, 127},    {-90.0f, -180.0f, 0, 127, 255, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.lat << ", " << c.lon);
        const DisplayPixels pixels = EarthMapPixels(map.get(), c.lat, c.lon);
        ASSERT_TRUE(pixels.IsOk());
        const auto red = [&](int x, int y) { return pixels.rgb[(static_cast<size_t>(y) * 256 + x) * 3]; };
        EXPECT_EQ(red(c.blackX, c.blackY), 0);
        EXPECT_EQ(red(c.whiteX, c.whiteY), 255);
        EXPECT_EQ(pixels.rgb[(63 * 256 + 127) * 3 + 1], 0) << "the mark stays at the centre";
        EXPECT_EQ(red(127, 63), 255);
    }
    EXPECT_FALSE(EarthMapPixels(nullptr, 0, 0).IsOk());
}

TEST(InfoPanelCore, EarthMapChannelsSaturate)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const FreeImagePtr map = MakeFloatImage(256, 128, [&](int x, int) {
        return x < 100 ? FloatPixel{-0.5f, nan, 2.0f} : FloatPixel{0.5f, 0.25f, 1.0f};
    });
    const DisplayPixels pixels = EarthMapPixels(map.get(), 0.0f, 0.0f);
    ASSERT_TRUE(pixels.IsOk());
    EXPECT_EQ(pixels.rgb[0], 0);
    EXPECT_EQ(pixels.rgb[1], 0);
    EXPECT_EQ(pixels.rgb[2], 255);
    EXPECT_EQ(pixels.rgb[200 * 3], 127);
}

}  // namespace
