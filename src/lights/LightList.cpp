/*
 * Keeps the list's eight arrays in step: AddLight appends one entry to each and raises the count,
 * and ClearLights empties every array and resets the count and the current light together.
 */
#include "lights/LightList.h"

void LightList::AddLight(const wxString& name, int red, int green, int blue, double multi, double u, double v,
                         const wxString& comment)
{
    lightName.push_back(m_lightCount == 0 ? wxString("Sun") : name);
    lightRed.push_back(red);
    lightGreen.push_back(green);
    lightBlue.push_back(blue);
    lightMulti.push_back(multi);
    lightU.push_back(u);
    lightV.push_back(v);
    lightComment.push_back(comment);
    // The new light's index is the count before the increment.
    m_currentLight = m_lightCount;
    ++m_lightCount;
}

void LightList::ClearLights()
{
    lightName.clear();
    lightRed.clear();
    lightGreen.clear();
    lightBlue.clear();
    lightMulti.clear();
    lightU.clear();
    lightV.clear();
    lightComment.clear();
    m_lightCount = 0;
    m_currentLight = -1;
}
