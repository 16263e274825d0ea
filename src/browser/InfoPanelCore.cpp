/*
 * Works out the info panel's picture values: the projection overlay for a map number, the view
 * size a picture is fitted to within 256 x 128, and a 256 x 128 window cut from a float RGB world
 * map around a location. EarthMapPixels asks EarthWindow for the window's top-left map pixel,
 * copies the overlapping map pixels into a zeroed byte buffer, then stamps a red marker. No state
 * is kept between calls.
 */
#include "browser/InfoPanelCore.h"

#include "platform/Saturate.h"

int OverlayForMapNumber(int mapNumber)
{
    // Map numbers 0 to 3 pass through unchanged; any other value, negative or 4 and above, gives
    // -1.
    return mapNumber >= 0 && mapNumber <= 3 ? mapNumber : -1;
}

PixelSize FitInto256x128(int width, int height)
{
    if (width <= 0 || height <= 0)
        return {0, 0};
    if (width <= 256 && height <= 128)
        return {width, height};
    // Whole-number arithmetic: scaling through a float factor would make an exact 128 come out as 127.
    const long long w = width;
    const long long h = height;
    PixelSize size;
    // The height the picture gets when its width becomes 256. For 512 x 128 this is 64, which
    // fits, so the result is 256 x 64. For 100 x 400 it is 1024, so the width is scaled instead:
    // 100*128/400 = 32, giving 32 x 128.
    const long long scaledHeight = h * 256 / w;
    if (scaledHeight <= 128)
        size = {256, static_cast<int>(scaledHeight)};
    else
        size = {static_cast<int>(w * 128 / h), 128};
    // A very thin picture such as 10000 x 1 truncates its height to 0, so each side is kept at
    // least 1.
    if (size.width < 1)
        size.width = 1;
    if (size.height < 1)
        size.height = 1;
    return size;
}

EarthWindowOrigin EarthWindow(double latitude, double longitude, int mapWidth, int mapHeight)
{
    EarthWindowOrigin origin;
    // Latitude 90 maps to row 0 and -90 to the map's last row, and half the window is subtracted
    // to centre it. For latitude 0 and longitude 0 on a 1024 x 512 map, the origin is top 192,
    // left 384.
    origin.top = SaturateToInt((90.0 - latitude) / 180.0 * mapHeight - kEarthWindowHeight / 2);
    origin.left = SaturateToInt((longitude + 180.0) / 360.0 * mapWidth - kEarthWindowWidth / 2);
    return origin;
}

DisplayPixels EarthMapPixels(FIBITMAP* floatMap, float latitude, float longitude)
{
    DisplayPixels pixels;
    if (!floatMap || FreeImage_GetImageType(floatMap) != FIT_RGBF)
        return pixels;
    const int width = static_cast<int>(FreeImage_GetWidth(floatMap));
    const int height = static_cast<int>(FreeImage_GetHeight(floatMap));
    if (width <= 0 || height <= 0)
        return pixels;
    pixels.width = kEarthWindowWidth;
    pixels.height = kEarthWindowHeight;
    pixels.rgb.assign(static_cast<size_t>(kEarthWindowWidth) * kEarthWindowHeight * 3, 0);

    const EarthWindowOrigin origin = EarthWindow(latitude, longitude, width, height);
    for (int y = 0; y < kEarthWindowHeight; ++y)
    {
        // Only map pixels are read; the window's part beyond the poles or the date line stays black.
        const long long mapRow = static_cast<long long>(origin.top) + y;
        if (mapRow < 0 || mapRow >= height)
            continue;
        // FreeImage stores scanlines bottom-up, so map row 0 (north) is read from scanline height
        // - 1.
        const auto* row = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(floatMap, height - 1 - static_cast<int>(mapRow)));
        std::uint8_t* out = pixels.rgb.data() + static_cast<size_t>(y) * kEarthWindowWidth * 3;
        for (int x = 0; x < kEarthWindowWidth; ++x)
        {
            const long long column = static_cast<long long>(origin.left) + x;
            if (column < 0 || column >= width)
                continue;
            const FIRGBF& p = row[column];
            out[3 * x] = SaturateToByte(p.red * 255.0f);
            out[3 * x + 1] = SaturateToByte(p.green * 255.0f);
            out[3 * x + 2] = SaturateToByte(p.blue * 255.0f);
        }
    }
    // The marker covers x 126-128 and y 62-64. It ends at window pixel (128, 64), which is where
    // EarthWindow placed the location.
    for (int y = 62; y <= 64; ++y)
        for (int x = 126; x <= 128; ++x)
        {
            std::uint8_t* p = pixels.rgb.data() + (static_cast<size_t>(y) * kEarthWindowWidth + x) * 3;
            p[0] = 255;
            p[1] = 0;
            p[2] = 0;
        }
    return pixels;
}
