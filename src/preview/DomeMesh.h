// The map shown as an object: a dome (the upper half of a sphere) standing on a ground disc, with the texture
// coordinates that put the top of the picture on the dome and the rest on the ground. One rule for the preview
// and the exported OBJ file: the export writes these points at unit radius with y up, the preview draws them at
// radius 15 with z up.
#pragma once

#include <cstddef>
#include <vector>

struct DomeVertex
{
    double x = 0.0;  // unit radius, y up
    double y = 0.0;
    double z = 0.0;
    double u = 0.0;  // texture coordinates
    double v = 0.0;
};

struct DomeMesh
{
    int segments = 0;                  // N: N x N cells
    std::vector<DomeVertex> vertices;  // (N + 1) x (N + 1): ring lines (rows) outer, columns inner

    const DomeVertex& At(int row, int column) const
    {
        return vertices[static_cast<std::size_t>(row) * static_cast<std::size_t>(segments + 1) + static_cast<std::size_t>(column)];
    }
};

// The mesh of N segments (even, at least 2) for slide horizon S (the share of the picture's height on the dome),
// bulge ground C (0 a flat disc whose radius falls linearly to the centre, 1 radius sin^2 of the row angle) and
// perspective scale P (0 linear, 1 a fourth-power stretch of the ground's texture toward its centre). Rows
// 0 .. N/2 - 1 are the dome, the row N/2 the horizon ring, the rest the ground; the last column repeats the
// first with u = 1.
DomeMesh MakeDomeMesh(int segments, double slideHorizon, double bulgeGround, double perspScale);

// Where the preview draws a mesh point: radius 15, z up.
struct DomePoint
{
    double x, y, z;
};
inline constexpr double kDomePreviewRadius = 15.0;
inline DomePoint DomePreviewPoint(const DomeVertex& vertex)
{
    return {vertex.x * kDomePreviewRadius, vertex.z * kDomePreviewRadius, vertex.y * kDomePreviewRadius};
}

// The texture v of ring line `row` alone.
double DomeTextureV(int row, int segments, double slideHorizon, double perspScale);
