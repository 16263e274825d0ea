// Degrees against degrees, minutes and seconds; the readouts; the kml placemarks; the GPS tags.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "geo/GeoCore.h"
#include "geo/GpsScan.h"
#include "imaging/ImageFile.h"
#include "platform/CNumbers.h"
#include "platform/TextFileLines.h"
#include "support/CommaDecimalLocale.h"
#include "support/TestSupport.h"

namespace {

void ExpectDmsTable()
{
    struct Case
    {
        double value;
        double deg, min, sec;
        double back;
        const char* readout;
    };
    const Case cases[] = {
        {47.376888, 47, 22, 36.797791, 47.37688827527778, "la  47.376888"},
        {-122.419416, -122, 25, 9.906006, -122.419418335, "la -122.419416"},
        {-0.5, -0.0, 30, 0, -0.5, "la  -0.500000"},
        {0.5, 0, 30, 0, 0.5, "la   0.500000"},
    };
    for (const Case& c : cases)
    {
        const Dms dms = DecimalToDms(c.value);
        EXPECT_EQ(dms.deg, c.deg) << c.value;
        EXPECT_EQ(std::signbit(dms.deg), std::signbit(c.deg)) << c.value;
        EXPECT_EQ(dms.min, c.min) << c.value;
        EXPECT_NEAR(dms.sec, c.sec, 5e-7) << c.value;
        // Through the fields' text, as the dialog does it.
        const Dms shown{DegreeFieldValue(FormatCFixed(dms.deg)), DegreeFieldValue(FormatCFixed(dms.min)),
                        DegreeFieldValue(FormatCFixed(dms.sec))};
        EXPECT_NEAR(DmsToDecimal(shown), c.back, 1e-9) << c.value;
        EXPECT_EQ(LatitudeReadout(c.value), c.readout);
    }
    EXPECT_EQ(FormatCFixed(DecimalToDms(-0.5).deg), "-0.000000");
    EXPECT_EQ(LongitudeReadout(8.25), "lo   8.250000");
}

}  // namespace

TEST(GeoCore, DegreesMinutesSecondsAndBack)
{
    ExpectDmsTable();
}

TEST(GeoCore, DegreesMinutesSecondsUnderACommaLocale)
{
    CommaDecimalLocale comma;
    ASSERT_TRUE(comma.Ready()) << comma.Why();
    ExpectDmsTable();
}

TEST(GeoCore, TypedDegreesCarryTheSignOfTheDegreesAlone)
{
    struct Case
    {
        const char *deg, *min, *sec;
        double value;
    };
    const Case cases[] = {
        {"0", "30", "0", 0.5}, {"-0", "30", "0", -0.5}, {"-1", "30", "0", -1.5}, {"12", "", "x", 12.0},
        // No number a double holds counts as none.
        {"nan", "30", "0", 0.5}, {"1e999", "0", "0", 0.0}, {"inf", "0", "36", 0.01},
    };
    for (const Case& c : cases)
    {
        const Dms dms{DegreeFieldValue(c.deg), DegreeFieldValue(c.min), DegreeFieldValue(c.sec)};
        EXPECT_DOUBLE_EQ(DmsToDecimal(dms), c.value) << c.deg << " " << c.min << " " << c.sec;
        EXPECT_TRUE(std::isfinite(DmsToDecimal(dms)));
    }
}

TEST(GeoCore, KmlPlacemarks)
{
    struct Case
    {
        const char* what;
        std::vector<wxString> lines;
        std::vector<Placemark> expected;
    };
    const wxString head = "<?xml version=\"1.0\"?><kml>";
    const Case cases[] = {
        {"elements, a comma decimal and one-character values",
         {head, "<Placemark>", "<name>A</name>", "<longitude>8,25</longitude>", "<latitude>5</latitude>",
          "</Placemark>"},
         {{"A", 5.0, 8.25}}},
        {"coordinates only, the tuple on the tag's line",
         {head, "<Placemark>", "<name>Mountain View</name>", "<coordinates>-122.08,37.42,0</coordinates>",
          "</Placemark>"},
         {{"Mountain View", 37.42, -122.08}}},
        {"coordinates only, the tuple on the next line; a second placemark starts afresh",
         {head, "<Placemark id=\"p1\">", "<name>First</name>", "<coordinates>", "  -122.08,37.42,0 1,2,3",
          "</coordinates>", "</Placemark>", "<Placemark>", "<coordinates>3,4</coordinates>", "</Placemark>"},
         {{"First", 37.42, -122.08}, {"", 4.0, 3.0}}},
        {"a name holding latitude changes no position",
         {head, "<Placemark >", "<name>latitude longitude</name>", "<longitude>7</longitude>",
          "<latitude>45</latitude>", "</Placemark>"},
         {{"latitude longitude", 45.0, 7.0}}},
        {"a name on the closing line is not read",
         {head, "<Placemark>", "<name>Earlier</name>", "<longitude>1</longitude>", "<name>Later</name></Placemark>"},
         {{"Earlier", 0.0, 1.0}}},
        {"no position: not listed; a tag that merely starts like Placemark opens nothing",
         {head, "<Placemark>", "<name>Nowhere</name>", "</Placemark>", "<PlacemarkStyle>", "<longitude>9</longitude>",
          "</Placemark>"},
         {}},
        {"numbers no double holds are 0",
         {head, "<Placemark>", "<name>N</name>", "<longitude>nan</longitude>", "<latitude>1e999</latitude>",
          "</Placemark>"},
         {{"N", 0.0, 0.0}}},
        {"a kml file on a single line gives nothing",
         {"<kml><Placemark><name>X</name><longitude>1</longitude></Placemark></kml>"},
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::vector<Placemark> found = ParseKml(c.lines);
        ASSERT_EQ(found.size(), c.expected.size());
        for (size_t i = 0; i < found.size(); ++i)
        {
            EXPECT_EQ(found[i].name, c.expected[i].name);
            EXPECT_DOUBLE_EQ(found[i].latitude, c.expected[i].latitude);
            EXPECT_DOUBLE_EQ(found[i].longitude, c.expected[i].longitude);
        }
    }
    EXPECT_EQ(ExtractTagText(""), "");
    EXPECT_EQ(ExtractTagText("<name></name>"), "");
    EXPECT_EQ(ParseKmlNumber("<longitude></longitude>"), 0.0);
}

TEST(GeoCore, KmlFileFromPykml)
{
    const wxString path =
        "/usr/share/doc/python3-pykml/examples/misc/hello_world/hello_world_1_simple_placemark.kml";
    std::vector<wxString> lines;
    ASSERT_TRUE(ReadTextFileLines(path, lines)) << "python3-pykml is installed by tools/setup.sh";
    const std::vector<Placemark> found = ParseKml(lines);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "Hello World!");
    EXPECT_DOUBLE_EQ(found[0].longitude, -91.35);
    EXPECT_DOUBLE_EQ(found[0].latitude, 0.0);
}

TEST(GeoCore, GpsTagsGiveSignedDegrees)
{
    struct Case
    {
        const char* what;
        std::vector<GpsTag> tags;
        Dms lat, lon;
        bool found;
    };
    const Dms kept{1, 2, 3};
    const Case cases[] = {
        {"north east",
         {{"GPSLatitude", "47:22:36.80"}, {"GPSLatitudeRef", "N"}, {"GPSLongitude", "8:32:0"}, {"GPSLongitudeRef", "E"}},
         {47, 22, 36.8},
         {8, 32, 0},
         true},
        {"south west, references before the values",
         {{"GPSLatitudeRef", "S"}, {"GPSLongitudeRef", "W"}, {"GPSLatitude", "0:30:0"}, {"GPSLongitude", "122:25:9"}},
         {-0.0, 30, 0},
         {-122, 25, 9},
         true},
        {"the references never feed the degrees",
         {{"GPSLatitude", "10:0:0"}, {"GPSLatitudeRef", "N:5:5"}, {"GPSLongitudeRefX", "3:3:3"}},
         {10, 0, 0},
         kept,
         true},
        {"plain text without separators", {{"GPSLatitude", "52,00000,50,00000,34,01180"}}, {52, 0, 0}, kept, true},
        {"no GPS", {{"GPSVersionID", "2.2.0.0"}}, kept, kept, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Dms lat = kept, lon = kept;
        EXPECT_EQ(GpsFromTags(c.tags, lat, lon), c.found);
        EXPECT_EQ(lat.deg, c.lat.deg);
        EXPECT_EQ(std::signbit(lat.deg), std::signbit(c.lat.deg));
        EXPECT_EQ(lat.min, c.lat.min);
        EXPECT_DOUBLE_EQ(lat.sec, c.lat.sec);
        EXPECT_EQ(lon.deg, c.lon.deg);
        EXPECT_EQ(lon.min, c.lon.min);
        EXPECT_DOUBLE_EQ(lon.sec, c.lon.sec);
    }
    Dms south{-0.0, 30, 0};
    EXPECT_DOUBLE_EQ(DmsToDecimal(south), -0.5);
}

TEST(GeoCore, GpsOfAPhotograph)
{
    InitImageLibrary();
    std::vector<GpsTag> tags;
    ASSERT_TRUE(ReadGpsTags("/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif/sample1.jpg", tags))
        << "golang-github-rwcarlsen-goexif-dev is installed by tools/setup.sh";
    Dms lat, lon;
    ASSERT_TRUE(GpsFromTags(tags, lat, lon));
    EXPECT_NEAR(DmsToDecimal(lat), 39.9155556, 1e-5);
    EXPECT_NEAR(DmsToDecimal(lon), 116.3908333, 1e-5);

    // A file the library does not recognise: no tags.
    TempFolder folder;
    WriteFileBytes(folder.File("notes.txt"), "not a picture");
    EXPECT_FALSE(ReadGpsTags(folder.File("notes.txt"), tags));
    EXPECT_TRUE(tags.empty());
}

TEST(GeoCore, WorldPickWriteBack)
{
    double degrees = 7.0;
    const float pick = static_cast<float>(47.376888 / 180.0);
    ASSERT_TRUE(PickToDegrees(pick, 180.0, degrees));
    EXPECT_EQ(degrees, static_cast<double>(pick) * 180.0);
    EXPECT_FALSE(PickToDegrees(std::numeric_limits<float>::quiet_NaN(), 180.0, degrees));
    EXPECT_FALSE(PickToDegrees(std::numeric_limits<float>::infinity(), 360.0, degrees));
    EXPECT_EQ(degrees, static_cast<double>(pick) * 180.0);
}
