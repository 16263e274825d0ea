/*
 * Tests MarkerList's index check and clearing, and SyncLightMarkers, which copies each light's
 * position and colour into the marker arrays. Lights builds lists whose values differ per light.
 * ExpectMirrors checks that every marker array matches the lights in both size and content.
 */
#include <gtest/gtest.h>

#include "document/LightList.h"
#include "lights/MarkerList.h"

namespace {

// Light i gets colour (10+i, 20+i, 30+i) and position (0.1(i+1), 0.2(i+1)), so a swapped index
// shows up as a wrong value.
LightList Lights(int count)
{
    LightList lights;
    for (int i = 0; i < count; ++i)
        lights.AddLight("Light", 10 + i, 20 + i, 30 + i, 1.0, 0.1 * (i + 1), 0.2 * (i + 1), "");
    return lights;
}

void ExpectMirrors(const MarkerList& markers, const LightList& lights)
{
    // Stopping on a size mismatch keeps the loop below from indexing past any array.
    ASSERT_EQ(markers.markerU.size(), lights.lightU.size());
    ASSERT_EQ(markers.markerV.size(), lights.lightU.size());
    ASSERT_EQ(markers.markerRed.size(), lights.lightU.size());
    ASSERT_EQ(markers.markerGreen.size(), lights.lightU.size());
    ASSERT_EQ(markers.markerBlue.size(), lights.lightU.size());
    for (size_t i = 0; i < lights.lightU.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(markers.markerU[i], lights.lightU[i]);
        EXPECT_EQ(markers.markerV[i], lights.lightV[i]);
        EXPECT_EQ(markers.markerRed[i], lights.lightRed[i]);
        EXPECT_EQ(markers.markerGreen[i], lights.lightGreen[i]);
        EXPECT_EQ(markers.markerBlue[i], lights.lightBlue[i]);
    }
}

}  // namespace

// A selected light or a dragged dot is only ever one of the dots on show; clearing them lets go of their storage.
TEST(MarkerList, OnlyTheDotsOnShowAreMarkersAndClearingLeavesNone)
{
    MarkerList markers;
    SyncLightMarkers(Lights(2), markers);
    EXPECT_TRUE(markers.IsMarker(0));
    EXPECT_TRUE(markers.IsMarker(1));
    // An index equal to the count, and -1, are both outside the dots.
    EXPECT_FALSE(markers.IsMarker(2));
    EXPECT_FALSE(markers.IsMarker(-1));

    markers.ClearMarkers();
    EXPECT_EQ(markers.MarkerCount(), 0);
    EXPECT_FALSE(markers.IsMarker(0));
    EXPECT_TRUE(markers.markerBlue.empty());
    // A capacity of 0 shows the storage was released, not just emptied.
    EXPECT_EQ(markers.markerU.capacity(), 0u);
}

TEST(SyncLightMarkers, AnEmptyLightListLeavesTheDotsAlone)
{
    MarkerList markers;
    markers.AddMarker(0.5, 0.5, 1, 2, 3);
    SyncLightMarkers(LightList(), markers);
    EXPECT_EQ(markers.MarkerCount(), 1);
    EXPECT_EQ(markers.markerRed[0], 1);
}

TEST(SyncLightMarkers, EqualCountsOverwriteInPlace)
{
    const LightList lights = Lights(3);
    MarkerList markers;
    for (int i = 0; i < 3; ++i)
        markers.AddMarker(9, 9, 9, 9, 9);
    // Keeping the data pointer checks that equal counts reuse the same storage rather than
    // reallocating.
    const double* storage = markers.markerU.data();
    SyncLightMarkers(lights, markers);
    ExpectMirrors(markers, lights);
    EXPECT_EQ(markers.markerU.data(), storage);
}

TEST(SyncLightMarkers, OtherCountsRebuildOneDotPerLight)
{
    // 0, 3 and 6 markers against 4 lights cover growing from empty, growing and shrinking.
    for (int markerCount : {0, 3, 6})
    {
        SCOPED_TRACE(markerCount);
        const LightList lights = Lights(4);
        MarkerList markers;
        for (int i = 0; i < markerCount; ++i)
            markers.AddMarker(9, 9, 9, 9, 9);
        SyncLightMarkers(lights, markers);
        ExpectMirrors(markers, lights);
    }
}
