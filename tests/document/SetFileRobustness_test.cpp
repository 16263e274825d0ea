// What a set file keeps between open and save when it meets the unexpected: images that are gone, lines in two
// encodings, and files that are no set at all.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "document/SetDocument.h"
#include "document/SetFileLines.h"
#include "document/SetFileReader.h"
#include "document/SetFileTestSupport.h"
#include "document/SetFileWriter.h"
#include "platform/SafeFile.h"
#include "platform/TextFileLines.h"
#include "support/TestSupport.h"

namespace {

std::string CrlfJoin(const std::vector<std::string>& lines)
{
    std::string bytes;
    for (const std::string& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

// Opens the file as the editor does (no image loads here, so every map is absent) and saves the set again.
std::string OpenAndSave(const wxString& path)
{
    std::vector<SetFileLine> lines;
    EXPECT_EQ(OpenSetFileLines(path, lines), SetFileProblem::None);
    const ReadSet read = ReadSetLines(lines);
    SetFixture f;
    MakeClearedSet(f.set, f.lights, f.plates);
    f.set.m_header = read.header;
    f.set.m_background = read.background;
    f.set.m_environment = read.environment;
    f.set.m_reflection = read.reflection;
    return CrlfTextBytes(SetFileLines(f.set, &f.lights, &f.plates, 1));
}

// Every map and the icon of the set, with values the writer gives back as they stand; none of the images exists.
const std::vector<std::string> kMissingImagesSet = {
    "[Header]",
    "ICOfile = \"icon.png\"",
    "Name = \"Gone\"",
    "Author = \"\"",
    "Location = \"\"",
    "Comment = \"\"",
    "PREVIEWfile = \"\"",
    "Height = 2.500000",
    "",
    "[Background]",
    "; far away",
    "BGfile = \"bg.jpg\"",
    "BGmap = 2",
    "BGu = 0.250000",
    "BGv = 0.125000",
    "BGheight = 1024",
    "BGground = 0.500000",
    "",
    "[Enviroment]",
    "EVfile = \"env.hdr\"",
    "EVmap = 1",
    "EVu = 0.100000",
    "EVv = 0.000000",
    "EVheight = 512",
    "EVmulti = 1.500000",
    "EVgamma = 2.200000",
    "",
    "[Reflection]",
    "REFfile = \"ref.hdr\"",
    "REFmap = 3",
    "REFu = 0.000000",
    "REFv = 0.500000",
    "REFheight = 256",
    "REFmulti = 0.750000",
    "REFgamma = 1.000000",
    "REFobject = \"ref.obj\"",
    "",
};

TEST(SetFileRobustness, MapsAndIconWhoseImagesDidNotLoadAreWrittenBackAsRead)
{
    TempFolder folder;
    const wxString path = folder.File("gone.vxl");
    WriteFileBytes(path, CrlfJoin(kMissingImagesSet));
    EXPECT_EQ(OpenAndSave(path), CrlfJoin(kMissingImagesSet));
}

TEST(SetFileRobustness, AMapWithAnEmptyFileNameIsNotKept)
{
    TempFolder folder;
    const wxString path = folder.File("empty.vxl");
    WriteFileBytes(path, CrlfJoin({"[Header]", "ICOfile = \"\"", "[Background]", "BGfile = \"\"", "BGheight = 4"}));
    std::vector<SetFileLine> lines;
    ASSERT_EQ(OpenSetFileLines(path, lines), SetFileProblem::None);
    const ReadSet read = ReadSetLines(lines);
    EXPECT_EQ(read.header.iconKept, 0);
    EXPECT_EQ(read.background.kept, 0);
    EXPECT_EQ(read.environment.kept, 0);
}

// Each line is decoded on its own: a valid UTF-8 line as UTF-8, any other as Latin-1, and saving writes UTF-8 of
// the same letters, never a letter encoded twice.
TEST(SetFileRobustness, EachLineKeepsItsOwnEncodingThroughOpenAndSave)
{
    struct Case
    {
        const char* what;
        std::string name;    // the Name line's value as stored
        std::string author;  // the Author line's
    };
    const Case cases[] = {
        {"UTF-8 with one stray byte elsewhere", "L\xc3\xa9" "a M\xc3\xbcller", "Jos\xe9"},
        {"Latin-1 throughout", "L\xe9" "a M\xfcller", "Jos\xe9"},
        {"UTF-8 throughout", "L\xc3\xa9" "a M\xc3\xbcller", "Jos\xc3\xa9"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const wxString path = folder.File("mixed.vxl");
        WriteFileBytes(path, CrlfJoin({"[Header]", "Name = \"" + c.name + "\"", "Author = \"" + c.author + "\""}));
        const std::string saved = OpenAndSave(path);
        EXPECT_NE(saved.find("Name = \"L\xc3\xa9" "a M\xc3\xbcller\""), std::string::npos) << saved;
        EXPECT_NE(saved.find("Author = \"Jos\xc3\xa9\""), std::string::npos) << saved;
    }
}

TEST(SetFileRobustness, DecodingSplitsLinesBeforeItDecodes)
{
    // A stray byte at the end of one line, a valid UTF-8 letter on the next; CR, LF and CR LF ends.
    const std::vector<wxString> lines = DecodeTextLines("a\xff\rb\xc3\xa4\nc\xe4\r\n\xe2\x82\xac");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], wxString(L"a\u00ff"));
    EXPECT_EQ(lines[1], wxString(L"b\u00e4"));
    EXPECT_EQ(lines[2], wxString(L"c\u00e4"));
    EXPECT_EQ(lines[3], wxString(L"\u20ac"));
    // Overlong forms and encoded surrogates are no UTF-8.
    EXPECT_EQ(DecodeTextLines("\xc0\xaf")[0], wxString(L"\u00c0\u00af"));
    EXPECT_EQ(DecodeTextLines("\xed\xa0\x80")[0], wxString(L"\u00ed\u00a0\u0080"));
    EXPECT_TRUE(DecodeTextLines("").empty());
}

// A file that is no set is refused before the open set is touched, with a reason the user can act on.
TEST(SetFileRobustness, FilesThatAreNoSetAreRefusedWithTheirReason)
{
    TempFolder folder;
    std::string garbage;
    for (int i = 0; i < 4096; ++i)
        garbage += static_cast<char>((i * 73 + 11) % 251 + 1);  // no NUL, no line that reads as a key
    WriteFileBytes(folder.File("garbage.vxl"), garbage);
    WriteFileBytes(folder.File("nuls.vxl"), std::string(64, '\0'));
    WriteFileBytes(folder.File("nul inside.vxl"), std::string("[Header]\r\nName = \"a\0b\"\r\n", 24));
    WriteFileBytes(folder.File("empty.vxl"), "");
    WriteFileBytes(folder.File("notes.vxl"), "Just some text\r\nwith = signs\r\n");
    WriteFileBytes(folder.File("one key.vxl"), "Name = \"Only\"");
    ASSERT_EQ(::mkfifo(folder.File("pipe.vxl").utf8_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", folder.File("zero.vxl").utf8_str()), 0);
    ::mkdir(folder.File("folder.vxl").utf8_str(), 0700);

    const struct
    {
        const char* name;
        SetFileProblem problem;
    } cases[] = {
        {"garbage.vxl", SetFileProblem::NoSetContent}, {"nuls.vxl", SetFileProblem::NulCharacter},
        {"nul inside.vxl", SetFileProblem::NulCharacter}, {"empty.vxl", SetFileProblem::NoSetContent},
        {"notes.vxl", SetFileProblem::NoSetContent},    {"pipe.vxl", SetFileProblem::NotRegular},
        {"zero.vxl", SetFileProblem::NotRegular},        {"folder.vxl", SetFileProblem::Folder},
        {"missing.vxl", SetFileProblem::Missing},        {"one key.vxl", SetFileProblem::None},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<SetFileLine> lines{SetFileLine{}};
        EXPECT_EQ(OpenSetFileLines(folder.File(c.name), lines), c.problem);
        EXPECT_EQ(lines.empty(), c.problem != SetFileProblem::None);
        const wxString message = SetFileRefusal(folder.File(c.name), c.problem);
        EXPECT_EQ(message.empty(), c.problem == SetFileProblem::None);
        if (!message.empty())
        {
            EXPECT_TRUE(message.StartsWith("\"" + folder.File(c.name) + "\"")) << message;
        }
    }
    EXPECT_EQ(SetFileRefusal("/s/a.vxl", SetFileProblem::NoSetContent),
              "\"/s/a.vxl\" is not a Vexa set file: it holds no section or key of a set.");
}

}  // namespace
