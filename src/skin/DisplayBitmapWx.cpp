/*
 * Turns display pixels into toolkit images and bitmaps. FreeImageToBitmap sizes the library image
 * through MakeDisplayPixels, then wraps the copied pixels in a bitmap.
 */
#include "skin/DisplayBitmapWx.h"

#include <cstring>

wxImage DisplayPixelsToImage(const DisplayPixels& pixels)
{
    if (!pixels.IsOk())
        return wxImage();
    wxImage image(pixels.width, pixels.height, false);
    // Copies rgb.size() bytes into a buffer of width x height x 3 RGB bytes.
    std::memcpy(image.GetData(), pixels.rgb.data(), pixels.rgb.size());
    return image;
}

bool FreeImageToBitmap(FIBITMAP* image, wxBitmap& bitmap, int width, int height)
{
    const DisplayPixels pixels = MakeDisplayPixels(image, width, height);
    if (!pixels.IsOk())
        return false;
    bitmap = wxBitmap(DisplayPixelsToImage(pixels));
    return true;
}
