/*
 * Numbers as text regardless of locale: formatting goes through std::to_chars and reading through
 * std::from_chars, neither of which looks at the locale. FormatCNumber keeps six decimals when
 * ParseCDouble reads them back as the same double, and otherwise takes the shortest fixed form.
 * The wide and wxString overloads of ParseCDouble narrow their text for the narrow one, which adds
 * strtod's white space, sign and overflow rules. ReadFieldNumber and LeadingInteger build on it,
 * while ParseWholeNumber uses wxString::ToCDouble.
 */
#include "platform/CNumbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

#include "platform/Saturate.h"

wxString FormatCFixed(double value, int decimals)
{
    if (std::isnan(value))
        return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char buffer[512];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return wxString::FromAscii(buffer, static_cast<size_t>(result.ptr - buffer));
}

wxString FormatCShortest(double value)
{
    if (!std::isfinite(value))
        return FormatCFixed(value);
    char buffer[512];
    // Fixed form without a precision gives the fewest digits that read back unchanged: 0.1 gives
    // "0.1", and 1e20 gives all 21 digits.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return wxString::FromAscii(buffer, static_cast<size_t>(result.ptr - buffer));
}

wxString FormatCNumber(double value)
{
    const wxString six = FormatCFixed(value, 6);
    // 0.25 gives "0.250000", which reads back as 0.25 and is kept; 0.1234567 gives "0.123457",
    // which does not, so the shortest form "0.1234567" is returned.
    if (!std::isfinite(value) || ParseCDouble(six) == value)
        return six;
    return FormatCShortest(value);
}

wxString FormatCInt(long long value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return wxString::FromAscii(buffer, static_cast<size_t>(result.ptr - buffer));
}

namespace {

std::string_view SkipToNumber(std::string_view text, bool& negative)
{
    size_t i = 0;
    // The space and '\t' to '\r' are the white space characters isspace accepts in the C locale.
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    {
        negative = text[i] == '-';
        ++i;
    }
    return text.substr(i);
}

}  // namespace

double ParseCDouble(std::string_view text, bool* ok)
{
    bool negative = false;
    const std::string_view rest = SkipToNumber(text, negative);
    double value = 0.0;
    // from_chars takes no sign of its own here, so "--1" and "+-1" are no numbers, as for strtod.
    const auto result = rest.empty() || rest[0] == '-' || rest[0] == '+'
                            ? std::from_chars_result{rest.data(), std::errc::invalid_argument}
                            : std::from_chars(rest.data(), rest.data() + rest.size(), value);
    bool found = result.ec == std::errc();
    // For example, "1e400" overflows to infinity and "1e-400" underflows to 0, because a '-'
    // follows the exponent mark; a sign after a negated result gives -infinity for "-1e400".
    if (result.ec == std::errc::result_out_of_range && result.ptr != rest.data())
    {
        // strtod gives ±HUGE_VAL on overflow and 0 on underflow; from_chars leaves value untouched.
        found = true;
        const bool tiny = [&] {
            const std::string digits(rest.data(), result.ptr);
            const size_t e = digits.find_first_of("eE");
            return e != std::string::npos && digits.find('-', e) != std::string::npos;
        }();
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    if (ok)
        *ok = found;
    if (!found)
        return 0.0;
    return negative ? -value : value;
}

double ParseCDouble(std::wstring_view text, bool* ok)
{
    // No character past ASCII can be part of a number, so the text is narrowed only up to the first one: the
    // number ends there, as it would in the UTF-8 form. A set file holds millions of numbers, and converting
    // each whole line cost more than reading the number.
    size_t ascii = 0;
    // The cast to unsigned keeps a negative wchar_t, where wchar_t is signed, from passing as
    // ASCII.
    while (ascii < text.size() && static_cast<std::make_unsigned_t<wchar_t>>(text[ascii]) < 0x80)
        ++ascii;
    char buffer[128];
    std::string longer;
    char* narrow = buffer;
    // Up to 128 characters are narrowed on the stack; a longer run goes into the string.
    if (ascii > sizeof buffer)
    {
        longer.resize(ascii);
        narrow = longer.data();
    }
    for (size_t i = 0; i < ascii; ++i)
        narrow[i] = static_cast<char>(text[i]);
    return ParseCDouble(std::string_view(narrow, ascii), ok);
}

double ParseCDouble(const wxString& text, bool* ok)
{
    return ParseCDouble(std::wstring_view(text.wc_str(), text.length()), ok);
}

bool ParseWholeNumber(const wxString& text, double& value)
{
    double parsed = 0.0;
    // ToCDouble fails unless the whole text is one number, which is what makes "1.5x" or a
    // half-typed "1e" give false here.
    if (text.empty() || !text.ToCDouble(&parsed) || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

std::optional<double> ReadFieldNumber(const wxString& text)
{
    return ReadFieldNumber(std::wstring_view(text.wc_str(), text.length()));
}

std::optional<double> ReadFieldNumber(std::wstring_view text)
{
    bool ok = false;
    const double value = ParseCDouble(text, &ok);
    // from_chars reads "inf", "nan" and overflowing exponents, so the finiteness check is what
    // refuses them.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int> LeadingInteger(const wxString& text)
{
    const std::optional<double> value = ReadFieldNumber(text);
    if (!value)
        return std::nullopt;
    return SaturateToInt(*value);
}
