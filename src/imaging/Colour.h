// Conversions between RGB and the hexagonal HSV model: hue 0..1 for a full turn, saturation 0..1, value the
// largest channel (not limited to 1). Single precision throughout.
#pragma once

void RgbToHsv(float r, float g, float b, float& h, float& s, float& v);

// A hue outside 0..1 (a turn of exactly 1 counts as 0), or not a number, writes nothing unless the saturation
// is 0: callers give the outputs a value first.
void HsvToRgb(float h, float s, float v, float& r, float& g, float& b);
