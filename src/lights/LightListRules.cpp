/*
 * Answers the light list's hit tests and editor layout as plain functions. LightListPointAt first
 * splits a y into a band and an offset, and LightBoxAt, InLightAddArea and LightListMouseRule then
 * test that offset against fixed pixel boxes. LightEditorTexts formats one light for the six
 * editors, and ParseColourText reads the colour editor back.
 */
#include "lights/LightListRules.h"

#include <cmath>

#include "document/LightList.h"
#include "platform/CNumbers.h"
#include "platform/Saturate.h"

LightListPoint LightListPointAt(int y)
{
    LightListPoint point;
    // A y of 265 gives band 2 at d 5; because of truncation, a y from -129 to -1 falls in band 0
    // with a negative d.
    point.row = y / kLightBandHeight;
    point.d = y - kLightBandHeight * point.row;
    return point;
}

LightBox LightBoxAt(int x, int d, int editWidth)
{
    const bool topRow = d >= 3 && d <= 31;
    if (topRow && x >= 11 && x <= 31)
        return LightBox::Delete;
    // With the default edit width of 80, the place box spans x 151 to 163.
    if (topRow && x > editWidth + 70 && x < editWidth + 84)
        return LightBox::Place;
    if (x >= 76 && x <= 84 && d >= 45 && d <= 54)
        return LightBox::Swatch;
    return LightBox::None;
}

bool InLightAddArea(int x, int d)
{
    return x >= 11 && x <= 174 && d >= 0 && d < 26;
}

LightListMouse LightListMouseRule(int x, int y, bool press, int lightCount, int selectedLight, int placingOn,
                                  int editWidth)
{
    LightListMouse result;
    const LightListPoint point = LightListPointAt(y);
    // While a light is being placed, no row is added or selected, but a press still hits a box.
    if (placingOn == 0)
    {
        if (point.row >= lightCount)
        {
            if (press)
            {
                result.add = InLightAddArea(x, point.d);
                result.passUp = true;
            }
            // Below the list, no box is tested.
            return result;
        }
        // A point above the list (a leave event can report one) names no light.
        if (point.row >= 0 && point.row != selectedLight)
            result.select = point.row;
    }
    if (press)
        result.box = LightBoxAt(x, point.d, editWidth);
    return result;
}

std::array<LightEditorPlace, kLightEditorCount> LightEditorPlaces(int row)
{
    const int top = kLightBandHeight * row;
    return {{{75, top + 25}, {90, top + 42}, {75, top + 59}, {75, top + 76}, {75, top + 93}, {75, top + 110}}};
}

std::array<wxString, kLightEditorCount> LightEditorTexts(const LightList& lights, int index)
{
    const auto i = static_cast<size_t>(index);
    return {{
        lights.lightName[i],
        FormatCInt(lights.lightRed[i]) + " " + FormatCInt(lights.lightGreen[i]) + " " +
            FormatCInt(lights.lightBlue[i]),
        FormatCFixed(lights.lightMulti[i]),
        FormatCFixed(lights.lightU[i]),
        FormatCFixed(lights.lightV[i]),
        lights.lightComment[i],
    }};
}

wxString LightBoxText(const wxString& text)
{
    return text.Left(15);
}

bool ParseColourText(const wxString& text, ColourTriple& colour)
{
    bool changed = false;
    for (const wxUniChar separator : {wxUniChar(','), wxUniChar(' ')})
    {
        // For "1,2,3" the comma pass gives 1, 2 and 3, and the blank pass is skipped.
        if (text.Find(separator) == wxNOT_FOUND)
            continue;
        colour.red = SaturateToInt(ParseCDouble(text.BeforeFirst(separator)));
        colour.green = SaturateToInt(ParseCDouble(text.AfterFirst(separator)));
        colour.blue = SaturateToInt(ParseCDouble(text.AfterLast(separator)));
        changed = true;
    }
    return changed;
}

