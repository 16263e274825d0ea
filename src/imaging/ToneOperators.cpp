#include "imaging/ToneOperators.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "imaging/FilmLut.h"
#include "imaging/FinitePixels.h"
#include "imaging/ImageFile.h"
#include "platform/ParallelRows.h"
#include "platform/Saturate.h"

// Byte-exact results depend on which steps run in single and which in double precision, so every narrowing
// below is spelled out rather than left to the usual promotions.

const char* const kToneOperatorNames[kToneOperatorCount] = {
    "straight", "Drago", "Reinhard", "straight L", "Hable", "Heil/Burgess-Dawson", "Acc Hable", "Duiker", "Acc ch5",
};

namespace {

struct Bytes3
{
    std::uint8_t r, g, b;
};

// Runs row(const FIRGBF* in, BYTE* out, int width) over every row of a float RGB image into a new image of the
// same size and `bpp` (24 or 32) bits, rows in the source's order; row writes red, green and blue, a 32-bit
// alpha is made opaque here.
template <class Row>
FreeImagePtr MapRows(FIBITMAP* floatImage, Row&& row, int bpp = 32)
{
    const int width = static_cast<int>(FreeImage_GetWidth(floatImage));
    const int height = static_cast<int>(FreeImage_GetHeight(floatImage));
    FreeImagePtr result = AllocateImageOnFreshPages(FIT_BITMAP, width, height, bpp);
    if (!result)
        return nullptr;
    FIBITMAP* out = result.get();
    ParallelRows(height, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y)
        {
            BYTE* dest = FreeImage_GetScanLine(out, y);
            row(reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(floatImage, y)), dest, width);
            if (bpp == 32)
                for (int x = 0; x < width; ++x)
                    dest[4 * x + FI_RGBA_ALPHA] = 255;
        }
    });
    return result;
}

void WriteBytes(BYTE* dest, Bytes3 bytes)
{
    dest[FI_RGBA_RED] = bytes.r;
    dest[FI_RGBA_GREEN] = bytes.g;
    dest[FI_RGBA_BLUE] = bytes.b;
}

// MapRows with pixel(FIRGBF) -> Bytes3; a non-finite channel reaches pixel as 0.
template <class Pixel>
FreeImagePtr MapPixels(FIBITMAP* floatImage, Pixel&& pixel)
{
    return MapRows(floatImage, [&pixel](const FIRGBF* in, BYTE* dest, int width) {
        for (int x = 0; x < width; ++x)
            WriteBytes(dest + 4 * x, pixel(FinitePixel(in[x])));
    });
}

std::uint8_t ValueToByte(float value)
{
    return SaturateToByte(value * 255.0f);
}

std::uint8_t FilmicByte(float result)
{
    return ValueToByte(result > 1.0f ? 1.0f : result);
}

// The exposure factor P2 + 1 is formed in double and the exposed value narrowed back to single.
double ExposureFactor(float p2)
{
    return static_cast<double>(p2) + 1.0;
}

float Exposed(float c, double exposure)
{
    if (exposure == 1.0)  // exact either way; the default exposure skips two conversions
        return c;
    return static_cast<float>(static_cast<double>(c) * exposure);
}

Rgb3 Exposed(Rgb3 c, double exposure)
{
    return {Exposed(c.r, exposure), Exposed(c.g, exposure), Exposed(c.b, exposure)};
}

float Hable(float x)
{
    return ((0.15f * x + 0.05f) * x + 0.004f) / ((0.15f * x + 0.5f) * x + 0.06f) - 0.06666666f;
}

// The ch5 curve; its numerator is kept in single precision before the division.
float Ch5(float x)
{
    const double xd = x;
    const float numerator = static_cast<float>(xd * (xd + 0.15));
    return static_cast<float>(numerator / (xd * (xd + 0.3) + 0.5));
}

float Largest(Rgb3 c)
{
    return std::max(c.r, std::max(c.g, c.b));
}

// Each curve is prepared once per image (its constants derived from the maxima and parameters) and then applied
// to every pixel, so the per-pixel functions and the image loop share one computation.

// Hable, Acc Hable and ch5 end alike: (shape(c') / top)^(1/gamma) per channel, where shape carries P1 and top
// normalises each channel (one common top for Hable, one per channel for the others).
template <class Shape>
struct NormalisedCurve
{
    Rgb3 operator()(Rgb3 c) const
    {
        const Rgb3 s = shape(Exposed(c, exposure));
        return {std::pow(s.r * invTop.r, invGamma), std::pow(s.g * invTop.g, invGamma),
                std::pow(s.b * invTop.b, invGamma)};
    }
    Shape shape;
    double exposure;
    float invGamma;
    Rgb3 invTop;
};

struct HableShape
{
    Rgb3 operator()(Rgb3 x) const { return HableCurveRgb(x, p1); }
    float p1;
};

struct Ch5Shape
{
    Rgb3 operator()(Rgb3 x) const { return {Ch5(x.r * p1), Ch5(x.g * p1), Ch5(x.b * p1)}; }
    float p1;
};

NormalisedCurve<HableShape> HableCurve(Rgb3 max, float p1, float p2, float gamma)
{
    const float invGamma = 1.0f / gamma;
    // The white point already carries the exponent, and the quotient is raised again.
    const float invWhite = 1.0f / std::pow(Hable(Largest(max)), invGamma);
    return {{p1}, ExposureFactor(p2), invGamma, {invWhite, invWhite, invWhite}};
}

// The maxima are taken as they are, without the exposure.
NormalisedCurve<HableShape> AccHableCurve(Rgb3 max, float p1, float p2, float gamma)
{
    return {{p1}, ExposureFactor(p2), 1.0f / gamma, {1.0f / Hable(max.r), 1.0f / Hable(max.g), 1.0f / Hable(max.b)}};
}

NormalisedCurve<Ch5Shape> Ch5Curve(Rgb3 max, float p1, float p2, float gamma)
{
    const double exposure = ExposureFactor(p2);
    const Rgb3 top = Ch5Shape{p1}(Exposed(max, exposure));
    return {{p1}, exposure, 1.0f / gamma, {1.0f / top.r, 1.0f / top.g, 1.0f / top.b}};
}

struct HejlCurve
{
    explicit HejlCurve(float p2) : exposure(ExposureFactor(p2)) {}
    float Channel(float c) const
    {
        double shifted = static_cast<double>(Exposed(c, exposure)) - 0.004;
        if (!(shifted > 0.0))
            shifted = 0.0;
        const double y = static_cast<float>(shifted);
        return static_cast<float>(y * (6.2 * y + 0.5) / (y * (6.2 * y + 1.7) + 0.06));
    }
    Rgb3 operator()(Rgb3 c) const { return {Channel(c.r), Channel(c.g), Channel(c.b)}; }
    double exposure;
};

struct DuikerCurve
{
    // The table entries as the interpolation uses them (every entry is exact in single precision).
    using FilmTable = std::array<float, 256>;

    DuikerCurve(float p1, float p2, float gamma)
        : exposure(ExposureFactor(p2)), reference(p1 == 0.0f ? 0.18f : static_cast<float>(0.18 * p1)),
          k(p1 == 0.0f ? 0.45f : 1.0f / gamma)
    {
        for (int i = 0; i < 256; ++i)
        {
            red[i] = static_cast<float>(FilmLut.red[i]);
            green[i] = static_cast<float>(FilmLut.green[i]);
            blue[i] = static_cast<float>(FilmLut.blue[i]);
        }
    }

    // The last table index that still interpolates with its right neighbour: red reaches one entry further
    // than green and blue.
    static constexpr int kLastRedInterpolated = 254;
    static constexpr int kLastInterpolated = 253;

    // 0.4 c' / reference for a channel value; NaN for black, negative and non-finite values, whose logarithm
    // gives no position on the film curve, so that they take the table's first entry.
    double Quotient(float c) const
    {
        const float exposed = Exposed(c, exposure);
        if (!(exposed > 0.0f))
            return std::numeric_limits<double>::quiet_NaN();
        return 0.4 * exposed / reference;
    }

    // log10 in double precision, formed from the natural logarithm: the library's own log10 is a much slower
    // route to the same codes (not one of 2e8 sampled values gave a different film code).
    static double Log10(double x)
    {
        return std::log(x) * 0.43429448190325182765;
    }

    // The film code t. The log exposure is divided by 0.002 and the quotient scaled by k: mid-grey (0.18) then
    // lands near code 88.5, where dividing by 0.002 k instead would make it nearly black.
    float Code(double logExposure) const
    {
        float v = static_cast<float>((logExposure / static_cast<double>(0.002f) * k + 444.0) / 1023.0);
        v = v * 0.99609375f + 0.001953125f;
        return v * 255.0f;
    }

    static float Value(float code, const FilmTable& table, int lastInterpolated)
    {
        int index = 0;
        float fraction = 0.0f;
        if (std::isfinite(code))
        {
            const float whole = std::trunc(code);
            fraction = code - whole;  // negative below code 0, where the index stays 0
            index = SaturateToInt(whole, 0, 256);
        }
        float value = index <= lastInterpolated ? table[index] * (1.0f - fraction) + table[index + 1] * fraction
                                                : table[255];
        if (value != value)
            value = 255.0f;
        value = std::clamp(value, 0.0f, 255.0f);
        return value * (1.0f / 256.0f);  // a power of two: the same as dividing
    }

    float Channel(float c, const FilmTable& table, int lastInterpolated) const
    {
        return Value(Code(Log10(Quotient(c))), table, lastInterpolated);
    }

    Rgb3 operator()(Rgb3 c) const
    {
        return {Channel(c.r, red, kLastRedInterpolated), Channel(c.g, green, kLastInterpolated),
                Channel(c.b, blue, kLastInterpolated)};
    }

    // The same per row in passes (quotients, logarithms, codes, bytes): the library calls of a whole row then
    // overlap in the processor instead of each waiting behind the divisions and look-ups of the channel before.
    void Row(const FIRGBF* in, BYTE* dest, int width) const
    {
        const size_t count = 3 * static_cast<size_t>(width);
        thread_local std::vector<double> logs;
        thread_local std::vector<float> codes;
        logs.resize(count);
        codes.resize(count);
        for (int x = 0; x < width; ++x)
        {
            logs[3 * x] = Quotient(FiniteOrZero(in[x].red));
            logs[3 * x + 1] = Quotient(FiniteOrZero(in[x].green));
            logs[3 * x + 2] = Quotient(FiniteOrZero(in[x].blue));
        }
        for (double& value : logs)
            value = Log10(value);  // NaN stays NaN
        for (size_t i = 0; i < count; ++i)
            codes[i] = Code(logs[i]);
        const float* code = codes.data();
        for (int x = 0; x < width; ++x, code += 3)
            WriteBytes(dest + 4 * x, {FilmicByte(Value(code[0], red, kLastRedInterpolated)),
                                      FilmicByte(Value(code[1], green, kLastInterpolated)),
                                      FilmicByte(Value(code[2], blue, kLastInterpolated))});
    }

    double exposure;
    float reference;
    float k;
    FilmTable red, green, blue;
};

Rgb3 ChannelMaxima(FIBITMAP* image)
{
    const int width = static_cast<int>(FreeImage_GetWidth(image));
    const int height = static_cast<int>(FreeImage_GetHeight(image));
    const Rgb3 none{0.0f, 0.0f, 0.0f};
    return ParallelRowsReduce(
        height, none,
        [&](int firstRow, int endRow) {
            Rgb3 max = none;
            for (int y = firstRow; y < endRow; ++y)
            {
                const auto* row = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(image, y));
                for (int x = 0; x < width; ++x)
                {
                    const FIRGBF p = FinitePixel(row[x]);
                    if (p.red > max.r)
                        max.r = p.red;
                    if (p.green > max.g)
                        max.g = p.green;
                    if (p.blue > max.b)
                        max.b = p.blue;
                }
            }
            return max;
        },
        [](Rgb3 a, Rgb3 b) { return Rgb3{std::max(a.r, b.r), std::max(a.g, b.g), std::max(a.b, b.b)}; });
}

template <class Curve>
FreeImagePtr MapFilmic(FIBITMAP* floatImage, const Curve& curve)
{
    return MapPixels(floatImage, [&curve](const FIRGBF& p) {
        const Rgb3 result = curve(Rgb3{p.red, p.green, p.blue});
        return Bytes3{FilmicByte(result.r), FilmicByte(result.g), FilmicByte(result.b)};
    });
}

// Drago's operator. The colour matrix is sRGB's, computed from its primaries and the D65 white (0.3127, 0.3290);
// only the luminance row and the sum X + Y + Z are needed, because converting the tone-mapped luminance back
// with the pixel's chromaticity is the same as scaling its channels by Ld / Y.
constexpr double kLuminanceRed = 0.21263900587151036;
constexpr double kLuminanceGreen = 0.7151686787677559;
constexpr double kLuminanceBlue = 0.07219231536073371;
constexpr double kTristimulusSumRed = 0.4123907992659595 + kLuminanceRed + 0.01933081871559185;
constexpr double kTristimulusSumGreen = 0.35758433938387796 + kLuminanceGreen + 0.11919477979462599;
constexpr double kTristimulusSumBlue = 0.1804807884018343 + kLuminanceBlue + 0.9505321522496606;

// Keeps the logarithm of a black pixel finite in the log-average.
constexpr double kLogAverageOffset = 2.3e-5;

// The luminance a pixel counts with: 0 where it is not positive or where X + Y + Z is not (a colour with no
// chromaticity, made of negative channels), so such a pixel adds log(offset) to the average and maps to black.
double DragoLuminance(const FIRGBF& p)
{
    const double r = p.red, g = p.green, b = p.blue;
    const double luminance = kLuminanceRed * r + kLuminanceGreen * g + kLuminanceBlue * b;
    const double sum = kTristimulusSumRed * r + kTristimulusSumGreen * g + kTristimulusSumBlue * b;
    return sum > 0.0 && luminance > 0.0 ? luminance : 0.0;
}

// log(1 + x): Pade approximations below 2, as the library has them; they set the curve's exact values.
double DragoLogOnePlus(double x)
{
    if (x < 1.0)
        return x * (6.0 + x) / (6.0 + 4.0 * x);
    if (x < 2.0)
        return x * (6.0 + 0.7662 * x) / (5.9897 + 3.7658 * x);
    return std::log(x + 1.0);
}

struct LuminanceStatistics
{
    double logSum = 0.0;
    double max = 0.0;
};

LuminanceStatistics ReadLuminanceStatistics(FIBITMAP* image)
{
    const int width = static_cast<int>(FreeImage_GetWidth(image));
    const int height = static_cast<int>(FreeImage_GetHeight(image));
    return ParallelRowsReduce(
        height, LuminanceStatistics{},
        [&](int firstRow, int endRow) {
            LuminanceStatistics block;
            for (int y = firstRow; y < endRow; ++y)
            {
                const auto* row = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(image, y));
                for (int x = 0; x < width; ++x)
                {
                    const double luminance = DragoLuminance(FinitePixel(row[x]));
                    block.logSum += std::log(kLogAverageOffset + luminance);
                    block.max = std::max(block.max, luminance);
                }
            }
            return block;
        },
        [](LuminanceStatistics a, const LuminanceStatistics& b) {
            a.logSum += b.logSum;
            a.max = std::max(a.max, b.max);
            return a;
        });
}

}  // namespace

DragoCurve::DragoCurve(FIBITMAP* floatImage, double gamma, double exposure)
{
    const double pixels =
        static_cast<double>(FreeImage_GetWidth(floatImage)) * static_cast<double>(FreeImage_GetHeight(floatImage));
    if (pixels > 0.0)
    {
        const LuminanceStatistics statistics = ReadLuminanceStatistics(floatImage);
        m_averageLuminance = std::exp(statistics.logSum / pixels);
        m_maxLuminance = statistics.max / m_averageLuminance;
    }
    m_divider = std::log10(m_maxLuminance + 1.0);
    m_biasPower = std::log(0.85) / std::log(0.5);
    m_exposure = std::pow(2.0, exposure);

    // Rec. 709's curve (slope 4.5 up to 0.018, then 1.099 v^0.45 - 0.099) with its exponent scaled by 2 / gamma
    // and its linear foot moved with the gamma; a gamma of 1 leaves the values linear.
    m_gammaCorrects = gamma != 1.0;
    m_gammaPower = (0.45 / gamma) * 2.0;
    if (gamma >= 2.1)
    {
        m_gammaStart = 0.018 / ((gamma - 2.0) * 7.5);
        m_gammaSlope = 4.5 * ((gamma - 2.0) * 7.5);
    }
    else if (gamma <= 1.9)
    {
        m_gammaStart = 0.018 * ((2.0 - gamma) * 7.5);
        m_gammaSlope = 4.5 / ((2.0 - gamma) * 7.5);
    }
    else
    {
        m_gammaStart = 0.018;
        m_gammaSlope = 4.5;
    }
}

std::array<double, 3> DragoCurve::Linear(const FIRGBF& pixel) const
{
    const FIRGBF p = FinitePixel(pixel);
    const double luminance = DragoLuminance(p);
    double scale = 0.0;
    if (luminance > 0.0)
    {
        const double scaled = luminance / m_averageLuminance * m_exposure;
        const double interpolation = std::log(2.0 + std::pow(scaled / m_maxLuminance, m_biasPower) * 8.0);
        scale = DragoLogOnePlus(scaled) / interpolation / m_divider / luminance;
    }
    // A negative channel would leave the display range below; it is shown as 0.
    return {std::max(static_cast<double>(p.red), 0.0) * scale, std::max(static_cast<double>(p.green), 0.0) * scale,
            std::max(static_cast<double>(p.blue), 0.0) * scale};
}

double DragoCurve::Display(double linear) const
{
    const double value = std::min(linear, 1.0);
    if (!m_gammaCorrects)
        return value;
    return value <= m_gammaStart ? value * m_gammaSlope : 1.099 * std::pow(value, m_gammaPower) - 0.099;
}

BYTE DragoByte(double display)
{
    // Rounded to the nearest byte and limited to 0..255, where the library's conversion wraps a value below 0
    // round to a bright byte.
    return static_cast<BYTE>(SaturateToInt(display * 255.0 + 0.5, 0, 255));
}

FreeImagePtr ToneMapDrago(FIBITMAP* source, double gamma, double exposure)
{
    FreeImagePtr converted;
    FIBITMAP* image = AsFloatRgb(source, converted);
    if (!image)
        return nullptr;
    const DragoCurve curve(image, gamma, exposure);
    return MapRows(
        image,
        [&curve](const FIRGBF* in, BYTE* dest, int width) {
            for (int x = 0; x < width; ++x, dest += 3)
            {
                const std::array<double, 3> linear = curve.Linear(in[x]);
                dest[FI_RGBA_RED] = DragoByte(curve.Display(linear[0]));
                dest[FI_RGBA_GREEN] = DragoByte(curve.Display(linear[1]));
                dest[FI_RGBA_BLUE] = DragoByte(curve.Display(linear[2]));
            }
        },
        24);
}

Rgb3 HableCurveRgb(Rgb3 c, float scale)
{
    return {Hable(c.r) * scale, Hable(c.g) * scale, Hable(c.b) * scale};
}

FreeImagePtr ToneMapStraight(FIBITMAP* source, float p1, float p2, int mode, float gamma)
{
    FreeImagePtr converted;
    FIBITMAP* image = AsFloatRgb(source, converted);
    if (!image)
        return nullptr;
    // P1 only switches the gamma: 0 and 1 both leave the values as they are.
    const float exponent = p1 == 0.0f ? 1.0f : static_cast<float>(1.0 / static_cast<double>(gamma));
    const bool offset = p2 != 0.0f;
    const bool raise = p1 != 1.0f;

    if (mode == 1)
    {
        return MapPixels(image, [=](const FIRGBF& p) {
            const double r = p.red, g = p.green, b = p.blue;
            const double bigX = 0.4124 * r + 0.3576 * g + 0.1805 * b;
            const double bigY = 0.2126 * r + 0.7152 * g + 0.0722 * b;
            const double bigZ = 0.0193 * r + 0.1192 * g + 0.9505 * b;
            const double sum = bigX + bigY + bigZ;
            // A black pixel has no chromaticity (0/0): its bytes come out as 0.
            const double x = static_cast<float>(bigX / sum);
            const double y = static_cast<float>(bigY / sum);
            float luminance = static_cast<float>(bigY);
            if (offset)
                luminance = static_cast<float>(static_cast<double>(luminance) + p2);
            if (raise)
                luminance = static_cast<float>(std::pow(static_cast<double>(luminance), static_cast<double>(exponent)));
            const double l = luminance;
            const double newX = (l / y) * x;
            const double newZ = (1.0 - x - y) * (l / y);
            return Bytes3{ValueToByte(static_cast<float>(3.2406 * newX - 1.5372 * l - 0.4986 * newZ)),
                          ValueToByte(static_cast<float>(-0.9689 * newX + 1.8758 * l + 0.0415 * newZ)),
                          ValueToByte(static_cast<float>(0.0557 * newX - 0.2040 * l + 1.0570 * newZ))};
        });
    }

    auto channel = [=](float c) {
        if (offset)
            c += p2;
        if (raise)
            c = std::pow(c, exponent);
        return ValueToByte(c);
    };
    return MapPixels(image, [&channel](const FIRGBF& p) {
        return Bytes3{channel(p.red), channel(p.green), channel(p.blue)};
    });
}

FreeImagePtr ToneMapFilmic(FIBITMAP* source, int curve, float p1, float p2, float gamma)
{
    FreeImagePtr converted;
    FIBITMAP* image = AsFloatRgb(source, converted);
    if (!image)
        return nullptr;
    if (gamma == 0.0f)
        gamma = 1.0f;

    Rgb3 max{0.0f, 0.0f, 0.0f};
    // Hejl reads no maxima and Duiker's formula names none, so only the other curves pay for the scan.
    if (curve == FILMIC_HABLE || curve == FILMIC_CH5 || curve == FILMIC_ACC_HABLE)
        max = ChannelMaxima(image);
    if (curve == FILMIC_HABLE)
        max.r = max.g = max.b = Largest(max);
    for (float* m : {&max.r, &max.g, &max.b})
        if (*m == 0.0f)
            *m = 1e-10f;

    switch (curve)
    {
    case FILMIC_HABLE:
        return MapFilmic(image, HableCurve(max, p1, p2, gamma));
    case FILMIC_HEJL:
        return MapFilmic(image, HejlCurve(p2));
    case FILMIC_DUIKER:
    {
        const DuikerCurve duiker(p1, p2, gamma);
        return MapRows(image, [&duiker](const FIRGBF* in, BYTE* dest, int width) { duiker.Row(in, dest, width); });
    }
    case FILMIC_CH5:
        return MapFilmic(image, Ch5Curve(max, p1, p2, gamma));
    case FILMIC_ACC_HABLE:
        return MapFilmic(image, AccHableCurve(max, p1, p2, gamma));
    default:
        return nullptr;
    }
}

FreeImagePtr ApplyToneOperator(FIBITMAP* source, int code, double p1, double p2, double gamma)
{
    if (!source)
        return nullptr;
    const float p1f = static_cast<float>(p1);
    const float p2f = static_cast<float>(p2);
    const float gammaf = static_cast<float>(gamma);
    // The library's operator averages and takes maxima over the whole image, so it is given a copy without
    // non-finite channels; the own operators read every pixel through FinitePixel.
    FreeImagePtr finite;
    if (code == TONE_REINHARD)
        source = FiniteView(source, finite);
    switch (code)
    {
    case TONE_STRAIGHT:
        return ToneMapStraight(source, p1f, p2f, 0, gammaf);
    case TONE_DRAGO:
        return ToneMapDrago(source, p1, p2);
    case TONE_REINHARD:
        return FreeImagePtr(FreeImage_TmoReinhard05(source, p1, p2));
    case TONE_STRAIGHT_L:
        return ToneMapStraight(source, p1f, p2f, 1, gammaf);
    case TONE_HABLE:
        return ToneMapFilmic(source, FILMIC_HABLE, p1f, p2f, gammaf);
    case TONE_HEJL:
        return ToneMapFilmic(source, FILMIC_HEJL, p1f, p2f, gammaf);
    case TONE_ACC_HABLE:
        return ToneMapFilmic(source, FILMIC_ACC_HABLE, p1f, p2f, gammaf);
    case TONE_DUIKER:
        return ToneMapFilmic(source, FILMIC_DUIKER, p1f, p2f, gammaf);
    case TONE_ACC_CH5:
        return ToneMapFilmic(source, FILMIC_CH5, p1f, p2f, gammaf);
    default:
        return nullptr;
    }
}
