#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>

#include "document/SetFileParsers.h"
#include "document/SetFileTestSupport.h"

namespace {

TEST(SetFileParsers, TextValues)
{
    const struct
    {
        const char* line;
        const char* value;
    } cases[] = {
        {"Name = \"Alpine\"", "Alpine"},
        {"Name = \"a\"b\"", "a"},                         // a third quote ends the value at the second
        {"Name =   plain text  ", "plain text  "},        // unquoted: leading blanks go, trailing ones stay
        {"Name = \"open to the end", "open to the end"},  // a quote without a partner
        {"\"Name\" = value", "value"},                    // a quote at the start counts as no quote
        {"no equals and no quote", "no equals and no quote"},
        {"   leading", "leading"},
        {"Name =\t tab", "\t tab"},  // only blanks are removed
        {"Name = \"\"", ""},
        {"Name = \"a = b\"", "a = b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8(ParseSetValue(c.line)), c.value) << c.line;
}

TEST(SetFileParsers, Numbers)
{
    const struct
    {
        const char* line;
        double value;
        bool found;
    } cases[] = {
        {"EVu = 0.250000", 0.25, true},
        {"EVu = 12.5px", 12.5, true},  // a unit after the digits is ignored
        {"EVu = -1e3", -1000.0, true},
        {"EVu = 0,5", 0.0, true},    // a decimal comma ends the number
        {"EVu = 2,75", 2.0, true},
        {"GEOlat = 48.1372000000000000", 48.1372, true},
        {"EVu=\t 3", 3.0, true},
        {"EVu = \"7\"", 0.0, false},  // a quote before the digits: no number
        {"EVu = abc", 0.0, false},
        {"EVu =", 0.0, false},
        {"4.5", 4.5, true},  // no "=": the whole line
        {"GEOlat = nan", 0.0, false},
        {"EVu = 1e999", 0.0, false},
    };
    for (const auto& c : cases)
    {
        bool found = !c.found;
        EXPECT_EQ(ParseSetDouble(c.line, &found), c.value) << c.line;
        EXPECT_EQ(found, c.found) << c.line;
        EXPECT_EQ(ParseDoubleValue(c.line), c.value) << c.line;
    }
}

// A value with no number leaves the field as it was; one too large for the field saturates.
TEST(SetFileParsers, StoringNumbersIntoFields)
{
    double number = 7.0;
    int integer = 7;
    EXPECT_FALSE(ReadSetNumber("GEOlat = north", number));
    EXPECT_FALSE(ReadSetNumber("EVu =", number));
    EXPECT_FALSE(ReadSetNumber("BGmap = x", integer));
    EXPECT_FALSE(ReadSetNumber("North = ?", number));
    EXPECT_EQ(number, 7.0);
    EXPECT_EQ(integer, 7);

    EXPECT_TRUE(ReadSetNumber("BGmap = 2.9", integer));
    EXPECT_EQ(integer, 2);
    EXPECT_TRUE(ReadSetNumber("PLATEwidth = -5.9", integer));
    EXPECT_EQ(integer, -5);
    EXPECT_TRUE(ReadSetNumber("BGheight = 1e99", integer));
    EXPECT_EQ(integer, INT_MAX);
    EXPECT_TRUE(ReadSetNumber("BGheight = -1e300", integer));
    EXPECT_EQ(integer, INT_MIN);

    // A value no double holds is no number: it never reaches the set, nor the file it is saved to.
    for (const char* line : {"BGheight = nan", "BGheight = -1e999", "BGheight = inf"})
    {
        integer = 7;
        EXPECT_FALSE(ReadSetNumber(line, integer)) << line;
        EXPECT_EQ(integer, 7) << line;
    }
    number = 7.0;
    EXPECT_FALSE(ReadSetNumber("GEOlat = nan", number));
    EXPECT_EQ(number, 7.0);

    // Every number to the digit written: a Ground of 123456789.123 is no 123456792.
    EXPECT_TRUE(ReadSetNumber("Height = 123456789.123000", number));
    EXPECT_EQ(number, 123456789.123);
    EXPECT_TRUE(ReadSetNumber("EVu = 0.1234567", number));
    EXPECT_EQ(number, 0.1234567);
    EXPECT_TRUE(ReadSetNumber("GEOlat = 0.1", number));
    EXPECT_EQ(number, 0.1);
}

TEST(SetFileParsers, Colours)
{
    const struct
    {
        const char* line;
        ColourTriple expected;
    } cases[] = {
        {"SUNcolor = 255,128,0", {255, 128, 0}},
        {"SUNcolor = 7", {7, 7, 7}},
        {"LIGHTcolor = 10,20", {10, 20, 20}},
        {"LIGHTcolor = 300,-2,1.9", {300, -2, 1}},  // no range check
        {"LIGHTcolor = 1e99,-1e99,2", {INT_MAX, INT_MIN, 2}},
        {"LIGHTcolor = x,5,", {-1, 5, -3}},  // pieces without a number keep the target's value
        {"LIGHTcolor =", {-1, -2, -3}},
    };
    for (const auto& c : cases)
    {
        ColourTriple colour{-1, -2, -3};
        ParseColourValue(colour, c.line);
        EXPECT_EQ(colour.red, c.expected.red) << c.line;
        EXPECT_EQ(colour.green, c.expected.green) << c.line;
        EXPECT_EQ(colour.blue, c.expected.blue) << c.line;
    }
}

TEST(SetFileParsers, DatesAndTimes)
{
    const struct
    {
        const char* line;
        int first, second, third;
    } cases[] = {
        {"Date = \"2014:05:03\"", 2014, 5, 3},
        {"Time = \"17:05:00\"", 17, 5, 0},
        {"Date = \"2014\"", -1, -2, -3},  // no colon: nothing is set
        {"Time = \"17:05\"", 17, -2, -3},  // the second split fails: the hour only
        {"Date = \":05:03\"", -1, -2, -3},  // a colon first is no split
        {"Date = \"2014::03\"", 2014, -2, -3},
        {"Date = \"2014:xx:03\"", 2014, -2, 3},  // a piece without a number keeps its field
        {"Date = 1999:12:31", 1999, 12, 31},
        {"Date = \"99999999999:1:2\"", INT_MAX, 1, 2},
    };
    for (const auto& c : cases)
    {
        int first = -1, second = -2, third = -3;
        ParseDateTimeValue(c.line, first, second, third);
        EXPECT_EQ(first, c.first) << c.line;
        EXPECT_EQ(second, c.second) << c.line;
        EXPECT_EQ(third, c.third) << c.line;
    }
}

}  // namespace
