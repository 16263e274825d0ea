// The nine tone operators that turn a high-dynamic-range panorama into 8 bits per channel.
#pragma once

#include "platform/FreeImageHandle.h"

// Codes shared by set creation and the settings; the order matters (a longer name contains a shorter one
// of a lower code, and a choice text is matched with the last contained name winning).
enum ToneOperator
{
    TONE_STRAIGHT = 0,
    TONE_DRAGO = 1,
    TONE_REINHARD = 2,
    TONE_STRAIGHT_L = 3,
    TONE_HABLE = 4,
    TONE_HEJL = 5,
    TONE_ACC_HABLE = 6,
    TONE_DUIKER = 7,
    TONE_ACC_CH5 = 8,
};

inline constexpr int kToneOperatorCount = 9;

// The names shown for the codes, in code order.
extern const char* const kToneOperatorNames[kToneOperatorCount];

// Curve index of ToneMapFilmic; differs from the ToneOperator code.
enum FilmicCurve
{
    FILMIC_HABLE = 0,
    FILMIC_HEJL = 1,
    FILMIC_DUIKER = 2,
    FILMIC_CH5 = 3,
    FILMIC_ACC_HABLE = 4,
};

// The own operators accept any image the library converts to float RGB (no image for one it cannot) and
// leave it untouched.

// mode 1 works on luminance, any other mode per channel. Returns a 32-bit image (alpha 255).
FreeImagePtr ToneMapStraight(FIBITMAP* source, float p1, float p2, int mode, float gamma);

// Returns a 32-bit image (alpha 255); curve is a FilmicCurve.
FreeImagePtr ToneMapFilmic(FIBITMAP* source, int curve, float p1, float p2, float gamma);

// Runs the operator of a ToneOperator code with the caller's parameters. A code outside 0..8 runs nothing and
// gives no image.
FreeImagePtr ApplyToneOperator(FIBITMAP* source, int code, double p1, double p2, double gamma);

// Three channel values.
struct Rgb3
{
    float r, g, b;
};

// Hable's filmic curve applied to three values, each multiplied by scale.
Rgb3 HableCurveRgb(Rgb3 c, float scale);
