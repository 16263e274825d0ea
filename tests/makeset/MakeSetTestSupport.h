// Helpers of the set creation tests: bitwise image comparison and small panoramas.
#pragma once

#include <cstring>

#include "platform/FreeImageHandle.h"
#include "support/TestSupport.h"

namespace makeset {

// Same type, depth, size and the same bytes in every row.
inline bool SameImage(FIBITMAP* a, FIBITMAP* b)
{
    if (!a || !b)
        return false;
    if (FreeImage_GetImageType(a) != FreeImage_GetImageType(b) || FreeImage_GetBPP(a) != FreeImage_GetBPP(b) ||
        FreeImage_GetWidth(a) != FreeImage_GetWidth(b) || FreeImage_GetHeight(a) != FreeImage_GetHeight(b))
        return false;
    const unsigned rowBytes = FreeImage_GetLine(a);
    for (unsigned y = 0; y < FreeImage_GetHeight(a); ++y)
        if (std::memcmp(FreeImage_GetScanLine(a, static_cast<int>(y)), FreeImage_GetScanLine(b, static_cast<int>(y)),
                        rowBytes) != 0)
            return false;
    return true;
}

// A panorama with a different colour in every pixel and a few values above 1.
inline FreeImagePtr Panorama(int width, int height)
{
    return MakeFloatImage(width, height, [&](int x, int y) {
        const float u = static_cast<float>(x) / static_cast<float>(width);
        const float v = static_cast<float>(y) / static_cast<float>(height);
        return FloatPixel{u * 3.0f, v, (x * 7 + y * 3) % 11 / 10.0f};
    });
}

}  // namespace makeset
