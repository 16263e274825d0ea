// Where the panorama preview draws its picture, guide lines and dots, without a window. The picture is shifted by
// the map's u and v shift plus the set's north offset and wraps around at the view's edges.
#pragma once

#include <vector>

#include "lights/LightShiftRules.h"

// The shift of a W x H view: h is the horizontal shift as a fraction in 0..1, (x, y) the picture's top-left
// corner in pixels. Copies beside the picture are needed only while h is not 0, copies above and below only
// while the v shift is not 0.
struct PreviewWrap
{
    float h = 0.0f;
    int x = 0;
    int y = 0;
    bool besides = false;
    bool aboveBelow = false;
};
PreviewWrap PreviewWrapOf(float shiftU, double northOffset, float shiftV, int width, int height);

// The shift the picture is drawn with, in fractions of the view: the wrap's whole pixels. A place in the view
// taken back to the map with it lands on the map pixel the view shows there, although the picture can only move
// by whole pixels.
MapViewShift DrawnViewShift(const PreviewWrap& wrap, int width, int height);

// The top-left corners of the copies to draw, in drawing order: the neighbours first, the picture itself last.
struct PreviewPoint
{
    int x = 0;
    int y = 0;
};
std::vector<PreviewPoint> PreviewCopies(const PreviewWrap& wrap, int width, int height);

// Whether the view shows the picture shifted with its guide lines: never on the icon page, and not while every
// shift is 0.
bool PreviewShowsShift(int shownMap, float shiftU, float shiftV, double northOffset);

// The guide lines: the dotted pair through the view's centre and the solid pair through the centre moved by the
// map's own shift (the north offset does not move it, and it does not wrap).
struct PreviewGuides
{
    int centreX = 0;
    int centreY = 0;
    int shiftedX = 0;
    int shiftedY = 0;
};
PreviewGuides PreviewGuidesOf(float shiftU, float shiftV, int width, int height);

// The centre of a dot at (u, v) of a W x H view, truncated with the pixel-edge slack of the pick (a dot dropped at
// a pixel stays there after its place went through single precision); dots are not shifted with the picture.
PreviewPoint PreviewDotCentre(double u, double v, int width, int height);

// A dot's colour channel as drawn: its low 8 bits, or half the value (integer division) first for the dimmed
// dots of a drag.
int PreviewDotChannel(int value, bool dimmed);
