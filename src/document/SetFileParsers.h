// Taking values from the key lines of a set description file. Every parser takes the whole line and changes
// nothing but its own result or target. Numbers are read with a point as decimal separator whatever the user's
// locale; the longest leading number after the "=" counts and anything after it (a unit, a quote) is ignored.
//
// A value that holds no number never changes a field: the Read... helpers store only when there is one, and the
// colour and date/time parsers leave a component alone when its piece holds no number.
#pragma once

#include <wx/string.h>

#include "document/SetModel.h"

// The text value: between the first double quote and the next one when the first quote is not the line's first
// character (to the end of the line when the quote has no partner); otherwise the text after the first "=" (the
// whole line without one) less the blanks it starts with.
wxString ParseSetValue(const wxString& line);

// The number after the first "=" (the whole line without one); 0 when there is none, and *ok then says false.
double ParseSetDouble(const wxString& line, bool* ok = nullptr);
// The same rule, for the collection scan and the HTML sheets.
double ParseDoubleValue(const wxString& line, bool* ok = nullptr);

// The colour after the first "=": red before the first comma, green and blue before and after the next one; a
// missing comma stands for both of its sides ("7" is 7,7,7; "10,20" is 10,20,20). Each piece is truncated toward
// zero, with no range check.
void ParseColourValue(ColourTriple& target, const wxString& line);

// A date ("2014:05:03": year, month, day) or a time ("17:05:00": hour, minute, second) from a text value. The
// value is split at its first ":" only when that stands after the first character: nothing is set without such
// a split, and only the first part when the rest cannot be split again.
void ParseDateTimeValue(const wxString& line, int& first, int& second, int& third);

// Each stores the line's number into the field when the line holds one, and says whether it did.
bool ReadSetNumber(const wxString& line, double& field);
bool ReadSetNumber(const wxString& line, int& field);    // truncated toward zero, saturated to the int range

// Why a key line's value cannot be taken as written, for the user; empty when it can. A number must be one plain
// decimal number (blanks around it allowed, nothing else: no hexadecimal, no "nan", no unit), finite and within
// its field's range: single precision's for the map values, North and Height (older readers keep them so), the int range for whole numbers, and
// -90 to 90 and -180 to 180 degrees for the location. A colour's parts are checked each so. Text, date and time
// values are always taken.
wxString SetValueProblem(const wxString& line, SetFileKey key);
