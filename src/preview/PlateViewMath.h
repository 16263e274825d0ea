// The plate view's geometry apart from OpenGL: the bent mesh of a plate (its texels are TexelMath's).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "preview/TexelMath.h"

struct PlateViewPoint
{
    double x = 0.0;
    double y = 0.0;
};

struct PlateQuad
{
    std::array<PlateViewPoint, 4> corners;  // view units
    std::array<std::array<float, 2>, 4> texCoords;
};

// The 10 x 10 cells of a plate centred at (u, v), rows outer, columns inner, each corner bent by the latitude:
// its horizontal offset is widened by 1 / |cos| of its height, heights beyond a pole are held at the pole.
std::vector<PlateQuad> PlateMesh(double u, double v, double roll, double hfov, double aspect);

// The factor the texture stage applies after a plate's lighting colour: lighting stops at 1, so a brightness
// multiplier above 1 is drawn as multiplier / factor, scaled back by this factor (1, 2 or 4; at most 4).
float PlateTextureScale(double multi);

inline constexpr int kBackgroundTextureSide = 1024;
inline constexpr int kPlateTextureSide = 512;

// The side of a plate's square texture: the smallest power of two that holds the photograph's longer side, at
// most kPlateTextureSide, so a small photograph keeps a small texture.
int PlateTextureSide(int imageWidth, int imageHeight);

// The side of the texture a plate needs to look sharp as the view shows it now: the size its field of view and
// aspect cover on a canvas of that size at that zoom, as PlateTextureSide makes it, and never below 16.
int ShownPlateTextureSide(double hfov, double aspect, int canvasWidth, int canvasHeight, double zoom);
