/*
 * Tests the panorama reprojection code at three levels. First come the per-pixel mappings between
 * image positions and view directions for the cube layouts (two crosses and two six-face rows) and
 * for the Long/Lat, angular and mirror-ball disks. Then whole images are reprojected with
 * ReprojectPanorama: round trips through each layout, equality with a literal square-grid path
 * built from FreeImage box rescales, output sizes, the pixels outside the disks, and inputs it
 * cannot or need not convert. It also checks the progress calls, which must stay on the calling
 * thread, and results that do not depend on the thread count set through ThreadCount. Last,
 * RescaleBox must match FreeImage's own box rescale of float RGB bit for bit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "imaging/Reprojection.h"
#include "imaging/ReprojectionResample.h"
#include "imaging/PanoramaTestSupport.h"

namespace {

// Scales a direction to unit length, so the table's unnormalised directions can be compared with
// what the mapping functions return; a zero vector would give NaN, and every caller here passes a
// non-zero one.
Direction Normalised(double x, double y, double z)
{
    const double length = std::sqrt(x * x + y * y + z * z);
    return {x / length, y / length, z / length};
}

// Compares per component to 1e-12, close to double precision, and labels any failure with what.
void ExpectDirection(const Direction& actual, const Direction& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-12) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-12) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-12) << what;
}

// One face cell: where it lies in its grid and the unnormalised direction at its centre (p = q = 0) and at
// p = 0.5, q = -0.5, which shows the face's orientation.
struct FaceCase
{
    int layout;
    // Column and row of the cell in the grid that GridOf gives for the layout; a cell spans p and
    // q from -1 to 1, so p = 0.5 lies at three quarters of its width and q = -0.5 at one quarter
    // of its height.
    int i, j;
    Direction centre;
    Direction offCentre;
};

// The horizontal cross has its band in row 1 and its arm in column 1; the vertical cross has its
// band in row 2 and its arm in column 1; the six-face row puts -z, +x, +z, -x, -y, +y in cells 0
// to 5.
const FaceCase kFaceCases[] = {
    {LAYOUT_C_HCROSS, 0, 1, {0, 0, 1}, {0.5, 0.5, 1}},
    {LAYOUT_C_HCROSS, 1, 1, {1, 0, 0}, {1, 0.5, -0.5}},
    {LAYOUT_C_HCROSS, 2, 1, {0, 0, -1}, {-0.5, 0.5, -1}},
    {LAYOUT_C_HCROSS, 3, 1, {-1, 0, 0}, {-1, 0.5, 0.5}},
    {LAYOUT_C_HCROSS, 1, 0, {0, 1, 0}, {-0.5, 1, -0.5}},
    {LAYOUT_C_HCROSS, 1, 2, {0, -1, 0}, {0.5, -1, -0.5}},
    {LAYOUT_C_VCROSS, 0, 2, {0, 0, 1}, {0.5, 0.5, 1}},
    {LAYOUT_C_VCROSS, 1, 2, {1, 0, 0}, {1, 0.5, -0.5}},
    {LAYOUT_C_VCROSS, 2, 2, {0, 0, -1}, {-0.5, 0.5, -1}},
    {LAYOUT_C_VCROSS, 1, 3, {0, -1, 0}, {0.5, -1, -0.5}},
    {LAYOUT_C_VCROSS, 1, 1, {0, 1, 0}, {-0.5, 1, -0.5}},
    {LAYOUT_C_VCROSS, 1, 0, {-1, 0, 0}, {-1, -0.5, -0.5}},
    {LAYOUT_C_SLICEDMAP1, 0, 0, {0, 0, -1}, {0.5, 0.5, -1}},
    {LAYOUT_C_SLICEDMAP1, 1, 0, {1, 0, 0}, {1, 0.5, 0.5}},
    {LAYOUT_C_SLICEDMAP1, 2, 0, {0, 0, 1}, {-0.5, 0.5, 1}},
    {LAYOUT_C_SLICEDMAP1, 3, 0, {-1, 0, 0}, {-1, 0.5, -0.5}},
    {LAYOUT_C_SLICEDMAP1, 4, 0, {0, -1, 0}, {-0.5, -1, -0.5}},
    {LAYOUT_C_SLICEDMAP1, 5, 0, {0, 1, 0}, {-0.5, 1, -0.5}},
};

// Any layout other than the two crosses is treated as the six-face row, one row of six cells.
void GridOf(int layout, int& columns, int& rows)
{
    columns = layout == LAYOUT_C_HCROSS ? 4 : layout == LAYOUT_C_VCROSS ? 3 : 6;
    rows = layout == LAYOUT_C_HCROSS ? 3 : layout == LAYOUT_C_VCROSS ? 4 : 1;
}

Direction PixelToDirection(int layout, double u, double v, int& outside)
{
    // Cleared here because SlicedMapToDirection takes no flag, so the six-face row always reports
    // inside.
    outside = 0;
    if (layout == LAYOUT_C_HCROSS)
        return HCrossToDirection(u, v, outside);
    if (layout == LAYOUT_C_VCROSS)
        return VCrossToDirection(u, v, outside);
    return SlicedMapToDirection(u, v);
}

// Narrows to float because the layout functions take floats, which is why round trips through it
// are checked to 1e-6 rather than 1e-12. A layout that is not listed falls through to the second
// six-face row.
LayoutPosition DirectionToPixel(int layout, const Direction& d)
{
    const auto x = static_cast<float>(d.x);
    const auto y = static_cast<float>(d.y);
    const auto z = static_cast<float>(d.z);
    switch (layout)
    {
    case LAYOUT_C_HCROSS: return DirectionToHCross(x, y, z);
    case LAYOUT_C_VCROSS: return DirectionToVCross(x, y, z);
    case LAYOUT_C_SLICEDMAP1: return DirectionToSlicedMap1(x, y, z);
    default: return DirectionToSlicedMap2(x, y, z);
    }
}

TEST(CubeLayouts, EachCellShowsItsFaceTheWayTheTableTurnsIt)
{
    for (const FaceCase& face : kFaceCases)
    {
        int columns, rows;
        GridOf(face.layout, columns, rows);
        const std::string what = std::string(kPanoramaLayoutNames[face.layout]) + " cell (" +
                                 std::to_string(face.i) + ", " + std::to_string(face.j) + ")";
        // The wrapper resets this to 0 before the call, so the check below shows only that the
        // layout function did not flag the cell centre.
        int outside = 1;
        const Direction centre =
            PixelToDirection(face.layout, (face.i + 0.5) / columns, (face.j + 0.5) / rows, outside);
        EXPECT_EQ(outside, 0) << what;
        ExpectDirection(centre, face.centre, what + " centre");
        const Direction off =
            PixelToDirection(face.layout, (face.i + 0.75) / columns, (face.j + 0.25) / rows, outside);
        ExpectDirection(off, Normalised(face.offCentre.x, face.offCentre.y, face.offCentre.z), what + " corner");
    }
}

TEST(CubeLayouts, CellsAroundACrossAreFlaggedAndItsOutlineIsInside)
{
    struct Case
    {
        int layout;
        double u, v;
        int outside;
    };
    // Horizontal cross, 4 x 3: columns 0, 2 and 3 of rows 0 and 2 lie outside. Its right arm ends
    // at u = 1/2 inclusive, so 0.5 is inside and 0.51 is not. Vertical cross, 3 x 4: columns 0 and
    // 2 of rows 0, 1 and 3 lie outside, and the band row ends at v = 3/4 inclusive.
    const Case cases[] = {
        // the six cells around the horizontal cross
        {LAYOUT_C_HCROSS, 0.125, 1.0 / 6, 1}, {LAYOUT_C_HCROSS, 0.625, 1.0 / 6, 1},
        {LAYOUT_C_HCROSS, 0.875, 1.0 / 6, 1}, {LAYOUT_C_HCROSS, 0.125, 5.0 / 6, 1},
        {LAYOUT_C_HCROSS, 0.625, 5.0 / 6, 1}, {LAYOUT_C_HCROSS, 0.875, 5.0 / 6, 1},
        // its outline belongs to it: the middle row includes v = 1/3 and 2/3, the arms u = 1/4 and 1/2
        {LAYOUT_C_HCROSS, 0.1, 1.0 / 3, 0}, {LAYOUT_C_HCROSS, 0.9, 2.0 / 3, 0},
        {LAYOUT_C_HCROSS, 0.25, 0.1, 0}, {LAYOUT_C_HCROSS, 0.5, 0.9, 0}, {LAYOUT_C_HCROSS, 0.51, 0.9, 1},
        // the six cells around the vertical cross
        {LAYOUT_C_VCROSS, 1.0 / 6, 0.125, 1}, {LAYOUT_C_VCROSS, 5.0 / 6, 0.125, 1},
        {LAYOUT_C_VCROSS, 1.0 / 6, 0.375, 1}, {LAYOUT_C_VCROSS, 5.0 / 6, 0.375, 1},
        {LAYOUT_C_VCROSS, 1.0 / 6, 0.875, 1}, {LAYOUT_C_VCROSS, 5.0 / 6, 0.875, 1},
        {LAYOUT_C_VCROSS, 1.0 / 3, 0.1, 0}, {LAYOUT_C_VCROSS, 2.0 / 3, 0.9, 0},
        {LAYOUT_C_VCROSS, 0.1, 0.5, 0}, {LAYOUT_C_VCROSS, 0.9, 0.75, 0}, {LAYOUT_C_VCROSS, 0.9, 0.76, 1},
    };
    for (const Case& c : cases)
    {
        int outside = -1;
        PixelToDirection(c.layout, c.u, c.v, outside);
        EXPECT_EQ(outside, c.outside) << kPanoramaLayoutNames[c.layout] << " u " << c.u << " v " << c.v;
    }
}

// A boundary inside a cross joins two faces along a cube edge, so either cell gives the same direction; what
// the rule decides is which cell's arithmetic runs, which the shared edge direction shows exactly.
TEST(CubeLayouts, BoundariesInsideACrossGiveTheSharedEdge)
{
    int outside = 0;
    // At u = 1/4 the +z cell at p = 1 and the +x cell at p = -1 both give (1, 0, 1) before
    // normalising.
    ExpectDirection(HCrossToDirection(0.25, 0.5, outside), Normalised(1, 0, 1), "H cross u = 1/4");
    // Along the middle column of the vertical cross, v = 3/4 joins the band to -y, v = 1/2 joins
    // +y to the band, and v = 1/4 joins -x to +y.
    ExpectDirection(VCrossToDirection(0.5, 0.75, outside), Normalised(1, -1, 0), "V cross v = 3/4");
    ExpectDirection(VCrossToDirection(0.5, 0.5, outside), Normalised(1, 1, 0), "V cross v = 1/2");
    ExpectDirection(VCrossToDirection(0.5, 0.25, outside), Normalised(-1, 1, 0), "V cross v = 1/4");
}

TEST(CubeLayouts, PixelToDirectionToPixelIsTheIdentityInsideTheCrosses)
{
    for (int layout : {LAYOUT_C_HCROSS, LAYOUT_C_VCROSS})
    {
        int checked = 0;
        for (int a = 0; a < 48; ++a)
            for (int b = 0; b < 48; ++b)
            {
                // The offsets 0.37 and 0.61 keep every sample off the cell boundaries, since none
                // of these values is a multiple of 1/4 or 1/3.
                const double u = (a + 0.37) / 48;
                const double v = (b + 0.61) / 48;
                int outside = 0;
                const Direction d = PixelToDirection(layout, u, v, outside);
                if (outside)
                    continue;
                const LayoutPosition back = DirectionToPixel(layout, d);
                EXPECT_NEAR(back.s, u, 1e-6) << kPanoramaLayoutNames[layout] << " u " << u << " v " << v;
                EXPECT_NEAR(back.t, v, 1e-6) << kPanoramaLayoutNames[layout] << " u " << u << " v " << v;
                ++checked;
            }
        // 48 divides by 3 and by 4, so each of the 12 cells holds the same number of samples, and
        // the 6 face cells of a cross hold exactly half of them.
        EXPECT_EQ(checked, 48 * 48 / 2) << kPanoramaLayoutNames[layout];
    }
}

// The six-face row reads its +y face back turned: (p, q) comes back as (q, -p).
TEST(CubeLayouts, SlicedMapRoundTripHoldsOnFiveFacesAndTurnsPlusY)
{
    for (int k = 0; k < 6; ++k)
        for (double p : {-0.8, -0.3, 0.2, 0.7})
            for (double q : {-0.6, 0.1, 0.9})
            {
                // Places p inside cell k: p = -1 maps to the cell's left edge k / 6, and p = 1 to
                // its right edge (k + 1) / 6.
                const double u = (k + (p + 1) / 2) / 6;
                const double v = (q + 1) / 2;
                const LayoutPosition back = DirectionToSlicedMap1(static_cast<float>(SlicedMapToDirection(u, v).x),
                                                                  static_cast<float>(SlicedMapToDirection(u, v).y),
                                                                  static_cast<float>(SlicedMapToDirection(u, v).z));
                // Cell 5 holds +y, the one face whose (p, q) returns as (q, -p); e.g. p = 0.2, q =
                // 0.9 comes back as p = 0.9, q = -0.2.
                const double expectedP = k == 5 ? q : p;
                const double expectedQ = k == 5 ? -p : q;
                EXPECT_NEAR(back.s, (k + (expectedP + 1) / 2) / 6, 1e-6) << "cell " << k << " p " << p << " q " << q;
                EXPECT_NEAR(back.t, (expectedQ + 1) / 2, 1e-6) << "cell " << k << " p " << p << " q " << q;
            }
}

TEST(CubeLayouts, FaceChoiceTiesGoToZThenYAndZeroGoesToMinusX)
{
    struct Case
    {
        int layout;
        float x, y, z;
        float s, t;
    };
    // On the six-face row, s = 11/12 is the middle of cell 5 (+y), 5/12 the middle of cell 2 (+z),
    // and 2/12 the right edge of cell 0 (-z). The zero vector lands in the middle of -x in every
    // layout: column 3 of the horizontal cross, cell (1, 0) of the vertical cross, and cell 3 of
    // both rows.
    const Case cases[] = {
        {LAYOUT_C_SLICEDMAP1, 1, 1, 0, 11.0f / 12, 1.0f},  // x = y: +y
        {LAYOUT_C_SLICEDMAP1, 0, 1, 1, 5.0f / 12, 0.0f},   // y = z: +z
        {LAYOUT_C_SLICEDMAP1, 1, 0, -1, 1.0f / 12 + 1.0f / 12, 0.5f},  // x = -z: -z
        {LAYOUT_C_HCROSS, 0, 0, 0, 0.875f, 0.5f},
        {LAYOUT_C_VCROSS, 0, 0, 0, 0.5f, 0.125f},
        {LAYOUT_C_SLICEDMAP1, 0, 0, 0, 7.0f / 12, 0.5f},
        {LAYOUT_C_SLICEDMAP2, 0, 0, 0, 7.0f / 12, 0.5f},
        // layout 6 swaps s and t on the z faces only
        {LAYOUT_C_SLICEDMAP2, 0.5f, -0.25f, 1, 0.5f + 0.125f, 5.0f / 12 - 0.5f / 12},
        {LAYOUT_C_SLICEDMAP2, 0.5f, -0.25f, -1, 0.5f + 0.125f, 1.0f / 12 + 0.5f / 12},
        {LAYOUT_C_SLICEDMAP2, 1, -0.25f, 0.5f, 3.0f / 12 + 0.5f / 12, 0.5f + 0.125f},
    };
    for (const Case& c : cases)
    {
        const LayoutPosition p = DirectionToPixel(c.layout, {c.x, c.y, c.z});
        EXPECT_FLOAT_EQ(p.s, c.s) << kPanoramaLayoutNames[c.layout] << " (" << c.x << ", " << c.y << ", " << c.z << ")";
        EXPECT_FLOAT_EQ(p.t, c.t) << kPanoramaLayoutNames[c.layout] << " (" << c.x << ", " << c.y << ", " << c.z << ")";
    }
}

TEST(CubeLayouts, SlicedMap2PixelsLeftOfOneThirdReadTheRowTurned)
{
    const int size = 60;
    // With size 60, column 20 gives u = 1/3 exactly and so takes the plain branch, while column 19
    // reads the row turned.
    for (int column : {3, 12, 19, 20, 45})
        for (int row : {0, 29, 59})
        {
            int outside = 0;
            const Direction d = LayoutPixelDirection(LAYOUT_C_SLICEDMAP2, size, column, row, outside);
            const double u = static_cast<double>(column) / size;
            // Pixel positions here are column / size across and (row + 1) / size down, the same
            // convention the disk test below depends on.
            const double v = static_cast<double>(row + 1) / size;
            // Left of one third the axes swap and scale: column 12, row 29 gives u = 0.2, v = 0.5,
            // which is read as SlicedMapToDirection(0.5 / 12, 1.2).
            const Direction expected = u >= 1.0 / 3 ? SlicedMapToDirection(u, v) : SlicedMapToDirection(v / 12, 6 * u);
            ExpectDirection(d, expected, "column " + std::to_string(column) + " row " + std::to_string(row));
        }
}

TEST(DiskLayouts, DirectionsOfLongLatAngularAndMirrorBallPixels)
{
    const int size = 8;
    int outside = 0;
    const double pi = 3.14159265358979323846;
    // Long/Lat: u = 1/4, v = 1/2 looks along +z; the lowest row lies near +y.
    ExpectDirection(LayoutPixelDirection(LAYOUT_LONG_LAT, size, 2, 3, outside),
                    {-std::cos(pi / 2), std::cos(pi / 2), std::sin(pi / 2)}, "Long/Lat centre");
    // Row 0 lies at v = 1/8, so its y is cos(pi/8), about 0.92.
    EXPECT_GT(LayoutPixelDirection(LAYOUT_LONG_LAT, size, 0, 0, outside).y, 0.9);
    // The centre of a disk looks along +z; the angular rim and beyond along -z.
    ExpectDirection(LayoutPixelDirection(LAYOUT_ANGULAR, size, 4, 3, outside), {0, 0, 1}, "Angular centre");
    ExpectDirection(LayoutPixelDirection(LAYOUT_MIRROR_BALL, size, 4, 3, outside), {0, 0, 1}, "MirrorBall centre");
    // Pixel (0, 7) is the corner u = 0, v = 1, which lies beyond the unit disk.
    EXPECT_NEAR(LayoutPixelDirection(LAYOUT_ANGULAR, size, 0, 7, outside).z, -1.0, 1e-12);
    // Half way out: 90 degrees on the angular map, 60 on the mirror ball.
    ExpectDirection(LayoutPixelDirection(LAYOUT_ANGULAR, size, 6, 3, outside), {1, 0, std::cos(pi / 2)}, "Angular");
    ExpectDirection(LayoutPixelDirection(LAYOUT_MIRROR_BALL, size, 6, 3, outside),
                    {std::sin(2 * std::asin(0.5)), 0, std::cos(2 * std::asin(0.5))}, "MirrorBall");
    // Beyond the rim the mirror ball gives NaN rather than a clamped direction.
    EXPECT_TRUE(std::isnan(LayoutPixelDirection(LAYOUT_MIRROR_BALL, size, 0, 7, outside).z));
}

// ---------------------------------------------------------------------------------------------------------------
// Images

// Colour from the Long/Lat direction of each pixel: smooth everywhere on the sphere, seam included.
FreeImagePtr SmoothLongLat(int width, int height)
{
    const double pi = 3.14159265358979323846;
    // Each colour is 0.5 + 0.5 times a component of the pixel-centre direction, using the same
    // axes as the Long/Lat test above, so every channel stays in [0, 1] and phi wraps with no jump
    // at the seam.
    return MakeFloatImage(width, height, [&](int x, int y) {
        const double phi = 2 * pi * (x + 0.5) / width;
        const double theta = pi * (y + 0.5) / height;
        return FloatPixel{static_cast<float>(0.5 - 0.5 * std::cos(phi) * std::sin(theta)),
                          static_cast<float>(0.5 + 0.5 * std::cos(theta)),
                          static_cast<float>(0.5 + 0.5 * std::sin(phi) * std::sin(theta))};
    });
}

// The six-face row reads its +y face back turned, so its round trip fails there and holds elsewhere; the
// second six-face row has no way back at all.
TEST(ReprojectPanorama, LongLatToEachLayoutAndBackStaysCloseToTheOriginal)
{
    const int width = 256, height = 128;
    const double pi = 3.14159265358979323846;
    FreeImagePtr source = SmoothLongLat(width, height);
    // Mean error per channel, a band around the +y face's edge left out.
    const double allowed[kPanoramaLayoutCount] = {0.0, 0.015, 0.015, 0.015, 0.015, 0.015, 0.0};
    // Starts after Long/Lat and stops before the second six-face row, which has no way back.
    for (int layout = 1; layout < LAYOUT_C_SLICEDMAP2; ++layout)
    {
        FreeImagePtr there = ReprojectPanorama(source.get(), LAYOUT_LONG_LAT, layout);
        ASSERT_TRUE(there);
        FreeImagePtr back = ReprojectPanorama(there.get(), layout, LAYOUT_LONG_LAT);
        ASSERT_TRUE(back);
        double error[2] = {0, 0};
        int count[2] = {0, 0};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // Pixels of the +y face: within 45 degrees of +y, which lies along the lowest row.
                const bool plusY = pi * (y + 0.5) / height < pi / 4 - 0.1;
                // Rows within 0.1 radian of theta = pi/4 fall in neither group, so resampling
                // across the face edge does not blur either mean.
                const bool middle = pi * (y + 0.5) / height > pi / 4 + 0.1;
                if (!plusY && !middle)
                    continue;
                const FloatPixel a = GetFloatPixel(source.get(), x, y);
                const FloatPixel b = GetFloatPixel(back.get(), x, y);
                // error[1] collects the +y cap and error[0] the rows below it.
                error[plusY] += std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
                count[plusY] += 3;
            }
        EXPECT_LT(error[0] / count[0], allowed[layout]) << kPanoramaLayoutNames[layout];
        // The six-face row must instead show a large error on +y, because that face returns
        // turned.
        if (layout == LAYOUT_C_SLICEDMAP1)
            EXPECT_GT(error[1] / count[1], 0.05) << "the +y face comes back turned";
        else
            EXPECT_LT(error[1] / count[1], allowed[layout]) << kPanoramaLayoutNames[layout] << " +y";
    }
}

// The conversion as first described: a box-resampled S x S source grid, an S x S target grid filled cell by
// cell, and a box resampling of that grid back to the input's size.
FreeImagePtr LiteralReprojection(FIBITMAP* image, int from, int to)
{
    const int width = static_cast<int>(FreeImage_GetWidth(image));
    const int height = static_cast<int>(FreeImage_GetHeight(image));
    // Both grids are square on the larger side, e.g. 37 x 23 becomes 37 x 37.
    const int size = std::max(width, height);
    FreeImagePtr sourceGrid(FreeImage_Rescale(image, size, size, FILTER_BOX));
    // Rescaling to the same size only provides a buffer of the right size and type; every pixel is
    // overwritten below.
    FreeImagePtr targetGrid(FreeImage_Rescale(sourceGrid.get(), size, size, FILTER_BOX));
    for (int r = 0; r < size; ++r)
    {
        auto* out = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(targetGrid.get(), r));
        for (int c = 0; c < size; ++c)
        {
            int column = 0, row = 0;
            // A target cell with no source cell is left black.
            if (ReprojectSourceCell(from, to, size, c, r, column, row))
                out[c] = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(sourceGrid.get(), row))[column];
            else
                out[c] = FIRGBF{0, 0, 0};
        }
    }
    return FreeImagePtr(FreeImage_Rescale(targetGrid.get(), width, height, FILTER_BOX));
}

TEST(ReprojectPanorama, EqualsTheLiteralPathThroughWholeGrids)
{
    struct Size
    {
        int width, height;
    };
    // Uneven, tall, wide, square and very thin shapes, each run over every ordered pair of
    // layouts, same-layout pairs included.
    for (Size size : {Size{37, 23}, Size{23, 37}, Size{40, 20}, Size{31, 31}, Size{64, 3}, Size{3, 64}})
    {
        FreeImagePtr source = NoiseImage(size.width, size.height);
        for (int from = 0; from < kPanoramaLayoutCount; ++from)
            for (int to = 0; to < kPanoramaLayoutCount; ++to)
            {
                FreeImagePtr fast = ReprojectPanorama(source.get(), from, to);
                FreeImagePtr literal = LiteralReprojection(source.get(), from, to);
                ASSERT_TRUE(fast && literal);
                float worst = 0;
                for (int y = 0; y < size.height; ++y)
                    for (int x = 0; x < size.width; ++x)
                    {
                        const FloatPixel a = GetFloatPixel(fast.get(), x, y);
                        const FloatPixel b = GetFloatPixel(literal.get(), x, y);
                        worst = std::max({worst, std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
                    }
                // Allows at most 16e-6 absolute difference in any channel.
                EXPECT_LE(worst, 16 * 1e-6f) << size.width << " x " << size.height << " from " << from << " to " << to;
            }
    }
}

TEST(ReprojectPanorama, ACrossKeepsTheSourceSizeWithBlackCellsAroundIt)
{
    const int width = 512, height = 256;
    FreeImagePtr source = MakeFloatImage(width, height, [](int, int) { return FloatPixel{1, 2, 3}; });
    FreeImagePtr cross = ReprojectPanorama(source.get(), LAYOUT_LONG_LAT, LAYOUT_C_HCROSS);
    ASSERT_TRUE(cross);
    EXPECT_EQ(FreeImage_GetWidth(cross.get()), 512u);
    EXPECT_EQ(FreeImage_GetHeight(cross.get()), 256u);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
        {
            const bool inCross = j == 1 || i == 1;
            // Samples the centre of each of the 4 x 3 cells; cells in row 1 or column 1 belong to
            // the cross and keep blue 3, the other six are black.
            const FloatPixel p = GetFloatPixel(cross.get(), (2 * i + 1) * width / 8, (2 * j + 1) * height / 6);
            EXPECT_EQ(p.b, inCross ? 3.0f : 0.0f) << "cell " << i << ", " << j;
        }

    FreeImagePtr square = NoiseImage(128, 128);
    // A square source keeps its size too, here 128 x 128.
    FreeImagePtr angular = ReprojectPanorama(square.get(), LAYOUT_LONG_LAT, LAYOUT_ANGULAR);
    ASSERT_TRUE(angular);
    EXPECT_EQ(FreeImage_GetWidth(angular.get()), 128u);
    EXPECT_EQ(FreeImage_GetHeight(angular.get()), 128u);
}

TEST(ReprojectPanorama, OutsideTheDisks)
{
    const int width = 64, height = 32;
    // Pixel (0, 0) is marked; a patch around the direction -z (column 3/4, middle row) has its own colour.
    FreeImagePtr source = MakeFloatImage(width, height, [](int x, int y) {
        if (x == 0 && y == 0)
            return FloatPixel{7, 0, 0};
        if (x >= 40 && x < 56 && y >= 12 && y < 20)
            return FloatPixel{0, 5, 0};
        return FloatPixel{0, 0, 1};
    });
    FreeImagePtr mirror = ReprojectPanorama(source.get(), LAYOUT_LONG_LAT, LAYOUT_MIRROR_BALL);
    FreeImagePtr angular = ReprojectPanorama(source.get(), LAYOUT_LONG_LAT, LAYOUT_ANGULAR);
    ASSERT_TRUE(mirror && angular);
    // Corners lie beyond each disk: the mirror-ball corners are expected to read source pixel (0,
    // 0), and the angular corners, whose direction is -z, read column 48, row 16, inside the
    // patch.
    for (int x : {0, width - 1})
        for (int y : {0, height - 1})
        {
            EXPECT_EQ(GetFloatPixel(mirror.get(), x, y).r, 7.0f) << x << ", " << y;
            EXPECT_EQ(GetFloatPixel(angular.get(), x, y).g, 5.0f) << x << ", " << y;
        }
}

TEST(ReprojectPanorama, NoImageForNothingAndACopyForUnknownLayouts)
{
    // A null input and a zero-size image, if FreeImage allocates one, both give no image.
    EXPECT_FALSE(ReprojectPanorama(nullptr, 0, 1));
    FreeImagePtr empty(FreeImage_AllocateT(FIT_RGBF, 0, 0));
    if (empty)
    {
        EXPECT_FALSE(ReprojectPanorama(empty.get(), 0, 1));
    }

    FreeImagePtr source = NoiseImage(20, 10);
    // Each pair holds a layout number the function does not know, and the result must be a
    // separate image with the same pixels.
    for (auto [from, to] : {std::pair{9, 0}, std::pair{0, 9}, std::pair{-1, 2}, std::pair{3, 7}})
    {
        FreeImagePtr copy = ReprojectPanorama(source.get(), from, to);
        ASSERT_TRUE(copy);
        EXPECT_NE(copy.get(), source.get());
        EXPECT_TRUE(SamePixels(copy.get(), source.get())) << from << " -> " << to;
    }

    // An 8-bit picture is converted first.
    FreeImagePtr bytes(FreeImage_Allocate(16, 8, 24));
    FreeImagePtr floats = ReprojectPanorama(bytes.get(), LAYOUT_LONG_LAT, LAYOUT_C_VCROSS);
    ASSERT_TRUE(floats);
    EXPECT_EQ(FreeImage_GetImageType(floats.get()), FIT_RGBF);
}

// Records every call name in order and every percent value, and sets offThread if any call comes
// from a thread other than the one that built the sink.
struct RecordedProgress : ProgressSink
{
    std::vector<std::string> calls;
    std::vector<double> values;
    bool offThread = false;
    std::thread::id owner = std::this_thread::get_id();

    void Note(const std::string& call)
    {
        calls.push_back(call);
        offThread = offThread || std::this_thread::get_id() != owner;
    }
    void Begin() override { Note("begin"); }
    void Progress(double percent) override
    {
        Note("progress");
        values.push_back(percent);
    }
    void End() override { Note("end"); }
};

TEST(ReprojectPanorama, ReportsRowsFromTheTopOnTheCallingThread)
{
    // Two worker threads, so the progress calls would show up off-thread if workers reported
    // directly.
    ThreadCount threads(2);
    FreeImagePtr source = NoiseImage(256, 128);
    RecordedProgress progress;
    ASSERT_TRUE(ReprojectPanorama(source.get(), LAYOUT_LONG_LAT, LAYOUT_ANGULAR, &progress));
    ASSERT_GE(progress.calls.size(), 4u);
    EXPECT_EQ(progress.calls.front(), "begin");
    EXPECT_EQ(progress.calls.back(), "end");
    EXPECT_FALSE(progress.offThread);
    EXPECT_EQ(progress.values.front(), 0.0);
    // The last value is 255/256 of 100, the top row index of a 256-row pass (the larger source
    // side), so 100 itself is never reported.
    EXPECT_DOUBLE_EQ(progress.values.back(), 255.0 / 256 * 100);
    EXPECT_GT(progress.values.size(), 2u);
    for (size_t i = 1; i < progress.values.size(); ++i)
        EXPECT_GE(progress.values[i], progress.values[i - 1]);

    RecordedProgress untouched;
    // An unknown source layout returns before Begin, leaving the sink with no calls at all.
    ReprojectPanorama(source.get(), 8, LAYOUT_ANGULAR, &untouched);
    EXPECT_TRUE(untouched.calls.empty());
}

TEST(ReprojectPanorama, IdenticalForAnyThreadCount)
{
    FreeImagePtr source = NoiseImage(200, 100);
    for (auto [from, to] : {std::pair{0, 1}, std::pair{4, 0}, std::pair{2, 5}})
    {
        FreeImagePtr one, many;
        {
            // ThreadCount sets the thread count only for its own scope, so each result is computed
            // under one setting.
            ThreadCount threads(1);
            one = ReprojectPanorama(source.get(), from, to);
        }
        {
            ThreadCount threads(7);
            many = ReprojectPanorama(source.get(), from, to);
        }
        ASSERT_TRUE(one && many);
        // SamePixels demands identical pixels, so splitting the rows across threads must not
        // change any result.
        EXPECT_TRUE(SamePixels(one.get(), many.get())) << from << " -> " << to;
    }
}

}  // namespace

namespace {

// The largest distance, in units in the last place, between the floats of two images of one size.
int MaxUlps(FIBITMAP* a, FIBITMAP* b)
{
    int worst = 0;
    const unsigned floats = FreeImage_GetWidth(a) * 3;
    for (unsigned y = 0; y < FreeImage_GetHeight(a); ++y)
    {
        const auto* fa = reinterpret_cast<const float*>(FreeImage_GetScanLine(a, static_cast<int>(y)));
        const auto* fb = reinterpret_cast<const float*>(FreeImage_GetScanLine(b, static_cast<int>(y)));
        for (unsigned i = 0; i < floats; ++i)
        {
            std::int32_t ia = 0, ib = 0;
            std::memcpy(&ia, fa + i, 4);
            std::memcpy(&ib, fb + i, 4);
            worst = std::max(worst, static_cast<int>(std::abs(static_cast<long long>(ia) - ib)));
        }
    }
    return worst;
}

}  // namespace

// The parallel box rescale is the library's own, float for float (identical bits, not merely within an ulp),
// shrinking and enlarging, by whole and by uneven factors, to wider and to taller shapes, on one thread and on many.
TEST(RescaleBox, IsTheLibrarysBoxRescaleOfFloatRgbBitForBit)
{
    struct Case
    {
        int sourceWidth, sourceHeight, width, height;
    };
    // Covers shrinking by a whole factor of 4, uneven shrinking, enlarging, wide and tall shapes,
    // and an unchanged size, 17 x 9.
    const Case cases[] = {{256, 128, 64, 32}, {300, 151, 97, 41}, {64, 32, 150, 77}, {40, 200, 13, 7}, {200, 40, 7, 13}, {50, 300, 40, 90}, {17, 9, 17, 9}};
    for (const Case& c : cases)
    {
        FreeImagePtr source = NoiseImage(c.sourceWidth, c.sourceHeight, 3000.0f, 11);
        FreeImagePtr library(FreeImage_Rescale(source.get(), c.width, c.height, FILTER_BOX));
        // Compared on one thread and on eight against the same library image, so the row split
        // must not alter a single bit.
        for (const int threads : {1, 8})
        {
            ThreadCount count(threads);
            FreeImagePtr ours = RescaleBox(source.get(), c.width, c.height);
            ASSERT_TRUE(ours);
            ASSERT_EQ(FreeImage_GetWidth(ours.get()), FreeImage_GetWidth(library.get()));
            ASSERT_EQ(FreeImage_GetHeight(ours.get()), FreeImage_GetHeight(library.get()));
            EXPECT_EQ(MaxUlps(ours.get(), library.get()), 0)
                << c.sourceWidth << "x" << c.sourceHeight << " to " << c.width << "x" << c.height << " on "
                << threads << " threads";
        }
    }
    // A null source gives no image.
    EXPECT_FALSE(RescaleBox(nullptr, 4, 4));
}
