// What a set file holds that the editor has no use for, through open and Save: lines kept in their sections,
// sections kept in their places, values the editor could not take written back as read until their field changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "document/SetFileParsers.h"
#include "document/SetFileReader.h"
#include "document/SetFileTestSupport.h"
#include "document/SetFileWriter.h"

namespace {

// The set as the editor takes a read file: header and maps whole, lights and plates through the lists' setters.
void Open(const ReadSet& read, SetFixture& f)
{
    MakeClearedSet(f.set, f.lights, f.plates);
    f.set.m_header = read.header;
    f.set.m_background = read.background;
    f.set.m_environment = read.environment;
    f.set.m_reflection = read.reflection;
    for (const ReadLight& light : read.lights)
    {
        f.lights.AddLight(light.sectionName, 0, 0, 0, 0.0, 0.0, 0.0, wxString());
        if (light.name)
            f.lights.SetLightName(*light.name);
        if (light.colour)
            f.lights.SetColor(light.colour->red, light.colour->green, light.colour->blue);
        if (light.multi)
            f.lights.SetMulti(*light.multi);
        if (light.u)
            f.lights.SetU(*light.u);
        if (light.v)
            f.lights.SetV(*light.v);
        if (light.comment)
            f.lights.SetLightComment(*light.comment);
        f.lights.SetLightKept(light.kept);
    }
    for (const ReadPlate& plate : read.plates)
    {
        f.plates.AddPlate(wxString(), wxString(), wxString(), 0.0, 0.0, 0.0, 0.0, 0.0, wxString());
        if (plate.file)
            f.plates.SetPlateFile(*plate.file);
        if (plate.width)
            f.plates.SetWidth(*plate.width);
        if (plate.multi)
            f.plates.SetMulti(*plate.multi);
        if (plate.comment)
            f.plates.SetPlateComment(*plate.comment);
        f.plates.SetPlateKept(plate.kept);
    }
}

std::vector<wxString> Saved(SetFixture& f)
{
    return SetFileLines(f.set, &f.lights, &f.plates, 1);
}

std::vector<wxString> Texts(const std::vector<std::string>& lines)
{
    std::vector<wxString> texts;
    for (const std::string& line : lines)
        texts.push_back(wxString::FromUTF8(line));
    return texts;
}

ReadSet ReadTexts(const std::vector<wxString>& lines)
{
    return ReadSetLines(ClassifySetFileLines(lines));
}

// Where `line` stands in `lines`; -1 when it is not there.
int IndexOf(const std::vector<wxString>& lines, const wxString& line)
{
    const auto found = std::find(lines.begin(), lines.end(), line);
    return found == lines.end() ? -1 : static_cast<int>(found - lines.begin());
}

// Every kind of line the editor has no field for, and every kind of value it cannot take as written.
const std::vector<std::string> kFile = {
    "; made by hand",
    "[Header]",
    "Rating = 5",
    "# reviewed",
    "Name = \"Odd set\"",
    "GEOlat = 1e999",
    "GEOlong = nan",
    "Height = 0x10",
    "North = -0",
    "",
    "[Notes]",
    "Weather = \"clear\"",
    "; a note's comment",
    "free text",
    "[Background]",
    "; first",
    "Lens = \"fisheye\"",
    "; second",
    "BGfile = \"bg.jpg\"",
    "BGmap = 1e10",
    "BGu = 0.25",
    "[Enviroment]",
    "EVfile = \"ev.hdr\"",
    "EVgamma = inf",
    "EVmulti = 4e38",
    "[Sun]",
    "SUNcolor = 0x10,1,2",
    "SUNu = 0.5",
    "[Light1]",
    "LIGHTname = \"Lamp\"",
    "Kind = spot",
    "LIGHTu = 1.5e",
    "[Plate1]",
    "PLATEfile = \"p.jpg\"",
    "PLATEwidth = 99999999999",
    "Lens = \"50mm\"",
    "[Extra]",
    "x = 1",
};

TEST(SetFileKeptLines, OpenAndSaveKeepEveryUnusedLineInItsPlaceAndTwoSavesAgree)
{
    SetFixture first;
    const ReadSet read = ReadTexts(Texts(kFile));
    Open(read, first);
    const std::vector<wxString> saved = Saved(first);

    // Every line of the file that is not empty comes back as it was, but for the values the editor takes.
    for (const char* line : {"; made by hand", "Rating = 5", "# reviewed", "GEOlat = 1e999", "GEOlong = nan",
                             "Height = 0x10", "North = -0", "[Notes]", "Weather = \"clear\"", "; a note's comment",
                             "free text", "; first", "Lens = \"fisheye\"", "; second", "BGmap = 1e10",
                             "EVgamma = inf", "EVmulti = 4e38", "SUNcolor = 0x10,1,2", "Kind = spot",
                             "LIGHTu = 1.5e", "PLATEwidth = 99999999999", "Lens = \"50mm\"", "[Extra]", "x = 1"})
        EXPECT_NE(IndexOf(saved, line), -1) << line;

    // In their places: before the header, in their sections, an unknown section after the one it followed.
    EXPECT_EQ(IndexOf(saved, "; made by hand"), 0);
    const int header = IndexOf(saved, "[Header]");
    const int notes = IndexOf(saved, "[Notes]");
    const int background = IndexOf(saved, "[Background]");
    const int environment = IndexOf(saved, "[Enviroment]");
    EXPECT_LT(header, IndexOf(saved, "Rating = 5"));
    EXPECT_LT(IndexOf(saved, "North = -0"), notes);
    EXPECT_LT(notes, IndexOf(saved, "free text"));
    EXPECT_LT(IndexOf(saved, "free text"), background);
    EXPECT_LT(background, IndexOf(saved, "; first"));
    EXPECT_LT(IndexOf(saved, "; first"), IndexOf(saved, "; second"));
    EXPECT_LT(IndexOf(saved, "; second"), environment);
    const int light = IndexOf(saved, "[Light1]");
    EXPECT_LT(light, IndexOf(saved, "Kind = spot"));
    EXPECT_LT(IndexOf(saved, "Kind = spot"), IndexOf(saved, "[Plate1]"));
    EXPECT_LT(IndexOf(saved, "[Plate1]"), IndexOf(saved, "Lens = \"50mm\""));
    EXPECT_LT(IndexOf(saved, "Lens = \"50mm\""), IndexOf(saved, "[Extra]"));

    // The file read back is the same set, and saved again the same bytes.
    SetFixture second;
    Open(ReadTexts(saved), second);
    EXPECT_EQ(second.set.m_background.comment, "second");
    EXPECT_EQ(second.set.m_header.name, "Odd set");
    EXPECT_EQ(Saved(second), saved);
}

TEST(SetFileKeptLines, TheOpenNamesEachValueItCouldNotTakeAsWritten)
{
    const ReadSet read = ReadTexts(Texts(kFile));
    const wxString message = OddValuesMessage("/sets/odd.vxl", read.oddValues);
    EXPECT_NE(message.find("/sets/odd.vxl"), wxString::npos);
    for (const char* named : {"GEOlat = 1e999", "GEOlong = nan", "Height = 0x10", "BGmap = 1e10", "EVgamma = inf",
                              "EVmulti = 4e38", "SUNcolor = 0x10,1,2", "LIGHTu = 1.5e", "PLATEwidth = 99999999999"})
        EXPECT_NE(message.find(named), wxString::npos) << named;
    // -0 is a number the editor takes: its line is kept, but there is nothing odd to tell.
    EXPECT_EQ(message.find("North"), wxString::npos);
    EXPECT_EQ(read.oddValues.size(), 9u);
    EXPECT_EQ(OddValuesMessage("/sets/plain.vxl", {}), "");
}

TEST(SetFileKeptLines, AnEditedFieldIsWrittenAsTheEditorWritesIt)
{
    SetFixture f;
    Open(ReadTexts(Texts(kFile)), f);
    f.set.m_header.height = 2.5;
    f.set.m_header.geoLat = 0.0;  // what the field held: still written as read
    f.set.m_background.projection = 3;
    f.lights.lightU[1] = 0.75;
    f.lights.lightRed[0] = 7;
    f.plates.plateWidth[0] = 640;
    const std::vector<wxString> saved = Saved(f);
    EXPECT_EQ(IndexOf(saved, "Height = 0x10"), -1);
    EXPECT_NE(IndexOf(saved, "Height = 2.500000"), -1);
    EXPECT_NE(IndexOf(saved, "GEOlat = 1e999"), -1);
    EXPECT_NE(IndexOf(saved, "BGmap = 3"), -1);
    EXPECT_NE(IndexOf(saved, "LIGHTu = 0.750000"), -1);
    EXPECT_NE(IndexOf(saved, "SUNcolor = 7,1,2"), -1);
    EXPECT_NE(IndexOf(saved, "PLATEwidth = 640"), -1);
    EXPECT_EQ(IndexOf(saved, "PLATEwidth = 99999999999"), -1);

    // A light's kept lines leave with it; the next light keeps its own.
    f.lights.DeleteLight(0);
    const std::vector<wxString> fewer = Saved(f);
    EXPECT_EQ(IndexOf(fewer, "SUNcolor = 0x10,1,2"), -1);
    EXPECT_NE(IndexOf(fewer, "Kind = spot"), -1);
}

// A later line of a key that reads as written replaces what an earlier odd one kept; a changed comment is written
// as the editor writes comments, after the earlier comment lines, so it stays the map's comment.
TEST(SetFileKeptLines, LaterLinesAndChangedCommentsWin)
{
    SetFixture f;
    Open(ReadTexts(Texts({"[Header]", "Height = 0x10", "Height = 3", "[Background]", "#one", "--two",
                          "BGfile = \"bg.jpg\""})),
         f);
    f.set.m_background.present = 1;
    EXPECT_EQ(f.set.m_background.comment, "two");
    std::vector<wxString> saved = Saved(f);
    // The replaced line comes back ahead of the key's own, which a later reading takes again.
    EXPECT_NE(IndexOf(saved, "Height = 0x10"), -1);
    EXPECT_LT(IndexOf(saved, "Height = 0x10"), IndexOf(saved, "Height = 3.000000"));
    EXPECT_EQ(f.set.m_header.height, 3.0);
    EXPECT_LT(IndexOf(saved, "#one"), IndexOf(saved, "--two"));

    f.set.m_background.comment = "three";
    saved = Saved(f);
    EXPECT_EQ(IndexOf(saved, "--two"), -1);
    EXPECT_LT(IndexOf(saved, "#one"), IndexOf(saved, "; three"));
    SetFixture again;
    Open(ReadTexts(saved), again);
    EXPECT_EQ(again.set.m_background.comment, "three");
}

// Keys and sections given again: the set takes the later line, the earlier comes back with Save ahead of a line of
// its key (also where the writer would leave the key out as unset), and the open names it.
TEST(SetFileKeptLines, AKeyGivenAgainTakesTheLaterLineAndKeepsTheEarlier)
{
    const std::vector<std::string> file = {
        "[Header]",                   // 1
        "Name = \"First\"",           // 2
        "Link = \"https://a.example\"", // 3
        "Name = \"Second\"",          // 4
        "GEOlat = 1.5",               // 5
        "Link = \"\"",                // 6
        "",                           // 7
        "[Background]",               // 8
        "BGfile = \"bg.jpg\"",        // 9
        "BGu = 0.25",                 // 10
        "BGground = 0.5",             // 11
        "[Background]",               // 12
        "BGu = 0.5",                  // 13
        "BGfile  =  \"bg2.jpg\"",     // 14
        "BGground = 0",               // 15
        "[Reflection]",               // 16
        "REFfile = \"r.hdr\"",        // 17
        "REFfile = \"\"",             // 18
        "[Sun]",                      // 19
        "SUNname = \"A\"",            // 20
        "SUNu = 0.1",                 // 21
        "SUNu = 0.2",                 // 22
        "SUNname = \"B\"",            // 23
        "[Sun]",                      // 24
        "SUNcolor = 1,2,3",           // 25
        "[Light2]",                   // 26
        "LIGHTname = \"Lamp\"",       // 27
        "SUNname = \"Torch\"",        // 28
        "[Plate1]",                   // 29
        "PLATEfile = \"a.jpg\"",      // 30
        "PLATEfile = \"b.jpg\"",      // 31
        "PLATEwidth = 5",             // 32
        "[Header]",                   // 33
        "Name = \"Renamed\"",         // 34
        "GEOlat = 2.5",               // 35
    };
    const struct
    {
        int line;
        int by;
    } replaced[] = {{2, 4},   {3, 6},   {4, 34},  {5, 35},  {10, 13}, {9, 14},
                    {11, 15}, {17, 18}, {21, 22}, {20, 23}, {27, 28}, {30, 31}};

    const auto expectTheLaterValues = [](const SetFixture& f) {
        EXPECT_EQ(f.set.m_header.name, "Renamed");
        EXPECT_EQ(f.set.m_header.link, "");
        EXPECT_EQ(f.set.m_header.geoLat, 2.5);
        EXPECT_EQ(f.set.m_background.file, "bg2.jpg");
        EXPECT_EQ(f.set.m_background.u, 0.5f);
        EXPECT_EQ(f.set.m_background.ground, 0.0f);
        EXPECT_EQ(f.set.m_reflection.file, "");
        EXPECT_EQ(f.set.m_reflection.kept, 0);
        ASSERT_EQ(f.lights.lightName.size(), 3u);
        EXPECT_EQ(f.lights.lightName[0], "B");
        EXPECT_EQ(f.lights.lightU[0], 0.2);
        EXPECT_EQ(f.lights.lightName[1], "Sun") << "a second [Sun] is a light of its own";
        EXPECT_EQ(f.lights.lightRed[1], 1);
        EXPECT_EQ(f.lights.lightName[2], "Torch");
        ASSERT_EQ(f.plates.plateFile.size(), 1u);
        EXPECT_EQ(f.plates.plateFile[0], "b.jpg");
        EXPECT_EQ(f.plates.plateWidth[0], 5);
    };

    const ReadSet read = ReadTexts(Texts(file));
    SetFixture first;
    Open(read, first);
    expectTheLaterValues(first);

    const wxString message = ReplacedLinesMessage("/sets/twice.vxl", read);
    EXPECT_NE(message.find("/sets/twice.vxl"), wxString::npos);
    EXPECT_EQ(read.replacedCount, std::size(replaced));
    for (const auto& r : replaced)
    {
        const std::string& text = file[static_cast<size_t>(r.line - 1)];
        const wxString named = "line " + std::to_string(r.line) + ": " + text + "   (replaced by line " +
                               std::to_string(r.by) + ")";
        EXPECT_NE(message.find(named), wxString::npos) << named << "\n" << message;
    }

    // Every replaced line comes back, ahead of a line of its key.
    const std::vector<wxString> saved = Saved(first);
    for (const auto& r : replaced)
    {
        const wxString text = wxString::FromUTF8(file[static_cast<size_t>(r.line - 1)]);
        const int at = IndexOf(saved, text);
        EXPECT_NE(at, -1) << text;
        const wxString key = text.BeforeFirst(' ');
        const auto later = std::find_if(saved.begin() + std::max(at, 0) + 1, saved.end(), [&](const wxString& line) {
            return line.StartsWith(key + " ") || (key.StartsWith("SUN") && line.StartsWith("LIGHT" + key.Mid(3) + " "));
        });
        EXPECT_NE(later, saved.end()) << text << " has no line of its key after it";
    }

    // Read again, the same set, the same lines named, and saved again the same lines.
    const ReadSet again = ReadTexts(saved);
    EXPECT_EQ(again.replacedCount, std::size(replaced));
    SetFixture second;
    Open(again, second);
    expectTheLaterValues(second);
    EXPECT_EQ(Saved(second), saved);
    EXPECT_EQ(ReplacedLinesMessage("/sets/plain.vxl", ReadTexts(Texts(kFile))), "");
}

struct ValueCase
{
    const char* line;
    SetFileKey key;
    const char* problem;  // "" when the value is taken as written
};

const ValueCase kValueCases[] = {
    {"Height = 1.75", SetFileKey::Height, ""},
    {"Height =  -0 ", SetFileKey::Height, ""},
    {"Height = 0x10", SetFileKey::Height, "not a decimal number"},
    {"Height = 5m", SetFileKey::Height, "not a decimal number"},
    {"Height = \"5\"", SetFileKey::Height, "not a decimal number"},
    {"Height =", SetFileKey::Height, "not a decimal number"},
    {"Height = 4e38", SetFileKey::Height, "beyond the range of this value"},
    {"GEOlat = 1e999", SetFileKey::GEOlat, "beyond the range of numbers"},
    {"GEOlat = nan", SetFileKey::GEOlat, "not a decimal number"},
    {"GEOlat = -inf", SetFileKey::GEOlat, "not a decimal number"},
    {"GEOlat = 90.5", SetFileKey::GEOlat, "not a latitude between -90 and 90"},
    {"GEOlong = -180", SetFileKey::GEOlong, ""},
    {"GEOlong = 180.01", SetFileKey::GEOlong, "not a longitude between -180 and 180"},
    {"BGmap = 2147483648", SetFileKey::BGmap, "beyond the range of whole numbers"},
    {"BGmap = 2.9", SetFileKey::BGmap, ""},
    {"LIGHTmulti = 1e300", SetFileKey::LIGHTmulti, ""},
    {"LIGHTcolor = 255,128,0", SetFileKey::LIGHTcolor, ""},
    {"LIGHTcolor = 7", SetFileKey::LIGHTcolor, ""},
    {"LIGHTcolor = 1,2,0x3", SetFileKey::LIGHTcolor, "not a decimal number"},
    {"Name = \"nan\"", SetFileKey::Name, ""},
    {"Date = \"x:y:z\"", SetFileKey::Date, ""},
};

TEST(SetFileKeptLines, ValuesTheEditorCannotTakeAsWritten)
{
    for (const ValueCase& c : kValueCases)
        EXPECT_EQ(SetValueProblem(c.line, c.key), c.problem) << c.line;
}

}  // namespace
