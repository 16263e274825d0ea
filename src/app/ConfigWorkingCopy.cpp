/*
 * Holds the settings dialog's editable copy and the tables its drop-downs and swatches are built
 * from. The item helpers map stored codes to drop-down positions with one extra leading entry, so
 * item i stands for table entry i - 1. TakeFrom fills the copy from the settings, the Set, Choose
 * and Toggle calls change only the copy, and Commit writes it out together with the swatch colours
 * and folder rows the caller hands in. The table of member pointers lets one index address both a
 * swatch and the skin colour it edits.
 */
#include "app/ConfigWorkingCopy.h"

#include <algorithm>

#include "imaging/Reprojection.h"
#include "platform/CNumbers.h"
#include "platform/FreeImageHandle.h"
#include "platform/Saturate.h"

std::vector<wxString> ScaleItems()
{
    // The leading empty string is item 0, which shifts every size choice one place: choice 0
    // becomes item 1.
    std::vector<wxString> items{wxString()};
    for (const SizeChoice& choice : kSizeChoices)
        items.push_back(choice.label);
    return items;
}

int ScaleItemOf(int sizX)
{
    // The first choice whose code equals sizX wins: the code of kSizeChoices[2] gives item 3, and
    // a code found nowhere gives 0.
    for (int i = 0; i < kSizeChoiceCount; ++i)
        if (kSizeChoices[i].code == sizX)
            return i + 1;
    return 0;
}

std::vector<wxString> LayoutItems()
{
    std::vector<wxString> items{"none"};
    // The condition stops one short of kLayoutItemCount, so only layout names 0 to 3 follow
    // "none", five items in all.
    for (int layout = 0; layout + 1 < kLayoutItemCount; ++layout)
        items.push_back(kPanoramaLayoutNames[layout]);
    return items;
}

int LayoutItemOf(int layout)
{
    // Compared before adding: a settings value read as the largest int must not overflow.
    return layout >= 0 && layout < kLayoutItemCount - 1 ? layout + 1 : 0;
}

const char* const kPresetNames[kPresetCount] = {"Current", "Tessaro new", "Tessaro old", "Tessaro bright"};

// Pointers to members: colours.*kSwatchColours[i] reads or writes the skin colour of swatch i, and
// both SwatchColoursOf and Commit rely on that.
wxColour SkinColours::* const kSwatchColours[kSwatchCount] = {
    &SkinColours::Cfg,   &SkinColours::Cbg,   &SkinColours::Cinputfg, &SkinColours::Cinputbg,
    &SkinColours::Cinputsel, &SkinColours::CE1fg, &SkinColours::CE1bg, &SkinColours::CE2fg,
    &SkinColours::CE2bg, &SkinColours::Cbut,  &SkinColours::COk,
};

SwatchColours SwatchColoursOf(const SkinColours& colours)
{
    SwatchColours swatches;
    for (int i = 0; i < kSwatchCount; ++i)
        swatches[i] = colours.*kSwatchColours[i];
    return swatches;
}

SwatchColours PresetSwatchColours(int preset, const SkinColours& current)
{
    struct Rgb
    {
        unsigned char red, green, blue;
    };
    // In swatch order; "Tessaro new" is the skin a fresh installation starts with.
    static const Rgb kOld[kSwatchCount] = {
        {180, 180, 180}, {0, 0, 0},     {200, 200, 200}, {29, 29, 29}, {240, 170, 30}, {200, 200, 200},
        {15, 15, 15},    {200, 200, 200}, {40, 40, 40},  {30, 30, 30}, {23, 23, 23},
    };
    static const Rgb kBright[kSwatchCount] = {
        {0, 0, 0},    {168, 168, 168}, {0, 0, 0},       {192, 192, 192}, {104, 121, 166}, {56, 56, 56},
        {177, 177, 177}, {72, 72, 72}, {218, 218, 218}, {158, 158, 158}, {130, 130, 130},
    };
    // Stays null only on paths that return inside the switch, so the loop below always has a
    // table.
    const Rgb* table = nullptr;
    switch (preset)
    {
    case 1: {
        SkinColours fresh;
        SetSkinColourDefaults(fresh);
        return SwatchColoursOf(fresh);
    }
    case 2: table = kOld; break;
    case 3: table = kBright; break;
    default: return SwatchColoursOf(current);
    }
    SwatchColours swatches;
    for (int i = 0; i < kSwatchCount; ++i)
        swatches[i] = wxColour(table[i].red, table[i].green, table[i].blue, 255);
    return swatches;
}

std::vector<const char*> FormatNamesOf(ImageKind kind)
{
    switch (kind)
    {
    case IMAGE_KIND_ICON: return {"jpeg", "png"};
    case IMAGE_KIND_BACKGROUND: return {"jpeg", "png", "TARGA", "tiff"};
    default: return {"hdr", "exr", "pfm"};
    }
}

void ConfigWorkingCopy::TakeFrom(const AppSettingsBlock& settings, const wxString& pluginFolder)
{
    // Stored as 0 or 1 so the checkbox state and the toggle below work on plain integers.
    m_browserAtStartup = settings.Bstart ? 1 : 0;
    m_firstLightAsSun = settings.LasSun;
    m_kinds = settings.kinds;
    m_gamma = settings.Igamma;
    m_pluginFolder = pluginFolder;
}

wxString ConfigWorkingCopy::SizeFieldText(ImageKind kind, bool height) const
{
    const ImageKindSettings& record = m_kinds[kind];
    // A SizX of zero or below is not a pixel width, so both size fields start empty; a positive
    // SizX shows itself or SizY.
    if (record.SizX <= 0)
        return wxString();
    return FormatCInt(height ? record.SizY : record.SizX);
}

void ConfigWorkingCopy::SetLightsMax(const wxString& text)
{
    if (const std::optional<double> value = ReadFieldNumber(text))
        m_kinds[IMAGE_KIND_ICON].SunMax = *value;
}

void ConfigWorkingCopy::SetGamma(const wxString& text)
{
    if (const std::optional<double> value = ReadFieldNumber(text))
        m_gamma = *value;
}

void ConfigWorkingCopy::SetBackgroundTone(ToneField field, const wxString& text)
{
    const std::optional<double> value = ReadFieldNumber(text);
    if (!value)
        return;
    ImageKindSettings& background = m_kinds[IMAGE_KIND_BACKGROUND];
    switch (field)
    {
    case ToneField::First: background.Tone1Val = *value; break;
    case ToneField::Second: background.Tone2Val = *value; break;
    case ToneField::Gamma: background.ToneGVal = *value; break;
    }
}

void ConfigWorkingCopy::SetThumbnailSize(const wxString& text)
{
    if (const std::optional<int> value = LeadingInteger(text))
    {
        m_kinds[IMAGE_KIND_ICON].SizX = *value;
        m_kinds[IMAGE_KIND_ICON].SizY = *value;
    }
}

void ConfigWorkingCopy::SetOutputSize(ImageKind kind, bool height, const wxString& text)
{
    // The conditional picks which member of the record is assigned: SizY for the height field,
    // SizX for the width.
    if (const std::optional<int> value = LeadingInteger(text))
        (height ? m_kinds[kind].SizY : m_kinds[kind].SizX) = *value;
}

void ConfigWorkingCopy::SetFormat(ImageKind kind, int item)
{
    m_kinds[kind].Format = item;
}

void ConfigWorkingCopy::SetBackgroundToneOperator(int item)
{
    m_kinds[IMAGE_KIND_BACKGROUND].ToneTMO = item;
}

bool ConfigWorkingCopy::ChooseScale(ImageKind kind, int item)
{
    // Item 0 and any index past the last choice are rejected; item 5, for example, stores
    // kSizeChoices[4].code.
    if (item < 1 || item >= kScaleItemCount)
        return false;
    m_kinds[kind].SizX = kSizeChoices[item - 1].code;
    return true;
}

void ConfigWorkingCopy::ToggleBrowserAtStartup()
{
    // Any nonzero value counts as on and turns to 0.
    m_browserAtStartup = m_browserAtStartup == 0 ? 1 : 0;
}

void ConfigWorkingCopy::ToggleFirstLightAsSun()
{
    m_firstLightAsSun = m_firstLightAsSun == 0 ? 1 : 0;
}

void ConfigWorkingCopy::Commit(const SwatchColours& swatches, const std::vector<wxString>& folderRows,
                               AppSettingsBlock& settings, SkinColours& colours,
                               std::vector<wxString>& folders, int& collectionIndex) const
{
    // Read once before the loop, so every record, the icon's included, ends with the icon record's
    // value.
    const double sunMax = m_kinds[IMAGE_KIND_ICON].SunMax;
    for (int kind = 0; kind < IMAGE_KIND_COUNT; ++kind)
    {
        settings.kinds[kind] = m_kinds[kind];
        settings.kinds[kind].SunMax = sunMax;
    }
    for (int i = 0; i < kSwatchCount; ++i)
        colours.*kSwatchColours[i] = swatches[i];
    settings.Igamma = m_gamma;
    settings.Bstart = m_browserAtStartup != 0;
    settings.LasSun = m_firstLightAsSun;
    // A row emptied by the keys (or left empty after the plus mark) names no collection: the browser would offer
    // it and a new set would go to the working folder.
    const bool hadCurrent = collectionIndex >= 0 && collectionIndex < static_cast<int>(folders.size());
    // Captured before the clear below, which would otherwise lose the folder the index named.
    const wxString current = hadCurrent ? folders[static_cast<size_t>(collectionIndex)] : wxString();
    folders.clear();
    // The trim works on a temporary copy, so a kept row keeps its own spaces.
    for (const wxString& row : folderRows)
        if (!wxString(row).Trim(true).Trim(false).empty())
            folders.push_back(row);
    // Rows dropped or removed before the current one would otherwise shift a later folder under the index, and
    // the next new set would go into a collection the user never chose.
    const auto kept = std::find(folders.begin(), folders.end(), current);
    // With duplicates the first equal entry wins. Example: folders {A, B, C} with index 2 and rows
    // {"", B, C} give folders {B, C}; C is found, so the index becomes 1. Otherwise the index is
    // clamped: 3 with two folders left becomes 1, and with no folders left min gives -1 and max
    // turns it into 0.
    if (hadCurrent && kept != folders.end())
        collectionIndex = static_cast<int>(kept - folders.begin());
    else
        collectionIndex = std::max(0, std::min(collectionIndex, static_cast<int>(folders.size()) - 1));
}
