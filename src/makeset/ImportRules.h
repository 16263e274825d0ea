// The plain rules of set creation: page sizes from the settings' size codes, the new set's names, when a page
// is reprojected, which tone operator runs and which controls a page shows.
#pragma once

#include <cstddef>

#include <wx/string.h>

#include "imaging/DisplayBitmap.h"

// The size a settings size code gives for a source of w x h: above 0 sizX x sizY, 0 the source size, -1 to -4
// a half to a sixteenth of it, -5 to -10 the fixed sizes of the size list. A code below -10 counts as 0. No side
// is ever below 1 (a rescale to 0 makes no image).
PixelSize SizeForCode(int sizX, int sizY, int sourceWidth, int sourceHeight);
// A background or reflection page is rescaled for every code but 0 (and those that count as 0).
bool CodeRescales(int sizX);
// The environment page's size: as SizeForCode, but 360 x 180 for a code below -10.
PixelSize EnvironmentTargetSize(int sizX, int sizY, int sourceWidth, int sourceHeight);

// A settings record reprojects its page only when it names a source layout and a known target layout.
bool ShouldReproject(int projFrom, int projTo);
// The tone operator a settings or drop-down code runs: a code outside the table counts as the straight one.
int EffectiveToneOperator(int code);

// The new set's names from the source path: the path is cut at its last "." (anywhere in it), then after its
// last "/" or "\", and blanks become "_".
struct NewSetNames
{
    wxString setName;
    wxString iconName;
    wxString previewName;
    wxString backgroundName;
    wxString environmentName;
    wxString reflectionName;
};
NewSetNames DeriveNewSetNames(const wxString& sourcePath);

// What the dialog says of an image that came in with `pixels` pixels not finite (NaN or infinite), whose channels
// were set to 0: short enough for the source page's row. Empty for none.
wxString NonFiniteNote(size_t pixels);

// What a page shows of the operation rows, for the page, the source's and the background's sizes (the
// hue/saturation transfer needs a shared width or height) and the number of plug-ins.
struct PageControlVisibility
{
    bool sourceType = false;        // the source's type label
    bool setGamma = false;          // "Vexa Gamma" label and field
    bool generate = false;
    bool reset = false;
    bool width = false;
    bool height = false;
    bool sizePreset = false;
    bool scale = false;
    bool reproject = false;         // label, "to", both drop-downs and the button
    bool filter = false;            // "Filter" label
    bool plugin = false;            // drop-down and button
    bool toneRow = false;           // "ToneMapping", the drop-down and the three parameter fields
    bool toneButton = false;
    bool antiSpot = false;          // "AntiSpot" label
    bool blurRow = false;           // label, button, slider, field and "Bloom"
    bool transferRow = false;       // "ToneHDR", "Hue", "Saturation" and the transfer button
    bool iconFormat = false;
    bool backgroundFormat = false;
    bool hdrFormat = false;
    bool exportCheck = false;
    bool loadButton = false;
    bool exportButton = false;
};
PageControlVisibility PageControlsFor(int page, PixelSize source, PixelSize background, int pluginCount);
