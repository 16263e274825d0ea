/*
 * Checks three placing rules through tables of cases. DecidePickStep turns one preview mouse event
 * into six flags. SunStopPosition turns the last pixel position into u and v when placing stops,
 * or reports no move. LightsToAdd turns a typed amount into a bounded whole number of lights.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "lights/LightPlacingRules.h"

TEST(LightPlacingRules, WhatOneMouseEventDoesWhilePlacing)
{
    // Each row holds one call's inputs, in argument order, and then the six flags expected back.
    struct Case
    {
        const char* what;
        int placing, clickMode;
        double state;
        int page;
        double x, y;
        int w, h;
        bool passOn, follow, take, keep, release, dragOut;
    };
    // Worked row "press inside a map page": placing 1, click mode 1, state 1.0 (a press) and page
    // 2, at (250, 125) in a 500 x 250 preview. It is kept, followed and its position taken. A
    // point at x 0 or at y equal to the height, or on page 0, is followed but gives no position. A
    // release row (state 2.0) ends placing, and with a 0 x 0 size it takes no position.
    const Case cases[] = {
        {"not placing", 0, 1, 1.0, 2, 250, 125, 500, 250, true, false, false, false, false, false},
        {"the preview saw nothing", 1, 1, 0.0, 2, 250, 125, 500, 250, true, false, false, false, false, false},
        {"press inside a map page", 1, 1, 1.0, 2, 250, 125, 500, 250, false, true, true, true, false, false},
        {"press on the icon page", 1, 1, 1.0, 0, 250, 125, 500, 250, false, true, false, true, false, false},
        {"press on the left edge", 1, 1, 1.0, 3, 0, 125, 500, 250, false, true, false, true, false, false},
        {"press on the bottom edge", 1, 1, 1.0, 3, 250, 250, 500, 250, false, true, false, true, false, false},
        {"release inside", 1, 1, 2.0, 3, 300, 125, 500, 250, false, true, true, false, true, false},
        {"release of a hidden preview", 1, 1, 2.0, 2, 300, 125, 0, 0, false, true, false, false, true, false},
        {"dragged out", 1, 0, 1.0, 2, 600, 125, 500, 250, false, false, false, false, false, true},
    };
    for (const Case& c : cases)
    {
        // Every row shares the same expectations, so the case name is what tells a failure apart.
        SCOPED_TRACE(c.what);
        const PickStep s = DecidePickStep(c.placing, c.clickMode, c.state, c.page, c.x, c.y, c.w, c.h);
        EXPECT_EQ(s.passOn, c.passOn);
        EXPECT_EQ(s.follow, c.follow);
        EXPECT_EQ(s.takePosition, c.take);
        EXPECT_EQ(s.keepPlacing, c.keep);
        EXPECT_EQ(s.endAtRelease, c.release);
        EXPECT_EQ(s.endByDragOut, c.dragOut);
    }
}

TEST(LightPlacingRules, StoppingPutsTheSunAtTheLastPositionInsideThePreview)
{
    // 300 / 500 gives u 0.6 and 125 / 250 gives v 0.5. EXPECT_EQ against float literals requires
    // exactly those float values.
    SunStop stop = SunStopPosition(2, 1, 300, 125, 500, 250);
    EXPECT_TRUE(stop.moves);
    EXPECT_EQ(stop.u, 0.6f);
    EXPECT_EQ(stop.v, 0.5f);

    // Started and stopped without touching: the position came from the sun and goes back unchanged.
    const float sunU = 0.37f;
    const float sunV = 0.81f;
    // A pixel position built by multiplying the sun's u and v by the size must give back u and v
    // within float tolerance.
    stop = SunStopPosition(3, 1, static_cast<float>(500 * sunU), static_cast<float>(250 * sunV), 500, 250);
    EXPECT_TRUE(stop.moves);
    EXPECT_FLOAT_EQ(stop.u, sunU);
    EXPECT_FLOAT_EQ(stop.v, sunV);

    EXPECT_FALSE(SunStopPosition(0, 1, 300, 125, 500, 250).moves);  // icon page
    EXPECT_FALSE(SunStopPosition(2, 0, 300, 125, 500, 250).moves);  // not in click mode
    EXPECT_FALSE(SunStopPosition(2, 1, 0, 0, 500, 250).moves);      // a sun at (0, 0)
    // An x equal to the width (500) lies past the last pixel, so nothing moves.
    EXPECT_FALSE(SunStopPosition(2, 1, 500, 125, 500, 250).moves);
    // A 0 x 0 preview gives no move either.
    EXPECT_FALSE(SunStopPosition(2, 1, 300, 125, 0, 0).moves);
}

TEST(LightPlacingRules, LightsToAddIsBoundedAndRoundsUp)
{
    // NaN and both infinities probe the bounds. NaN and minus infinity give 0, and plus infinity
    // gives the cap of 1000.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        double amount;
        int lights;
    } cases[] = {{2.5, 3}, {16.0, 16}, {1.0, 1}, {0.1, 1}, {0.0, 0},     {-3.0, 0},   {nan, 0},
                 {999.5, 1000}, {1000.0, 1000}, {1e9, 1000}, {inf, 1000}, {-inf, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(LightsToAdd(c.amount), c.lights) << c.amount;
}
