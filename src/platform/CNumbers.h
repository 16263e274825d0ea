// Numbers in files are always written and read with a point as decimal separator, whatever the user's locale.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <wx/string.h>

// printf's "%.<decimals>f" in the C locale ("%f" is 6 decimals).
wxString FormatCFixed(double value, int decimals = 6);

// The fewest decimals that read back as the same double, with a point ("47.2692", "-0.125", "3"): for a field
// that shows a number the reader stores back unchanged.
wxString FormatCShortest(double value);

// A number as the set file and the fields that edit it hold it: "%f"'s six decimals, or as many more as the double
// needs to read back unchanged ("0.250000", "123456789.123000", "0.1234567"), so that every reader takes the
// form and gets the number shown.
wxString FormatCNumber(double value);

// printf's "%i".
wxString FormatCInt(long long value);

// Reads like strtod in the C locale: leading white space is skipped, an optional sign, the longest leading
// number counts and the rest is ignored; no number gives 0. *ok (when given) tells whether a number was found.
double ParseCDouble(std::string_view text, bool* ok = nullptr);
double ParseCDouble(std::wstring_view text, bool* ok = nullptr);
double ParseCDouble(const wxString& text, bool* ok = nullptr);

// The number at the start of a text typed into a field or read from a file, with a point as the decimal
// separator whatever the user's locale: leading white space is skipped, the longest leading number counts and the
// rest is ignored ("1.5x" is 1.5, "2e1" is 20). None when the text starts with no number, or with one no double
// can hold ("1e400", "inf", "nan"): callers then leave their target as it is, so no such value reaches memory or
// disk.
std::optional<double> ReadFieldNumber(const wxString& text);
std::optional<double> ReadFieldNumber(std::wstring_view text);

// A field's leading number (ReadFieldNumber) truncated toward zero and saturated to the int range.
std::optional<int> LeadingInteger(const wxString& text);

// A number field's value: only a text that is one finite decimal number from its start to its end (point as the
// decimal separator) counts; anything else (still being typed, too large) gives false and leaves `value`.
bool ParseWholeNumber(const wxString& text, double& value);
