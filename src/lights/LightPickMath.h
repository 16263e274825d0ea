// Picking a light's colour and intensity from the map under its dot while it is placed by hand: where on the
// map the dot falls once the map's shift is taken off, one pixel of the environment map or a 3 x 3 mean of the
// reflection map, and how that colour becomes the light's colour and intensity.
#pragma once

#include "document/SetModel.h"
#include "lights/FloatMapRows.h"

// A picked colour; channels that are not finite count as 0.
struct PickedColour
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};

// A place a thousandth of a pixel short of a pixel's edge counts as on it: a position that went through single
// precision or through the preview's shift and back lands a hair before the pixel it was taken from.
inline constexpr double kPixelEdgeSlack = 1.0 / 1024.0;

// The pixel a fraction of a map's width or height lies in: trunc(size fraction) with the slack, kept inside the
// map.
int MapPixelAt(double fraction, int size);

// The environment map's pixel at (fu, fv) of the map (the preview's shift taken off): column and row from the top
// by MapPixelAt.
PickedColour PickEnvironmentPixel(const FloatMapRows& map, double fu, double fv);
// The mean of the reflection map's pixels around (fu, fv) that lie inside the map: scan lines s0 - 1 .. s0 + 1
// with s0 = trunc(H - 1 - H fv) and columns c0 - 1 .. c0 + 1 with c0 = MapPixelAt(fu, W), summed in single
// precision (the same thousandth of a pixel allowed for).
// Black when none lies inside.
PickedColour PickReflectionMean(const FloatMapRows& map, double fu, double fv);

// What a pick makes of a light.
struct PickedLight
{
    bool colourChanged = false;  // false with Alt held: the light keeps its colour
    ColourTriple colour;         // bytes 0..255
    double intensity = 1.0;
};

// The map's tone as the rule reads it. The mean brightness enters only for the reflection map, and only when it
// is above 0 and finite (a black map would divide by 0).
struct PickTone
{
    float gamma = 0.0f;     // 0: the intensity is the colour's largest channel (or 1)
    float multiply = 1.0f;
    bool reflection = false;
    float meanBrightness = 0.0f;
};

// Intensity 1, or the largest channel when one is above 1 (the colour is then scaled down by it); the colour's
// bytes as trunc(channel 255 s), limited to 0..255; with a gamma the intensity becomes intensity^(1/gamma)
// multiply in single precision, for the reflection first divided by mean / 100.
PickedLight PickLightRule(const PickedColour& picked, bool altHeld, const PickTone& tone);
