#include "imaging/ToneOperators.h"

// Placeholder until the operators land.
FreeImagePtr ToneMapStraight(FIBITMAP* source, float, float, int, float)
{
    FreeImagePtr image(FreeImage_Allocate(FreeImage_GetWidth(source), FreeImage_GetHeight(source), 32));
    return image;
}
