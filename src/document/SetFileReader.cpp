#include "document/SetFileReader.h"

#include "document/SetDocument.h"
#include "document/SetFileParsers.h"

namespace {

enum MapIndex
{
    kBackground,
    kEnvironment,
    kReflection
};

struct HeaderText
{
    SetFileKey key;
    wxString SetHeader::*field;
};

const HeaderText kHeaderTexts[] = {
    {SetFileKey::PREVIEWfile, &SetHeader::previewFile}, {SetFileKey::ICOfile, &SetHeader::icoFile},
    {SetFileKey::Name, &SetHeader::name},               {SetFileKey::Author, &SetHeader::author},
    {SetFileKey::Location, &SetHeader::location},       {SetFileKey::Comment, &SetHeader::comment},
    {SetFileKey::Link, &SetHeader::link},
};

struct HeaderNumber
{
    SetFileKey key;
    double SetHeader::*field;
};

const HeaderNumber kHeaderNumbers[] = {
    {SetFileKey::GEOlat, &SetHeader::geoLat},
    {SetFileKey::GEOlong, &SetHeader::geoLong},
    {SetFileKey::Height, &SetHeader::height},
    {SetFileKey::North, &SetHeader::north},
};

struct MapText
{
    SetFileKey key;
    MapIndex map;
    wxString MapSlot::*field;
};

const MapText kMapTexts[] = {
    {SetFileKey::BGfile, kBackground, &MapSlot::file},        {SetFileKey::BGobject, kBackground, &MapSlot::objectFile},
    {SetFileKey::EVfile, kEnvironment, &MapSlot::file},       {SetFileKey::EVobject, kEnvironment, &MapSlot::objectFile},
    {SetFileKey::REFfile, kReflection, &MapSlot::file},       {SetFileKey::REFobject, kReflection, &MapSlot::objectFile},
};

struct MapFloat
{
    SetFileKey key;
    MapIndex map;
    float MapSlot::*field;
};

const MapFloat kMapFloats[] = {
    {SetFileKey::BGu, kBackground, &MapSlot::u},
    {SetFileKey::BGv, kBackground, &MapSlot::v},
    {SetFileKey::BGground, kBackground, &MapSlot::ground},
    {SetFileKey::EVu, kEnvironment, &MapSlot::u},
    {SetFileKey::EVv, kEnvironment, &MapSlot::v},
    {SetFileKey::EVmulti, kEnvironment, &MapSlot::multiply},
    {SetFileKey::EVgamma, kEnvironment, &MapSlot::gamma},
    {SetFileKey::EVground, kEnvironment, &MapSlot::ground},
    {SetFileKey::REFu, kReflection, &MapSlot::u},
    {SetFileKey::REFv, kReflection, &MapSlot::v},
    {SetFileKey::REFmulti, kReflection, &MapSlot::multiply},
    {SetFileKey::REFgamma, kReflection, &MapSlot::gamma},
    {SetFileKey::REFground, kReflection, &MapSlot::ground},
};

struct MapInteger
{
    SetFileKey key;
    MapIndex map;
    int MapSlot::*field;
};

const MapInteger kMapIntegers[] = {
    {SetFileKey::BGmap, kBackground, &MapSlot::projection},   {SetFileKey::BGheight, kBackground, &MapSlot::height},
    {SetFileKey::EVmap, kEnvironment, &MapSlot::projection},  {SetFileKey::EVheight, kEnvironment, &MapSlot::height},
    {SetFileKey::REFmap, kReflection, &MapSlot::projection},  {SetFileKey::REFheight, kReflection, &MapSlot::height},
};

struct PlateNumber
{
    SetFileKey key;
    std::optional<double> ReadPlate::*field;
};

const PlateNumber kPlateNumbers[] = {
    {SetFileKey::PLATEu, &ReadPlate::u},          {SetFileKey::PLATEv, &ReadPlate::v},
    {SetFileKey::PLATEroll, &ReadPlate::roll},    {SetFileKey::PLATEhfov, &ReadPlate::hfov},
    {SetFileKey::PLATErealhfov, &ReadPlate::realHfov}, {SetFileKey::PLATEmulti, &ReadPlate::multi},
    {SetFileKey::PLATEgamma, &ReadPlate::gamma},  {SetFileKey::PLATEdistance, &ReadPlate::distance},
};

MapSlot& MapAt(ReadSet& set, MapIndex index)
{
    return index == kBackground ? set.background : index == kEnvironment ? set.environment : set.reflection;
}

void StartEmpty(ReadSet& set)
{
    ClearHeaderFields(set.header);
    set.header.previewPresent = 0;
    ClearMapFields(set.background, 2.2f);
    ClearMapFields(set.environment, 1.0f);
    ClearMapFields(set.reflection, 1.0f);
}

// A number key's value, when the line holds one.
std::optional<double> NumberOf(const wxString& line)
{
    double value = 0.0;
    if (!ReadSetNumber(line, value))
        return std::nullopt;
    return value;
}

template <class T>
void Keep(std::optional<T>& target, std::optional<T> value)
{
    if (value)
        target = value;
}

void ReadHeaderOrMapKey(ReadSet& set, SetFileKey key, const wxString& line)
{
    for (const HeaderText& row : kHeaderTexts)
        if (row.key == key)
            set.header.*row.field = ParseSetValue(line);
    for (const HeaderNumber& row : kHeaderNumbers)
        if (row.key == key)
        {
            if (SetFileKeyForm(key) == SetValueForm::Narrowed)
                ReadSetNarrowedNumber(line, set.header.*row.field);
            else
                ReadSetNumber(line, set.header.*row.field);
        }
    for (const MapText& row : kMapTexts)
        if (row.key == key)
            MapAt(set, row.map).*row.field = ParseSetValue(line);
    for (const MapFloat& row : kMapFloats)
        if (row.key == key)
            ReadSetNumber(line, MapAt(set, row.map).*row.field);
    for (const MapInteger& row : kMapIntegers)
        if (row.key == key)
            ReadSetNumber(line, MapAt(set, row.map).*row.field);

    switch (key)
    {
    case SetFileKey::PREVIEWfile:
        set.previewNamed = true;
        break;
    case SetFileKey::ICOfile:
        set.iconNamed = true;
        break;
    case SetFileKey::BGfile:
        set.backgroundNamed = true;
        break;
    case SetFileKey::EVfile:
        set.environmentNamed = true;
        break;
    case SetFileKey::REFfile:
        set.reflectionNamed = true;
        break;
    case SetFileKey::Date:
        ParseDateTimeValue(line, set.header.year, set.header.month, set.header.day);
        break;
    case SetFileKey::Time:
        ParseDateTimeValue(line, set.header.hour, set.header.minute, set.header.second);
        break;
    default:
        break;
    }
}

void ReadLightKey(ReadSet& set, SetFileKey key, const wxString& line)
{
    if (set.lights.empty())
        return;
    ReadLight& light = set.lights.back();
    switch (key)
    {
    case SetFileKey::SUNname:
    case SetFileKey::LIGHTname:
        light.name = ParseSetValue(line);
        break;
    case SetFileKey::SUNcolor:
    case SetFileKey::LIGHTcolor:
        // The colour parser fills the running sun colour piece by piece, and the light takes what it then holds.
        ParseColourValue(set.sunColour, line);
        light.colour = set.sunColour;
        if (key == SetFileKey::SUNcolor)
            set.sunOn = 1;
        break;
    case SetFileKey::SUNmulti:
    case SetFileKey::LIGHTmulti:
        Keep(light.multi, NumberOf(line));
        break;
    case SetFileKey::SUNu:
    case SetFileKey::LIGHTu:
        Keep(light.u, NumberOf(line));
        break;
    case SetFileKey::SUNv:
    case SetFileKey::LIGHTv:
        Keep(light.v, NumberOf(line));
        break;
    default:
        break;
    }
}

void ReadPlateKey(ReadSet& set, SetFileKey key, const wxString& line)
{
    if (set.plates.empty())
        return;
    ReadPlate& plate = set.plates.back();
    for (const PlateNumber& row : kPlateNumbers)
        if (row.key == key)
            Keep(plate.*row.field, NumberOf(line));
    int whole = 0;
    switch (key)
    {
    case SetFileKey::PLATEfile:
        plate.file = ParseSetValue(line);
        break;
    case SetFileKey::PLATEthumb:
        plate.thumb = ParseSetValue(line);
        break;
    case SetFileKey::PLATEpreview:
        plate.preview = ParseSetValue(line);
        break;
    case SetFileKey::PLATEwidth:
        if (ReadSetNumber(line, whole))
            plate.width = whole;
        break;
    case SetFileKey::PLATEheight:
        if (ReadSetNumber(line, whole))
            plate.height = whole;
        break;
    default:
        break;
    }
}

bool IsLightKey(SetFileKey key)
{
    return key >= SetFileKey::SUNname && key <= SetFileKey::LIGHTv;
}

bool IsPlateKey(SetFileKey key)
{
    return key >= SetFileKey::PLATEfile && key <= SetFileKey::PLATEdistance;
}

void StoreComment(ReadSet& set, SetFileSection section, const wxString& comment)
{
    switch (section)
    {
    case SECTION_HEADER:
        set.header.comment = comment;
        break;
    case SECTION_BACKGROUND:
        set.background.comment = comment;
        break;
    case SECTION_ENVIRONMENT:
        set.environment.comment = comment;
        break;
    case SECTION_REFLECTION:
        set.reflection.comment = comment;
        break;
    case SECTION_LIGHT:
        if (!set.lights.empty())
            set.lights.back().comment = comment;
        break;
    case SECTION_PLATE:
        if (!set.plates.empty())
            set.plates.back().comment = comment;
        break;
    case SECTION_NONE:
        break;
    }
}

}  // namespace

ReadSet ReadSetLines(const std::vector<SetFileLine>& lines)
{
    ReadSet set;
    StartEmpty(set);
    SetFileSection section = SECTION_NONE;
    for (const SetFileLine& line : lines)
    {
        switch (line.kind)
        {
        case SetLineKind::Section:
            section = SectionOfTag(line.tag);
            if (line.tag == SetFileTag::Sun || line.tag == SetFileTag::Light)
            {
                set.lights.emplace_back();
                set.lights.back().sectionName = line.tag == SetFileTag::Sun ? "Sun" : "Light";
            }
            else if (line.tag == SetFileTag::Plate)
                set.plates.emplace_back();
            break;
        case SetLineKind::Comment:
            StoreComment(set, section, line.comment);
            break;
        case SetLineKind::Key:
            if (IsLightKey(line.key))
                ReadLightKey(set, line.key, line.text);
            else if (IsPlateKey(line.key))
                ReadPlateKey(set, line.key, line.text);
            else
                ReadHeaderOrMapKey(set, line.key, line.text);
            break;
        case SetLineKind::Empty:
        case SetLineKind::Other:
            break;
        }
    }
    // What the file names stays in the set whether or not its image will load.
    set.header.iconKept = set.iconNamed && !set.header.icoFile.empty() ? 1 : 0;
    set.background.kept = set.backgroundNamed && !set.background.file.empty() ? 1 : 0;
    set.environment.kept = set.environmentNamed && !set.environment.file.empty() ? 1 : 0;
    set.reflection.kept = set.reflectionNamed && !set.reflection.file.empty() ? 1 : 0;
    return set;
}
