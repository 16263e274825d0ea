// The map-as-object files and names: the OBJ and MTL texts against files checked in beside the tests, the names a
// typed object name leads to, and the texts the dialog's fields show.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "objexport/DomeObjectCore.h"
#include "support/CommaDecimalLocale.h"
#include "support/TestSupport.h"

namespace {

std::string Golden(const char* name)
{
    return ReadFileBytes(wxString(std::getenv("TESSARO_TEST_SOURCE_DIR")) + "/tests/objexport/golden/" + name);
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

}  // namespace

TEST(DomeObjectCore, ObjAndMtlMatchTheFilesCheckedIn)
{
    // Under a comma locale too: the numbers in the files never take the user's separator.
    CommaDecimalLocale comma;
    const DomeMesh mesh = MakeDomeMesh(64, 0.5, 0.0, 0.0);
    const std::string obj = DomeObjText(mesh, "dome.mtl");
    const std::string mtl = DomeMtlText("maps/room_Env.hdr");
    EXPECT_EQ(obj, Golden("dome.obj"));
    EXPECT_EQ(mtl, Golden("dome.mtl"));
}

TEST(DomeObjectCore, GoldenObjHasTheFacesAndMaterialsWhereAFileReaderExpectsThem)
{
    // Spot checks of the checked-in file itself, so a wrong golden file cannot pass the comparison above.
    const std::string obj = Golden("dome.obj");
    ASSERT_FALSE(obj.empty());
    EXPECT_EQ(obj.find('\r'), std::string::npos);
    const std::vector<std::string> lines = Lines(obj);
    int vertices = 0, coords = 0, faces = 0, groundBeforeFace = -1;
    std::vector<std::string> faceLines;
    for (const std::string& line : lines)
    {
        if (line.rfind("v ", 0) == 0)
            ++vertices;
        else if (line.rfind("vt ", 0) == 0)
            ++coords;
        else if (line.rfind("f ", 0) == 0)
        {
            ++faces;
            faceLines.push_back(line);
        }
        else if (line == "usemtl OBGround")
            groundBeforeFace = faces + 1;
    }
    EXPECT_EQ(vertices, 4225);
    EXPECT_EQ(coords, 4225);
    EXPECT_EQ(faces, 4096);
    EXPECT_EQ(groundBeforeFace, 2081);
    EXPECT_EQ(faceLines[0], "f 66/66 67/67 2/2 1/1");
    EXPECT_EQ(faceLines[64], "f 131/131 132/132 67/67 66/66");
    EXPECT_EQ(lines[1], "mtllib dome.mtl");
    // The trailing blank of the vertex lines stays.
    EXPECT_EQ(lines[2], "v 0.000000 1.000000 0.000000 ");
    // Texture rows: the horizon ring (row 32) at v 0.5, the ground's centre (row 64) at 0.
    EXPECT_EQ(lines[2 + 4225 + 32 * 65], "vt 0.000000 0.500000 ");
    EXPECT_EQ(lines[2 + 4225 + 64 * 65], "vt 0.000000 0.000000 ");

    const std::string mtl = Golden("dome.mtl");
    const std::string ending = "illum 1\nmap_Ka ./maps/room_Env.hdr\n";
    EXPECT_EQ(mtl.substr(mtl.size() - ending.size()), ending);
    EXPECT_NE(mtl.find("newmtl OBSphere\n"), std::string::npos);
    EXPECT_NE(mtl.find("\n\nnewmtl OBGround\n"), std::string::npos);
}

TEST(DomeObjectCore, NamesStayInTheFolderAndTheMtlFollowsTheObj)
{
    struct Case
    {
        const char* typed;
        const char* objectFile;
        const char* mtlFile;
    };
    const Case cases[] = {
        {"room_Env_OBJ.obj", "room_Env_OBJ.obj", "room_Env_OBJ.mtl"},
        {"dome3d", "dome3d", "dome3d.mtl"},
        {"X.OBJ", "X.OBJ", "X.mtl"},
        {"../up.obj", "up.obj", "up.mtl"},
        {"/etc/passwd.obj", "passwd.obj", "passwd.mtl"},
        {"se", "se", "se.mtl"},
        {"", "", ""},
        {"sub/", "", ""},
        {"..", "", ""},
    };
    for (const Case& c : cases)
    {
        const ObjectFileNames names = ObjectFileNamesFor(wxString::FromUTF8(c.typed));
        EXPECT_EQ(names.objectFile, wxString::FromUTF8(c.objectFile)) << c.typed;
        EXPECT_EQ(names.mtlFile, wxString::FromUTF8(c.mtlFile)) << c.typed;
    }
    const ObjectFileNames utf8 = ObjectFileNamesFor(wxString::FromUTF8("Zürich.obj"));
    EXPECT_EQ(utf8.mtlFile.utf8_string(), "Zürich.mtl");
    const std::string obj = DomeObjText(MakeDomeMesh(2, 0.5, 0, 0), utf8.mtlFile.utf8_string());
    EXPECT_NE(obj.find("mtllib Z\xC3\xBCrich.mtl\n"), std::string::npos);
    EXPECT_NE(DomeMtlText("Z\xC3\xBCrich.hdr").find("map_Ka ./Z\xC3\xBCrich.hdr\n"), std::string::npos);
}

TEST(DomeObjectCore, ProposedNameCutsFourCharactersOfTheMapsBaseName)
{
    const std::pair<const char*, const char*> cases[] = {
        {"room_Env.hdr", "room_Env_OBJ.obj"},
        {"maps/room_Env.hdr", "room_Env_OBJ.obj"},
        {"x.tiff", "x._OBJ.obj"},
        {"ab", "_OBJ.obj"},
        // OBJ readers split names at blanks: none in a name the program makes up.
        {"my maps/my  map.hdr", "my__map_OBJ.obj"},
        {"sun\tset\v.exr", "sun_set__OBJ.obj"},
    };
    for (const auto& [map, object] : cases)
        EXPECT_EQ(ObjectNameForMap(map), object) << map;
}

TEST(DomeObjectCore, TheViewHeightKeepsTheHorizonInView)
{
    // Low enough heights are taken; the ground itself, the dome's wall, altitudes and no number start at eye height.
    const std::pair<double, double> cases[] = {
        {0.0, 1.7},    {0.5, 0.5},    {2.0, 2.0},    {3.75, 3.75},  {3.76, 1.7},          {12.75, 1.7},
        {15.0, 1.7},   {1034.0, 1.7}, {1e300, 1.7},  {-1.5, 1.7},   {-1e300, 1.7},         {std::nan(""), 1.7},
        {std::numeric_limits<double>::infinity(), 1.7}};
    for (const auto& [height, used] : cases)
        EXPECT_EQ(DomeViewHeight(height), used) << height;
}

TEST(DomeObjectCore, FieldTexts)
{
    // The View Height preset shows the whole number with two decimals.
    const std::pair<double, const char*> heights[] = {
        {0.0, "0.00"}, {1.7, "1.70"}, {-1.5, "-1.50"}, {12.75, "12.75"}, {15000.0, "15000.00"}};
    for (const auto& [height, text] : heights)
        EXPECT_EQ(ViewHeightText(height), text) << height;
    // A released slider's own cut.
    EXPECT_EQ(CutFieldText(0.5, 4), "0.50");
    EXPECT_EQ(CutFieldText(12.75, 4), "12.7");
    EXPECT_EQ(CutFieldText(0.123456789, 8), "0.123457");
    EXPECT_EQ(CutFieldText(1e300, 4), "3402");
}
