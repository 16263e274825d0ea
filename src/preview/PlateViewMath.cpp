/*
 * Turns a plate's placement into a bent 10 x 10 mesh of view-space quads with texture coordinates,
 * and picks the plate's texture side and brightness factor. ShownPlateTextureSide measures the
 * plate in canvas pixels and hands that size to PlateTextureSide, which rounds it up to a power of
 * two.
 */
#include "preview/PlateViewMath.h"

#include <algorithm>
#include <cmath>


std::vector<PlateQuad> PlateMesh(double u, double v, double roll, double hfov, double aspect)
{
    // a is half the plate's width in view units and b half its height: hfov 90 and aspect 0.5 give
    // a = b = 0.25, so each cell is 0.05 square before bending.
    const double a = hfov / 360.0;
    const double b = 2.0 * a * aspect;
    const double cx = 2.0 * u - 1.0;
    const double cy = 1.0 - 2.0 * v;
    const double theta = -roll * M_PI / 180.0;
    const double c = std::cos(theta);
    const double s = std::sin(theta);

    auto toView = [&](double X, double Y) {
        PlateViewPoint point;
        // The offset is turned by -roll and added to the centre. At u = v = 0.5 with roll 0,
        // corner (0.25, 0.25) keeps y 0.25, gets w = cos(0.125 pi) = 0.924, and its x becomes
        // 0.271.
        point.y = std::min(1.0, std::max(-1.0, cy + X * s + Y * c));
        double w = std::fabs(std::cos(point.y * 0.5 * M_PI));
        // A w of exactly 0 is replaced so that the division stays finite.
        if (w == 0.0)
            w = 0.0001;
        point.x = cx + (X * c - Y * s) / w;
        return point;
    };

    std::vector<PlateQuad> quads;
    quads.reserve(100);
    for (int r = 0; r < 10; ++r)
    {
        const double y0 = -b + r * b / 5.0;
        const double y1 = -b + (r + 1) * b / 5.0;
        for (int k = 0; k < 10; ++k)
        {
            const double x0 = -a + k * a / 5.0;
            const double x1 = -a + (k + 1) * a / 5.0;
            const float s0 = 0.1f * static_cast<float>(k);
            // Row 0 is the lowest (y = -b) and takes t 0, so t grows upward with y.
            const float t0 = 0.1f * static_cast<float>(r);
            PlateQuad quad;
            quad.corners = {toView(x0, y0), toView(x1, y0), toView(x1, y1), toView(x0, y1)};
            quad.texCoords = {{{s0, t0}, {s0 + 0.1f, t0}, {s0 + 0.1f, t0 + 0.1f}, {s0, t0 + 0.1f}}};
            quads.push_back(quad);
        }
    }
    return quads;
}

float PlateTextureScale(double multi)
{
    // The smallest factor that leaves the lighting colour within 1 keeps the most of its precision.
    if (!(multi > 1.0))
        return 1.0f;
    // Above 1 and up to 2 gives 2, and above 2 gives 4. A NaN fails the first test and gives 1.
    return multi > 2.0 ? 4.0f : 2.0f;
}

int ShownPlateTextureSide(double hfov, double aspect, int canvasWidth, int canvasHeight, double zoom)
{
    // The plate is hfov / 360 of the view's width across, and 2 aspect times that of its height tall.
    const double across = std::fabs(hfov) / 360.0 * zoom;
    const double width = across * std::max(canvasWidth, 0);
    const double height = 2.0 * across * std::fabs(aspect) * std::max(canvasHeight, 0);
    const auto pixels = [](double value) {
        // A non-finite or huge size counts as 1000000 pixels, so the cast to int cannot overflow.
        // Hfov 90, aspect 0.5, a canvas of 800 x 600 and zoom 1 give 200 by 150 pixels, hence a
        // side of 256.
        return std::isfinite(value) ? static_cast<int>(std::min(std::ceil(value), 1e6)) : 1000000;
    };
    return std::max(16, PlateTextureSide(pixels(width), pixels(height)));
}

int PlateTextureSide(int imageWidth, int imageHeight)
{
    const int longer = std::max(imageWidth, imageHeight);
    int side = 1;
    // Doubling stops at the first power of two that reaches the longer side, or at
    // kPlateTextureSide. A longer side of 200 gives 256, 700 gives 512, and 1 or less gives 1.
    while (side < longer && side < kPlateTextureSide)
        side *= 2;
    return side;
}
