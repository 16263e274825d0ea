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

void AddHeader(std::vector<wxString>& lines, const SetHeader& header)
{
    lines.push_back(SetSectionLine(SetFileTag::Header));
    if (header.iconPresent == 1 || header.iconKept == 1)
        lines.push_back(SetKeyLine(SetFileKey::ICOfile, SetTextValue(header.icoFile)));
    lines.push_back(SetKeyLine(SetFileKey::Name, SetTextValue(header.name)));
    lines.push_back(SetKeyLine(SetFileKey::Author, SetTextValue(header.author)));
    lines.push_back(SetKeyLine(SetFileKey::Location, SetTextValue(header.location)));
    lines.push_back(SetKeyLine(SetFileKey::Comment, SetTextValue(header.comment)));
    lines.push_back(SetKeyLine(SetFileKey::PREVIEWfile, SetTextValue(header.previewFile)));
    if (header.geoLat != 0.0)
        lines.push_back(SetKeyLine(SetFileKey::GEOlat, LongNumber(header.geoLat)));
    if (header.geoLong != 0.0)
        lines.push_back(SetKeyLine(SetFileKey::GEOlong, LongNumber(header.geoLong)));
    if (!header.link.empty())
        lines.push_back(SetKeyLine(SetFileKey::Link, SetTextValue(header.link)));
    if (header.year != 0 || header.month != 0 || header.day != 0)
        lines.push_back(SetKeyLine(SetFileKey::Date, SetDateValue(header.year, header.month, header.day)));
    if (header.hour != 0 || header.minute != 0 || header.second != 0)
        lines.push_back(SetKeyLine(SetFileKey::Time, SetTimeValue(header.hour, header.minute, header.second)));
    if (header.north != 0.0)
        lines.push_back(SetKeyLine(SetFileKey::North, Number(header.north)));
    if (header.height != 0.0)
        lines.push_back(SetKeyLine(SetFileKey::Height, Number(header.height)));
    lines.push_back(wxString());
}

void AddMap(std::vector<wxString>& lines, MapSlot& map, const MapKeys& keys)
{
    if (map.present != 1 && map.kept != 1)
        return;
    lines.push_back(SetSectionLine(keys.tag));
    if (!map.comment.empty())
        lines.push_back(SetCommentLine(map.comment));
    lines.push_back(SetKeyLine(keys.file, SetTextValue(map.file)));
    if (map.projection == 0)
        map.projection = PROJECTION_SPHERICAL;
    lines.push_back(SetKeyLine(keys.map, SetIntegerValue(map.projection)));
    lines.push_back(SetKeyLine(keys.u, Number(map.u)));
    lines.push_back(SetKeyLine(keys.v, Number(map.v)));
    lines.push_back(SetKeyLine(keys.height, SetIntegerValue(map.height)));
    if (keys.hasMultiAndGamma)
    {
        lines.push_back(SetKeyLine(keys.multi, Number(map.multiply)));
        lines.push_back(SetKeyLine(keys.gamma, Number(map.gamma)));
    }
    if (map.ground != 0.0f)
        lines.push_back(SetKeyLine(keys.ground, Number(map.ground)));
    if (!map.objectFile.empty())
        lines.push_back(SetKeyLine(keys.object, SetTextValue(map.objectFile)));
    lines.push_back(wxString());
}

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

void AddLights(std::vector<wxString>& lines, const LightList& lights, int firstLightIsSun)
{
    const size_t count = LightCount(lights);
    for (size_t i = 0; i < count; ++i)
    {
        const int index = static_cast<int>(i);
        const bool sun = i == 0 && firstLightIsSun == 1;
        if (sun)
            lines.push_back(SetSectionLine(SetFileTag::Sun));
        else
            lines.push_back(SetSectionLine(SetFileTag::Light, firstLightIsSun == 1 ? index : index + 1));
        if (!lights.lightComment[i].empty())
            lines.push_back(SetCommentLine(lights.lightComment[i]));
        if (!sun)
        {
            const wxString& name = lights.lightName[i];
            lines.push_back(SetKeyLine(SetFileKey::LIGHTname,
                                       SetTextValue(name.empty() ? "Light " + SetIntegerValue(index) : name)));
        }
        const wxString colour = SetColourValue(lights.lightRed[i], lights.lightGreen[i], lights.lightBlue[i]);
        lines.push_back(SetKeyLine(sun ? SetFileKey::SUNcolor : SetFileKey::LIGHTcolor, colour));
        lines.push_back(SetKeyLine(sun ? SetFileKey::SUNmulti : SetFileKey::LIGHTmulti,
                                   Number(lights.lightMulti[i])));
        lines.push_back(SetKeyLine(sun ? SetFileKey::SUNu : SetFileKey::LIGHTu, Number(lights.lightU[i])));
        lines.push_back(SetKeyLine(sun ? SetFileKey::SUNv : SetFileKey::LIGHTv, Number(lights.lightV[i])));
        lines.push_back(wxString());
    }
}

void AddPlates(std::vector<wxString>& lines, const PlateList& plates)
{
    const size_t count = PlateCount(plates);
    for (size_t i = 0; i < count; ++i)
    {
        lines.push_back(SetSectionLine(SetFileTag::Plate, static_cast<int>(i) + 1));
        if (!plates.plateComment[i].empty())
            lines.push_back(SetCommentLine(plates.plateComment[i]));
        lines.push_back(SetKeyLine(SetFileKey::PLATEfile, SetTextValue(plates.plateFile[i])));
        lines.push_back(SetKeyLine(SetFileKey::PLATEthumb, SetTextValue(plates.plateThumb[i])));
        lines.push_back(SetKeyLine(SetFileKey::PLATEpreview, SetTextValue(plates.platePreview[i])));
        lines.push_back(SetKeyLine(SetFileKey::PLATEu, Number(plates.plateU[i])));
        lines.push_back(SetKeyLine(SetFileKey::PLATEv, Number(plates.plateV[i])));
        lines.push_back(SetKeyLine(SetFileKey::PLATEroll, Number(plates.plateRoll[i])));
        lines.push_back(SetKeyLine(SetFileKey::PLATEhfov, Number(plates.plateHfov[i])));
        lines.push_back(SetKeyLine(SetFileKey::PLATErealhfov, Number(plates.plateRealHfov[i])));
        lines.push_back(SetKeyLine(SetFileKey::PLATEmulti, Number(plates.plateMulti[i])));
        lines.push_back(SetKeyLine(SetFileKey::PLATEgamma, Number(plates.plateGamma[i])));
        lines.push_back(SetKeyLine(SetFileKey::PLATEwidth, SetIntegerValue(plates.plateWidth[i])));
        lines.push_back(SetKeyLine(SetFileKey::PLATEheight, SetIntegerValue(plates.plateHeight[i])));
        lines.push_back(SetKeyLine(SetFileKey::PLATEdistance, Number(plates.plateDistance[i])));
        lines.push_back(wxString());
    }
}

}  // namespace

std::vector<wxString> SetFileLines(SetDocument& set, const LightList* lights, const PlateList* plates,
                                   int firstLightIsSun)
{
    std::vector<wxString> lines;
    AddHeader(lines, set.m_header);
    AddMap(lines, set.m_background, kBackgroundKeys);
    AddMap(lines, set.m_environment, kEnvironmentKeys);
    AddMap(lines, set.m_reflection, kReflectionKeys);
    if (lights)
        AddLights(lines, *lights, firstLightIsSun);
    if (plates)
        AddPlates(lines, *plates);
    return lines;
}

WriteResult WriteSetFileLines(const wxString& path, SetDocument& set, const LightList* lights,
                              const PlateList* plates, int firstLightIsSun)
{
    return WriteTextFileCrlf(path, SetFileLines(set, lights, plates, firstLightIsSun));
}
