// Damaged files (a broken camera pipeline, a half-float overflow) carry NaN and infinite channels. Wherever a
// whole image is reduced or drawn, such a channel counts as 0: one such pixel then neither wins every maximum nor
// turns an average, and with it a whole preview, into NaN.
#pragma once

#include <cmath>
#include <cstddef>

#include "platform/FreeImageHandle.h"

inline float FiniteOrZero(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

inline FIRGBF FinitePixel(const FIRGBF& p)
{
    return {FiniteOrZero(p.red), FiniteOrZero(p.green), FiniteOrZero(p.blue)};
}

// Sets every non-finite channel of a float image (grey, RGB or RGBA floats) to 0, in its own pixels, and returns
// how many pixels held one; any other type is left alone (0).
size_t ZeroNonFinite(FIBITMAP* image);

// A copy of a float image (grey, RGB or RGBA floats) with every non-finite channel set to 0; none when the image
// holds no such channel or is of another type, so a sound image is used as it is.
FreeImagePtr FiniteCopy(FIBITMAP* image);

// The image to reduce or draw: `image` itself when it holds no non-finite channel, else its FiniteCopy, kept in
// `holder` (as AsFloatRgb keeps its conversion).
FIBITMAP* FiniteView(FIBITMAP* image, FreeImagePtr& holder);
