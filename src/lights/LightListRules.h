// The light list's geometry and text rules, without a window: where a point of the list falls, what a mouse
// event there does, the editors' places and texts, and how the colour and number fields are read.
#pragma once

#include "platform/CNumbers.h"  // ParseWholeNumber, the number fields' rule

#include <array>

#include <wx/string.h>

#include "document/SetModel.h"

struct LightList;

// Every light owns a band of this height; the "Add Light" row follows the last band.
inline constexpr int kLightBandHeight = 130;
// Width of the editors and value boxes.
inline constexpr int kLightEditWidth = 80;

// The band a list point (logical, unscrolled) falls in and its distance from the band's top. The band is the
// point's y divided by the band height, truncated toward zero.
struct LightListPoint
{
    int row = 0;
    int d = 0;
};
LightListPoint LightListPointAt(int y);

enum class LightBox
{
    None,
    Delete,  // the box at the panel's top left
    Place,   // the box at its top right
    Swatch,  // the colour swatch
};

// The box under (x, d) of a band; the boxes do not overlap.
LightBox LightBoxAt(int x, int d, int editWidth = kLightEditWidth);
// Whether (x, d) of a band at or below the "Add Light" row adds a light.
bool InLightAddArea(int x, int d);

// What one mouse event at list point (x, y) does. `press` is a left press or a double click of any button.
struct LightListMouse
{
    bool add = false;     // append a light
    bool passUp = false;  // the main window sees the event too
    int select = -1;      // the row that becomes selected; -1 none
    LightBox box = LightBox::None;  // the box a press hit, acting on the selection
};
LightListMouse LightListMouseRule(int x, int y, bool press, int lightCount, int selectedLight, int placingOn,
                                  int editWidth = kLightEditWidth);

// The places of the six editors in band `row`, in the order name, colour, multiply, u, v, comment (logical
// coordinates), and their texts for light `index` as the editors show them.
inline constexpr int kLightEditorCount = 6;
struct LightEditorPlace
{
    int x = 0;
    int y = 0;
};
std::array<LightEditorPlace, kLightEditorCount> LightEditorPlaces(int row);
std::array<wxString, kLightEditorCount> LightEditorTexts(const LightList& lights, int index);

// At most the first 15 characters of a name or comment, as the value boxes show it.
wxString LightBoxText(const wxString& text);

// A colour typed as three numbers: for the comma and then the blank, when the text holds that separator, red is
// the number before its first occurrence, green the one after it and blue the one after its last occurrence
// (leading numbers, 0 when none, truncated toward zero); the blank pass overwrites the comma pass. A text
// without either separator changes nothing and gives false.
bool ParseColourText(const wxString& text, ColourTriple& colour);

