// A read-only view of a floating-point map (three floats per pixel) by rows counted from the top of the picture,
// for the light tools' pixel work. The image library keeps the bottom row first, so row r of the picture is its
// scan line H - 1 - r; the view hides that turn.
#pragma once

#include <cstddef>

#include "imaging/FinitePixels.h"
#include "platform/FreeImageHandle.h"

struct FloatMapRows
{
    int width = 0;
    int height = 0;
    const unsigned char* bits = nullptr;  // scan line 0, the picture's bottom row
    std::ptrdiff_t pitch = 0;             // bytes from one scan line to the next

    bool Empty() const { return bits == nullptr || width <= 0 || height <= 0; }
    // Row r counted from the top; the caller keeps r inside the picture.
    const FIRGBF* TopRow(int r) const
    {
        return reinterpret_cast<const FIRGBF*>(bits + static_cast<std::ptrdiff_t>(height - 1 - r) * pitch);
    }
    const FIRGBF* ScanLine(int s) const
    {
        return reinterpret_cast<const FIRGBF*>(bits + static_cast<std::ptrdiff_t>(s) * pitch);
    }
};

// The view of a three-float image; an empty view for no image or any other pixel type.
inline FloatMapRows FloatMapRowsOf(FIBITMAP* image)
{
    FloatMapRows rows;
    if (!image || FreeImage_GetImageType(image) != FIT_RGBF)
        return rows;
    rows.width = static_cast<int>(FreeImage_GetWidth(image));
    rows.height = static_cast<int>(FreeImage_GetHeight(image));
    rows.bits = FreeImage_GetBits(image);
    rows.pitch = static_cast<std::ptrdiff_t>(FreeImage_GetPitch(image));
    return rows;
}
