// The dome mesh that the object preview draws and the OBJ export writes.
#include <gtest/gtest.h>

#include <cmath>

#include "preview/DomeMesh.h"

namespace {

double RadiusAt(const DomeMesh& mesh, int row, int column)
{
    const DomeVertex& vertex = mesh.At(row, column);
    return std::hypot(vertex.x, vertex.z);
}

}  // namespace

TEST(DomeMesh, DomeGroundAndTheClosingColumn)
{
    const DomeMesh mesh = MakeDomeMesh(64, 0.5, 0.0, 0.0);
    ASSERT_EQ(mesh.vertices.size(), 65u * 65u);
    // Top of the dome, the horizon ring at unit radius on y 0, the ground's centre.
    EXPECT_NEAR(mesh.At(0, 10).y, 1.0, 1e-12);
    EXPECT_NEAR(RadiusAt(mesh, 32, 7), 1.0, 1e-12);
    EXPECT_EQ(mesh.At(32, 7).y, 0.0);
    EXPECT_NEAR(RadiusAt(mesh, 64, 7), 0.0, 1e-12);
    // Dome points lie on the unit sphere.
    EXPECT_NEAR(std::hypot(RadiusAt(mesh, 20, 5), mesh.At(20, 5).y), 1.0, 1e-12);
    // The last column repeats the first one's position exactly, with u 1.
    for (int row = 0; row <= 64; ++row)
    {
        EXPECT_EQ(mesh.At(row, 64).x, mesh.At(row, 0).x);
        EXPECT_EQ(mesh.At(row, 64).z, mesh.At(row, 0).z);
        EXPECT_EQ(mesh.At(row, 64).u, 1.0);
    }
}

TEST(DomeMesh, TextureRowsFollowSlideHorizonAndPerspScale)
{
    struct Case
    {
        double s, p;
        int row;
        double v;
    };
    const Case cases[] = {
        {0.5, 0.0, 0, 1.0},    {0.5, 0.0, 32, 0.5},  {0.5, 0.0, 64, 0.0},  {0.5, 0.0, 48, 0.25},
        // S 0: the whole dome takes the top texture row, the ground the whole height.
        {0.0, 0.0, 0, 1.0},    {0.0, 0.0, 31, 1.0},  {0.0, 0.0, 32, 1.0},  {0.0, 0.0, 48, 0.5},
        // P 1 stretches the ground toward its centre: A 0.5 gives 1 - (0.0625 * 0.5 + 0.5).
        {0.5, 1.0, 48, 0.46875}, {0.5, 1.0, 64, 0.0}, {0.5, 0.5, 48, 0.359375},
    };
    for (const Case& c : cases)
    {
        const DomeMesh mesh = MakeDomeMesh(64, c.s, 0.0, c.p);
        EXPECT_NEAR(mesh.At(c.row, 3).v, c.v, 1e-7) << c.s << " " << c.p << " " << c.row;
        EXPECT_EQ(mesh.At(c.row, 3).v, DomeTextureV(c.row, 64, c.s, c.p));
    }
}

TEST(DomeMesh, GroundRadiusBlendsFromTheFlatDiscToTheBulge)
{
    // Row 40 (theta 5 pi / 8): 1 - 8/32 flat, sin^2 bulged; row 48 (3 pi / 4): both one half.
    const double sin40 = std::sin(5.0 * M_PI / 8.0);
    const struct
    {
        double bulge;
        int row;
        double radius;
    } cases[] = {
        {0.0, 40, 0.75}, {1.0, 40, sin40 * sin40}, {0.0, 48, 0.5}, {1.0, 48, 0.5}, {0.5, 40, 0.5 * (0.75 + sin40 * sin40)},
    };
    for (const auto& c : cases)
    {
        const DomeMesh mesh = MakeDomeMesh(64, 0.5, c.bulge, 0.0);
        EXPECT_NEAR(RadiusAt(mesh, c.row, 11), c.radius, 1e-12) << c.bulge << " " << c.row;
        EXPECT_NEAR(RadiusAt(mesh, c.row, 11) * 15.0, c.radius * 15.0, 1e-9);
    }
    EXPECT_NEAR(RadiusAt(MakeDomeMesh(64, 0.5, 0.0, 0.0), 48, 0) * 15.0, 7.5, 1e-12);
    EXPECT_NEAR(RadiusAt(MakeDomeMesh(64, 0.5, 1.0, 0.0), 48, 0) * 15.0, 7.5, 1e-12);
}

TEST(DomeMesh, PreviewPointsAreExportPointsTimesFifteenWithZUp)
{
    const DomeMesh mesh = MakeDomeMesh(64, 0.5, 0.3, 0.0);
    for (const auto& [row, column] : {std::pair{5, 9}, std::pair{40, 17}})
    {
        const DomeVertex& vertex = mesh.At(row, column);
        const DomePoint point = DomePreviewPoint(vertex);
        EXPECT_DOUBLE_EQ(point.x, vertex.x * 15.0);
        EXPECT_DOUBLE_EQ(point.y, vertex.z * 15.0);
        EXPECT_DOUBLE_EQ(point.z, vertex.y * 15.0);
    }
}

TEST(DomeMesh, FewerThanTwoSegmentsGiveNoMesh)
{
    EXPECT_TRUE(MakeDomeMesh(0, 0.5, 0, 0).vertices.empty());
    EXPECT_TRUE(MakeDomeMesh(-4, 0.5, 0, 0).vertices.empty());
}
