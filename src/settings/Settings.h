// The program's settings: the process-wide block with its four per-output records, the collection folders and
// the plug-in folder. They are plain values; the settings file (SettingsFile.h) reads and writes them.
#pragma once

#include <array>
#include <vector>

#include <wx/string.h>

// Which output of set creation a settings record is for.
enum ImageKind
{
    IMAGE_KIND_ICON = 0,
    IMAGE_KIND_BACKGROUND = 1,
    IMAGE_KIND_ENVIRONMENT = 2,
    IMAGE_KIND_REFLECTION = 3,
    IMAGE_KIND_COUNT = 4
};

// The settings of one output image of set creation. A SizX of 0 or below is a size choice (kSizeChoices), with
// SizY unused.
struct ImageKindSettings
{
    int Format = 0;
    int SizX = 0;
    int SizY = 0;
    int ToneTMO = 0;
    double Tone1Val = 0.0;
    double Tone2Val = 0.0;
    double ToneGVal = 0.0;
    int Filter = 0;  // kept in the file, used by nothing
    int ProjFrom = 0;
    int ProjTo = 0;
    double Blur = 0.0;
    double SunMax = 0.0;  // only the icon record's counts
};

// Starts at zero like the other plain globals; start-up gives it its defaults before the settings file is read.
struct AppSettingsBlock
{
    bool Bstart = false;
    int LasSun = 0;  // 0 or 1: the set writer stores the first light as the sun
    double Igamma = 0.0;
    std::array<ImageKindSettings, IMAGE_KIND_COUNT> kinds{};
};

// The defaults a fresh installation runs on.
AppSettingsBlock DefaultAppSettings();

// A size choice of a SizX of 0 or below; the settings dialog lists them in this order (entry 1 - SizX).
struct SizeChoice
{
    int code;
    const char* label;
};
inline constexpr int kSizeChoiceCount = 11;
extern const SizeChoice kSizeChoices[kSizeChoiceCount];

// The label of a size choice code, or "" for a code that is none (above 0 or below -10).
wxString SizeChoiceLabel(int sizX);

extern AppSettingsBlock AppSettings;
extern std::vector<wxString> CollectionFolders;  // file order, unsorted
extern wxString CurrentCollectionFolder;         // the collection in use: the first folder after reading
extern wxString PluginFolder;
extern int CollectionIndex;  // not stored; start-up sets it to 0

// Makes the collection at `index` of CollectionFolders the one in use, and the index the one the browser's
// drop-down names; false, and nothing changed, for an index outside the list or the collection already in use.
bool ChooseCollection(int index);

// The collection new sets go into: entry CollectionIndex of CollectionFolders, or empty when there is none.
wxString NewSetCollectionFolder();

// Makes `folder` the collection new sets go into, for a user who had none: it takes the place of the empty entry
// at CollectionIndex or, with CollectionIndex outside the list, is appended and named by it. With no collection
// in use, it becomes the one in use.
void AdoptCollectionFolder(const wxString& folder);

// Gives AppSettings its defaults (start-up, before the settings file is read).
void SetSettingsDefaults();
