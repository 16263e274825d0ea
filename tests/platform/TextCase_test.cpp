// Long names fitted for the eye: cut in the middle, wrapped at blanks.
#include <gtest/gtest.h>

#include "platform/TextCase.h"

namespace {

// Measures width as a count of characters, so every width in the cases below is a character count.
int Chars(const wxString& text)
{
    return static_cast<int>(text.length());
}

// Built from UTF-8 bytes; the cases write it as "~", and it counts as one character.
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
        // The result must fit the width; std::max still lets a width below one hold a single
        // character.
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
        LineBlanks blanks = LineBlanks::Drop;
    };
    const Case cases[] = {
        {name, 60, 2, "Alpine meadow at sunrise, late summer (bracketed 9 EV)", false},
        {name, 40, 2, "Alpine meadow at sunrise, late summer\n(bracketed 9 EV)", false},
        {name, 20, 3, "Alpine meadow at\nsunrise, late summer\n(bracketed 9 EV)", false},
        {name, 20, 2, "Alpine meadow at\nsunrise, ~eted 9 EV)", true},
        {"Sonnenaufgangsbergwiese", 10, 3, "Sonnenaufg\nangsbergwi\nese", false},
        {"two  blanks", 4, 3, "two\nblan\nks", false},
        {"", 10, 2, "", false},
        // Paths break after their separators; with every line allowed nothing is cut.
        {"/home/a/HDRI Library", 10, kEveryLine, "/home/a/\nHDRI\nLibrary", false},
        {"/home/user/HDRI Library/Alps at dawn", 12, 2, "/home/user/\nHDRI ~t dawn", true},
        {"averyveryverylongword x", 10, kEveryLine, "averyveryv\nerylongwor\nd x", false},
        // Kept blanks end their lines: the lines joined are the text again.
        {"Alpine meadow at sunrise", 10, kEveryLine, "Alpine \nmeadow at \nsunrise", false, LineBlanks::Keep},
        {"/home/a/HDRI  Library", 10, kEveryLine, "/home/a/\nHDRI  \nLibrary", false, LineBlanks::Keep},
        {"two  blanks", 4, 3, "two  \nblan\nks", false, LineBlanks::Keep},
    };
    for (const Case& c : cases)
    {
        wxString expected = wxString::FromUTF8(c.shown);
        expected.Replace("~", kEllipsis);
        const WrappedText wrapped = WrapAtWords(c.text, c.width, c.lines, Chars, c.blanks);
        EXPECT_EQ(wrapped.text, expected) << c.text << " in " << c.width;
        EXPECT_EQ(wrapped.cut, c.cut) << c.text << " in " << c.width;
        // Only kept blanks leave every character in place, so removing the line breaks must give
        // back the input exactly.
        if (c.blanks == LineBlanks::Keep)
        {
            wxString joined = wrapped.text;
            joined.Replace("\n", "");
            EXPECT_EQ(joined, c.text);
        }
    }
}

}  // namespace
