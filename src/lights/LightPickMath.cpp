/*
 * Reads map colours under a pick and turns one into a light. MapPixelAt maps a fraction to a pixel
 * index clamped into the map. PickEnvironmentPixel reads that one pixel, and PickReflectionMean
 * averages up to 3 x 3 pixels around it. PickLightRule makes the picked colour into colour bytes
 * and an intensity, then applies the tone settings.
 */
#include "lights/LightPickMath.h"

#include <cmath>

#include "platform/Saturate.h"

namespace {

PickedColour Finite(const FIRGBF& pixel)
{
    const FIRGBF p = FinitePixel(pixel);
    return {p.red, p.green, p.blue};
}

}  // namespace

int MapPixelAt(double fraction, int size)
{
    // A fraction of 1 would give the index size; the clamp keeps it on the last pixel.
    return SaturateToInt(size * fraction + kPixelEdgeSlack, 0, size - 1);
}

PickedColour PickEnvironmentPixel(const FloatMapRows& map, double fu, double fv)
{
    if (map.Empty())
        return {};
    return Finite(map.TopRow(MapPixelAt(fv, map.height))[MapPixelAt(fu, map.width)]);
}

PickedColour PickReflectionMean(const FloatMapRows& map, double fu, double fv)
{
    if (map.Empty())
        return {};
    // Truncated toward zero, below the bottom row too; the slack therefore points away from zero.
    const double line = (map.height - 1) - map.height * fv;
    // Clamping to -2..H+1 keeps huge values within int range. Lines and columns outside the map
    // are skipped below, and a window lying wholly outside gives black.
    const int s0 = SaturateToInt(line + std::copysign(kPixelEdgeSlack, line), -2, map.height + 1);
    const int c0 = SaturateToInt(map.width * fu + kPixelEdgeSlack, -2, map.width + 1);
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    int count = 0;
    for (int s = s0 - 1; s <= s0 + 1; ++s)
    {
        if (s < 0 || s >= map.height)
            continue;
        const FIRGBF* line = map.ScanLine(s);
        for (int c = c0 - 1; c <= c0 + 1; ++c)
        {
            if (c < 0 || c >= map.width)
                continue;
            const PickedColour p = Finite(line[c]);
            r += p.r;
            g += p.g;
            b += p.b;
            ++count;
        }
    }
    if (count == 0)
        return {};
    return {static_cast<float>(static_cast<double>(r) / count), static_cast<float>(static_cast<double>(g) / count),
            static_cast<float>(static_cast<double>(b) / count)};
}

PickedLight PickLightRule(const PickedColour& picked, bool altHeld, const PickTone& tone)
{
    PickedLight light;
    const PickedColour c{FiniteOrZero(picked.r), FiniteOrZero(picked.g), FiniteOrZero(picked.b)};
    double scale = 1.0;
    // A colour with a channel above 1 takes its largest channel as the intensity and is scaled so
    // that channel reads 255: (2, 1, 0.5) gives intensity 2 and bytes 255, 127, 63.
    if (c.r > 1.0f || c.b > 1.0f || c.g > 1.0f)
    {
        const float largest = std::fmax(c.r, std::fmax(c.g, c.b));
        light.intensity = largest;
        scale = 1.0 / largest;
    }
    if (!altHeld)
    {
        light.colourChanged = true;
        // The channel times 255 in single precision, the product with the scale in double.
        light.colour.red = SaturateToInt(static_cast<float>(c.r * 255.0f) * scale, 0, 255);
        light.colour.green = SaturateToInt(static_cast<float>(c.g * 255.0f) * scale, 0, 255);
        light.colour.blue = SaturateToInt(static_cast<float>(c.b * 255.0f) * scale, 0, 255);
    }
    if (tone.gamma != 0.0f)
    {
        // A reflection pick divides by the mean brightness taken as a percentage: intensity 2 with
        // a mean of 50 becomes 4, and gamma 2 with multiply 1.5 then gives 3.
        if (tone.reflection && std::isfinite(tone.meanBrightness) && tone.meanBrightness > 0.0f)
            light.intensity = light.intensity / (tone.meanBrightness / 100.0f);
        // The power and the multiplier in single precision, 1 / gamma made in double first.
        const float exponent = static_cast<float>(1.0 / tone.gamma);
        const float powered = powf(SaturateToFloat(light.intensity), exponent);
        light.intensity = powered * tone.multiply;
    }
    return light;
}
