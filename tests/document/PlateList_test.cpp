/*
 * Tests PlateList, which keeps each plate as one entry in sixteen parallel arrays, together with
 * the counters m_plateCount, m_currentPlate and m_selectedPlate. AddPlate appends an entry and
 * makes it the current plate. The setters write only into the current plate, and only while that
 * index lies inside the arrays. DeletePlate and ClearPlates shrink every array alike, and
 * AddReadPlates takes a whole batch of plates read from a set file and reports the batch with a
 * single PlatesAdded call.
 */
#include <gtest/gtest.h>

#include <vector>

#include "document/PlateList.h"
#include "document/SetFileReader.h"

namespace {

// The lengths of the sixteen per-plate arrays.
std::vector<size_t> ArraySizes(const PlateList& list)
{
    // Gathering all sixteen lengths lets a test compare them at once, so an array that one
    // operation forgot to grow or shrink shows up as a different size.
    return {list.plateFile.size(),      list.plateThumb.size(),    list.platePreview.size(), list.plateComment.size(),
            list.plateRoll.size(),      list.plateU.size(),        list.plateV.size(),       list.plateHfov.size(),
            list.plateRealHfov.size(),  list.plateAspect.size(),   list.plateMulti.size(),   list.plateGamma.size(),
            list.plateCamHeight.size(), list.plateDistance.size(), list.plateWidth.size(),   list.plateHeight.size()};
}

}  // namespace

TEST(PlateList, AddPlateKeepsTheGivenValuesAndGivesTheDefaults)
{
    PlateList list;
    // Arguments run file, thumb, preview, roll, u, v, hfov, distance, comment, as the checks below
    // show; nothing is passed for the real field of view, which starts as a copy of hfov.
    list.AddPlate("a.jpg", "a_pthumb.jpg", "a_ppreview.jpg", 10.0, 0.25, 0.5, 45.0, 3.0, "north wall");
    // An all-zero plate shows that width 1, height 0, aspect 0.5, camera height 0, multi 1 and
    // gamma 1 are defaults that come from no argument.
    list.AddPlate("", "", "", 0, 0, 0, 0, 0, "");

    EXPECT_EQ(list.m_plateCount, 2);
    // The current plate is the index of the plate added last, here 1 of 2.
    EXPECT_EQ(list.m_currentPlate, 1);
    EXPECT_EQ(list.plateFile[0], "a.jpg");
    EXPECT_EQ(list.plateThumb[0], "a_pthumb.jpg");
    EXPECT_EQ(list.platePreview[0], "a_ppreview.jpg");
    EXPECT_EQ(list.plateComment[0], "north wall");
    EXPECT_EQ(list.plateRoll[0], 10.0);
    EXPECT_EQ(list.plateU[0], 0.25);
    EXPECT_EQ(list.plateV[0], 0.5);
    EXPECT_EQ(list.plateHfov[0], 45.0);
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
    for (size_t size : ArraySizes(list))
        EXPECT_EQ(size, 0u);
    // Clearing keeps m_currentPlate at 2 while the arrays are empty, which is why the setters must
    // check the index against the array size.
    EXPECT_EQ(list.m_currentPlate, 2);
    EXPECT_EQ(list.m_plateMoveMode, 1);

    list.AddPlate("", "", "", 0, 0, 0, 0, 0, "");
    EXPECT_EQ(list.m_plateCount, 1);
    // Current becomes 0, not 3, so AddPlate sets it from the new count rather than stepping it up.
    EXPECT_EQ(list.m_currentPlate, 0);
}

namespace {

// Each plate i gets values scaled by i; because AddPlate makes the new plate current, the setters
// in the same pass land on plate i-1, e.g. plate 3 gets width 300, height 150, multi 6 and gamma
// 4.
PlateList ThreePlates()
{
    PlateList list;
    for (int i = 1; i <= 3; ++i)
    {
        list.AddPlate(wxString::Format("p%d.jpg", i), wxString::Format("t%d", i), wxString::Format("v%d", i), i,
                      0.1 * i, 0.2 * i, 10.0 * i, 100.0 * i, wxString::Format("c%d", i));
        list.SetWidth(100 * i);
        list.SetHeight(50 * i);
        list.SetMulti(2.0 * i);
        list.SetGamma(1.0 + i);
    }
    return list;
}

}  // namespace

TEST(PlateList, DeletingTheMiddlePlateMovesTheLastDownInEveryArray)
{
    PlateList list = ThreePlates();
    list.DeletePlate(1);

    EXPECT_EQ(list.m_plateCount, 2);
    // The selection is expected to be 0 afterwards, although the test never sets it.
    EXPECT_EQ(list.m_selectedPlate, 0);
    for (size_t size : ArraySizes(list))
        EXPECT_EQ(size, 2u);
    EXPECT_EQ(list.plateWidth[0], 100);
    EXPECT_EQ(list.plateWidth[1], 300);
    EXPECT_EQ(list.plateFile[1], "p3.jpg");
    EXPECT_EQ(list.plateThumb[1], "t3");
    EXPECT_EQ(list.platePreview[1], "v3");
    EXPECT_EQ(list.plateComment[1], "c3");
    EXPECT_EQ(list.plateRoll[1], 3.0);
    // The expected value is computed the same way as in ThreePlates (0.1 * 3), so the
    // floating-point comparison matches exactly, where a literal 0.3 might not.
    EXPECT_EQ(list.plateU[1], 0.1 * 3);
    EXPECT_EQ(list.plateV[1], 0.2 * 3);
    EXPECT_EQ(list.plateHfov[1], 30.0);
    EXPECT_EQ(list.plateRealHfov[1], 30.0);
    EXPECT_EQ(list.plateDistance[1], 300.0);
    EXPECT_EQ(list.plateHeight[1], 150);
    EXPECT_EQ(list.plateMulti[1], 6.0);
    EXPECT_EQ(list.plateGamma[1], 4.0);
}

TEST(PlateList, DeletingTheOnlyPlateLeavesNoSelection)
{
    PlateList list;
    list.AddPlate("", "", "", 0, 0, 0, 0, 0, "");
    list.m_selectedPlate = 0;
    list.DeletePlate(0);
    EXPECT_EQ(list.m_plateCount, 0);
    EXPECT_TRUE(list.plateFile.empty());
    // With no plate left, the selection becomes -1 rather than staying on 0.
    EXPECT_EQ(list.m_selectedPlate, -1);
}

TEST(PlateList, DeletingOutsideTheListChangesNothing)
{
    // Valid indices are 0 to 2, so -1 and 3 fall just outside them on either side.
    for (int index : {-1, 3})
    {
        SCOPED_TRACE(index);
        PlateList list = ThreePlates();
        list.m_selectedPlate = 2;
        list.DeletePlate(index);
        EXPECT_EQ(list.m_plateCount, 3);
        EXPECT_EQ(list.plateFile.size(), 3u);
        EXPECT_EQ(list.m_selectedPlate, 2);
    }
}

TEST(PlateList, SettersFillTheCurrentPlateAndNothingWithoutOne)
{
    PlateList list = ThreePlates();
    list.m_currentPlate = 1;
    list.SetU(0.75);
    list.SetV(0.25);
    list.SetRoll(-12.0);
    list.SetHfov(45.0);
    list.SetRealHfov(50.0);
    list.SetMulti(0.5);
    list.SetGamma(2.2);
    list.SetDistance(7.0);
    list.SetWidth(4000);
    list.SetHeight(3000);
    // Texts that hold format specifiers and, below, a non-ASCII letter must be stored as given,
    // not formatted or re-encoded.
    list.SetPlateFile("50%d.jpg");
    list.SetPlatePreview("%s_ppreview.png");
    list.SetPlateComment(wxString::FromUTF8("Straße %n"));
    EXPECT_EQ(list.plateU[1], 0.75);
    EXPECT_EQ(list.plateV[1], 0.25);
    EXPECT_EQ(list.plateRoll[1], -12.0);
    EXPECT_EQ(list.plateHfov[1], 45.0);
    EXPECT_EQ(list.plateRealHfov[1], 50.0);
    EXPECT_EQ(list.plateMulti[1], 0.5);
    EXPECT_EQ(list.plateGamma[1], 2.2);
    EXPECT_EQ(list.plateDistance[1], 7.0);
    EXPECT_EQ(list.plateWidth[1], 4000);
    EXPECT_EQ(list.plateHeight[1], 3000);
    EXPECT_EQ(list.plateFile[1], "50%d.jpg");
    EXPECT_EQ(list.platePreview[1], "%s_ppreview.png");
    EXPECT_EQ(list.plateComment[1], wxString::FromUTF8("Straße %n"));

    // A plate key before any plate section, after the list was cleared, or past a deletion.
    for (int current : {-1, 3, 100})
    {
        SCOPED_TRACE(current);
        PlateList other = ThreePlates();
        // The copy keeps the arrays as they were before the setters run, so each whole array can
        // be compared afterwards.
        const PlateList before = other;
        other.m_currentPlate = current;
        other.SetU(9);
        other.SetWidth(9);
        other.SetPlateFile("x");
        other.SetPlatePreview("x");
        other.SetPlateComment("x");
        EXPECT_EQ(other.plateU, before.plateU);
        EXPECT_EQ(other.plateWidth, before.plateWidth);
        EXPECT_EQ(other.plateFile, before.plateFile);
        EXPECT_EQ(other.platePreview, before.platePreview);
        EXPECT_EQ(other.plateComment, before.plateComment);
    }
    // After clearing, m_currentPlate is still 2 while every array is empty, so the setters must
    // change nothing.
    PlateList cleared = ThreePlates();
    cleared.ClearPlates();
    cleared.SetHfov(1.0);
    cleared.SetPlateFile("x");
    EXPECT_TRUE(cleared.plateHfov.empty());
    EXPECT_TRUE(cleared.plateFile.empty());
}

namespace {

// Counts how often, and with how many plates, the window would hear of plates added.
struct CountingPlateList : PlateList
{
    // One entry per PlatesAdded call, holding the number of plates that call reported.
    std::vector<int> added;

protected:
    void PlatesAdded(int count) override { added.push_back(count); }
};

}  // namespace

// The plates of a set file go in at once: each as AddPlate and the setters of its keys would leave it (the real
// field of view stays 0 without its own key), and the window hears of them once.
TEST(PlateList, ReadPlatesGoInAsOneByOneAndTheWindowHearsOnce)
{
    // Plate 0 keeps every ReadPlate default, plate 1 sets every key but the real field of view,
    // and plate 2 sets only that.
    std::vector<ReadPlate> read(3);
    read[1].file = wxString("p%1.jpg");
    read[1].thumb = wxString("p1_t.jpg");
    read[1].preview = wxString("p1_p.jpg");
    read[1].comment = wxString("tree");
    read[1].u = 0.5;
    read[1].v = 0.25;
    read[1].roll = -3.0;
    read[1].hfov = 45.0;
    read[1].multi = 2.0;
    read[1].gamma = 2.2;
    read[1].distance = 7.0;
    read[1].width = 4000;
    read[1].height = 3000;
    read[2].realHfov = 60.0;

    CountingPlateList list;
    list.AddPlate("", "", "", 0, 0, 0, 0, 0, "");
    std::vector<ReadPlate> none;
    list.AddReadPlates(none);
    list.AddReadPlates(read);
    // The single AddPlate reports 1 and the empty batch reports nothing; the three read plates
    // come in one call reporting 3.
    EXPECT_EQ(list.added, (std::vector<int>{1, 3}));
    // One plate from AddPlate plus three read plates leaves 4 entries in each of the sixteen
    // arrays.
    EXPECT_EQ(ArraySizes(list), std::vector<size_t>(16, 4u));
    EXPECT_EQ(list.m_plateCount, 4);
    EXPECT_EQ(list.m_currentPlate, 3);
    // A plate without keys is a new plate.
    EXPECT_EQ(list.plateFile[1], "");
    EXPECT_EQ(list.plateWidth[1], 1);
    EXPECT_EQ(list.plateHeight[1], 0);
    EXPECT_EQ(list.plateMulti[1], 1.0);
    EXPECT_EQ(list.plateGamma[1], 1.0);
    EXPECT_EQ(list.plateAspect[1], 0.5);
    // Every key in its place.
    EXPECT_EQ(list.plateFile[2], "p%1.jpg");
    EXPECT_EQ(list.plateThumb[2], "p1_t.jpg");
    EXPECT_EQ(list.platePreview[2], "p1_p.jpg");
    EXPECT_EQ(list.plateComment[2], "tree");
    EXPECT_EQ(list.plateU[2], 0.5);
    EXPECT_EQ(list.plateV[2], 0.25);
    EXPECT_EQ(list.plateRoll[2], -3.0);
    EXPECT_EQ(list.plateHfov[2], 45.0);
    // Unlike AddPlate, a read plate does not copy hfov into the real field of view, so without its
    // own key it stays 0.
    EXPECT_EQ(list.plateRealHfov[2], 0.0);
    EXPECT_EQ(list.plateMulti[2], 2.0);
    EXPECT_EQ(list.plateGamma[2], 2.2);
    EXPECT_EQ(list.plateDistance[2], 7.0);
    EXPECT_EQ(list.plateWidth[2], 4000);
    EXPECT_EQ(list.plateHeight[2], 3000);
    // The reverse case: only the real field of view was read, so hfov keeps 0.
    EXPECT_EQ(list.plateHfov[3], 0.0);
    EXPECT_EQ(list.plateRealHfov[3], 60.0);
}
