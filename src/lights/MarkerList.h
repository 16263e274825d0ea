// The dots of the panorama preview, one per light: parallel arrays indexed by light number.
#pragma once

#include <vector>

struct MarkerList
{
    std::vector<double> markerU;  // fraction of the view width
    std::vector<double> markerV;  // fraction of the view height, 0 at the top
    std::vector<int> markerRed;
    std::vector<int> markerGreen;
    std::vector<int> markerBlue;
};
