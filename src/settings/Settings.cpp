/*
 * Defines the settings globals, the size choice table, the defaults a fresh start runs on, and the
 * three operations that move between collection folders through CollectionIndex.
 */
#include "settings/Settings.h"

AppSettingsBlock AppSettings;
std::vector<wxString> CollectionFolders;
wxString CurrentCollectionFolder;
wxString PluginFolder;
int CollectionIndex = 0;

// Codes run from 0 down to -10 in step with the entries, so SizeChoiceLabel(-9) finds "360x180"
// and any positive size finds nothing.
const SizeChoice kSizeChoices[kSizeChoiceCount] = {
    {0, "full"},        {-1, "1/2"},       {-2, "1/4"},       {-3, "1/8"},      {-4, "1/16"},     {-5, "4096x2048"},
    {-6, "2048x1024"},  {-7, "1024x512"},  {-8, "512x256"},   {-9, "360x180"},  {-10, "256x128"},
};

wxString SizeChoiceLabel(int sizX)
{
    for (const SizeChoice& choice : kSizeChoices)
        if (choice.code == sizX)
            return choice.label;
    return wxString();
}

AppSettingsBlock DefaultAppSettings()
{
    AppSettingsBlock settings;
    settings.Bstart = true;
    settings.LasSun = 1;
    settings.Igamma = 2.2;
    // Every record gets the shared values first; the blocks below then override single fields per
    // kind.
    for (ImageKindSettings& kind : settings.kinds)
    {
        kind.Format = 0;
        kind.SizX = 0;
        kind.SizY = 0;
        kind.ToneTMO = 0;
        kind.Tone1Val = 1.0;
        kind.Tone2Val = 0.0;
        kind.ToneGVal = 0.0;
        kind.Filter = -1;
        kind.ProjFrom = -1;
        kind.ProjTo = -1;
        kind.Blur = 0.0;
        kind.SunMax = 0.0;
    }
    ImageKindSettings& icon = settings.kinds[IMAGE_KIND_ICON];
    icon.SizX = 128;
    icon.SizY = 128;
    icon.ToneTMO = 4;
    icon.ToneGVal = 2.2;
    icon.SunMax = 1.0;
    ImageKindSettings& background = settings.kinds[IMAGE_KIND_BACKGROUND];
    background.ToneTMO = 4;
    background.ToneGVal = 2.2;
    ImageKindSettings& environment = settings.kinds[IMAGE_KIND_ENVIRONMENT];
    // -9 and -1 are size choice codes (360x180 for the environment, 1/2 for the reflection), while
    // the icon's 128 is a plain size.
    environment.SizX = -9;
    environment.Blur = 30.0;
    ImageKindSettings& reflection = settings.kinds[IMAGE_KIND_REFLECTION];
    reflection.SizX = -1;
    reflection.SizY = -1;
    return settings;
}

bool ChooseCollection(int index)
{
    if (index < 0 || index >= static_cast<int>(CollectionFolders.size()))
        return false;
    const wxString& chosen = CollectionFolders[static_cast<size_t>(index)];
    // The comparison is by text, so with the same folder listed twice, choosing the other entry
    // returns false and leaves CollectionIndex as it was.
    if (chosen == CurrentCollectionFolder)
        return false;
    CurrentCollectionFolder = chosen;
    CollectionIndex = index;
    return true;
}

wxString NewSetCollectionFolder()
{
    if (CollectionIndex < 0 || CollectionIndex >= static_cast<int>(CollectionFolders.size()))
        return wxString();
    return CollectionFolders[static_cast<size_t>(CollectionIndex)];
}

void AdoptCollectionFolder(const wxString& folder)
{
    if (CollectionIndex >= 0 && CollectionIndex < static_cast<int>(CollectionFolders.size()))
    {
        // Overwrites whatever text the entry at CollectionIndex held.
        CollectionFolders[static_cast<size_t>(CollectionIndex)] = folder;
    }
    else
    {
        CollectionFolders.push_back(folder);
        CollectionIndex = static_cast<int>(CollectionFolders.size()) - 1;
    }
    // A collection already in use stays in use, even when a different folder was just adopted.
    if (CurrentCollectionFolder.empty())
        CurrentCollectionFolder = folder;
}

void SetSettingsDefaults()
{
    AppSettings = DefaultAppSettings();
}
