#include "geo/KmlReader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include <expat.h>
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

class KmlParser
{
public:
    KmlParser() : m_parser(XML_ParserCreate(nullptr))
    {
        XML_SetUserData(m_parser, this);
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
        if (m_entityDeclared)
            return wxString::Format("it declares an entity at line %lu, and entities are not read", line);
        return wxString::Format("it is not well-formed XML: %s at line %lu",
                                XML_ErrorString(XML_GetErrorCode(m_parser)), line);
    }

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
            const std::string_view tuple = value.substr(0, value.find_first_of(" \t\r\n"));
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
            std::string number(value);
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
};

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
    const wxFileOffset length = file.Length();
    const std::uint64_t total = length > 0 ? static_cast<std::uint64_t>(length) : 0;
    std::uint64_t done = 0;
    KmlParser parser;
    for (;;)
    {
        void* buffer = XML_GetBuffer(parser.Handle(), static_cast<int>(kPieceBytes));
        if (!buffer)
        {
            reading.problem = refused + "there is not enough memory.";
            return reading;
        }
        errno = 0;
        const size_t got = file.Read(buffer, kPieceBytes);
        if (file.Error())
        {
            const int why = errno != 0 ? errno : EIO;
            reading.problem = refused + CannotReadReason(why) + ".";
            return reading;
        }
        done += got;
        const bool last = got == 0 || file.Eof();
        const wxString problem = parser.Parse(static_cast<int>(got), last);
        if (!problem.empty())
        {
            reading.problem = refused + problem + ".";
            return reading;
        }
        if (last)
            break;
        if (progress && !progress(done, std::max(total, done)))
        {
            reading.cancelled = true;
            return reading;
        }
    }
    reading.placemarks = parser.TakePlacemarks();
    return reading;
}
