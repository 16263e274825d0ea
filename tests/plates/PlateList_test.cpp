/*
 * Checks PlateList's parallel per-plate arrays. AddPlate appends one entry to each array, keeping
 * the given names, angles and comment and filling the rest with fixed defaults. ClearPlates
 * empties every array but leaves m_currentPlate and m_plateMoveMode as they were.
 */
#include <gtest/gtest.h>

#include "plates/PlateList.h"

TEST(PlateList, AddPlateKeepsTheGivenValuesAndGivesTheDefaults)
{
    PlateList list;
    list.AddPlate("a.jpg", "a_pthumb.jpg", "a_ppreview.jpg", 10.0, 0.25, 0.5, 45.0, 3.0, "north wall");
    // An all-empty, all-zero plate is still added, so the defaults below are checked for a plate
    // with given values and for one without.
    list.AddPlate("", "", "", 0, 0, 0, 0, 0, "");

    EXPECT_EQ(list.m_plateCount, 2);
    // After two adds the current plate is the one added last, index 1.
    EXPECT_EQ(list.m_currentPlate, 1);
    EXPECT_EQ(list.plateFile[0], "a.jpg");
    EXPECT_EQ(list.plateThumb[0], "a_pthumb.jpg");
    EXPECT_EQ(list.platePreview[0], "a_ppreview.jpg");
    EXPECT_EQ(list.plateComment[0], "north wall");
    EXPECT_EQ(list.plateRoll[0], 10.0);
    EXPECT_EQ(list.plateU[0], 0.25);
    EXPECT_EQ(list.plateV[0], 0.5);
    EXPECT_EQ(list.plateHfov[0], 45.0);
    // The real field of view starts equal to the given one.
    EXPECT_EQ(list.plateRealHfov[0], 45.0);
    EXPECT_EQ(list.plateDistance[0], 3.0);
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.plateWidth[i], 1);
        EXPECT_EQ(list.plateHeight[i], 0);
        EXPECT_EQ(list.plateAspect[i], 0.5);
        EXPECT_EQ(list.plateCamHeight[i], 0.0);
        EXPECT_EQ(list.plateMulti[i], 1.0);
        EXPECT_EQ(list.plateGamma[i], 1.0);
    }
}

TEST(PlateList, ClearPlatesEmptiesEveryArrayButLeavesTheIndicesAndMode)
{
    PlateList list;
    for (int i = 0; i < 3; ++i)
        list.AddPlate("p.jpg", "", "", 0, 0, 0, 30, 0, "");
    list.m_plateMoveMode = 1;
    list.ClearPlates();

    EXPECT_EQ(list.m_plateCount, 0);
    const size_t sizes[] = {
        list.plateFile.size(),     list.plateThumb.size(),     list.platePreview.size(), list.plateComment.size(),
        list.plateRoll.size(),     list.plateU.size(),         list.plateV.size(),       list.plateHfov.size(),
        list.plateRealHfov.size(), list.plateAspect.size(),    list.plateMulti.size(),   list.plateGamma.size(),
        list.plateCamHeight.size(), list.plateDistance.size(), list.plateWidth.size(),   list.plateHeight.size(),
    };
    for (size_t size : sizes)
        EXPECT_EQ(size, 0u);
    // Clearing leaves the current index at 2, past the now empty arrays. The next AddPlate sets it
    // to 0, the new plate's index.
    EXPECT_EQ(list.m_currentPlate, 2);
    EXPECT_EQ(list.m_plateMoveMode, 1);

    list.AddPlate("", "", "", 0, 0, 0, 0, 0, "");
    EXPECT_EQ(list.m_plateCount, 1);
    EXPECT_EQ(list.m_currentPlate, 0);
}
