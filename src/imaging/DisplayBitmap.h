// Library images made ready for the screen: display pixels of a requested size (fitted preview, exact size or
// thumbnail), square plate thumbnails and icon patches cut out of a panorama. Inputs are never changed; every
// result is new and owned by the caller.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/FreeImageHandle.h"

// The box a preview is fitted into, and the longer side of a display thumbnail.
inline constexpr int kPreviewFitWidth = 500;
inline constexpr int kPreviewFitHeight = 250;
inline constexpr int kDisplayThumbnailSide = 50;
// Side of every patch CropSquarePatch returns.
inline constexpr int kPatchSide = 128;

struct PixelSize
{
    int width = 0;
    int height = 0;
};

// Size of the display pixels for a request of (width, height) on an image of the given size when width or
// height is 0 (fitted into 500 x 250, never enlarged, never a side of 0) or both are non-zero (exactly width x
// height). The thumbnail request (-1, -1) is sized by the image library and not answered here.
PixelSize DisplaySize(int imageWidth, int imageHeight, int width, int height);

// 8-bit red, green, blue per pixel, rows from the top: what a screen bitmap is made of.
struct DisplayPixels
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    bool IsOk() const { return width > 0 && height > 0; }
};

// The display pixels of an image: (-1, -1) a thumbnail whose longer side is 50 (a smaller image keeps its
// size), otherwise the size of DisplaySize. Channels are display values in 0..1, saturated into bytes. Empty
// for no image or a size the library cannot make.
DisplayPixels MakeDisplayPixels(FIBITMAP* image, int width, int height);

// A 50 x 50 black picture with the image's thumbnail (longer side 50, aspect kept) in its top-left corner.
// Float and 16-bit images are tone-mapped straight to bytes; palettised and grey ones come out in their colours.
// No image gives the black picture alone.
DisplayPixels IconThumbnailPixels(FIBITMAP* image);

// A float RGB image drawn with gamma g and multiplier m: each channel c becomes powf(c, 1 / g) * 255 * m in single
// precision, saturated to a byte (negative and non-finite values give 0). A gamma of exactly 0 counts as 0.00001.
// Empty for an image that is not float RGB.
DisplayPixels RenderFloatPreview(FIBITMAP* floatRgb, float gamma, float multiplier);

// An n x n 32-bit image with the image's thumbnail (longer side n) centred on opaque black. None for no image
// or n below 1.
FreeImagePtr MakeSquareThumbnail(FIBITMAP* image, int n);

// A 128 x 128 float RGB image of the n x n square around picture point (x, y) (y from the top), kept inside
// the picture; the whole picture when it is narrower or lower than n. None for no image or n below 1.
FreeImagePtr CropSquarePatch(FIBITMAP* image, int x, int y, int n);
