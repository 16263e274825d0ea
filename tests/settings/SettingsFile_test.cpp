/*
 * Tests the reading and writing of the program's settings file, which holds collection folders, a
 * plug-in folder, app settings per image kind and skin colours. Whole-file tests go through
 * SaveSettingsFile and LoadSettingsFile on a temporary folder and compare with a golden file.
 * Tests of single lines call ReadSettingsLines and WriteSettingsLines directly, with no file
 * involved. They cover clamping, truncation and saturation of numbers, how keys are matched, how
 * colours are parsed, which size lines are left out, the file size bound, ISO-8859-1 input, failed
 * writes that keep the old file, and a comma-decimal locale.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "settings/SettingsFile.h"
#include "document/SetFileTestSupport.h"
#include "support/TestSupport.h"

namespace {

// App defaults plus skin colour defaults, with empty folder fields for each test to fill.
SettingsValues DefaultValues()
{
    SettingsValues values;
    values.settings = DefaultAppSettings();
    SetSkinColourDefaults(values.colours);
    return values;
}

// Prints all four channels, alpha included, so comparisons catch alpha as well and failures show
// readable numbers.
std::string ColourText(const wxColour& colour)
{
    return std::to_string(colour.Red()) + "," + std::to_string(colour.Green()) + "," +
           std::to_string(colour.Blue()) + "," + std::to_string(colour.Alpha());
}

// The file a fresh installation writes for one collection folder and no plug-in folder.
TEST(SettingsFile, DefaultsWriteTheGoldenFile)
{
    SettingsValues values = DefaultValues();
    values.collectionFolders = {"C:\\Sets"};

    TempFolder folder;
    const wxString path = SettingsFilePath(folder.Path());
    // The settings file is always named tS.ini inside the folder that is given.
    EXPECT_EQ(path, folder.Path() + "/tS.ini");
    ASSERT_TRUE(SaveSettingsFile(path, values).ok);
    EXPECT_EQ(ReadFileBytes(path), ReadFileBytes(SourceTestFile("settings/golden/tS_defaults.ini")));
}

TEST(SettingsFile, TheGoldenFileReadsBackAsTheDefaults)
{
    // Values start zeroed, and the folder list left over from before must be replaced by the
    // file's folders.
    SettingsValues values;  // all zero, as before start-up gives the defaults
    values.collectionFolders = {"left over"};
    ASSERT_TRUE(LoadSettingsFile(SourceTestFile("settings/golden/tS_defaults.ini"), values));

    SettingsValues expected = DefaultValues();
    EXPECT_EQ(values.collectionFolders, std::vector<wxString>{"C:\\Sets"});
    EXPECT_EQ(values.currentCollectionFolder, "C:\\Sets");
    EXPECT_EQ(values.pluginFolder, "");
    EXPECT_TRUE(values.settings.Bstart);
    EXPECT_EQ(values.settings.LasSun, 1);
    EXPECT_DOUBLE_EQ(values.settings.Igamma, 2.2);
    EXPECT_DOUBLE_EQ(values.settings.kinds[IMAGE_KIND_ICON].SunMax, 1.0);
    EXPECT_EQ(values.settings.kinds[IMAGE_KIND_BACKGROUND].ToneTMO, 4);
    EXPECT_DOUBLE_EQ(values.settings.kinds[IMAGE_KIND_BACKGROUND].ToneGVal, 2.2);
    // Walks the skin colour table through member pointers, so every colour key is checked without
    // naming each one.
    for (const SkinColourEntry& entry : kSkinColourEntries)
        EXPECT_EQ(ColourText(values.colours.*entry.member), ColourText(expected.colours.*entry.member)) << entry.key;
}

// One reader case: its name, which also names the test, the lines to read, and the checks on the
// result.
struct ReadCase
{
    const char* name;
    std::vector<wxString> lines;
    std::function<void(const SettingsValues&)> check;
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

class SettingsReader : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(SettingsReader, ReadsTheLines)
{
    // Defaults plus "before" folders, so each case can see what the reader replaces and what it
    // keeps.
    SettingsValues values = DefaultValues();
    values.collectionFolders = {"before"};
    values.currentCollectionFolder = "before";
    ReadSettingsLines(GetParam().lines, values);
    GetParam().check(values);
}

const AppSettingsBlock kDefaults = DefaultAppSettings();

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsReader,
    ::testing::Values(
        ReadCase{"LasSunAboveOneIsOne", {"LasSun = 5"}, [](const SettingsValues& v) { EXPECT_EQ(v.settings.LasSun, 1); }},
        ReadCase{"LasSunBelowZeroIsZero",
                 {"LasSun = -3"},
                 [](const SettingsValues& v) { EXPECT_EQ(v.settings.LasSun, 0); }},
        ReadCase{"BstartTruncatesToZero",
                 {"Bstart = 0.5"},
                 [](const SettingsValues& v) { EXPECT_FALSE(v.settings.Bstart); }},
        ReadCase{"IntegersTruncate",
                 {"ICSizX = 99.9"},
                 [](const SettingsValues& v) { EXPECT_EQ(v.settings.kinds[IMAGE_KIND_ICON].SizX, 99); }},
        ReadCase{"HugeIntegersSaturate",
                 {"ICSizX = 1e99", "BGSizX = -1e99", "EVSizX = nan"},
                 [](const SettingsValues& v) {
                     // Numbers too large for an int saturate to INT_MAX or INT_MIN, and nan reads
                     // as 0.
                     EXPECT_EQ(v.settings.kinds[IMAGE_KIND_ICON].SizX, INT_MAX);
                     EXPECT_EQ(v.settings.kinds[IMAGE_KIND_BACKGROUND].SizX, INT_MIN);
                     EXPECT_EQ(v.settings.kinds[IMAGE_KIND_ENVIRONMENT].SizX, 0);
                 }},
        ReadCase{"EnvironmentBlur",
                 {"EVBlur = 12.5"},
                 [](const SettingsValues& v) { EXPECT_DOUBLE_EQ(v.settings.kinds[IMAGE_KIND_ENVIRONMENT].Blur, 12.5); }},
        ReadCase{"KeysTheWriterLeavesOutStillRead",
                 {"RFToneTMO = 7", "ICProjFrom = 2", "BGProjTo = 3", "EVFilter = 1", "RFTone2Val = 0.25"},
                 [](const SettingsValues& v) {
                     EXPECT_EQ(v.settings.kinds[IMAGE_KIND_REFLECTION].ToneTMO, 7);
                     EXPECT_EQ(v.settings.kinds[IMAGE_KIND_ICON].ProjFrom, 2);
                     EXPECT_EQ(v.settings.kinds[IMAGE_KIND_BACKGROUND].ProjTo, 3);
                     EXPECT_EQ(v.settings.kinds[IMAGE_KIND_ENVIRONMENT].Filter, 1);
                     EXPECT_DOUBLE_EQ(v.settings.kinds[IMAGE_KIND_REFLECTION].Tone2Val, 0.25);
                 }},
        ReadCase{"TextThatIsNoNumberReadsAsZero",
                 {"Igamma = bright", "BGToneTMO ="},
                 [](const SettingsValues& v) {
                     EXPECT_EQ(v.settings.Igamma, 0.0);
                     EXPECT_EQ(v.settings.kinds[IMAGE_KIND_BACKGROUND].ToneTMO, 0);
                 }},
        ReadCase{"MissingKeysKeepTheirDefaults",
                 {"Igamma = 1.8"},
                 [](const SettingsValues& v) {
                     EXPECT_EQ(v.settings.LasSun, kDefaults.LasSun);
                     // The environment record's default SizX is -9 and its default Blur is 30.
                     EXPECT_EQ(v.settings.kinds[IMAGE_KIND_ENVIRONMENT].SizX, -9);
                     EXPECT_DOUBLE_EQ(v.settings.kinds[IMAGE_KIND_ENVIRONMENT].Blur, 30.0);
                     EXPECT_EQ(Utf8(v.pluginFolder), "");
                 }},
        ReadCase{"NoVexaDirEmptiesTheListAndKeepsTheCurrentCollection",
                 {"LasSun = 1"},
                 [](const SettingsValues& v) {
                     // A file without VexaDir lines empties the folder list but leaves the current
                     // collection as it was.
                     EXPECT_TRUE(v.collectionFolders.empty());
                     EXPECT_EQ(Utf8(v.currentCollectionFolder), "before");
                 }},
        ReadCase{"TheFirstVexaDirIsTheCurrentCollection",
                 {"VexaDir = /sets/one", "VexaDir = /sets/two"},
                 [](const SettingsValues& v) {
                     EXPECT_EQ(v.collectionFolders, (std::vector<wxString>{"/sets/one", "/sets/two"}));
                     EXPECT_EQ(Utf8(v.currentCollectionFolder), "/sets/one");
                 }},
        ReadCase{"APathWithAnEqualsSignSurvives",
                 {"VexaDir = /sets/a=b", "plugDir = /opt/x = y"},
                 [](const SettingsValues& v) {
                     // Only the first " = " splits key from value, so later equals signs stay in
                     // the path.
                     EXPECT_EQ(Utf8(v.collectionFolders.at(0)), "/sets/a=b");
                     EXPECT_EQ(Utf8(v.pluginFolder), "/opt/x = y");
                 }},
        ReadCase{"APathHoldingAKeyNameSetsNothingElse",
                 {"VexaDir = /home/Cbg = 1,2,3", "plugDir = /opt/LasSun = 0"},
                 [](const SettingsValues& v) {
                     EXPECT_EQ(Utf8(v.collectionFolders.at(0)), "/home/Cbg = 1,2,3");
                     EXPECT_EQ(Utf8(v.pluginFolder), "/opt/LasSun = 0");
                     // Cbg and LasSun keep their defaults, because text inside a path value is
                     // never read as another key.
                     EXPECT_EQ(v.colours.Cbg.Red(), 62);
                     EXPECT_EQ(v.settings.LasSun, 1);
                 }},
        ReadCase{"AValueWithoutTheBlankKeepsItsFirstCharacter",
                 {"VexaDir =C:\\Sets"},
                 [](const SettingsValues& v) { EXPECT_EQ(Utf8(v.collectionFolders.at(0)), "C:\\Sets"); }},
        ReadCase{"AnEmptyPluginLineWithoutItsBlankIsEmpty",
                 {"plugDir = /opt", "plugDir ="},
                 [](const SettingsValues& v) { EXPECT_EQ(Utf8(v.pluginFolder), ""); }},
        ReadCase{"KeysOnlyCountAtTheStartOfALine",
                 {"  LasSun\t=  0", "# Bstart = 0", "IgammaX = 5", "Igamma 1.5"},
                 [](const SettingsValues& v) {
                     // Blanks before the key and a tab before "=" are still accepted. A line
                     // starting with "#", a longer key, or a line without "=" is ignored.
                     EXPECT_EQ(v.settings.LasSun, 0);
                     EXPECT_TRUE(v.settings.Bstart);
                     EXPECT_DOUBLE_EQ(v.settings.Igamma, 2.2);
                 }},
        ReadCase{"Colours",
                 {"Cbg = 62", "Cfg = 10,20", "Cbut = 300,-1,7.9", "COk=1,2,3", "CE2fg = ,,"},
                 [](const SettingsValues& v) {
                     // Each component is truncated and saturated like an integer, then only its
                     // low eight bits are kept: 300 gives 44, -1 gives 255 and 7.9 gives 7.
                     // Missing components repeat the last one given, empty ones read as 0, and
                     // alpha is always 255 here.
                     EXPECT_EQ(ColourText(v.colours.Cbg), "62,62,62,255");
                     EXPECT_EQ(ColourText(v.colours.Cfg), "10,20,20,255");
                     EXPECT_EQ(ColourText(v.colours.Cbut), "44,255,7,255");
                     EXPECT_EQ(ColourText(v.colours.COk), "1,2,3,255");
                     EXPECT_EQ(ColourText(v.colours.CE2fg), "0,0,0,255");
                 }}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// Each record key reaches its own field of its own record and nothing else.
TEST(SettingsFile, EveryRecordKeySetsItsField)
{
    // The order of the prefixes follows the ImageKind indices: icon, background, environment,
    // reflection.
    const char* const prefixes[] = {"IC", "BG", "EV", "RF"};
    const struct
    {
        const char* name;
        // Every field is read as a double, so integer and floating fields fit in one table.
        std::function<double(const ImageKindSettings&)> field;
    } fields[] = {
        {"Format", [](const ImageKindSettings& k) { return k.Format; }},
        {"SizX", [](const ImageKindSettings& k) { return k.SizX; }},
        {"SizY", [](const ImageKindSettings& k) { return k.SizY; }},
        {"ToneTMO", [](const ImageKindSettings& k) { return k.ToneTMO; }},
        {"Tone1Val", [](const ImageKindSettings& k) { return k.Tone1Val; }},
        {"Tone2Val", [](const ImageKindSettings& k) { return k.Tone2Val; }},
        {"ToneGVal", [](const ImageKindSettings& k) { return k.ToneGVal; }},
        {"Filter", [](const ImageKindSettings& k) { return k.Filter; }},
        {"ProjFrom", [](const ImageKindSettings& k) { return k.ProjFrom; }},
        {"ProjTo", [](const ImageKindSettings& k) { return k.ProjTo; }},
        {"Blur", [](const ImageKindSettings& k) { return k.Blur; }},
    };
    for (int kind = 0; kind < IMAGE_KIND_COUNT; ++kind)
        for (const auto& field : fields)
        {
            const std::string key = std::string(prefixes[kind]) + field.name;
            // Default-constructed values are all zero, so 77 may appear only in the targeted
            // field.
            SettingsValues values;
            ReadSettingsLines({wxString(key + " = 77")}, values);
            for (int other = 0; other < IMAGE_KIND_COUNT; ++other)
                for (const auto& check : fields)
                {
                    const bool target = other == kind && check.name == field.name;
                    EXPECT_EQ(check.field(values.settings.kinds[other]), target ? 77.0 : 0.0)
                        << key << " and " << prefixes[other] << check.name;
                }
        }
}

TEST(SettingsFile, ParseColourTakesTheWholeLine)
{
    EXPECT_EQ(ColourText(ParseColour("Cinputsel = 240,170,30")), "240,170,30,255");
    // When there is no "=", the whole line is the value. The third case shows the same bit rule as
    // the reader: INT_MAX gives 255 and INT_MIN gives 0.
    EXPECT_EQ(ColourText(ParseColour("5,6,7")), "5,6,7,255") << "a line without \"=\" is all value";
    EXPECT_EQ(ColourText(ParseColour("Cbg = 1e99,-1e99,nan")), "255,0,0,255");
}

TEST(SettingsFile, ReportsSunMaxOnlyWhenTheFileHasIt)
{
    SettingsValues values = DefaultValues();
    // The result holds SunMax only when a line gives it, and the value is also stored in the icon
    // record.
    EXPECT_FALSE(ReadSettingsLines({"LasSun = 1"}, values).has_value());
    const std::optional<double> sunMax = ReadSettingsLines({"SunMax = 2.5"}, values);
    ASSERT_TRUE(sunMax.has_value());
    EXPECT_DOUBLE_EQ(*sunMax, 2.5);
    EXPECT_DOUBLE_EQ(values.settings.kinds[IMAGE_KIND_ICON].SunMax, 2.5);
}

// Which size lines the writer gives for one record; the rest of the file stays at the defaults.
struct SizeCase
{
    ImageKind kind;
    int sizX, sizY;
    std::vector<wxString> expected;
};

// Keeps only the lines that contain SizX or SizY, so each case compares just the size output.
std::vector<wxString> SizeLines(const std::vector<wxString>& lines)
{
    std::vector<wxString> sizes;
    for (const wxString& line : lines)
        if (line.Contains("SizX") || line.Contains("SizY"))
            sizes.push_back(line);
    return sizes;
}

TEST(SettingsFile, WritesSizesUnlessTheyAreTheDefault)
{
    // A record at its default size writes nothing. Otherwise a SizX of 0 or less is written alone,
    // and a positive SizX is written with SizY, where a SizY of 0 or less is written as SizX: 300
    // x 0 gives two lines of 300.
    const SizeCase cases[] = {
        {IMAGE_KIND_ICON, 128, 128, {}},
        {IMAGE_KIND_ICON, 256, 128, {"ICSizX = 256", "ICSizY = 128"}},
        {IMAGE_KIND_ICON, 128, 64, {"ICSizX = 128", "ICSizY = 64"}},
        {IMAGE_KIND_ICON, 256, 256, {"ICSizX = 256", "ICSizY = 256"}},
        {IMAGE_KIND_ICON, 300, 0, {"ICSizX = 300", "ICSizY = 300"}},
        {IMAGE_KIND_ICON, 0, 128, {"ICSizX = 0"}},
        {IMAGE_KIND_ICON, -3, 5, {"ICSizX = -3"}},
        {IMAGE_KIND_BACKGROUND, 0, 0, {}},
        {IMAGE_KIND_BACKGROUND, -2, 0, {"BGSizX = -2"}},
        {IMAGE_KIND_BACKGROUND, 1000, 0, {"BGSizX = 1000", "BGSizY = 1000"}},
        {IMAGE_KIND_BACKGROUND, 1000, 500, {"BGSizX = 1000", "BGSizY = 500"}},
        {IMAGE_KIND_ENVIRONMENT, -9, 0, {}},
        {IMAGE_KIND_ENVIRONMENT, 0, 0, {"EVSizX = 0"}},
        {IMAGE_KIND_ENVIRONMENT, -10, 0, {"EVSizX = -10"}},
        {IMAGE_KIND_ENVIRONMENT, 640, 320, {"EVSizX = 640", "EVSizY = 320"}},
        {IMAGE_KIND_REFLECTION, -1, -1, {}},
        {IMAGE_KIND_REFLECTION, -4, -1, {"RFSizX = -4"}},
        {IMAGE_KIND_REFLECTION, 512, -1, {"RFSizX = 512", "RFSizY = 512"}},
    };
    for (const SizeCase& c : cases)
    {
        SettingsValues values = DefaultValues();
        values.settings.kinds[c.kind].SizX = c.sizX;
        values.settings.kinds[c.kind].SizY = c.sizY;
        const std::vector<wxString> lines = WriteSettingsLines(values);
        EXPECT_EQ(SizeLines(lines), c.expected) << "kind " << c.kind << " size " << c.sizX << " x " << c.sizY;

        // Reading the file back gives the size again, or the kind's default size when none was written.
        SettingsValues back = DefaultValues();
        ReadSettingsLines(lines, back);
        const ImageKindSettings& read = back.settings.kinds[c.kind];
        if (c.expected.empty())
        {
            EXPECT_EQ(read.SizX, kDefaults.kinds[c.kind].SizX);
        }
        else
        {
            EXPECT_EQ(read.SizX, c.sizX);
            if (c.sizX > 0)
            {
                // A positive SizX reads back with its SizY, or with SizX itself when the written
                // SizY was 0 or less.
                EXPECT_EQ(read.SizY, c.sizY > 0 ? c.sizY : c.sizX);
            }
        }
    }
}

TEST(SettingsFile, EveryWrittenValueReadsBack)
{
    SettingsValues values = DefaultValues();
    // The folder list includes a non-ASCII UTF-8 path and one with "=", to check encoding and key
    // splitting.
    values.collectionFolders = {"/sets/one", wxString::FromUTF8("/sets/B\xc3\xbc" "cher"), "/a=b"};
    values.currentCollectionFolder = values.collectionFolders[0];
    values.pluginFolder = "/opt/plug ins";
    values.settings.Bstart = false;
    values.settings.LasSun = 0;
    values.settings.Igamma = 1.8;
    for (int kind = 0; kind < IMAGE_KIND_COUNT; ++kind)
        values.settings.kinds[kind].Format = kind + 1;
    values.settings.kinds[IMAGE_KIND_ICON].SunMax = 3.25;
    ImageKindSettings& background = values.settings.kinds[IMAGE_KIND_BACKGROUND];
    background.ToneTMO = 7;
    background.Tone1Val = 1.123456789;
    background.Tone2Val = -0.5;
    background.ToneGVal = 1.0 / 3.0;
    values.settings.kinds[IMAGE_KIND_ICON].SizX = 200;
    values.settings.kinds[IMAGE_KIND_ICON].SizY = 100;
    background.SizX = 2048;
    background.SizY = 1024;
    values.settings.kinds[IMAGE_KIND_ENVIRONMENT].SizX = -6;
    values.settings.kinds[IMAGE_KIND_REFLECTION].SizX = -8;
    // The component steps by 11 so each colour entry gets a different colour, which makes swapped
    // keys show up.
    int component = 0;
    for (const SkinColourEntry& entry : kSkinColourEntries)
    {
        values.colours.*entry.member = wxColour(component, 255 - component, component * 2);
        component += 11;
    }

    TempFolder folder;
    const wxString path = SettingsFilePath(folder.Path());
    ASSERT_TRUE(SaveSettingsFile(path, values).ok);
    SettingsValues back = DefaultValues();
    std::optional<double> sunMax;
    // SunMax is read back through the optional output, because the icon record alone would not
    // show whether the file held it.
    ASSERT_TRUE(LoadSettingsFile(path, back, &sunMax));

    EXPECT_EQ(back.collectionFolders, values.collectionFolders);
    EXPECT_EQ(back.currentCollectionFolder, values.collectionFolders[0]);
    EXPECT_EQ(back.pluginFolder, values.pluginFolder);
    EXPECT_EQ(back.settings.Bstart, false);
    EXPECT_EQ(back.settings.LasSun, 0);
    EXPECT_DOUBLE_EQ(back.settings.Igamma, 1.8);
    ASSERT_TRUE(sunMax.has_value());
    EXPECT_DOUBLE_EQ(*sunMax, 3.25);
    for (int kind = 0; kind < IMAGE_KIND_COUNT; ++kind)
    {
        EXPECT_EQ(back.settings.kinds[kind].Format, kind + 1);
        EXPECT_EQ(back.settings.kinds[kind].SizX, values.settings.kinds[kind].SizX);
    }
    EXPECT_EQ(back.settings.kinds[IMAGE_KIND_ICON].SizY, 100);
    EXPECT_EQ(back.settings.kinds[IMAGE_KIND_BACKGROUND].SizY, 1024);
    const ImageKindSettings& backBackground = back.settings.kinds[IMAGE_KIND_BACKGROUND];
    EXPECT_EQ(backBackground.ToneTMO, 7);
    // These values have more digits than are written out. The 5e-7 tolerance allows half a unit of
    // rounding in the sixth decimal.
    EXPECT_NEAR(backBackground.Tone1Val, background.Tone1Val, 5e-7);
    EXPECT_DOUBLE_EQ(backBackground.Tone2Val, -0.5);
    EXPECT_NEAR(backBackground.ToneGVal, background.ToneGVal, 5e-7);
    for (const SkinColourEntry& entry : kSkinColourEntries)
        EXPECT_EQ(ColourText(back.colours.*entry.member), ColourText(values.colours.*entry.member)) << entry.key;
}

TEST(SettingsFile, NoFileLeavesEverythingAlone)
{
    TempFolder folder;
    SettingsValues values = DefaultValues();
    values.collectionFolders = {"chosen in the first-run dialog"};
    // With no file, LoadSettingsFile returns false and the folders chosen before stay untouched.
    EXPECT_FALSE(LoadSettingsFile(SettingsFilePath(folder.Path()), values));
    EXPECT_EQ(values.collectionFolders.size(), 1u);
}

// A file past the bound is not read at all and stays as it is; one at the bound is read whole.
TEST(SettingsFile, AFileLargerThanTheBoundIsRefusedAndLeftAlone)
{
    TempFolder folder;
    const wxString path = SettingsFilePath(folder.Path());
    const std::string head = "VexaDir = /from the file\r\n";
    for (const long long size : {kMaxSettingsFileBytes, kMaxSettingsFileBytes + 1})
    {
        // The file is one VexaDir line padded with '#' up to the exact size being tested.
        const std::string bytes = head + std::string(static_cast<size_t>(size) - head.size(), '#');
        WriteFileBytes(path, bytes);
        SettingsValues values = DefaultValues();
        values.collectionFolders = {"/defaults"};
        wxString refusal;
        const bool read = LoadSettingsFile(path, values, nullptr, &refusal);
        if (size == kMaxSettingsFileBytes)
        {
            EXPECT_TRUE(read);
            EXPECT_TRUE(refusal.empty());
            ASSERT_EQ(values.collectionFolders.size(), 1u);
            EXPECT_EQ(values.collectionFolders[0], "/from the file");
            continue;
        }
        EXPECT_FALSE(read);
        EXPECT_TRUE(refusal.Contains(path)) << refusal;
        // The refusal names the file and the bound, so the user can find the file and see why it
        // was skipped.
        EXPECT_TRUE(refusal.Contains("1 MiB")) << refusal;
        ASSERT_EQ(values.collectionFolders.size(), 1u);
        EXPECT_EQ(values.collectionFolders[0], "/defaults");
        EXPECT_EQ(ReadFileBytes(path), bytes);
    }
}

TEST(SettingsFile, AnIso88591FileKeepsItsAccents)
{
    TempFolder folder;
    const wxString path = SettingsFilePath(folder.Path());
    WriteFileBytes(path, "VexaDir = /sets/B\xfc" "cher\r\nplugDir = /opt/caf\xe9\r\n");
    SettingsValues values = DefaultValues();
    ASSERT_TRUE(LoadSettingsFile(path, values));
    ASSERT_EQ(values.collectionFolders.size(), 1u);
    EXPECT_EQ(Utf8(values.collectionFolders[0]), "/sets/B\xc3\xbc" "cher");
    EXPECT_EQ(Utf8(values.pluginFolder), "/opt/caf\xc3\xa9");
}

TEST(SettingsFile, AFailedWriteKeepsTheOldFileAndSaysSo)
{
    TempFolder folder;
    const wxString path = SettingsFilePath(folder.Path());
    WriteFileBytes(path, "VexaDir = /old\r\n");
    SettingsValues values = DefaultValues();
    WriteResult result;
    {
        // While the limit is in scope, the write cannot grow past 16 bytes. It ends before the
        // file is read back.
        FileSizeLimit limit(16);
        result = SaveSettingsFile(path, values);
    }
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.message.empty());
    EXPECT_EQ(ReadFileBytes(path), "VexaDir = /old\r\n");

    // A program folder that is a file, not a folder, cannot take the settings either.
    const wxString notAFolder = folder.File("plain");
    WriteFileBytes(notAFolder, "x");
    EXPECT_FALSE(SaveSettingsFile(SettingsFilePath(notAFolder), values).ok);
    EXPECT_EQ(ReadFileBytes(notAFolder), "x");
}

TEST(SettingsFile, TheGlobalsGoToTheProgramFolder)
{
    const SettingsValues saved = CurrentSettingsValues();
    SetSettingsDefaults();
    CollectionFolders = {"C:\\Sets"};
    PluginFolder.clear();
    SetSkinColourDefaults(g_skinColours);

    TempFolder folder;
    const WriteResult result = SaveSettings(folder.Path());
    // The globals are restored before the assertion, so a failed save still leaves them as they
    // were for later tests.
    StoreSettingsValues(saved);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(ReadFileBytes(folder.File("tS.ini")), ReadFileBytes(SourceTestFile("settings/golden/tS_defaults.ini")));
}

// Whatever the user's locale, numbers go out and come in with a point.
TEST(SettingsFile, ACommaDecimalLocaleChangesNothing)
{
    CommaDecimalLocale locale;
    // Tests are skipped rather than failed when the system offers no comma-decimal locale.
    if (!locale.Ready())
        GTEST_SKIP() << "no comma-decimal locale: " << locale.Why();

    SettingsValues values = DefaultValues();
    values.collectionFolders = {"C:\\Sets"};
    // The written lines joined with CRLF must match the golden file byte for byte, with no commas
    // as decimal marks.
    EXPECT_EQ(CrlfTextBytes(WriteSettingsLines(values)),
              ReadFileBytes(SourceTestFile("settings/golden/tS_defaults.ini")));

    SettingsValues back;
    ReadSettingsLines({"Igamma = 1.75", "EVBlur = 12.5", "ICSizX = 99.9"}, back);
    EXPECT_DOUBLE_EQ(back.settings.Igamma, 1.75);
    EXPECT_DOUBLE_EQ(back.settings.kinds[IMAGE_KIND_ENVIRONMENT].Blur, 12.5);
    EXPECT_EQ(back.settings.kinds[IMAGE_KIND_ICON].SizX, 99);
}

}  // namespace
