/*
 * Checks HitPlateList, which turns a click at (x, y) in the plate list into a band, an offset
 * within it and the head area hit; these cases take each band as 293 high. Move mode changes which
 * areas answer.
 */
#include <gtest/gtest.h>

#include "plates/PlateListRules.h"

TEST(PlateListRules, ClicksHitTheAreasOfTheRowHeadsAndTheAddRow)
{
    struct Case
    {
        int x, y, plates;
        bool moveMode;
        PlateListArea area;
    };
    // Most cases sit one pixel either side of an area's edge: with no plates the add head answers
    // at (11, 25) and (174, 0) but not at (11, 26) or (175, 10), and refresh answers at x 400 but
    // not at 395 or 415.
    const Case cases[] = {
        {11, 25, 0, false, PlateListArea::Add},       {11, 26, 0, false, PlateListArea::None},
        {175, 10, 0, false, PlateListArea::None},     {174, 0, 0, false, PlateListArea::Add},
        {100, 293 * 2 + 5, 1, false, PlateListArea::Add},  // two bands below a one-plate list
        {20, 293 + 10, 2, false, PlateListArea::Delete},  {20, 293 + 2, 2, false, PlateListArea::None},
        {20, 293 + 32, 2, false, PlateListArea::None},    {400, 10, 1, false, PlateListArea::Refresh},
        {395, 10, 1, false, PlateListArea::None},         {415, 10, 1, false, PlateListArea::None},
        {135, 5, 1, false, PlateListArea::Move},          {130, 5, 1, false, PlateListArea::None},
        {144, 5, 1, false, PlateListArea::None},
        // Move mode: the head areas of every band count, the add row's too, but delete does nothing.
        {20, 293 * 2 + 10, 2, true, PlateListArea::None}, {20, 10, 2, true, PlateListArea::None},
        {135, 293 * 2 + 5, 2, true, PlateListArea::Move}, {400, 293 + 10, 2, true, PlateListArea::Refresh},
        // Without move mode the same press on the add row adds.
        {20, 293 * 2 + 10, 2, false, PlateListArea::Add},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HitPlateList(c.x, c.y, c.plates, c.moveMode).area, c.area)
            << "at (" << c.x << ", " << c.y << ") with " << c.plates << " plates, move " << c.moveMode;
}

TEST(PlateListRules, NegativePositionsCountAsTheFirstBand)
{
    // An x of -3 keeps the hit in band 0 with the whole y of 700 as its offset, while an x of 600
    // splits y = 626 into band 2 and offset 40.
    const PlateListHit hit = HitPlateList(-3, 700, 3, false);
    EXPECT_EQ(hit.band, 0);
    EXPECT_EQ(hit.offset, 700);
    EXPECT_EQ(HitPlateList(600, 293 * 2 + 40, 3, false).band, 2);
    EXPECT_EQ(HitPlateList(600, 293 * 2 + 40, 3, false).offset, 40);
}
