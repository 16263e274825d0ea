// What the browser's info panel computes before it touches a control: the projection icon of a picture button,
// the size a picture is fitted to, and the earth-map window around a set's location.
#pragma once

#include <wx/string.h>

#include "imaging/DisplayBitmap.h"

// The projection icon a picture button shows for a map number (projection code minus 1): 0 sphere,
// 1 cylinder, 2 angular, 3 rectangle; -1 (none) for everything else, the cubic layouts included.
int OverlayForMapNumber(int mapNumber);

// The image view's size for a picture of w x h: kept when it fits into 256 x 128, otherwise scaled to fit with
// its aspect ratio (sides truncated, never 0).
PixelSize FitInto256x128(int width, int height);

// The 256 x 128 window of a W x H world map (north up, longitude -180 at the left) centred on a location: the
// map row and column of the window's top-left pixel, which may lie outside the map.
struct EarthWindowOrigin
{
    int top = 0;
    int left = 0;
};
EarthWindowOrigin EarthWindow(double latitude, double longitude, int mapWidth, int mapHeight);

inline constexpr int kEarthWindowWidth = 256;
inline constexpr int kEarthWindowHeight = 128;

// The window's pixels from a float RGB world map: each channel times 255, saturated (negative and NaN give 0);
// the part of the window beyond the map black; a red 3 x 3 mark at the window's centre (x 126-128, y 62-64).
// Empty pixels for no map or a map with a side of 0.
DisplayPixels EarthMapPixels(FIBITMAP* floatMap, float latitude, float longitude);
