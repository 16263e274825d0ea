/*
 * Converts between a place on a map and the preview's shifted view of it by adding or taking off
 * one wrapped shift, and moves stored lights by the difference between two shifts.
 */
#include "lights/LightShiftRules.h"

#include <cmath>

#include "document/LightList.h"

double LightShiftU(double mapShiftU, double north)
{
    return mapShiftU + north / 180.0;
}

double WrapUnit(double value)
{
    if (!std::isfinite(value))
        return 0.0;
    // fmod keeps the sign of value: -0.25 stays -0.25 here and becomes 0.75 below.
    double fraction = std::fmod(value, 1.0);
    if (fraction < 0.0)
        fraction += 1.0;
    // A tiny negative fraction plus 1 rounds to 1, the same place as 0.
    return fraction >= 1.0 ? 0.0 : fraction;
}

MapViewShift MapViewShiftOf(double mapShiftU, double mapShiftV, double north)
{
    return {LightShiftU(mapShiftU, north), mapShiftV};
}

UnitPoint MapToView(UnitPoint onMap, const MapViewShift& shift)
{
    return {WrapUnit(onMap.u + shift.u), WrapUnit(onMap.v + shift.v)};
}

UnitPoint ViewToMap(UnitPoint inView, const MapViewShift& shift)
{
    return {WrapUnit(inView.u - shift.u), WrapUnit(inView.v - shift.v)};
}

void ShiftLights(LightList& lights, double du, double dv)
{
    for (double& u : lights.lightU)
        u = WrapUnit(u + du);
    for (double& v : lights.lightV)
        v = WrapUnit(v + dv);
}

MapViewShift ShiftSince(const MapViewShift& placedWith, const MapViewShift& now)
{
    // Left unwrapped; ShiftLights wraps each coordinate after adding the difference.
    return {now.u - placedWith.u, now.v - placedWith.v};
}
