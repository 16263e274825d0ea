#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "platform/CNumbers.h"
#include "support/CommaDecimalLocale.h"

namespace {

struct ParseCase
{
    const char* text;
    double value;
    bool ok;
};

class ParseCDoubleTest : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(ParseCDoubleTest, ReadsLikeStrtodInTheCLocale)
{
    const ParseCase& c = GetParam();
    bool ok = !c.ok;
    const double value = ParseCDouble(std::string_view(c.text), &ok);
    EXPECT_EQ(ok, c.ok) << c.text;
    EXPECT_DOUBLE_EQ(value, c.value) << c.text;

    // The set reader's form, over the characters of a line as they lie, reads the same.
    const wxString wide(c.text);
    bool wideOk = !c.ok;
    EXPECT_EQ(ParseCDouble(std::wstring_view(wide.wc_str(), wide.length()), &wideOk), value) << c.text;
    EXPECT_EQ(wideOk, c.ok) << c.text;
}

// A character past ASCII ends the number, as its UTF-8 bytes do, and a number longer than any short buffer
// reads whole.
TEST(ParseCDouble, WideTextEndsTheNumberAtTheFirstOtherCharacterAndReadsLongNumbersWhole)
{
    const auto wide = [](const wxString& text, bool& ok) {
        return ParseCDouble(std::wstring_view(text.wc_str(), text.length()), &ok);
    };
    bool ok = false;
    EXPECT_EQ(wide(wxString::FromUTF8("12.5\xC2\xB0 north"), ok), 12.5);
    EXPECT_TRUE(ok);
    EXPECT_EQ(wide(wxString::FromUTF8("\xEF\xBC\x91\xEF\xBC\x92"), ok), 0.0) << "full-width digits are no number";
    EXPECT_FALSE(ok);
    EXPECT_EQ(wide(wxString::FromUTF8("\xC2\xA0 5"), ok), 0.0) << "a no-break space is not white space here";
    EXPECT_FALSE(ok);

    const wxString longNumber = "0." + wxString('0', 300) + "1";
    EXPECT_EQ(wide(longNumber, ok), 1e-301);
    EXPECT_TRUE(ok);
    EXPECT_EQ(wide("1" + wxString('0', 400), ok), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(ok);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseCDoubleTest,
                         ::testing::Values(ParseCase{"0.250000", 0.25, true}, ParseCase{"  -1e3", -1000.0, true},
                                           ParseCase{"+2.5", 2.5, true}, ParseCase{"12.5mm", 12.5, true},
                                           ParseCase{"3,75", 3.0, true}, ParseCase{".5", 0.5, true},
                                           ParseCase{"", 0.0, false}, ParseCase{"abc", 0.0, false},
                                           ParseCase{"-", 0.0, false}, ParseCase{"--1", 0.0, false},
                                           ParseCase{"\t7", 7.0, true}, ParseCase{"1e-400", 0.0, true}));

TEST(ParseCDouble, OverflowGivesInfinityLikeStrtod)
{
    EXPECT_EQ(ParseCDouble(std::string_view("1e999")), std::numeric_limits<double>::infinity());
    EXPECT_EQ(ParseCDouble(std::string_view("-1e999")), -std::numeric_limits<double>::infinity());
}

TEST(FormatCFixed, MatchesPrintfFormats)
{
    EXPECT_EQ(FormatCFixed(0.25), "0.250000");
    EXPECT_EQ(FormatCFixed(-1.0 / 3.0, 16), "-0.3333333333333333");
    EXPECT_EQ(FormatCFixed(1e20, 0), "100000000000000000000");
    EXPECT_EQ(FormatCFixed(2.5, 0), "2");  // round half to even, as printf does
    EXPECT_EQ(FormatCInt(-12), "-12");
}

// The shortest text that reads back as the very same double: what a field shows so that storing it back
// changes nothing.
TEST(FormatCShortest, ReadsBackAsTheSameDouble)
{
    const struct
    {
        double value;
        const char* text;
    } cases[] = {{47.2691999999999979, "47.2692"}, {-122.4194, "-122.4194"}, {0.125, "0.125"},
                 {3.0, "3"},                       {-1.0 / 3.0, "-0.3333333333333333"}, {1e-7, "0.0000001"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(FormatCShortest(c.value), c.text);
        const std::optional<double> back = ReadFieldNumber(FormatCShortest(c.value));
        ASSERT_TRUE(back) << c.text;
        EXPECT_EQ(*back, c.value) << c.text;
    }
    EXPECT_EQ(FormatCShortest(std::numeric_limits<double>::infinity()), "inf");
}

// The form of a set file's numbers: "%f" where its six decimals give the number back, else the digits it needs.
TEST(FormatCNumber, IsPrintfsFormWhereItReadsBackElseTheDigitsNeeded)
{
    const struct
    {
        double value;
        const char* text;
    } cases[] = {{0.25, "0.250000"},
                 {-2.0, "-2.000000"},
                 {123456789.123, "123456789.123000"},
                 {0.1234567, "0.1234567"},
                 {-1.0 / 3.0, "-0.3333333333333333"},
                 {1e-7, "0.0000001"},
                 {1e20, "100000000000000000000.000000"},
                 {static_cast<double>(0.1f), "0.10000000149011612"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(FormatCNumber(c.value), c.text);
        EXPECT_EQ(ParseCDouble(FormatCNumber(c.value)), c.value) << c.text;
    }
}

// The user's locale must not reach the files: under a comma-decimal locale the same texts come out and read back.
TEST(CNumbers, IgnoreTheProcessLocale)
{
    CommaDecimalLocale locale;
    if (!locale.Ready())
        GTEST_SKIP() << locale.Why();
    EXPECT_EQ(FormatCFixed(12.5), "12.500000");
    EXPECT_EQ(FormatCFixed(-0.25, 16), "-0.2500000000000000");
    EXPECT_DOUBLE_EQ(ParseCDouble(std::string_view("12.5")), 12.5);
    EXPECT_EQ(ReadFieldNumber("1,5"), 1.0);
}

}  // namespace
