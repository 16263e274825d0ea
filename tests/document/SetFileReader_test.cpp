/*
 * Tests the set-file reader, checking which fields of a ReadSet each kind of line fills. Most
 * cases go from lines in memory through ClassifySetFileLines and ReadSetLines. Other tests read
 * from a path with ReadSetFileLines, OpenSetFileLines or ReadSetFile, which report a
 * SetFileProblem. A shared atomic flag can stop a read, and files that hold no set must leave the
 * ReadSet untouched.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <string>
#include <functional>

#include "document/SetFileReader.h"
#include "document/SetFileTestSupport.h"

namespace {

// Classifies the lines and then reads them, so the table cases check the reading rules without
// touching the disk.
ReadSet Read(const std::vector<wxString>& lines)
{
    return ReadSetLines(ClassifySetFileLines(lines));
}

// One table row: a label naming the rule, the input lines, and a check that runs on the set read
// from them.
struct ReaderCase
{
    const char* what;
    std::vector<wxString> lines;
    std::function<void(const ReadSet&)> check;
};

const ReaderCase kCases[] = {
    {"a name holding other keys' names and \"--\" sets only the name",
     {"[Header]", "Name = \"North light -- Link BGfile\"", "Comment = \"kept\""},
     [](const ReadSet& s) {
         EXPECT_EQ(s.header.name, "North light -- Link BGfile");
         // The quoted value holds "North", "Link" and "BGfile", yet those fields keep their
         // defaults, so key names inside a value are never matched.
         EXPECT_EQ(s.header.north, 0.0);
         EXPECT_EQ(s.header.link, "");
         EXPECT_EQ(s.header.comment, "kept");
         EXPECT_FALSE(s.backgroundNamed);
         EXPECT_EQ(s.background.file, "");
     }},
    {"a comment line holding a key name sets only the section comment",
     {"[Header]", "Height = 2.5", "; Height Name = x", "[Background]", "-- BGmap = 3"},
     [](const ReadSet& s) {
         // The comment line is not read as a key, so the name stays empty. After "--" the blank is
         // kept, giving " BGmap = 3", and the projection keeps its spherical default.
         EXPECT_EQ(s.header.comment, "Height Name = x");
         EXPECT_EQ(s.header.height, 2.5);
         EXPECT_EQ(s.header.name, "");
         EXPECT_EQ(s.background.comment, " BGmap = 3");
         EXPECT_EQ(s.background.projection, PROJECTION_SPHERICAL);
     }},
    {"\"--\" inside a line is no comment; \"#word\" loses its first letter; a lone \";\" empties the comment",
     {"[Reflection]", "#word", "REFfile = \"a--b.hdr\"", "[Enviroment]", "; first", ";"},
     [](const ReadSet& s) {
         EXPECT_EQ(s.reflection.comment, "ord");
         EXPECT_EQ(s.reflection.file, "a--b.hdr");
         // The lone ";" comes after "; first" and replaces it rather than adding to it, which
         // leaves the environment comment empty.
         EXPECT_EQ(s.environment.comment, "");
     }},
    {"comments before any section are dropped, and go to the light or plate opened last",
     {"; lost", "[Sun]", "; sun one", "[Light1]", "; lamp", "[Plate1]", "; bench", "[Plate2]"},
     [](const ReadSet& s) {
         EXPECT_EQ(s.header.comment, "");
         // The sun counts as a light, so "[Sun]" is lights[0] and "[Light1]" is lights[1]; ";
         // lost" comes before any section and reaches nothing.
         ASSERT_EQ(s.lights.size(), 2u);
         EXPECT_EQ(s.lights[0].comment, wxString("sun one"));
         EXPECT_EQ(s.lights[1].comment, wxString("lamp"));
         ASSERT_EQ(s.plates.size(), 2u);
         EXPECT_EQ(s.plates[0].comment, wxString("bench"));
         // Plate 2 has no comment line after it, so its optional comment stays unset and tests
         // false.
         EXPECT_FALSE(s.plates[1].comment);
     }},
    {"\"[Sun][Light1]\" opens one light; \"[Light\" before \"[Sun]\" comes first",
     {"[Light1]", "[Sun][Light1]", "[Plate1][Plate2]"},
     [](const ReadSet& s) {
         // There are two lights: the first line opens one, and the line naming both sections opens
         // just one more, named "Sun". The plate line likewise opens a single plate.
         ASSERT_EQ(s.lights.size(), 2u);
         EXPECT_EQ(s.lights[0].sectionName, "Light");
         EXPECT_EQ(s.lights[1].sectionName, "Sun");
         EXPECT_EQ(s.plates.size(), 1u);
     }},
    {"light and plate keys before any light or plate change nothing",
     {"SUNcolor = 1,2,3", "SUNname = \"x\"", "LIGHTmulti = 4", "PLATEfile = \"p.jpg\"", "PLATEwidth = 9",
      "[Sun]", "SUNmulti = 2"},
     [](const ReadSet& s) {
         // SUNcolor comes before any light, so neither sunOn nor sunColour changes, while SUNmulti
         // after "[Sun]" reaches lights[0].
         EXPECT_EQ(s.sunOn, 0);
         EXPECT_EQ(s.sunColour.red, 0);
         ASSERT_EQ(s.lights.size(), 1u);
         EXPECT_FALSE(s.lights[0].name);
         EXPECT_FALSE(s.lights[0].colour);
         EXPECT_EQ(s.lights[0].multi, 2.0);
         EXPECT_TRUE(s.plates.empty());
     }},
    {"a number key without a number keeps the field; a decimal comma ends the number",
     {"EVu = 0.5", "EVu = abc", "EVv = 0.7", "EVv = 0,5", "REFmulti =", "GEOlat = 1.5", "GEOlat = north", "LIGHTu = 1",
      "[Light1]", "LIGHTu = 0.25", "LIGHTu = x", "[Plate1]", "PLATEhfov  = 30", "PLATEhfov  = ?", "PLATEwidth = ?"},
     [](const ReadSet& s) {
         // "EVu = abc" finds no number and keeps 0.5. "EVv = 0,5" does find one, stopping at the
         // comma, so 0.7 becomes 0. "REFmulti =" keeps its default 1.0, and "LIGHTu = 1" before
         // "[Light1]" is dropped.
         EXPECT_EQ(s.environment.u, 0.5);
         EXPECT_EQ(s.environment.v, 0.0);
         EXPECT_EQ(s.reflection.multiply, 1.0);
         EXPECT_EQ(s.header.geoLat, 1.5);
         EXPECT_EQ(s.lights.at(0).u, 0.25);
         EXPECT_EQ(s.plates.at(0).hfov, 30.0);
         EXPECT_FALSE(s.plates.at(0).width);
     }},
    {"integers truncate and saturate; every other number is kept to the digit",
     {"BGmap = 2.9", "EVheight = 1e99", "REFheight = -1e99", "[Plate1]", "PLATEwidth = 5.9", "PLATEheight  = 7",
      "[Header]", "Height = 123456789.123000", "North = -0.1", "GEOlat = 0.1", "GEOlong = 0.2", "[Enviroment]",
      "EVu = 0.1234567", "EVgamma = 2.2"},
     [](const ReadSet& s) {
         // 2.9 truncates to 2, 1e99 saturates to INT_MAX and -1e99 to INT_MIN. EXPECT_EQ compares
         // doubles exactly, so 123456789.123 held in a float would fail as 123456792.
         EXPECT_EQ(s.background.projection, 2);
         EXPECT_EQ(s.environment.height, INT_MAX);
         EXPECT_EQ(s.reflection.height, INT_MIN);
         EXPECT_EQ(s.plates.at(0).width, 5);
         EXPECT_EQ(s.plates.at(0).height, 7);
         EXPECT_EQ(s.header.height, 123456789.123);
         EXPECT_EQ(s.header.north, -0.1);
         EXPECT_EQ(s.environment.u, 0.1234567);
         EXPECT_EQ(s.environment.gamma, 2.2);
         EXPECT_EQ(s.header.geoLat, 0.1);
         EXPECT_EQ(s.header.geoLong, 0.2);
     }},
    {"date and time: three parts, the first part alone, or nothing",
     {"Date = \"2014:05:21\"", "Time = \"12:30\""},
     [](const ReadSet& s) {
         // "12:30" has one colon, so the second split fails and only the hour is taken, leaving
         // minute at 0.
         EXPECT_EQ(s.header.year, 2014);
         EXPECT_EQ(s.header.month, 5);
         EXPECT_EQ(s.header.day, 21);
         EXPECT_EQ(s.header.hour, 12);
         EXPECT_EQ(s.header.minute, 0);
     }},
    {"a date without a colon changes nothing",
     {"Date = \"2014:05:21\"", "Date = \"2015\"", "Time = \":10:11\""},
     [](const ReadSet& s) {
         // "2015" has no colon and leaves the year at 2014, and ":10:11" begins with a colon, so
         // the hour stays 0.
         EXPECT_EQ(s.header.year, 2014);
         EXPECT_EQ(s.header.hour, 0);
         EXPECT_EQ(s.header.minute, 0);
     }},
    {"keys with two blanks before \"=\" and blanks before the key read",
     {"EVgamma  = 2.2", "  REFgamma = 1.8", "EVmulti= 3"},
     [](const ReadSet& s) {
         // Two blanks before "=", blanks before the key and no blank before "=" all reach their
         // fields.
         EXPECT_EQ(s.environment.gamma, 2.2);
         EXPECT_EQ(s.reflection.gamma, 1.8);
         EXPECT_EQ(s.environment.multiply, 3.0);
     }},
    {"SUNcolor switches the sun on; the last colour of sun or light is the sun colour",
     {"[Sun]", "SUNcolor = 255,240,200", "SUNname = \"Noon\"", "[Light1]", "LIGHTcolor = 10,20", "LIGHTname = \"L\""},
     [](const ReadSet& s) {
         // sunColour follows the last colour line of sun or light, here "10,20", whose missing
         // blue repeats green as 20. sunOn stays 1, set by SUNcolor.
         EXPECT_EQ(s.sunOn, 1);
         EXPECT_EQ(s.sunColour.red, 10);
         EXPECT_EQ(s.sunColour.green, 20);
         EXPECT_EQ(s.sunColour.blue, 20);
         ASSERT_EQ(s.lights.size(), 2u);
         EXPECT_EQ(s.lights[0].colour->red, 255);
         EXPECT_EQ(s.lights[0].name, wxString("Noon"));
         EXPECT_EQ(s.lights[1].colour->blue, 20);
         EXPECT_EQ(s.lights[1].name, wxString("L"));
     }},
    {"a sun without SUNcolor stays off; a colour piece without a number keeps the running colour's",
     {"[Sun]", "[Light1]", "LIGHTcolor = 7,8,9", "[Light2]", "LIGHTcolor = 1,x,3"},
     [](const ReadSet& s) {
         // The "x" in Light2 keeps green 8 from the running colour set by Light2's predecessor,
         // Light1. Light2 is lights[2] because the sun holds lights[0].
         EXPECT_EQ(s.sunOn, 0);
         EXPECT_EQ(s.lights.at(2).colour->green, 8);
         EXPECT_EQ(s.sunColour.blue, 3);
     }},
    {"file keys mark their image named even when empty; values keep sub-folders",
     {"ICOfile = \"\"", "PREVIEWfile = \"p.jpg\"", "BGfile = \"maps/bg.hdr\"", "REFobject = \"r.obj\""},
     [](const ReadSet& s) {
         // An empty ICOfile still marks the icon named. REFobject fills objectFile but does not
         // mark the reflection named.
         EXPECT_TRUE(s.iconNamed);
         EXPECT_TRUE(s.previewNamed);
         EXPECT_TRUE(s.backgroundNamed);
         EXPECT_FALSE(s.environmentNamed);
         EXPECT_FALSE(s.reflectionNamed);
         EXPECT_EQ(s.background.file, "maps/bg.hdr");
         EXPECT_EQ(s.reflection.objectFile, "r.obj");
     }},
    {"a plate receives every key of its own, the texts as read",
     {"[Plate1]", "PLATEfile = \"p.jpg\"", "PLATEthumb = \"t.jpg\"", "PLATEpreview = \"v.jpg\"", "PLATEu = 0.5",
      "PLATEv = 0.25", "PLATEroll = -2", "PLATErealhfov  = 58.5", "PLATEmulti  = 1.5", "PLATEgamma  = 2.2",
      "PLATEdistance  = 3"},
     [](const ReadSet& s) {
         // Every PLATE key after "[Plate1]" lands in plates[0]. PLATEhfov has no line here, so
         // hfov stays unset.
         const ReadPlate& p = s.plates.at(0);
         EXPECT_EQ(p.file, wxString("p.jpg"));
         EXPECT_EQ(p.thumb, wxString("t.jpg"));
         EXPECT_EQ(p.preview, wxString("v.jpg"));
         EXPECT_EQ(p.u, 0.5);
         EXPECT_EQ(p.v, 0.25);
         EXPECT_EQ(p.roll, -2.0);
         EXPECT_EQ(p.realHfov, 58.5);
         EXPECT_EQ(p.multi, 1.5);
         EXPECT_EQ(p.gamma, 2.2);
         EXPECT_EQ(p.distance, 3.0);
         EXPECT_FALSE(p.hfov);
     }},
    {"an empty file is an emptied set",
     {},
     [](const ReadSet& s) {
         // With no lines every field keeps its reset value: background gamma 2.2, environment
         // gamma and multiply 1, and reflection projection spherical.
         EXPECT_EQ(s.background.gamma, 2.2);
         EXPECT_EQ(s.environment.gamma, 1.0);
         EXPECT_EQ(s.environment.multiply, 1.0);
         EXPECT_EQ(s.reflection.projection, PROJECTION_SPHERICAL);
         EXPECT_TRUE(s.lights.empty());
     }},
};

}  // namespace

TEST(SetFileReader, ReadsEachLineByTheRulesOfItsKind)
{
    // SCOPED_TRACE adds the case's rule to any failure message raised by its check.
    for (const ReaderCase& c : kCases)
    {
        SCOPED_TRACE(c.what);
        c.check(Read(c.lines));
    }
}

// Compares a read set with a sample of the fields MakeFullSet builds, some taken from the fixture
// and others given as literals. The three lights are the sun plus two.
void ExpectTheFullSet(const ReadSet& s)
{
    SetFixture f;
    MakeFullSet(f.set, f.lights, f.plates);

    EXPECT_EQ(s.header.name, f.set.m_header.name);
    EXPECT_EQ(s.header.geoLat, f.set.m_header.geoLat);
    EXPECT_EQ(s.header.geoLong, f.set.m_header.geoLong);
    EXPECT_EQ(s.header.north, f.set.m_header.north);
    EXPECT_EQ(s.header.second, 0);
    EXPECT_EQ(s.header.minute, 5);
    EXPECT_EQ(s.background.comment, "Shot at noon");
    EXPECT_EQ(s.background.projection, 1);
    EXPECT_EQ(s.background.ground, 0.5);
    EXPECT_EQ(s.environment.multiply, 1.5);
    EXPECT_EQ(s.reflection.objectFile, "Alpine_REF.obj");
    ASSERT_EQ(s.lights.size(), 3u);
    EXPECT_EQ(s.lights[1].name, f.lights.lightName[1]);
    EXPECT_EQ(s.lights[2].colour->red, 300);
    EXPECT_EQ(s.lights[2].colour->green, -2);
    EXPECT_EQ(s.lights[0].comment, wxString("Afternoon sun"));
    // The file's last colour line belongs to a light whose red is 300, so the sun colour is 300 as
    // well.
    EXPECT_EQ(s.sunColour.red, 300) << "the last colour line is a light's";
    EXPECT_EQ(s.sunOn, 1);
    ASSERT_EQ(s.plates.size(), 2u);
    EXPECT_EQ(s.plates[0].width, 4000);
    EXPECT_EQ(s.plates[0].height, 3000);
    EXPECT_EQ(s.plates[0].realHfov, 58.5);
    EXPECT_EQ(s.plates[1].file, wxString("plate2.jpg"));
}

// The writer's own file reads back as the set it was written from, from its lines and straight from the file.
TEST(SetFileReader, ReadsTheWritersFileBack)
{
    // Reads the golden file twice, once as lines then ReadSetLines and once through ReadSetFile,
    // and both must give the same full set.
    const wxString path = SourceTestFile("document/golden/full.vxl");
    std::vector<SetFileLine> lines;
    ASSERT_TRUE(ReadSetFileLines(path, lines));
    ExpectTheFullSet(ReadSetLines(lines));
    ReadSet s;
    ASSERT_EQ(ReadSetFile(path, s), SetFileProblem::None);
    ExpectTheFullSet(s);
}

namespace {

// A set read from another thread can be stopped there: the stop is looked at while it reads, not only after.
TEST(SetFileReader, AStoppedReadEndsEarlyWithNothing)
{
    TempFolder folder;
    const wxString path = folder.File("many.vxl");
    // Each light adds two lines, so the file runs past several stop looks, one every
    // kLinesBetweenStopLooks lines.
    const int lights = 3 * static_cast<int>(kLinesBetweenStopLooks);
    std::string text = "[Header]\nName = \"Many\"\n";
    for (int i = 0; i < lights; ++i)
        text += "[Light" + std::to_string(i) + "]\nLIGHTu = 0.5\n";
    WriteFileBytes(path, text);

    // The flag is already set, so reading from the file stops early with no lines.
    std::atomic<bool> stop{true};
    std::vector<SetFileLine> lines;
    EXPECT_EQ(OpenSetFileLines(path, lines, &stop), SetFileProblem::Stopped);
    EXPECT_TRUE(lines.empty());
    // A stop the user asked for gives no refusal text to show.
    EXPECT_EQ(SetFileRefusal(path, SetFileProblem::Stopped), "") << "a stop the user asked for is not told";

    ReadSet set;
    EXPECT_EQ(ReadSetFile(path, set, &stop), SetFileProblem::Stopped);
    EXPECT_TRUE(set.lights.empty());

    // Cleared, the flag lets every light through, both from the file and from lines already in
    // memory.
    stop = false;
    EXPECT_EQ(ReadSetFile(path, set, &stop), SetFileProblem::None);
    EXPECT_EQ(set.lights.size(), static_cast<size_t>(lights));
    ASSERT_EQ(OpenSetFileLines(path, lines, &stop), SetFileProblem::None);
    EXPECT_EQ(ReadSetLines(lines, &stop).lights.size(), static_cast<size_t>(lights));
    stop = true;
    // Reading lines in memory also looks at the flag; only fewer than all lights is required, not
    // none.
    EXPECT_LT(ReadSetLines(lines, &stop).lights.size(), static_cast<size_t>(lights));
}

}  // namespace

namespace {

// Read straight from the file, a file that is no set is refused as its lines would be, and leaves no records.
TEST(SetFileReader, FilesThatAreNoSetAreRefusedWhenReadStraight)
{
    TempFolder folder;
    const struct
    {
        const char* name;
        std::string bytes;
        SetFileProblem problem;
    } cases[] = {
        {"nul.vxl", std::string("[Header]\nName = \"a\"\n[Sun]\nSUNu = 0.5\nx") + '\0' + "y\n",
         SetFileProblem::NulCharacter},
        {"empty.vxl", "", SetFileProblem::NoSetContent},
        {"prose.vxl", "Dear diary,\nno keys here.\n", SetFileProblem::NoSetContent},
    };
    // Each case writes its bytes to a fresh file and reads it straight, expecting the matching
    // problem.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteFileBytes(folder.File(c.name), c.bytes);
        ReadSet set;
        EXPECT_EQ(ReadSetFile(folder.File(c.name), set), c.problem);
        // The NUL case has a name and a sun before the NUL byte, yet both stay empty, so a refused
        // file fills nothing.
        EXPECT_TRUE(set.lights.empty());
        EXPECT_EQ(set.header.name, "");
    }
    ReadSet set;
    // A missing path and a folder path each give their own problem rather than a read.
    EXPECT_EQ(ReadSetFile(folder.File("missing.vxl"), set), SetFileProblem::Missing);
    EXPECT_EQ(ReadSetFile(folder.Path(), set), SetFileProblem::Folder);
}

}  // namespace
