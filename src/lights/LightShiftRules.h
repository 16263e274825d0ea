// "Apply to Light": every light moves by the current map's shift, as the panorama preview shows that map, so
// lights placed on a map follow it after the map was shifted.
#pragma once

struct LightList;

// The horizontal shift the preview applies to a map: its u shift plus North / 180 (North in degrees, so 180 is
// a whole turn).
double LightShiftU(double mapShiftU, double north);

// A position moved by a shift and wrapped into [0, 1): a result that rounds up to 1 is 0.
double WrapUnit(double value);

// Moves every light by (du, dv), each coordinate wrapped into [0, 1).
void ShiftLights(LightList& lights, double du, double dv);
