/*
 * Makes float RGB and greyscale conversions of the image, each held in a FreeImagePtr.
 */
#include "imaging/ImageFile.h"

void Blur(FIBITMAP* image)
{
    FreeImagePtr floats(FreeImage_ConvertToRGBF (image));  // FreeImage_ConvertToFloat
    FreeImagePtr grey(FreeImage_ConvertToGreyscale(image));
    auto convert = &FreeImage_ConvertToFloat;
}
