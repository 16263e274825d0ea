// One process-wide slot for a floating-point image handed from the code that loads a map to the OpenGL view
// that turns it into a texture, or to the full-size viewer, which only reads it while it is built. Storing an
// image frees the one held before. Empty at start-up; the taker leaves it empty. GUI thread only.
#pragma once

#include "platform/FreeImageHandle.h"

extern FreeImagePtr SharedFloatImage;
