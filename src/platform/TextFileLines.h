// Reading the program's text files (settings, set descriptions, anything a user may have edited elsewhere).
#pragma once

#include <vector>

#include <wx/string.h>

// Reads a whole text file through the toolkit's text-file class with a default wxConvAuto: a byte-order mark
// selects UTF-8, UTF-16 or UTF-32 in either byte order; without one the text is taken as UTF-8, and as
// ISO-8859-1 as a whole when it is not valid UTF-8. LF, CR LF and CR all end a line; the line ends are dropped,
// and a last line without an end still counts. Returns false (and no lines) when the file cannot be opened or
// read, or is no regular file.
bool ReadTextFileLines(const wxString& path, std::vector<wxString>& lines);

// A "key = value" line of the program's files. The key must open the line (blanks and tabs before it allowed) and
// be followed by optional blanks and "=", so a value that holds "=" or another key's name is never taken for a
// key. The value is everything after that "=" less its leading blanks. False when the line is no such line.
bool SplitKeyLine(const wxString& line, wxString& key, wxString& value);
