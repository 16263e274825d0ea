/*
 * Brightness measures taken over float RGB forms of library images. MeasurePlateFootprint samples
 * a panorama at a rotated 10 x 10 grid under a plate. PlateMean averages every pixel of a plate,
 * summing row blocks through ParallelRowsReduce. Both take the largest channel times a scale,
 * optionally raised to 1 / gamma, so their results compare, and BrightnessRatio turns two of them
 * into a multiplier.
 */
#include "plates/PlateMeasureMath.h"

#include <algorithm>
#include <cmath>

#include "imaging/ImageFile.h"
#include "platform/ParallelRows.h"
#include "platform/Saturate.h"

namespace {

constexpr int kFootprintGrid = 10;

float Largest(const FIRGBF& pixel, float scale)
{
    return std::max({scale * pixel.red, scale * pixel.green, scale * pixel.blue});
}

}  // namespace

float MeasurePlateFootprint(FIBITMAP* map, float gamma, float scale, float roll, double u, double v, double hfov,
                            double aspect)
{
    if (!map || FreeImage_GetWidth(map) == 0 || FreeImage_GetHeight(map) == 0)
        return 1.0f;
    FreeImagePtr converted;
    FIBITMAP* floats = AsFloatRgb(map, converted);
    if (!floats)
        return 1.0f;
    const int width = static_cast<int>(FreeImage_GetWidth(floats));
    const int height = static_cast<int>(FreeImage_GetHeight(floats));

    // The panorama spans 2 view units for 360 degrees, so hfov 18 gives a half width of 0.05; with
    // aspect 0.5 the half height is 2 * 0.05 * 0.5 = 0.05.
    const double halfWidth = hfov / 360.0;
    const double halfHeight = 2.0 * halfWidth * aspect;
    // u and v in 0 .. 1 become -1 .. 1, with v inverted so that v 0, the top, becomes y +1.
    const double centreX = 2.0 * u - 1.0;
    const double centreY = 1.0 - 2.0 * v;
    const double angle = static_cast<double>(-roll) * M_PI / 180.0;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // A gamma of 0 or below leaves the samples unraised.
    const float exponent = gamma > 0.0f ? static_cast<float>(1.0 / gamma) : 1.0f;

    double sum = 0.0;
    for (int k = 0; k < kFootprintGrid; ++k)
        for (int j = 0; j < kFootprintGrid; ++j)
        {
            // The samples sit at -1, -0.8, ..., 0.8 times the half width and half height, before
            // the roll turns them about the centre.
            const double localX = -halfWidth + 0.2 * halfWidth * j;
            const double localY = -halfHeight + 0.2 * halfHeight * k;
            const double y = std::clamp(centreY + localX * s + localY * c, -1.0, 1.0);
            // The x offset is divided by the cosine of the latitude (y times 90 degrees), so the
            // footprint widens toward the poles; at y = ±1 the cosine is 0, and 0.0001 keeps the
            // division finite.
            double w = std::fabs(std::cos(y * 0.5 * M_PI));
            if (w == 0.0)
                w = 0.0001;
            const double x = centreX + (localX * c - localY * s) / w;
            // The view shows the panorama upright: view y 1 is the picture's top row, its last scanline. Rows
            // stay on the picture (the top edge would be one past it); columns go round the panorama.
            const int scanline = SaturateToInt((y + 1.0) * 0.5 * height, 0, height - 1);
            const long long column = SaturateToInt(std::floor((x + 1.0) * 0.5 * width));
            // The double modulo wraps negative columns as well: column -1 on a width of 100 gives
            // ((-1 % 100) + 100) % 100 = 99.
            const int wrapped = static_cast<int>(((column % width) + width) % width);
            const auto* row = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(floats, scanline));
            float value = Largest(row[wrapped], scale);
            value = std::pow(value, exponent);
            sum += value;
        }
    return static_cast<float>(sum / (kFootprintGrid * kFootprintGrid));
}

double PlateViewAspect(int width, int height)
{
    if (width > 0)
        return static_cast<double>(height) / static_cast<double>(width);
    return 0.5;
}

std::optional<float> PlateMean(FIBITMAP* image, double factor, double plateGamma)
{
    if (!image)
        return std::nullopt;
    FreeImagePtr converted;
    FIBITMAP* floats = AsFloatRgb(image, converted);
    if (!floats)
        return std::nullopt;
    const int width = static_cast<int>(FreeImage_GetWidth(floats));
    const int height = static_cast<int>(FreeImage_GetHeight(floats));
    if (width < 1 || height < 1)
        return std::nullopt;
    // Gamma 1 would leave values unchanged, so pow is skipped then, as it is for gamma 0 or below.
    const bool raise = plateGamma > 0.0 && plateGamma != 1.0;
    const double exponent = raise ? 1.0 / plateGamma : 1.0;

    // Each block of rows sums into its own double, and the second lambda adds the blocks' sums,
    // starting from 0.0.
    const double sum = ParallelRowsReduce(
        height, 0.0,
        [&](int firstRow, int endRow) {
            double rows = 0.0;
            for (int line = firstRow; line < endRow; ++line)
            {
                const auto* pixel = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(floats, line));
                for (int x = 0; x < width; ++x)
                {
                    const float r = static_cast<float>(factor * pixel[x].red);
                    const float g = static_cast<float>(factor * pixel[x].green);
                    const float b = static_cast<float>(factor * pixel[x].blue);
                    double value = std::max({r, g, b});
                    if (raise)
                        value = std::pow(value, exponent);
                    rows += value;
                }
            }
            return rows;
        },
        [](double total, double block) { return total + block; });
    // The pixel count is formed in double, so width * height cannot overflow int.
    return static_cast<float>(sum / (static_cast<double>(width) * height));
}

std::optional<float> BrightnessRatio(float numerator, float divisor)
{
    // Negated comparisons make NaN fail as well as 0 and negative values.
    if (!(numerator > 0.0f) || !(divisor > 0.0f))
        return std::nullopt;
    const float ratio = numerator / divisor;
    // A quotient of two positive floats can still overflow to infinity (1e30 / 1e-30) or underflow
    // to 0; both give none.
    if (!std::isfinite(ratio) || !(ratio > 0.0f))
        return std::nullopt;
    return ratio;
}
