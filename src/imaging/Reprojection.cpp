/*
 * Converts a float RGB panorama from one layout to another: Long/Lat, angular and mirror-ball
 * disks, and cube maps laid out as vertical or horizontal crosses or as six slices in a row.
 * ReprojectPanorama treats the image as a square working grid of max(width, height) cells. For
 * each target cell it finds the direction that cell shows, turns that direction into a position in
 * the source layout, and copies the one input pixel that the source cell maps to. BoxFold then
 * folds target rows into a result of the input's own size. Cube layouts go through the FaceCell
 * tables, which CellDirection reads forwards and DirectionToCross reads backwards. Each pair of
 * layouts is a template instantiation picked once per call from a dispatch table, and
 * LayoutPixelDirection and ReprojectSourceCell expose the same per-pixel steps for a single pixel.
 */
#include "imaging/Reprojection.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "imaging/ReprojectionResample.h"
#include "imaging/ImageFile.h"
#include "platform/ParallelRows.h"
#include "platform/Saturate.h"

// A layout code indexes this array, so its entries follow the order of the codes.
const char* const kPanoramaLayoutNames[kPanoramaLayoutCount] = {
    "Long/Lat", "Angular", "MirrorBall", "C_VCross", "C_HCross", "C_SlicedMap1", "C_SlicedMap2(xsi)",
};

namespace {

constexpr double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------------------------------------------------------
// Cube faces. Each cell of a cube layout names the face it shows and how its local coordinates p (left to
// right) and q (bottom to top), both -1..1, make that face's direction. The inverse of a cross reads the same
// table backwards, so a cell and its inverse cannot drift apart.

enum Face
{
    FACE_PLUS_X,
    FACE_MINUS_X,
    FACE_PLUS_Y,
    FACE_MINUS_Y,
    FACE_PLUS_Z,
    FACE_MINUS_Z,
};

// Says how one component of a face's direction is made from the cell's local p and q, or held at
// +1 or -1 on the face's own axis.
enum Term
{
    TERM_P,
    TERM_MINUS_P,
    TERM_Q,
    TERM_MINUS_Q,
    TERM_PLUS_ONE,
    TERM_MINUS_ONE,
};

// Each table below has every face exactly once, so CellOfFace always finds a match. Each cell has
// exactly one constant term, so the vector in CellDirection has a length of at least 1.
struct FaceCell
{
    int i, j;  // column from the left, row from the bottom
    Face face;
    Term x, y, z;
};

// 4 columns by 3 rows: the four side faces run across row 1, with +Y below column 1 and -Y above
// it.
constexpr FaceCell kHCrossCells[6] = {
    {0, 1, FACE_PLUS_Z, TERM_P, TERM_MINUS_Q, TERM_PLUS_ONE},
    {1, 1, FACE_PLUS_X, TERM_PLUS_ONE, TERM_MINUS_Q, TERM_MINUS_P},
    {2, 1, FACE_MINUS_Z, TERM_MINUS_P, TERM_MINUS_Q, TERM_MINUS_ONE},
    {3, 1, FACE_MINUS_X, TERM_MINUS_ONE, TERM_MINUS_Q, TERM_P},
    {1, 0, FACE_PLUS_Y, TERM_Q, TERM_PLUS_ONE, TERM_MINUS_P},
    {1, 2, FACE_MINUS_Y, TERM_MINUS_Q, TERM_MINUS_ONE, TERM_MINUS_P},
};

// 3 columns by 4 rows: from the bottom, column 1 holds -X, +Y, +X and -Y, and +Z and -Z sit beside
// +X in row 2.
constexpr FaceCell kVCrossCells[6] = {
    {0, 2, FACE_PLUS_Z, TERM_P, TERM_MINUS_Q, TERM_PLUS_ONE},
    {1, 2, FACE_PLUS_X, TERM_PLUS_ONE, TERM_MINUS_Q, TERM_MINUS_P},
    {2, 2, FACE_MINUS_Z, TERM_MINUS_P, TERM_MINUS_Q, TERM_MINUS_ONE},
    {1, 3, FACE_MINUS_Y, TERM_MINUS_Q, TERM_MINUS_ONE, TERM_MINUS_P},
    {1, 1, FACE_PLUS_Y, TERM_Q, TERM_PLUS_ONE, TERM_MINUS_P},
    {1, 0, FACE_MINUS_X, TERM_MINUS_ONE, TERM_Q, TERM_MINUS_P},
};

// 6 columns by 1 row, one face per sixth of the width: -Z, +X, +Z, -X, -Y, +Y.
constexpr FaceCell kSlicedCells[6] = {
    {0, 0, FACE_MINUS_Z, TERM_P, TERM_MINUS_Q, TERM_MINUS_ONE},
    {1, 0, FACE_PLUS_X, TERM_PLUS_ONE, TERM_MINUS_Q, TERM_P},
    {2, 0, FACE_PLUS_Z, TERM_MINUS_P, TERM_MINUS_Q, TERM_PLUS_ONE},
    {3, 0, FACE_MINUS_X, TERM_MINUS_ONE, TERM_MINUS_Q, TERM_MINUS_P},
    {4, 0, FACE_MINUS_Y, TERM_Q, TERM_MINUS_ONE, TERM_MINUS_P},
    {5, 0, FACE_PLUS_Y, TERM_MINUS_P, TERM_PLUS_ONE, TERM_Q},
};

double TermValue(Term term, double p, double q)
{
    switch (term)
    {
    case TERM_P: return p;
    case TERM_MINUS_P: return -p;
    case TERM_Q: return q;
    case TERM_MINUS_Q: return -q;
    case TERM_PLUS_ONE: return 1.0;
    case TERM_MINUS_ONE: return -1.0;
    }
    return 0.0;
}

// Direction of (u, v) in cell (cell.i, cell.j) of a grid of columns x rows, normalised.
Direction CellDirection(const FaceCell& cell, int columns, int rows, double u, double v)
{
    // Maps the cell's span of u onto p from -1 to 1. With 4 columns, cell 1 and u = 0.375 give p =
    // 2 * (1.5 - 1) - 1 = 0, the centre of the cell.
    const double p = 2.0 * (columns * u - cell.i) - 1.0;
    const double q = 2.0 * (rows * v - cell.j) - 1.0;
    Direction d{TermValue(cell.x, p, q), TermValue(cell.y, p, q), TermValue(cell.z, p, q)};
    const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length != 0.0)
    {
        d.x /= length;
        d.y /= length;
        d.z /= length;
    }
    return d;
}

const FaceCell& CellAt(const FaceCell (&cells)[6], int i, int j)
{
    for (const FaceCell& cell : cells)
        if (cell.i == i && cell.j == j)
            return cell;
    return cells[0];  // not reached: callers pass cells of the table
}

const FaceCell& CellOfFace(const FaceCell (&cells)[6], Face face)
{
    for (const FaceCell& cell : cells)
        if (cell.face == face)
            return cell;
    return cells[0];
}

// The face a direction points at and the direction scaled so that the face's axis is +-1. Ties go to z, then
// y; the zero direction lands in the middle of the -x face.
struct FaceHit
{
    Face face;
    float a, b, c;
};

FaceHit HitFace(float x, float y, float z)
{
    FaceHit hit{z > 0.0f ? FACE_PLUS_Z : FACE_MINUS_Z, 0.0f, 0.0f, 0.0f};
    float g = std::fabs(z);
    if (std::fabs(y) > g)
    {
        g = std::fabs(y);
        hit.face = y > 0.0f ? FACE_PLUS_Y : FACE_MINUS_Y;
    }
    if (std::fabs(x) > g)
    {
        g = std::fabs(x);
        hit.face = x > 0.0f ? FACE_PLUS_X : FACE_MINUS_X;
    }
    if (g == 0.0f)
    {
        hit.face = FACE_MINUS_X;
        return hit;
    }
    // Dividing by the largest magnitude puts the face's own component at exactly +1 or -1 and
    // leaves the other two within -1..1.
    hit.a = x / g;
    hit.b = y / g;
    hit.c = z / g;
    return hit;
}

// Reads back the p or q that a table term put into a component.
void TakeTerm(Term term, float value, float& p, float& q)
{
    switch (term)
    {
    case TERM_P: p = value; break;
    case TERM_MINUS_P: p = -value; break;
    case TERM_Q: q = value; break;
    case TERM_MINUS_Q: q = -value; break;
    // Constant terms carry the face's axis and hold no p or q, so they are skipped.
    default: break;
    }
}

// Inverts CellDirection through the same cell. For direction (1, 0, 0) in the horizontal cross,
// the hit is +X in cell (1, 1) with p = q = 0, which gives s = (1 + 0.5) / 4 = 0.375 and t = (1 +
// 0.5) / 3 = 0.5.
LayoutPosition DirectionToCross(const FaceCell (&cells)[6], int columns, int rows, float x, float y, float z)
{
    const FaceHit hit = HitFace(x, y, z);
    const FaceCell& cell = CellOfFace(cells, hit.face);
    float p = 0.0f;
    float q = 0.0f;
    TakeTerm(cell.x, hit.a, p, q);
    TakeTerm(cell.y, hit.b, p, q);
    TakeTerm(cell.z, hit.c, p, q);
    return {(static_cast<float>(cell.i) + (p + 1.0f) / 2.0f) / static_cast<float>(columns),
            (static_cast<float>(cell.j) + (q + 1.0f) / 2.0f) / static_cast<float>(rows)};
}

// ---------------------------------------------------------------------------------------------------------------
// Target directions and source positions per layout.

// Per-call tables of a Long/Lat target: the trigonometry of each column and row, by the per-pixel expressions.
struct LongLatTable
{
    std::vector<double> cosPhi, sinPhi, cosTheta, sinTheta;
};

// Entry i serves both column i, through phi = 2 pi i / size, and row i, through theta = pi (i + 1)
// / size, the same u and v that TargetDirection forms. One index range fits both because the
// working grid is square. With size 4, entry 1 has phi = pi / 2 and theta = pi / 2.
void FillLongLatEntry(LongLatTable& table, int i, int size)
{
    const double u = static_cast<double>(i) / size;
    const double v = static_cast<double>(i + 1) / size;
    const double phi = 2.0 * kPi * u;
    const double theta = kPi * v;
    table.cosPhi[static_cast<size_t>(i)] = std::cos(phi);
    table.sinPhi[static_cast<size_t>(i)] = std::sin(phi);
    table.cosTheta[static_cast<size_t>(i)] = std::cos(theta);
    table.sinTheta[static_cast<size_t>(i)] = std::sin(theta);
}

LongLatTable EmptyLongLatTable(int size)
{
    LongLatTable table;
    const auto n = static_cast<size_t>(size);
    table.cosPhi.resize(n);
    table.sinPhi.resize(n);
    table.cosTheta.resize(n);
    table.sinTheta.resize(n);
    return table;
}

LongLatTable MakeLongLatTable(int size)
{
    LongLatTable table = EmptyLongLatTable(size);
    // Entries are independent of each other, so the blocks may fill them in any order.
    ParallelRows(size, [&](int first, int end) {
        for (int i = first; i < end; ++i)
            FillLongLatEntry(table, i, size);
    });
    return table;
}

// The entries one pixel reads.
LongLatTable PixelLongLatTable(int size, int column, int row)
{
    // The vectors keep their full length so TargetDirection can index them by column and row;
    // every entry other than these two stays zero.
    LongLatTable table = EmptyLongLatTable(size);
    FillLongLatEntry(table, column, size);
    FillLongLatEntry(table, row, size);
    return table;
}

Direction DiskDirection(double alpha, double psi)
{
    // alpha is the angle from +z and psi the angle around it; the minus sign on y is undone by the
    // sign of the sin psi term for t in SourcePosition.
    return {std::cos(psi) * std::sin(alpha), -std::sin(psi) * std::sin(alpha), std::cos(alpha)};
}

// Direction of target pixel (column, row) of layout To; outside becomes 1 off a cross.
template <int To>
Direction TargetDirection(const LongLatTable& table, int size, int column, int row, int& outside)
{
    const double u = static_cast<double>(column) / size;
    // v is taken from row + 1, matching theta in FillLongLatEntry, so the last row reaches v = 1.
    const double v = static_cast<double>(row + 1) / size;
    if constexpr (To == LAYOUT_LONG_LAT)
    {
        const auto c = static_cast<size_t>(column);
        const auto r = static_cast<size_t>(row);
        // Column 0 faces -x: phi = 0 gives (-sin theta, cos theta, 0).
        return {-table.cosPhi[c] * table.sinTheta[r], table.cosTheta[r], table.sinPhi[c] * table.sinTheta[r]};
    }
    else if constexpr (To == LAYOUT_ANGULAR || To == LAYOUT_MIRROR_BALL)
    {
        // The disk fills the square. Its centre, rho = 0, looks along +z; the angular rim, rho =
        // 1, looks along -z, and the corners beyond the rim are clamped to -z as well.
        const double a = 2.0 * u - 1.0;
        const double b = 2.0 * v - 1.0;
        const double rho = std::sqrt(a * a + b * b);
        double alpha;
        if constexpr (To == LAYOUT_ANGULAR)
            alpha = std::min(kPi * rho, kPi);
        else
            alpha = 2.0 * std::asin(rho);  // not a number outside the circle
        // For a mirror ball beyond rho = 1 the direction is not a number, so the source position
        // is not one either, and GridIndex places it.
        return DiskDirection(alpha, std::atan2(b, a));
    }
    else if constexpr (To == LAYOUT_C_VCROSS)
        return VCrossToDirection(u, v, outside);
    else if constexpr (To == LAYOUT_C_HCROSS)
        return HCrossToDirection(u, v, outside);
    else if constexpr (To == LAYOUT_C_SLICEDMAP1)
        return SlicedMapToDirection(u, v);
    else
    {
        // The left third is looked up at (v / 12, 6u) instead. Since v is at most 1, 6 * v / 12 is
        // at most 0.5, so this lookup always stays in slice 0, the -Z face.
        if (u >= 1.0 / 3.0)
            return SlicedMapToDirection(u, v);
        return SlicedMapToDirection(v / 12.0, 6.0 * u);
    }
}

template <int From>
void SourcePosition(const Direction& d, double& s, double& t)
{
    if constexpr (From == LAYOUT_LONG_LAT)
    {
        // Inverts the Long/Lat target: direction (-1, 0, 0) gives s = 0.5 - pi * 0.5 / pi = 0 and
        // t = acos(0) / pi = 0.5.
        s = 0.5 - std::atan2(d.z, d.x) * 0.5 / kPi;
        t = std::acos(d.y) / kPi;
    }
    else if constexpr (From == LAYOUT_ANGULAR || From == LAYOUT_MIRROR_BALL)
    {
        // Inverts the disk target. rho undoes alpha = pi * rho or alpha = 2 asin(rho), and the
        // signs in psi and t undo the negated y of DiskDirection. Inside the circle, a disk read
        // from the same disk therefore lands back on its own u and v.
        double rho;
        if constexpr (From == LAYOUT_ANGULAR)
            rho = std::acos(d.z) / kPi;
        else
            rho = std::sin(std::acos(d.z) / 2.0);
        const double psi = std::atan2(d.y, d.x);
        s = (1.0 + rho * std::cos(psi)) / 2.0;
        t = (1.0 - rho * std::sin(psi)) / 2.0;
    }
    else
    {
        // The cube functions work in float, so the direction is narrowed here before the face
        // test.
        const auto x = static_cast<float>(d.x);
        const auto y = static_cast<float>(d.y);
        const auto z = static_cast<float>(d.z);
        LayoutPosition position;
        if constexpr (From == LAYOUT_C_VCROSS)
            position = DirectionToVCross(x, y, z);
        else if constexpr (From == LAYOUT_C_HCROSS)
            position = DirectionToHCross(x, y, z);
        else if constexpr (From == LAYOUT_C_SLICEDMAP1)
            position = DirectionToSlicedMap1(x, y, z);
        else
            position = DirectionToSlicedMap2(x, y, z);
        s = position.s;
        t = position.t;
    }
}

constexpr bool IsCross(int layout)
{
    return layout == LAYOUT_C_VCROSS || layout == LAYOUT_C_HCROSS;
}

// Column or row of the working grid a position falls in: out-of-range values are pulled to the edge, a value
// that is not a number to 0.
int GridIndex(double position, int size)
{
    // With size 1000, s = 0.375 gives cell 375, while s = 1 gives 1000, which is pulled back to
    // 999.
    return SaturateToInt(position * size, 0, size - 1);
}

template <int From, int To>
bool SourceCellOf(const LongLatTable& table, int size, int column, int row, int& sourceColumn, int& sourceRow)
{
    int outside = 0;
    const Direction d = TargetDirection<To>(table, size, column, row, outside);
    // Only the cross functions set outside. A target pixel off the cross arms has no direction,
    // and the caller paints it black.
    if (IsCross(To) && outside)
        return false;
    double s, t;
    SourcePosition<From>(d, s, t);
    sourceColumn = GridIndex(s, size);
    sourceRow = GridIndex(t, size);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// The conversion. The working grids are never held: a source-grid cell is read from the input through the
// box-resampling index of its column and row, and target rows are folded into the W x H result as they are
// made, in the same arithmetic as a box resampling of the whole target grid.

struct Conversion
{
    // Built once per call and only read afterwards, so the worker threads of that call share it.
    FIBITMAP* input;
    int width, height, size;
    std::vector<int> inputColumn;               // input column of each working-grid column
    std::vector<const FIRGBF*> inputRowOfGrid;  // input scanline of each working-grid row
    LongLatTable longLat;
};

// Fills target rows [low, high) into out, one row of 3 * size floats after the other. Walks the band in narrow
// column tiles: neighbouring target pixels read neighbouring source pixels, so a compact tile keeps its source
// reads within few cache lines and pages, where a whole row would wander across the input.
template <int From, int To>
void FillTargetBand(const Conversion& conv, int low, int high, float* out)
{
    constexpr int kTileColumns = 64;
    const int size = conv.size;
    const size_t rowFloats = 3 * static_cast<size_t>(size);
    for (int tile = 0; tile < size; tile += kTileColumns)
    {
        const int tileEnd = std::min(size, tile + kTileColumns);
        for (int row = low; row < high; ++row)
        {
            // Points at row row - low of the band, starting at the tile's first column; the
            // caller's buffer holds high - low rows of 3 * size floats.
            float* pixel = out + static_cast<size_t>(row - low) * rowFloats + 3 * static_cast<size_t>(tile);
            for (int column = tile; column < tileEnd; ++column, pixel += 3)
            {
                int sourceColumn = 0;
                int sourceRow = 0;
                if (!SourceCellOf<From, To>(conv.longLat, size, column, row, sourceColumn, sourceRow))
                {
                    pixel[0] = pixel[1] = pixel[2] = 0.0f;
                    continue;
                }
                // Maps the source grid cell to an input pixel through the two box-resampling
                // lookups. Both indexes come from GridIndex, so they lie in 0..size - 1.
                const FIRGBF& source = conv.inputRowOfGrid[static_cast<size_t>(sourceRow)]
                                                          [conv.inputColumn[static_cast<size_t>(sourceColumn)]];
                pixel[0] = source.red;
                pixel[1] = source.green;
                pixel[2] = source.blue;
            }
        }
    }
}

using BandFiller = void (*)(const Conversion&, int, int, float*);

// Builds one row of the dispatch table: the band fillers from layout From to every target layout,
// in order of layout code.
template <int From, int... To>
constexpr std::array<BandFiller, kPanoramaLayoutCount> FillersFrom(std::integer_sequence<int, To...>)
{
    return {&FillTargetBand<From, To>...};
}

template <int... From>
constexpr std::array<std::array<BandFiller, kPanoramaLayoutCount>, kPanoramaLayoutCount> MakeFillers(
    std::integer_sequence<int, From...>)
{
    return {FillersFrom<From>(std::make_integer_sequence<int, kPanoramaLayoutCount>())...};
}

// kFillers[from][to] is chosen once per call, so each pixel loop is compiled with both layouts
// fixed and has no layout branches inside.
constexpr auto kFillers = MakeFillers(std::make_integer_sequence<int, kPanoramaLayoutCount>());

template <int From, int... To>
constexpr auto CellFindersFrom(std::integer_sequence<int, To...>)
{
    using Finder = bool (*)(const LongLatTable&, int, int, int, int&, int&);
    return std::array<Finder, kPanoramaLayoutCount>{&SourceCellOf<From, To>...};
}

template <int... From>
constexpr auto MakeCellFinders(std::integer_sequence<int, From...>)
{
    return std::array{CellFindersFrom<From>(std::make_integer_sequence<int, kPanoramaLayoutCount>())...};
}

// The same dispatch for single-pixel lookups, used by ReprojectSourceCell.
constexpr auto kCellFinders = MakeCellFinders(std::make_integer_sequence<int, kPanoramaLayoutCount>());

bool IsLayout(int code)
{
    return code >= 0 && code < kPanoramaLayoutCount;
}


}  // namespace

// ---------------------------------------------------------------------------------------------------------------

Direction HCrossToDirection(double u, double v, int& outside)
{
    outside = 0;
    if (v >= 1.0 / 3.0 && v <= 2.0 / 3.0)
    {
        // On a 4 x 3 grid, the middle band of v picks a side face by quarters of u, and a u on a
        // boundary goes to the lower column; u = 0.5 gives column 1. Only column 1 continues above
        // and below the band.
        const int i = u <= 0.25 ? 0 : u <= 0.5 ? 1 : u <= 0.75 ? 2 : 3;
        return CellDirection(CellAt(kHCrossCells, i, 1), 4, 3, u, v);
    }
    if (u >= 0.25 && u <= 0.5)
        return CellDirection(CellAt(kHCrossCells, 1, v < 1.0 / 3.0 ? 0 : 2), 4, 3, u, v);
    outside = 1;
    return {0.0, 0.0, 0.0};
}

Direction VCrossToDirection(double u, double v, int& outside)
{
    outside = 0;
    if (u >= 1.0 / 3.0 && u <= 2.0 / 3.0)
    {
        // On a 3 x 4 grid, the middle third of u picks a row by quarters of v, and a v on a
        // boundary goes to the upper row. Only row 2 extends out to the sides.
        const int j = v >= 0.75 ? 3 : v >= 0.5 ? 2 : v >= 0.25 ? 1 : 0;
        return CellDirection(CellAt(kVCrossCells, 1, j), 3, 4, u, v);
    }
    if (v >= 0.5 && v <= 0.75)
        return CellDirection(CellAt(kVCrossCells, u < 1.0 / 3.0 ? 0 : 2, 2), 3, 4, u, v);
    outside = 1;
    return {0.0, 0.0, 0.0};
}

Direction SlicedMapToDirection(double u, double v)
{
    const double sixU = 6.0 * u;
    int k = 0;
    // k counts the whole sixths strictly below 6u, so a boundary falls to the lower slice: u = 0.5
    // gives 6u = 3 and k = 2. Values past 1 stay in slice 5.
    while (k < 5 && sixU > k + 1)
        ++k;
    return CellDirection(kSlicedCells[k], 6, 1, u, v);
}

LayoutPosition DirectionToHCross(float x, float y, float z)
{
    return DirectionToCross(kHCrossCells, 4, 3, x, y, z);
}

LayoutPosition DirectionToVCross(float x, float y, float z)
{
    return DirectionToCross(kVCrossCells, 3, 4, x, y, z);
}

LayoutPosition DirectionToSlicedMap1(float x, float y, float z)
{
    const FaceHit hit = HitFace(x, y, z);
    const float a = hit.a;
    const float b = hit.b;
    const float c = hit.c;
    switch (hit.face)
    {
    // Each case inverts one slice of kSlicedCells. +X is slice 1, so c running from -1 to 1 gives
    // s from 2/12 to 4/12.
    case FACE_PLUS_X: return {3.0f / 12.0f + c / 12.0f, 1.0f / 2.0f - b / 2.0f};
    case FACE_MINUS_X: return {7.0f / 12.0f - c / 12.0f, 1.0f / 2.0f - b / 2.0f};
    case FACE_PLUS_Z: return {5.0f / 12.0f - a / 12.0f, 1.0f / 2.0f - b / 2.0f};
    case FACE_MINUS_Z: return {1.0f / 12.0f + a / 12.0f, 1.0f / 2.0f - b / 2.0f};
    case FACE_MINUS_Y: return {9.0f / 12.0f - c / 12.0f, 1.0f / 2.0f + a / 2.0f};
    case FACE_PLUS_Y: return {11.0f / 12.0f + c / 12.0f, 1.0f / 2.0f + a / 2.0f};
    }
    return {0.0f, 0.0f};
}

LayoutPosition DirectionToSlicedMap2(float x, float y, float z)
{
    const FaceHit hit = HitFace(x, y, z);
    // Only the two Z faces differ from SlicedMap1. Here s follows b across the full width, and t
    // follows a within one twelfth band.
    if (hit.face == FACE_PLUS_Z)
        return {1.0f / 2.0f - hit.b / 2.0f, 5.0f / 12.0f - hit.a / 12.0f};
    if (hit.face == FACE_MINUS_Z)
        return {1.0f / 2.0f - hit.b / 2.0f, 1.0f / 12.0f + hit.a / 12.0f};
    return DirectionToSlicedMap1(x, y, z);
}

Direction LayoutPixelDirection(int layout, int size, int column, int row, int& outside)
{
    using Finder = Direction (*)(const LongLatTable&, int, int, int, int&);
    // TargetDirection<k> is layout k, so the position in this array is the layout code, and layout
    // must lie in 0..kPanoramaLayoutCount - 1.
    static constexpr Finder kDirections[kPanoramaLayoutCount] = {
        &TargetDirection<0>, &TargetDirection<1>, &TargetDirection<2>, &TargetDirection<3>,
        &TargetDirection<4>, &TargetDirection<5>, &TargetDirection<6>,
    };
    outside = 0;
    // Only a Long/Lat target reads the table, and a single pixel needs just the entries for its
    // column and its row.
    const LongLatTable table = layout == LAYOUT_LONG_LAT ? PixelLongLatTable(size, column, row) : LongLatTable{};
    return kDirections[layout](table, size, column, row, outside);
}

bool ReprojectSourceCell(int from, int to, int size, int column, int row, int& sourceColumn, int& sourceRow)
{
    // from and to index kCellFinders directly, so both must be valid layout codes.
    const LongLatTable table = to == LAYOUT_LONG_LAT ? PixelLongLatTable(size, column, row) : LongLatTable{};
    return kCellFinders[static_cast<size_t>(from)][static_cast<size_t>(to)](table, size, column, row, sourceColumn,
                                                                            sourceRow);
}

FreeImagePtr ReprojectPanorama(FIBITMAP* image, int from, int to, ProgressSink* progress)
{
    // A missing or empty image gives no result; an unknown layout code gives a plain float RGB
    // copy instead.
    if (!image)
        return nullptr;
    const int width = static_cast<int>(FreeImage_GetWidth(image));
    const int height = static_cast<int>(FreeImage_GetHeight(image));
    if (width == 0 || height == 0)
        return nullptr;
    if (!IsLayout(from) || !IsLayout(to))
        return FloatRgbCopy(image);

    FreeImagePtr converted;
    FIBITMAP* input = AsFloatRgb(image, converted);
    // 96 bits a pixel is three 32-bit floats, as FIT_RGBF stores them.
    FreeImagePtr result = AllocateImageOnFreshPages(FIT_RGBF, width, height, 96);
    if (!input || !result)
        return nullptr;

    Conversion conv;
    conv.input = input;
    conv.width = width;
    conv.height = height;
    // The working grid is square: a 4000 x 2000 input uses a 4000 x 4000 grid, reached through
    // 4000 column lookups and 4000 row lookups into the input.
    conv.size = std::max(width, height);
    const int size = conv.size;
    conv.inputColumn = BoxResampleTable(size, width).SingleSourceIndexes();
    const std::vector<int> inputRow = BoxResampleTable(size, height).SingleSourceIndexes();
    conv.inputRowOfGrid.resize(static_cast<size_t>(size));
    // Scanline pointers are resolved once here, so each per-pixel read is two array accesses.
    for (int r = 0; r < size; ++r)
        conv.inputRowOfGrid[static_cast<size_t>(r)] =
            reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(input, inputRow[static_cast<size_t>(r)]));
    // Built only for a Long/Lat target, the one TargetDirection that reads it; for other targets
    // it stays empty.
    if (to == LAYOUT_LONG_LAT)
        conv.longLat = MakeLongLatTable(size);
    const BandFiller fill = kFillers[static_cast<size_t>(from)][static_cast<size_t>(to)];

    if (progress)
        progress->Begin();
    const BoxFold fold(size, size, width, height);
    // percentOfRow(h) is h of size target rows as a percentage: h = 250 with size 1000 gives 25.
    // Before each chunk, the reported value is size minus SourceRowsEnd of the chunk's first
    // result row, height - 1 - first.
    auto percentOfRow = [size](int h) { return static_cast<double>(h) / size * 100.0; };
    // Result rows from the top down, so that the target rows are made from the highest down as well.
    ParallelChunks(
        height, progress,
        [&](int first) { progress->Progress(percentOfRow(size - fold.SourceRowsEnd(height - 1 - first))); },
        [&](int first, int end) {
            // Chunk [first, end) is folded into result rows [height - end, height - first), so the
            // first chunk takes the last rows. FoldRows calls fill with bands of target rows and a
            // buffer to hold them.
            fold.FoldRows(height - end, height - first, result.get(),
                          [&](int low, int high, float* out) { fill(conv, low, high, out); });
        });
    if (progress)
    {
        // The last report is (size - 1) / size rather than 100, for example 99.9 for size 1000.
        progress->Progress(percentOfRow(size - 1));
        progress->End();
    }
    return result;
}
