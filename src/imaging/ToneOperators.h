// The nine tone operators that turn a high-dynamic-range panorama into 8 bits per channel.
#pragma once

#include <array>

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

// Drago's adaptive logarithmic mapping (Drago, Myszkowski, Annen, Chiba 2003) with the image library's choices,
// so that a set made before gives the same bytes: sRGB luminance, a log-average over log(2.3e-5 + Y), the
// exposure 2^exposure applied to the pixels but not to the maximum, bias 0.85 with a Pade approximation of
// log(1 + x) below 2, and the library's generalised Rec. 709 gamma curve (none for a gamma of 1).
class DragoCurve
{
public:
    // Reads the statistics of a float RGB image (non-finite channels count as 0).
    DragoCurve(FIBITMAP* floatImage, double gamma, double exposure);

    // A pixel's three tone-mapped channels, linear and not yet limited to 1 (a saturated colour exceeds it).
    std::array<double, 3> Linear(const FIRGBF& pixel) const;
    // The display value of a linear one: limited to 1, then through the gamma curve. 0..1 for gammas from 1 up;
    // the curve of a gamma below about 0.7 dips under 0 just above its linear foot.
    double Display(double linear) const;

private:
    double m_averageLuminance = 1.0;
    double m_maxLuminance = 0.0;  // relative to the average
    double m_divider = 0.0;
    double m_biasPower = 1.0;  // the bias 0.85 as the exponent log(0.85) / log(0.5)
    double m_exposure = 1.0;
    bool m_gammaCorrects = false;
    double m_gammaStart = 0.0, m_gammaSlope = 0.0, m_gammaPower = 1.0;
};

// The byte of a display value: rounded to the nearest, limited to 0..255.
BYTE DragoByte(double display);

// The Drago operator as a 24-bit image (the library operator's depth) from any image AsFloatRgb converts, whose
// float values are kept as they are (the library limits those of a float image with alpha to 1); no image for
// one it cannot convert.
FreeImagePtr ToneMapDrago(FIBITMAP* source, double gamma, double exposure);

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
