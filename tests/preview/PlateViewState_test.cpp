#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "preview/PlateViewMath.h"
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

// A plate's texture is as large as the plate is shown: its field of view and aspect on the canvas at the zoom,
// a power of two, 16 at least and 512 at most.
TEST(PlateViewState, APlateTextureIsTheSizeThePlateIsShown)
{
    struct Case
    {
        double hfov, aspect;
        int width, height;
        double zoom;
        int side;
    };
    const Case cases[] = {
        {40, 0.75, 500, 250, 1, 64},     // 56 x 42 pixels
        {40, 0.75, 500, 250, 2, 128},    // twice that
        {90, 2.0, 500, 250, 1, 256},     // taller than wide: 125 x 250
        {0, 0.75, 500, 250, 1, 16},      // a new plate without a field of view
        {360, 0.5, 1000, 500, 4, 512},   // never above 512
        {-40, 0.75, 500, 250, 1, 64},    // a mirrored plate is as large
        {std::nan(""), 0.5, 500, 250, 1, 512},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShownPlateTextureSide(c.hfov, c.aspect, c.width, c.height, c.zoom), c.side)
            << c.hfov << " " << c.aspect << " " << c.zoom;
}

// An entry's photograph is read when the view first draws it, again only when the zoom shows it larger than it
// was read, never again after it would not load, and its name moves with its entry.
TEST(PlateViewState, PhotographsAreReadWhenShownAndAgainOnlyWhenShownLarger)
{
    PlateViewState view;
    view.m_canvasWidth = 500;
    view.m_canvasHeight = 250;
    view.AddDefaultPlates(3);
    for (int i = 0; i < 3; ++i)
        view.SetPlate(i, 0.5, 0.5, 0, 40, 1, 1, 0.75);
    using Wanted = std::vector<std::pair<int, int>>;
    EXPECT_EQ(view.PhotosToRead(), Wanted{}) << "no entry has a photograph yet";
    view.SetPlatePhoto(0, "a.jpg");
    view.SetPlatePhoto(2, "c.jpg");
    view.SetPlatePhoto(7, "past the entries.jpg");
    EXPECT_EQ(view.PhotosToRead(), (Wanted{{0, 64}, {2, 64}}));

    view.m_plateTexelSides[0] = 64;
    view.m_plateTexelSides[2] = -1;  // would not load
    EXPECT_EQ(view.PhotosToRead(), Wanted{});
    view.m_zoom = 2.0f;
    EXPECT_EQ(view.PhotosToRead(), (Wanted{{0, 128}}));
    view.m_zoom = 1.0f;

    // A new photograph is read afresh; a removed entry takes its photograph with it.
    view.SetPlatePhoto(2, "c2.jpg");
    view.RemovePlate(0);
    EXPECT_EQ(view.m_platePhotos, (std::vector<wxString>{"", "c2.jpg"}));
    EXPECT_EQ(view.PhotosToRead(), (Wanted{{1, 64}}));
    view.ClearForEmptySet();
    EXPECT_TRUE(view.m_platePhotos.empty());
    EXPECT_TRUE(view.m_plateTexelSides.empty());
}
