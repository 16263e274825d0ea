// "Apply to Light": lights follow the map's shift as the preview shows it.
#include <gtest/gtest.h>

#include "document/LightList.h"
#include "lights/LightShiftRules.h"

TEST(LightShiftRules, LightsMoveByTheShiftWrappedIntoTheUnitRange)
{
    struct Case
    {
        double u, v;
        float shiftU, shiftV;
        double north;
        double expectU, expectV;
    };
    const Case cases[] = {
        {0.9, 0.2, 0.3f, -0.4f, 0.0, 0.2, 0.8},
        {0.1, 0.5, 0.0f, 0.0f, 90.0, 0.6, 0.5},     // North makes a whole turn over 180 degrees, as the preview does
        {0.3, 0.5, 0.25f, 0.0f, 180.0, 0.55, 0.5},  // a whole turn plus a quarter
        {0.3, 0.5, 0.25f, 0.0f, -180.0, 0.55, 0.5},
        {0.0, 0.0, -1e-20f, -1e-20f, 0.0, 0.0, 0.0},  // a tiny negative shift: 0, never 1
        {0.75, 0.5, 2.5f, -3.25f, 0.0, 0.25, 0.25},
    };
    for (const Case& c : cases)
    {
        LightList lights;
        lights.AddLight("Sun", 255, 255, 255, 1.0, c.u, c.v, "");
        ShiftLights(lights, LightShiftU(c.shiftU, c.north), c.shiftV);
        EXPECT_NEAR(lights.lightU[0], c.expectU, 1e-7) << c.u << " " << c.shiftU << " " << c.north;
        EXPECT_NEAR(lights.lightV[0], c.expectV, 1e-7) << c.v << " " << c.shiftV;
        EXPECT_GE(lights.lightU[0], 0.0);
        EXPECT_LT(lights.lightU[0], 1.0);
        EXPECT_LT(lights.lightV[0], 1.0);
    }
}

TEST(LightShiftRules, WrapNeverGivesOne)
{
    EXPECT_EQ(WrapUnit(-1e-20), 0.0);
    EXPECT_EQ(WrapUnit(1.0), 0.0);
    EXPECT_EQ(WrapUnit(-1.0), 0.0);
    EXPECT_DOUBLE_EQ(WrapUnit(-0.25), 0.75);
    EXPECT_EQ(WrapUnit(std::numeric_limits<double>::infinity()), 0.0);
}
