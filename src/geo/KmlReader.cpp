#include "geo/KmlReader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <expat.h>
#include <iconv.h>
#include <wx/ffile.h>

#include "imaging/FileReading.h"
#include "platform/CNumbers.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"

namespace {

// Read at a time; also how often progress is told.
constexpr size_t kPieceBytes = 1 << 20;
// A name longer than this is cut: no list shows more, and a hostile file cannot grow one without end.
constexpr size_t kMaxNameBytes = 1024;
// Longer than the name of any encoding.
constexpr size_t kMaxEncodingNameBytes = 64;
// Enough for the first "lon,lat,alt" tuple after any blanks.
constexpr size_t kMaxValueBytes = 4096;
// What the system's converter gives when it cannot be opened, and when it fails.
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);
constexpr size_t kConverterFailed = static_cast<size_t>(-1);
// More than the letters a converter holds back for its flush.
constexpr size_t kFlushBytes = 64;

std::string_view LocalName(const XML_Char* name)
{
    const std::string_view full(name);
    const size_t colon = full.rfind(':');
    return colon == std::string_view::npos ? full : full.substr(colon + 1);
}

// The whole text must be the number: "0x10" or "12abc" is none, not 0 or 12.
double NumberOrNaN(std::string_view text)
{
    return ReadLocationNumber(text).value_or(std::numeric_limits<double>::quiet_NaN());
}

std::string_view Trimmed(std::string_view text)
{
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// A number's text as the writers of kml mean it: a no-break space is a blank (some editors put one before a
// value), and blanks after a comma inside a tuple ("10.5, 20.25, 0") belong to no number.
std::string NumbersText(std::string_view text)
{
    std::string plain;
    plain.reserve(text.size());
    for (size_t at = 0; at < text.size(); ++at)
    {
        if (text.compare(at, 2, "\xC2\xA0") == 0)
        {
            plain += ' ';
            ++at;
        }
        else
            plain += text[at];
    }
    std::string joined;
    joined.reserve(plain.size());
    for (const char c : plain)
        if (!((c == ' ' || c == '\t') && !joined.empty() && joined.back() == ','))
            joined += c;
    return std::string(Trimmed(joined));
}

// The key of an encoding's name: its letters and digits alone, in capitals ("utf8", "UTF-8" and "utf_8" meet).
std::string EncodingKey(const char* name)
{
    std::string key;
    for (; *name; ++name)
        if (std::isalnum(static_cast<unsigned char>(*name)))
            key += static_cast<char>(std::toupper(static_cast<unsigned char>(*name)));
    return key;
}

// The XML reader's own name for an encoding it decodes itself, under any spelling of it; none for another.
const char* ReaderEncoding(const std::string& key)
{
    static const struct
    {
        const char* key;
        const char* name;
    } kOwn[] = {{"UTF8", "UTF-8"},          {"ASCII", "US-ASCII"},       {"USASCII", "US-ASCII"},
                {"ISO88591", "ISO-8859-1"}, {"ISOLATIN1", "ISO-8859-1"}, {"LATIN1", "ISO-8859-1"},
                {"L1", "ISO-8859-1"}};
    for (const auto& own : kOwn)
        if (key == own.key)
            return own.name;
    return nullptr;
}

// Opens the system's converter to UTF-8 from an encoding named in a file, trying the name as written and then its
// key, with and without a hyphen before its number ("WINDOWS1252" is known as "WINDOWS-1252").
iconv_t OpenConverter(const char* name)
{
    const std::string key = EncodingKey(name);
    std::vector<std::string> spellings = {name, key};
    const size_t digit = key.find_first_of("0123456789");
    if (digit != std::string::npos && digit > 0)
        spellings.push_back(key.substr(0, digit) + "-" + key.substr(digit));
    for (const std::string& spelling : spellings)
    {
        const iconv_t converter = iconv_open("UTF-8", spelling.c_str());
        if (converter != kNoConverter)
            return converter;
    }
    return kNoConverter;
}

// A file written in UTF-16 or UTF-32, as its first bytes show it: a byte-order mark, or the "<" every XML file
// begins with. The XML reader knows no UTF-32 and takes any pair of UTF-16 units that begins like a surrogate pair
// for a character, so both are read through the system's converter, which tells a character from what is none.
struct WideStart
{
    const char* encoding = nullptr;  // "UTF-16" or "UTF-32"; none when the file is neither
    const char* converter = nullptr;  // the converter's name, with the order
    size_t markBytes = 0;
};

WideStart WideStartOf(const unsigned char* first, size_t size)
{
    static const struct
    {
        std::string_view bytes;
        WideStart start;
    } kStarts[] = {{{"\x00\x00\xFE\xFF", 4}, {"UTF-32", "UTF-32BE", 4}},
                   {{"\xFF\xFE\x00\x00", 4}, {"UTF-32", "UTF-32LE", 4}},
                   {{"\x00\x00\x00<", 4}, {"UTF-32", "UTF-32BE", 0}},
                   {{"<\x00\x00\x00", 4}, {"UTF-32", "UTF-32LE", 0}},
                   {"\xFE\xFF", {"UTF-16", "UTF-16BE", 2}},
                   {"\xFF\xFE", {"UTF-16", "UTF-16LE", 2}},
                   {{"\x00<", 2}, {"UTF-16", "UTF-16BE", 0}},
                   {{"<\x00", 2}, {"UTF-16", "UTF-16LE", 0}}};
    const std::string_view start(reinterpret_cast<const char*>(first), size);
    for (const auto& known : kStarts)
        if (start.substr(0, known.bytes.size()) == known.bytes)
            return known.start;
    return {};
}

// Whether a declared encoding is the wide one a file is written in (a name without an order fits either).
bool NamesWideEncoding(const std::string& key, const WideStart& wide)
{
    const std::string converterKey = EncodingKey(wide.converter);
    const std::string order = converterKey.substr(converterKey.size() - 2);
    const std::string family = EncodingKey(wide.encoding);
    std::vector<std::string> names = {family};
    if (family == "UTF32")
        names.insert(names.end(), {"UCS4", "ISO10646UCS4"});
    for (const std::string& name : names)
        if (key == name || key == name + order)
            return true;
    return false;
}

class KmlParser;

// The bytes of a file in an encoding the XML reader does not know, handed to it as UTF-8 through the system's
// converter. Some converters hold a letter back until the next one shows whether an accent joins it; only the
// flush after the last piece hands the last of them over.
class Utf8Conversion
{
public:
    Utf8Conversion(iconv_t converter, std::string encoding) : m_converter(converter), m_encoding(std::move(encoding))
    {
    }
    ~Utf8Conversion() { iconv_close(m_converter); }
    Utf8Conversion(const Utf8Conversion&) = delete;
    Utf8Conversion& operator=(const Utf8Conversion&) = delete;

    // Whether `bytes` come out of the conversion as the very same bytes: the XML reader read the declaration that
    // names the encoding as ASCII, and the file is only read in that encoding if it says the same there. The
    // converter is left as new, for the file.
    bool KeepsAsItself(std::string_view bytes)
    {
        std::string in(bytes);
        std::string out(bytes.size() + 16, '\0');
        char* inAt = in.data();
        char* outAt = out.data();
        size_t inLeft = in.size();
        size_t outLeft = out.size();
        bool same = iconv(m_converter, &inAt, &inLeft, &outAt, &outLeft) != kConverterFailed && inLeft == 0 &&
                    iconv(m_converter, nullptr, nullptr, &outAt, &outLeft) != kConverterFailed;
        same = same && std::string_view(out.data(), out.size() - outLeft) == bytes;
        iconv(m_converter, nullptr, nullptr, nullptr, nullptr);
        return same;
    }

    // Empty when the piece was taken; else why not.
    wxString Feed(KmlParser& parser, const char* bytes, size_t size, bool last);

private:
    void CountLineEnds(const char* text, size_t size)
    {
        for (size_t at = 0; at < size; ++at)
        {
            if (text[at] == '\r' || (text[at] == '\n' && !m_afterReturn))
                ++m_lineEnds;
            m_afterReturn = text[at] == '\r';
        }
    }

    iconv_t m_converter;
    std::string m_encoding;  // as the file names it
    std::string m_pending;   // the start of a character the last piece ended inside
    unsigned long m_lineEnds = 0;
    bool m_afterReturn = false;
};

class KmlParser
{
public:
    // `encoding`, when given, is read in place of the one the file declares.
    // `wide`, when given, is the encoding of a file written in UTF-16 or UTF-32, which it may declare only as such.
    explicit KmlParser(const char* encoding = nullptr, const WideStart& wide = {})
        : m_parser(XML_ParserCreate(encoding)), m_wide(wide)
    {
        XML_SetUserData(m_parser, this);
        XML_SetUnknownEncodingHandler(m_parser, &KmlParser::UnknownEncoding, this);
        XML_SetXmlDeclHandler(m_parser, &KmlParser::Declared);
        XML_SetElementHandler(m_parser, &KmlParser::Start, &KmlParser::End);
        XML_SetCharacterDataHandler(m_parser, &KmlParser::Text);
        XML_SetEntityDeclHandler(m_parser, &KmlParser::EntityDeclared);
        // No external entity is ever loaded: without a handler for them expat reads none.
        XML_SetParamEntityParsing(m_parser, XML_PARAM_ENTITY_PARSING_NEVER);
    }
    ~KmlParser() { XML_ParserFree(m_parser); }
    KmlParser(const KmlParser&) = delete;
    KmlParser& operator=(const KmlParser&) = delete;

    XML_Parser Handle() const { return m_parser; }

    // Empty when the piece was taken; else why not, naming the line.
    wxString Parse(int length, bool last)
    {
        if (XML_ParseBuffer(m_parser, length, last ? XML_TRUE : XML_FALSE) != XML_STATUS_ERROR)
            return {};
        const unsigned long line = XML_GetCurrentLineNumber(m_parser);
        if (!m_encodingProblem.empty())
            return m_encodingProblem;
        if (XML_GetErrorCode(m_parser) == XML_ERROR_UNKNOWN_ENCODING)
        {
            if (!m_declaredEncoding.empty())
                return "it declares the encoding \"" + wxString::FromUTF8(m_declaredEncoding) +
                       "\", which does not write the characters of XML as their ASCII bytes, so it is not read";
        }
        if (m_entityDeclared)
            return wxString::Format("it declares an entity at line %lu, and entities are not read", line);
        return wxString::Format("it is not well-formed XML: %s at line %lu",
                                XML_ErrorString(XML_GetErrorCode(m_parser)), line);
    }

    // The XML reader's name for the encoding the file declared under another spelling; the file is read again
    // from its start in it. None when there is no such need.
    const char* ReadAgainIn() const { return m_readAgainIn; }
    // The conversion from the encoding the file declared that the XML reader does not know but the system's
    // converter does; the file is read again from its start through it. None when there is no such need.
    std::unique_ptr<Utf8Conversion> TakeConversion() { return std::move(m_conversion); }

    std::vector<Placemark> TakePlacemarks()
    {
        std::vector<Placemark> placemarks;
        placemarks.reserve(static_cast<size_t>(
            std::count_if(m_found.begin(), m_found.end(), [](const Found& f) { return f.positioned; })));
        for (Found& found : m_found)
            if (found.positioned)
                placemarks.push_back(std::move(found.placemark));
        m_found.clear();
        return placemarks;
    }

private:
    enum class Collect { Nothing, Name, Coordinates, LookAtLongitude, LookAtLatitude };

    struct Found
    {
        Placemark placemark;
        bool positioned = false;
    };
    // A Placemark element being read.
    struct Open
    {
        size_t index = 0;  // into m_found
        int depth = 0;
        int pointDepth = 0;   // of its first Point while inside it, else 0
        int lookAtDepth = 0;  // of its LookAt child while inside it, else 0
        bool hasPoint = false;
        bool hasLookAtLongitude = false;
        bool hasLookAtLatitude = false;
        double lookAtLongitude = 0.0;
        double lookAtLatitude = 0.0;
    };

    static void Start(void* self, const XML_Char* name, const XML_Char**)
    {
        static_cast<KmlParser*>(self)->OnStart(LocalName(name));
    }
    static void End(void* self, const XML_Char* name) { static_cast<KmlParser*>(self)->OnEnd(LocalName(name)); }
    static void Text(void* self, const XML_Char* text, int length)
    {
        auto* parser = static_cast<KmlParser*>(self);
        if (parser->m_collect == Collect::Nothing)
            return;
        const size_t limit = parser->m_collect == Collect::Name ? kMaxNameBytes : kMaxValueBytes;
        std::string& value = parser->m_value;
        if (parser->m_valueCut)
            return;
        size_t take = static_cast<size_t>(length);
        if (value.size() + take > limit)
        {
            // Cut before the character the limit falls in (the reader hands over whole characters), and nothing
            // of the text after it: the value is a start of the text.
            take = limit - value.size();
            while (take > 0 && (static_cast<unsigned char>(text[take]) & 0xC0) == 0x80)
                --take;
            parser->m_valueCut = true;
        }
        value.append(text, take);
    }
    static void EntityDeclared(void* self, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                               const XML_Char*, const XML_Char*, const XML_Char*)
    {
        auto* parser = static_cast<KmlParser*>(self);
        parser->m_entityDeclared = true;
        XML_StopParser(parser->m_parser, XML_FALSE);
    }

    static void XMLCALL Declared(void* self, const XML_Char*, const XML_Char* encoding, int)
    {
        auto* parser = static_cast<KmlParser*>(self);
        const WideStart& wide = parser->m_wide;
        if (!wide.encoding || !encoding || NamesWideEncoding(EncodingKey(encoding), wide))
            return;
        parser->m_encodingProblem = "it declares the encoding \"" +
                                    wxString::FromUTF8(std::string(encoding).substr(0, kMaxEncodingNameBytes)) +
                                    "\", but is written in " + wide.encoding;
        XML_StopParser(parser->m_parser, XML_FALSE);
    }

    static int XMLCALL UnknownEncoding(void* self, const XML_Char* name, XML_Encoding*)
    {
        auto* parser = static_cast<KmlParser*>(self);
        // Told in a message as the file has it; a name longer than any encoding's is cut.
        parser->m_declaredEncoding = std::string(name).substr(0, kMaxEncodingNameBytes);
        // The reader's own encodings under another spelling are read by the reader itself.
        if (const char* own = ReaderEncoding(EncodingKey(name)))
        {
            parser->m_readAgainIn = own;
            return XML_STATUS_ERROR;
        }
        const wxString declared =
            "it declares the encoding \"" + wxString::FromUTF8(parser->m_declaredEncoding) + "\", ";
        const iconv_t converter = OpenConverter(name);
        if (converter == kNoConverter)
        {
            parser->m_encodingProblem = declared + "which this system does not know";
            return XML_STATUS_ERROR;
        }
        auto conversion = std::make_unique<Utf8Conversion>(converter, name);
        // The declaration as the file has it, which the reader read as ASCII.
        int offset = 0;
        int size = 0;
        const char* context = XML_GetInputContext(parser->m_parser, &offset, &size);
        const int count = XML_GetCurrentByteCount(parser->m_parser);
        const std::string_view declaration =
            context && count > 0 && offset + count <= size ? std::string_view(context + offset, count)
                                                           : std::string_view();
        if (XML_GetCurrentByteIndex(parser->m_parser) != 0)
            parser->m_encodingProblem = declared + "but begins with the byte-order mark of another encoding";
        else if (declaration.empty() || !conversion->KeepsAsItself(declaration))
            parser->m_encodingProblem =
                declared + "which does not write the characters of XML as their ASCII bytes, so it is not read";
        else
            parser->m_conversion = std::move(conversion);
        return XML_STATUS_ERROR;
    }

    void OnStart(std::string_view name)
    {
        ++m_depth;
        if (name == "Placemark")
        {
            m_open.push_back(Open{m_found.size(), m_depth});
            m_found.emplace_back();
            return;
        }
        if (m_open.empty() || m_collect != Collect::Nothing)
            return;
        Open& open = m_open.back();
        const bool child = m_depth == open.depth + 1;
        if (child && name == "name")
            Begin(Collect::Name);
        else if (name == "Point" && !open.hasPoint && open.pointDepth == 0)
            open.pointDepth = m_depth;
        else if (name == "coordinates" && open.pointDepth != 0)
            Begin(Collect::Coordinates);
        else if (child && name == "LookAt")
            open.lookAtDepth = m_depth;
        else if (open.lookAtDepth != 0 && m_depth == open.lookAtDepth + 1 && name == "longitude")
            Begin(Collect::LookAtLongitude);
        else if (open.lookAtDepth != 0 && m_depth == open.lookAtDepth + 1 && name == "latitude")
            Begin(Collect::LookAtLatitude);
    }

    void Begin(Collect what)
    {
        m_collect = what;
        m_collectDepth = m_depth;
        m_value.clear();
        m_valueCut = false;
    }

    void OnEnd(std::string_view name)
    {
        if (m_collect != Collect::Nothing && m_depth == m_collectDepth)
            Finish();
        if (!m_open.empty())
        {
            Open& open = m_open.back();
            if (m_depth == open.pointDepth)
                open.pointDepth = 0;
            if (m_depth == open.lookAtDepth)
                open.lookAtDepth = 0;
            if (m_depth == open.depth && name == "Placemark")
            {
                Found& found = m_found[open.index];
                if (!open.hasPoint && open.hasLookAtLongitude && open.hasLookAtLatitude)
                {
                    found.placemark.longitude = open.lookAtLongitude;
                    found.placemark.latitude = open.lookAtLatitude;
                    found.positioned = true;
                }
                m_open.pop_back();
            }
        }
        --m_depth;
    }

    void Finish()
    {
        Open& open = m_open.back();
        Found& found = m_found[open.index];
        const std::string_view value = Trimmed(m_value);
        const std::string numbers = m_collect == Collect::Name ? std::string() : NumbersText(value);
        switch (m_collect)
        {
        case Collect::Name:
        {
            found.placemark.name = wxString::FromUTF8(value.data(), value.size());
            break;
        }
        case Collect::Coordinates:
        {
            const std::string_view tuple = std::string_view(numbers).substr(0, numbers.find_first_of(" \t\r\n"));
            if (!tuple.empty())
            {
                // lon,lat[,alt]
                const size_t comma = tuple.find(',');
                found.placemark.longitude = NumberOrNaN(tuple.substr(0, comma));
                if (comma == std::string_view::npos)
                    found.placemark.latitude = std::numeric_limits<double>::quiet_NaN();
                else
                {
                    const std::string_view rest = tuple.substr(comma + 1);
                    found.placemark.latitude = NumberOrNaN(rest.substr(0, rest.find(',')));
                }
                found.positioned = true;
                open.hasPoint = true;
                open.pointDepth = 0;  // later coordinates of this Point or of other Points do not count
            }
            break;
        }
        case Collect::LookAtLongitude:
        case Collect::LookAtLatitude:
        {
            // Some writers put a decimal comma here.
            std::string number = numbers;
            std::replace(number.begin(), number.end(), ',', '.');
            const bool isLongitude = m_collect == Collect::LookAtLongitude;
            (isLongitude ? open.lookAtLongitude : open.lookAtLatitude) = NumberOrNaN(number);
            (isLongitude ? open.hasLookAtLongitude : open.hasLookAtLatitude) = true;
            break;
        }
        case Collect::Nothing:
            break;
        }
        m_collect = Collect::Nothing;
        m_value.clear();
    }

    XML_Parser m_parser;
    std::vector<Found> m_found;
    std::vector<Open> m_open;
    int m_depth = 0;
    Collect m_collect = Collect::Nothing;
    int m_collectDepth = 0;
    std::string m_value;
    bool m_valueCut = false;  // at its limit
    bool m_entityDeclared = false;
    std::string m_declaredEncoding;
    wxString m_encodingProblem;
    const char* m_readAgainIn = nullptr;
    std::unique_ptr<Utf8Conversion> m_conversion;
    WideStart m_wide;
};

wxString Utf8Conversion::Feed(KmlParser& parser, const char* bytes, size_t size, bool last)
{
    m_pending.append(bytes, size);
    char* in = m_pending.data();
    size_t inLeft = m_pending.size();
    while (inLeft > 0)
    {
        // Room for the UTF-8 of most pieces at once; a piece that needs more takes more rounds.
        const size_t room = std::min(kPieceBytes, inLeft * 4 + kFlushBytes);
        char* const out = static_cast<char*>(XML_GetBuffer(parser.Handle(), static_cast<int>(room)));
        if (!out)
            return "there is not enough memory";
        char* outAt = out;
        size_t outLeft = room;
        errno = 0;
        const size_t converted = iconv(m_converter, &in, &inLeft, &outAt, &outLeft);
        const int why = errno;
        CountLineEnds(out, room - outLeft);
        const wxString problem = parser.Parse(static_cast<int>(room - outLeft), false);
        if (!problem.empty())
            return problem;
        if (converted != kConverterFailed || why == E2BIG)
            continue;
        if (why == EINVAL)
            break;  // the piece ends inside a character, which the next piece completes
        return wxString::Format("its line %lu holds bytes that are no character of the encoding \"%s\"",
                                m_lineEnds + 1, wxString::FromUTF8(m_encoding));
    }
    m_pending.erase(0, m_pending.size() - inLeft);
    if (!last)
        return {};
    if (!m_pending.empty())
        return "it ends inside a character of the encoding \"" + wxString::FromUTF8(m_encoding) + "\"";
    char* const out = static_cast<char*>(XML_GetBuffer(parser.Handle(), static_cast<int>(kFlushBytes)));
    if (!out)
        return "there is not enough memory";
    char* outAt = out;
    size_t outLeft = kFlushBytes;
    if (iconv(m_converter, nullptr, nullptr, &outAt, &outLeft) == kConverterFailed)
        return "the system's converter could not finish its last characters";
    return parser.Parse(static_cast<int>(kFlushBytes - outLeft), true);
}

// Reads the rest of the file through `parser`, converted to UTF-8 by `conversion` when given; false when it was not
// read whole (why in `reading`).
bool ReadThrough(wxFFile& file, const wxString& refused, KmlParser& parser, Utf8Conversion* conversion,
                 const KmlProgress& progress, KmlReading& reading)
{
    const wxFileOffset length = file.Length();
    const std::uint64_t total = length > 0 ? static_cast<std::uint64_t>(length) : 0;
    const wxFileOffset start = file.Tell();
    std::uint64_t done = start > 0 ? static_cast<std::uint64_t>(start) : 0;
    // A small file takes a piece of its own size and one byte more, so that its first read finds the end.
    const std::uint64_t left = total - std::min(total, done);
    const size_t pieceBytes =
        total > 0 ? static_cast<size_t>(std::min<std::uint64_t>(kPieceBytes, left + 1)) : kPieceBytes;
    std::vector<char> piece(conversion ? pieceBytes : 0);
    for (;;)
    {
        void* buffer = conversion ? piece.data() : XML_GetBuffer(parser.Handle(), static_cast<int>(pieceBytes));
        if (!buffer)
        {
            reading.problem = refused + "there is not enough memory.";
            return false;
        }
        errno = 0;
        const size_t got = file.Read(buffer, pieceBytes);
        if (file.Error())
        {
            const int why = errno != 0 ? errno : EIO;
            reading.problem = refused + CannotReadReason(why) + ".";
            return false;
        }
        done += got;
        const bool last = got == 0 || file.Eof();
        const wxString problem =
            conversion ? conversion->Feed(parser, piece.data(), got, last) : parser.Parse(static_cast<int>(got), last);
        if (!problem.empty())
        {
            reading.problem = refused + problem + ".";
            return false;
        }
        if (last)
            return true;
        if (progress && !progress(done, std::max(total, done)))
        {
            reading.cancelled = true;
            return false;
        }
    }
}

}  // namespace

KmlReading ReadKmlFile(const wxString& path, const KmlProgress& progress)
{
    KmlReading reading;
    const wxString refused = "The kml file " + path + " was not read: ";
    wxFFile file;
    int error = 0;
    if (!OpenRegularFileForReading(path, file, &error))
    {
        reading.problem = refused + CannotOpenReason(error) + ".";
        return reading;
    }
    const auto fromStart = [&](wxFileOffset at) {
        if (file.Seek(at))
            return true;
        reading.problem = refused + CannotReadReason(errno != 0 ? errno : EIO) + ".";
        return false;
    };
    // UTF-16 and UTF-32 are told by their first bytes and read converted.
    unsigned char first[4] = {};
    errno = 0;
    const size_t firstBytes = file.Read(first, sizeof first);
    if (file.Error())
    {
        reading.problem = refused + CannotReadReason(errno != 0 ? errno : EIO) + ".";
        return reading;
    }
    if (const WideStart wide = WideStartOf(first, firstBytes); wide.encoding)
    {
        const iconv_t converter = iconv_open("UTF-8", wide.converter);
        if (converter == kNoConverter)
        {
            reading.problem = refused + "this system cannot convert " + wide.encoding + ".";
            return reading;
        }
        Utf8Conversion conversion(converter, wide.encoding);
        KmlParser parser("UTF-8", wide);
        if (fromStart(static_cast<wxFileOffset>(wide.markBytes)) &&
            ReadThrough(file, refused, parser, &conversion, progress, reading))
            reading.placemarks = parser.TakePlacemarks();
        return reading;
    }
    if (!fromStart(0))
        return reading;
    KmlParser parser;
    if (ReadThrough(file, refused, parser, nullptr, progress, reading))
    {
        reading.placemarks = parser.TakePlacemarks();
        return reading;
    }
    // The declaration comes first in the file, so only its first piece was read before this was known.
    const char* encoding = parser.ReadAgainIn();
    const std::unique_ptr<Utf8Conversion> conversion = parser.TakeConversion();
    if ((!encoding && !conversion) || reading.cancelled || !fromStart(0))
        return reading;
    reading.problem.clear();
    KmlParser again(conversion ? "UTF-8" : encoding);
    if (ReadThrough(file, refused, again, conversion.get(), progress, reading))
        reading.placemarks = again.TakePlacemarks();
    return reading;
}
