#include "geo/KmlReader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <limits>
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
    } kOwn[] = {{"UTF8", "UTF-8"},           {"UTF16", "UTF-16"},         {"UTF16LE", "UTF-16LE"},
                {"UTF16BE", "UTF-16BE"},     {"ASCII", "US-ASCII"},       {"USASCII", "US-ASCII"},
                {"ISO88591", "ISO-8859-1"},  {"ISOLATIN1", "ISO-8859-1"}, {"LATIN1", "ISO-8859-1"},
                {"L1", "ISO-8859-1"}};
    for (const auto& own : kOwn)
        if (key == own.key)
            return own.name;
    return nullptr;
}

// Opens the system's converter from an encoding named in a file, trying the name as written and then its key,
// with and without a hyphen before its number ("WINDOWS1252" is known as "WINDOWS-1252").
iconv_t OpenConverter(const char* name, const std::string& key)
{
    std::vector<std::string> spellings = {name, key};
    const size_t digit = key.find_first_of("0123456789");
    if (digit != std::string::npos && digit > 0)
        spellings.push_back(key.substr(0, digit) + "-" + key.substr(digit));
    for (const std::string& spelling : spellings)
    {
        const iconv_t converter = iconv_open("UTF-32LE", spelling.c_str());
        if (converter != reinterpret_cast<iconv_t>(-1))
            return converter;
    }
    return reinterpret_cast<iconv_t>(-1);
}

enum class ByteTable { Made, UnknownName, SeveralBytes };

// The character of every byte of a single-byte encoding, through the system's converter: -1 for a byte that is
// none. An encoding in which some byte only begins a character is not one the table can hold.
ByteTable SingleByteTable(const char* name, int (&table)[256])
{
    const iconv_t converter = OpenConverter(name, EncodingKey(name));
    if (converter == reinterpret_cast<iconv_t>(-1))
        return ByteTable::UnknownName;
    ByteTable result = ByteTable::Made;
    for (int byte = 0; byte < 256 && result == ByteTable::Made; ++byte)
    {
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        char in = static_cast<char>(byte);
        unsigned char out[8] = {};
        char* inAt = &in;
        char* outAt = reinterpret_cast<char*>(out);
        size_t inLeft = 1;
        size_t outLeft = sizeof out;
        errno = 0;
        const size_t converted = iconv(converter, &inAt, &inLeft, &outAt, &outLeft);
        if (converted == static_cast<size_t>(-1) && errno == EINVAL)
            result = ByteTable::SeveralBytes;
        else if (converted == static_cast<size_t>(-1) || inLeft != 0 || sizeof out - outLeft != 4)
            table[byte] = -1;
        else
        {
            const std::uint32_t character =
                out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<std::uint32_t>(out[3]) << 24);
            table[byte] = character <= 0xFFFF ? static_cast<int>(character) : -1;
        }
    }
    iconv_close(converter);
    return result;
}

class KmlParser
{
public:
    // `encoding`, when given, is read in place of the one the file declares.
    explicit KmlParser(const char* encoding = nullptr) : m_parser(XML_ParserCreate(encoding))
    {
        XML_SetUserData(m_parser, this);
        XML_SetUnknownEncodingHandler(m_parser, &KmlParser::UnknownEncoding, this);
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
        if (XML_GetErrorCode(m_parser) == XML_ERROR_UNKNOWN_ENCODING)
        {
            if (!m_encodingProblem.empty())
                return m_encodingProblem;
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
        if (value.size() < limit)
            value.append(text, std::min(static_cast<size_t>(length), limit - value.size()));
    }
    static void EntityDeclared(void* self, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                               const XML_Char*, const XML_Char*, const XML_Char*)
    {
        auto* parser = static_cast<KmlParser*>(self);
        parser->m_entityDeclared = true;
        XML_StopParser(parser->m_parser, XML_FALSE);
    }

    static int XMLCALL UnknownEncoding(void* self, const XML_Char* name, XML_Encoding* info)
    {
        auto* parser = static_cast<KmlParser*>(self);
        // Told in a message as the file has it; a name longer than any encoding's is cut.
        parser->m_declaredEncoding = std::string(name).substr(0, kMaxEncodingNameBytes);
        // The reader's own encodings under another spelling: several of them take more than a byte a character,
        // which no table of bytes can hold.
        if (const char* own = ReaderEncoding(EncodingKey(name)))
        {
            parser->m_readAgainIn = own;
            return XML_STATUS_ERROR;
        }
        info->data = nullptr;
        info->convert = nullptr;
        info->release = nullptr;
        const wxString declared =
            "it declares the encoding \"" + wxString::FromUTF8(parser->m_declaredEncoding) + "\", ";
        switch (SingleByteTable(name, info->map))
        {
        case ByteTable::Made: return XML_STATUS_OK;
        case ByteTable::UnknownName: parser->m_encodingProblem = declared + "which this system does not know"; break;
        case ByteTable::SeveralBytes:
            parser->m_encodingProblem = declared + "whose characters take several bytes; of such encodings only "
                                                   "UTF-8 and UTF-16 are read";
            break;
        }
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
            std::string_view name = value;
            // A name cut at its limit may end inside a character.
            if (m_value.size() >= kMaxNameBytes)
                while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80)
                    name.remove_suffix(1);
            found.placemark.name = wxString::FromUTF8(name.data(), name.size());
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
    bool m_entityDeclared = false;
    std::string m_declaredEncoding;
    wxString m_encodingProblem;
    const char* m_readAgainIn = nullptr;
};

// Reads the whole file through `parser`; false when it was not read whole (why in `reading`).
bool ReadThrough(wxFFile& file, const wxString& refused, KmlParser& parser, const KmlProgress& progress,
                 KmlReading& reading)
{
    const wxFileOffset length = file.Length();
    const std::uint64_t total = length > 0 ? static_cast<std::uint64_t>(length) : 0;
    std::uint64_t done = 0;
    for (;;)
    {
        void* buffer = XML_GetBuffer(parser.Handle(), static_cast<int>(kPieceBytes));
        if (!buffer)
        {
            reading.problem = refused + "there is not enough memory.";
            return false;
        }
        errno = 0;
        const size_t got = file.Read(buffer, kPieceBytes);
        if (file.Error())
        {
            const int why = errno != 0 ? errno : EIO;
            reading.problem = refused + CannotReadReason(why) + ".";
            return false;
        }
        done += got;
        const bool last = got == 0 || file.Eof();
        const wxString problem = parser.Parse(static_cast<int>(got), last);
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
    KmlParser parser;
    if (ReadThrough(file, refused, parser, progress, reading))
    {
        reading.placemarks = parser.TakePlacemarks();
        return reading;
    }
    // The declaration comes first in the file, so only its first piece was read before this was known.
    const char* encoding = parser.ReadAgainIn();
    if (!encoding || reading.cancelled)
        return reading;
    if (!file.Seek(0))
    {
        reading.problem = refused + CannotReadReason(errno != 0 ? errno : EIO) + ".";
        return reading;
    }
    reading.problem.clear();
    KmlParser again(encoding);
    if (ReadThrough(file, refused, again, progress, reading))
        reading.placemarks = again.TakePlacemarks();
    return reading;
}
