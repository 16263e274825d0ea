/*
 * Turns a window size into pixel positions for the main window's right-hand column, its two lists
 * and the histogram. The column is measured from the right edge, so it follows the window's width,
 * and only the two lists grow with its height.
 */
#include "setdoc/MainWindowLayout.h"

#include <algorithm>

MainWindowLayout LayoutMainWindow(int width, int height)
{
    MainWindowLayout layout;
    const int w = std::max(width, kMainWindowMinWidth);
    const int h = std::max(height, kMainWindowMinHeight);
    layout.width = w;
    layout.height = h;

    // At a width of 800 the column starts at 610 and the values at 690.
    const int columnX = w - 190;
    const int valueX = w - 110;
    layout.infoTitle = {columnX, 10};
    const int rows[] = {40, 57, 74, 91, 108, 125};
    for (size_t i = 0; i < layout.infoLabels.size(); ++i)
        layout.infoLabels[i] = {columnX, rows[i]};
    for (size_t i = 0; i < layout.infoValues.size(); ++i)
        layout.infoValues[i] = {valueX, rows[i]};
    layout.colourBar = {columnX, 145};
    layout.lightTitle = {columnX, 170};
    layout.generateLights = {w - 140, 170};
    layout.sunIntensity = {valueX, 172};
    // The list leaves a row at its foot for the sun's switches, which it would cover anywhere inside it.
    layout.lightList = {columnX, 200, 180, h - 280};
    // Four pixels below the list's foot, so the switches follow the list as the window grows.
    const int switchTop = layout.lightList.y + layout.lightList.height + 4;
    layout.sunSwitch = {columnX + 10, switchTop};
    layout.placeSwitch = {columnX + 58, switchTop};
    layout.plateList = {120, 350, 450, h - 400};
    const int histogramX = 401;
    // At a width of 800 the room left is 610 - 5 - 401 = 204 pixels.
    layout.histogram = {histogramX, 418, std::min(kHistogramLevels, columnX - 5 - histogramX), 110};
    return layout;
}
