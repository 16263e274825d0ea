// A kml file read as it is and as its UTF-8 conversion: the system's converter turns it whole into UTF-8 from the
// encoding its first bytes or its declaration name, and the declaration then names UTF-8. The two must give the
// same placemarks; where the conversion is read, the file may only be refused for its encoding; where the converter
// finds bytes that are no characters, the file must be refused.
#include <iconv.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTargets.h"
#include "geo/KmlReader.h"
#include "support/ConvertedText.h"

namespace fuzz {
namespace {

struct WrittenIn
{
    std::string encoding;
    std::size_t markBytes = 0;
};

// As XML tells encodings apart: a byte-order mark, the "<" that begins the file in a wide encoding, or else the
// encoding its declaration names (UTF-8 without one).
WrittenIn EncodingOf(std::string_view bytes)
{
    static const struct
    {
        std::string_view start;
        const char* encoding;
        std::size_t markBytes;
    } kStarts[] = {{{"\x00\x00\xFE\xFF", 4}, "UTF-32BE", 4}, {{"\xFF\xFE\x00\x00", 4}, "UTF-32LE", 4},
                   {{"\x00\x00\x00<", 4}, "UTF-32BE", 0},    {{"<\x00\x00\x00", 4}, "UTF-32LE", 0},
                   {"\xEF\xBB\xBF", "UTF-8", 3},             {"\xFE\xFF", "UTF-16BE", 2},
                   {"\xFF\xFE", "UTF-16LE", 2},              {{"\x00<", 2}, "UTF-16BE", 0},
                   {{"<\x00", 2}, "UTF-16LE", 0}};
    for (const auto& known : kStarts)
        if (bytes.substr(0, known.start.size()) == known.start)
            return WrittenIn{known.encoding, known.markBytes};
    return WrittenIn{"UTF-8", 0};
}

// Where the value of the XML declaration's encoding lies in `text`, as offset and length; none without one.
std::optional<std::pair<std::size_t, std::size_t>> DeclaredEncodingAt(std::string_view text)
{
    if (text.substr(0, 5) != "<?xml")
        return std::nullopt;
    const std::string_view declaration = text.substr(0, text.find("?>"));
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    for (std::size_t at = declaration.find("encoding"); at != std::string_view::npos;
         at = declaration.find("encoding", at + 1))
    {
        if (!blank(declaration[at - 1]))
            continue;
        std::size_t value = at + 8;
        while (value < declaration.size() && blank(declaration[value]))
            ++value;
        if (value >= declaration.size() || declaration[value] != '=')
            continue;
        ++value;
        while (value < declaration.size() && blank(declaration[value]))
            ++value;
        if (value >= declaration.size() || (declaration[value] != '"' && declaration[value] != '\''))
            continue;
        const std::size_t end = declaration.find(declaration[value], value + 1);
        if (end == std::string_view::npos)
            return std::nullopt;
        return std::make_pair(value + 1, end - value - 1);
    }
    return std::nullopt;
}

// An encoding's name as XML writes one; the system's converter takes more ("UTF-8//IGNORE"), which no declaration
// can name.
bool EncodingName(std::string_view name)
{
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (name.empty() || !letter(name[0]))
        return false;
    for (const char c : name)
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '.' && c != '_' && c != '-')
            return false;
    return true;
}

bool SameNumber(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

void Check(bool holds)
{
    if (!holds)
        __builtin_trap();
}

}  // namespace

int KmlAsUtf8(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    WrittenIn written = EncodingOf(bytes);
    if (written.encoding == "UTF-8" && written.markBytes == 0)
        if (const auto at = DeclaredEncodingAt(bytes))
            written.encoding = std::string(bytes.substr(at->first, at->second));
    if (!EncodingName(written.encoding))
        return 0;
    const iconv_t known = iconv_open("UTF-8", written.encoding.c_str());
    if (known == reinterpret_cast<iconv_t>(-1))
        return 0;
    iconv_close(known);

    const std::string path = InputFile(data, size, "places.kml");
    if (path.empty())
        return 0;
    const KmlReading reading = ReadKmlFile(wxString::FromUTF8(path));
    std::optional<std::string> utf8 = ConvertedText(bytes.substr(written.markBytes), written.encoding.c_str(), "UTF-8");
    if (!utf8)
    {
        Check(!reading.problem.empty());
        return 0;
    }
    if (const auto at = DeclaredEncodingAt(*utf8))
    {
        // A declaration that names no encoding as XML writes one is refused whatever it is replaced by.
        if (!EncodingName(std::string_view(*utf8).substr(at->first, at->second)))
            return 0;
        utf8->replace(at->first, at->second, "UTF-8");
    }
    const std::string utf8Path =
        InputFile(reinterpret_cast<const std::uint8_t*>(utf8->data()), utf8->size(), "places-utf8.kml");
    if (utf8Path.empty())
        return 0;
    const KmlReading conversion = ReadKmlFile(wxString::FromUTF8(utf8Path));
    if (!conversion.problem.empty())
    {
        Check(!reading.problem.empty());
        return 0;
    }
    if (!reading.problem.empty())
    {
        Check(reading.problem.Contains("encoding"));
        return 0;
    }
    Check(reading.placemarks.size() == conversion.placemarks.size());
    for (std::size_t i = 0; i < reading.placemarks.size(); ++i)
    {
        const Placemark& read = reading.placemarks[i];
        const Placemark& converted = conversion.placemarks[i];
        Check(read.name == converted.name && read.name.ToUTF8().length() <= 1024);
        Check(SameNumber(read.latitude, converted.latitude) && SameNumber(read.longitude, converted.longitude));
    }
    return 0;
}

}  // namespace fuzz
