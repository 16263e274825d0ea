// Screen bitmaps made from library images (the bitmap needs the GUI toolkit running).
#pragma once

#include <wx/bitmap.h>
#include <wx/image.h>

#include "imaging/DisplayBitmap.h"

// Stores a new bitmap of the image in `bitmap` and returns true: (-1, -1) a thumbnail with a longer side of 50,
// width or height 0 the image fitted into 500 x 250, otherwise exactly width x height. Returns false and leaves
// `bitmap` alone for no image or a size that cannot be made.
bool FreeImageToBitmap(FIBITMAP* image, wxBitmap& bitmap, int width, int height);

// A toolkit image holding display pixels (an invalid image for empty pixels).
wxImage DisplayPixelsToImage(const DisplayPixels& pixels);
