/*
 * Keeps the preview's dot arrays in step with a light list, either overwriting them in place when
 * the counts agree or rebuilding them from scratch.
 */
#include "lights/MarkerList.h"

#include "document/LightList.h"

void MarkerList::AddMarker(double u, double v, int red, int green, int blue)
{
    markerU.push_back(u);
    markerV.push_back(v);
    markerRed.push_back(red);
    markerGreen.push_back(green);
    markerBlue.push_back(blue);
}

void MarkerList::ClearMarkers()
{
    // Swapping with an empty vector gives up the capacity as well, which clear() alone would keep.
    std::vector<double>().swap(markerU);
    std::vector<double>().swap(markerV);
    std::vector<int>().swap(markerRed);
    std::vector<int>().swap(markerGreen);
    std::vector<int>().swap(markerBlue);
}

void SyncLightMarkers(const LightList& lights, MarkerList& markers)
{
    if (lights.lightU.empty())
        return;
    // Only the u counts are compared; the loop then reads every light and marker array at each
    // index below lightU's size.
    if (lights.lightU.size() == markers.markerU.size())
    {
        for (size_t i = 0; i < lights.lightU.size(); ++i)
        {
            markers.markerU[i] = lights.lightU[i];
            markers.markerV[i] = lights.lightV[i];
            markers.markerRed[i] = lights.lightRed[i];
            markers.markerGreen[i] = lights.lightGreen[i];
            markers.markerBlue[i] = lights.lightBlue[i];
        }
        return;
    }
    markers.ClearMarkers();
    for (size_t i = 0; i < lights.lightU.size(); ++i)
        markers.AddMarker(lights.lightU[i], lights.lightV[i], lights.lightRed[i], lights.lightGreen[i],
                          lights.lightBlue[i]);
}
