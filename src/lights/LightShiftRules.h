// Where a map's pixels appear in the panorama preview, and "Apply to Light": every light moves by how far the
// preview's view of the current map moved since the lights were put on it, so lights placed on a map follow it
// after the map was shifted.
//
// A light's stored u, v are its place in the preview as shown (where its dot is drawn, and what the set file
// keeps): the map's u shift plus North / 180 across and its v shift down, wrapped, are already applied. The
// pixel under a light is found by taking that shift off again; a spot found on the map is stored with it put on.
// Sets written before the map shift entered these conversions kept their lights in the same view coordinates,
// so they read the same.
#pragma once

struct LightList;

// The horizontal shift the preview applies to a map: its u shift plus North / 180 (North in degrees, so 180 is
// a whole turn).
double LightShiftU(double mapShiftU, double north);

// A position moved by a shift and wrapped into [0, 1): a result that rounds up to 1 is 0.
double WrapUnit(double value);

// The shift between a map and the preview's view of it, in fractions of the map.
struct MapViewShift
{
    double u = 0.0;
    double v = 0.0;
};
MapViewShift MapViewShiftOf(double mapShiftU, double mapShiftV, double north);

// A place on the map (fractions from its left and top edges) as the preview shows it, and back; both wrapped
// into [0, 1).
struct UnitPoint
{
    double u = 0.0;
    double v = 0.0;
};
UnitPoint MapToView(UnitPoint onMap, const MapViewShift& shift);
UnitPoint ViewToMap(UnitPoint inView, const MapViewShift& shift);

// Moves every light by (du, dv), each coordinate wrapped into [0, 1).
void ShiftLights(LightList& lights, double du, double dv);

// How far the preview's view of a map moved between the shift the lights were last put on it with and the shift
// it has now: what "Apply to Light" moves them by, so that they land on the spots they were put on. Lights already
// carry the shift they were placed with; adding the whole shift again would move them off by that much.
MapViewShift ShiftSince(const MapViewShift& placedWith, const MapViewShift& now);
