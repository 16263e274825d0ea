#include <gtest/gtest.h>

#include "preview/PlateViewState.h"

namespace {

void AddEntry(PlateViewState& view)
{
    view.glPlateRoll.push_back(5);
    view.glPlateU.push_back(0.5);
    view.glPlateV.push_back(0.5);
    view.glPlateMulti.push_back(2);
    view.glPlateGamma.push_back(1);
    view.glPlateHfov.push_back(40);
    view.glPlateAspect.push_back(0.75);
    view.glPlateTextured.push_back(1);
}

}  // namespace

TEST(PlateViewState, ClearingForAnEmptySetQueuesTheBackgroundTextureOnce)
{
    PlateViewState view;
    AddEntry(view);
    AddEntry(view);
    view.m_zoom = 3.0f;
    view.m_activePlate = 1;
    view.m_moveMode = 1;
    view.m_plateWidth = 2000;
    view.m_plateHeight = 1000;
    view.m_textures[0] = 7;
    view.m_textures[1] = 8;
    view.m_hasBackground = 1;

    view.ClearForEmptySet();

    EXPECT_EQ(view.m_moveMode, 0);
    EXPECT_EQ(view.m_zoom, 1.0f);
    EXPECT_EQ(view.m_activePlate, -1);
    EXPECT_TRUE(view.glPlateRoll.empty());
    EXPECT_TRUE(view.glPlateU.empty());
    EXPECT_TRUE(view.glPlateV.empty());
    EXPECT_TRUE(view.glPlateMulti.empty());
    EXPECT_TRUE(view.glPlateGamma.empty());
    EXPECT_TRUE(view.glPlateHfov.empty());
    EXPECT_TRUE(view.glPlateAspect.empty());
    EXPECT_TRUE(view.glPlateTextured.empty());
    EXPECT_EQ(view.m_plateWidth, 0.0);
    EXPECT_EQ(view.m_plateHeight, 0.0);
    EXPECT_EQ(view.m_hasBackground, 0);
    EXPECT_EQ(view.m_textures[0], 0u);
    EXPECT_EQ(view.m_texturesToDelete, std::vector<unsigned int>{7u});

    // A second clearing before the queue was drained must not queue the name again.
    view.ClearForEmptySet();
    EXPECT_EQ(view.m_texturesToDelete, std::vector<unsigned int>{7u});
}

TEST(PlateViewState, WithoutABackgroundTextureNothingIsQueued)
{
    PlateViewState view;
    view.ClearForEmptySet();
    EXPECT_TRUE(view.m_texturesToDelete.empty());
}
