// Reading the program's text files (settings, set descriptions, anything a user may have edited elsewhere).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <wx/string.h>

// The lines of a text file's bytes. A byte-order mark selects UTF-8, UTF-16 or UTF-32 in either byte order for
// the whole text. Without one each line is decoded on its own: as UTF-8 when it is valid UTF-8, else as
// ISO-8859-1, so a file that mixes both (an older set edited with a newer program) keeps every letter. LF,
// CR LF and CR all end a line; the line ends are dropped, and a last line without an end still counts.
std::vector<wxString> DecodeTextLines(const std::string& bytes);
// The same lines handed one at a time, in order, to `take`, which may swap the text out of its argument (a file
// of millions of lines is then never held twice) and returns false to end the reading there.
void ForEachTextLine(const std::string& bytes, const std::function<bool(wxString& line)>& take);
// At least the number of lines those give, read from the line ends alone: for reserving room.
size_t CountTextLines(const std::string& bytes);

// How much of a text file ReadTextFileBytes read.
enum class TextFileRead
{
    Whole,    // every byte
    UpToNul,  // up to and with the first NUL character: no text holds one, so the rest was not read
    Failed,   // nothing: the file could not be opened or read, is no regular file, or is larger than the limit
};
// A file's bytes, read as ReadWholeFile reads them but looked through for a NUL character as they arrive: a zero
// byte, or under a UTF-16 or UTF-32 byte-order mark a code unit of zeros (such text holds zero bytes in its
// letters). A file of binary data is so told from its first bytes, however large it is.
TextFileRead ReadTextFileBytes(const wxString& path, std::string& bytes, long long maxBytes = -1);

// The lines of a whole file, decoded as DecodeTextLines does. Returns false (and no lines) when the file cannot
// be opened or read, is no regular file, or (with a limit) is larger than `maxBytes`.
bool ReadTextFileLines(const wxString& path, std::vector<wxString>& lines, long long maxBytes = -1);

// A "key = value" line of the program's files. The key must open the line (blanks and tabs before it allowed) and
// be followed by optional blanks and "=", so a value that holds "=" or another key's name is never taken for a
// key. The value is everything after that "=" less its leading blanks. False when the line is no such line.
bool SplitKeyLine(const wxString& line, wxString& key, wxString& value);

// Where such a line's key and value stand in it, found without copying any of it: the key is
// [keyStart, keyEnd), the value runs from valueStart to the end. False when the line is no such line.
struct KeyLineSpan
{
    size_t keyStart = 0;
    size_t keyEnd = 0;
    size_t valueStart = 0;
};
bool FindKeyLine(const wxString& line, KeyLineSpan& span);
