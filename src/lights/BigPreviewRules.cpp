/*
 * Turns a map's shifts and a view's size into pixel places for the panorama preview. PreviewWrapOf
 * folds the u shift plus the north offset into a 0..1 fraction and a corner. DrawnViewShift turns
 * that corner back into whole-pixel fractions, and PreviewCopies turns it into the tiled copies.
 * Every pixel value passes through TruncPixel, which holds huge products to ±kFarPixel.
 */
#include "lights/BigPreviewRules.h"

#include <cmath>

#include "lights/LightPickMath.h"
#include "platform/Saturate.h"

namespace {

// Far outside any view, yet far from the int limits, so the dot's box can still be built around it.
constexpr int kFarPixel = 1000000;

int TruncPixel(double value)
{
    return SaturateToInt(value, -kFarPixel, kFarPixel);
}

}  // namespace

PreviewWrap PreviewWrapOf(float shiftU, double northOffset, float shiftV, int width, int height)
{
    PreviewWrap wrap;
    const float sum = SaturateToFloat(static_cast<double>(shiftU) + northOffset);
    // The fractional part is folded into 0..1: a u shift of 0.3 with an offset of 0.95 gives 0.25,
    // and a u shift of -0.3 alone gives -0.3, which becomes 0.7.
    float h = sum - std::trunc(sum);
    if (h < 0.0f)
        h += 1.0f;
    if (h > 1.0f)
        h -= 1.0f;
    wrap.h = h;
    wrap.x = TruncPixel(static_cast<float>(width) * h);
    // The v shift is not wrapped, so y can lie outside the view.
    wrap.y = TruncPixel(static_cast<float>(height) * shiftV);
    wrap.besides = h != 0.0f;
    wrap.aboveBelow = shiftV != 0.0f;
    return wrap;
}

MapViewShift DrawnViewShift(const PreviewWrap& wrap, int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    return {static_cast<double>(wrap.x) / width, static_cast<double>(wrap.y) / height};
}

std::vector<PreviewPoint> PreviewCopies(const PreviewWrap& wrap, int width, int height)
{
    std::vector<PreviewPoint> copies;
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j)
        {
            // With both flags false only the picture itself is drawn; with only besides, the
            // copies at -width and +width are drawn before the picture.
            if ((i == 0 && j == 0) || (i != 0 && !wrap.besides) || (j != 0 && !wrap.aboveBelow))
                continue;
            copies.push_back({wrap.x + i * width, wrap.y + j * height});
        }
    copies.push_back({wrap.x, wrap.y});
    return copies;
}

bool PreviewShowsShift(int shownMap, float shiftU, float shiftV, double northOffset)
{
    return shownMap != 0 && (shiftU != 0.0f || shiftV != 0.0f || northOffset != 0.0);
}

PreviewGuides PreviewGuidesOf(float shiftU, float shiftV, int width, int height)
{
    PreviewGuides guides;
    guides.centreX = TruncPixel(width * 0.5);
    guides.centreY = TruncPixel(height * 0.5);
    guides.shiftedX = TruncPixel(width * static_cast<double>(shiftU) + width * 0.5);
    guides.shiftedY = TruncPixel(height * static_cast<double>(shiftV) + height * 0.5);
    return guides;
}

PreviewPoint PreviewDotCentre(double u, double v, int width, int height)
{
    return {TruncPixel(width * u + kPixelEdgeSlack), TruncPixel(height * v + kPixelEdgeSlack)};
}

int PreviewDotChannel(int value, bool dimmed)
{
    return (dimmed ? value / 2 : value) & 0xFF;
}
