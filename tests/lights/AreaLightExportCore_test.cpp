#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <wx/filename.h>

#include "document/LightList.h"
#include "imaging/ImageFile.h"
#include "lights/AreaLightExportCore.h"
#include "platform/Paths.h"
#include "preview/DomeMesh.h"
#include "support/LinkedSetFolder.h"
#include "support/TestSupport.h"

namespace {

// A black map with bright texels at the given (column, row from the top).
struct Texel
{
    int x, y;
    FloatPixel value;
};
FreeImagePtr BlackMapWith(int width, int height, const std::vector<Texel>& texels)
{
    return MakeFloatImage(width, height, [&](int x, int y) {
        for (const Texel& t : texels)
            if (t.x == x && t.y == height - 1 - y)
                return t.value;
        return FloatPixel{0, 0, 0};
    });
}

std::string Crlf(const std::vector<std::string>& lines)
{
    std::string bytes;
    for (const std::string& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

// Places the list's lights on the map as the export does and returns their crops.
std::vector<CropRect> PlacedCrops(const FloatMapRows& map, LightList& lights)
{
    const std::vector<LightRegion> regions = PlaceLightsOnMap(map, lights, 0, 1.0, MapViewShift{});
    std::vector<CropRect> crops;
    for (size_t i = 0; i < regions.size(); ++i)
        crops.push_back(AreaLightCrop(regions[i], lights.lightU[i], lights.lightV[i], map.width, map.height));
    return crops;
}

LightList ListOf(int count)
{
    LightList lights;
    for (int i = 0; i < count; ++i)
        lights.AddLight("Light", 0, 0, 0, 0.0, 0.0, 0.0, "");
    return lights;
}


struct Vec3
{
    double x, y, z;
};
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator*(double k, Vec3 a) { return {k * a.x, k * a.y, k * a.z}; }
double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// The four corners and texture coordinates of the first quad in OBJ lines, read back from the text.
struct ObjQuad
{
    Vec3 corner[4];
    double s[4], t[4];
};
ObjQuad FirstQuad(const std::vector<wxString>& obj)
{
    ObjQuad quad{};
    int v = 0, vt = 0;
    for (const wxString& line : obj)
    {
        std::istringstream in(line.ToStdString());
        std::string key;
        in >> key;
        if (key == "v" && v < 4)
        {
            in >> quad.corner[v].x >> quad.corner[v].y >> quad.corner[v].z;
            ++v;
        }
        else if (key == "vt" && vt < 4)
        {
            in >> quad.s[vt] >> quad.t[vt];
            ++vt;
        }
    }
    return quad;
}

// The texture coordinate the dome mesh shows where the ray from its centre along `direction` meets it; false
// when the ray misses the dome's upper half.
bool DomeTextureAlong(const DomeMesh& dome, Vec3 direction, double& u, double& v)
{
    const int n = dome.segments;
    auto at = [&](int row, int column) { return dome.At(row, column); };
    for (int row = 0; row < n / 2; ++row)
        for (int column = 0; column < n; ++column)
        {
            const DomeVertex corners[4] = {at(row, column), at(row, column + 1), at(row + 1, column + 1),
                                           at(row + 1, column)};
            const int triangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
            for (const auto& tri : triangles)
            {
                const DomeVertex& a = corners[tri[0]];
                const DomeVertex& b = corners[tri[1]];
                const DomeVertex& c = corners[tri[2]];
                const Vec3 pa{a.x, a.y, a.z}, e1 = Vec3{b.x, b.y, b.z} - pa, e2 = Vec3{c.x, c.y, c.z} - pa;
                const Vec3 p = Cross(direction, e2);
                const double det = Dot(e1, p);
                if (std::fabs(det) < 1e-15)
                    continue;
                const Vec3 toOrigin = Vec3{0, 0, 0} - pa;
                const double bu = Dot(toOrigin, p) / det;
                const Vec3 q = Cross(toOrigin, e1);
                const double bv = Dot(direction, q) / det;
                const double along = Dot(e2, q) / det;
                if (bu < -1e-12 || bv < -1e-12 || bu + bv > 1 + 1e-12 || along <= 0)
                    continue;
                u = a.u + bu * (b.u - a.u) + bv * (c.u - a.u);
                v = a.v + bu * (b.v - a.v) + bv * (c.v - a.v);
                return true;
            }
        }
    return false;
}
}  // namespace

TEST(AreaLightExportCore, OneLightOfAThousandByFiveHundredMap)
{
    TempFolder folder;
    const FreeImagePtr image = BlackMapWith(1000, 500, {{500, 125, {2, 1, 0.5f}}});
    const FloatMapRows map = FloatMapRowsOf(image.get());
    LightList lights = ListOf(1);
    const std::vector<CropRect> crops = PlacedCrops(map, lights);
    EXPECT_EQ(lights.lightU[0], 0.5);
    EXPECT_EQ(lights.lightV[0], 0.25);
    ASSERT_EQ(crops.size(), 1u);
    EXPECT_EQ(crops[0].left, 250);
    EXPECT_EQ(crops[0].top, 62);
    EXPECT_EQ(crops[0].width, 500);
    EXPECT_EQ(crops[0].height, 125);

    const AreaLightFiles files = AreaLightFileNames(folder.File("lights"));
    const AreaLightWrite written = WriteAreaLights(map, crops, files);
    ASSERT_TRUE(written.text.ok) << written.text.message;
    EXPECT_TRUE(written.failedCrops.empty());
    EXPECT_EQ(AreaLightFailureMessage(written), "");
    EXPECT_EQ(ReadFileBytes(folder.File("lights.obj")),
              Crlf({"# Tessaro 1.2: export Lights as area objs", "mtllib lights.mtl", "o LightPlane_0",
                    "v 0.000000 0.385584 0.922673 ", "v -0.000000 0.385584 -0.922673 ",
                    "v -0.000000 0.925077 -0.379779 ", "v 0.000000 0.925077 0.379779 ", "vt 0.000000 0.000000",
                    "vt 1.000000 0.000000", "vt 1.000000 1.000000", "vt 0.000000 1.000000", "usemtl Material_0",
                    "f 1/1 2/2 3/3 4/4"}));
    EXPECT_EQ(ReadFileBytes(folder.File("lights.mtl")),
              Crlf({"# Tessaro 1.2: export Lights as area objs", "newmtl Material_0", "Ns 96.078431",
                    "Ka 0.000000 0.000000 0.000000", "Ke 1.000000 1.000000 1.000000", "Kd 0.00000 0.00000 0.00000",
                    "Ks 0.000000 0.000000 0.000000", "Ki 1.000000 1.000000 1.000000", "Ni 1.000000", "d 1.000000",
                    "illum 2", "map_Ka ./test_0.exr"}));

    const FreeImagePtr crop = LoadFloatImage(folder.File("test_0.exr"));
    ASSERT_TRUE(crop);
    EXPECT_EQ(FreeImage_GetWidth(crop.get()), 500u);
    EXPECT_EQ(FreeImage_GetHeight(crop.get()), 125u);
}

// Loaded together, the lights and the map-as-object dome must agree: where a light's crop shows its bright
// pixel, the dome shows that pixel too, and the crop stands upright (its top up, its left on the left seen from
// the centre), as OBJ readers take texture coordinates (v = 0 at a picture's bottom).
TEST(AreaLightExportCore, ALightLiesWhereTheDomeShowsItsPixel)
{
    const int width = 64, height = 32;
    // Slide Horizont 0.5 lays the picture's upper half on the dome row for row, as a sphere would.
    const DomeMesh dome = MakeDomeMesh(64, 0.5, 0.0, 0.0);
    // Mirrored left to right, each would land a quarter turn or more away from where the dome shows it.
    const Texel pixels[] = {{3, 2, {50, 50, 50}}, {60, 5, {50, 50, 50}}, {14, 9, {50, 50, 50}},
                            {45, 14, {50, 50, 50}}};
    for (const Texel& pixel : pixels)
    {
        const FreeImagePtr image = BlackMapWith(width, height, {pixel});
        const FloatMapRows map = FloatMapRowsOf(image.get());
        LightList lights = ListOf(1);
        PlacedCrops(map, lights);
        ASSERT_EQ(lights.lightU[0] * width, pixel.x);
        ASSERT_EQ(lights.lightV[0] * height, pixel.y);
        // A region of a few pixels around it, as among many lights: a small crop, whose flat quad stays close to
        // the sphere.
        const LightRegion region{pixel.x - 2, pixel.y - 2, 5, 5};
        const std::vector<CropRect> crops{AreaLightCrop(region, lights.lightU[0], lights.lightV[0], width, height)};
        const CropRect& c = crops[0];
        const ObjQuad quad = FirstQuad(AreaLightLines(crops, width, height, "lights").obj);

        // The crop's texture coordinate of the pixel's centre, and the point of the quad it is drawn at (the
        // corners' texture coordinates are the unit square's, so the weights are bilinear in them).
        const double s = (pixel.x + 0.5 - c.left) / c.width;
        const double t = 1.0 - (pixel.y + 0.5 - c.top) / c.height;
        Vec3 onQuad{0, 0, 0};
        for (int k = 0; k < 4; ++k)
        {
            const double weight = (quad.s[k] > 0.5 ? s : 1 - s) * (quad.t[k] > 0.5 ? t : 1 - t);
            onQuad = onQuad + weight * quad.corner[k];
        }
        double u = 0, v = 0;
        ASSERT_TRUE(DomeTextureAlong(dome, onQuad, u, v)) << pixel.x << "," << pixel.y;
        EXPECT_NEAR(u * width, pixel.x + 0.5, 0.25) << pixel.x << "," << pixel.y;
        EXPECT_NEAR((1.0 - v) * height, pixel.y + 0.5, 0.25) << pixel.x << "," << pixel.y;

        // Upright: the crop's top corners (t = 1) above its bottom ones, its right ones (s = 1) to the right
        // of its left ones for an eye at the centre looking at the light with y up.
        const Vec3 centre = 0.25 * (quad.corner[0] + quad.corner[1] + quad.corner[2] + quad.corner[3]);
        const Vec3 right = Cross(centre, Vec3{0, 1, 0});
        for (int a = 0; a < 4; ++a)
            for (int b = 0; b < 4; ++b)
            {
                if (quad.t[a] > quad.t[b] && quad.s[a] == quad.s[b])
                {
                    EXPECT_GT(quad.corner[a].y, quad.corner[b].y) << pixel.x << "," << pixel.y;
                }
                if (quad.s[a] > quad.s[b] && quad.t[a] == quad.t[b])
                {
                    EXPECT_GT(Dot(quad.corner[a] - quad.corner[b], right), 0.0) << pixel.x << "," << pixel.y;
                }
            }
        // Facing the centre, as the dome's cells do.
        const Vec3 normal = Cross(quad.corner[1] - quad.corner[0], quad.corner[2] - quad.corner[0]);
        EXPECT_LT(Dot(normal, centre), 0.0) << pixel.x << "," << pixel.y;
    }
}

TEST(AreaLightExportCore, LinesOfSeveralLightsAndOfNone)
{
    const std::vector<CropRect> three(3, CropRect{1, 1, 2, 2});
    const AreaLightText text = AreaLightLines(three, 10, 5, "set");
    ASSERT_EQ(text.obj.size(), 2u + 3 * 11);
    ASSERT_EQ(text.mtl.size(), 1u + 3 * 11);
    EXPECT_EQ(text.obj[1], "mtllib set.mtl");
    EXPECT_EQ(text.obj[2 + 2 * 11], "o LightPlane_2");
    EXPECT_EQ(text.obj[2 + 2 * 11 + 9], "usemtl Material_2");
    EXPECT_EQ(text.obj.back(), "f 9/9 10/10 11/11 12/12");
    EXPECT_EQ(text.mtl[1 + 2 * 11], "newmtl Material_2");
    EXPECT_EQ(text.mtl.back(), "map_Ka ./test_2.exr");

    const AreaLightText none = AreaLightLines({}, 10, 5, "set");
    EXPECT_EQ(none.obj, (std::vector<wxString>{"# Tessaro 1.2: export Lights as area objs", "mtllib set.mtl"}));
    EXPECT_EQ(none.mtl, std::vector<wxString>{"# Tessaro 1.2: export Lights as area objs"});
}

TEST(AreaLightExportCore, FileNames)
{
    struct Case
    {
        const char* chosen;
        const char* obj;
        const char* mtl;
        const char* mtllib;
    };
    const Case cases[] = {
        {"/d/lights", "/d/lights.obj", "/d/lights.mtl", "lights"},
        {"/d/lights.obj", "/d/lights.obj", "/d/lights.mtl", "lights"},
        {"/d/LIGHTS.OBJ", "/d/LIGHTS.OBJ", "/d/LIGHTS.mtl", "LIGHTS"},
        {"/d/my.objects/lights", "/d/my.objects/lights.obj", "/d/my.objects/lights.mtl", "lights"},
        {"/d/lights.obj.txt", "/d/lights.obj.txt.obj", "/d/lights.obj.txt.mtl", "lights.obj.txt"},
        {"/d/.obj", "/d/.obj.obj", "/d/.obj.mtl", ".obj"},
    };
    for (const Case& c : cases)
    {
        const AreaLightFiles files = AreaLightFileNames(c.chosen);
        EXPECT_EQ(files.objPath, c.obj) << c.chosen;
        EXPECT_EQ(files.mtlPath, c.mtl) << c.chosen;
        EXPECT_EQ(files.mtllibName, c.mtllib) << c.chosen;
    }
    EXPECT_EQ(AreaLightFileNames("/d/my.objects/lights").folder, "/d/my.objects");

    // A name outside ASCII is written as it is, so the line names the file that exists.
    TempFolder folder;
    const wxString zurich = wxString::FromUTF8("Z\xC3\xBCrich");
    const AreaLightFiles files = AreaLightFileNames(folder.File(zurich));
    const FreeImagePtr image = BlackMapWith(4, 2, {});
    ASSERT_TRUE(WriteAreaLights(FloatMapRowsOf(image.get()), {}, files).text.ok);
    EXPECT_EQ(ReadFileBytes(folder.File(zurich + ".obj")),
              Crlf({"# Tessaro 1.2: export Lights as area objs", "mtllib Z\xC3\xBCrich.mtl"}));
    EXPECT_TRUE(wxFileName::FileExists(folder.File(zurich + ".mtl")));
}

TEST(AreaLightExportCore, CropsStayInsideTheMapAndHoldTheLight)
{
    struct Case
    {
        const char* what;
        LightRegion region;
        double u, v;
        int width, height;
        CropRect crop;
    };
    const Case cases[] = {
        {"on the map's left and top edges", {0, 0, 20, 10}, 0.0, 0.0, 20, 10, {0, 0, 1, 1}},
        {"on its region's left edge", {5, 0, 10, 10}, 0.25, 0.5, 20, 10, {4, 2, 2, 5}},
        {"at (0, 0) for a far region", {10, 5, 4, 3}, 0.0, 0.0, 20, 10, {0, 0, 1, 1}},
        {"a region without pixels", {20, 0, 0, 10}, 0.0, 0.0, 20, 10, {0, 0, 1, 1}},
        {"in the middle", {0, 0, 20, 10}, 0.5, 0.5, 20, 10, {5, 2, 10, 5}},
        {"on the right edge", {0, 0, 20, 10}, 19.0 / 20, 0.5, 20, 10, {18, 2, 2, 5}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const CropRect crop = AreaLightCrop(c.region, c.u, c.v, c.width, c.height);
        EXPECT_EQ(crop.left, c.crop.left);
        EXPECT_EQ(crop.top, c.crop.top);
        EXPECT_EQ(crop.width, c.crop.width);
        EXPECT_EQ(crop.height, c.crop.height);
    }

    // Column 15 of 22 comes back as trunc(22 (15 / 22)) = 14: the crop holds that column and stays in the map.
    const double u = 15.0 / 22;
    const int column = static_cast<int>(22 * u);
    EXPECT_EQ(column, 14);
    const CropRect crop = AreaLightCrop({0, 0, 22, 4}, u, 0.0, 22, 4);
    EXPECT_LE(crop.left, column);
    EXPECT_GT(crop.left + crop.width, column);
    EXPECT_GE(crop.top, 0);
    EXPECT_LE(crop.left + crop.width, 22);
}

TEST(AreaLightExportCore, TheCropOfASingleTexelHoldsItAndItsQuadSurroundsIt)
{
    TempFolder folder;
    // Values that half floats hold exactly, so the file gives them back unchanged.
    const FreeImagePtr image =
        BlackMapWith(40, 20, {{13, 7, {1024, 2, 0.25f}}, {12, 7, {0.25f, 0.25f, 0.25f}}, {13, 8, {2, 2, 2}}});
    const FloatMapRows map = FloatMapRowsOf(image.get());
    LightList lights = ListOf(1);
    const std::vector<CropRect> crops = PlacedCrops(map, lights);
    EXPECT_DOUBLE_EQ(lights.lightU[0], 13.0 / 40);
    EXPECT_DOUBLE_EQ(lights.lightV[0], 7.0 / 20);
    // Not normalised: the luma-based intensity of the texel as it comes.
    const double l = 0.1215 * 1024 + 0.7154 * 2 + 0.0721 * 0.25;
    EXPECT_NEAR(lights.lightMulti[0], (1026.25 / l - (l + 2.25 * 0.909) / 800.0) / 3.0, 1e-9);

    const CropRect& c = crops[0];
    EXPECT_LE(c.left, 13);
    EXPECT_GT(c.left + c.width, 13);
    EXPECT_LE(c.top, 7);
    EXPECT_GT(c.top + c.height, 7);

    // The quad's corners lie around the texel's direction on the sphere.
    const SphereVertex texel = SphereVertexAt(13.5, 7.5, 40, 20);
    const SphereVertex topLeft = SphereVertexAt(c.left, c.top, 40, 20);
    const SphereVertex bottomRight = SphereVertexAt(c.left + c.width, c.top + c.height, 40, 20);
    EXPECT_GT(topLeft.y, texel.y);
    EXPECT_LT(bottomRight.y, texel.y);
    const double pi = std::acos(-1.0);
    auto angle = [pi](const SphereVertex& p) { return std::fmod(std::atan2(p.z, p.x) + 2 * pi, 2 * pi); };
    EXPECT_LT(angle(topLeft), angle(texel));
    EXPECT_GT(angle(bottomRight), angle(texel));

    const AreaLightWrite written = WriteAreaLights(map, crops, AreaLightFileNames(folder.File("lights.obj")));
    ASSERT_TRUE(written.text.ok);
    const FreeImagePtr saved = LoadFloatImage(folder.File("test_0.exr"));
    const FreeImagePtr expected = CropFloatMap(map, c);
    ASSERT_TRUE(saved);
    ASSERT_EQ(FreeImage_GetWidth(saved.get()), static_cast<unsigned>(c.width));
    ASSERT_EQ(FreeImage_GetHeight(saved.get()), static_cast<unsigned>(c.height));
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
        {
            const FloatPixel a = GetFloatPixel(saved.get(), x, y);
            const FloatPixel b = GetFloatPixel(expected.get(), x, y);
            EXPECT_EQ(a.r, b.r) << x << "," << y;
            EXPECT_EQ(a.g, b.g) << x << "," << y;
            EXPECT_EQ(a.b, b.b) << x << "," << y;
        }
    // The texel sits in the crop's row 7 - top counted from the crop's top.
    const FloatPixel inCrop = GetFloatPixel(saved.get(), 13 - c.left, c.height - 1 - (7 - c.top));
    EXPECT_EQ(inCrop.r, 1024.0f);
    EXPECT_EQ(inCrop.b, 0.25f);
}

TEST(AreaLightExportCore, AFileThatCannotBeWrittenKeepsTheOldOnes)
{
    TempFolder folder;
    const FreeImagePtr image = BlackMapWith(20, 10, {{5, 5, {1, 1, 1}}, {15, 5, {2, 2, 2}}});
    const FloatMapRows map = FloatMapRowsOf(image.get());
    LightList lights = ListOf(2);
    const std::vector<CropRect> crops = PlacedCrops(map, lights);

    // A folder stands where the OBJ file goes: nothing is written, the old MTL file stays as it was.
    ASSERT_TRUE(wxFileName::Mkdir(folder.File("lights.obj")));
    WriteFileBytes(folder.File("lights.mtl"), "old materials");
    AreaLightWrite written = WriteAreaLights(map, crops, AreaLightFileNames(folder.File("lights.obj")));
    EXPECT_FALSE(written.text.ok);
    EXPECT_NE(AreaLightFailureMessage(written), "");
    EXPECT_EQ(ReadFileBytes(folder.File("lights.mtl")), "old materials");
    EXPECT_FALSE(wxFileName::Exists(folder.File("test_0.exr")));

    // A folder stands where the second crop goes: that crop alone is missing, and the message names it.
    ASSERT_TRUE(wxFileName::Mkdir(folder.File("test_1.exr")));
    written = WriteAreaLights(map, crops, AreaLightFileNames(folder.File("set")));
    EXPECT_TRUE(written.text.ok);
    EXPECT_EQ(written.failedCrops, std::vector<int>{1});
    EXPECT_TRUE(wxFileName::FileExists(folder.File("test_0.exr")));
    const wxString message = AreaLightFailureMessage(written);
    EXPECT_NE(message.Find("test_1.exr"), wxNOT_FOUND) << message;
    EXPECT_EQ(message.Find("test_0.exr"), wxNOT_FOUND) << message;
    EXPECT_NE(ReadFileBytes(folder.File("set.mtl")).find("map_Ka ./test_1.exr\r\n"), std::string::npos);
}

TEST(AreaLightExportCore, ASecondExportIntoTheFolderReplacesTheCrops)
{
    TempFolder folder;
    for (const float value : {2.0f, 0.25f})
    {
        const FreeImagePtr image = BlackMapWith(8, 4, {{3, 1, {value, value, value}}});
        const FloatMapRows map = FloatMapRowsOf(image.get());
        LightList lights = ListOf(1);
        const std::vector<CropRect> crops = PlacedCrops(map, lights);
        const wxString name = value == 2.0f ? "first" : "second";
        ASSERT_TRUE(WriteAreaLights(map, crops, AreaLightFileNames(folder.File(name))).failedCrops.empty());
        const FreeImagePtr saved = LoadFloatImage(folder.File("test_0.exr"));
        ASSERT_TRUE(saved);
        const CropRect& c = crops[0];
        EXPECT_EQ(GetFloatPixel(saved.get(), 3 - c.left, c.height - 1 - (1 - c.top)).g, value);
    }
    EXPECT_TRUE(wxFileName::FileExists(folder.File("first.obj")));
    EXPECT_TRUE(wxFileName::FileExists(folder.File("second.obj")));
}

// An export into a set's folder, which came with a link at one of the names: neither the materials nor a crop,
// names the export makes up, go through a link leading out of the folder, nor an OBJ file whose ".obj" was added;
// one staying inside is written through. The OBJ file the user chose by its whole name is theirs, link and all.
TEST(AreaLightExportCore, TheExportStaysInTheFolderChosen)
{
    const FreeImagePtr image = BlackMapWith(8, 4, {{3, 1, {2.0f, 2.0f, 2.0f}}});
    const FloatMapRows map = FloatMapRowsOf(image.get());
    LightList lights = ListOf(1);
    const std::vector<CropRect> crops = PlacedCrops(map, lights);
    struct Case
    {
        const char* chosen;  // the name given in the dialog
        const char* linked;  // the name a link stands at
    };
    const Case cases[] = {
        {"lights.obj", "lights.mtl"},
        {"lights.obj", "test_0.exr"},
        {"lights", "lights.obj"},
    };
    for (const Case& c : cases)
        for (const LinkedSetFolder::Leads leads : {LinkedSetFolder::Leads::Out, LinkedSetFolder::Leads::In})
        {
            SCOPED_TRACE(std::string(c.chosen) + ", " + c.linked + ", " + LeadsName(leads));
            LinkedSetFolder set(c.linked, leads);
            const AreaLightWrite written =
                WriteAreaLights(map, crops, AreaLightFileNames(JoinPath(set.Folder(), c.chosen)));
            ASSERT_TRUE(written.text.ok) << written.text.message;
            ASSERT_TRUE(written.failedCrops.empty()) << written.cropError;
            EXPECT_TRUE(set.WrittenInside());
        }

    LinkedSetFolder chosen("lights.obj", LinkedSetFolder::Leads::Out);
    const AreaLightWrite written =
        WriteAreaLights(map, crops, AreaLightFileNames(JoinPath(chosen.Folder(), "lights.obj")));
    ASSERT_TRUE(written.text.ok) << written.text.message;
    EXPECT_TRUE(std::filesystem::is_symlink(std::string(chosen.Link().utf8_str())));
    EXPECT_EQ(ReadFileBytes(chosen.Outside()).rfind("# Tessaro", 0), 0u);
    EXPECT_TRUE(wxFileName::FileExists(JoinPath(chosen.Folder(), "lights.mtl")));
}

TEST(AreaLightExportCore, CropsKeepTheirFloatPixelsExactly)
{
    TempFolder folder;
    // A sun beyond the half-float range, a value near the float limit and ones half floats would round.
    const FreeImagePtr image =
        BlackMapWith(16, 8, {{5, 3, {99840.0f, 3e38f, 0.1f}}, {6, 3, {1e-8f, 65520.0f, 1.0f / 3}}});
    const FloatMapRows map = FloatMapRowsOf(image.get());
    LightList lights = ListOf(1);
    const std::vector<CropRect> crops = PlacedCrops(map, lights);
    ASSERT_TRUE(WriteAreaLights(map, crops, AreaLightFileNames(folder.File("sun"))).failedCrops.empty());

    const FreeImagePtr saved = LoadFloatImage(folder.File("test_0.exr"));
    const FreeImagePtr expected = CropFloatMap(map, crops[0]);
    ASSERT_TRUE(saved);
    ASSERT_EQ(FreeImage_GetWidth(saved.get()), FreeImage_GetWidth(expected.get()));
    ASSERT_EQ(FreeImage_GetHeight(saved.get()), FreeImage_GetHeight(expected.get()));
    int sunSeen = 0;
    for (int y = 0; y < crops[0].height; ++y)
        for (int x = 0; x < crops[0].width; ++x)
        {
            const FloatPixel a = GetFloatPixel(saved.get(), x, y);
            const FloatPixel b = GetFloatPixel(expected.get(), x, y);
            EXPECT_EQ(a.r, b.r) << x << "," << y;
            EXPECT_EQ(a.g, b.g) << x << "," << y;
            EXPECT_EQ(a.b, b.b) << x << "," << y;
            sunSeen += a.r == 99840.0f ? 1 : 0;
        }
    EXPECT_EQ(sunSeen, 1);
}

TEST(AreaLightExportCore, ACancelWritesNothing)
{
    TempFolder folder;
    const FreeImagePtr image = BlackMapWith(64, 32, {{5, 5, {9, 9, 9}}, {40, 20, {4, 4, 4}}, {60, 3, {2, 2, 2}}});
    const FloatMapRows map = FloatMapRowsOf(image.get());
    LightList lights = ListOf(8);
    const std::vector<CropRect> crops = PlacedCrops(map, lights);
    WriteFileBytes(folder.File("lights.obj"), "old objects");
    WriteFileBytes(folder.File("test_0.exr"), "old crop");
    const auto before = FolderContents(folder.Path());

    // Cancelled before the first crop, after some, and after the last before any file was replaced.
    const std::function<bool(int, int, int)> cancels[] = {
        [](int, int, int) { return false; },
        [](int calls, int, int) { return calls < 1; },
        [](int, int done, int total) { return done < total; },
    };
    for (const auto& cancel : cancels)
    {
        int calls = 0;
        const AreaLightWrite written =
            WriteAreaLights(map, crops, AreaLightFileNames(folder.File("lights.obj")), [&](int done, int total) {
                EXPECT_EQ(total, 8);
                return cancel(calls++, done, total);
            });
        EXPECT_TRUE(written.cancelled);
        EXPECT_EQ(FolderContents(folder.Path()), before) << "no file replaced, no temporary left";
    }

    // Not cancelled: asked from 0 up to all crops, then everything is written.
    std::vector<int> done;
    const AreaLightWrite written = WriteAreaLights(map, crops, AreaLightFileNames(folder.File("lights.obj")),
                                                   [&](int d, int) {
                                                       done.push_back(d);
                                                       return true;
                                                   });
    EXPECT_FALSE(written.cancelled);
    ASSERT_GE(done.size(), 2u);
    EXPECT_EQ(done.front(), 0);
    EXPECT_EQ(done.back(), 8);
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
    EXPECT_TRUE(written.failedCrops.empty());
    EXPECT_TRUE(wxFileName::FileExists(folder.File("test_7.exr")));
    EXPECT_NE(ReadFileBytes(folder.File("lights.obj")), "old objects");
}
