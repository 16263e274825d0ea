// The main window's layout for a size: the right-hand column follows the right edge, the lists grow with the
// window, and a size below the minimum is laid out as the minimum.
#include <gtest/gtest.h>

#include "setdoc/MainWindowLayout.h"

TEST(MainWindowLayout, ColumnAndListsFollowTheWindowSize)
{
    struct Case
    {
        int width, height;
        int laidOutWidth, laidOutHeight;
        int columnX, valueX;
        LayoutRect lightList;
        LayoutRect plateList;
    };
    const Case cases[] = {
        // Below the minimum in both directions, and in one only.
        {700, 500, 790, 580, 600, 680, {600, 200, 180, 300}, {120, 350, 450, 180}},
        {1000, 500, 1000, 580, 810, 890, {810, 200, 180, 300}, {120, 350, 450, 180}},
        {790, 580, 790, 580, 600, 680, {600, 200, 180, 300}, {120, 350, 450, 180}},
        {800, 600, 800, 600, 610, 690, {610, 200, 180, 320}, {120, 350, 450, 200}},
        {1000, 800, 1000, 800, 810, 890, {810, 200, 180, 520}, {120, 350, 450, 400}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const MainWindowLayout layout = LayoutMainWindow(c.width, c.height);
        EXPECT_EQ(layout.width, c.laidOutWidth);
        EXPECT_EQ(layout.height, c.laidOutHeight);
        EXPECT_EQ(layout.infoTitle.x, c.columnX);
        EXPECT_EQ(layout.infoTitle.y, 10);
        const int rows[] = {40, 57, 74, 91, 108, 125};
        for (size_t i = 0; i < layout.infoLabels.size(); ++i)
        {
            EXPECT_EQ(layout.infoLabels[i].x, c.columnX);
            EXPECT_EQ(layout.infoLabels[i].y, rows[i]);
        }
        for (size_t i = 0; i < layout.infoValues.size(); ++i)
        {
            EXPECT_EQ(layout.infoValues[i].x, c.valueX);
            EXPECT_EQ(layout.infoValues[i].y, rows[i]);
        }
        EXPECT_EQ(layout.colourBar.x, c.columnX);
        EXPECT_EQ(layout.colourBar.y, 145);
        EXPECT_EQ(layout.lightTitle.x, c.columnX);
        EXPECT_EQ(layout.lightTitle.y, 170);
        EXPECT_EQ(layout.generateLights.x, c.columnX + 50);
        EXPECT_EQ(layout.generateLights.y, 170);
        EXPECT_EQ(layout.sunIntensity.x, c.valueX);
        EXPECT_EQ(layout.sunIntensity.y, 172);
        const LayoutRect lists[][2] = {{layout.lightList, c.lightList}, {layout.plateList, c.plateList}};
        for (const auto& pair : lists)
        {
            EXPECT_EQ(pair[0].x, pair[1].x);
            EXPECT_EQ(pair[0].y, pair[1].y);
            EXPECT_EQ(pair[0].width, pair[1].width);
            EXPECT_EQ(pair[0].height, pair[1].height);
        }
        // The sun's switches sit side by side just below the light list, clear of it.
        const int listFoot = c.lightList.y + c.lightList.height;
        EXPECT_EQ(layout.sunSwitch.x, c.columnX + 10);
        EXPECT_EQ(layout.placeSwitch.x, c.columnX + 58);
        EXPECT_EQ(layout.sunSwitch.y, listFoot + 4);
        EXPECT_EQ(layout.placeSwitch.y, listFoot + 4);
        EXPECT_LE(listFoot + 4 + 22, c.laidOutHeight - 50) << "ends above the old foot of the list";
    }
}

// The histogram never reaches under the right-hand column; given the room it draws one column per level.
TEST(MainWindowLayout, TheHistogramStopsBeforeTheRightHandColumn)
{
    struct Case
    {
        int width;
        int histogramWidth;
    };
    const Case cases[] = {{700, 194}, {790, 194}, {800, 204}, {946, 350}, {947, 351}, {1400, 351}};
    for (const Case& c : cases)
    {
        const MainWindowLayout layout = LayoutMainWindow(c.width, 600);
        EXPECT_EQ(layout.histogram.x, 401) << c.width;
        EXPECT_EQ(layout.histogram.y, 418) << c.width;
        EXPECT_EQ(layout.histogram.width, c.histogramWidth) << c.width;
        EXPECT_EQ(layout.histogram.height, 110) << c.width;
        EXPECT_LT(layout.histogram.x + layout.histogram.width, layout.lightList.x) << c.width;
    }
}
