// Helpers of the panorama tests: thread counts, noise images and bitwise comparison.
#pragma once

#include <cstring>

#include "platform/ParallelRows.h"
#include "support/TestSupport.h"

// Runs the row-parallel loops with a given number of threads while it lives.
class ThreadCount
{
public:
    explicit ThreadCount(int threads) { SetParallelThreadCount(threads); }
    ~ThreadCount() { SetParallelThreadCount(0); }
    ThreadCount(const ThreadCount&) = delete;
    ThreadCount& operator=(const ThreadCount&) = delete;
};

// A float RGB image of values 0 to `scale`, the same for the same seed.
inline FreeImagePtr NoiseImage(int width, int height, float scale = 1.0f, unsigned seed = 7)
{
    unsigned state = seed;
    auto next = [&] {
        state = state * 1103515245u + 12345u;
        return static_cast<float>((state >> 8) & 0xffff) / 65536.0f * scale;
    };
    return MakeFloatImage(width, height, [&](int, int) { return FloatPixel{next(), next(), next()}; });
}

// The same size and the same bits in every float.
inline bool SamePixels(FIBITMAP* a, FIBITMAP* b)
{
    const unsigned width = FreeImage_GetWidth(a);
    const unsigned height = FreeImage_GetHeight(a);
    if (FreeImage_GetWidth(b) != width || FreeImage_GetHeight(b) != height)
        return false;
    for (unsigned y = 0; y < height; ++y)
        if (std::memcmp(FreeImage_GetScanLine(a, static_cast<int>(y)), FreeImage_GetScanLine(b, static_cast<int>(y)),
                        width * sizeof(FIRGBF)) != 0)
            return false;
    return true;
}
