#include "imaging/DisplayBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "imaging/FinitePixels.h"
#include "imaging/ImageFile.h"
#include "imaging/ToneOperators.h"
#include "platform/ParallelRows.h"
#include "platform/Saturate.h"

namespace {

// 24- or 32-bit library pixels to top-down RGB bytes.
DisplayPixels BytesToDisplay(FIBITMAP* image)
{
    DisplayPixels pixels;
    pixels.width = static_cast<int>(FreeImage_GetWidth(image));
    pixels.height = static_cast<int>(FreeImage_GetHeight(image));
    const int step = static_cast<int>(FreeImage_GetBPP(image) / 8);
    pixels.rgb.resize(static_cast<size_t>(pixels.width) * pixels.height * 3);
    ParallelRows(pixels.height, [&](int y0, int y1) {
        for (int i = y0; i < y1; ++i)
        {
            const BYTE* in = FreeImage_GetScanLine(image, pixels.height - 1 - i);
            std::uint8_t* out = pixels.rgb.data() + static_cast<size_t>(i) * pixels.width * 3;
            for (int x = 0; x < pixels.width; ++x, in += step, out += 3)
            {
                out[0] = in[FI_RGBA_RED];
                out[1] = in[FI_RGBA_GREEN];
                out[2] = in[FI_RGBA_BLUE];
            }
        }
    }, pixels.width);
    return pixels;
}

// The thumbnail is made in the image's own type and only then brought to bytes, so a large float panorama is
// never tone-mapped or converted at full size.
DisplayPixels ThumbnailPixels(FIBITMAP* image)
{
    // Resampling spreads a NaN or infinite pixel over its neighbours: it is set to 0 first.
    FreeImagePtr finite;
    image = FiniteView(image, finite);
    FreeImagePtr thumbnail(FreeImage_MakeThumbnail(image, kDisplayThumbnailSide, FALSE));
    if (!thumbnail)
        return {};
    FreeImagePtr bytes;
    FIBITMAP* readable = thumbnail.get();
    const unsigned bpp = FreeImage_GetBPP(readable);
    if (FreeImage_GetImageType(readable) != FIT_BITMAP)
    {
        // Display values are already in 0..1: brought to bytes unchanged.
        bytes = ToneMapStraight(readable, 1.0f, 0.0f, 0, 1.0f);
        readable = bytes.get();
    }
    else if (bpp != 24 && bpp != 32)
    {
        bytes.reset(FreeImage_ConvertTo24Bits(readable));
        readable = bytes.get();
    }
    if (!readable || FreeImage_GetImageType(readable) != FIT_BITMAP || FreeImage_GetBPP(readable) < 24)
        return {};
    return BytesToDisplay(readable);
}

// Float RGB copy of an image resampled to width x height with a box filter; the float image itself (no copy)
// when it already has that size.
FIBITMAP* FloatRgbOfSize(FIBITMAP* image, int width, int height, FreeImagePtr& holder)
{
    FreeImagePtr converted;
    FIBITMAP* floats = AsFloatRgb(image, converted);
    if (!floats)
        return nullptr;
    if (static_cast<int>(FreeImage_GetWidth(floats)) == width && static_cast<int>(FreeImage_GetHeight(floats)) == height)
    {
        if (converted)
            holder = std::move(converted);
        return floats;
    }
    holder.reset(FreeImage_Rescale(floats, width, height, FILTER_BOX));
    return holder.get();
}

}  // namespace

PixelSize DisplaySize(int imageWidth, int imageHeight, int width, int height)
{
    if (width != 0 && height != 0)
        return {width, height};
    if (imageWidth <= kPreviewFitWidth && imageHeight <= kPreviewFitHeight)
        return {imageWidth, imageHeight};
    // A very long or very tall picture would round its short side to 0, which the library cannot resample to.
    const long long fittedHeight = static_cast<long long>(imageHeight) * kPreviewFitWidth / imageWidth;
    if (fittedHeight <= kPreviewFitHeight)
        return {kPreviewFitWidth, std::max(1, static_cast<int>(fittedHeight))};
    const long long fittedWidth = static_cast<long long>(imageWidth) * kPreviewFitHeight / imageHeight;
    return {std::max(1, static_cast<int>(fittedWidth)), kPreviewFitHeight};
}

DisplayPixels MakeDisplayPixels(FIBITMAP* image, int width, int height)
{
    if (!image || FreeImage_GetWidth(image) == 0 || FreeImage_GetHeight(image) == 0)
        return {};
    if (width == -1 && height == -1)
        return ThumbnailPixels(image);
    // Resampling spreads a NaN or infinite pixel over its neighbours: it is set to 0 first.
    FreeImagePtr finite;
    image = FiniteView(image, finite);
    const PixelSize size = DisplaySize(static_cast<int>(FreeImage_GetWidth(image)),
                                       static_cast<int>(FreeImage_GetHeight(image)), width, height);
    if (size.width <= 0 || size.height <= 0)
        return {};
    FreeImagePtr holder;
    FIBITMAP* resampled = FloatRgbOfSize(image, size.width, size.height, holder);
    if (!resampled)
        return {};
    return RenderFloatPreview(resampled, 1.0f, 1.0f);
}

FreeImagePtr MakeSquareThumbnail(FIBITMAP* image, int n)
{
    if (!image || n < 1)
        return nullptr;
    FreeImagePtr finite;
    image = FiniteView(image, finite);
    FreeImagePtr thumbnail(FreeImage_MakeThumbnail(image, n, FALSE));
    if (!thumbnail)
        return nullptr;
    FreeImagePtr converted;
    FIBITMAP* floats = AsFloatRgb(thumbnail.get(), converted);
    if (!floats)
        return nullptr;
    const int w = std::min(n, static_cast<int>(FreeImage_GetWidth(floats)));
    const int h = std::min(n, static_cast<int>(FreeImage_GetHeight(floats)));
    const int ox = (n - w) / 2;
    const int oy = (n - h) / 2;

    FreeImagePtr square(FreeImage_Allocate(n, n, 32));
    if (!square)
        return nullptr;
    ParallelRows(n, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
        {
            BYTE* out = FreeImage_GetScanLine(square.get(), y);
            // Opaque black everywhere: a zero alpha would make the background and picture vanish where the
            // square is drawn or saved with its alpha.
            for (int x = 0; x < n; ++x)
            {
                BYTE* p = out + 4 * x;
                p[FI_RGBA_RED] = p[FI_RGBA_GREEN] = p[FI_RGBA_BLUE] = 0;
                p[FI_RGBA_ALPHA] = 255;
            }
            const int ty = y - oy;
            if (ty < 0 || ty >= h)
                continue;
            const auto* in = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(floats, ty));
            for (int x = 0; x < w; ++x)
            {
                BYTE* p = out + 4 * (ox + x);
                p[FI_RGBA_RED] = SaturateToByte(in[x].red * 255.0f);
                p[FI_RGBA_GREEN] = SaturateToByte(in[x].green * 255.0f);
                p[FI_RGBA_BLUE] = SaturateToByte(in[x].blue * 255.0f);
            }
        }
    }, n);
    return square;
}

FreeImagePtr CropSquarePatch(FIBITMAP* image, int x, int y, int n)
{
    if (!image || n < 1)
        return nullptr;
    const int width = static_cast<int>(FreeImage_GetWidth(image));
    const int height = static_cast<int>(FreeImage_GetHeight(image));
    if (width < n || height < n)
    {
        FreeImagePtr whole(FreeImage_Rescale(image, kPatchSide, kPatchSide, FILTER_BOX));
        if (!whole || FreeImage_GetImageType(whole.get()) == FIT_RGBF)
            return whole;
        return ConvertToFloatRgb(whole.get());
    }

    FreeImagePtr converted;
    FIBITMAP* floats = AsFloatRgb(image, converted);
    if (!floats)
        return nullptr;

    // A square pushed against the right or lower edge stops one pixel short of it; on a picture exactly n wide
    // or high that would start at -1, so the corner is kept inside the picture.
    long long x0 = std::max(0LL, static_cast<long long>(x) - n / 2);
    long long y0 = std::max(0LL, static_cast<long long>(y) - n / 2);
    if (x0 + n - 1 >= width)
        x0 = width - n - 1;
    if (y0 + n - 1 >= height)
        y0 = height - n - 1;
    x0 = std::max(0LL, x0);
    y0 = std::max(0LL, y0);

    FreeImagePtr patch(FreeImage_AllocateT(FIT_RGBF, n, n));
    if (!patch)
        return nullptr;
    // Picture row y0 + i (from the top) is library row height - 1 - y0 - i; it becomes patch row i from the
    // top, library row n - 1 - i. Reading the rows this way needs no flipped copy of the picture.
    ParallelRows(n, [&](int i0, int i1) {
        for (int i = i0; i < i1; ++i)
        {
            const auto* in = reinterpret_cast<const FIRGBF*>(
                FreeImage_GetScanLine(floats, static_cast<int>(height - 1 - y0 - i)));
            auto* out = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(patch.get(), n - 1 - i));
            std::memcpy(out, in + x0, sizeof(FIRGBF) * static_cast<size_t>(n));
        }
    }, n);
    if (n == kPatchSide)
        return patch;
    return FreeImagePtr(FreeImage_Rescale(patch.get(), kPatchSide, kPatchSide, FILTER_BOX));
}

DisplayPixels IconThumbnailPixels(FIBITMAP* image)
{
    DisplayPixels pixels;
    pixels.width = kDisplayThumbnailSide;
    pixels.height = kDisplayThumbnailSide;
    pixels.rgb.assign(static_cast<size_t>(kDisplayThumbnailSide) * kDisplayThumbnailSide * 3, 0);
    if (!image)
        return pixels;
    const DisplayPixels thumbnail = ThumbnailPixels(image);
    const int width = std::min(kDisplayThumbnailSide, thumbnail.width);
    const int height = std::min(kDisplayThumbnailSide, thumbnail.height);
    for (int y = 0; y < height; ++y)
        std::memcpy(pixels.rgb.data() + static_cast<size_t>(y) * kDisplayThumbnailSide * 3,
                    thumbnail.rgb.data() + static_cast<size_t>(y) * thumbnail.width * 3, static_cast<size_t>(width) * 3);
    return pixels;
}

DisplayPixels RenderFloatPreview(FIBITMAP* floatRgb, float gamma, float multiplier)
{
    DisplayPixels pixels;
    if (!floatRgb || FreeImage_GetImageType(floatRgb) != FIT_RGBF)
        return pixels;
    pixels.width = static_cast<int>(FreeImage_GetWidth(floatRgb));
    pixels.height = static_cast<int>(FreeImage_GetHeight(floatRgb));
    pixels.rgb.resize(static_cast<size_t>(pixels.width) * pixels.height * 3);
    if (gamma == 0.0f)
        gamma = 0.00001f;
    const float exponent = 1.0f / gamma;
    // pow(c, 1) is c: the plain display conversion skips the call for every channel.
    const bool plain = exponent == 1.0f;
    const auto channel = [exponent, multiplier, plain](float c) {
        c = FiniteOrZero(c);
        return SaturateToByte((plain ? c : std::pow(c, exponent)) * 255.0f * multiplier);
    };
    ParallelRows(pixels.height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
        {
            const auto* in =
                reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(floatRgb, pixels.height - 1 - y));
            std::uint8_t* out = pixels.rgb.data() + static_cast<size_t>(y) * pixels.width * 3;
            for (int x = 0; x < pixels.width; ++x, out += 3)
            {
                out[0] = channel(in[x].red);
                out[1] = channel(in[x].green);
                out[2] = channel(in[x].blue);
            }
        }
    }, pixels.width);
    return pixels;
}
