// The rules behind the left column's page buttons and the Shift U / Shift V fields, and the name the preview
// maker gives the picture it writes. No window is needed to apply them.
#pragma once

#include <array>

#include <wx/string.h>

// The page (MapKind) a left-column button chooses; -1 for an id that is no page button.
int PageOfButton(int buttonId);

// The icon button pressed while the icon page is already shown switches the big preview between icon and
// preview picture, but shows the preview only when there is one; from any other page it leaves the choice.
int PreviewFlagAfterIconButton(int shownPage, int showsPreview, int previewPresent);

struct ShiftEdit
{
    int page = 0;                 // MapKind shown
    wxString text;                // the shift field's text
    bool applyToAllMaps = false;  // "Apply to All Maps" ticked
    bool altDrag = false;         // the field's slider was last dragged with Alt held
    bool applyToLight = false;    // "Apply to Light" ticked
    float savedSun = 0.0f;        // the sun's coordinate on this axis when the page was chosen
};

struct ShiftOutcome
{
    double shift = 0.0;  // the number typed: its leading number, 0 when there is none
    // Whether the background, environment and reflection take the shift.
    std::array<bool, 3> maps{};
    bool moveSun = false;
    float sun = 0.0f;  // when moveSun: the sun's new coordinate
};

// The sun follows the map from where it stood when the page was chosen, so typing one shift after another
// does not pile them up.
ShiftOutcome ApplyShiftRule(const ShiftEdit& edit);

// The preview picture's name, from the background's file name without any folder part, so the picture always
// lands in the set's own folder: "Hall_Bg.hdr" and "Hall.hdr" both give "Hall_Prev.jpg".
wxString PreviewNameFor(const wxString& backgroundFile);
