/*
 * Reads, classifies and writes the lines of a set file. Classify sorts a line by its first
 * characters into a comment, an empty line, a section start from kTags or a known key from kKeys,
 * and kKeys also gives each key its value form and the blanks before its equals sign. Reading
 * checks the path with one stat, then decodes and classifies the lines with a look at a stop flag
 * every so often, then refuses lines with a NUL or with no section or key; any problem leaves the
 * list empty. The writing side builds key, section and comment lines and formats text, number,
 * colour, date and time values, turning line breaks into blanks and double quotes in texts into
 * apostrophes.
 */
#include "document/SetFileLines.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/CNumbers.h"
#include "platform/SafeFile.h"
#include "platform/Paths.h"
#include "platform/TextFileLines.h"

namespace {

// blanksBeforeEquals is the number of blanks SetKeyLine puts between the name and the equals sign;
// most keys take one, six plate keys take two.
struct KeyInfo
{
    const char* name;
    SetValueForm form;
    int blanksBeforeEquals;
};

// In SetFileKey order.
const KeyInfo kKeys[kSetFileKeyCount] = {
    {"ICOfile", SetValueForm::Text, 1},
    {"Name", SetValueForm::Text, 1},
    {"Author", SetValueForm::Text, 1},
    {"Location", SetValueForm::Text, 1},
    {"Comment", SetValueForm::Text, 1},
    {"PREVIEWfile", SetValueForm::Text, 1},
    {"GEOlat", SetValueForm::Number, 1},
    {"GEOlong", SetValueForm::Number, 1},
    {"Link", SetValueForm::Text, 1},
    {"Date", SetValueForm::Date, 1},
    {"Time", SetValueForm::Time, 1},
    {"North", SetValueForm::Float, 1},
    {"Height", SetValueForm::Float, 1},
    {"BGfile", SetValueForm::Text, 1},
    {"BGmap", SetValueForm::Integer, 1},
    {"BGu", SetValueForm::Float, 1},
    {"BGv", SetValueForm::Float, 1},
    {"BGheight", SetValueForm::Integer, 1},
    {"BGground", SetValueForm::Float, 1},
    {"BGobject", SetValueForm::Text, 1},
    {"EVfile", SetValueForm::Text, 1},
    {"EVmap", SetValueForm::Integer, 1},
    {"EVu", SetValueForm::Float, 1},
    {"EVv", SetValueForm::Float, 1},
    {"EVheight", SetValueForm::Integer, 1},
    {"EVmulti", SetValueForm::Float, 1},
    {"EVgamma", SetValueForm::Float, 1},
    {"EVground", SetValueForm::Float, 1},
    {"EVobject", SetValueForm::Text, 1},
    {"REFfile", SetValueForm::Text, 1},
    {"REFmap", SetValueForm::Integer, 1},
    {"REFu", SetValueForm::Float, 1},
    {"REFv", SetValueForm::Float, 1},
    {"REFheight", SetValueForm::Integer, 1},
    {"REFmulti", SetValueForm::Float, 1},
    {"REFgamma", SetValueForm::Float, 1},
    {"REFground", SetValueForm::Float, 1},
    {"REFobject", SetValueForm::Text, 1},
    {"SUNname", SetValueForm::Text, 1},
    {"SUNcolor", SetValueForm::Colour, 1},
    {"SUNmulti", SetValueForm::Number, 1},
    {"SUNu", SetValueForm::Number, 1},
    {"SUNv", SetValueForm::Number, 1},
    {"LIGHTname", SetValueForm::Text, 1},
    {"LIGHTcolor", SetValueForm::Colour, 1},
    {"LIGHTmulti", SetValueForm::Number, 1},
    {"LIGHTu", SetValueForm::Number, 1},
    {"LIGHTv", SetValueForm::Number, 1},
    {"PLATEfile", SetValueForm::Text, 1},
    {"PLATEthumb", SetValueForm::Text, 1},
    {"PLATEpreview", SetValueForm::Text, 1},
    {"PLATEu", SetValueForm::Number, 1},
    {"PLATEv", SetValueForm::Number, 1},
    {"PLATEroll", SetValueForm::Number, 1},
    {"PLATEhfov", SetValueForm::Number, 2},
    {"PLATErealhfov", SetValueForm::Number, 2},
    {"PLATEmulti", SetValueForm::Number, 2},
    {"PLATEgamma", SetValueForm::Number, 2},
    {"PLATEwidth", SetValueForm::Integer, 1},
    {"PLATEheight", SetValueForm::Integer, 2},
    {"PLATEdistance", SetValueForm::Number, 2},
};

// One table serves both directions: Classify matches a line's start against these texts, and
// SetSectionLine writes them.
struct TagInfo
{
    SetFileTag tag;
    const char* text;  // what the line starts with
};

// The Light and Plate texts stop before the closing bracket because a number follows; since only
// the start is matched, any line beginning with one of them is that section, whatever follows.
const TagInfo kTags[] = {
    {SetFileTag::Header, "[Header]"},   {SetFileTag::Background, "[Background]"},
    {SetFileTag::Environment, "[Enviroment]"}, {SetFileTag::Reflection, "[Reflection]"},
    {SetFileTag::Sun, "[Sun]"},         {SetFileTag::Light, "[Light"},
    {SetFileTag::Plate, "[Plate"},
};

// kKeys is indexed by the key's enum value, so the table must stay in SetFileKey order and the key
// must be below kSetFileKeyCount.
const KeyInfo& Info(SetFileKey key)
{
    return kKeys[static_cast<int>(key)];
}

// A count of zero or less gives an empty string.
wxString Repeat(char c, int count)
{
    return count > 0 ? wxString(c, static_cast<size_t>(count)) : wxString();
}

// printf's "%.<digits>i": at least that many digits, a minus sign in front of them.
wxString ZeroPadded(int value, int digits)
{
    // Widened before negating, so the most negative int still has a magnitude; for example -5 with
    // 4 digits gives "0005" after padding and "-0005" in the end.
    const long long wide = value;
    wxString text = FormatCInt(wide < 0 ? -wide : wide);
    if (static_cast<int>(text.length()) < digits)
        text = Repeat('0', digits - static_cast<int>(text.length())) + text;
    return wide < 0 ? "-" + text : text;
}

// One line of text stays one line, and a text value stays inside its quotes.
wxString WithoutLineBreaks(const wxString& text)
{
    // Each CR and each LF becomes one blank, so a CRLF becomes two and the length does not change.
    wxString result = text;
    result.Replace("\r", " ");
    result.Replace("\n", " ");
    return result;
}

}  // namespace

SetFileSection SectionOfTag(SetFileTag tag)
{
    // The sun and the lights share one section kind; a value outside the enum falls through to
    // SECTION_NONE.
    switch (tag)
    {
    case SetFileTag::Header:
        return SECTION_HEADER;
    case SetFileTag::Background:
        return SECTION_BACKGROUND;
    case SetFileTag::Environment:
        return SECTION_ENVIRONMENT;
    case SetFileTag::Reflection:
        return SECTION_REFLECTION;
    case SetFileTag::Sun:
    case SetFileTag::Light:
        return SECTION_LIGHT;
    case SetFileTag::Plate:
        return SECTION_PLATE;
    }
    return SECTION_NONE;
}

const char* SetFileKeyName(SetFileKey key)
{
    return Info(key).name;
}

SetValueForm SetFileKeyForm(SetFileKey key)
{
    return Info(key).form;
}

SetFileKey SetFieldKey(SetFileKey key)
{
    // A sun key maps to the light key of the same field, so the sun's values are handled as a
    // light's; every other key maps to itself.
    switch (key)
    {
    case SetFileKey::SUNname: return SetFileKey::LIGHTname;
    case SetFileKey::SUNcolor: return SetFileKey::LIGHTcolor;
    case SetFileKey::SUNmulti: return SetFileKey::LIGHTmulti;
    case SetFileKey::SUNu: return SetFileKey::LIGHTu;
    case SetFileKey::SUNv: return SetFileKey::LIGHTv;
    default: return key;
    }
}

namespace {

// Classifies `line` into `result`, whose text is still to be given.
void Classify(const wxString& line, SetFileLine& result)
{
    // Read in place, character by character: a collection scan classifies a million lines, and every temporary
    // string or converted literal here would be paid for each of them.
    const wchar_t* const chars = line.wc_str();
    const size_t length = line.length();
    // Compares each byte of the ASCII text, widened to wchar_t, with the line from position at,
    // and gives false when the line ends first; an empty text matches anywhere.
    const auto startsWithAt = [&](size_t at, const char* text) {
        for (size_t i = 0; text[i] != '\0'; ++i)
            if (at + i >= length || chars[at + i] != static_cast<wchar_t>(static_cast<unsigned char>(text[i])))
                return false;
        return true;
    };
    const auto isBlank = [](wchar_t c) { return c == L' ' || c == L'\t'; };

    // Comment markers count only in the first column, before blanks are skipped, so an indented
    // ';' is no comment. Two characters are dropped whatever the marker: "; note" keeps "note",
    // "--x" keeps "x", and ";x" keeps nothing.
    if (startsWithAt(0, ";") || startsWithAt(0, "#") || startsWithAt(0, "--"))
    {
        result.kind = SetLineKind::Comment;
        result.comment = length > 2 ? line.substr(2) : wxString();
        return;
    }

    size_t start = 0;
    while (start < length && isBlank(chars[start]))
        ++start;
    // A line of no characters, or of blanks and tabs only, is Empty.
    if (start == length)
    {
        result.kind = SetLineKind::Empty;
        return;
    }

    // Tags are looked for after the leading blanks; the first entry that matches decides.
    for (const TagInfo& tag : kTags)
        if (startsWithAt(start, tag.text))
        {
            result.kind = SetLineKind::Section;
            result.tag = tag.tag;
            return;
        }

    KeyLineSpan span;
    // A line with no key span keeps the kind the result already had.
    if (!FindKeyLine(line, span))
        return;
    // The names' lengths are worked out once, on first use, so each line compares a length before
    // any characters.
    static const std::array<size_t, kSetFileKeyCount> keyLengths = [] {
        std::array<size_t, kSetFileKeyCount> lengths{};
        for (int i = 0; i < kSetFileKeyCount; ++i)
            lengths[i] = std::char_traits<char>::length(kKeys[i].name);
        return lengths;
    }();
    for (int i = 0; i < kSetFileKeyCount; ++i)
        if (keyLengths[i] == span.keyEnd - span.keyStart && startsWithAt(span.keyStart, kKeys[i].name))
        {
            result.kind = SetLineKind::Key;
            result.key = static_cast<SetFileKey>(i);
            break;
        }
}

}  // namespace

SetFileLine ClassifySetFileLine(const wxString& line)
{
    SetFileLine result;
    Classify(line, result);
    // The text is copied in only after classifying, which reads the line itself.
    result.text = line;
    return result;
}

void ClassifySetFileLineTaking(wxString& line, SetFileLine& into)
{
    // Resets every field Classify may leave untouched, so a reused SetFileLine keeps nothing of
    // the line it held before.
    into.kind = SetLineKind::Other;
    into.tag = SetFileTag::Header;
    into.key = SetFileKey::ICOfile;
    into.comment.clear();
    Classify(line, into);
    // Swapped, not copied: line is left holding the result's old text.
    into.text.swap(line);
}

std::vector<SetFileLine> ClassifySetFileLines(const std::vector<wxString>& lines)
{
    std::vector<SetFileLine> classified;
    // Room for every line is taken once, so the classified lines are not moved again while the
    // vector grows.
    classified.reserve(lines.size());
    for (const wxString& line : lines)
    {
        classified.emplace_back();
        Classify(line, classified.back());
        classified.back().text = line;
    }
    return classified;
}

// Returns false only when the bytes cannot be read; a stop leaves the list empty and still returns
// true, and the caller tells it apart by the flag.
bool ReadSetFileLines(const wxString& path, std::vector<SetFileLine>& lines, const std::atomic<bool>* stop)
{
    lines.clear();
    std::string bytes;
    if (ReadTextFileBytes(path, bytes, kMaxSetFileBytes) == TextFileRead::Failed)
        return false;
    // Each line is classified as it is decoded and its text moved, not copied, into place: the file's lines are
    // held once, and the room for them is taken once (growing would copy them all again and again).
    lines.reserve(CountTextLines(bytes));
    size_t sinceLook = 0;
    bool stopped = false;
    ForEachTextLine(bytes, [&](wxString& line) {
        // The flag is loaded only once every kLinesBetweenStopLooks lines; returning false ends
        // the walk through the lines.
        stopped = ++sinceLook % kLinesBetweenStopLooks == 0 && stop && stop->load();
        if (stopped)
            return false;
        lines.emplace_back();
        ClassifySetFileLineTaking(line, lines.back());
        return true;
    });
    if (stopped)
        std::vector<SetFileLine>().swap(lines);
    return true;
}

namespace {

SetFileProblem LookAtSetPath(const wxString& path, struct stat& info)
{
    // An empty path is Missing without calling stat.
    if (path.empty())
        return SetFileProblem::Missing;
    if (::stat(path.utf8_str(), &info) != 0)
    {
        // What the system says is what the user hears: a link loop is no missing file, and a file in a folder
        // that may not be entered is there but cannot be read.
        if (errno == ELOOP)
            return SetFileProblem::LinkLoop;
        return errno == ENOENT || errno == ENOTDIR ? SetFileProblem::Missing : SetFileProblem::Unreadable;
    }
    // stat follows links, so a link to a folder is Folder and a link to a device is NotRegular.
    if (S_ISDIR(info.st_mode))
        return SetFileProblem::Folder;
    if (!S_ISREG(info.st_mode))
        return SetFileProblem::NotRegular;
    return SetFileProblem::None;
}

}  // namespace

SetFileProblem ProblemOfSetPath(const wxString& path)
{
    struct stat info {};
    return LookAtSetPath(path, info);
}

SetFileProblem ProblemOfSetFileToRead(const wxString& path)
{
    // A collection scan reads a hundred thousand sets: the size comes from the same look as the file's kind.
    struct stat info {};
    const SetFileProblem problem = LookAtSetPath(path, info);
    // The size counts only for a path that passed every other check.
    if (problem == SetFileProblem::None && info.st_size > kMaxSetFileBytes)
        return SetFileProblem::TooLarge;
    return problem;
}

SetFileProblem ProblemOfSetLines(const std::vector<SetFileLine>& lines)
{
    // A NUL anywhere returns at once; a file of only comments and blank lines has no set content.
    bool setContent = false;
    for (const SetFileLine& line : lines)
    {
        if (line.text.find(wxUniChar(0)) != wxString::npos)
            return SetFileProblem::NulCharacter;
        setContent = setContent || line.kind == SetLineKind::Section || line.kind == SetLineKind::Key;
    }
    return setContent ? SetFileProblem::None : SetFileProblem::NoSetContent;
}

SetFileProblem OpenSetFileLines(const wxString& path, std::vector<SetFileLine>& lines, const std::atomic<bool>* stop)
{
    lines.clear();
    // Each step runs only while no problem has been found: the path, the reading, the stop flag,
    // then the lines' content. A stop seen after reading is Stopped, for which SetFileRefusal
    // gives no message.
    SetFileProblem problem = ProblemOfSetFileToRead(path);
    if (problem == SetFileProblem::None && !ReadSetFileLines(path, lines, stop))
        problem = SetFileProblem::Unreadable;
    if (problem == SetFileProblem::None && stop && stop->load())
        problem = SetFileProblem::Stopped;
    if (problem == SetFileProblem::None)
        problem = ProblemOfSetLines(lines);
    // On any problem the list is emptied, so a caller never gets a partly read set.
    if (problem != SetFileProblem::None)
        lines.clear();
    return problem;
}

wxString SetFileRefusal(const wxString& path, SetFileProblem problem, const wxString& detail)
{
    // detail is used only for ReadFailed; None and Stopped give an empty text, and the caller
    // shows nothing for them.
    const wxString quoted = "\"" + path + "\"";
    switch (problem)
    {
    case SetFileProblem::None:
    case SetFileProblem::Stopped:
        return wxString();
    case SetFileProblem::Missing:
        return quoted + " could not be opened: there is no such file.";
    case SetFileProblem::LinkLoop:
        return quoted + " could not be opened: it is a symbolic link in a loop of links that never reaches a file.";
    case SetFileProblem::Folder:
        return quoted + " is not a Vexa set file: it is a folder.";
    case SetFileProblem::NotRegular:
        return quoted + " is not a Vexa set file: it is not a regular file.";
    case SetFileProblem::Unreadable:
        return quoted + " could not be read.";
    case SetFileProblem::NulCharacter:
        return quoted + " is not a Vexa set file: it holds binary data.";
    case SetFileProblem::NoSetContent:
        return quoted + " is not a Vexa set file: it holds no section or key of a set.";
    case SetFileProblem::NotSetName:
        return quoted + " is not a Vexa set file: its name ends neither in .vxl nor in .exr, .hdr or .pfm.";
    case SetFileProblem::TooLarge:
        return quoted + " was not read: it is larger than 64 MiB, far more than any set file.";
    case SetFileProblem::NotEnoughMemory:
        return quoted + " was not read: there is not enough memory to read it. The open set stays as it was.";
    case SetFileProblem::ReadFailed:
        return quoted + " was not read: an error stopped the reading (" + detail + "). The open set stays as it was.";
    }
    return wxString();
}

wxString BoundedShownText(const wxString& text)
{
    // A longer text is cut to kShownTextLimit characters and an ellipsis is added, one character
    // past the limit.
    if (text.length() <= kShownTextLimit)
        return text;
    return text.substr(0, kShownTextLimit) + wxString::FromUTF8("\u2026");
}

wxString SetKeyLine(SetFileKey key, const wxString& value)
{
    // Uses the key's own number of blanks from kKeys.
    return SetKeyLine(key, Info(key).blanksBeforeEquals, value);
}

wxString SetKeyLine(SetFileKey key, int blanksBeforeEquals, const wxString& value)
{
    return wxString(Info(key).name) + Repeat(' ', blanksBeforeEquals) + "= " + value;
}

wxString SetSectionLine(SetFileTag tag, int number)
{
    for (const TagInfo& info : kTags)
        if (info.tag == tag)
        {
            // Light and plate section lines carry their number and the closing bracket: Plate with
            // 3 gives "[Plate3]". Other tags ignore the number.
            if (tag == SetFileTag::Light || tag == SetFileTag::Plate)
                return wxString(info.text) + FormatCInt(number) + "]";
            return info.text;
        }
    // A tag missing from kTags gives an empty line.
    return wxString();
}

wxString SetCommentLine(const wxString& text)
{
    return "; " + WithoutLineBreaks(text);
}

namespace {

// Appends the text as a value: one copy of it, mended in place. A comment may be megabytes, and the unsaved mark
// writes it often.
void AppendTextValue(wxString& out, const wxString& text)
{
    // start is where the text's first character lands, one past the opening quote; the room
    // reserved covers the text and both quotes.
    const size_t start = out.length() + 1;
    out.reserve(start + text.length() + 1);
    out += '"';
    out += text;
    // Looked for in the text itself, character by character: a search for any of three characters tests each of
    // them at every place, which for a comment of megabytes cost more than the copy.
    const wchar_t* const chars = text.wc_str();
    for (size_t i = 0, length = text.length(); i < length; ++i)
        if (chars[i] == L'\r' || chars[i] == L'\n' || chars[i] == L'"')
            out[start + i] = chars[i] == L'"' ? wxUniChar('\'') : wxUniChar(' ');
    out += '"';
}

}  // namespace

wxString SetTextValue(const wxString& text)
{
    wxString value;
    AppendTextValue(value, text);
    return value;
}

wxString SetTextKeyLine(SetFileKey key, const wxString& text)
{
    // The key line with an empty value, then the quoted text added to it without another copy of
    // the text.
    wxString line = SetKeyLine(key, wxString());
    AppendTextValue(line, text);
    return line;
}

wxString SetFileSafeName(const wxString& name)
{
    // The text as a set file would store it, with its surrounding quotes cut off: the same blanks
    // and apostrophes, and an empty name stays empty.
    const wxString stored = SetTextValue(name);
    return stored.Mid(1, stored.length() - 2);
}

wxString SetNumberValue(double value)
{
    return FormatCNumber(value);
}

wxString SetLongNumberValue(double value)
{
    return FormatCFixed(value, 16);
}

wxString SetIntegerValue(long long value)
{
    return FormatCInt(value);
}

wxString SetColourValue(int red, int green, int blue)
{
    // Three integers joined by commas with no blanks, as 255,128,0.
    return FormatCInt(red) + "," + FormatCInt(green) + "," + FormatCInt(blue);
}

wxString SetDateValue(int year, int month, int day)
{
    // The year is padded to at least four digits, month and day to two, joined by colons inside
    // double quotes.
    return "\"" + ZeroPadded(year, 4) + ":" + ZeroPadded(month, 2) + ":" + ZeroPadded(day, 2) + "\"";
}

wxString SetTimeValue(int hour, int minute, int second)
{
    // Each part is padded to at least two digits: 9, 5 and 0 give "09:05:00".
    return "\"" + ZeroPadded(hour, 2) + ":" + ZeroPadded(minute, 2) + ":" + ZeroPadded(second, 2) + "\"";
}
