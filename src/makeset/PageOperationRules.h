// The plain rules of the set creation dialog's page operations: step texts, size presets, the icon crop's
// geometry and the hue/saturation transfer from the edited background back into the source.
#pragma once

#include <optional>

#include <wx/string.h>

#include "imaging/DisplayBitmap.h"
#include "platform/FreeImageHandle.h"

// The texts a page's step history records. Numbers are truncated.
wxString ScaleStepText(int width, int height);
wxString ReprojectStepText(int from, int to);
wxString BlurStepText(double radius, int mode);
wxString ToneStepText(int toneOperator, double p1, double p2);

// The fields' size for a size preset (1 "full" to 11 "256x128") on a reference of the given size; a fraction of a
// small reference is at least 1 pixel. None for entry 0 or an index outside the list.
std::optional<PixelSize> PresetSize(int preset, PixelSize reference);

// The source pixel under a click in the page preview: point (x, y) in preview pixels on a preview of the shown
// size over a source of the given size, computed in single precision. None when a size is 0 or the point falls
// beyond the source.
struct CropPixel
{
    int x = 0;
    int y = 0;
    double scaleX = 0.0;  // preview pixels per source pixel
    double scaleY = 0.0;
};
std::optional<CropPixel> CropPixelAt(double x, double y, PixelSize shown, PixelSize source);

// Takes the hue and/or saturation of the background into the source, keeping the source's brightness: each
// background channel (as bytes 0 to 255) is raised to `gamma` (0 counts as 1) before the conversion. Only
// scanlines below both heights and columns below both widths change; nothing runs when neither width nor height
// is shared. The background is read as 8-bit pixels (a float background through the straight operator, as
// saving does); the source becomes float RGB first (alpha dropped). False when nothing ran.
bool TransferHueSaturation(FreeImagePtr& source, FIBITMAP* background, double gamma, bool useHue,
                           bool useSaturation);
