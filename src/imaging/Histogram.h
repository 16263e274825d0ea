// The level histogram of a map as the main window shows it: how many sampled pixels fall on each brightness
// level 0 to 350. Every tenth row is sampled.
#pragma once

#include <array>
#include <cstdint>

#include "platform/FreeImageHandle.h"

inline constexpr int kHistogramLevels = 351;
using LevelBins = std::array<std::int32_t, kHistogramLevels>;

struct LevelHistogram
{
    LevelBins bins{};
    float maxCount = 0.0f;  // the largest bin the panel scales its bars to; 0 when there is nothing to draw
};

// An 8-bit RGB picture (three bytes per pixel, rows of 3 * width bytes, top row first): rows 0, 10, 20, ...
// from the top, level = the mean of the three bytes.
LevelHistogram ByteMapLevels(const unsigned char* rgb, int width, int height);

// A map as a float RGB image (rows stored bottom first; other images are converted): stored rows 0, 10, 20, ... from the bottom, each channel c shown
// as c^(1/gamma) * 255 * multiply, level = the mean of the three. The environment counts levels 0 to 350; the
// reflection counts 1 to 350 and scales to the largest of bins 0 to 349. A gamma of 0 (or not a number) shows
// nothing, and so does a pixel whose level is not a number.
LevelHistogram FloatMapLevels(FIBITMAP* image, float gamma, float multiply, bool reflection);
