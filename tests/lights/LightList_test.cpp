/*
 * Checks that LightList keeps its per-light vectors the same length as m_lightCount, names the
 * first light of an empty list Sun, and resets the current light on clearing.
 */
#include <gtest/gtest.h>

#include "lights/LightList.h"

namespace {

// Every per-light vector and m_lightCount must agree, so a vector that AddLight or ClearLights
// misses fails here.
void ExpectArraysHold(const LightList& list, size_t count)
{
    EXPECT_EQ(list.m_lightCount, static_cast<int>(count));
    EXPECT_EQ(list.lightName.size(), count);
    EXPECT_EQ(list.lightRed.size(), count);
    EXPECT_EQ(list.lightGreen.size(), count);
    EXPECT_EQ(list.lightBlue.size(), count);
    EXPECT_EQ(list.lightMulti.size(), count);
    EXPECT_EQ(list.lightU.size(), count);
    EXPECT_EQ(list.lightV.size(), count);
    EXPECT_EQ(list.lightComment.size(), count);
}

}  // namespace

TEST(LightList, FirstLightOfAnEmptyListIsTheSun)
{
    LightList list;
    list.AddLight("Key", 300, -2, 7, 1.5, 0.25, 0.75, "warm");
    list.AddLight("Fill", 1, 2, 3, 0.5, 0.1, 0.2, "");

    ExpectArraysHold(list, 2);
    // The given name Key gives way to Sun while its values are kept. Later names stay as given,
    // and m_currentLight points at the last light added.
    EXPECT_EQ(list.lightName[0], "Sun");
    EXPECT_EQ(list.lightName[1], "Fill");
    EXPECT_EQ(list.m_currentLight, 1);
    // Values are kept as given, out-of-range colours included.
    EXPECT_EQ(list.lightRed[0], 300);
    EXPECT_EQ(list.lightGreen[0], -2);
    EXPECT_EQ(list.lightBlue[0], 7);
    EXPECT_EQ(list.lightMulti[0], 1.5);
    EXPECT_EQ(list.lightU[0], 0.25);
    EXPECT_EQ(list.lightV[0], 0.75);
    EXPECT_EQ(list.lightComment[0], "warm");
}

TEST(LightList, ClearLightsLeavesNoCurrentLightAndTheNextLightIsTheSunAgain)
{
    LightList list;
    list.AddLight("Sun", 0, 0, 0, 0, 0, 0, "");
    list.AddLight("Light", 0, 0, 0, 0, 0, 0, "");
    list.ClearLights();

    ExpectArraysHold(list, 0);
    // -1 marks no current light; the next add reuses index 0 and gets the Sun name again.
    EXPECT_EQ(list.m_currentLight, -1);

    list.AddLight("Light", 0, 0, 0, 0, 0, 0, "");
    EXPECT_EQ(list.lightName[0], "Sun");
    EXPECT_EQ(list.m_currentLight, 0);
}
