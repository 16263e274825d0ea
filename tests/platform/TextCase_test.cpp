// Long names fitted for the eye: cut in the middle, wrapped at blanks.
#include <gtest/gtest.h>

#include "platform/TextCase.h"

namespace {

int Chars(const wxString& text)
{
    return static_cast<int>(text.length());
}

const wxString kEllipsis = wxString::FromUTF8("\xE2\x80\xA6");

TEST(TextCase, CutInMiddleKeepsBothEnds)
{
    struct Case
    {
        const char* text;
        int width;
        const char* shown;  // "~" for the ellipsis
    };
    const Case cases[] = {
        {"", 5, ""},
        {"short", 5, "short"},
        {"/home/me/HDRI Library/Outdoor collections 2026", 20, "/home/me/~tions 2026"},
        {"abcdef", 2, "~f"},
        {"abcdef", 1, "~"},
    };
    for (const Case& c : cases)
    {
        wxString expected = wxString::FromUTF8(c.shown);
        expected.Replace("~", kEllipsis);
        const wxString shown = CutInMiddle(wxString::FromUTF8(c.text), c.width, Chars);
        EXPECT_EQ(shown, expected) << c.text << " in " << c.width;
        EXPECT_LE(Chars(shown), std::max(c.width, 1)) << c.text;
    }
}

TEST(TextCase, WrapAtWordsBreaksAtBlanksAndCutsOnlyTheLastLine)
{
    const wxString name = "Alpine meadow at sunrise, late summer (bracketed 9 EV)";
    struct Case
    {
        wxString text;
        int width;
        int lines;
        const char* shown;
        bool cut;
    };
    const Case cases[] = {
        {name, 60, 2, "Alpine meadow at sunrise, late summer (bracketed 9 EV)", false},
        {name, 40, 2, "Alpine meadow at sunrise, late summer\n(bracketed 9 EV)", false},
        {name, 20, 3, "Alpine meadow at\nsunrise, late summer\n(bracketed 9 EV)", false},
        {name, 20, 2, "Alpine meadow at\nsunrise, ~eted 9 EV)", true},
        {"Sonnenaufgangsbergwiese", 10, 3, "Sonnenaufg\nangsbergwi\nese", false},
        {"two  blanks", 4, 3, "two\nblan\nks", false},
        {"", 10, 2, "", false},
    };
    for (const Case& c : cases)
    {
        wxString expected = wxString::FromUTF8(c.shown);
        expected.Replace("~", kEllipsis);
        const WrappedText wrapped = WrapAtWords(c.text, c.width, c.lines, Chars);
        EXPECT_EQ(wrapped.text, expected) << c.text << " in " << c.width;
        EXPECT_EQ(wrapped.cut, c.cut) << c.text << " in " << c.width;
    }
}

}  // namespace
