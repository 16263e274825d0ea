/*
 * Checks the set-file line layer: ReadSetFileLines turns a file into classified SetFileLine
 * records, and ClassifySetFileLine decides each line's kind, key, tag or comment text. ReadBack is
 * a small reader that applies those records to a SetFixture. ExpectSameSet compares the result
 * field by field with a set built by MakeFullSet or MakeClearedSet, so a golden file must read
 * back as the set that wrote it. Further tests cover user text that looks like keys, tags or
 * comments, the rules for each kind of line, UTF-8, UTF-16 and Latin-1 input with any line ending,
 * and reading under a comma-decimal locale.
 */
#include <gtest/gtest.h>

#include "document/LightList.h"
#include "document/PlateList.h"
#include "document/SetDocument.h"
#include "document/SetFileLines.h"
#include "document/SetFileParsers.h"
#include "document/SetFileTestSupport.h"
#include "document/SetFileWriter.h"
#include "support/TestSupport.h"

namespace {

// Maps a section to its map slot. Every other section gives null, so ReadBack's comment routing
// moves on to the light and plate cases.
MapSlot* MapOf(SetDocument& set, SetFileSection section)
{
    switch (section)
    {
    case SECTION_BACKGROUND:
        return &set.m_background;
    case SECTION_ENVIRONMENT:
        return &set.m_environment;
    case SECTION_REFLECTION:
        return &set.m_reflection;
    default:
        return nullptr;
    }
}

// The least reader that acts on every key: what the program's readers do with the classified lines, here to see
// that each line comes back as the key it was written for and its value as the field's value.
void ReadBack(const std::vector<SetFileLine>& lines, SetFixture& f)
{
    // Starts from a cleared set, so any key the file lacks keeps its cleared value, which is what
    // ExpectSameSet compares against.
    MakeClearedSet(f.set, f.lights, f.plates);
    SetHeader& h = f.set.m_header;
    SetFileSection section = SECTION_NONE;
    // Both lambdas read the current index at each use, so they follow the light or plate that the
    // latest AddLight or AddPlate left current.
    auto light = [&]() -> int { return f.lights.m_currentLight; };
    auto plate = [&]() -> int { return f.plates.m_currentPlate; };
    for (const SetFileLine& line : lines)
    {
        if (line.kind == SetLineKind::Section)
        {
            section = SectionOfTag(line.tag);
            // A [Sun] section and a [Light] section each add a light; only the name given to the
            // new light differs.
            if (line.tag == SetFileTag::Sun || line.tag == SetFileTag::Light)
                f.lights.AddLight(line.tag == SetFileTag::Sun ? "Sun" : "Light", 0, 0, 0, 0, 0, 0, "");
            if (line.tag == SetFileTag::Plate)
                f.plates.AddPlate("", "", "", 0, 0, 0, 0, 0, "");
            continue;
        }
        if (line.kind == SetLineKind::Comment)
        {
            // Each comment line overwrites the section's comment, so the last comment line of a
            // section becomes its comment.
            if (section == SECTION_HEADER)
                h.comment = line.comment;
            else if (MapSlot* map = MapOf(f.set, section))
                map->comment = line.comment;
            else if (section == SECTION_LIGHT)
                f.lights.lightComment.at(light()) = line.comment;
            else if (section == SECTION_PLATE)
                f.plates.plateComment.at(plate()) = line.comment;
            continue;
        }
        // Empty and Other lines carry nothing to read and are skipped.
        if (line.kind != SetLineKind::Key)
            continue;
        const wxString& t = line.text;
        switch (line.key)
        {
        // A file key also marks its item present (iconPresent here, and present for the three
        // maps), since a cleared set starts with 0.
        case SetFileKey::ICOfile: h.icoFile = ParseSetValue(t); h.iconPresent = 1; break;
        case SetFileKey::Name: h.name = ParseSetValue(t); break;
        case SetFileKey::Author: h.author = ParseSetValue(t); break;
        case SetFileKey::Location: h.location = ParseSetValue(t); break;
        case SetFileKey::Comment: h.comment = ParseSetValue(t); break;
        case SetFileKey::PREVIEWfile: h.previewFile = ParseSetValue(t); break;
        case SetFileKey::GEOlat: ReadSetNumber(t, h.geoLat); break;
        case SetFileKey::GEOlong: ReadSetNumber(t, h.geoLong); break;
        case SetFileKey::Link: h.link = ParseSetValue(t); break;
        // The date fills year, month and day in that order, and the time fills hour, minute and
        // second.
        case SetFileKey::Date: ParseDateTimeValue(t, h.year, h.month, h.day); break;
        case SetFileKey::Time: ParseDateTimeValue(t, h.hour, h.minute, h.second); break;
        case SetFileKey::North: ReadSetNumber(t, h.north); break;
        case SetFileKey::Height: ReadSetNumber(t, h.height); break;
        case SetFileKey::BGfile: f.set.m_background.file = ParseSetValue(t); f.set.m_background.present = 1; break;
        case SetFileKey::BGmap: ReadSetNumber(t, f.set.m_background.projection); break;
        case SetFileKey::BGu: ReadSetNumber(t, f.set.m_background.u); break;
        case SetFileKey::BGv: ReadSetNumber(t, f.set.m_background.v); break;
        case SetFileKey::BGheight: ReadSetNumber(t, f.set.m_background.height); break;
        case SetFileKey::BGground: ReadSetNumber(t, f.set.m_background.ground); break;
        case SetFileKey::BGobject: f.set.m_background.objectFile = ParseSetValue(t); break;
        case SetFileKey::EVfile: f.set.m_environment.file = ParseSetValue(t); f.set.m_environment.present = 1; break;
        case SetFileKey::EVmap: ReadSetNumber(t, f.set.m_environment.projection); break;
        case SetFileKey::EVu: ReadSetNumber(t, f.set.m_environment.u); break;
        case SetFileKey::EVv: ReadSetNumber(t, f.set.m_environment.v); break;
        case SetFileKey::EVheight: ReadSetNumber(t, f.set.m_environment.height); break;
        case SetFileKey::EVmulti: ReadSetNumber(t, f.set.m_environment.multiply); break;
        case SetFileKey::EVgamma: ReadSetNumber(t, f.set.m_environment.gamma); break;
        case SetFileKey::EVground: ReadSetNumber(t, f.set.m_environment.ground); break;
        case SetFileKey::EVobject: f.set.m_environment.objectFile = ParseSetValue(t); break;
        case SetFileKey::REFfile: f.set.m_reflection.file = ParseSetValue(t); f.set.m_reflection.present = 1; break;
        case SetFileKey::REFmap: ReadSetNumber(t, f.set.m_reflection.projection); break;
        case SetFileKey::REFu: ReadSetNumber(t, f.set.m_reflection.u); break;
        case SetFileKey::REFv: ReadSetNumber(t, f.set.m_reflection.v); break;
        case SetFileKey::REFheight: ReadSetNumber(t, f.set.m_reflection.height); break;
        case SetFileKey::REFmulti: ReadSetNumber(t, f.set.m_reflection.multiply); break;
        case SetFileKey::REFgamma: ReadSetNumber(t, f.set.m_reflection.gamma); break;
        case SetFileKey::REFground: ReadSetNumber(t, f.set.m_reflection.ground); break;
        case SetFileKey::REFobject: f.set.m_reflection.objectFile = ParseSetValue(t); break;
        // Sun and light keys write to the same arrays at the current light; [Sun] is simply a
        // light made by its section line.
        case SetFileKey::SUNname:
        case SetFileKey::LIGHTname: f.lights.lightName.at(light()) = ParseSetValue(t); break;
        // SUNcolor also turns the sun on, then shares the light path. The colour passes through
        // m_sunColour, so that field ends up holding the last colour read from either kind of
        // section.
        case SetFileKey::SUNcolor:
            f.set.m_sunOn = 1;
            [[fallthrough]];
        case SetFileKey::LIGHTcolor:
            ParseColourValue(f.set.m_sunColour, t);
            f.lights.lightRed.at(light()) = f.set.m_sunColour.red;
            f.lights.lightGreen.at(light()) = f.set.m_sunColour.green;
            f.lights.lightBlue.at(light()) = f.set.m_sunColour.blue;
            break;
        case SetFileKey::SUNmulti:
        case SetFileKey::LIGHTmulti: ReadSetNumber(t, f.lights.lightMulti.at(light())); break;
        case SetFileKey::SUNu:
        case SetFileKey::LIGHTu: ReadSetNumber(t, f.lights.lightU.at(light())); break;
        case SetFileKey::SUNv:
        case SetFileKey::LIGHTv: ReadSetNumber(t, f.lights.lightV.at(light())); break;
        // at() throws std::out_of_range for an index outside the list, such as a cleared list's
        // -1, so a plate or light key before its section stops the test instead of writing out of
        // bounds.
        case SetFileKey::PLATEfile: f.plates.plateFile.at(plate()) = ParseSetValue(t); break;
        case SetFileKey::PLATEthumb: f.plates.plateThumb.at(plate()) = ParseSetValue(t); break;
        case SetFileKey::PLATEpreview: f.plates.platePreview.at(plate()) = ParseSetValue(t); break;
        case SetFileKey::PLATEu: ReadSetNumber(t, f.plates.plateU.at(plate())); break;
        case SetFileKey::PLATEv: ReadSetNumber(t, f.plates.plateV.at(plate())); break;
        case SetFileKey::PLATEroll: ReadSetNumber(t, f.plates.plateRoll.at(plate())); break;
        case SetFileKey::PLATEhfov: ReadSetNumber(t, f.plates.plateHfov.at(plate())); break;
        case SetFileKey::PLATErealhfov: ReadSetNumber(t, f.plates.plateRealHfov.at(plate())); break;
        case SetFileKey::PLATEmulti: ReadSetNumber(t, f.plates.plateMulti.at(plate())); break;
        case SetFileKey::PLATEgamma: ReadSetNumber(t, f.plates.plateGamma.at(plate())); break;
        case SetFileKey::PLATEwidth: ReadSetNumber(t, f.plates.plateWidth.at(plate())); break;
        case SetFileKey::PLATEheight: ReadSetNumber(t, f.plates.plateHeight.at(plate())); break;
        case SetFileKey::PLATEdistance: ReadSetNumber(t, f.plates.plateDistance.at(plate())); break;
        }
    }
}

// multiply and gamma are left out here because ExpectSameSet compares them only for the
// environment and reflection maps.
void ExpectSameMap(const MapSlot& a, const MapSlot& b, const char* which)
{
    SCOPED_TRACE(which);
    EXPECT_EQ(a.present, b.present);
    EXPECT_EQ(Utf8(a.file), Utf8(b.file));
    EXPECT_EQ(Utf8(a.comment), Utf8(b.comment));
    EXPECT_EQ(a.projection, b.projection);
    EXPECT_EQ(a.u, b.u);
    EXPECT_EQ(a.v, b.v);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.ground, b.ground);
    EXPECT_EQ(Utf8(a.objectFile), Utf8(b.objectFile));
}

// Everything the file carries, compared field by field (the sun switch aside).
void ExpectSameSet(SetFixture& read, SetFixture& written)
{
    const SetHeader& a = read.set.m_header;
    const SetHeader& b = written.set.m_header;
    EXPECT_EQ(Utf8(a.icoFile), Utf8(b.icoFile));
    EXPECT_EQ(Utf8(a.name), Utf8(b.name));
    EXPECT_EQ(Utf8(a.author), Utf8(b.author));
    EXPECT_EQ(Utf8(a.location), Utf8(b.location));
    EXPECT_EQ(Utf8(a.comment), Utf8(b.comment));
    EXPECT_EQ(Utf8(a.previewFile), Utf8(b.previewFile));
    EXPECT_EQ(Utf8(a.link), Utf8(b.link));
    // Latitude is compared for exact equality; the message records that the written text carries
    // enough digits to give back the same double.
    EXPECT_EQ(a.geoLat, b.geoLat) << "sixteen decimals give the double back";
    EXPECT_EQ(a.geoLong, b.geoLong);
    EXPECT_EQ(a.year, b.year);
    EXPECT_EQ(a.month, b.month);
    EXPECT_EQ(a.day, b.day);
    EXPECT_EQ(a.hour, b.hour);
    EXPECT_EQ(a.minute, b.minute);
    EXPECT_EQ(a.second, b.second);
    EXPECT_EQ(a.north, b.north) << "every number comes back as it was";
    EXPECT_EQ(a.height, b.height);
    ExpectSameMap(read.set.m_background, written.set.m_background, "background");
    ExpectSameMap(read.set.m_environment, written.set.m_environment, "environment");
    ExpectSameMap(read.set.m_reflection, written.set.m_reflection, "reflection");
    EXPECT_EQ(read.set.m_environment.multiply, written.set.m_environment.multiply);
    EXPECT_EQ(read.set.m_environment.gamma, written.set.m_environment.gamma);
    EXPECT_EQ(read.set.m_reflection.multiply, written.set.m_reflection.multiply);
    EXPECT_EQ(read.set.m_reflection.gamma, written.set.m_reflection.gamma);

    const LightList& la = read.lights;
    const LightList& lb = written.lights;
    // ASSERT, because the per-light loop below indexes both lists by the same i and would run past
    // the shorter one.
    ASSERT_EQ(la.lightU.size(), lb.lightU.size());
    for (size_t i = 0; i < la.lightU.size(); ++i)
    {
        SCOPED_TRACE("light " + std::to_string(i));
        // A light written without a name reads back named by its index: index 0 becomes "Light 0".
        const wxString expectedName = lb.lightName[i].empty() ? "Light " + std::to_string(i) : lb.lightName[i];
        EXPECT_EQ(Utf8(la.lightName[i]), Utf8(expectedName));
        EXPECT_EQ(Utf8(la.lightComment[i]), Utf8(lb.lightComment[i]));
        EXPECT_EQ(la.lightRed[i], lb.lightRed[i]);
        EXPECT_EQ(la.lightGreen[i], lb.lightGreen[i]);
        EXPECT_EQ(la.lightBlue[i], lb.lightBlue[i]);
        EXPECT_EQ(la.lightMulti[i], lb.lightMulti[i]);
        EXPECT_EQ(la.lightU[i], lb.lightU[i]);
        EXPECT_EQ(la.lightV[i], lb.lightV[i]);
    }

    const PlateList& pa = read.plates;
    const PlateList& pb = written.plates;
    ASSERT_EQ(pa.plateFile.size(), pb.plateFile.size());
    for (size_t i = 0; i < pa.plateFile.size(); ++i)
    {
        SCOPED_TRACE("plate " + std::to_string(i));
        EXPECT_EQ(Utf8(pa.plateFile[i]), Utf8(pb.plateFile[i]));
        EXPECT_EQ(Utf8(pa.plateThumb[i]), Utf8(pb.plateThumb[i]));
        EXPECT_EQ(Utf8(pa.platePreview[i]), Utf8(pb.platePreview[i]));
        EXPECT_EQ(Utf8(pa.plateComment[i]), Utf8(pb.plateComment[i]));
        EXPECT_EQ(pa.plateU[i], pb.plateU[i]);
        EXPECT_EQ(pa.plateV[i], pb.plateV[i]);
        EXPECT_EQ(pa.plateRoll[i], pb.plateRoll[i]);
        EXPECT_EQ(pa.plateHfov[i], pb.plateHfov[i]);
        EXPECT_EQ(pa.plateRealHfov[i], pb.plateRealHfov[i]);
        EXPECT_EQ(pa.plateMulti[i], pb.plateMulti[i]);
        EXPECT_EQ(pa.plateGamma[i], pb.plateGamma[i]);
        EXPECT_EQ(pa.plateWidth[i], pb.plateWidth[i]);
        EXPECT_EQ(pa.plateHeight[i], pb.plateHeight[i]);
        EXPECT_EQ(pa.plateDistance[i], pb.plateDistance[i]);
    }
}

// EXPECT rather than ASSERT, so a missing golden file is reported and the caller gets an empty
// vector; its size check then fails.
std::vector<SetFileLine> ReadGolden(const char* name)
{
    std::vector<SetFileLine> lines;
    EXPECT_TRUE(ReadSetFileLines(SourceTestFile(wxString("document/golden/") + name), lines)) << name;
    return lines;
}

TEST(SetFileLines, TheFullGoldenFileReadsBackAsTheSetThatWroteIt)
{
    SetFixture written;
    MakeFullSet(written.set, written.lights, written.plates);
    SetFileLines(written.set, nullptr, nullptr, 1);  // the projection of 0 the file holds as 1

    const std::vector<SetFileLine> lines = ReadGolden("full.vxl");
    // The golden file has 99 lines. A change in the writer's layout shows up here before any field
    // comparison.
    ASSERT_EQ(lines.size(), 99u);
    SetFixture read;
    ReadBack(lines, read);
    ExpectSameSet(read, written);
    // m_sunOn is not compared in ExpectSameSet; here it is 1 because the file carries a SUNcolor
    // line.
    EXPECT_EQ(read.set.m_sunOn, 1);
    EXPECT_EQ(read.set.m_header.iconPresent, 1);
}

// Each line of the written file is the very key, section or comment it was written as.
TEST(SetFileLines, EveryWrittenLineIsClassifiedAsWhatItWasWrittenFor)
{
    const std::vector<SetFileLine> lines = ReadGolden("full.vxl");
    for (const SetFileLine& line : lines)
    {
        SCOPED_TRACE(Utf8(line.text));
        // The expected kind is chosen from how the line starts: empty, "[", "; ", or otherwise a
        // key line.
        if (line.text.empty())
        {
            EXPECT_EQ(line.kind, SetLineKind::Empty);
        }
        else if (line.text.StartsWith("["))
        {
            EXPECT_EQ(line.kind, SetLineKind::Section);
        }
        else if (line.text.StartsWith("; "))
        {
            EXPECT_EQ(line.kind, SetLineKind::Comment);
            // The comment text is what follows the two-character "; " mark.
            EXPECT_EQ(line.comment, line.text.substr(2));
        }
        else
        {
            ASSERT_EQ(line.kind, SetLineKind::Key);
            const wxString name = line.text.BeforeFirst(' ');
            EXPECT_EQ(name, SetFileKeyName(line.key));
            // SetKeyLine with an empty value gives the key's own prefix, so every key line must
            // begin exactly as the writer would write it.
            EXPECT_TRUE(line.text.StartsWith(SetKeyLine(line.key, "")));
        }
    }
}

TEST(SetFileLines, SetsWithoutASunAndClearedSetsReadBack)
{
    SetFixture written;
    MakeClearedSet(written.set, written.lights, written.plates);
    SetFixture read;
    ReadBack(ReadGolden("cleared.vxl"), read);
    ExpectSameSet(read, written);
    EXPECT_EQ(read.set.m_header.iconPresent, 0);

    // The same fixture is reused; ReadBack clears it first, so nothing carries over from the
    // cleared file.
    ReadBack(ReadGolden("first_light_unnamed.vxl"), read);
    ASSERT_EQ(read.lights.lightName.size(), 3u);
    EXPECT_EQ(Utf8(read.lights.lightName[0]), "Light 0");
    EXPECT_EQ(Utf8(read.lights.lightName[2]), "Back");
    // No SUNcolor line in this file, so the sun stays off.
    EXPECT_EQ(read.set.m_sunOn, 0);
}

// The short file set creation writes, with its two blanks before "=" in the gamma keys.
TEST(SetFileLines, TheShortFormOfSetCreationReads)
{
    SetFixture read;
    ReadBack(ReadGolden("short_form.vxl"), read);
    EXPECT_EQ(Utf8(read.set.m_header.icoFile), "Beach_Ico.jpg");
    EXPECT_EQ(Utf8(read.set.m_header.name), "Beach");
    EXPECT_EQ(Utf8(read.set.m_header.previewFile), "Beach_Prev.jpg");
    EXPECT_EQ(Utf8(read.set.m_background.file), "Beach_BG.jpg");
    // 1024, 180 and 512 are the heights the golden file holds for the three maps.
    EXPECT_EQ(read.set.m_background.height, 1024);
    EXPECT_EQ(Utf8(read.set.m_environment.file), "Beach_EV.hdr");
    EXPECT_EQ(read.set.m_environment.height, 180);
    EXPECT_EQ(read.set.m_environment.gamma, 1.8);
    EXPECT_EQ(Utf8(read.set.m_reflection.file), "Beach_REF.exr");
    EXPECT_EQ(read.set.m_reflection.height, 512);
    EXPECT_EQ(read.set.m_reflection.gamma, 1.8);

    // The writer's pieces make the same lines.
    EXPECT_EQ(SetKeyLine(SetFileKey::EVgamma, 2, SetNumberValue(1.8)), "EVgamma  = 1.800000");
    EXPECT_EQ(SetKeyLine(SetFileKey::ICOfile, SetTextValue("Beach_Ico.jpg")), "ICOfile = \"Beach_Ico.jpg\"");
}

// User text that holds key names, tags or comment marks is only ever the value of its own field.
TEST(SetFileLines, UserTextHoldingKeyNamesChangesNoOtherField)
{
    // Each text looks like a key, a section tag, a comment mark or a date value. If the writer or
    // reader took any of them as structure, some other field would change.
    const char* const texts[] = {
        "Name changed by hand", "North wall", "Height 3 m", "[Plate] of glass", "[Sun] rise",
        "a -- b",               "SUNcolor = 1,2,3", "BGfile = \"x.jpg\"", "; not a comment", "Time = \"10:00:00\"",
    };
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        SetFixture written;
        MakeFullSet(written.set, written.lights, written.plates);
        written.set.m_header.name = text;
        written.set.m_header.author = text;
        written.set.m_header.comment = text;
        written.set.m_header.link = text;
        written.set.m_background.comment = text;
        written.set.m_environment.comment = text;
        written.lights.lightName[1] = text;
        written.lights.lightComment[1] = text;
        written.plates.plateComment[1] = text;
        written.plates.plateFile[1] = text;

        TempFolder folder;
        const wxString path = folder.File("set.vxl");
        // Written to a real file and read back through ReadSetFileLines, so the file's own line
        // breaking and quoting are part of the round trip.
        ASSERT_TRUE(WriteSetFileLines(path, written.set, &written.lights, &written.plates, 1).ok);
        std::vector<SetFileLine> lines;
        ASSERT_TRUE(ReadSetFileLines(path, lines));
        SetFixture read;
        ReadBack(lines, read);

        // A text with a double quote is written with a single one.
        wxString expected(text);
        // The writer turns each double quote into a single one, so the expected text is adjusted
        // before comparing. Only the fields in these two assignments need the swap.
        expected.Replace("\"", "'");
        written.set.m_header.name = written.set.m_header.author = written.set.m_header.comment = expected;
        written.set.m_header.link = written.lights.lightName[1] = written.plates.plateFile[1] = expected;
        ExpectSameSet(read, written);
        // Light 1's red stays 10 even when its name holds "SUNcolor = 1,2,3", showing that the
        // name text never became a colour line.
        EXPECT_EQ(read.lights.lightRed[1], 10);
    }
}

struct ClassifyCase
{
    const char* line;
    SetLineKind kind;
    const char* what;  // the key name, the tag's section or the comment text
};

TEST(SetFileLines, ClassifiesEachKindOfLine)
{
    // Comments lose their first two characters whatever the mark is: "#word" keeps "ord" and "--
    // note" keeps " note". Only "[Enviroment]" is the environment tag, so "[Environment]" is
    // Other. Key names must match exactly, case included, and need an "=".
    const ClassifyCase cases[] = {
        {"", SetLineKind::Empty, ""},
        {" \t ", SetLineKind::Empty, ""},
        {"[Header]", SetLineKind::Section, "Header"},
        {"[Enviroment]", SetLineKind::Section, "Environment"},
        {"  [Light7]", SetLineKind::Section, "Light"},
        {"[Light]", SetLineKind::Section, "Light"},
        {"[Plate12]", SetLineKind::Section, "Plate"},
        {"[Sun]", SetLineKind::Section, "Sun"},
        {"[Environment]", SetLineKind::Other, ""},
        {"x [Plate1]", SetLineKind::Other, ""},
        {"; a comment", SetLineKind::Comment, "a comment"},
        {"#word", SetLineKind::Comment, "ord"},
        {"-- note", SetLineKind::Comment, " note"},
        {";", SetLineKind::Comment, ""},
        {"Name = \"a -- b\"", SetLineKind::Key, "Name"},
        {"  Name=\"x\"", SetLineKind::Key, "Name"},
        {"EVgamma  = 2.2", SetLineKind::Key, "EVgamma"},
        {"PLATEhfov = 60", SetLineKind::Key, "PLATEhfov"},
        {"PLATEhfov  = 60", SetLineKind::Key, "PLATEhfov"},
        {"SUNname = \"Big\"", SetLineKind::Key, "SUNname"},
        {"Names = \"x\"", SetLineKind::Other, ""},
        {"name = \"x\"", SetLineKind::Other, ""},
        {"Name \"x\"", SetLineKind::Other, ""},
        {"Comment: Name = x", SetLineKind::Other, ""},
    };
    // Indexed by the tag's value, so this order must follow SetFileTag's enumerators.
    const char* const sectionNames[] = {"Header", "Background", "Environment", "Reflection", "Sun", "Light", "Plate"};
    for (const ClassifyCase& c : cases)
    {
        SCOPED_TRACE(c.line);
        const SetFileLine line = ClassifySetFileLine(c.line);
        EXPECT_EQ(line.kind, c.kind);
        if (line.kind == SetLineKind::Section)
        {
            EXPECT_STREQ(sectionNames[static_cast<int>(line.tag)], c.what);
        }
        if (line.kind == SetLineKind::Comment)
        {
            EXPECT_EQ(Utf8(line.comment), c.what);
        }
        if (line.kind == SetLineKind::Key)
        {
            EXPECT_STREQ(SetFileKeyName(line.key), c.what);
        }
    }
    // The sun shares the light section, which is why ReadBack routes sun keys to the current
    // light.
    EXPECT_EQ(SectionOfTag(SetFileTag::Sun), SECTION_LIGHT);
    EXPECT_EQ(SectionOfTag(SetFileTag::Environment), SECTION_ENVIRONMENT);
}

TEST(SetFileLines, ReadsOtherEncodingsAndLineEnds)
{
    TempFolder folder;
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    // Builds UTF-16 little-endian bytes behind a byte-order mark, low byte first for each code
    // unit. Each character here fits in one code unit.
    const std::string utf16 = [] {
        const std::u16string text = u"[Header]\r\nName = \"Caf\u00e9 \u2600\"\r\n";
        std::string bytes = "\xff\xfe";
        for (char16_t c : text)
        {
            bytes += static_cast<char>(c & 0xff);
            bytes += static_cast<char>(c >> 8);
        }
        return bytes;
    }();
    const Case cases[] = {
        {"utf8", "[Header]\r\nName = \"Caf\xc3\xa9 \xe2\x98\x80\"\r\n"},
        {"utf8 with byte-order mark", "\xef\xbb\xbf[Header]\nName = \"Caf\xc3\xa9 \xe2\x98\x80\"\n"},
        {"utf16 little-endian with byte-order mark", utf16},
        {"cr only", "[Header]\rName = \"Caf\xc3\xa9 \xe2\x98\x80\"\r"},
        {"no end on the last line", "[Header]\nName = \"Caf\xc3\xa9 \xe2\x98\x80\""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The file name itself is non-ASCII, so the path is also exercised with such text.
        const wxString path = folder.File(wxString::FromUTF8("caf\xc3\xa9 \xe2\x98\x80.vxl"));
        WriteFileBytes(path, c.bytes);
        std::vector<SetFileLine> lines;
        ASSERT_TRUE(ReadSetFileLines(path, lines));
        // Two lines for every variant, so a final line ending, or its absence, never adds an empty
        // line.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].kind, SetLineKind::Section);
        ASSERT_EQ(lines[1].kind, SetLineKind::Key);
        EXPECT_EQ(Utf8(ParseSetValue(lines[1].text)), "Caf\xc3\xa9 \xe2\x98\x80");
    }

    // Another program's Latin-1 file is not UTF-8 and is read as Latin-1 as a whole.
    const wxString path = folder.File("latin1.vxl");
    // These bytes are not valid UTF-8, so the whole file is decoded as Latin-1 and both values
    // come back as UTF-8 text.
    WriteFileBytes(path, "[Header]\r\nName = \"Caf\xe9\"\r\nLocation = \"M\xfcnchen\"\r\n");
    std::vector<SetFileLine> lines;
    ASSERT_TRUE(ReadSetFileLines(path, lines));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(Utf8(ParseSetValue(lines[1].text)), "Caf\xc3\xa9");
    EXPECT_EQ(Utf8(ParseSetValue(lines[2].text)), "M\xc3\xbcnchen");

    // The vector starts with one line so the test can see that a failed read empties it.
    std::vector<SetFileLine> none{SetFileLine{}};
    EXPECT_FALSE(ReadSetFileLines(folder.File("missing.vxl"), none));
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(ReadSetFileLines(folder.Path(), none)) << "a folder is no file";
}

TEST(SetFileLines, ACommaDecimalLocaleReadsTheSameValues)
{
    // Some systems cannot switch to a comma-decimal locale. The test is skipped there, with the
    // reason reported, rather than failed.
    CommaDecimalLocale locale;
    if (!locale.Ready())
        GTEST_SKIP() << "no comma-decimal locale: " << locale.Why();
    SetFixture written;
    MakeFullSet(written.set, written.lights, written.plates);
    SetFileLines(written.set, nullptr, nullptr, 1);
    SetFixture read;
    ReadBack(ReadGolden("full.vxl"), read);
    ExpectSameSet(read, written);
}

}  // namespace
