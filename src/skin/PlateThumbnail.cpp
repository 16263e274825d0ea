#include "skin/PlateThumbnail.h"

#include <algorithm>

#include "imaging/ImageFile.h"
#include "imaging/ToneOperators.h"
#include "platform/ParallelRows.h"

namespace {

// An 8-bit colour image of 24 or 32 bits per pixel made from whatever the thumbnail step gave: the library's
// thumbnail leaves small float images as they are and may give grey or palette bytes.
// The image itself when it already is one, else a converted copy kept in `holder`.
FIBITMAP* AsColourBytes(FIBITMAP* image, FreeImagePtr& holder)
{
    if (FreeImage_GetImageType(image) == FIT_BITMAP)
    {
        const unsigned bpp = FreeImage_GetBPP(image);
        if (bpp == 24 || bpp == 32)
            return image;
        holder.reset(FreeImage_ConvertTo24Bits(image));
        return holder.get();
    }
    FreeImagePtr converted;
    FIBITMAP* floats = AsFloatRgb(image, converted);
    if (!floats)
        return nullptr;
    holder = ToneMapStraight(floats, 1.0f, 0.0f, 0, 1.0f);
    return holder.get();
}

}  // namespace

wxImage LoadPlateThumbnailImage(const wxString& path, int size)
{
    if (size < 1 || size > kMaxImageSide)
        return wxImage();
    // A JPEG is decoded at the smallest of its decoder's scales that still covers the thumbnail: a photograph's
    // thumbnail costs an eighth of its full decode, or less.
    FreeImagePtr loaded = LoadImageFile(path, nullptr, nullptr, size << 16);
    if (!loaded)
        return wxImage();
    // Float images have no 24-bit conversion; they go to the thumbnail step as loaded.
    FreeImagePtr bytes(FreeImage_ConvertTo24Bits(loaded.get()));
    FreeImagePtr thumbnail(FreeImage_MakeThumbnail(bytes ? bytes.get() : loaded.get(), size, TRUE));
    if (!thumbnail)
        return wxImage();
    FreeImagePtr holder;
    FIBITMAP* colour = AsColourBytes(thumbnail.get(), holder);
    if (!colour)
        return wxImage();

    wxImage square(size, size, true);  // black
    const int width = std::min(size, static_cast<int>(FreeImage_GetWidth(colour)));
    const int height = std::min(size, static_cast<int>(FreeImage_GetHeight(colour)));
    const int rows = static_cast<int>(FreeImage_GetHeight(colour));
    const int step = static_cast<int>(FreeImage_GetBPP(colour) / 8);
    unsigned char* out = square.GetData();
    for (int row = 0; row < height; ++row)
    {
        // The library keeps the bottom row first.
        const BYTE* in = FreeImage_GetScanLine(colour, rows - 1 - row);
        unsigned char* line = out + static_cast<size_t>(row) * size * 3;
        for (int x = 0; x < width; ++x, in += step, line += 3)
        {
            line[0] = in[FI_RGBA_RED];
            line[1] = in[FI_RGBA_GREEN];
            line[2] = in[FI_RGBA_BLUE];
        }
    }
    return square;
}

wxBitmap LoadPlateThumbnail(const wxString& path, int size)
{
    const wxImage image = LoadPlateThumbnailImage(path, size);
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

std::vector<wxImage> LoadPlateThumbnailImages(const std::vector<wxString>& paths, int size)
{
    std::vector<wxImage> images(paths.size());
    // Each task writes its own slot, so the order never depends on which thread finished first.
    ParallelForEach(static_cast<int>(paths.size()), [&](int i) {
        const size_t slot = static_cast<size_t>(i);
        if (!paths[slot].empty())
            images[slot] = LoadPlateThumbnailImage(paths[slot], size);
    });
    return images;
}
