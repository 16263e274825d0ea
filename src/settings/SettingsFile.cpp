/*
 * Reads and writes the tS.ini settings lines. A table of key rules, built on the first lookup,
 * ties each key to what it sets: a plain global value, a field of one of the four image-kind
 * records through a member pointer, or a skin colour. The reader looks up each line's key in that
 * table and converts the value. The writer walks a fixed order of its own, leaving out sizes at
 * their defaults and every setting it does not list. The file functions add the size guard and the
 * safe writer, and two functions copy between SettingsValues and the process-wide globals.
 */
#include "settings/SettingsFile.h"

#include <cstring>

#include "settings/SettingsFolder.h"
#include "platform/CNumbers.h"
#include "platform/Paths.h"
#include "platform/Saturate.h"
#include "platform/TextFileLines.h"
#include "document/SetFileParsers.h"

namespace {

// What a key does with its value.
enum class Rule
{
    Folder,
    Plugin,
    Bstart,
    LasSun,
    Igamma,
    KindInt,
    KindDouble,
    SunMax,
    Colour
};

// The fields a key's rule uses: kind and intField serve KindInt, kind and doubleField serve
// KindDouble, and colour serves Colour. The other rules leave them at their defaults.
struct KeyRule
{
    wxString key;
    Rule rule;
    int kind = IMAGE_KIND_ICON;
    int ImageKindSettings::*intField = nullptr;
    double ImageKindSettings::*doubleField = nullptr;
    wxColour SkinColours::*colour = nullptr;
};

// Indexed by ImageKind and joined to a field name to form a key, for example "EV" and "Blur" give
// "EVBlur".
const char* const kKindPrefixes[IMAGE_KIND_COUNT] = {"IC", "BG", "EV", "RF"};

// The colour keys in the order the file holds them.
const char* const kColourKeys[kSkinColourCount] = {"Cinputfg", "Cinputbg", "Cinputsel", "Cbg",  "Cfg", "CE1bg",
                                                   "CE1fg",    "CE2bg",    "CE2fg",     "Cbut", "COk"};

wxColour SkinColours::*ColourMember(const char* key)
{
    for (const SkinColourEntry& entry : kSkinColourEntries)
        if (std::strcmp(entry.key, key) == 0)
            return entry.member;
    return nullptr;
}

// The keys in the order the file format lists them; one line sets one key, so the order decides nothing.
std::vector<KeyRule> MakeKeyRules()
{
    std::vector<KeyRule> rules = {
        {"VexaDir", Rule::Folder}, {"plugDir", Rule::Plugin}, {"Bstart", Rule::Bstart},
        {"LasSun", Rule::LasSun},  {"Igamma", Rule::Igamma},
    };
    struct Field
    {
        const char* name;
        int ImageKindSettings::*intField;
        double ImageKindSettings::*doubleField;
    };
    const Field fields[] = {
        {"Format", &ImageKindSettings::Format, nullptr},     {"SizX", &ImageKindSettings::SizX, nullptr},
        {"SizY", &ImageKindSettings::SizY, nullptr},         {"ToneTMO", &ImageKindSettings::ToneTMO, nullptr},
        {"Tone1Val", nullptr, &ImageKindSettings::Tone1Val}, {"Tone2Val", nullptr, &ImageKindSettings::Tone2Val},
        {"ToneGVal", nullptr, &ImageKindSettings::ToneGVal}, {"Filter", &ImageKindSettings::Filter, nullptr},
        {"ProjFrom", &ImageKindSettings::ProjFrom, nullptr}, {"ProjTo", &ImageKindSettings::ProjTo, nullptr},
        {"Blur", nullptr, &ImageKindSettings::Blur},
    };
    // Each of the four prefixes is joined with each of the eleven field names, 44 keys in all.
    // With the five plain keys, SunMax and the eleven colours, the table holds 61 entries.
    for (int kind = 0; kind < IMAGE_KIND_COUNT; ++kind)
        for (const Field& field : fields)
        {
            const wxString key = wxString(kKindPrefixes[kind]) + field.name;
            // Each field has exactly one member pointer set, and that pointer decides whether the
            // key is read as an int or a double.
            if (field.intField)
                rules.push_back({key, Rule::KindInt, kind, field.intField});
            else
                rules.push_back({key, Rule::KindDouble, kind, nullptr, field.doubleField});
            // Only the icon record's SunMax is kept in the file.
            if (kind == IMAGE_KIND_ICON && field.doubleField == &ImageKindSettings::Tone1Val)
                rules.push_back({"SunMax", Rule::SunMax});
        }
    for (const char* key : kColourKeys)
        rules.push_back({key, Rule::Colour, IMAGE_KIND_ICON, nullptr, nullptr, ColourMember(key)});
    return rules;
}

const KeyRule* FindRule(const wxString& key)
{
    // Built on the first call and kept for later calls; the search compares keys exactly, so
    // letter case must match.
    static const std::vector<KeyRule> rules = MakeKeyRules();
    for (const KeyRule& rule : rules)
        if (rule.key == key)
            return &rule;
    return nullptr;
}

// Not a number reads as 0, as it always has in this file.
double NumberValue(const wxString& value)
{
    return ParseCDouble(value);
}

int IntValue(const wxString& value)
{
    // The value goes through the double reader, so "2.5" or "1e3" is accepted for an int key, and
    // SaturateToInt turns the double into an int.
    return SaturateToInt(NumberValue(value));
}

wxString FormatColour(const wxColour& colour)
{
    // Writes "r,g,b" as whole numbers, the form ParseColour reads back.
    return FormatCInt(colour.Red()) + "," + FormatCInt(colour.Green()) + "," + FormatCInt(colour.Blue());
}

// A size as "<prefix>SizX" and "<prefix>SizY" lines: X alone for a size choice, Y standing in for itself when
// it is no size.
void AddSizeLines(std::vector<wxString>& lines, const wxString& prefix, const ImageKindSettings& kind)
{
    lines.push_back(prefix + "SizX = " + FormatCInt(kind.SizX));
    // Example: an EVSizX of -7 is written alone, while an ICSizX of 640 with an ICSizY of 0 also
    // writes "ICSizY = 640".
    if (kind.SizX > 0)
        lines.push_back(prefix + "SizY = " + FormatCInt(kind.SizY > 0 ? kind.SizY : kind.SizX));
}

}  // namespace

wxColour ParseColour(const wxString& line)
{
    // The set files' colour rule; a piece without a number leaves its 0.
    ColourTriple colour;
    ParseColourValue(colour, line);
    return wxColour(LowByte(colour.red), LowByte(colour.green), LowByte(colour.blue), 255);
}

std::optional<double> ReadSettingsLines(const std::vector<wxString>& lines, SettingsValues& values)
{
    std::optional<double> sunMax;
    // The current collection is not cleared here, so with no VexaDir line it keeps what values
    // held.
    values.collectionFolders.clear();
    for (const wxString& line : lines)
    {
        // Only a key that opens its line counts, so a path holding "=" or a key's name sets nothing else.
        wxString key, value;
        if (!SplitKeyLine(line, key, value))
            continue;
        const KeyRule* rule = FindRule(key);
        if (!rule)
            continue;
        AppSettingsBlock& settings = values.settings;
        // When a key appears twice, its last line wins, except VexaDir, whose lines all collect in
        // file order, duplicates included.
        switch (rule->rule)
        {
        case Rule::Folder:
            values.collectionFolders.push_back(value);
            if (values.collectionFolders.size() == 1)
                values.currentCollectionFolder = value;
            break;
        case Rule::Plugin:
            values.pluginFolder = value;
            break;
        case Rule::Bstart:
            settings.Bstart = IntValue(value) != 0;
            break;
        case Rule::LasSun:
            // The bounds 0 and 1 keep LasSun to one of those two values, whatever number the line
            // holds.
            settings.LasSun = SaturateToInt(NumberValue(value), 0, 1);
            break;
        case Rule::Igamma:
            settings.Igamma = NumberValue(value);
            break;
        case Rule::KindInt:
            settings.kinds[rule->kind].*(rule->intField) = IntValue(value);
            break;
        case Rule::KindDouble:
            settings.kinds[rule->kind].*(rule->doubleField) = NumberValue(value);
            break;
        case Rule::SunMax:
            settings.kinds[IMAGE_KIND_ICON].SunMax = NumberValue(value);
            // Returned separately so the caller can tell a SunMax read from the file from a value
            // that values already held.
            sunMax = settings.kinds[IMAGE_KIND_ICON].SunMax;
            break;
        case Rule::Colour:
            // The whole line goes to ParseColour, which finds the text after the first "=" itself.
            values.colours.*(rule->colour) = ParseColour(line);
            break;
        }
    }
    return sunMax;
}

std::vector<wxString> WriteSettingsLines(const SettingsValues& values)
{
    const AppSettingsBlock& settings = values.settings;
    const ImageKindSettings& icon = settings.kinds[IMAGE_KIND_ICON];
    const ImageKindSettings& background = settings.kinds[IMAGE_KIND_BACKGROUND];
    const ImageKindSettings& environment = settings.kinds[IMAGE_KIND_ENVIRONMENT];
    const ImageKindSettings& reflection = settings.kinds[IMAGE_KIND_REFLECTION];

    std::vector<wxString> lines;
    // currentCollectionFolder is not written; the reader takes the first VexaDir line as the
    // current collection instead.
    for (const wxString& folder : values.collectionFolders)
        lines.push_back("VexaDir = " + folder);
    lines.push_back("plugDir = " + values.pluginFolder);
    // SunMax is written from the icon record, the same record the reader stores it in.
    lines.push_back("SunMax = " + FormatCFixed(icon.SunMax));
    lines.push_back("LasSun = " + FormatCInt(settings.LasSun));
    lines.push_back("Bstart = " + FormatCInt(settings.Bstart ? 1 : 0));
    lines.push_back("Igamma = " + FormatCFixed(settings.Igamma));
    for (int kind = 0; kind < IMAGE_KIND_COUNT; ++kind)
        lines.push_back(wxString(kKindPrefixes[kind]) + "Format = " + FormatCInt(settings.kinds[kind].Format));

    // Sizes equal to their kind's default are left out, so the next start-up reads the default again.
    if (!(icon.SizX == 128 && icon.SizY == 128))
        AddSizeLines(lines, "IC", icon);
    if (background.SizX != 0)
        AddSizeLines(lines, "BG", background);
    // Only the background's tone values are written; the other records' tone fields, and every
    // record's Filter, ProjFrom, ProjTo and Blur, stay in memory only.
    lines.push_back("BGToneTMO = " + FormatCInt(background.ToneTMO));
    lines.push_back("BGTone1Val = " + FormatCFixed(background.Tone1Val));
    lines.push_back("BGTone2Val = " + FormatCFixed(background.Tone2Val));
    lines.push_back("BGToneGVal = " + FormatCFixed(background.ToneGVal));
    if (environment.SizX != -9)
        AddSizeLines(lines, "EV", environment);
    if (reflection.SizX != -1)
        AddSizeLines(lines, "RF", reflection);

    for (const char* key : kColourKeys)
        lines.push_back(wxString(key) + " = " + FormatColour(values.colours.*ColourMember(key)));
    lines.push_back(wxString());
    return lines;
}

wxString SettingsFilePath(const wxString& programFolder)
{
    return JoinPath(SettingsFolderFor(programFolder), "tS.ini");
}

bool LoadSettingsFile(const wxString& path, SettingsValues& values, std::optional<double>* sunMax,
                      wxString* refusal)
{
    // No file, or a path that is a folder or another non-regular entry, returns false with values
    // untouched.
    if (!IsRegularFile(path))
        return false;
    if (IsFileLargerThan(path, kMaxSettingsFileBytes))
    {
        if (refusal)
            *refusal = "\"" + path +
                       "\" was not read: it is larger than 1 MiB, far more than any settings file. Tessaro starts "
                       "with the default settings and leaves the file as it is; saving settings in the settings "
                       "dialog would replace it.";
        return false;
    }
    std::vector<wxString> lines;
    // A file that cannot be read yields no lines, so ReadSettingsLines then only empties the
    // folder list.
    ReadTextFileLines(path, lines, kMaxSettingsFileBytes);
    const std::optional<double> read = ReadSettingsLines(lines, values);
    if (sunMax)
        *sunMax = read;
    return true;
}

WriteResult SaveSettingsFile(const wxString& path, const SettingsValues& values)
{
    return WriteTextFileCrlf(SettingsFilePlace(path), WriteSettingsLines(values));
}

SettingsValues CurrentSettingsValues()
{
    // The braced values follow SettingsValues' member order: settings, folders, current folder,
    // plug-in folder, colours.
    return SettingsValues{AppSettings, CollectionFolders, CurrentCollectionFolder, PluginFolder, g_skinColours};
}

void StoreSettingsValues(const SettingsValues& values)
{
    // CollectionIndex is not touched, so after the folder list changes it may name a different
    // folder, or none.
    AppSettings = values.settings;
    CollectionFolders = values.collectionFolders;
    CurrentCollectionFolder = values.currentCollectionFolder;
    PluginFolder = values.pluginFolder;
    g_skinColours = values.colours;
}

WriteResult SaveSettings(const wxString& programFolder)
{
    // Writes the globals as they are at this moment; nothing is read back first.
    return SaveSettingsFile(SettingsFilePath(programFolder), CurrentSettingsValues());
}
