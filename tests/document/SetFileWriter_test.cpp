/*
 * Checks the lines and bytes the set writer produces. Each test builds a set in a `SetFixture`,
 * has `SetFileLines` turn it into lines, and either looks at single lines or joins them with CR LF
 * and compares the result to a golden file kept in the source tree. Besides the text, the tests
 * check that writing changes the set itself (projections), that a failed save leaves the old file
 * as it was, that a save through a link stays in the set folder, and that the locale does not
 * change the bytes.
 */
#include <gtest/gtest.h>

#include <limits>

#include "document/LightList.h"
#include "document/PlateList.h"
#include "platform/SafeFile.h"
#include "document/SetDocument.h"
#include "document/SetFileTestSupport.h"
#include "document/SetFileWriter.h"
#include "support/LinkedSetFolder.h"
#include "support/TestSupport.h"

namespace {

std::string Golden(const char* name)
{
    // The path is found through `SourceTestFile`, so the tests that use it assert the bytes are
    // not empty. A wrong source root then fails the test instead of comparing against nothing.
    return ReadFileBytes(SourceTestFile(wxString("document/golden/") + name));
}

std::string Bytes(SetDocument& set, const LightList* lights, const PlateList* plates, int firstLightIsSun)
{
    // `firstLightIsSun` is passed through unchanged. The CR LF join gives the bytes as a saved
    // file holds them.
    return CrlfTextBytes(SetFileLines(set, lights, plates, firstLightIsSun));
}

TEST(SetFileWriter, AClearedSetIsSevenLines)
{
    SetFixture f;
    MakeClearedSet(f.set, f.lights, f.plates);
    const std::string golden = Golden("cleared.vxl");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(Bytes(f.set, &f.lights, &f.plates, 1), golden);
    // Null light and plate lists must produce the same bytes as empty lists.
    EXPECT_EQ(Bytes(f.set, nullptr, nullptr, 1), golden) << "a missing list counts as empty";
}

TEST(SetFileWriter, AFullSetMatchesItsGoldenFile)
{
    SetFixture f;
    MakeFullSet(f.set, f.lights, f.plates);
    const std::string golden = Golden("full.vxl");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(Bytes(f.set, &f.lights, &f.plates, 1), golden);
}

TEST(SetFileWriter, WithoutASunTheFirstLightIsLightOneAndAnUnnamedLightGetsItsIndex)
{
    SetFixture f;
    MakeClearedSet(f.set, f.lights, f.plates);
    f.set.m_header.name = "Three lights";
    f.lights.AddLight("Sun", 1, 2, 3, 1.0, 0.1, 0.2, "");
    // With `firstLightIsSun` set to 0 in the call below, this light is written as light one rather
    // than as the sun. Its name is emptied so the writer has to fill in its index.
    f.lights.lightName[0].clear();
    f.lights.AddLight("Key", 4, 5, 6, 2.0, 0.3, 0.4, "");
    f.lights.AddLight("Back", 7, 8, 9, 3.0, 0.5, 0.6, "");
    EXPECT_EQ(Bytes(f.set, &f.lights, &f.plates, 0), Golden("first_light_unnamed.vxl"));
}

TEST(SetFileWriter, WritingTurnsAProjectionOfZeroIntoOneForWrittenMapsOnly)
{
    SetFixture f;
    MakeFullSet(f.set, f.lights, f.plates);
    // `MakeFullSet` leaves the background at projection 0, and now the environment is at 0 too.
    // Both maps are present, so writing turns both into 1. `SetFileLines` therefore changes the
    // set it is given.
    f.set.m_environment.projection = 0;
    // The reflection is not present, so it is not written and its 0 stays.
    f.set.m_reflection.present = 0;
    f.set.m_reflection.projection = 0;
    const std::vector<wxString> lines = SetFileLines(f.set, nullptr, nullptr, 1);

    EXPECT_EQ(f.set.m_background.projection, 1);
    EXPECT_EQ(f.set.m_environment.projection, 1);
    EXPECT_EQ(f.set.m_reflection.projection, 0) << "a map that is not written is not touched";
    for (const wxString& line : lines)
        EXPECT_FALSE(line.StartsWith("[Reflection]") || line.StartsWith("REF")) << line;
}

TEST(SetFileWriter, WithoutAnIconThereIsNoIconLineButAlwaysAPreviewLine)
{
    SetFixture f;
    MakeFullSet(f.set, f.lights, f.plates);
    // `previewPresent` is cleared as well, yet the preview line is still expected. Without the
    // icon line, `PREVIEWfile` moves up to index 5, after the header, Name, Author, Location and
    // Comment lines.
    f.set.m_header.iconPresent = 0;
    f.set.m_header.previewPresent = 0;
    const std::vector<wxString> lines = SetFileLines(f.set, nullptr, nullptr, 1);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const wxString& l) { return l.StartsWith("ICOfile"); }), 0);
    EXPECT_EQ(lines.at(5), "PREVIEWfile = \"Alpine_Prev.jpg\"");
}

// A typed double quote or line break would cut the value on reading or start a line of its own.
TEST(SetFileWriter, QuotesAndLineBreaksInTextsAreReplaced)
{
    SetFixture f;
    MakeClearedSet(f.set, f.lights, f.plates);
    f.set.m_header.name = "The \"big\" one";
    f.set.m_header.comment = "line one\r\nBGfile = \"x\"\nline three\r";
    f.set.m_background.present = 1;
    f.set.m_background.comment = "first\nsecond";
    f.lights.AddLight("Sun", 0, 0, 0, 1.0, 0.0, 0.0, "a\rb");
    f.plates.AddPlate("p.jpg", "", "", 0, 0, 0, 0, 0, "x\ny");
    const std::vector<wxString> lines = SetFileLines(f.set, &f.lights, &f.plates, 1);

    // A double quote becomes a single quote. Each CR and each LF becomes one space, so CR LF gives
    // the two spaces seen in the Comment line.
    EXPECT_EQ(lines.at(1), "Name = \"The 'big' one\"");
    EXPECT_EQ(lines.at(4), "Comment = \"line one  BGfile = 'x' line three \"");
    // A map's comment is written as its own line, starting with "; ".
    EXPECT_EQ(lines.at(8), "; first second");
    for (const wxString& line : lines)
        EXPECT_FALSE(line.Contains("\r") || line.Contains("\n")) << line;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "; a b"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "; x y"), lines.end());
}

TEST(SetFileWriter, DatesAndTimesArePaddedAndWrittenWhenAnyPartIsSet)
{
    SetFixture f;
    MakeClearedSet(f.set, f.lights, f.plates);
    f.set.m_header.day = 9;
    f.set.m_header.second = 7;
    std::vector<wxString> lines = SetFileLines(f.set, nullptr, nullptr, 1);
    // Setting only the day is enough to write the Date line, with the year and month as zeros.
    // Setting only the second is enough for the Time line in the same way.
    EXPECT_EQ(lines.at(6), "Date = \"0000:00:09\"");
    EXPECT_EQ(lines.at(7), "Time = \"00:00:07\"");

    f.set.m_header.year = -5;
    f.set.m_header.hour = 123;
    lines = SetFileLines(f.set, nullptr, nullptr, 1);
    // Values are padded, not clamped. A year of -5 keeps its sign and pads to four digits, and an
    // hour of 123 stays three digits.
    EXPECT_EQ(lines.at(6), "Date = \"-0005:00:09\"");
    EXPECT_EQ(lines.at(7), "Time = \"123:00:07\"");
}

// No number in the file is NaN or infinite: such a value is written as 0, which every reader takes.
// What a field shows is what the file holds: Ground typed as 123456789.123 is not written as 123456792.
TEST(SetFileWriter, NumbersAreWrittenWithTheDigitsTheyNeed)
{
    SetFixture f;
    MakeClearedSet(f.set, f.lights, f.plates);
    f.set.m_header.height = 123456789.123;
    f.set.m_header.north = -0.1234567;
    f.set.m_environment.present = 1;
    f.set.m_environment.file = "env.exr";
    f.set.m_environment.gamma = 2.2;
    f.set.m_environment.u = 0.30000000000000004;
    f.set.m_environment.ground = 1e-7;
    const std::string bytes = Bytes(f.set, &f.lights, &f.plates, 1);
    // At least six decimals are written, and more when the value needs them to read back the same.
    // 0.30000000000000004 keeps all 17 digits, and 1e-7 becomes 0.0000001 instead of 0.000000.
    for (const char* line : {"Height = 123456789.123000\r\n", "North = -0.1234567\r\n", "EVgamma = 2.200000\r\n",
                             "EVu = 0.30000000000000004\r\n", "EVground = 0.0000001\r\n"})
        EXPECT_NE(bytes.find(line), std::string::npos) << line;
}

TEST(SetFileWriter, NonFiniteNumbersAreWrittenAsZero)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    SetFixture f;
    MakeClearedSet(f.set, f.lights, f.plates);
    f.set.m_header.geoLat = nan;
    f.set.m_header.geoLong = -inf;
    f.set.m_header.north = inf;
    f.set.m_environment.present = 1;
    f.set.m_environment.file = "env.exr";
    f.set.m_environment.multiply = nan;
    f.set.m_environment.u = inf;
    f.lights.AddLight("Sun", 255, 255, 255, nan, 0.25, -inf, "");
    f.lights.AddLight("Key", 10, 20, 30, inf, nan, 0.5, "");
    f.plates.AddPlate("a.jpg", "a_t.jpg", "a_p.jpg", nan, inf, -inf, nan, inf, "");
    const std::string bytes = Bytes(f.set, &f.lights, &f.plates, 1);
    for (const char* word : {"nan", "NaN", "inf", "Inf"})
        EXPECT_EQ(bytes.find(word), std::string::npos) << word;
    // The geographic keys use 16 decimals and the other keys use six. The plate distance key
    // carries two spaces before its "=".
    for (const char* line : {"GEOlat = 0.0000000000000000\r\n", "GEOlong = 0.0000000000000000\r\n",
                             "North = 0.000000\r\n", "EVmulti = 0.000000\r\n", "EVu = 0.000000\r\n",
                             "SUNmulti = 0.000000\r\n", "SUNu = 0.250000\r\n", "SUNv = 0.000000\r\n",
                             "LIGHTmulti = 0.000000\r\n", "LIGHTu = 0.000000\r\n", "LIGHTv = 0.500000\r\n",
                             "PLATEroll = 0.000000\r\n", "PLATEdistance  = 0.000000\r\n"})
        EXPECT_NE(bytes.find(line), std::string::npos) << line;
}

TEST(SetFileWriter, AFailedWriteKeepsTheOldFileAndSaysSo)
{
    SetFixture f;
    MakeFullSet(f.set, f.lights, f.plates);
    TempFolder folder;
    const wxString path = folder.File("Alpine.vxl");
    // The first save must succeed, so that there is an old file for the failed save to keep.
    ASSERT_TRUE(WriteSetFileLines(path, f.set, &f.lights, &f.plates, 1).ok);
    const std::string old = ReadFileBytes(path);

    f.set.m_header.name = "Changed";
    WriteResult result;
    {
        // A 64-byte file-size limit makes the second save fail partway through. The limit ends
        // with this block, before the file is read back.
        FileSizeLimit limit(64);
        result = WriteSetFileLines(path, f.set, &f.lights, &f.plates, 1);
    }
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.Contains("Alpine.vxl")) << result.message;
    EXPECT_EQ(ReadFileBytes(path), old);

    // A save into a folder that does not exist fails. So does a save under /proc.
    EXPECT_FALSE(WriteSetFileLines(folder.File("missing/Alpine.vxl"), f.set, nullptr, nullptr, 1).ok);
    EXPECT_FALSE(WriteSetFileLines("/proc/Alpine.vxl", f.set, nullptr, nullptr, 1).ok);
}

// A set saved in its folder: a link at the set file's name that leads out of the folder is not written through.
TEST(SetFileWriter, SavingStaysInTheSetFolder)
{
    SetFixture f;
    MakeFullSet(f.set, f.lights, f.plates);
    // Both link directions are tried: a link at the set file's name that leads out of the folder,
    // and one that leads to a file inside it. `WrittenInside` checks which file received the
    // bytes.
    for (const LinkedSetFolder::Leads leads : {LinkedSetFolder::Leads::Out, LinkedSetFolder::Leads::In})
    {
        SCOPED_TRACE(LeadsName(leads));
        LinkedSetFolder set("Alpine.vxl", leads);
        const WriteResult written = WriteSetFileLines(set.Link(), f.set, &f.lights, &f.plates, 1);
        ASSERT_TRUE(written.ok) << written.message;
        EXPECT_TRUE(set.WrittenInside());
    }
}

TEST(SetFileWriter, ACommaDecimalLocaleWritesTheSameBytes)
{
    // A comma-decimal locale is switched on for the length of this test. The test is skipped when
    // the system has no such locale.
    CommaDecimalLocale locale;
    if (!locale.Ready())
        GTEST_SKIP() << "no comma-decimal locale: " << locale.Why();
    SetFixture f;
    MakeFullSet(f.set, f.lights, f.plates);
    // The bytes must match the same golden file as in the default locale, so the numbers keep a
    // decimal point whatever the locale is.
    EXPECT_EQ(Bytes(f.set, &f.lights, &f.plates, 1), Golden("full.vxl"));
}

}  // namespace
