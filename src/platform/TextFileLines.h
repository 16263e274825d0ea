// Reading the program's text files (settings, set descriptions, anything a user may have edited elsewhere).
#pragma once

#include <string_view>
#include <vector>

#include <wx/string.h>

// Decodes the bytes as the toolkit's text-file class does with a default wxConvAuto: a byte-order mark selects
// UTF-8, UTF-16 or UTF-32 in either byte order; without one the text is taken as UTF-8, and as ISO-8859-1 as a
// whole when it is not valid UTF-8. The text is split at LF, CR LF and CR alike; the line ends are dropped, and a
// last line without an end still counts.
std::vector<wxString> SplitTextLines(std::string_view bytes);

// Reads a whole text file as SplitTextLines does. The file is opened by its UTF-8 name, whatever the C library's
// locale. Returns false (and no lines) when the file cannot be opened or read.
bool ReadTextFileLines(const wxString& path, std::vector<wxString>& lines);

// A "key = value" line of the program's files. The key must open the line (blanks and tabs before it allowed) and
// be followed by optional blanks and "=", so a value that holds "=" or another key's name is never taken for a
// key. The value is everything after that "=" less its leading blanks. False when the line is no such line.
bool SplitKeyLine(const wxString& line, wxString& key, wxString& value);
