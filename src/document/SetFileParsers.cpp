#include "document/SetFileParsers.h"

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

}  // namespace

wxString ParseSetValue(wxString line)
{
    const size_t quote = line.find('"');
    if (quote != wxString::npos && quote > 0)
    {
        const wxString rest = line.substr(quote + 1);
        const size_t closing = rest.find('"');
        return closing == wxString::npos ? rest : rest.substr(0, closing);
    }
    const wxString value = AfterFirstEquals(line);
    size_t start = 0;
    while (start < value.length() && value[start] == ' ')
        ++start;
    return value.substr(start);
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
