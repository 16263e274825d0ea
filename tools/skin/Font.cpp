/*
 * Turns text into filled shapes using two built-in bitmap fonts, each glyph stored as rows of '#'
 * and ' ' strings. Glyph5x7 and Glyph3x5 look up a character's rows, and TextShape turns every '#'
 * into a square of side scale, moving right one glyph plus one gap per character. TextWidth gives
 * the width of that same layout without building it. DrawText fills the shape on the canvas,
 * records the text with NoteText and returns the width. The 5x7 font ignores letter case, while
 * the 3x5 font has only three capitals and matches case exactly.
 */
#include "Canvas.h"

#include <cctype>

namespace skin {

namespace {

struct GlyphRow
{
    // Character this entry draws, compared after Glyph5x7 has upper-cased its argument.
    char c;
    // Seven rows from top to bottom, each five characters wide, where '#' marks a filled cell.
    const char* rows[7];
};

// Searched linearly, so if a character were listed twice only its first entry would ever be found.
const GlyphRow kFont5x7[] = {
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "#   #", "##  #", "# # #", "#  ##", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "# # #", " # # "}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
    {'_', {"     ", "     ", "     ", "     ", "     ", "     ", "#####"}},
    {'.', {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "}},
    {'-', {"     ", "     ", "     ", " ### ", "     ", "     ", "     "}},
    {' ', {"     ", "     ", "     ", "     ", "     ", "     ", "     "}},
};

struct TinyGlyphRow
{
    char c;
    const char* rows[5];
};

// Holds just the letters used by the tiny-font labels; any other character, lower-case ones
// included, has no glyph.
const TinyGlyphRow kFont3x5[] = {
    {'D', {"## ", "# #", "# #", "# #", "## "}},
    {'E', {"###", "#  ", "## ", "#  ", "###"}},
    {'G', {" ##", "#  ", "# #", "# #", " ##"}},
};

}  // namespace

const char* const* Glyph5x7(char c)
{
    // The cast to unsigned char keeps negative char values out of std::toupper, where they would
    // be undefined behaviour; "e" and "E" then find the same entry.
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const GlyphRow& g : kFont5x7)
        if (g.c == c)
            return g.rows;
    // A null result makes TextShape leave a blank cell but still advance past it.
    return nullptr;
}

const char* const* Glyph3x5(char c)
{
    // No case folding here, so Glyph3x5('d') returns null.
    for (const TinyGlyphRow& g : kFont3x5)
        if (g.c == c)
            return g.rows;
    return nullptr;
}

int TextWidth(const std::string& text, double scale, bool tiny)
{
    // The advance is the glyph width plus one gap column: 5+1 for the normal font, 3+1 for the
    // tiny one.
    const int advance = tiny ? 4 : 6;
    // The final gap is dropped and the result truncates toward zero, e.g. "GEO" at scale 1 is
    // 6*3-1 = 17 and "AB" at scale 1.5 is 11*1.5 = 16.5, giving 16.
    return text.empty() ? 0 : static_cast<int>((advance * static_cast<int>(text.size()) - 1) * scale);
}

Shape TextShape(const std::string& text, double x, double y, double scale, bool tiny)
{
    const int columns = tiny ? 3 : 5;
    const int rows = tiny ? 5 : 7;
    std::vector<Shape> cells;
    // Left edge of the current glyph, moved once per input character.
    double cx = x;
    for (char c : text)
    {
        // Row j, column i of the glyph strings is read, so every row string must hold at least
        // `columns` characters.
        if (const char* const* glyph = tiny ? Glyph3x5(c) : Glyph5x7(c))
            for (int j = 0; j < rows; ++j)
                for (int i = 0; i < columns; ++i)
                    if (glyph[j][i] == '#')
                        cells.push_back(
                            Rect(cx + i * scale, y + j * scale, cx + (i + 1) * scale, y + (j + 1) * scale));
        // Unknown characters advance too, which keeps the shape in step with TextWidth.
        cx += (columns + 1) * scale;
    }
    return Union(std::move(cells));
}

// The shape, the recorded text and the returned width all come from the same arguments, so the
// three always agree.
int DrawText(Canvas& canvas, const std::string& text, double x, double y, double scale, const Colour& colour,
             bool tiny)
{
    canvas.Fill(TextShape(text, x, y, scale, tiny), colour);
    // The recorded text mark is what TextsAsListed later checks against the picture table.
    canvas.NoteText({text, x, y, scale, tiny});
    return TextWidth(text, scale, tiny);
}

}  // namespace skin
