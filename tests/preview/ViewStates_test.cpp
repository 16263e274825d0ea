// The flat views' pick and the inside views' turn and exposure, apart from OpenGL; the texels they upload.
#include <gtest/gtest.h>

#include <limits>

#include "platform/ParallelRows.h"
#include "preview/OrbitViewState.h"
#include "preview/TexelMath.h"
#include "preview/ZoomPanState.h"
#include "support/TestSupport.h"

TEST(ZoomPanState, PickIsThePicturePointUnderTheCursor)
{
    struct Case
    {
        float zoom, panX, panY;
        int px, py;
        float x, y;
    };
    // A 400 x 200 canvas; the world map halves these points into its pick.
    const Case cases[] = {
        {1, 0, 0, 200, 100, 0, 0},     // centre
        {1, 0, 0, 400, 100, 1, 0},     // right edge: longitude 180
        {1, 0, 0, 200, 0, 0, 1},       // top: latitude 90
        {1, 0, 0, 0, 200, -1, -1},     // bottom left
        {2, 0.5f, 0, 200, 100, -0.5f, 0},  // zoom 2, pan 0.5: the centre shows longitude -90
        {2, 0, -0.25f, 300, 50, 0.25f, 0.5f},
    };
    for (const Case& c : cases)
    {
        ZoomPanState view;
        view.m_canvasWidth = 400;
        view.m_canvasHeight = 200;
        view.m_zoom = c.zoom;
        view.m_panX = c.panX;
        view.m_panY = c.panY;
        ViewPoint point;
        ASSERT_TRUE(view.PointAt(c.px, c.py, point));
        EXPECT_FLOAT_EQ(point.x, c.x) << c.zoom << " " << c.px;
        EXPECT_FLOAT_EQ(point.y, c.y) << c.zoom << " " << c.py;
    }
}

TEST(ZoomPanState, ACanvasWithoutAreaMapsNothing)
{
    for (const auto& [w, h] : {std::pair{0, 200}, std::pair{400, 0}, std::pair{0, 0}})
    {
        ZoomPanState view;
        view.m_canvasWidth = w;
        view.m_canvasHeight = h;
        ViewPoint point{7.0f, 7.0f};
        EXPECT_FALSE(view.PointAt(10, 10, point));
        EXPECT_EQ(point.x, 7.0f);
        EXPECT_FALSE(view.Zoom(120, 10, 10));
        EXPECT_FALSE(view.PanTo(30, 30));
        EXPECT_EQ(view.m_zoom, 1.0f);
        EXPECT_EQ(view.m_panX, 0.0f);
    }
}

TEST(OrbitViewState, WheelStepsTheExposureAndAskForANewTexture)
{
    OrbitViewState view;
    view.m_glReady = true;
    EXPECT_TRUE(view.WheelExposure(120));
    EXPECT_FLOAT_EQ(view.m_exposure, 1.2f);
    EXPECT_FALSE(view.m_glReady);
    view.m_glReady = true;
    EXPECT_TRUE(view.WheelExposure(-120));
    EXPECT_FLOAT_EQ(view.m_exposure, 0.96f);
    EXPECT_FALSE(view.WheelExposure(0));
    // Never 0: a step that would reach it ends at the floor.
    view.m_exposure = 0.0f;
    view.WheelExposure(-120);
    EXPECT_EQ(view.m_exposure, 0.001f);
}

TEST(OrbitViewState, ADragTurnsOneDegreePerPixel)
{
    OrbitViewState view;
    EXPECT_FALSE(view.MoveTo(10, 20, false));  // a move without a button only sets the start
    EXPECT_TRUE(view.MoveTo(100, 20, true));
    EXPECT_EQ(view.m_yaw, 90.0f);
    EXPECT_TRUE(view.MoveTo(100, -10, true));
    EXPECT_EQ(view.m_pitch, -30.0f);
    EXPECT_FALSE(view.MoveTo(300, 300, false));
    EXPECT_EQ(view.m_yaw, 90.0f);
    EXPECT_EQ(view.m_lastMouseX, 300.0f);
}

TEST(TexelMath, ExposureAndMirroredRows)
{
    const float row[] = {0.5f, 0.25f, 2.0f, 0.1f, 0.2f, 0.3f};
    std::uint8_t texels[6] = {};
    FloatRowToTexels(row, 2, texels, 1.2f, false);
    // 0.5 x 255 = 127.5, x 1.2 = 153; 2 saturates.
    EXPECT_EQ(std::vector<int>(texels, texels + 6), (std::vector<int>{153, 76, 255, 30, 61, 91}));
    FloatRowToTexels(row, 2, texels, 1.0f, true);
    EXPECT_EQ(std::vector<int>(texels, texels + 6), (std::vector<int>{25, 51, 76, 127, 63, 255}));
}

TEST(TexelMath, ImageTexelsAreTheSameForAnyThreadCount)
{
    FreeImagePtr image = MakeFloatImage(37, 53, [](int x, int y) {
        return FloatPixel{x / 37.0f, y / 53.0f, (x * y % 7) / 3.0f};
    });
    std::vector<std::uint8_t> one, many;
    SetParallelThreadCount(1);
    FloatImageTexels(image.get(), one, 1.3f, true);
    SetParallelThreadCount(5);
    FloatImageTexels(image.get(), many, 1.3f, true);
    SetParallelThreadCount(0);
    ASSERT_EQ(one.size(), 37u * 53u * 3u);
    EXPECT_EQ(one, many);
    // Row 0 stays the bottom row; each row right to left.
    std::uint8_t expected[3];
    const float last[] = {36 / 37.0f, 0.0f, 0.0f};
    FloatRowToTexels(last, 1, expected, 1.3f);
    EXPECT_EQ(one[0], expected[0]);
    // No image, or not float RGB: no texels, and the buffer is emptied.
    FloatImageTexels(nullptr, many);
    EXPECT_TRUE(many.empty());
}
