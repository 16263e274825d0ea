/*
 * Hit tests and value bars of the plate list, all in list coordinates. Every plate owns a band
 * kPlateRowHeight pixels tall. HitPlateList maps a point to its band and to the area of that
 * band's row head. The slider table, PlateMarkerX and PlateBarWidth place each value along the
 * geometry's track.
 */
#include "plates/PlateListRules.h"

#include "platform/Saturate.h"

// Each entry gives the PlateList array, the row's offset within the plate's band, the minimum, the
// range and whether a marker is drawn; the offsets step by 17 pixels from 93.
const PlateSliderRow kPlateSliderRows[kPlateSliderRowCount] = {
    {&PlateList::plateU, 93, 0, 1, true},           {&PlateList::plateV, 110, 0, 1, true},
    {&PlateList::plateRoll, 127, -180, 360, true},  {&PlateList::plateHfov, 144, 0, 360, false},
    {&PlateList::plateRealHfov, 161, 0, 360, false}, {&PlateList::plateCamHeight, 178, -10, 20, true},
    {&PlateList::plateMulti, 195, 0, 4, false},     {&PlateList::plateGamma, 212, 0, 4, false},
};

PlateListHit HitPlateList(int x, int y, int plateCount, bool moveMode, const PlateRowGeometry& geometry)
{
    const int editorLeft = geometry.editorLeft;
    const int editorWidth = geometry.editorWidth;
    const int labelWidth = geometry.labelWidth;
    PlateListHit hit;
    // For example, y = 600 falls in band 600 / 293 = 2 with offset 600 - 586 = 14. A negative
    // coordinate counts as band 0, whose offset is then y itself.
    hit.band = (x < 0 || y < 0) ? 0 : y / kPlateRowHeight;
    hit.offset = y - kPlateRowHeight * hit.band;
    const int o = hit.offset;
    if (!moveMode && hit.band >= plateCount)
    {
        if (x >= kPlateAddAreaLeft && x <= kPlateAddAreaRight && o < 26)
            hit.area = PlateListArea::Add;
        return hit;
    }
    // Only offsets 3 to 31 of a band, the height of the row head, hold its buttons.
    if (o < 3 || o > 31)
        return hit;
    if (x >= 11 && x <= 31)
        hit.area = moveMode ? PlateListArea::None : PlateListArea::Delete;
    else if (x > editorLeft + editorWidth - 15 && x < editorLeft + editorWidth + 5)
        hit.area = PlateListArea::Refresh;
    else if (x > labelWidth + 70 && x < labelWidth + 84)
        hit.area = PlateListArea::Move;
    return hit;
}

int PlateMarkerX(double value, double minimum, double range, const PlateRowGeometry& geometry)
{
    const double f = (value - minimum) / range;
    // With the default geometry the track is 170 - 60 - 29 = 81 pixels, so 0.5 on a 0 .. 1 range
    // gives 240 + 60 + 17 - 2 + 40.5 = 355.5 before SaturateToInt.
    return SaturateToInt(geometry.BarX() - 2 + f * geometry.TrackWidth());
}

int PlateBarWidth(double value, double minimum, double range, const PlateRowGeometry& geometry)
{
    const double f = (value - minimum) / range;
    return SaturateToInt(f * geometry.TrackWidth());
}
