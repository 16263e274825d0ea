// The 8-bit RGB texels every OpenGL view makes of a float picture, apart from OpenGL.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/FreeImageHandle.h"

// One scanline of float RGB into bytes: x 255, then x exposure, limited to 0 .. 255 (NaN 0), truncated. Mirrored,
// the pixels are written right to left (for a picture seen from inside a sphere).
void FloatRowToTexels(const float* rgb, int pixelCount, std::uint8_t* texels, float exposure = 1.0f,
                      bool mirrored = false);

// A float RGB image as packed RGB bytes in the image's own row order (bottom row first) into `texels`, which is
// resized (and keeps its memory between calls); empty for no image. Rows run in parallel.
void FloatImageTexels(FIBITMAP* floatRgb, std::vector<std::uint8_t>& texels, float exposure = 1.0f,
                      bool mirrored = false);
std::vector<std::uint8_t> FloatImageTexels(FIBITMAP* floatRgb);

// Any image rescaled (box filter) to side x side and turned into texels; empty when it cannot be.
std::vector<std::uint8_t> SquareTexels(FIBITMAP* image, int side);
