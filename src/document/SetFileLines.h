// The lines of a set description file (.vxl, .vxk): what kind each line is, and how the program spells them.
//
// Every reader of set files (the editor's reader, the collection scan, the HTML sheets) takes its lines from
// ReadSetFileLines and acts on the classification; none of them looks for key names in the text itself:
//
//     std::vector<SetFileLine> lines;
//     ReadSetFileLines(path, lines);            // false: no such file, or not readable
//     for (const SetFileLine& line : lines)
//         switch (line.kind)
//         {
//         case SetLineKind::Section: ... line.tag ...      // SectionOfTag(line.tag) for where comments go
//         case SetLineKind::Comment: ... line.comment ...  // belongs to the section opened last
//         case SetLineKind::Key:     ... line.key ...      // value: the parsers of SetFileParsers.h on line.text
//         default: break;                                  // empty lines and anything else change nothing
//         }
//
// A key counts only at the start of its line (blanks before it allowed), followed by optional blanks and "=",
// so a name, comment or path that holds another key's name sets nothing else. A section tag counts only at the
// start of a line, and "--" starts a comment only there.
#pragma once

#include <atomic>
#include <string_view>
#include <vector>

#include <wx/string.h>

// The section a line belongs to, which says where comment lines go.
enum SetFileSection
{
    SECTION_NONE = 0,
    SECTION_HEADER,
    SECTION_BACKGROUND,
    SECTION_ENVIRONMENT,
    SECTION_REFLECTION,
    SECTION_LIGHT,
    SECTION_PLATE
};

// The section lines. "[Light" and "[Plate" carry a number that readers ignore; "[Sun]" and "[Light" each open a
// light, "[Plate" a plate.
enum class SetFileTag
{
    Header,       // "[Header]"
    Background,   // "[Background]"
    Environment,  // "[Enviroment]", spelled so in every set file
    Reflection,   // "[Reflection]"
    Sun,          // "[Sun]"
    Light,        // "[Light%i]"
    Plate         // "[Plate%i]"
};

SetFileSection SectionOfTag(SetFileTag tag);

// Every key of the format, in the order the writer writes them within their section.
enum class SetFileKey
{
    ICOfile, Name, Author, Location, Comment, PREVIEWfile, GEOlat, GEOlong, Link, Date, Time, North, Height,
    BGfile, BGmap, BGu, BGv, BGheight, BGground, BGobject,
    EVfile, EVmap, EVu, EVv, EVheight, EVmulti, EVgamma, EVground, EVobject,
    REFfile, REFmap, REFu, REFv, REFheight, REFmulti, REFgamma, REFground, REFobject,
    SUNname,  // read only: names the light opened last
    SUNcolor, SUNmulti, SUNu, SUNv,
    LIGHTname, LIGHTcolor, LIGHTmulti, LIGHTu, LIGHTv,
    PLATEfile, PLATEthumb, PLATEpreview, PLATEu, PLATEv, PLATEroll, PLATEhfov, PLATErealhfov, PLATEmulti,
    PLATEgamma, PLATEwidth, PLATEheight, PLATEdistance
};
inline constexpr int kSetFileKeyCount = static_cast<int>(SetFileKey::PLATEdistance) + 1;

// How a key's value is written and read.
enum class SetValueForm
{
    Text,        // between double quotes: ParseSetValue
    Number,      // "%f", or "%.16f" for GEOlat and GEOlong, kept as a double
    // "%f" with more decimals where needed, kept as a double within single precision's range, which older
    // readers keep these values in (North, Height, map shifts, multiply, gamma, ground)
    Float,
    Integer,     // "%i", read truncated toward zero
    Colour,      // "%i,%i,%i": ParseColourValue
    Date,        // "\"%.4i:%.2i:%.2i\"": ParseDateTimeValue
    Time         // "\"%.2i:%.2i:%.2i\"": ParseDateTimeValue
};

const char* SetFileKeyName(SetFileKey key);
SetValueForm SetFileKeyForm(SetFileKey key);
// The key that stands for the field `key` sets: a sun key sets what the light key of its name does.
SetFileKey SetFieldKey(SetFileKey key);

enum class SetLineKind
{
    Empty,    // nothing but blanks
    Section,  // tag
    Comment,  // comment: a line that starts with ";", "#" or "--"
    Key,      // key
    Other     // none of these: changes nothing
};

struct SetFileLine
{
    SetLineKind kind = SetLineKind::Other;
    SetFileTag tag = SetFileTag::Header;   // for a section line
    SetFileKey key = SetFileKey::ICOfile;  // for a key line
    wxString comment;                      // for a comment line: the line less its first two characters
    wxString text;                         // the whole line, for the value parsers
};

SetFileLine ClassifySetFileLine(const wxString& line);
// The same into `into`, taking the line's text from `line` (left with what `into` held) rather than copying it.
void ClassifySetFileLineTaking(wxString& line, SetFileLine& into);

// The lines of a file, classified. Any encoding with a byte-order mark, else each line as UTF-8 when it is valid
// UTF-8 and as ISO-8859-1 otherwise; LF, CR LF and CR line ends. False, with no lines, when the file cannot be read
// or is larger than kMaxSetFileBytes. A file that holds a NUL character is read only up to it: its lines end with
// the one that holds it, which ProblemOfSetLines refuses.
// `stop`, when given, is looked at every kLinesBetweenStopLooks lines: set (from another thread), the read ends
// early with no lines.
bool ReadSetFileLines(const wxString& path, std::vector<SetFileLine>& lines,
                      const std::atomic<bool>* stop = nullptr);
inline constexpr size_t kLinesBetweenStopLooks = 4096;
std::vector<SetFileLine> ClassifySetFileLines(const std::vector<wxString>& lines);

// Why a path cannot be opened as a set. A file is refused before anything of the open set is touched.
enum class SetFileProblem
{
    None,
    Missing,       // nothing under that name
    LinkLoop,      // symbolic links that lead back to themselves
    Folder,        // a folder
    NotRegular,    // a pipe, a device, a socket
    Unreadable,    // a regular file that could not be read
    NulCharacter,  // binary data: a text file holds no NUL
    NoSetContent,  // not one section line or key of the format (an empty file, garbage, another text)
    NotSetName,    // named as neither a set nor an HDR image (the command line's extension rules)
    TooLarge,      // larger than kMaxSetFileBytes: not read at all
    NotEnoughMemory,  // the memory ran out while it was read
    ReadFailed,       // another error ended the reading
    Stopped,          // the user stopped the read: nothing to tell
};

// No set file comes near this size (a set's text is kilobytes); a larger file is refused before it is read, so
// that a stray huge file cannot hold the program for minutes and gigabytes.
inline constexpr long long kMaxSetFileBytes = 64LL * 1024 * 1024;

// What the file system says of the path alone: None for a regular file (through links), else why not. The size
// is not looked at: the same path may be a panorama of hundreds of megabytes.
SetFileProblem ProblemOfSetPath(const wxString& path);
// ProblemOfSetPath, and TooLarge for a regular file above kMaxSetFileBytes: what a reader asks before it opens
// the file, from one look at the path.
SetFileProblem ProblemOfSetFileToRead(const wxString& path);
// None when the lines can be a set: at least one section line or key, and no NUL character.
SetFileProblem ProblemOfSetLines(const std::vector<SetFileLine>& lines);
// Reads and checks a set file: the lines when it is one (None), no lines and the reason otherwise.
SetFileProblem OpenSetFileLines(const wxString& path, std::vector<SetFileLine>& lines,
                                const std::atomic<bool>* stop = nullptr);
// One sentence naming the file and the reason, for the user; `detail` is what the error said, for ReadFailed.
wxString SetFileRefusal(const wxString& path, SetFileProblem problem, const wxString& detail = wxString());

// Texts from set files are shown cut to this many characters (and an ellipsis) wherever the program shows them:
// a name of megabytes costs no more to draw or to lay out than a short one. The whole text stays in the set.
inline constexpr size_t kShownTextLimit = 300;
wxString BoundedShownText(const wxString& text);

// Writing: the pieces every writer of set files builds its lines from (the main window's writer, set creation's
// short form, a duplicated set's new name). Lines go to disk with WriteTextFileCrlf (platform/SafeFile.h).

// "<key> = <value>", with the blanks before "=" that the format gives the key (two for six plate keys).
wxString SetKeyLine(SetFileKey key, const wxString& value);
// The same with a given number of blanks before "=": set creation's short form writes "EVgamma  =" and
// "REFgamma  =" with two.
wxString SetKeyLine(SetFileKey key, int blanksBeforeEquals, const wxString& value);

wxString SetSectionLine(SetFileTag tag, int number = 0);  // the number only for Light and Plate
wxString SetCommentLine(const wxString& text);            // "; text"

// Values. Text can hold neither a double quote nor a line break in the file: a double quote is written as a
// single quote and a CR or LF as a blank, so the text reads back whole and never starts a line of its own.
wxString SetTextValue(const wxString& text);
// SetKeyLine(key, SetTextValue(text)), with the text copied once.
wxString SetTextKeyLine(SetFileKey key, const wxString& text);
// A file name as the set file can hold it: a double quote becomes a single quote and a line break a blank, as
// SetTextValue stores text, so the name written and the name read back are the same file.
wxString SetFileSafeName(const wxString& name);
wxString SetNumberValue(double value);      // "%f", more decimals where the number needs them (FormatCNumber)
wxString SetLongNumberValue(double value);  // "%.16f"
wxString SetIntegerValue(long long value);  // "%i"
wxString SetColourValue(int red, int green, int blue);
wxString SetDateValue(int year, int month, int day);
wxString SetTimeValue(int hour, int minute, int second);
