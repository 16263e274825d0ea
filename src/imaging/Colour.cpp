/*
 * Converts between RGB and hexagonal HSV in single precision, with the hue scaled to 0..1 of a
 * turn.
 */
#include "imaging/Colour.h"

#include <cmath>

#include "platform/Saturate.h"

void RgbToHsv(float r, float g, float b, float& h, float& s, float& v)
{
    float max = r;
    if (g > max)
        max = g;
    if (b > max)
        max = b;
    float min = r;
    if (g < min)
        min = g;
    if (b < min)
        min = b;
    v = max;
    h = 0.0f;
    s = 0.0f;
    // Black has no hue or saturation, and this return also avoids dividing by zero.
    if (max == 0.0f)
        return;
    s = (max - min) / max;
    // Grey has no hue; range would be zero below.
    if (s == 0.0f)
        return;
    const float range = max - min;
    const float rc = (max - r) / range;
    const float gc = (max - g) / range;
    const float bc = (max - b) / range;
    float hue;
    // Hue in sixths from the largest channel: r 1, g 0.5, b 0 give bc 1 and gc 0.5, so 0.5, then
    // 30 degrees, h 0.083.
    if (r == max)
        hue = bc - gc;
    else if (g == max)
        hue = 2.0f + rc - bc;
    else
        hue = 4.0f + gc - rc;
    hue = 60.0f * hue;
    // When red is largest and blue exceeds green the result is negative; it is wrapped into one
    // turn.
    if (hue < 0.0f)
        hue += 360.0f;
    h = hue / 360.0f;
}

void HsvToRgb(float h, float s, float v, float& r, float& g, float& b)
{
    if (s == 0.0f)
    {
        r = g = b = v;
        return;
    }
    float hue = 360.0f * h;
    if (hue == 360.0f)
        hue = 0.0f;
    hue /= 60.0f;
    const float sector = std::floor(hue);
    // The six sectors of a turn; anything else, not a number included, is no hue and writes nothing.
    if (!(sector >= 0.0f && sector <= 5.0f))
        return;
    const int i = SaturateToInt(sector, 0, 5);
    // The reverse of the example above: h 0.083 gives sector 0 and f 0.5, so with s 1 and v 1 the
    // result is r 1, g 0.5, b 0.
    const float f = hue - sector;
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - f * s);
    const float t = v * (1.0f - (1.0f - f) * s);
    switch (i)
    {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    default: r = v, g = p, b = q; break;
    }
}
