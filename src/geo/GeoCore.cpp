#include "geo/GeoCore.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>

#include <wx/arrstr.h>
#include <wx/tokenzr.h>
#include <wx/wxcrt.h>

#include "platform/CNumbers.h"
#include "platform/TextCase.h"

Dms DecimalToDms(double value)
{
    Dms dms;
    const double fraction = std::modf(value, &dms.deg);
    const double rest = std::modf(std::fabs(fraction * 60.0), &dms.min);
    dms.sec = rest * 60.0;
    return dms;
}

wxString DmsFieldText(double part)
{
    return FormatCFixed(part, kSecondsDecimals);
}

Dms ShownDms(double value)
{
    Dms dms = DecimalToDms(value);
    if (!std::isfinite(value))
        return dms;
    // The number the field's text reads back as, so that what is typed next is added to what the user sees.
    dms.sec = ParseCDouble(DmsFieldText(dms.sec));
    if (dms.sec >= 60.0)
    {
        dms.sec = 0.0;
        dms.min += 1.0;
    }
    if (dms.min >= 60.0)
    {
        dms.min = 0.0;
        dms.deg = std::copysign(std::fabs(dms.deg) + 1.0, dms.deg);
    }
    return dms;
}

double MapPickDegrees(float fraction, double extentDegrees, int viewPixels, double zoom)
{
    const double degrees = static_cast<double>(fraction) * extentDegrees;
    // A float between 0.25 and 0.5 steps by 2^-25; a finer pixel than twice that is held no finer.
    const double floatStep = extentDegrees * std::ldexp(1.0, -24);
    const double pixel = viewPixels > 0 && zoom > 0.0 ? extentDegrees / (viewPixels * zoom) : extentDegrees;
    const double step = std::isfinite(pixel) ? std::max(pixel, floatStep) : floatStep;
    if (!std::isfinite(degrees) || !(step > 0.0))
        return degrees;
    // Powers of ten up to 1e15 are exact doubles, so the quotient below is the double nearest the decimal value.
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12};
    size_t digits = 0;
    while (digits + 1 < std::size(kPowers) && kPowers[digits] * step < 1.0)
        ++digits;
    return std::round(degrees * kPowers[digits]) / kPowers[digits];
}

double DmsToDecimal(const Dms& dms)
{
    if (std::signbit(dms.deg))
        return dms.deg - dms.min / 60.0 - dms.sec / 3600.0;
    return dms.deg + dms.min / 60.0 + dms.sec / 3600.0;
}

namespace {

wxString Readout(const char* prefix, double value)
{
    wxString number = FormatCFixed(value);
    if (number.length() < 10)
        number.Prepend(wxString(' ', 10 - number.length()));
    return wxString(prefix) + number;
}

// A number read from a field, a file or metadata: no number, or one no double holds, is 0.
double NumberOrZero(const wxString& text)
{
    return ReadFieldNumber(text).value_or(0.0);
}

// A value as the user would type it; what no number shows is spelled out.
wxString ValueText(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-infinity" : "infinity";
    // Six decimals are a tenth of a metre, and trailing zeros say nothing. A value that six decimals would round onto
    // a whole number (180.0000001) keeps all its digits, so that it never reads as the limit it lies beyond.
    wxString text = FormatCFixed(value, 6);
    while (text.EndsWith("0"))
        text.RemoveLast();
    if (text.EndsWith("."))
    {
        text.RemoveLast();
        if (value != std::trunc(value))
            text = FormatCShortest(value);
    }
    // 1e300 written out has 301 digits; its shortest form says the same.
    if (text.length() > kQuotedTypedLimit)
    {
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        return wxString::FromAscii(buffer, static_cast<size_t>(result.ptr - buffer));
    }
    return text;
}

// What a refusal names: the text as typed when there is one, else the value.
wxString Named(double value, const wxString& typed)
{
    return typed.empty() ? ValueText(value) : QuotedTyped(typed);
}

}  // namespace

wxString LongitudeReadout(double longitude)
{
    return Readout("lo ", longitude);
}

wxString LatitudeReadout(double latitude)
{
    return Readout("la ", latitude);
}

double DegreeFieldValue(const wxString& text)
{
    return NumberOrZero(text);
}

wxString QuotedTyped(const wxString& typed)
{
    wxString text = typed;
    text.Trim(true).Trim(false);
    return "\"" + ShownFieldText(text, kQuotedTypedLimit).text + "\"";
}

wxString LatitudeProblem(double latitude, const wxString& typed)
{
    if (!(std::fabs(latitude) <= kLatitudeLimit))
        return "The latitude " + Named(latitude, typed) + " is not between -90 and 90 degrees.";
    return {};
}

wxString LongitudeProblem(double longitude, const wxString& typed)
{
    if (!(std::fabs(longitude) <= kLongitudeLimit))
        return "The longitude " + Named(longitude, typed) + " is not between -180 and 180 degrees.";
    return {};
}

wxString MinutesOrSecondsProblem(const wxString& what, double value, const wxString& typed)
{
    if (value >= 0.0 && value < 60.0 && !std::signbit(value))
        return {};
    const wxString problem = "The " + what + " " + Named(value, typed) + " is not a number from 0 to under 60";
    if (std::signbit(value) && !std::isnan(value))
        return problem + ": a minus sign belongs on the degrees.";
    return problem + ".";
}

wxString LocationProblem(double latitude, double longitude)
{
    const wxString problem = LatitudeProblem(latitude);
    return problem.empty() ? LongitudeProblem(longitude) : problem;
}

namespace {

bool IsBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The digits from `at` on; how many.
size_t Digits(std::string_view text, size_t& at)
{
    const size_t start = at;
    while (at < text.size() && IsDigit(text[at]))
        ++at;
    return at - start;
}

}  // namespace

std::optional<double> ReadLocationNumber(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        ++at;
    size_t digits = Digits(text, at);
    if (at < text.size() && text[at] == '.')
    {
        ++at;
        digits += Digits(text, at);
    }
    if (digits == 0)
        return std::nullopt;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E'))
    {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            ++at;
        if (Digits(text, at) == 0)
            return std::nullopt;
    }
    if (at != text.size())
        return std::nullopt;
    bool ok = false;
    const double value = ParseCDouble(text, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> ReadLocationNumber(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return ReadLocationNumber(std::string_view(utf8.data(), utf8.length()));
}

wxString LocationTextProblem(const wxString& what, const wxString& text)
{
    if (ReadLocationNumber(text))
        return {};
    return "The " + what + " " + QuotedTyped(text) + " is not a number.";
}

namespace {

// "52,00000,50,00000,34,01180": three numbers written with decimal commas, as a tool writes them under a locale
// that has one, joined by commas or by semicolons.
bool SixDigitGroups(const wxString& text, Dms& dms)
{
    const wxArrayString groups = wxStringTokenize(text, ",;", wxTOKEN_RET_EMPTY_ALL);
    if (groups.size() != 6)
        return false;
    for (const wxString& group : groups)
        if (group.empty() || !group.IsNumber() || group[0] == '-' || group[0] == '+')
            return false;
    dms.deg = NumberOrZero(groups[0] + "." + groups[1]);
    dms.min = NumberOrZero(groups[2] + "." + groups[3]);
    dms.sec = NumberOrZero(groups[4] + "." + groups[5]);
    return true;
}

// The first three numbers of a text such as 52 deg 0' 50.34" N; the ones missing are 0.
void LeadingNumbers(const wxString& text, Dms& dms)
{
    double* const parts[3] = {&dms.deg, &dms.min, &dms.sec};
    size_t found = 0;
    size_t at = 0;
    while (found < 3 && at < text.length())
    {
        const wxUniChar c = text[at];
        const bool signedStart = found == 0 && c == '-' && at + 1 < text.length() && wxIsdigit(text[at + 1]);
        if (!wxIsdigit(c) && !signedStart)
        {
            ++at;
            continue;
        }
        size_t end = at + 1;
        while (end < text.length() && (wxIsdigit(text[end]) || text[end] == '.'))
            ++end;
        *parts[found++] = NumberOrZero(text.Mid(at, end - at));
        at = end;
    }
    for (; found < 3; ++found)
        *parts[found] = 0.0;
}

void SplitDms(const std::string& text, Dms& dms)
{
    const wxString value = wxString::FromUTF8(text);
    const size_t first = value.find(':');
    if (first == wxString::npos)
    {
        // Some cameras and tools store the position as text. Where semicolons part the numbers, a comma can only
        // be a decimal comma, so "52,5;50;34" reads as "52,5,0,50,0,34" does.
        wxString trimmed = value;
        trimmed.Trim(true).Trim(false);
        if (SixDigitGroups(trimmed, dms))
            return;
        if (trimmed.Contains(";"))
            trimmed.Replace(",", ".");
        LeadingNumbers(trimmed, dms);
        return;
    }
    // The image library's own text of the rationals: "undefined" or any other part that is no number must not
    // become 0.
    const auto part = [](const wxString& text) {
        return ReadLocationNumber(text).value_or(std::numeric_limits<double>::quiet_NaN());
    };
    dms.deg = part(value.Left(first));
    const wxString rest = value.Mid(first + 1);
    const size_t second = rest.find(':');
    dms.min = part(rest.Left(second));
    dms.sec = second == wxString::npos ? 0.0 : part(rest.Mid(second + 1));
}

}  // namespace

bool GpsFromTags(const std::vector<GpsTag>& tags, Dms& latitude, Dms& longitude)
{
    bool found = false;
    const std::string* latitudeRef = nullptr;
    const std::string* longitudeRef = nullptr;
    for (const GpsTag& tag : tags)
    {
        if (tag.first == "GPSLatitude")
        {
            SplitDms(tag.second, latitude);
            found = true;
        }
        else if (tag.first == "GPSLongitude")
        {
            SplitDms(tag.second, longitude);
            found = true;
        }
        else if (tag.first == "GPSLatitudeRef")
            latitudeRef = &tag.second;
        else if (tag.first == "GPSLongitudeRef")
            longitudeRef = &tag.second;
    }
    // Only a reference that names the south or the west turns a value, in either case and whatever sign it was
    // stored with; one that is empty or names nothing keeps the value as it is.
    const auto says = [](const std::string* reference, char letter) {
        return reference && !reference->empty() &&
               std::toupper(static_cast<unsigned char>(reference->front())) == letter;
    };
    if (says(latitudeRef, 'S'))
        latitude.deg = -std::fabs(latitude.deg);
    if (says(longitudeRef, 'W'))
        longitude.deg = -std::fabs(longitude.deg);
    return found;
}
