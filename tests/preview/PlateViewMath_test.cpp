// The plate view's arithmetic: zoom and pan, mouse edits, the aspect rule, the bent mesh and the texels.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "preview/PlateViewMath.h"
#include "preview/PlateViewState.h"

namespace {

// Builds a 400 by 200 canvas, so at zoom 1 one canvas pixel is 2 / 400 = 0.005 of the view's width
// and 0.01 of its height, with count default entries.
PlateViewState ViewWithEntries(int count)
{
    PlateViewState view;
    view.m_canvasWidth = 400;
    view.m_canvasHeight = 200;
    for (int i = 0; i < count; ++i)
        view.AddDefaultPlate();
    return view;
}

// The panorama point shown at a canvas pixel, by the view's own projection.
double PanoramaXAt(const PlateViewState& view, int px)
{
    // Maps pixels 0 to width onto -1 to 1, then undoes zoom and pan: at zoom 2, pan 0.1, pixel 300
    // gives nx 0.5 and x 0.5 / 2 - 0.1 = 0.15.
    const double nx = 2.0 * px / view.m_canvasWidth - 1.0;
    return nx / view.m_zoom - view.m_panX;
}

// Canvas y grows downwards, view y upwards.
double PanoramaYAt(const PlateViewState& view, int py)
{
    // Pixel 50 of 200 gives ny -0.5; at zoom 2, pan -0.2 that is 0.25 + 0.2 = 0.45.
    const double ny = 2.0 * py / view.m_canvasHeight - 1.0;
    return -ny / view.m_zoom - view.m_panY;
}

}  // namespace

// Each wheel event is one step of 0.25 whatever its rotation, and Zoom reports true when the view
// changed.
TEST(PlateViewMath, WheelZoomStepsAQuarterAndNeverGoesBelowOne)
{
    PlateViewState view = ViewWithEntries(0);
    EXPECT_TRUE(view.Zoom(120, 200, 100));
    EXPECT_FLOAT_EQ(view.m_zoom, 1.25f);
    EXPECT_TRUE(view.Zoom(-120, 200, 100));
    EXPECT_FLOAT_EQ(view.m_zoom, 1.0f);
    // At zoom 1 a step down is held at 1.
    view.Zoom(-1, 200, 100);
    EXPECT_FLOAT_EQ(view.m_zoom, 1.0f);
    // The size of the rotation does not matter.
    view.Zoom(960, 200, 100);
    EXPECT_FLOAT_EQ(view.m_zoom, 1.25f);
}

// Starting at 2, the steps go 2.25, 2 and 1.75, and after each the panorama point under pixel
// (300, 50) must not move.
TEST(PlateViewMath, ZoomKeepsThePointUnderTheCursor)
{
    PlateViewState view = ViewWithEntries(0);
    view.m_zoom = 2.0f;
    view.m_panX = 0.1f;
    view.m_panY = -0.2f;
    for (int rotation : {1, -1, -1})
    {
        const double beforeX = PanoramaXAt(view, 300);
        const double beforeY = PanoramaYAt(view, 50);
        view.Zoom(rotation, 300, 50);
        EXPECT_NEAR(PanoramaXAt(view, 300), beforeX, 1e-6) << rotation;
        EXPECT_NEAR(PanoramaYAt(view, 50), beforeY, 1e-6) << rotation;
    }
}

// At zoom 1 the whole panorama fills the view, so any pan is set back to 0.
TEST(PlateViewMath, PanIsHeldSoThePanoramaCoversTheView)
{
    PlateViewState view = ViewWithEntries(0);
    view.m_panX = 0.7f;
    view.m_panY = -0.3f;
    view.ClampPan();
    EXPECT_EQ(view.m_panX, 0.0f);
    EXPECT_EQ(view.m_panY, 0.0f);

    // By the projection above, the visible x range is -1 / zoom - pan to 1 / zoom - pan, so at
    // zoom 2 the pan must lie within 1 - 1 / 2 = 0.5 either way for the view to stay inside -1 to
    // 1.
    view.m_zoom = 2.0f;
    for (float pan : {-3.0f, -0.5f, 0.2f, 0.5f, 9.0f})
    {
        view.m_panX = pan;
        view.m_panY = -pan;
        view.ClampPan();
        EXPECT_GE(view.m_panX, -0.5f);
        EXPECT_LE(view.m_panX, 0.5f);
        EXPECT_GE(view.m_panY, -0.5f);
        EXPECT_LE(view.m_panY, 0.5f);
    }
    // A pan already inside the range is kept as it is.
    view.m_panX = 0.2f;
    view.ClampPan();
    EXPECT_FLOAT_EQ(view.m_panX, 0.2f);
}

// The entry moves by the cursor's travel as a share of the canvas: 40 / 400 = 0.1 of u and 50 /
// 200 = 0.25 of v, with v growing downwards like canvas y.
TEST(PlateViewMath, LeftDragMovesTheActiveEntryWithinThePanorama)
{
    PlateViewState view = ViewWithEntries(2);
    view.m_activePlate = 1;
    view.glPlateU[1] = 0.5;
    view.glPlateV[1] = 0.5;
    ASSERT_TRUE(view.GrabActive(220, 100));  // grab 0.05 right of the centre
    view.MoveActive(260, 150);
    EXPECT_NEAR(view.glPlateU[1], 0.6, 1e-12);
    EXPECT_NEAR(view.glPlateV[1], 0.75, 1e-12);
    // The cursor's travel would take u below 0 and v above 1; both are clamped there, and entry 0
    // is untouched.
    view.MoveActive(-500, 900);  // no wrap-around
    EXPECT_EQ(view.glPlateU[1], 0.0);
    EXPECT_EQ(view.glPlateV[1], 1.0);
    EXPECT_EQ(view.glPlateU[0], 0.0);
}

// The field of view follows the horizontal distance from the drag's start at one degree per pixel:
// 40 + 30 = 70, and 40 - 60 = -20.
TEST(PlateViewMath, RightDragChangesFieldOfViewOrRollByTheHorizontalDistance)
{
    PlateViewState view = ViewWithEntries(1);
    view.m_activePlate = 0;
    view.glPlateHfov[0] = 40.0;
    view.glPlateRoll[0] = 10.0;

    view.BeginTurn(100, 50, false);
    view.Turn(130, false);
    EXPECT_EQ(view.glPlateHfov[0], 70.0);
    view.Turn(40, false);  // left of the start: below the start value, and negative
    EXPECT_EQ(view.glPlateHfov[0], -20.0);

    // The roll drag starts from the roll's value; 20 pixels to the left take it from 10 to 0 and
    // leave the field of view alone.
    view.BeginTurn(100, 50, true);
    view.Turn(80, true);
    EXPECT_EQ(view.glPlateRoll[0], 0.0);
    EXPECT_EQ(view.glPlateHfov[0], -20.0);
}

// With a zero width or height the pixel maps would divide by zero; each edit returns false and
// changes neither zoom, pan nor the entry.
TEST(PlateViewMath, ACanvasWithoutAreaIgnoresTheMouse)
{
    PlateViewState view = ViewWithEntries(1);
    view.m_activePlate = 0;
    view.glPlateU[0] = 0.3;
    for (auto size : {std::pair<int, int>{0, 200}, {400, 0}})
    {
        view.m_canvasWidth = size.first;
        view.m_canvasHeight = size.second;
        EXPECT_FALSE(view.Zoom(1, 10, 10));
        EXPECT_FALSE(view.PanTo(30, 30));
        EXPECT_FALSE(view.GrabActive(10, 10));
        EXPECT_FALSE(view.MoveActive(10, 10));
        EXPECT_FALSE(view.Turn(50, false));
        EXPECT_EQ(view.m_zoom, 1.0f);
        EXPECT_EQ(view.glPlateU[0], 0.3);
        EXPECT_EQ(view.glPlateHfov[0], 0.0);
        EXPECT_FALSE(std::isnan(view.m_panX));
    }
}

// The aspect is height over width once both are known: 1000 / 2000 = 0.5.
TEST(PlateViewMath, AspectFollowsThePlateImageSize)
{
    PlateViewState view = ViewWithEntries(1);
    EXPECT_EQ(view.glPlateAspect[0], 0.5);
    view.SetPlateWidth(0, 2000);
    EXPECT_DOUBLE_EQ(view.glPlateAspect[0], 100.0 / 2000.0);
    view.SetPlateHeight(0, 1000);
    EXPECT_DOUBLE_EQ(view.glPlateAspect[0], 0.5);
    // A zero width gives no new aspect, so the last one stays.
    view.SetPlateWidth(0, 0);
    EXPECT_DOUBLE_EQ(view.glPlateAspect[0], 0.5);
    // An aspect of 0 passed in stays: the plate shows as nothing until its picture is known.
    view.SetPlate(0, 0.5, 0.5, 0, 40, 1, 1, 0.0);
    EXPECT_EQ(view.glPlateAspect[0], 0.0);
}

// Index 1 and index 5 are past the only entry and -1 is below it; no setter grows the vectors or
// writes entry 0.
TEST(PlateViewMath, SettersIgnoreIndicesPastTheEntries)
{
    PlateViewState view = ViewWithEntries(1);
    view.SetPlateU(1, 0.7);
    view.SetPlateHfov(-1, 30);
    view.SetPlate(1, 0.1, 0.2, 3, 4, 5, 6, 7);
    view.SetPlateHeight(5, 300);
    EXPECT_EQ(view.glPlateU.size(), 1u);
    EXPECT_EQ(view.glPlateU[0], 0.0);
    EXPECT_EQ(view.glPlateHfov[0], 0.0);
}

// Slot 0 holds the background, so entry i uses slot i + 1 and 150 entries need 151 slots.
TEST(PlateViewMath, EveryEntryHasATextureSlot)
{
    PlateViewState view = ViewWithEntries(150);
    EXPECT_GE(view.m_textures.size(), 151u);
    view.m_textures[150] = 77;  // entry 149
    view.RemovePlate(0);
    EXPECT_EQ(view.m_textures[149], 77u);
    EXPECT_GE(view.m_textures.size(), 150u);
}

// The entries' u are 0.25, 0.5 and 0.75 and their textures 10, 11 and 12 in slots 1 to 3.
TEST(PlateViewMath, RemovingAnEntryShiftsTheLaterOnesAndQueuesItsTexture)
{
    PlateViewState view = ViewWithEntries(3);
    for (int i = 0; i < 3; ++i)
    {
        view.glPlateU[static_cast<size_t>(i)] = 0.25 * (i + 1);
        view.m_textures[static_cast<size_t>(i) + 1] = static_cast<unsigned>(10 + i);
    }
    view.m_activePlate = 2;
    view.RemovePlate(1);
    EXPECT_EQ(view.glPlateU, (std::vector<double>{0.25, 0.75}));
    EXPECT_EQ(view.glPlateHfov.size(), 2u);
    EXPECT_EQ(view.m_pendingPlateTexels.size(), 2u);
    EXPECT_EQ(view.m_textures[2], 12u);
    EXPECT_EQ(view.m_texturesToDelete, std::vector<unsigned>{11u});
    EXPECT_EQ(view.m_activePlate, 1);

    // Removing the active entry leaves none active; index 5 is past the end and removes nothing.
    view.RemovePlate(1);
    EXPECT_EQ(view.m_activePlate, -1);
    view.RemovePlate(5);
    EXPECT_EQ(view.glPlateU.size(), 1u);
}

// Field of view 90 is a quarter of the panorama's 2 units of width, 0.5 wide; aspect 0.5 makes it
// 45 degrees, 0.5 of the 2 units of height.
TEST(PlateViewMath, MeshCoversThePlateInTenByTenCells)
{
    const auto quads = PlateMesh(0.5, 0.5, 0.0, 90.0, 0.5);
    ASSERT_EQ(quads.size(), 100u);
    // Half width 0.25 at the equator; the top corners sit at a latitude that widens them.
    EXPECT_NEAR(quads.front().corners[0].x, -0.25 / std::cos(-0.25 * 0.5 * M_PI), 1e-12);
    // The first row's bottom lies at y -0.25, latitude -22.5 degrees, which is why its x is
    // divided by that latitude's cosine.
    EXPECT_NEAR(quads.front().corners[0].y, -0.25, 1e-12);
    // Quad 11 is row 1, column 1 of the ten by ten grid; its corner 2 has texture coordinate 2 /
    // 10 on both axes.
    EXPECT_FLOAT_EQ(quads[11].texCoords[2][0], 0.2f);
    EXPECT_FLOAT_EQ(quads[11].texCoords[2][1], 0.2f);
    EXPECT_NEAR(quads.back().corners[2].y, 0.25, 1e-12);

    // A zero field of view or a zero aspect gives no area.
    for (const PlateQuad& quad : PlateMesh(0.5, 0.5, 0, 40, 0.0))
        EXPECT_EQ(quad.corners[0].y, quad.corners[3].y);
}

TEST(PlateViewMath, MeshCornersPastAPoleAreHeldAtThePole)
{
    // Centre near the top edge, tall plate: its upper rows reach past y = 1.
    const auto quads = PlateMesh(0.5, 0.02, 0.0, 60.0, 1.0);
    const PlateViewPoint top = quads.back().corners[2];
    EXPECT_EQ(top.y, 1.0);
    // cos(pi / 2) is tiny but not 0, so the corner flies far out rather than being divided by 0.0001.
    EXPECT_GT(std::fabs(top.x), 1e10);
}

// Each value is scaled by 255, clamped to 0 to 255 and truncated: 0.5 gives 127.5 and so 127,
// 0.999 gives 254.7 and so 254; NaN and negatives give 0.
TEST(PlateViewMath, TexelsAreClampedTruncatedAndKeepTheRowOrder)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float row[] = {2.0f, -0.004f, nan, 0.5f, 1.0f, 0.999f};
    std::uint8_t texels[6] = {};
    FloatRowToTexels(row, 2, texels);
    EXPECT_EQ(texels[0], 255);
    EXPECT_EQ(texels[1], 0);
    EXPECT_EQ(texels[2], 0);
    EXPECT_EQ(texels[3], 127);
    EXPECT_EQ(texels[4], 255);
    EXPECT_EQ(texels[5], 254);

    // A one pixel wide, two row image; scanline 0 is the bottom row and its red pixel comes first
    // in the packed texels.
    FreeImagePtr image(FreeImage_AllocateT(FIT_RGBF, 1, 2));
    auto* bottom = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(image.get(), 0));
    auto* top = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(image.get(), 1));
    *bottom = {1.0f, 0.0f, 0.0f};
    *top = {0.0f, 0.0f, 1.0f};
    const auto packed = FloatImageTexels(image.get());
    EXPECT_EQ(packed, (std::vector<std::uint8_t>{255, 0, 0, 0, 0, 255}));
}

// multi / scale stays within 1 for each value in the loop; the scale is not below 1, and 9 gets 4
// even though 9 / 4 is above 1.
TEST(PlateViewMath, TextureScaleKeepsTheLightingColourWithinOne)
{
    // The lighting colour multi / scale must not be clamped, and the factor is the smallest that allows it.
    for (double multi : {-1.0, 0.0, 0.5, 1.0, 1.01, 1.5, 2.0, 2.01, 3.0, 4.0})
    {
        const float scale = PlateTextureScale(multi);
        EXPECT_LE(multi / scale, 1.0) << multi;
        if (scale > 1.0f)
        {
            // Half the scale would already push the colour past 1, so no smaller step would do.
            EXPECT_GT(multi / (scale / 2.0f), 1.0) << multi;
        }
    }
    EXPECT_EQ(PlateTextureScale(9.0), 4.0f);
    EXPECT_EQ(PlateTextureScale(std::numeric_limits<double>::quiet_NaN()), 1.0f);
}

namespace {

// Texels that replace an entry's texture free its name only when no other slot holds it.
TEST(PlateViewState, PendingTexelsFreeOnlyNamesNoSlotHoldsAnyMore)
{
    // Slots 1 and 2 share name 7 for entries 0 and 1; slot 3 holds 9 for entry 2.
    PlateViewState view = ViewWithEntries(3);
    view.m_textures[0] = 5;  // the background
    view.m_textures[1] = 7;
    view.m_textures[2] = 7;
    view.m_textures[3] = 9;
    const auto texels = std::make_shared<const PlateTexelBlock>();
    view.m_pendingPlateTexels[0] = texels;
    view.m_pendingPlateTexels[2] = texels;
    // Pending texels for entries 0 and 2 clear slots 1 and 3; 9 is held nowhere else and is
    // returned, while 7 stays in slot 2.
    EXPECT_EQ(view.FreeSlotsOfPendingTexels(), std::vector<unsigned int>{9});
    // Only the first four slots are compared, since the texture vector can hold more slots than
    // there are entries.
    const auto firstSlots = [&view] {
        return std::vector<unsigned int>(view.m_textures.begin(), view.m_textures.begin() + 4);
    };
    EXPECT_EQ(firstSlots(), (std::vector<unsigned int>{5, 0, 7, 0}));

    // Now only entry 1 gets texels: slot 2 is cleared, nothing holds 7 any more and it is freed,
    // and the background in slot 0 is never touched.
    view.m_pendingPlateTexels.assign(3, nullptr);
    view.m_pendingPlateTexels[1] = texels;
    EXPECT_EQ(view.FreeSlotsOfPendingTexels(), std::vector<unsigned int>{7});
    EXPECT_EQ(firstSlots(), (std::vector<unsigned int>{5, 0, 0, 0}));
}

}  // namespace
