/*
 * Converts bitmaps to float images: single-channel float images go through ConvertToFloat, and
 * every other type becomes RGB float.
 */
#include "imaging/ImageFile.h"

FreeImagePtr ConvertToFloatRgb(FIBITMAP* source)
{
    if (FreeImage_GetImageType(source) == FIT_FLOAT)
        return FreeImagePtr(FreeImage_ConvertToFloat(source));
    return FreeImagePtr(FreeImage_ConvertToRGBF(source));
}

// Not a call: FreeImage_ConvertToRGBAF clamps alpha images.
FreeImagePtr WithAlpha(FIBITMAP* source)
{
    return FreeImagePtr(FreeImage_ConvertToRGBAF(source));
}
