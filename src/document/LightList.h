// The set's lights: parallel arrays indexed by light number. Light 0 is the sun.
#pragma once

#include <memory>
#include <vector>

#include <wx/string.h>

#include "document/SetModel.h"

struct ReadLight;

struct LightList
{
    virtual ~LightList() = default;

    std::vector<wxString> lightName;
    std::vector<int> lightRed;  // not limited to 0..255
    std::vector<int> lightGreen;
    std::vector<int> lightBlue;
    std::vector<double> lightMulti;  // intensity
    std::vector<double> lightU;      // 0..1 from the panorama's left edge
    std::vector<double> lightV;      // 0..1 from its top edge
    std::vector<wxString> lightComment;
    // What the set file's section of the light held that the list has no place for; null for most lights.
    std::vector<std::shared_ptr<const KeptLines>> lightKept;

    int m_lightCount = 0;
    int m_currentLight = -1;   // the light added last, which the set reader's setters fill; -1 none
    int m_selectedLight = -1;  // the light the list's editors show and change; -1 none
    int m_placingLight = -1;   // the light being placed on the panorama with the mouse; -1 none
    int m_placingOn = 0;       // 1 while a light of the list is being placed

    // Appends a light and makes it the current one. The first light of an empty list is always the sun, whatever
    // name it was given.
    void AddLight(const wxString& name, int red, int green, int blue, double multi, double u, double v,
                  const wxString& comment);
    // Appends the lights a set file describes, each as AddLight and the setters of its keys would leave it, and
    // the last becomes the current one. The window hears of it once, whatever the number of lights. The names and
    // comments are taken out of `lights`, which keep their numbers: a set may hold a million of them.
    void AddReadLights(std::vector<ReadLight>& lights);
    // Removes light `index` (an index outside the list removes nothing). Either way no light is selected
    // afterwards: the editors must not go on changing whichever light slid into the old place.
    void DeleteLight(int index);
    // Empties the list. No light is current, selected or being placed afterwards, so nothing can write to a
    // light that is gone.
    void ClearLights();

    // The set reader's setters: each changes the current light, and nothing when there is none.
    void SetColor(int red, int green, int blue);
    void SetMulti(double multi);
    void SetU(double u);
    void SetV(double v);
    void SetLightName(const wxString& name);  // stored as given
    void SetLightComment(const wxString& comment);
    void SetLightKept(std::shared_ptr<const KeptLines> kept);

    // Whether `index` names a light of the list.
    bool IsLight(int index) const { return index >= 0 && index < m_lightCount; }

protected:
    void AppendLight(const wxString& name, int red, int green, int blue, double multi, double u, double v,
                     const wxString& comment);

    // Runs after every change of the number of lights (and after a delete that removed nothing), so the list's
    // window can keep its scroll range and editors in step however the list was reached.
    virtual void LightCountChanged() {}
};
