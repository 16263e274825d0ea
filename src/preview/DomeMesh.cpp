/*
 * Builds the dome-and-ground mesh ring line by ring line. Each row gets a single texture v from
 * DomeTextureV, shared by all its columns. Each vertex is then placed on the unit sphere above the
 * horizon, or on the ground disc at and below it.
 */
#include "preview/DomeMesh.h"

#include <cmath>

#include "platform/Saturate.h"

double DomeTextureV(int row, int segments, double slideHorizon, double perspScale)
{
    // With N = 4 and S = 0.5, half is 2 and the step is 0.25, so rows 0, 1 and 2 get v = 1, 0.75
    // and 0.5.
    const int half = segments / 2;
    if (row <= half)
    {
        // The step per row is kept in single precision, as the files made so far have it.
        const float step = SaturateToFloat(slideHorizon / half);
        return 1.0 - static_cast<double>(step) * row;
    }
    // The ground's terms in single precision, only the blend of the two in double.
    const float a = static_cast<float>(row - half) / static_cast<float>(half);
    const float s = SaturateToFloat(slideHorizon);
    const float rest = 1.0f - s;
    const float linear = 1.0f - (a * rest + s);
    const float fourth = 1.0f - (a * a * a * a * rest + s);
    return (1.0 - perspScale) * static_cast<double>(linear) + perspScale * static_cast<double>(fourth);
}

DomeMesh MakeDomeMesh(int segments, double slideHorizon, double bulgeGround, double perspScale)
{
    DomeMesh mesh;
    // Fewer than two segments give an empty mesh with segments left at 0.
    if (segments < 2)
        return mesh;
    mesh.segments = segments;
    const int half = segments / 2;
    const double n = segments;
    mesh.vertices.resize(static_cast<size_t>(segments + 1) * static_cast<size_t>(segments + 1));
    for (int row = 0; row <= segments; ++row)
    {
        const double theta = row / n * M_PI;
        const double sinTheta = std::sin(theta);
        const double cosTheta = std::cos(theta);
        const double v = DomeTextureV(row, segments, slideHorizon, perspScale);
        for (int column = 0; column <= segments; ++column)
        {
            // The last column closes the ring on the first one's position exactly.
            const double phi = (column == segments ? 0 : column) / n * 2.0 * M_PI;
            const double cosPhi = std::cos(phi);
            const double sinPhi = std::sin(phi);
            DomeVertex& vertex =
                mesh.vertices[static_cast<size_t>(row) * static_cast<size_t>(segments + 1) + static_cast<size_t>(column)];
            if (row < half)
            {
                vertex.x = cosPhi * sinTheta;
                vertex.y = cosTheta;
                vertex.z = sinPhi * sinTheta;
            }
            else
            {
                // b falls from 1 at the horizon row to 0 at row N. sin²θ does the same (θ = π/2,
                // then π), so both ground shapes meet the dome's unit ring and close at the
                // centre.
                const double b = 1.0 - (row - half) / static_cast<double>(half);
                const double bulge = sinTheta * sinTheta;
                vertex.x = (1.0 - bulgeGround) * b * cosPhi + bulgeGround * bulge * cosPhi;
                vertex.y = 0.0;
                vertex.z = (1.0 - bulgeGround) * b * sinPhi + bulgeGround * bulge * sinPhi;
            }
            vertex.u = column / n;
            vertex.v = v;
        }
    }
    return mesh;
}
