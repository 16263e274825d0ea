// What a set description file says, read from its classified lines (SetFileLines.h) into plain records: the
// header, the three maps, the sun colour and switch, and the lights and plates in file order with the keys each
// received. The main window's reader empties the editor and then hands these records to the light list, the plate
// list and the plate view; nothing here needs a window or a file.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include <wx/string.h>

#include "document/SetFileLines.h"
#include "document/SetModel.h"

// A light as its section line appends it ("Sun" or "Light", everything else zero), then the keys that followed.
struct ReadLight
{
    wxString sectionName;  // the name the section line gives; the light list renames the first light "Sun"
    std::optional<wxString> name;
    std::optional<ColourTriple> colour;
    std::optional<double> multi;
    std::optional<double> u;
    std::optional<double> v;
    std::optional<wxString> comment;
    std::shared_ptr<KeptLines> kept;  // null when the section held nothing the list has no place for
};

// A plate as a plate section line appends it (empty names, the list's defaults), then the keys that followed.
struct ReadPlate
{
    std::optional<wxString> file;
    std::optional<wxString> thumb;
    std::optional<wxString> preview;
    std::optional<wxString> comment;
    std::optional<double> u;
    std::optional<double> v;
    std::optional<double> roll;
    std::optional<double> hfov;
    std::optional<double> realHfov;
    std::optional<double> multi;
    std::optional<double> gamma;
    std::optional<double> distance;
    std::optional<int> width;
    std::optional<int> height;
    std::shared_ptr<KeptLines> kept;
};

struct ReadSet
{
    // Start as an emptied set's: a key that is missing, or holds no number, leaves the emptied value.
    SetHeader header;
    MapSlot background;
    MapSlot environment;
    MapSlot reflection;

    // Whether a file key was given at all; an image is loaded only for a named, non-empty file.
    bool iconNamed = false;
    bool previewNamed = false;
    bool backgroundNamed = false;
    bool environmentNamed = false;
    bool reflectionNamed = false;
    // For each header and map key, whether a line of it gave its field a value: a text, date or time always, a
    // number only when the line held one. The header's comment lines count as its Comment key.
    std::array<bool, kSetFileKeyCount> taken{};

    ColourTriple sunColour;  // the last colour read, of the sun or of a light
    int sunOn = 0;           // 1 once the sun received a colour

    std::vector<ReadLight> lights;
    std::vector<ReadPlate> plates;

    // The key lines whose values the editor could not take as written, each with the reason: kept in the set as
    // read (KeptLines), for the user to hear of at the open.
    std::vector<wxString> oddValues;
    // The key lines a later line of the same key replaced: kept in the set as read (KeptLines), and the first
    // kNamedReplacedLines of them named for the user with the numbers of both lines; replacedCount counts all.
    std::vector<wxString> replacedLines;
    size_t replacedCount = 0;
};
inline constexpr size_t kNamedReplacedLines = 50;

// The lines in order. Light and plate keys act on the light or plate appended last and change nothing before the
// first one; a comment goes to the owner of the section opened last. Every line the editor has no use for (a key
// it does not know, a comment, other text, a section it does not know with all its lines) is kept with the
// section it stood in, in the order read, so that Save writes it back. A key given again takes the later line's
// value; the earlier line is kept with the lines of the key's owner (the header, its map, the light or plate), so
// that Save writes it back ahead of the key's own line.
// `stop`, when given and set (from another thread), ends the reading early with what was read so far.
ReadSet ReadSetLines(const std::vector<SetFileLine>& lines, const std::atomic<bool>* stop = nullptr);
// The same into `set`, which is emptied first: a record that holds texts of megabytes is then never copied
// (wxString has no move).
void ReadSetLines(const std::vector<SetFileLine>& lines, ReadSet& set, const std::atomic<bool>* stop = nullptr);

// Reads and checks a set file as OpenSetFileLines does and reads its lines into `set` as ReadSetLines does, one
// line at a time, so that the lines are never all held at once. None and the set when the file is one; else the
// reason and an empty set. `stop`, when given and set (from another thread), ends it early with Stopped.
SetFileProblem ReadSetFile(const wxString& path, ReadSet& set, const std::atomic<bool>* stop = nullptr);

// The open's message naming those lines, one a line with its reason; empty when there are none.
wxString OddValuesMessage(const wxString& path, const std::vector<wxString>& oddValues);
// The open's message naming the replaced key lines; empty when there are none.
wxString ReplacedLinesMessage(const wxString& path, const ReadSet& set);
