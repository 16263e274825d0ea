#include "platform/TextFileLines.h"

#include <algorithm>
#include <iterator>
#include <string>

#include <wx/strconv.h>

#include "platform/Paths.h"
#include "platform/SafeFile.h"

namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(const char* text, size_t length, bool& ascii)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    ascii = true;
    size_t i = 0;
    while (i < length)
    {
        const unsigned char c = s[i];
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        ascii = false;
        size_t extra = 0;
        unsigned char low = 0x80, high = 0xBF;  // the allowed range of the first continuation byte
        if (c >= 0xC2 && c <= 0xDF)
            extra = 1;
        else if (c >= 0xE0 && c <= 0xEF)
        {
            extra = 2;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        }
        else if (c >= 0xF0 && c <= 0xF4)
        {
            extra = 3;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        }
        else
            return false;
        if (i + extra >= length)
            return false;
        if (s[i + 1] < low || s[i + 1] > high)
            return false;
        for (size_t k = 2; k <= extra; ++k)
            if (s[i + k] < 0x80 || s[i + k] > 0xBF)
                return false;
        i += extra + 1;
    }
    return true;
}

// Each byte as the character of the same number: ASCII, and the Latin-1 that older sets were written in, whose
// every byte is a letter.
wxString Widened(const char* text, size_t length)
{
    wchar_t buffer[256];
    std::wstring longer;
    wchar_t* wide = buffer;
    if (length > std::size(buffer))
    {
        longer.resize(length);
        wide = longer.data();
    }
    for (size_t i = 0; i < length; ++i)
        wide[i] = static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
    return wxString(wide, length);
}

wxString DecodeLine(const char* text, size_t length)
{
    // Most lines are ASCII, which needs none of the UTF-8 decoder's work.
    bool ascii = true;
    if (IsValidUtf8(text, length, ascii) && !ascii)
        return wxString::FromUTF8(text, length);
    return Widened(text, length);
}

// Calls `take` with each line (without its end) of `length` units starting at `text`, until it returns false:
// LF, CR LF and CR end a line, and a last line without an end still counts.
template <class Unit, class Take>
void SplitLines(const Unit* text, size_t length, Take take)
{
    size_t start = 0;
    size_t i = 0;
    while (i < length)
    {
        if (text[i] == Unit('\n') || text[i] == Unit('\r'))
        {
            if (!take(text + start, i - start))
                return;
            if (text[i] == Unit('\r') && i + 1 < length && text[i + 1] == Unit('\n'))
                ++i;
            start = ++i;
        }
        else
            ++i;
    }
    if (start < length)
        take(text + start, length - start);
}

bool StartsWith(const std::string& bytes, const char* mark, size_t size)
{
    return bytes.size() >= size && bytes.compare(0, size, mark, size) == 0;
}

}  // namespace

void ForEachTextLine(const std::string& bytes, const std::function<bool(wxString& line)>& take)
{
    struct Mark
    {
        const char* bytes;
        size_t size;
        const wxMBConv* conversion;
    };
    static wxMBConvUTF32LE utf32le;
    static wxMBConvUTF32BE utf32be;
    static wxMBConvUTF16LE utf16le;
    static wxMBConvUTF16BE utf16be;
    // The four-byte marks first: the UTF-32 little-endian mark begins with the UTF-16 one.
    const Mark marks[] = {
        {"\xFF\xFE\x00\x00", 4, &utf32le}, {"\x00\x00\xFE\xFF", 4, &utf32be}, {"\xEF\xBB\xBF", 3, &wxConvUTF8},
        {"\xFF\xFE", 2, &utf16le},         {"\xFE\xFF", 2, &utf16be},
    };
    for (const Mark& mark : marks)
        if (StartsWith(bytes, mark.bytes, mark.size))
        {
            const std::wstring text =
                wxString(bytes.data() + mark.size, *mark.conversion, bytes.size() - mark.size).ToStdWstring();
            SplitLines(text.data(), text.size(), [&](const wchar_t* line, size_t length) {
                wxString decoded(line, length);
                return take(decoded);
            });
            return;
        }
    // Without a mark each line is read on its own: one stray byte must not turn every other line into Latin-1.
    // Plain ASCII, nearly every line of a large file, is widened straight through one buffer: the general
    // conversion costs a scratch allocation and two passes for each of millions of lines.
    std::wstring wide;
    SplitLines(bytes.data(), bytes.size(), [&](const char* line, size_t length) {
        const bool ascii = std::all_of(line, line + length, [](char c) { return (c & 0x80) == 0; });
        if (ascii)
        {
            // Element by element into the room the buffer has: assigning a range would make a string first.
            wide.resize(length);
            for (size_t i = 0; i < length; ++i)
                wide[i] = static_cast<wchar_t>(line[i]);
        }
        wxString decoded = ascii ? wxString(wide.data(), length) : DecodeLine(line, length);
        return take(decoded);
    });
}

size_t CountTextLines(const std::string& bytes)
{
    size_t count = 1;
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')))
            ++count;
    return count;
}

std::vector<wxString> DecodeTextLines(const std::string& bytes)
{
    std::vector<wxString> lines;
    // Reserved: growing would copy every line made so far, again and again.
    lines.reserve(CountTextLines(bytes));
    ForEachTextLine(bytes, [&](wxString& line) {
        lines.emplace_back();
        lines.back().swap(line);
        return true;
    });
    return lines;
}

bool ReadTextFileLines(const wxString& path, std::vector<wxString>& lines, long long maxBytes)
{
    lines.clear();
    // A folder or a device is no text file (ReadWholeFile reads regular files only).
    std::string bytes;
    if (!ReadWholeFile(path, bytes, maxBytes))
        return false;
    lines = DecodeTextLines(bytes);
    return true;
}

namespace {

bool IsBlank(wxUniChar c)
{
    return c == ' ' || c == '\t';
}

size_t SkipBlanks(const wxString& line, size_t i)
{
    while (i < line.length() && IsBlank(line[i]))
        ++i;
    return i;
}

}  // namespace

bool FindKeyLine(const wxString& line, KeyLineSpan& span)
{
    const size_t start = SkipBlanks(line, 0);
    size_t end = start;
    while (end < line.length() && !IsBlank(line[end]) && line[end] != '=')
        ++end;
    const size_t equals = SkipBlanks(line, end);
    if (end == start || equals == line.length() || line[equals] != '=')
        return false;
    span = KeyLineSpan{start, end, SkipBlanks(line, equals + 1)};
    return true;
}

bool SplitKeyLine(const wxString& line, wxString& key, wxString& value)
{
    KeyLineSpan span;
    if (!FindKeyLine(line, span))
        return false;
    key = line.substr(span.keyStart, span.keyEnd - span.keyStart);
    value = line.substr(span.valueStart);
    return true;
}
