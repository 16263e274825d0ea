#include "document/SetFileParsers.h"

#include <cmath>
#include <limits>

#include "platform/CNumbers.h"
#include "platform/Saturate.h"

namespace {

wxString AfterFirstEquals(const wxString& line)
{
    const size_t equals = line.find('=');
    return equals == wxString::npos ? line : line.substr(equals + 1);
}

void SplitAtComma(const wxString& text, wxString& before, wxString& after)
{
    const size_t comma = text.find(',');
    if (comma == wxString::npos)
    {
        before = text;
        after = text;
        return;
    }
    before = text.substr(0, comma);
    after = text.substr(comma + 1);
}

void StoreInteger(const wxString& piece, int& target)
{
    bool ok = false;
    const double value = ParseCDouble(piece, &ok);
    if (ok)
        target = SaturateToInt(value);
}

// Splits at the first ":" when it stands after the first character.
bool SplitAtColon(const wxString& text, wxString& before, wxString& after)
{
    const size_t colon = text.find(':');
    if (colon == wxString::npos || colon == 0)
        return false;
    before = text.substr(0, colon);
    after = text.substr(colon + 1);
    return true;
}

// The text without the blanks and tabs around it.
wxString Trimmed(const wxString& text)
{
    size_t start = 0;
    size_t end = text.length();
    while (start < end && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    return text.substr(start, end - start);
}

// Sign, digits with at most one point among or around them, and an exponent: nothing before or after.
bool IsPlainDecimal(const wxString& text)
{
    size_t i = 0;
    const size_t length = text.length();
    const auto digit = [&](size_t at) { return at < length && text[at] >= '0' && text[at] <= '9'; };
    if (i < length && (text[i] == '+' || text[i] == '-'))
        ++i;
    bool digits = false;
    while (digit(i))
        ++i, digits = true;
    if (i < length && text[i] == '.')
        ++i;
    while (digit(i))
        ++i, digits = true;
    if (!digits)
        return false;
    if (i < length && (text[i] == 'e' || text[i] == 'E'))
    {
        ++i;
        if (i < length && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (!digit(i))
            return false;
        while (digit(i))
            ++i;
    }
    return i == length;
}

// Why the piece is no number the field can hold, or empty.
wxString NumberProblem(const wxString& piece, double low, double high, const char* range)
{
    const wxString text = Trimmed(piece);
    if (!IsPlainDecimal(text))
        return "not a decimal number";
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
    if (quote != wxString::npos && quote > 0)
    {
        const size_t closing = line.find('"', quote + 1);
        return line.substr(quote + 1, closing == wxString::npos ? wxString::npos : closing - quote - 1);
    }
    const size_t equals = line.find('=');
    size_t start = equals == wxString::npos ? 0 : equals + 1;
    while (start < line.length() && line[start] == ' ')
        ++start;
    return line.substr(start);
}

double ParseSetDouble(wxString line, bool* ok)
{
    const std::optional<double> value = ReadFieldNumber(AfterFirstEquals(line));
    if (ok)
        *ok = value.has_value();
    return value.value_or(0.0);
}

double ParseDoubleValue(wxString line, bool* ok)
{
    return ParseSetDouble(line, ok);
}

void ParseColourValue(ColourTriple& target, wxString line)
{
    wxString red, rest, green, blue;
    SplitAtComma(AfterFirstEquals(line), red, rest);
    SplitAtComma(rest, green, blue);
    StoreInteger(red, target.red);
    StoreInteger(green, target.green);
    StoreInteger(blue, target.blue);
}

void ParseDateTimeValue(wxString line, int& first, int& second, int& third)
{
    wxString firstText, rest, secondText, thirdText;
    if (!SplitAtColon(ParseSetValue(line), firstText, rest))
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

bool ReadSetNumber(const wxString& line, float& field)
{
    double value = 0.0;
    if (!ReadSetNumber(line, value))
        return false;
    field = SaturateToFloat(value);
    return true;
}

bool ReadSetNumber(const wxString& line, int& field)
{
    double value = 0.0;
    if (!ReadSetNumber(line, value))
        return false;
    field = SaturateToInt(value);
    return true;
}

bool ReadSetNarrowedNumber(const wxString& line, double& field)
{
    float value = 0.0f;
    if (!ReadSetNumber(line, value))
        return false;
    field = value;
    return true;
}

wxString SetValueProblem(const wxString& line, SetFileKey key)
{
    constexpr double kFloat = std::numeric_limits<float>::max();
    constexpr double kIntLow = std::numeric_limits<int>::min();
    constexpr double kIntHigh = std::numeric_limits<int>::max();
    const wxString value = AfterFirstEquals(line);
    switch (SetFileKeyForm(key))
    {
    case SetValueForm::Number:
        if (key == SetFileKey::GEOlat)
            return NumberProblem(value, -90.0, 90.0, "not a latitude between -90 and 90");
        if (key == SetFileKey::GEOlong)
            return NumberProblem(value, -180.0, 180.0, "not a longitude between -180 and 180");
        return NumberProblem(value, -std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), "");
    case SetValueForm::Narrowed:
    case SetValueForm::Float:
        return NumberProblem(value, -kFloat, kFloat, "beyond the range of this value");
    case SetValueForm::Integer:
        return NumberProblem(value, kIntLow, kIntHigh, "beyond the range of whole numbers");
    case SetValueForm::Colour:
    {
        wxString red, rest, green, blue;
        SplitAtComma(value, red, rest);
        SplitAtComma(rest, green, blue);
        for (const wxString& piece : {red, green, blue})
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
        break;
    }
    return wxString();
}
