#include "document/SetFileReader.h"

#include <algorithm>

#include "document/SetDocument.h"
#include "document/SetFileParsers.h"
#include "platform/CNumbers.h"
#include "platform/TextFileLines.h"

namespace {

enum MapIndex
{
    kBackground,
    kEnvironment,
    kReflection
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

struct MapNumber
{
    SetFileKey key;
    MapIndex map;
    double MapSlot::*field;
};

const MapNumber kMapNumbers[] = {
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
    ClearMapFields(set.background, 2.2);
    ClearMapFields(set.environment, 1.0);
    ClearMapFields(set.reflection, 1.0);
}

// A number key's value, when the line holds one.
std::optional<double> NumberOf(const wxString& line)
{
    double value = 0.0;
    if (!ReadSetNumber(line, value))
        return std::nullopt;
    return value;
}

// A text value stored without copying it again (wxString has no move): a comment may be megabytes, and a set
// may hold a million names.
void StoreText(wxString& target, wxString value)
{
    target.swap(value);
}

void StoreText(std::optional<wxString>& target, wxString value)
{
    if (!target)
        target.emplace();
    target->swap(value);
}

template <class T>
void Keep(std::optional<T>& target, std::optional<T> value)
{
    if (value)
        target = value;
}

void ReadHeaderOrMapKey(ReadSet& set, SetFileKey key, const wxString& line)
{
    bool& taken = set.taken[static_cast<size_t>(key)];
    const SetValueForm form = SetFileKeyForm(key);
    if (form == SetValueForm::Text || form == SetValueForm::Date || form == SetValueForm::Time)
        taken = true;
    for (const SetHeaderText& row : kSetHeaderTexts)
        if (row.key == key)
            StoreText(set.header.*row.field, ParseSetValue(line));
    for (const HeaderNumber& row : kHeaderNumbers)
        if (row.key == key)
        {
            taken = ReadSetNumber(line, set.header.*row.field) || taken;
        }
    for (const MapText& row : kMapTexts)
        if (row.key == key)
            StoreText(MapAt(set, row.map).*row.field, ParseSetValue(line));
    for (const MapNumber& row : kMapNumbers)
        if (row.key == key)
            taken = ReadSetNumber(line, MapAt(set, row.map).*row.field) || taken;
    for (const MapInteger& row : kMapIntegers)
        if (row.key == key)
            taken = ReadSetNumber(line, MapAt(set, row.map).*row.field) || taken;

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
        StoreText(light.name, ParseSetValue(line));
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
        StoreText(plate.file, ParseSetValue(line));
        break;
    case SetFileKey::PLATEthumb:
        StoreText(plate.thumb, ParseSetValue(line));
        break;
    case SetFileKey::PLATEpreview:
        StoreText(plate.preview, ParseSetValue(line));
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

KeptLines& Made(std::shared_ptr<KeptLines>& kept)
{
    if (!kept)
        kept = std::make_shared<KeptLines>();
    return *kept;
}

// Where the lines of `section` that the editor does not use are kept; null before the first section.
KeptLines* KeptOf(ReadSet& set, SetFileSection section)
{
    switch (section)
    {
    case SECTION_HEADER:
        return &set.header.keptLines;
    case SECTION_BACKGROUND:
        return &set.background.keptLines;
    case SECTION_ENVIRONMENT:
        return &set.environment.keptLines;
    case SECTION_REFLECTION:
        return &set.reflection.keptLines;
    case SECTION_LIGHT:
        return set.lights.empty() ? nullptr : &Made(set.lights.back().kept);
    case SECTION_PLATE:
        return set.plates.empty() ? nullptr : &Made(set.plates.back().kept);
    case SECTION_NONE:
        break;
    }
    return nullptr;
}

// The read position: the section whose owner takes comments and kept lines, and whether a section the editor
// does not know has opened since, whose lines then follow that owner's section.
struct Place
{
    SetFileSection section = SECTION_NONE;
    bool inUnknownSection = false;
};

void KeepLine(ReadSet& set, const Place& place, const wxString& text)
{
    KeptLines* kept = KeptOf(set, place.section);
    if (!kept)
        set.header.linesBefore.push_back(text);
    else if (place.inUnknownSection)
        kept->sectionsAfter.push_back(text);
    else
        kept->lines.push_back(text);
}

void StoreComment(ReadSet& set, const Place& place, const SetFileLine& line)
{
    if (place.inUnknownSection || place.section == SECTION_NONE || place.section == SECTION_HEADER)
    {
        // The header's comment is its Comment key's field, written as that key: the line itself stays too.
        if (!place.inUnknownSection && place.section == SECTION_HEADER)
        {
            set.header.comment = line.comment;
            set.taken[static_cast<size_t>(SetFileKey::Comment)] = true;
        }
        KeepLine(set, place, line.text);
        return;
    }
    switch (place.section)
    {
    case SECTION_BACKGROUND:
        set.background.comment = line.comment;
        break;
    case SECTION_ENVIRONMENT:
        set.environment.comment = line.comment;
        break;
    case SECTION_REFLECTION:
        set.reflection.comment = line.comment;
        break;
    case SECTION_LIGHT:
        if (!set.lights.empty())
            set.lights.back().comment = line.comment;
        break;
    case SECTION_PLATE:
        if (!set.plates.empty())
            set.plates.back().comment = line.comment;
        break;
    default:
        break;
    }
    // Only the last comment line is its owner's comment; those before it are kept as lines, ahead of it.
    KeptLines* kept = KeptOf(set, place.section);
    if (!kept)
        return;
    if (!kept->commentLine.empty())
        kept->lines.push_back(kept->commentLine);
    kept->commentLine = line.text;
    kept->commentRead = line.comment;
}

// The value a header or map number field holds, for the key that sets it.
std::optional<double> HeaderOrMapValue(ReadSet& set, SetFileKey key)
{
    for (const HeaderNumber& row : kHeaderNumbers)
        if (row.key == key)
            return set.header.*row.field;
    for (const MapNumber& row : kMapNumbers)
        if (row.key == key)
            return MapAt(set, row.map).*row.field;
    for (const MapInteger& row : kMapIntegers)
        if (row.key == key)
            return MapAt(set, row.map).*row.field;
    return std::nullopt;
}

KeptLines& HeaderOrMapKept(ReadSet& set, SetFileKey key)
{
    for (const MapText& row : kMapTexts)
        if (row.key == key)
            return MapAt(set, row.map).keptLines;
    for (const MapNumber& row : kMapNumbers)
        if (row.key == key)
            return MapAt(set, row.map).keptLines;
    for (const MapInteger& row : kMapIntegers)
        if (row.key == key)
            return MapAt(set, row.map).keptLines;
    return set.header.keptLines;
}

// What a plate field holds after a key that gave no number: the value the plate list gives a new plate.
double PlateDefault(SetFileKey key)
{
    return key == SetFileKey::PLATEwidth || key == SetFileKey::PLATEmulti || key == SetFileKey::PLATEgamma ? 1.0
                                                                                                           : 0.0;
}

std::optional<double> PlateValue(const ReadPlate& plate, SetFileKey key)
{
    for (const PlateNumber& row : kPlateNumbers)
        if (row.key == key)
            return (plate.*row.field).value_or(PlateDefault(key));
    if (key == SetFileKey::PLATEwidth)
        return plate.width ? *plate.width : PlateDefault(key);
    if (key == SetFileKey::PLATEheight)
        return plate.height ? *plate.height : PlateDefault(key);
    return std::nullopt;
}

bool IsLocationOrDirection(SetFileKey key)
{
    return key == SetFileKey::GEOlat || key == SetFileKey::GEOlong || key == SetFileKey::North ||
           key == SetFileKey::Height;
}

// Where the value a number or colour key line gave its field is kept, and that value (a colour's three parts).
// A light or plate gets its kept lines only when something is kept: most of a million lights keep nothing.
struct KeptPlace
{
    KeptLines* lines = nullptr;                // the header's or a map's, always there
    std::shared_ptr<KeptLines>* made = nullptr;  // a light's or plate's, made when first needed

    KeptLines* Existing() const { return lines ? lines : made ? made->get() : nullptr; }
    KeptLines& Needed() const { return lines ? *lines : Made(*made); }
};

// False for a key that is neither a number nor a colour.
bool FieldAfter(ReadSet& set, SetFileKey key, double (&values)[3], KeptPlace& place)
{
    if (IsLightKey(key))
    {
        ReadLight& light = set.lights.back();
        switch (key)
        {
        case SetFileKey::SUNcolor:
        case SetFileKey::LIGHTcolor:
        {
            const ColourTriple colour = light.colour.value_or(ColourTriple{});
            values[0] = colour.red;
            values[1] = colour.green;
            values[2] = colour.blue;
            break;
        }
        case SetFileKey::SUNmulti:
        case SetFileKey::LIGHTmulti:
            values[0] = light.multi.value_or(0.0);
            break;
        case SetFileKey::SUNu:
        case SetFileKey::LIGHTu:
            values[0] = light.u.value_or(0.0);
            break;
        case SetFileKey::SUNv:
        case SetFileKey::LIGHTv:
            values[0] = light.v.value_or(0.0);
            break;
        default:
            return false;
        }
        place.made = &light.kept;
        return true;
    }
    const std::optional<double> value =
        IsPlateKey(key) ? PlateValue(set.plates.back(), key) : HeaderOrMapValue(set, key);
    if (!value)
        return false;
    values[0] = *value;
    if (IsPlateKey(key))
        place.made = &set.plates.back().kept;
    else
        place.lines = &HeaderOrMapKept(set, key);
    return true;
}

// After a number or colour key line was applied: keeps it as read when its value could not be taken as written,
// or when it set a header number to the 0 the writer leaves out (a location on the equator, "-0"); a later line
// of the same key that is taken as written drops what an earlier one kept.
void KeepValue(ReadSet& set, const SetFileLine& line)
{
    KeptValue entry;
    KeptPlace place;
    if (!FieldAfter(set, line.key, entry.value, place))
        return;
    const wxString problem = SetValueProblem(line.text, line.key);
    const bool keep = !problem.empty() || (IsLocationOrDirection(line.key) && entry.value[0] == 0.0);
    if (KeptLines* kept = place.Existing())
    {
        auto& all = kept->values;
        all.erase(std::remove_if(all.begin(), all.end(), [&](const KeptValue& v) { return v.key == line.key; }),
                  all.end());
    }
    if (!keep)
        return;
    entry.key = line.key;
    entry.line = line.text;
    place.Needed().values.push_back(entry);
    if (!problem.empty())
        set.oddValues.push_back(line.text + "   (" + problem + ")");
}

bool IsUnknownSection(const SetFileLine& line)
{
    if (line.kind != SetLineKind::Other)
        return false;
    for (const wxUniChar c : line.text)
        if (c != ' ' && c != '\t')
            return c == '[';
    return false;
}

}  // namespace

ReadSet ReadSetLines(const std::vector<SetFileLine>& lines, const std::atomic<bool>* stop)
{
    ReadSet set;
    ReadSetLines(lines, set, stop);
    return set;
}

namespace {

// The reading of one line after another into a set, with the place the lines have reached.
class SetLineReader
{
public:
    explicit SetLineReader(ReadSet& set) : m_set(set)
    {
        m_set = ReadSet();
        StartEmpty(m_set);
    }

    // May take the line's text, leaving another in its place.
    void Take(SetFileLine& line)
    {
        ReadSet& set = m_set;
        ++m_lineNumber;
        switch (line.kind)
        {
        case SetLineKind::Section:
            m_place.section = SectionOfTag(line.tag);
            m_place.inUnknownSection = false;
            if (line.tag == SetFileTag::Sun || line.tag == SetFileTag::Light)
            {
                // Made once: converting the literal for each of a million lights was a tenth of the reading.
                static const wxString sun("Sun");
                static const wxString light("Light");
                set.lights.emplace_back();
                set.lights.back().sectionName = line.tag == SetFileTag::Sun ? sun : light;
            }
            else if (line.tag == SetFileTag::Plate)
                set.plates.emplace_back();
            break;
        case SetLineKind::Comment:
            if (m_place.section == SECTION_HEADER && !m_place.inUnknownSection)
            {
                // The header's comment line sets what the Comment key sets, and is kept itself.
                LastLine& last = m_last[static_cast<int>(SetFileKey::Comment)];
                if (last.owner != 0)
                    KeepReplaced(last, set.header.keptLines);
            }
            StoreComment(set, m_place, line);
            break;
        case SetLineKind::Key:
        {
            if ((IsLightKey(line.key) && set.lights.empty()) || (IsPlateKey(line.key) && set.plates.empty()))
            {
                KeepLine(set, m_place, line.text);  // no light or plate to take it yet
                break;
            }
            LastLine& last = m_last[static_cast<int>(SetFieldKey(line.key))];
            const size_t owner = IsLightKey(line.key) ? set.lights.size()
                                 : IsPlateKey(line.key) ? set.plates.size()
                                                        : 1;
            if (last.owner == owner)
                KeepReplaced(last, IsLightKey(line.key)   ? Made(set.lights.back().kept)
                                   : IsPlateKey(line.key) ? Made(set.plates.back().kept)
                                                          : HeaderOrMapKept(set, line.key));
            last.key = line.key;
            if (IsLightKey(line.key))
                ReadLightKey(set, line.key, line.text);
            else if (IsPlateKey(line.key))
                ReadPlateKey(set, line.key, line.text);
            else
                ReadHeaderOrMapKey(set, line.key, line.text);
            KeepValue(set, line);
            // Taken, not copied: nearly every line is the last of its key, and some are megabytes.
            last.owner = owner;
            last.number = m_lineNumber;
            last.text.swap(line.text);
            break;
        }
        case SetLineKind::Other:
            if (IsUnknownSection(line))
                m_place.inUnknownSection = true;
            KeepLine(set, m_place, line.text);
            break;
        case SetLineKind::Empty:
            break;
        }
    }

    void Finish()
    {
        // What the file names stays in the set whether or not its image will load.
        ReadSet& set = m_set;
        set.header.iconKept = set.iconNamed && !set.header.icoFile.empty() ? 1 : 0;
        set.background.kept = set.backgroundNamed && !set.background.file.empty() ? 1 : 0;
        set.environment.kept = set.environmentNamed && !set.environment.file.empty() ? 1 : 0;
        set.reflection.kept = set.reflectionNamed && !set.reflection.file.empty() ? 1 : 0;
    }

private:
    // The line that gave a field its value last, while a later line may still replace it: the key's line for the
    // header and the maps (owner 1), the line in the light or plate with that number (owner) for their keys.
    struct LastLine
    {
        size_t owner = 0;  // 0: none
        SetFileKey key = SetFileKey::ICOfile;
        size_t number = 0;
        wxString text;
    };

    // The earlier line of a key given again: kept with its owner's lines, so that Save writes it back ahead of the
    // key's own line (which a later reading then takes again), and named for the user.
    void KeepReplaced(LastLine& last, KeptLines& kept)
    {
        if (m_set.replacedLines.size() < kNamedReplacedLines)
            m_set.replacedLines.push_back("line " + FormatCInt(static_cast<long long>(last.number)) + ": " +
                                          BoundedShownText(last.text) + "   (replaced by line " +
                                          FormatCInt(static_cast<long long>(m_lineNumber)) + ")");
        ++m_set.replacedCount;
        // After those of its own key and of the keys written before it.
        const auto place = std::find_if(kept.replaced.begin(), kept.replaced.end(), [&](const ReplacedLine& line) {
            return SetFieldKey(line.key) > SetFieldKey(last.key);
        });
        const auto added = kept.replaced.insert(place, ReplacedLine{last.key, wxString()});
        added->line.swap(last.text);
        last.owner = 0;
    }

    ReadSet& m_set;
    Place m_place;
    size_t m_lineNumber = 0;
    LastLine m_last[kSetFileKeyCount];
};

// Whether `text` at `at` starts with `prefix`, blanks before it allowed.
template <class Text>
bool StartsSection(const Text& text, size_t at, const char* prefix)
{
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    for (size_t i = 0; prefix[i] != '\0'; ++i, ++at)
        if (at >= text.size() || text[at] != prefix[i])
            return false;
    return true;
}

// Room for every light and plate at once: growing would copy all those read so far, again and again. Counted
// from the bytes, before any line is made.
void ReserveForSections(const std::string& bytes, ReadSet& set)
{
    size_t lights = 0;
    size_t plates = 0;
    const size_t size = bytes.size();
    const auto isLineEnd = [&](size_t at) { return bytes[at] == '\r' || bytes[at] == '\n'; };
    for (size_t at = 0; at < size;)
    {
        lights += StartsSection(bytes, at, "[Light") || StartsSection(bytes, at, "[Sun]") ? 1 : 0;
        plates += StartsSection(bytes, at, "[Plate") ? 1 : 0;
        while (at < size && !isLineEnd(at))
            ++at;
        while (at < size && isLineEnd(at))
            ++at;
    }
    set.lights.reserve(lights);
    set.plates.reserve(plates);
}

}  // namespace

void ReadSetLines(const std::vector<SetFileLine>& lines, ReadSet& set, const std::atomic<bool>* stop)
{
    SetLineReader reader(set);
    size_t lights = 0;
    size_t plates = 0;
    for (const SetFileLine& line : lines)
        if (line.kind == SetLineKind::Section)
        {
            lights += line.tag == SetFileTag::Sun || line.tag == SetFileTag::Light ? 1 : 0;
            plates += line.tag == SetFileTag::Plate ? 1 : 0;
        }
    set.lights.reserve(lights);
    set.plates.reserve(plates);
    size_t sinceLook = 0;
    SetFileLine taken;
    for (const SetFileLine& line : lines)
    {
        if (++sinceLook % kLinesBetweenStopLooks == 0 && stop && stop->load())
            return;
        taken = line;
        reader.Take(taken);
    }
    reader.Finish();
}

SetFileProblem ReadSetFile(const wxString& path, ReadSet& set, const std::atomic<bool>* stop)
{
    set = ReadSet();
    SetFileProblem problem = ProblemOfSetFileToRead(path);
    std::string bytes;
    if (problem == SetFileProblem::None)
        switch (ReadTextFileBytes(path, bytes, kMaxSetFileBytes))
        {
        case TextFileRead::Whole: break;
        case TextFileRead::UpToNul: problem = SetFileProblem::NulCharacter; break;
        case TextFileRead::Failed: problem = SetFileProblem::Unreadable; break;
        }
    if (problem != SetFileProblem::None)
        return problem;

    SetLineReader reader(set);
    ReserveForSections(bytes, set);
    // One line at a time, each read as soon as it is decoded: the file's lines are never all held at once.
    SetFileLine line;
    bool setContent = false;
    size_t sinceLook = 0;
    ForEachTextLine(bytes, [&](wxString& text) {
        if (++sinceLook % kLinesBetweenStopLooks == 0 && stop && stop->load())
            problem = SetFileProblem::Stopped;
        else if (text.find(wxUniChar(0)) != wxString::npos)
            problem = SetFileProblem::NulCharacter;
        if (problem != SetFileProblem::None)
            return false;
        ClassifySetFileLineTaking(text, line);
        setContent = setContent || line.kind == SetLineKind::Section || line.kind == SetLineKind::Key;
        reader.Take(line);
        return true;
    });
    if (problem == SetFileProblem::None && !setContent)
        problem = SetFileProblem::NoSetContent;
    if (problem != SetFileProblem::None)
    {
        set = ReadSet();
        return problem;
    }
    reader.Finish();
    return SetFileProblem::None;
}

wxString ReplacedLinesMessage(const wxString& path, const ReadSet& set)
{
    if (set.replacedCount == 0)
        return wxString();
    wxString message = "Some keys in \"" + path +
                       "\" are given more than once. The set takes the last line of each key, and Save writes the "
                       "earlier lines back as they are, ahead of that line:";
    for (const wxString& line : set.replacedLines)
        message += "\n" + line;
    if (set.replacedCount > set.replacedLines.size())
        message += "\n... and " + FormatCInt(static_cast<long long>(set.replacedCount - set.replacedLines.size())) +
                   " more.";
    return message;
}

wxString OddValuesMessage(const wxString& path, const std::vector<wxString>& oddValues)
{
    if (oddValues.empty())
        return wxString();
    wxString message = "Some values in \"" + path +
                       "\" could not be taken as written. The set keeps them as they are, and Save writes them back "
                       "unchanged unless you change their fields:";
    for (const wxString& line : oddValues)
        message += "\n" + line;
    return message;
}
