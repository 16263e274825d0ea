// The records of an open set: its header, its three maps and their image statistics, and the codes that say
// which map the editor shows and how a map is projected. Plain data, filled by the set reader and the image
// loaders and written by the set writer.
#pragma once

#include <vector>

#include <wx/string.h>

#include "document/SetFileLines.h"

// The page of the editing panel, and the map an image is loaded for (codes 0 to 3).
enum MapKind : int
{
    MAP_ICON = 0,  // icon and header
    MAP_BACKGROUND = 1,
    MAP_ENVIRONMENT = 2,
    MAP_REFLECTION = 3,
    MAP_PLATES = 4,
};

// A map's projection as the set file stores it. The editing panel offers 1 to 5; the collection browser's sheet
// reads 5 as a cubic strip and knows the two crosses. 0 is not a valid code.
enum MapProjection : int
{
    PROJECTION_SPHERICAL = 1,
    PROJECTION_CYLINDRICAL = 2,
    PROJECTION_ANGULAR_MAP = 3,
    PROJECTION_RECTANGULAR = 4,
    PROJECTION_OBJECT = 5,
    PROJECTION_CUBIC_HORIZONTAL_CROSS = 6,
    PROJECTION_CUBIC_VERTICAL_CROSS = 7,
};

// Statistics of a map image as last loaded; the order of the fields is the order the program keeps them in.
struct MapStatistics
{
    float meanRed = 0.0f;  // means of the channel shares
    float meanBlue = 0.0f;
    float meanGreen = 0.0f;
    float maxLevel = 0.0f;
    float minLevel = 0.0f;
    float meanLevel = 0.0f;
};

// A colour as the set file and the sun tools hold it: three whole numbers, not limited to 0..255.
struct ColourTriple
{
    int red = 0;
    int green = 0;
    int blue = 0;
};

// A key line whose value the editor could not take as written (no plain decimal number, not finite, beyond its
// field's range), or whose field the writer would leave out as unset (a zero location, a zero North): Save
// writes the line as it was read for as long as the field holds what the line gave it.
struct KeptValue
{
    SetFileKey key = SetFileKey::ICOfile;
    wxString line;
    double value[3] = {0.0, 0.0, 0.0};  // what the field held after the line (a colour's three parts)
};

// A key line that a later line of the same key replaced as the file was read.
struct ReplacedLine
{
    SetFileKey key = SetFileKey::ICOfile;
    wxString line;
};

// What one section of a set file held that the editor has no field for: lines of keys it does not know, comments
// besides its owner's own, other text; the values it kept as written; key lines that a later line replaced; and
// the sections it does not know that followed this one in the file, each with its lines. Save writes all of it
// back in its place.
struct KeptLines
{
    std::vector<wxString> lines;  // written right after the section line, in file order
    std::vector<KeptValue> values;
    // Written after `lines`, each ahead of a line of its key, so that a later reading again takes the later one;
    // in the order the writer writes the keys (a sun key where the light key of its name goes), and in file order
    // within a key, which is the order a later reading replaces them in again.
    std::vector<ReplacedLine> replaced;
    // The comment line the owner's comment was read from, and the text it gave; written as read while the
    // comment is unchanged.
    wxString commentLine;
    wxString commentRead;
    std::vector<wxString> sectionsAfter;  // written after this section, before the next one

    bool Empty() const
    {
        return lines.empty() && values.empty() && replaced.empty() && commentLine.empty() && sectionsAfter.empty();
    }
    // Whether a line of `key`, or of the key that sets the same field, was replaced.
    bool Replaced(SetFileKey key) const
    {
        for (const ReplacedLine& line : replaced)
            if (SetFieldKey(line.key) == SetFieldKey(key))
                return true;
        return false;
    }
    // The value kept for `key`, or null.
    const KeptValue* ValueOf(SetFileKey key) const
    {
        for (const KeptValue& kept : values)
            if (kept.key == key)
                return &kept;
        return nullptr;
    }
};

struct SetHeader
{
    int iconWidth = 0;  // size of the loaded icon image
    int iconHeight = 0;
    wxString icoFile;  // relative to the set folder
    wxString name;
    wxString previewFile;
    wxString author;
    wxString location;
    wxString comment;
    wxString link;
    double geoLat = 0.0;  // degrees; 0 means unset
    double geoLong = 0.0;
    int day = 0;  // all three 0: no date
    int month = 0;
    int year = 0;
    int hour = 0;  // all three 0: no time of day
    int minute = 0;
    int second = 0;
    double height = 0.0;  // distance from the ground
    double north = 0.0;
    int iconPresent = 0;  // 1 when the icon image is loaded
    int iconKept = 0;     // 1 when the set names its icon whether or not the image loaded (read from the file)
    int previewPresent = 0;
    std::vector<wxString> linesBefore;  // what a set file held before its first section, written before it
    KeptLines keptLines;
};

// The header's texts, each with the key whose line holds it. Any of them may be megabytes, so code that moves a
// header about takes them one by one rather than copying them.
struct SetHeaderText
{
    SetFileKey key;
    wxString SetHeader::*field;
};

inline const SetHeaderText kSetHeaderTexts[] = {
    {SetFileKey::ICOfile, &SetHeader::icoFile},   {SetFileKey::Name, &SetHeader::name},
    {SetFileKey::Author, &SetHeader::author},     {SetFileKey::Location, &SetHeader::location},
    {SetFileKey::Comment, &SetHeader::comment},   {SetFileKey::PREVIEWfile, &SetHeader::previewFile},
    {SetFileKey::Link, &SetHeader::link},
};

// One of the three maps: background, environment or reflection.
struct MapSlot
{
    MapStatistics stats;  // kept from the last load of this map's image
    wxString file;        // relative to the set folder
    wxString comment;
    int projection = 0;  // MapProjection code
    int imageWidth = 0;
    int imageHeight = 0;
    // The numbers as typed or read, to the digit: the file writes each with the digits it needs.
    double u = 0.0;  // horizontal and vertical shift
    double v = 0.0;
    int height = 0;
    double multiply = 0.0;
    double gamma = 0.0;
    int present = 0;  // 1 when the map image is loaded
    // 1 when the set keeps this map whether or not its image loaded: read from the file with a file name. A
    // missing image never removes a map from the set; only emptying its file name does.
    int kept = 0;
    double ground = 0.0;
    wxString objectFile;  // the object made from this map
    KeptLines keptLines;
};
