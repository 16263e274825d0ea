// What a set file keeps between open and save when it meets the unexpected: images that are gone, lines in two
// encodings, and files that are no set at all.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <wx/filefn.h>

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
    ASSERT_EQ(::symlink("loop.vxl", folder.File("loop.vxl").utf8_str()), 0);
    ASSERT_EQ(::symlink("ring b.vxl", folder.File("ring a.vxl").utf8_str()), 0);
    ASSERT_EQ(::symlink("ring a.vxl", folder.File("ring b.vxl").utf8_str()), 0);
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
        {"loop.vxl", SetFileProblem::LinkLoop},          {"ring a.vxl", SetFileProblem::LinkLoop},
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
    const wxString loop = SetFileRefusal(folder.File("ring a.vxl"), SetFileProblem::LinkLoop);
    EXPECT_TRUE(loop.Contains("loop of links")) << loop;
    EXPECT_FALSE(loop.Contains("no such file")) << loop;
}

// The bytes this process has read from files so far, as the system counts them.
long long BytesReadSoFar()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    ADD_FAILURE() << "the system does not count the bytes read";
    return 0;
}

std::string Utf16(const std::wstring& text, bool bigEndian)
{
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const wchar_t c : text)
    {
        const char high = static_cast<char>((c >> 8) & 0xFF);
        const char low = static_cast<char>(c & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

std::string Utf32LittleEndian(const std::wstring& text)
{
    std::string bytes("\xFF\xFE\0\0", 4);
    for (const wchar_t c : text)
        for (int shift = 0; shift < 32; shift += 8)
            bytes += static_cast<char>((static_cast<unsigned long>(c) >> shift) & 0xFF);
    return bytes;
}

// Text in a wide encoding holds zero bytes in its letters and reads; a NUL character in any encoding is no text.
TEST(SetFileRobustness, WideTextReadsAndANulCharacterAnywhereIsBinary)
{
    const std::wstring set = L"[Header]\r\nName = \"S\u00fcd \u2600\"\r\n";
    const std::wstring nul = std::wstring(L"[Header]\r\nName = \"a") + L'\0' + L"b\"\r\n";
    std::string longText = "[Header]\r\n";
    while (longText.size() < 3 * 1024 * 1024)
        longText += "Rating = 5\r\n";
    const struct
    {
        const char* what;
        std::string bytes;
        SetFileProblem problem;
    } cases[] = {
        {"UTF-16 LE", Utf16(set, false), SetFileProblem::None},
        {"UTF-16 BE", Utf16(set, true), SetFileProblem::None},
        {"UTF-32 LE", Utf32LittleEndian(set), SetFileProblem::None},
        {"UTF-8 with a mark", "\xEF\xBB\xBF[Header]\r\nName = \"S\xC3\xBC" "d \xE2\x98\x80\"\r\n", SetFileProblem::None},
        {"UTF-16 LE with a NUL", Utf16(nul, false), SetFileProblem::NulCharacter},
        {"UTF-16 BE with a NUL", Utf16(nul, true), SetFileProblem::NulCharacter},
        {"UTF-32 LE with a NUL", Utf32LittleEndian(nul), SetFileProblem::NulCharacter},
        {"a NUL after megabytes of text", longText + '\0' + "\r\nName = \"x\"\r\n", SetFileProblem::NulCharacter},
    };
    TempFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const wxString path = folder.File("set.vxl");
        WriteFileBytes(path, c.bytes);
        ReadSet read;
        EXPECT_EQ(ReadSetFile(path, read), c.problem);
        std::vector<SetFileLine> lines;
        EXPECT_EQ(OpenSetFileLines(path, lines), c.problem);
        if (c.problem == SetFileProblem::None)
        {
            EXPECT_EQ(read.header.name, wxString(L"S\u00fcd \u2600"));
        }
    }
}

// A file of binary data is told from its first bytes by every reader of set files: a file of 60 MB of NUL bytes
// was read whole (and decoded into hundreds of megabytes) before it was refused.
TEST(SetFileRobustness, ALargeFileOfBinaryDataIsRefusedWithoutReadingIt)
{
    TempFolder folder;
    const wxString path = folder.File("zeros.vxl");
    WriteFileBytes(path, "");
    std::filesystem::resize_file(std::string(path.utf8_str()), 60LL * 1024 * 1024);  // sparse: no disk taken
    constexpr long long kFewBytes = 1024 * 1024;

    long long before = BytesReadSoFar();
    ReadSet read;
    EXPECT_EQ(ReadSetFile(path, read), SetFileProblem::NulCharacter);
    EXPECT_LT(BytesReadSoFar() - before, kFewBytes) << "the editor's reader";

    before = BytesReadSoFar();
    std::vector<SetFileLine> lines;
    ASSERT_TRUE(ReadSetFileLines(path, lines));
    EXPECT_LT(BytesReadSoFar() - before, kFewBytes) << "the collection's reader";
    EXPECT_EQ(ProblemOfSetLines(lines), SetFileProblem::NulCharacter);

    before = BytesReadSoFar();
    EXPECT_EQ(OpenSetFileLines(path, lines), SetFileProblem::NulCharacter);
    EXPECT_LT(BytesReadSoFar() - before, kFewBytes) << "the checked open of the lines";
}

// The bytes end with the NUL character, wherever it lies: a wide one is a whole unit at a unit's place, past the
// first slice the reader takes too, and the zero bytes inside wide letters are no NUL.
TEST(SetFileRobustness, TheTextReaderStopsAtTheFirstNulCharacter)
{
    TempFolder folder;
    const wxString path = folder.File("text");
    const std::wstring letters(300000, L'\u0100');  // 00 01 in UTF-16 LE: a zero byte at every other place
    const struct
    {
        const char* what;
        std::string bytes;
        TextFileRead read;
        size_t size;
    } cases[] = {
        {"plain text", "[Header]\n", TextFileRead::Whole, 9},
        {"a NUL byte first", std::string(70000, '\0'), TextFileRead::UpToNul, 1},
        {"wide letters", Utf16(letters, false), TextFileRead::Whole, 2 + 2 * letters.size()},
        {"wide letters, then a NUL", Utf16(letters + L'\0' + L"x", false), TextFileRead::UpToNul,
         2 + 2 * letters.size() + 2},
        {"zero bytes across two units", Utf16(L"\u0100\u0001", true), TextFileRead::Whole, 6},
        {"no file", "", TextFileRead::Failed, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.read == TextFileRead::Failed)
            wxRemoveFile(path);
        else
            WriteFileBytes(path, c.bytes);
        std::string bytes = "left over";
        EXPECT_EQ(ReadTextFileBytes(path, bytes), c.read);
        EXPECT_EQ(bytes.size(), c.size);
        EXPECT_EQ(bytes, c.bytes.substr(0, c.size));
    }
    std::string none;
    EXPECT_EQ(ReadTextFileBytes(folder.Path(), none), TextFileRead::Failed) << "a folder is no text file";
    ASSERT_EQ(::mkfifo(folder.File("pipe").utf8_str(), 0600), 0);
    EXPECT_EQ(ReadTextFileBytes(folder.File("pipe"), none), TextFileRead::Failed) << "a pipe is no file to wait on";
}

}  // namespace
