// Conversions of a floating-point panorama between the seven layouts an environment can be stored in, by
// nearest-neighbour sampling over a square working grid.
#pragma once

#include "imaging/Progress.h"
#include "platform/FreeImageHandle.h"

// Codes shared with the settings, which use -1 for "no conversion".
enum PanoramaLayout
{
    LAYOUT_LONG_LAT = 0,
    LAYOUT_ANGULAR = 1,
    LAYOUT_MIRROR_BALL = 2,
    LAYOUT_C_VCROSS = 3,
    LAYOUT_C_HCROSS = 4,
    LAYOUT_C_SLICEDMAP1 = 5,
    LAYOUT_C_SLICEDMAP2 = 6,
};

inline constexpr int kPanoramaLayoutCount = 7;

// The names shown for the codes, in code order.
extern const char* const kPanoramaLayoutNames[kPanoramaLayoutCount];

// Converts a panorama held in layout `from` to layout `to`. The result is always a float RGB image of the
// input's width and height, whatever layout it holds; none for a missing or empty image. A code outside the
// table, on either side, gives an unchanged float copy. The input is only read. A progress receiver that throws
// stops it there.
FreeImagePtr ReprojectPanorama(FIBITMAP* image, int from, int to, ProgressSink* progress = nullptr);

// ---------------------------------------------------------------------------------------------------------------
// The geometry underneath, exposed for its own tests and for the image-level ones.
//
// Directions live in one frame for all layouts; in a Long/Lat picture +y runs along the lowest row. A layout
// position (u, v) or (s, t) runs from 0 to 1 left to right and bottom to top (rows are stored bottom first).

struct Direction
{
    double x, y, z;
};

struct LayoutPosition
{
    float s, t;
};

// Unit direction of a position in a cross; `outside` becomes 1 for the six cells around the cross, whose
// direction is the zero vector, and 0 inside.
Direction HCrossToDirection(double u, double v, int& outside);
Direction VCrossToDirection(double u, double v, int& outside);
// Unit direction of a position in the row of six faces.
Direction SlicedMapToDirection(double u, double v);

// Position of a direction (of any length) in a cube layout.
LayoutPosition DirectionToHCross(float x, float y, float z);
LayoutPosition DirectionToVCross(float x, float y, float z);
LayoutPosition DirectionToSlicedMap1(float x, float y, float z);
LayoutPosition DirectionToSlicedMap2(float x, float y, float z);

// Direction of pixel (column, row) of a size x size working grid in a layout (row 0 is the lowest); `outside`
// as for the crosses. The layout must be a valid code.
Direction LayoutPixelDirection(int layout, int size, int column, int row, int& outside);

// The source cell of target pixel (column, row) on a size x size working grid: false for a pixel outside a
// target cross, which stays black. Both layouts must be valid codes.
bool ReprojectSourceCell(int from, int to, int size, int column, int row, int& sourceColumn, int& sourceRow);
