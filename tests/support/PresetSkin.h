// The skin colours each preset of the settings dialog gives, for tests that look at every preset.
#pragma once

#include "app/ConfigWorkingCopy.h"
#include "skin/Skin.h"

// The skin a preset makes, as OK in the settings would leave it.
inline SkinColours PresetSkin(int preset)
{
    SkinColours current;
    SetSkinColourDefaults(current);
    const SwatchColours swatches = PresetSwatchColours(preset, current);
    SkinColours skin;
    for (int i = 0; i < kSwatchCount; ++i)
        skin.*kSwatchColours[i] = swatches[static_cast<size_t>(i)];
    return skin;
}
