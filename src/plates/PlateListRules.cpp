#include "plates/PlateListRules.h"

#include "platform/Saturate.h"

PlateListHit HitPlateList(int x, int y, int plateCount, bool moveMode, int editorLeft, int editorWidth,
                          int labelWidth)
{
    PlateListHit hit;
    hit.band = (x < 0 || y < 0) ? 0 : y / kPlateRowHeight;
    hit.offset = y - kPlateRowHeight * hit.band;
    const int o = hit.offset;
    if (!moveMode && hit.band >= plateCount)
    {
        if (x >= 11 && x <= 174 && o < 26)
            hit.area = PlateListArea::Add;
        return hit;
    }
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

int PlateMarkerX(double value, double minimum, double range, int editorLeft, int editorWidth, int labelWidth)
{
    const double f = (value - minimum) / range;
    return SaturateToInt(editorLeft + labelWidth + 15 + f * (editorWidth - labelWidth - 29));
}

int PlateBarWidth(double value, double minimum, double range, int editorWidth, int labelWidth)
{
    const double f = (value - minimum) / range;
    return SaturateToInt(f * (editorWidth - labelWidth - 29));
}
