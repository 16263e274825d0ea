// Picking a light's colour and intensity from the map under its dot while it is placed by hand: where on the
// map the dot falls once the map's shift is taken off, one pixel of the environment map or a 3 x 3 mean of the
// reflection map, and how that colour becomes the light's colour and intensity.
#pragma once

#include "document/SetModel.h"
#include "lights/FloatMapRows.h"

// The fraction of the map under position p of a map shifted by `shift`: the fractional part of p - shift with
// its sign, plus 1 when negative, so that it lies in 0..1 (1 itself only by rounding).
double WrappedMapPosition(double position, double shift);

// A picked colour; channels that are not finite count as 0.
struct PickedColour
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};

// The environment map's pixel at (fu, fv): column trunc(W fu), row trunc(H fv) from the top, both kept inside the
// map.
PickedColour PickEnvironmentPixel(const FloatMapRows& map, double fu, double fv);
// The mean of the reflection map's pixels around (fu, fv) that lie inside the map: scan lines s0 - 1 .. s0 + 1
// with s0 = trunc(H - 1 - H fv) and columns c0 - 1 .. c0 + 1 with c0 = trunc(W fu), summed in single precision.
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
