// The dots of the panorama preview, one per light: parallel arrays indexed by light number.
#pragma once

#include <vector>

struct LightList;

struct MarkerList
{
    std::vector<double> markerU;  // fraction of the view width
    std::vector<double> markerV;  // fraction of the view height, 0 at the top
    std::vector<int> markerRed;
    std::vector<int> markerGreen;
    std::vector<int> markerBlue;

    void AddMarker(double u, double v, int red, int green, int blue);
    // Empties the arrays and lets go of their storage.
    void ClearMarkers();

    int MarkerCount() const { return static_cast<int>(markerU.size()); }
    bool IsMarker(int index) const { return index >= 0 && index < MarkerCount(); }
};

// Makes the dots mirror the lights' positions and colours. An empty light list leaves the dots alone (the panel
// hides them then); equal counts overwrite in place; otherwise the dots are rebuilt, one per light in order.
void SyncLightMarkers(const LightList& lights, MarkerList& markers);
