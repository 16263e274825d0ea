// Numbers in files are always written and read with a point as decimal separator, whatever the user's locale.
#pragma once

#include <string>
#include <string_view>

#include <wx/string.h>

// printf's "%.<decimals>f" in the C locale ("%f" is 6 decimals).
wxString FormatCFixed(double value, int decimals = 6);

// printf's "%i".
wxString FormatCInt(long long value);

// Reads like strtod in the C locale: leading white space is skipped, an optional sign, the longest leading
// number counts and the rest is ignored; no number gives 0. *ok (when given) tells whether a number was found.
double ParseCDouble(std::string_view text, bool* ok = nullptr);
double ParseCDouble(const wxString& text, bool* ok = nullptr);

// Reads like strtol base 10 (the longest leading integer, else 0), saturating at the int range.
int ParseCInt(std::string_view text, bool* ok = nullptr);
int ParseCInt(const wxString& text, bool* ok = nullptr);

// A number field's value: only a text that is one finite decimal number from its start to its end (point as the
// decimal separator) counts; anything else (still being typed, too large) gives false and leaves `value`.
bool ParseWholeNumber(const wxString& text, double& value);
