// Automatic light placement: the map is cut by median cut into one rectangle per light, and each light takes
// the place, colour and an intensity of its rectangle's brightest pixel. The area-light export runs the same
// cut and placement (without the normalisation of the intensities).
#pragma once

#include <vector>

#include "document/SetModel.h"
#include "lights/FloatMapRows.h"
#include "lights/LightShiftRules.h"

struct LightList;

// A rectangle of a map in pixels: columns x .. x + width - 1, rows y .. y + height - 1 counted from the top.
struct LightRegion
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    long long Area() const { return static_cast<long long>(width) * height; }
};

// One median cut of a rectangle (which the caller keeps inside the map). A rectangle wider than high is cut
// between columns (axis 0), any other between rows (axis 1): whole columns from the left (rows from the top) are
// added to a running sum of R + G + B, in double precision, while the sum is below half of the rectangle's and
// columns (rows) remain. `second` runs from the first column (row) not added to the rectangle's right (bottom)
// edge; the caller keeps the rest. A rectangle without pixels, or whose sum is not above 0, is cut at its own
// first column (row), leaving the first part empty. `mean` is the sum per pixel, 0 without pixels.
struct RegionCut
{
    int axis = 0;
    LightRegion second;
    double mean = 0.0;
};
RegionCut MedianCutSplit(const FloatMapRows& map, const LightRegion& region);

// A rectangle's brightest pixel: the first in scan order (rows from the top, columns from the left) whose
// R + G + B is above that of every earlier pixel and above 0. Its colour is scaled so that its largest channel
// M is 1. Intensity: mode 0 a third of (R + G + B) / L minus the rectangle's mean L, with the luminance
// L = 0.1215 R + 0.7154 G + 0.0721 B (0 for a pixel whose L is not above 0); any other mode M. Without such a
// pixel: not found, column and row 0, colour and intensity 0.
struct BrightestPixel
{
    bool found = false;
    int column = 0;
    int row = 0;
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    double intensity = 0.0;
};
BrightestPixel FindBrightestInRegion(const FloatMapRows& map, int mode, const LightRegion& region);

// Cuts the whole map into `count` rectangles (none for count 0), region i for light i: count - 1 times the
// rectangle of the largest area (the first one on ties) is cut; it keeps the first part and the second part is
// appended.
std::vector<LightRegion> MedianCutRegions(const FloatMapRows& map, int count);

// The gamma the light colours are made with: the map's gamma, or 1 when that is not above 0 or not finite.
double ExtractionGamma(double mapGamma);

// A light placed on its rectangle's brightest pixel: colour bytes trunc(channel^(1/gamma) 255) limited to
// 0..255, position (column / W, row / H), the pixel's intensity. A rectangle without a bright pixel places its
// light at (0, 0), black, with intensity 0.
struct PlacedLight
{
    ColourTriple colour;
    double u = 0.0;
    double v = 0.0;
    double intensity = 0.0;
};
PlacedLight PlaceLightInRegion(const FloatMapRows& map, const LightRegion& region, int mode, double gamma);

// The normalisation of the placed intensities. Mode 0 (or below): when one is below 0 all are lifted alike so
// that the smallest becomes 0.1. Mode 1: scaled so that they sum to the target; mode 2: so that the largest
// equals it; in both only while their sum is above 0.
void NormaliseIntensities(std::vector<double>& intensities, int mode, double target);

// The cut and the placement of every light of the list on the map, in list order; the regions, one per light.
// Each light's u, v is its spot as the preview shows the map (`shift` put on), so its dot sits on the spot.
// Names and comments stay; the intensities are the placed ones, not normalised.
std::vector<LightRegion> PlaceLightsOnMap(const FloatMapRows& map, LightList& lights, int mode, double gamma,
                                          const MapViewShift& shift);
// NormaliseIntensities over the list's intensities.
void NormaliseLightIntensities(LightList& lights, int mode, double target);
