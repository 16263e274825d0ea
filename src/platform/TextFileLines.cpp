#include "platform/TextFileLines.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace

namespace {

// A byte-order mark and the encoding it selects for the whole text.
struct Mark
{
    const char* bytes;
    size_t size;
    const wxMBConv* conversion;
    size_t unit;  // the bytes of one code unit, in which a NUL character is that many zero bytes
};

// The mark `bytes` begins with, or null.
const Mark* MarkOf(const char* bytes, size_t size)
{
    static wxMBConvUTF32LE utf32le;
    static wxMBConvUTF32BE utf32be;
    static wxMBConvUTF16LE utf16le;
    static wxMBConvUTF16BE utf16be;
    // The four-byte marks first: the UTF-32 little-endian mark begins with the UTF-16 one.
    static const Mark marks[] = {
        {"\xFF\xFE\x00\x00", 4, &utf32le, 4}, {"\x00\x00\xFE\xFF", 4, &utf32be, 4},
        {"\xEF\xBB\xBF", 3, &wxConvUTF8, 1},    {"\xFF\xFE", 2, &utf16le, 2},
        {"\xFE\xFF", 2, &utf16be, 2},
    };
    for (const Mark& mark : marks)
        if (size >= mark.size && std::memcmp(bytes, mark.bytes, mark.size) == 0)
            return &mark;
    return nullptr;
}

}  // namespace

void ForEachTextLine(const std::string& bytes, const std::function<bool(wxString& line)>& take)
{
    if (const Mark* mark = MarkOf(bytes.data(), bytes.size()))
    {
        const std::wstring text =
            wxString(bytes.data() + mark->size, *mark->conversion, bytes.size() - mark->size).ToStdWstring();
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

namespace {

// Where the first NUL character of `bytes` lies in [from, to), or npos: a zero byte, or with a mark of wider
// units a whole unit of zeros. `from` is where a unit starts; a unit that runs past `to` is not looked at.
size_t FindNul(const std::string& bytes, size_t from, size_t to, size_t unit)
{
    if (unit == 1)
    {
        const void* found = std::memchr(bytes.data() + from, 0, to - from);
        return found ? static_cast<size_t>(static_cast<const char*>(found) - bytes.data()) : std::string::npos;
    }
    for (size_t at = from; at + unit <= to; at += unit)
        if (std::all_of(bytes.data() + at, bytes.data() + at + unit, [](char c) { return c == 0; }))
            return at;
    return std::string::npos;
}

}  // namespace

TextFileRead ReadTextFileBytes(const wxString& path, std::string& bytes, long long maxBytes)
{
    bytes.clear();
    // Not blocking: opening a pipe to read would wait for a writer, before the look at what the path is.
    const int fd = path.empty() ? -1 : ::open(path.utf8_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return TextFileRead::Failed;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || (maxBytes >= 0 && info.st_size > maxBytes))
    {
        ::close(fd);
        return TextFileRead::Failed;
    }
    const size_t size = static_cast<size_t>(std::max<off_t>(info.st_size, 0));
    // Read in slices, each looked through for a NUL as it arrives: binary data shows itself in its first slice,
    // and the rest of a file of many megabytes is then never read or held.
    constexpr size_t kSlice = size_t{256} << 10;
    size_t unit = 1;
    size_t looked = 0;  // where the look for a NUL goes on, at a unit's start: a unit may straddle two slices
    TextFileRead result = TextFileRead::Whole;
    for (size_t got = 0; got < size;)
    {
        const size_t slice = std::min(kSlice, size - got);
        if (got == kSlice)
            bytes.reserve(size);  // the whole only once the first slice showed text
        bytes.resize(got + slice);
        if (!ReadAt(fd, &bytes[got], slice, got))
        {
            result = TextFileRead::Failed;
            break;
        }
        got += slice;
        if (got == slice)
        {
            // The first slice holds the mark whole, or all of a shorter file.
            const Mark* mark = MarkOf(bytes.data(), got);
            unit = mark ? mark->unit : 1;
            looked = mark ? mark->size : 0;
        }
        const size_t nul = FindNul(bytes, looked, got, unit);
        if (nul != std::string::npos)
        {
            bytes.resize(nul + unit);
            result = TextFileRead::UpToNul;
            break;
        }
        looked = got - (got - looked) % unit;
    }
    ::close(fd);
    if (result == TextFileRead::Failed)
        std::string().swap(bytes);
    return result;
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
