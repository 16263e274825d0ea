/*
 * Converts float RGB pictures into packed 8-bit RGB texels for upload. FloatRowToTexels handles
 * one scanline, FloatImageTexels runs it over every row of a float bitmap, and SquareTexels first
 * rescales any image to a square and converts it to float RGB.
 */
#include "preview/TexelMath.h"

#include "imaging/ImageFile.h"
#include "platform/ParallelRows.h"
#include "platform/Saturate.h"

void FloatRowToTexels(const float* rgb, int pixelCount, std::uint8_t* texels, float exposure, bool mirrored)
{
    for (int pixel = 0; pixel < pixelCount; ++pixel)
    {
        // Mirrored, output pixel 0 reads the last source pixel.
        const float* source = rgb + 3 * (mirrored ? pixelCount - 1 - pixel : pixel);
        std::uint8_t* target = texels + 3 * pixel;
        for (int channel = 0; channel < 3; ++channel)
            target[channel] = SaturateToByte(source[channel] * 255.0f * exposure);
    }
}

void FloatImageTexels(FIBITMAP* floatRgb, std::vector<std::uint8_t>& texels, float exposure, bool mirrored)
{
    // Anything but a float RGB bitmap with pixels leaves the vector empty rather than holding the
    // previous call's texels.
    if (!floatRgb || FreeImage_GetImageType(floatRgb) != FIT_RGBF || !FreeImage_HasPixels(floatRgb))
    {
        texels.clear();
        return;
    }
    const int width = static_cast<int>(FreeImage_GetWidth(floatRgb));
    const int height = static_cast<int>(FreeImage_GetHeight(floatRgb));
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    texels.resize(rowBytes * static_cast<size_t>(height));
    std::uint8_t* out = texels.data();
    // Each row writes only its own rowBytes span, so rows can be split across threads without
    // locking.
    ParallelRows(height, [&](int first, int end) {
        for (int row = first; row < end; ++row)
            FloatRowToTexels(reinterpret_cast<const float*>(FreeImage_GetScanLine(floatRgb, row)), width,
                             out + static_cast<size_t>(row) * rowBytes, exposure, mirrored);
    }, width);
}

std::vector<std::uint8_t> FloatImageTexels(FIBITMAP* floatRgb)
{
    std::vector<std::uint8_t> texels;
    FloatImageTexels(floatRgb, texels);
    return texels;
}

std::vector<std::uint8_t> SquareTexels(FIBITMAP* image, int side)
{
    if (!image || FreeImage_GetWidth(image) == 0 || FreeImage_GetHeight(image) == 0 || !FreeImage_HasPixels(image))
        return {};
    // The square stretches a non-square photograph; the mesh's aspect gives the plate its shape
    // back.
    FreeImagePtr scaled(FreeImage_Rescale(image, side, side, FILTER_BOX));
    if (!scaled)
        return {};
    // `converted` and `scaled` both live until the texels are made from AsFloatRgb's result.
    FreeImagePtr converted;
    return FloatImageTexels(AsFloatRgb(scaled.get(), converted));
}
