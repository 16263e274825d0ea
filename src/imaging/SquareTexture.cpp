/*
 * Makes a square float RGB copy of an image: FitToPowerOfTwoSquare picks the side by halving from
 * the longer edge, and SquareFloatImage box-rescales to that side, converting to float RGB after
 * the rescale, or before it when the filter refuses the type.
 */
#include "imaging/SquareTexture.h"

#include <algorithm>

#include "imaging/ImageFile.h"

int PowerOfTwoBelow(int longest, int minimum, int maximum)
{
    // Halves from maximum until the side is below longest: with maximum 2048 and minimum 256, an
    // edge of 1500 gives 1024, and one of exactly 1024 gives 512.
    for (int side = maximum; side > minimum; side /= 2)
        if (longest > side)
            return side;
    return minimum;
}

FreeImagePtr SquareFloatImage(FIBITMAP* image, int side)
{
    if (!image || side < 1 || !FreeImage_HasPixels(image) || FreeImage_GetWidth(image) == 0 ||
        FreeImage_GetHeight(image) == 0)
        return {};
    // Rescaling first keeps the float copy at the small size; types the filter does not take are converted
    // first instead.
    FreeImagePtr scaled(FreeImage_Rescale(image, side, side, FILTER_BOX));
    if (!scaled)
    {
        FreeImagePtr converted;
        FIBITMAP* floatRgb = AsFloatRgb(image, converted);
        if (!floatRgb)
            return {};
        scaled.reset(FreeImage_Rescale(floatRgb, side, side, FILTER_BOX));
        if (!scaled)
            return {};
    }
    // Only a result that is not already float RGB needs another copy.
    if (FreeImage_GetImageType(scaled.get()) == FIT_RGBF)
        return scaled;
    return FloatRgbCopy(scaled.get());
}

FreeImagePtr FitToPowerOfTwoSquare(FIBITMAP* image, int minimum, int maximum)
{
    if (!image)
        return {};
    const int longest =
        static_cast<int>(std::max(FreeImage_GetWidth(image), FreeImage_GetHeight(image)));
    return SquareFloatImage(image, PowerOfTwoBelow(longest, minimum, maximum));
}
