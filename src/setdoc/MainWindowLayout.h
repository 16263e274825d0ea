// Where the main window's right-hand column and its two lists go for a window size. The window never gets
// smaller than its minimum; a size below it (a window manager may report one before it applies the minimum) is
// laid out as the minimum, so nothing slides under the left-hand panel.
#pragma once

#include <array>

#include "imaging/Histogram.h"  // kHistogramLevels: the histogram's full width

inline constexpr int kMainWindowMinWidth = 790;
inline constexpr int kMainWindowMinHeight = 580;

struct LayoutPoint
{
    int x = 0;
    int y = 0;
};

struct LayoutRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct MainWindowLayout
{
    int width = 0;  // the size laid out for, at least the minimum
    int height = 0;
    LayoutPoint infoTitle;
    // "Size X", "Size Y", "High", "Low", "Mid", "Color %".
    std::array<LayoutPoint, 6> infoLabels;
    // The values beside the first five labels.
    std::array<LayoutPoint, 5> infoValues;
    LayoutPoint colourBar;
    LayoutPoint lightTitle;
    LayoutPoint generateLights;
    LayoutPoint sunIntensity;
    LayoutRect lightList;
    LayoutPoint sunSwitch;  // the sun on/off switch and the sun's placing switch, side by side below the light list
    LayoutPoint placeSwitch;
    LayoutRect plateList;
    // Beside the map page's fields, up to the right-hand column: a narrow window draws its levels closer together.
    LayoutRect histogram;
};

// Controls keep their own sizes; only the two lists grow with the window.
MainWindowLayout LayoutMainWindow(int width, int height);
