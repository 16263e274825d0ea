/*
 * Reads the value part of set-file key lines as text, numbers, colours and date/time parts, and
 * says whether a number value can be taken as written. The helpers work on wide-character views
 * into the line instead of copies. The field parsers read numbers through ReadFieldNumber or
 * ParseCDouble and leave their target alone when no number is found. SetValueProblem is stricter
 * than these parsers: the trimmed value must be one plain decimal, finite, and inside the range
 * that SetFileKeyForm picks for the key.
 */
#include "document/SetFileParsers.h"

#include <cmath>
#include <limits>
#include <string_view>

#include "platform/CNumbers.h"
#include "platform/Saturate.h"

namespace {

// The helpers look at the line where it lies: a set file holds millions of values, and a copy of each piece cost
// more than reading it.
using Chars = std::wstring_view;

Chars View(const wxString& text)
{
    // The view points into text's own buffer, so it must not outlive text or any change made to
    // it.
    return Chars(text.wc_str(), text.length());
}

Chars AfterFirstEquals(Chars line)
{
    const size_t equals = line.find(L'=');
    // With no "=" the whole line counts, so a bare value still parses; in "a=b=c" the value is
    // "b=c".
    return equals == Chars::npos ? line : line.substr(equals + 1);
}

void SplitAtComma(Chars text, Chars& before, Chars& after)
{
    const size_t comma = text.find(L',');
    // With no comma both sides get the whole text, so "7" yields 7,7,7, and in "10,20" the second
    // split of "20" gives green and blue 20 each.
    if (comma == Chars::npos)
    {
        before = text;
        after = text;
        return;
    }
    before = text.substr(0, comma);
    after = text.substr(comma + 1);
}

void StoreInteger(Chars piece, int& target)
{
    bool ok = false;
    const double value = ParseCDouble(piece, &ok);
    // A piece that holds no number leaves target unchanged.
    if (ok)
        target = SaturateToInt(value);
}

// Splits at the first ":" when it stands after the first character.
bool SplitAtColon(Chars text, Chars& before, Chars& after)
{
    const size_t colon = text.find(L':');
    // A colon at position 0 is refused, so ":05" sets nothing.
    if (colon == Chars::npos || colon == 0)
        return false;
    before = text.substr(0, colon);
    after = text.substr(colon + 1);
    return true;
}

// The text without the blanks and tabs around it.
Chars Trimmed(Chars text)
{
    size_t start = 0;
    size_t end = text.length();
    while (start < end && (text[start] == L' ' || text[start] == L'\t'))
        ++start;
    while (end > start && (text[end - 1] == L' ' || text[end - 1] == L'\t'))
        --end;
    return text.substr(start, end - start);
}

// Sign, digits with at most one point among or around them, and an exponent: nothing before or after.
bool IsPlainDecimal(Chars text)
{
    size_t i = 0;
    const size_t length = text.length();
    // The bounds check inside the lambda stops every loop below at the end of the text.
    const auto digit = [&](size_t at) { return at < length && text[at] >= L'0' && text[at] <= L'9'; };
    if (i < length && (text[i] == L'+' || text[i] == L'-'))
        ++i;
    bool digits = false;
    while (digit(i))
        ++i, digits = true;
    if (i < length && text[i] == L'.')
        ++i;
    while (digit(i))
        ++i, digits = true;
    // "5." and ".5" pass, while "." or a lone sign has no digits and fails.
    if (!digits)
        return false;
    if (i < length && (text[i] == L'e' || text[i] == L'E'))
    {
        ++i;
        if (i < length && (text[i] == L'+' || text[i] == L'-'))
            ++i;
        // "1e" and "1e+" fail because an exponent needs at least one digit.
        if (!digit(i))
            return false;
        while (digit(i))
            ++i;
    }
    // Anything left over, such as the unit in "5m", makes the text not plain.
    return i == length;
}

// Why the piece is no number the field can hold, or empty.
wxString NumberProblem(Chars piece, double low, double high, const char* range)
{
    const Chars text = Trimmed(piece);
    if (!IsPlainDecimal(text))
        return "not a decimal number";
    // A plain form does not bound the value, so the parsed number is still checked for finiteness
    // and range.
    const double value = ParseCDouble(text);
    if (!std::isfinite(value))
        return "beyond the range of numbers";
    if (value < low || value > high)
        return range;
    return wxString();
}

}  // namespace

wxString ParseSetValue(const wxString& line)
{
    // One copy of the value and no more: a comment of megabytes is read here.
    const size_t quote = line.find('"');
    // A quote at position 0 does not open text; that line falls to the "=" rule. For `Name =
    // "Hall"` the result is Hall.
    if (quote != wxString::npos && quote > 0)
    {
        const size_t closing = line.find('"', quote + 1);
        return line.substr(quote + 1, closing == wxString::npos ? wxString::npos : closing - quote - 1);
    }
    const size_t equals = line.find('=');
    size_t start = equals == wxString::npos ? 0 : equals + 1;
    // Only spaces are skipped here, not tabs.
    while (start < line.length() && line[start] == ' ')
        ++start;
    return line.substr(start);
}

double ParseSetDouble(const wxString& line, bool* ok)
{
    // ReadFieldNumber gives no value when there is no number, which becomes 0 with *ok false.
    const std::optional<double> value = ReadFieldNumber(AfterFirstEquals(View(line)));
    if (ok)
        *ok = value.has_value();
    return value.value_or(0.0);
}

double ParseDoubleValue(const wxString& line, bool* ok)
{
    return ParseSetDouble(line, ok);
}

void ParseColourValue(ColourTriple& target, const wxString& line)
{
    Chars red, rest, green, blue;
    // For "255,128,0": red is "255", rest is "128,0", then green is "128" and blue is "0".
    SplitAtComma(AfterFirstEquals(View(line)), red, rest);
    SplitAtComma(rest, green, blue);
    StoreInteger(red, target.red);
    StoreInteger(green, target.green);
    StoreInteger(blue, target.blue);
}

void ParseDateTimeValue(const wxString& line, int& first, int& second, int& third)
{
    // Quotes are removed first, so "\"2014:05:03\"" splits into 2014, then "05" and "03", stored
    // as 5 and 3.
    const wxString value = ParseSetValue(line);
    Chars firstText, rest, secondText, thirdText;
    if (!SplitAtColon(View(value), firstText, rest))
        return;
    StoreInteger(firstText, first);
    if (!SplitAtColon(rest, secondText, thirdText))
        return;
    StoreInteger(secondText, second);
    StoreInteger(thirdText, third);
}

bool ReadSetNumber(const wxString& line, double& field)
{
    bool ok = false;
    const double value = ParseSetDouble(line, &ok);
    if (ok)
        field = value;
    return ok;
}

bool ReadSetNumber(const wxString& line, int& field)
{
    double value = 0.0;
    if (!ReadSetNumber(line, value))
        return false;
    field = SaturateToInt(value);
    return true;
}

wxString SetValueProblem(const wxString& line, SetFileKey key)
{
    constexpr double kFloat = std::numeric_limits<float>::max();
    constexpr double kIntLow = std::numeric_limits<int>::min();
    constexpr double kIntHigh = std::numeric_limits<int>::max();
    const Chars value = AfterFirstEquals(View(line));
    switch (SetFileKeyForm(key))
    {
    case SetValueForm::Number:
        if (key == SetFileKey::GEOlat)
            return NumberProblem(value, -90.0, 90.0, "not a latitude between -90 and 90");
        if (key == SetFileKey::GEOlong)
            return NumberProblem(value, -180.0, 180.0, "not a longitude between -180 and 180");
        // Any finite double is in range here, so the empty range message is never returned.
        return NumberProblem(value, -std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), "");
    case SetValueForm::Float:
        return NumberProblem(value, -kFloat, kFloat, "beyond the range of this value");
    case SetValueForm::Integer:
        return NumberProblem(value, kIntLow, kIntHigh, "beyond the range of whole numbers");
    case SetValueForm::Colour:
    {
        Chars red, rest, green, blue;
        SplitAtComma(value, red, rest);
        SplitAtComma(rest, green, blue);
        // The message of the first bad piece, in the order red, green, blue, is returned.
        for (const Chars piece : {red, green, blue})
        {
            const wxString problem = NumberProblem(piece, kIntLow, kIntHigh, "beyond the range of whole numbers");
            if (!problem.empty())
                return problem;
        }
        return wxString();
    }
    case SetValueForm::Text:
    case SetValueForm::Date:
    case SetValueForm::Time:
        // Text, date and time values get no check and are always taken.
        break;
    }
    return wxString();
}
