// The square power-of-two pictures the OpenGL views take as textures: the world map, the sphere viewer and the
// object preview each fit a map into one of these before handing it over.
#pragma once

#include "platform/FreeImageHandle.h"

// The largest power of two from `minimum` to `maximum` that `longest` exceeds; `minimum` when it exceeds none
// (4097 gives 4096, 4096 gives 2048 between 128 and 4096). The bounds are powers of two.
int PowerOfTwoBelow(int longest, int minimum, int maximum);

// The image box-rescaled to a side x side square (its aspect is not kept) as three float channels; none for no
// image or a side below 1.
FreeImagePtr SquareFloatImage(FIBITMAP* image, int side);

// The image fitted to the square whose side PowerOfTwoBelow gives for its longer side.
FreeImagePtr FitToPowerOfTwoSquare(FIBITMAP* image, int minimum, int maximum);
