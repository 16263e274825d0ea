#include "lights/LightPickMath.h"

#include <cmath>

#include "platform/Saturate.h"

namespace {

float FiniteOrZero(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

PickedColour Finite(const FIRGBF& pixel)
{
    return {FiniteOrZero(pixel.red), FiniteOrZero(pixel.green), FiniteOrZero(pixel.blue)};
}

}  // namespace

double WrappedMapPosition(double position, double shift)
{
    double whole = 0.0;
    double fraction = std::modf(position - shift, &whole);
    if (fraction < 0.0)
        fraction += 1.0;
    return fraction;
}

PickedColour PickEnvironmentPixel(const FloatMapRows& map, double fu, double fv)
{
    if (map.Empty())
        return {};
    const int column = SaturateToInt(map.width * fu, 0, map.width - 1);
    const int row = SaturateToInt(map.height * fv, 0, map.height - 1);
    return Finite(map.TopRow(row)[column]);
}

PickedColour PickReflectionMean(const FloatMapRows& map, double fu, double fv)
{
    if (map.Empty())
        return {};
    const int s0 = SaturateToInt((map.height - 1) - map.height * fv, -2, map.height + 1);
    const int c0 = SaturateToInt(map.width * fu, -2, map.width + 1);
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
        if (tone.reflection && std::isfinite(tone.meanBrightness) && tone.meanBrightness > 0.0f)
            light.intensity = light.intensity / (tone.meanBrightness / 100.0f);
        // The power and the multiplier in single precision, 1 / gamma made in double first.
        const float exponent = static_cast<float>(1.0 / tone.gamma);
        const float powered = powf(SaturateToFloat(light.intensity), exponent);
        light.intensity = powered * tone.multiply;
    }
    return light;
}
