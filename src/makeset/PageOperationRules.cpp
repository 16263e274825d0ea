/*
 * Turns the dialog's page operations into the short step texts a page's history records, maps size
 * presets and preview clicks onto source sizes and pixels, and carries a background's hue and
 * saturation back into the source image. Only the transfer touches pixels: it reads the background
 * as bytes and rewrites the source in place as float RGB, with row ranges handed to ParallelRows.
 */
#include "makeset/PageOperationRules.h"

#include <algorithm>
#include <cmath>

#include "imaging/Colour.h"
#include "imaging/ImageFile.h"
#include "imaging/ToneOperators.h"
#include "platform/CNumbers.h"
#include "platform/ParallelRows.h"
#include "platform/Saturate.h"

wxString ScaleStepText(int width, int height)
{
    return "-S " + FormatCInt(width) + " " + FormatCInt(height);
}

wxString ReprojectStepText(int from, int to)
{
    return "-P " + FormatCInt(from) + " " + FormatCInt(to);
}

wxString BlurStepText(double radius, int mode)
{
    return "-B " + FormatCInt(SaturateToInt(radius)) + " " + FormatCInt(mode);
}

// Both parameters are recorded as whole numbers, so 0.5 and 0.9 both read 0 in the history.
wxString ToneStepText(int toneOperator, double p1, double p2)
{
    return "-T " + FormatCInt(toneOperator) + " " + FormatCInt(SaturateToInt(p1)) + " " +
           FormatCInt(SaturateToInt(p2));
}

std::optional<PixelSize> PresetSize(int preset, PixelSize reference)
{
    // Presets 2 to 5 divide both sides of the reference by 2, 4, 8 and 16, and the floor of 1
    // keeps a thin side usable: a 1000 x 3 reference at preset 4 gives 125 x 1.
    auto fraction = [&](int divisor) {
        return PixelSize{std::max(1, reference.width / divisor), std::max(1, reference.height / divisor)};
    };
    switch (preset)
    {
    case 1:
        return reference;
    case 2:
        return fraction(2);
    case 3:
        return fraction(4);
    case 4:
        return fraction(8);
    case 5:
        return fraction(16);
    // Presets 6 to 11 are fixed sizes that ignore the reference.
    case 6:
        return PixelSize{4096, 2048};
    case 7:
        return PixelSize{2048, 1024};
    case 8:
        return PixelSize{1024, 512};
    case 9:
        return PixelSize{512, 256};
    case 10:
        return PixelSize{360, 180};
    case 11:
        return PixelSize{256, 128};
    default:
        return std::nullopt;
    }
}

std::optional<CropPixel> CropPixelAt(double x, double y, PixelSize shown, PixelSize source)
{
    if (shown.width <= 0 || shown.height <= 0 || source.width <= 0 || source.height <= 0)
        return std::nullopt;
    // A click at x 150 on a 300-wide preview of a 600-wide source gives 150 / 300 * 600 = 300, and
    // scaleX is then 0.5.
    const float fx = static_cast<float>(x) / static_cast<float>(shown.width) * static_cast<float>(source.width);
    const float fy = static_cast<float>(y) / static_cast<float>(shown.height) * static_cast<float>(source.height);
    CropPixel pixel;
    pixel.x = SaturateToInt(fx);
    pixel.y = SaturateToInt(fy);
    // The range is checked after conversion, so in the example above a click at x 300, the
    // preview's right edge, maps to 600 and is refused.
    if (pixel.x >= source.width || pixel.y >= source.height || pixel.x < 0 || pixel.y < 0)
        return std::nullopt;
    pixel.scaleX = static_cast<double>(shown.width) / source.width;
    pixel.scaleY = static_cast<double>(shown.height) / source.height;
    return pixel;
}

bool TransferHueSaturation(FreeImagePtr& source, FIBITMAP* background, double gamma, bool useHue,
                           bool useSaturation)
{
    if (!source || !background)
        return false;
    const int sourceWidth = static_cast<int>(FreeImage_GetWidth(source.get()));
    const int sourceHeight = static_cast<int>(FreeImage_GetHeight(source.get()));
    const int backgroundWidth = static_cast<int>(FreeImage_GetWidth(background));
    const int backgroundHeight = static_cast<int>(FreeImage_GetHeight(background));
    // One shared side is enough. A 100 x 50 source over a 100 x 40 background changes 40 rows of
    // 100 pixels.
    if (sourceWidth != backgroundWidth && sourceHeight != backgroundHeight)
        return false;

    // The background as bytes: 24 and 32 bits as they are, anything else the way saving makes it 8-bit.
    FreeImagePtr bytes;
    FIBITMAP* view = background;
    const bool eightBit = FreeImage_GetImageType(background) == FIT_BITMAP &&
                          (FreeImage_GetBPP(background) == 24 || FreeImage_GetBPP(background) == 32);
    // Other layouts become a copy held in `bytes`, which must outlive the loop because `view`
    // points into it.
    if (!eightBit)
    {
        bytes = FreeImage_GetImageType(background) == FIT_BITMAP
                    ? FreeImagePtr(FreeImage_ConvertTo24Bits(background))
                    : ToneMapStraight(background, 1.0f, 0.0f, 0, 1.0f);
        view = bytes.get();
        if (!view)
            return false;
    }
    // The caller's pointer is replaced only once the float copy exists, so a failed conversion
    // returns with `source` untouched.
    if (FreeImage_GetImageType(source.get()) != FIT_RGBF)
    {
        FreeImagePtr floats = ConvertToFloatRgb(source.get());
        if (!floats)
            return false;
        source = std::move(floats);
    }

    // Bytes per pixel of the view, 3 or 4, so `in` skips alpha in a 32-bit background.
    const int step = static_cast<int>(FreeImage_GetBPP(view)) / 8;
    const float exponent = static_cast<float>(gamma == 0.0 ? 1.0 : gamma);
    // Each byte value is raised to the power once, ahead of the rows. With gamma 2, byte 255
    // becomes 65025.
    float powered[256];
    for (int value = 0; value < 256; ++value)
        powered[value] = std::pow(static_cast<float>(value), exponent);
    const int width = std::min(sourceWidth, backgroundWidth);
    const int height = std::min(sourceHeight, backgroundHeight);
    FIBITMAP* target = source.get();
    ParallelRows(height, [&](int first, int end) {
        for (int y = first; y < end; ++y)
        {
            const BYTE* in = FreeImage_GetScanLine(view, y);
            auto* out = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(target, y));
            for (int x = 0; x < width; ++x, in += step)
            {
                const float r = powered[in[FI_RGBA_RED]];
                const float g = powered[in[FI_RGBA_GREEN]];
                const float b = powered[in[FI_RGBA_BLUE]];
                float hl, sl, vl, hs, ss, vs;
                RgbToHsv(r, g, b, hl, sl, vl);
                RgbToHsv(out[x].red, out[x].green, out[x].blue, hs, ss, vs);
                // The source's value is always kept. Hue and saturation come from the background
                // only where their flag is set.
                HsvToRgb(useHue ? hl : hs, useSaturation ? sl : ss, vs, out[x].red, out[x].green, out[x].blue);
            }
        }
    });
    return true;
}
