/*
 * Rules for the left column and the shift fields that need no window: a button id gives its page,
 * the icon button toggles the preview flag, a shift edit becomes the maps and sun position it
 * moves, and a background file name gives the preview picture's name.
 */
#include "setdoc/ShiftRules.h"

#include <optional>

#include "platform/Saturate.h"
#include "skin/MainWindowIds.h"
#include "setdoc/PanelRules.h"
#include "document/SetModel.h"

int PageOfButton(int buttonId)
{
    switch (buttonId)
    {
    case ID_MAP_ICON:
        return MAP_ICON;
    case ID_MAP_BACKGROUND:
        return MAP_BACKGROUND;
    case ID_MAP_ENVIRONMENT:
        return MAP_ENVIRONMENT;
    case ID_MAP_REFLECTION:
        return MAP_REFLECTION;
    case ID_MAP_PLATES:
        return MAP_PLATES;
    default:
        return -1;
    }
}

int PreviewFlagAfterIconButton(int shownPage, int showsPreview, int previewPresent)
{
    // Example on the icon page: a flag of 1 becomes 0, and a flag of 0 becomes 1 only when
    // previewPresent is 1, otherwise it stays 0.
    if (shownPage != MAP_ICON)
        return showsPreview;
    if (showsPreview == 1)
        return 0;
    return previewPresent == 1 ? 1 : showsPreview;
}

ShiftOutcome ApplyShiftRule(const ShiftEdit& edit)
{
    ShiftOutcome outcome;
    const std::optional<double> typed = ReadFieldNumber(edit.text);
    outcome.shift = typed.value_or(0.0);
    // A number no set file holds is refused when the field is left; until then nothing takes it.
    if (typed && !SetFieldNumber(edit.text))
        return outcome;
    if (edit.page >= MAP_BACKGROUND && edit.page <= MAP_REFLECTION)
        outcome.maps[static_cast<size_t>(edit.page - MAP_BACKGROUND)] = true;
    if (edit.applyToAllMaps || edit.altDrag)
        outcome.maps = {true, true, true};
    if (edit.applyToLight)
    {
        outcome.moveSun = true;
        // Example: a savedSun of 0.25 and a typed 0.5 give 0.75; typing 0.2 next gives 0.45, not
        // 0.95.
        outcome.sun = SaturateToFloat(static_cast<double>(edit.savedSun) + outcome.shift);
    }
    return outcome;
}

wxString PreviewNameFor(const wxString& backgroundFile)
{
    // Only '/' separates folders here; a backslash stays part of the name.
    const size_t slash = backgroundFile.find_last_of('/');
    const wxString base = slash == wxString::npos ? backgroundFile : backgroundFile.substr(slash + 1);
    const size_t marker = base.find("_Bg");
    // Only the first "_Bg" counts, and it must not start the name: "_Bg.hdr" falls through to the
    // cut below and gives "_Bg_Prev.jpg".
    if (marker != wxString::npos && marker >= 1)
        return base.substr(0, marker) + "_Prev.jpg";
    // The last four characters are dropped as the extension, whatever they are; a name of four or
    // fewer gives just "_Prev.jpg".
    if (base.length() <= 4)
        return "_Prev.jpg";
    return base.substr(0, base.length() - 4) + "_Prev.jpg";
}
