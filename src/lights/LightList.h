// The set's lights: parallel arrays indexed by light number. Light 0 is the sun.
#pragma once

#include <vector>

#include <wx/string.h>

struct LightList
{
    std::vector<wxString> lightName;
    std::vector<int> lightRed;  // not limited to 0..255
    std::vector<int> lightGreen;
    std::vector<int> lightBlue;
    std::vector<double> lightMulti;  // intensity
    std::vector<double> lightU;      // 0..1 from the panorama's left edge
    std::vector<double> lightV;      // 0..1 from its top edge
    std::vector<wxString> lightComment;

    int m_lightCount = 0;
    int m_currentLight = -1;  // the light added last, which the set reader's setters fill; -1 none
    int m_placingOn = 0;      // 1 while a light of the list is being placed

    // Appends a light and makes it the current one. The first light of an empty list is always the sun, whatever
    // name it was given.
    void AddLight(const wxString& name, int red, int green, int blue, double multi, double u, double v,
                  const wxString& comment);
    // Empties the list. No light is current afterwards, so nothing can write to a light that is gone.
    void ClearLights();
};
