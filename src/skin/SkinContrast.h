// Texts on the skin's coloured grounds stay readable whatever colours a preset or the user chose: where a text
// colour is too close to its ground it is drawn lighter or darker, its hue kept, until it stands out.
#pragma once

#include <wx/colour.h>

struct SkinColours;

// The ratio of the relative luminances of two colours, lighter over darker, each plus 0.05: 1 (alike) to 21.
double ContrastRatio(const wxColour& a, const wxColour& b);

// The contrast every text reaches against its ground.
inline constexpr double kReadableContrast = 4.5;

// The text colour itself where it reaches kReadableContrast on the ground; otherwise the least mixture of it with
// white or with black that does (white or black itself at the most, one of which always does). A colour that was
// never set (no skin loaded) leaves the text colour as it is.
wxColour ReadableOn(const wxColour& text, const wxColour& ground);

// The text of a row of the lists the program draws (browser grid, folder and placemark lists): Cinputfg, made
// readable on the selected row's Cinputsel.
wxColour ListRowTextColour(const SkinColours& colours, bool selected);
