// Brightness measurements that match a plate and the maps: the plate's footprint on a panorama, the plate's own
// mean, and the ratio the Apply commands store. Plain arithmetic over library images, tested without a display.
#pragma once

#include <optional>

#include "platform/FreeImageHandle.h"

// The mean of 100 samples (a 10 x 10 grid) of the panorama under the plate: centre (u, v), half width hfov / 360
// and half height twice that times the aspect in view units (-1 .. 1 across the panorama), turned by the roll in
// degrees. Each sample is the largest channel times the scale, raised to 1 / gamma when gamma is above 0. A
// sample row beyond the picture is taken from its edge row; columns wrap around the panorama. 1 for no map or a
// map without pixels.
float MeasurePlateFootprint(FIBITMAP* map, float gamma, float scale, float roll, double u, double v, double hfov,
                            double aspect);

// The plate view's aspect of a plate image: height / width, 0.5 while the width is not above 0.
double PlateViewAspect(int width, int height);

// The mean over every pixel of the largest channel times the factor, raised to 1 / plateGamma when plateGamma
// is above 0 and not 1. None for no image or one without pixels.
std::optional<float> PlateMean(FIBITMAP* image, double factor, double plateGamma);

// numerator / divisor in single precision, when both are above 0 and the quotient is finite: what the Apply
// commands store. A black map or plate gives none, so no multiplier becomes 0 or infinite.
std::optional<float> BrightnessRatio(float numerator, float divisor);
