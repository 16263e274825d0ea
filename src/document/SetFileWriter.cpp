#include "document/SetFileWriter.h"

#include <algorithm>
#include <cmath>

#include "document/LightList.h"
#include "document/PlateList.h"
#include "document/SetDocument.h"
#include "document/SetFileLines.h"

namespace {

// A number as the file holds it. NaN or an infinity (a damaged image's pixel that reached a light, say) is written
// as 0: no reader of the file, this one included, takes "nan" or "inf" for a number.
wxString Number(double value)
{
    return SetNumberValue(std::isfinite(value) ? value : 0.0);
}

wxString LongNumber(double value)
{
    return SetLongNumberValue(std::isfinite(value) ? value : 0.0);
}

struct MapKeys
{
    SetFileTag tag;
    SetFileKey file, map, u, v, height, multi, gamma, ground, object;
    bool hasMultiAndGamma;  // the background's live only in the model
};

const MapKeys kBackgroundKeys = {SetFileTag::Background, SetFileKey::BGfile,   SetFileKey::BGmap,
                                 SetFileKey::BGu,        SetFileKey::BGv,      SetFileKey::BGheight,
                                 SetFileKey::BGheight,   SetFileKey::BGheight, SetFileKey::BGground,
                                 SetFileKey::BGobject,   false};
const MapKeys kEnvironmentKeys = {SetFileTag::Environment, SetFileKey::EVfile,   SetFileKey::EVmap,
                                  SetFileKey::EVu,         SetFileKey::EVv,      SetFileKey::EVheight,
                                  SetFileKey::EVmulti,     SetFileKey::EVgamma,  SetFileKey::EVground,
                                  SetFileKey::EVobject,    true};
const MapKeys kReflectionKeys = {SetFileTag::Reflection, SetFileKey::REFfile,   SetFileKey::REFmap,
                                 SetFileKey::REFu,       SetFileKey::REFv,      SetFileKey::REFheight,
                                 SetFileKey::REFmulti,   SetFileKey::REFgamma,  SetFileKey::REFground,
                                 SetFileKey::REFobject,  true};

bool Same(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Whether a key the writer leaves out when its field is unset must be written all the same: a replaced line of
// it is written back, and without a line after it a later reading would take that line's value.
bool Answers(const KeptLines* kept, SetFileKey key)
{
    return kept && kept->Replaced(key);
}

// A key line: as the file had it while the field still holds what that line gave it (KeptValue), else the
// written form when `wanted` (or a replaced line of the key must be answered).
void AddKey(std::vector<wxString>& lines, const KeptLines* kept, SetFileKey key, double now,
            const wxString& value, bool wanted = true)
{
    const KeptValue* read = kept ? kept->ValueOf(key) : nullptr;
    if (read && Same(read->value[0], now))
        lines.push_back(read->line);
    else if (wanted || Answers(kept, key))
        lines.push_back(SetKeyLine(key, value));
}

void AddColourKey(std::vector<wxString>& lines, const KeptLines* kept, SetFileKey key, int red, int green, int blue)
{
    const KeptValue* read = kept ? kept->ValueOf(key) : nullptr;
    if (read && read->value[0] == red && read->value[1] == green && read->value[2] == blue)
        lines.push_back(read->line);
    else
        lines.push_back(SetKeyLine(key, SetColourValue(red, green, blue)));
}

// What a section held that the editor does not use, right after its section line, and then the owner's
// comment: as read while unchanged. Coming last, the comment is still its owner's when the file is read again.
void AddKeptLines(std::vector<wxString>& lines, const KeptLines* kept)
{
    if (!kept)
        return;
    lines.insert(lines.end(), kept->lines.begin(), kept->lines.end());
    for (const ReplacedLine& replaced : kept->replaced)
        lines.push_back(replaced.line);
}

void AddKeptLinesAndComment(std::vector<wxString>& lines, const KeptLines* kept, const wxString& comment)
{
    AddKeptLines(lines, kept);
    if (kept && !kept->commentLine.empty() && comment == kept->commentRead)
        lines.push_back(kept->commentLine);
    else if (!comment.empty())
        lines.push_back(SetCommentLine(comment));
}

void AddSectionsAfter(std::vector<wxString>& lines, const KeptLines* kept)
{
    if (kept)
        lines.insert(lines.end(), kept->sectionsAfter.begin(), kept->sectionsAfter.end());
}

// Appends without copying the line again (wxString has no move): the header's texts may be megabytes.
void Push(std::vector<wxString>& lines, wxString line)
{
    lines.emplace_back();
    lines.back().swap(line);
}

void AddHeader(std::vector<wxString>& lines, const SetHeader& header)
{
    const KeptLines* kept = &header.keptLines;
    lines.insert(lines.end(), header.linesBefore.begin(), header.linesBefore.end());
    lines.push_back(SetSectionLine(SetFileTag::Header));
    AddKeptLines(lines, kept);
    if (header.iconPresent == 1 || header.iconKept == 1 || Answers(kept, SetFileKey::ICOfile))
        Push(lines, SetTextKeyLine(SetFileKey::ICOfile, header.icoFile));
    Push(lines, SetTextKeyLine(SetFileKey::Name, header.name));
    Push(lines, SetTextKeyLine(SetFileKey::Author, header.author));
    Push(lines, SetTextKeyLine(SetFileKey::Location, header.location));
    Push(lines, SetTextKeyLine(SetFileKey::Comment, header.comment));
    Push(lines, SetTextKeyLine(SetFileKey::PREVIEWfile, header.previewFile));
    AddKey(lines, kept, SetFileKey::GEOlat, header.geoLat, LongNumber(header.geoLat), header.geoLat != 0.0);
    AddKey(lines, kept, SetFileKey::GEOlong, header.geoLong, LongNumber(header.geoLong), header.geoLong != 0.0);
    if (!header.link.empty() || Answers(kept, SetFileKey::Link))
        Push(lines, SetTextKeyLine(SetFileKey::Link, header.link));
    if (header.year != 0 || header.month != 0 || header.day != 0 || Answers(kept, SetFileKey::Date))
        Push(lines, SetKeyLine(SetFileKey::Date, SetDateValue(header.year, header.month, header.day)));
    if (header.hour != 0 || header.minute != 0 || header.second != 0 || Answers(kept, SetFileKey::Time))
        Push(lines, SetKeyLine(SetFileKey::Time, SetTimeValue(header.hour, header.minute, header.second)));
    AddKey(lines, kept, SetFileKey::North, header.north, Number(header.north), header.north != 0.0);
    AddKey(lines, kept, SetFileKey::Height, header.height, Number(header.height), header.height != 0.0);
    lines.push_back(wxString());
    AddSectionsAfter(lines, kept);
}

void AddMap(std::vector<wxString>& lines, MapSlot& map, const MapKeys& keys)
{
    const KeptLines* kept = &map.keptLines;
    // A map the set does not hold is not written; what its section held besides is, under its section line, and
    // its keys too when lines of them were replaced.
    const bool written = map.present == 1 || map.kept == 1 || !kept->replaced.empty();
    if (written || !kept->lines.empty() || !kept->commentLine.empty())
    {
        lines.push_back(SetSectionLine(keys.tag));
        AddKeptLinesAndComment(lines, kept, map.comment);
    }
    if (written)
    {
        lines.push_back(SetKeyLine(keys.file, SetTextValue(map.file)));
        const KeptValue* projection = kept->ValueOf(keys.map);
        if (map.projection == 0 && !(projection && projection->value[0] == 0.0))
            map.projection = PROJECTION_SPHERICAL;
        AddKey(lines, kept, keys.map, map.projection, SetIntegerValue(map.projection));
        AddKey(lines, kept, keys.u, map.u, Number(map.u));
        AddKey(lines, kept, keys.v, map.v, Number(map.v));
        AddKey(lines, kept, keys.height, map.height, SetIntegerValue(map.height));
        if (keys.hasMultiAndGamma)
        {
            AddKey(lines, kept, keys.multi, map.multiply, Number(map.multiply));
            AddKey(lines, kept, keys.gamma, map.gamma, Number(map.gamma));
        }
        AddKey(lines, kept, keys.ground, map.ground, Number(map.ground), map.ground != 0.0f);
        if (!map.objectFile.empty() || Answers(kept, keys.object))
            lines.push_back(SetKeyLine(keys.object, SetTextValue(map.objectFile)));
    }
    if (written || !kept->lines.empty() || !kept->commentLine.empty())
        lines.push_back(wxString());
    AddSectionsAfter(lines, kept);
}

template <class T>
const KeptLines* KeptAt(const std::vector<std::shared_ptr<const T>>& kept, size_t i)
{
    return i < kept.size() ? kept[i].get() : nullptr;
}

struct PlateNumberKey
{
    SetFileKey key;
    std::vector<double> PlateList::*values;
};

// In the order the plate keys are written, between the file names and the width.
const PlateNumberKey kPlateNumberKeys[] = {
    {SetFileKey::PLATEu, &PlateList::plateU},       {SetFileKey::PLATEv, &PlateList::plateV},
    {SetFileKey::PLATEroll, &PlateList::plateRoll}, {SetFileKey::PLATEhfov, &PlateList::plateHfov},
    {SetFileKey::PLATErealhfov, &PlateList::plateRealHfov}, {SetFileKey::PLATEmulti, &PlateList::plateMulti},
    {SetFileKey::PLATEgamma, &PlateList::plateGamma},
};

}  // namespace

// The parallel arrays are kept in step by the lists; should one ever fall short, the entries it lacks are not
// written rather than read past its end.
size_t LightCount(const LightList& lights)
{
    return std::min({lights.lightName.size(), lights.lightComment.size(), lights.lightRed.size(),
                     lights.lightGreen.size(), lights.lightBlue.size(), lights.lightMulti.size(),
                     lights.lightU.size(), lights.lightV.size()});
}

size_t PlateCount(const PlateList& plates)
{
    return std::min({plates.plateFile.size(), plates.plateThumb.size(), plates.platePreview.size(),
                     plates.plateComment.size(), plates.plateU.size(), plates.plateV.size(),
                     plates.plateRoll.size(), plates.plateHfov.size(), plates.plateRealHfov.size(),
                     plates.plateMulti.size(), plates.plateGamma.size(), plates.plateWidth.size(),
                     plates.plateHeight.size(), plates.plateDistance.size()});
}

void AddLightLines(std::vector<wxString>& lines, const LightList& lights, size_t i, int firstLightIsSun)
{
    const int index = static_cast<int>(i);
    const bool sun = i == 0 && firstLightIsSun == 1;
    const KeptLines* kept = KeptAt(lights.lightKept, i);
    if (sun)
        lines.push_back(SetSectionLine(SetFileTag::Sun));
    else
        lines.push_back(SetSectionLine(SetFileTag::Light, firstLightIsSun == 1 ? index : index + 1));
    AddKeptLinesAndComment(lines, kept, lights.lightComment[i]);
    if (!sun)
    {
        const wxString& name = lights.lightName[i];
        lines.push_back(SetKeyLine(SetFileKey::LIGHTname,
                                   SetTextValue(name.empty() ? "Light " + SetIntegerValue(index) : name)));
    }
    else if (Answers(kept, SetFileKey::SUNname))
        lines.push_back(SetKeyLine(SetFileKey::SUNname, SetTextValue(lights.lightName[i])));
    AddColourKey(lines, kept, sun ? SetFileKey::SUNcolor : SetFileKey::LIGHTcolor, lights.lightRed[i],
                 lights.lightGreen[i], lights.lightBlue[i]);
    const double multi = lights.lightMulti[i];
    const double u = lights.lightU[i];
    const double v = lights.lightV[i];
    AddKey(lines, kept, sun ? SetFileKey::SUNmulti : SetFileKey::LIGHTmulti, multi, Number(multi));
    AddKey(lines, kept, sun ? SetFileKey::SUNu : SetFileKey::LIGHTu, u, Number(u));
    AddKey(lines, kept, sun ? SetFileKey::SUNv : SetFileKey::LIGHTv, v, Number(v));
    lines.push_back(wxString());
    AddSectionsAfter(lines, kept);
}

void AddPlateLines(std::vector<wxString>& lines, const PlateList& plates, size_t i)
{
    const KeptLines* kept = KeptAt(plates.plateKept, i);
    lines.push_back(SetSectionLine(SetFileTag::Plate, static_cast<int>(i) + 1));
    AddKeptLinesAndComment(lines, kept, plates.plateComment[i]);
    lines.push_back(SetKeyLine(SetFileKey::PLATEfile, SetTextValue(plates.plateFile[i])));
    lines.push_back(SetKeyLine(SetFileKey::PLATEthumb, SetTextValue(plates.plateThumb[i])));
    lines.push_back(SetKeyLine(SetFileKey::PLATEpreview, SetTextValue(plates.platePreview[i])));
    for (const PlateNumberKey& row : kPlateNumberKeys)
    {
        const double value = (plates.*row.values)[i];
        AddKey(lines, kept, row.key, value, Number(value));
    }
    AddKey(lines, kept, SetFileKey::PLATEwidth, plates.plateWidth[i], SetIntegerValue(plates.plateWidth[i]));
    AddKey(lines, kept, SetFileKey::PLATEheight, plates.plateHeight[i], SetIntegerValue(plates.plateHeight[i]));
    AddKey(lines, kept, SetFileKey::PLATEdistance, plates.plateDistance[i], Number(plates.plateDistance[i]));
    lines.push_back(wxString());
    AddSectionsAfter(lines, kept);
}

std::vector<wxString> SetFileHeadLines(SetDocument& set)
{
    // Room for every line first: growing would copy each (wxString has no move), texts of megabytes too.
    const SetHeader& header = set.m_header;
    size_t room =
        header.linesBefore.size() + header.keptLines.lines.size() + header.keptLines.replaced.size() +
        header.keptLines.sectionsAfter.size() + 16;
    for (const MapSlot* map : {&set.m_background, &set.m_environment, &set.m_reflection})
        room += map->keptLines.lines.size() + map->keptLines.replaced.size() + map->keptLines.sectionsAfter.size() + 14;
    std::vector<wxString> lines;
    lines.reserve(room);
    AddHeader(lines, set.m_header);
    AddMap(lines, set.m_background, kBackgroundKeys);
    AddMap(lines, set.m_environment, kEnvironmentKeys);
    AddMap(lines, set.m_reflection, kReflectionKeys);
    return lines;
}

std::vector<wxString> SetFileLines(SetDocument& set, const LightList* lights, const PlateList* plates,
                                   int firstLightIsSun)
{
    std::vector<wxString> lines = SetFileHeadLines(set);
    const size_t lightCount = lights ? LightCount(*lights) : 0;
    const size_t plateCount = plates ? PlateCount(*plates) : 0;
    // A light writes up to 8 lines and a plate 15, besides what they kept.
    lines.reserve(lines.size() + 8 * lightCount + 15 * plateCount);
    for (size_t i = 0; i < lightCount; ++i)
        AddLightLines(lines, *lights, i, firstLightIsSun);
    for (size_t i = 0; i < plateCount; ++i)
        AddPlateLines(lines, *plates, i);
    return lines;
}

WriteResult WriteSetFileLines(const WritePlace& place, SetDocument& set, const LightList* lights,
                              const PlateList* plates, int firstLightIsSun, const StillAsKnown& stillAsKnown)
{
    return WriteTextFileCrlf(place, SetFileLines(set, lights, plates, firstLightIsSun), stillAsKnown);
}
