// Blurs for latitude-longitude panoramas (the environment and reflection maps of a set are blurred versions of
// the background) and the filter that tames small bright hot spots in an environment map.
//
// The blurs are separable raised-cosine kernels: a vertical pass that stops at the top and bottom edges, then a
// horizontal pass that wraps around and reaches further towards the poles, where the picture is stretched, up to
// the whole width in the highest and lowest rows. Each returns a float RGB image of the input's size; the
// input is only read. NaN and infinite channels count as 0. Progress, when asked for, runs from 0 to 50 over the
// vertical pass, from 50 to 100 over the horizontal one, and ends with 0; a receiver that throws stops a blur there.
// The plain blur's cost does not grow with its radius: wide kernels are worked out by running sums.
#pragma once

#include <vector>

#include "imaging/Progress.h"
#include "platform/FreeImageHandle.h"

// The radius a blur of a page `width` pixels wide takes for `radius`: past the width the reach already spans
// every column and every row, so a larger radius is taken as the width itself. Without that, a typed radius of
// millions would cost millions of taps a pixel on the window's thread, for a picture that no longer changes
// visibly. Infinity is taken as the width too; 0, less or not a number stays as it is (no blur).
double UsefulBlurRadius(double radius, int width);

// Plain blur, at the useful radius of the image's width. A radius of 0 or less (or not a number) means no blur: an unblurred float copy and no progress.
FreeImagePtr BlurPanoramaRaisedCosine(FIBITMAP* image, double radius, ProgressSink* progress = nullptr);

// The same blur of an image the caller gives up: a float RGB image is blurred in its own pixels and returned, so
// that a full-size blur holds one image, not two; any other type is converted once and the conversion blurred.
// The result is the one the function above gives.
FreeImagePtr BlurPanoramaRaisedCosineInPlace(FreeImagePtr image, double radius, ProgressSink* progress = nullptr);

// Brightness-adaptive blur, at the useful radius as above: every pixel's reach follows its mean channel value a. Mode 1 shortens it for bright
// pixels (a of 1 or more leaves a pixel unblurred vertically), any other mode lengthens it. A radius of 0 or
// less means no blur, as above.
FreeImagePtr BlurPanoramaLatitude(FIBITMAP* image, double radius, int mode, ProgressSink* progress = nullptr);

// Hot-spot reduction: pixels at least as bright as the image's mean brightness are darkened towards their
// surroundings; no pixel gets brighter and pixels below the mean are left alone.
FreeImagePtr AntiSpotFilter(FIBITMAP* image);

// ---------------------------------------------------------------------------------------------------------------
// The pieces the blurs are made of, exposed for their own tests.

// Weights of the n-tap raised-cosine kernel (index = tap distance; the centre tap weighs 2) and the divisor of
// a filtered value: the centre weight plus twice the others.
struct RaisedCosineKernel
{
    std::vector<float> weights;
    float divisor = 0.0f;
};
RaisedCosineKernel MakeRaisedCosineKernel(int taps);

// Taps of the horizontal pass in row i, counted from the highest row down; the unrounded reach goes to *reach.
int LatitudeTapCount(int width, int height, float radius, int i, float* reach = nullptr);

// Taps of one pixel in the adaptive blur, from its mean channel value a: `taps` is the plain vertical tap count
// (vertical pass) or the rounded-up row reach (horizontal pass), n the plain vertical tap count.
int AdaptiveTapCount(int mode, float a, float taps, int n);
