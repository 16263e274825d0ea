#include <gtest/gtest.h>

#include <algorithm>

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

TEST(PlateViewState, ClearingForAnEmptySetQueuesEveryTextureOnce)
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
    view.m_textures[2] = 9;  // two plates naming one file share one texture
    view.m_textures[3] = 9;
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
    // The plates' textures go too, each name once, or every open of a set would leak the last set's.
    EXPECT_EQ(std::count(view.m_textures.begin(), view.m_textures.end(), 0u),
              static_cast<std::ptrdiff_t>(view.m_textures.size()));
    EXPECT_EQ(view.m_texturesToDelete, (std::vector<unsigned int>{7u, 8u, 9u}));

    // A second clearing before the queue was drained must not queue a name again.
    view.ClearForEmptySet();
    EXPECT_EQ(view.m_texturesToDelete, (std::vector<unsigned int>{7u, 8u, 9u}));
}

TEST(PlateViewState, WithoutABackgroundTextureNothingIsQueued)
{
    PlateViewState view;
    view.ClearForEmptySet();
    EXPECT_TRUE(view.m_texturesToDelete.empty());
}

// A texture that several plates share is deleted with the last of them, not while another still draws with it.
TEST(PlateViewState, ASharedTextureGoesWithItsLastPlate)
{
    PlateViewState view;
    for (int i = 0; i < 3; ++i)
        view.AddDefaultPlate();
    view.m_textures[1] = 5;
    view.m_textures[2] = 5;
    view.m_textures[3] = 6;
    view.RemovePlate(0);
    EXPECT_TRUE(view.m_texturesToDelete.empty());
    EXPECT_EQ(view.m_textures[1], 5u);
    view.RemovePlate(0);
    EXPECT_EQ(view.m_texturesToDelete, std::vector<unsigned int>{5u});
    EXPECT_EQ(view.m_textures[1], 6u);
}
