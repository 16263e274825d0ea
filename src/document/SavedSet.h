// What the set held when it was read or saved last, kept to answer "would Save write something else now?" at
// every event that may have changed the set. Writing the whole text of a set of a million lights for that cost
// seconds and held gigabytes; here the header and maps, which are small, are kept as text, and the lights and
// plates as the lists' values. A light or plate whose values differ is written both ways and compared as text,
// so a value changed and typed back, or changed only below what the file holds, counts as no change.
#pragma once

#include <vector>

#include <wx/string.h>

#include "document/LightList.h"
#include "document/PlateList.h"

struct SetDocument;

class SavedSet
{
public:
    // The set as it stands counts as saved. Missing lists count as empty.
    void Take(SetDocument& set, const LightList* lights, const PlateList* plates, int firstLightIsSun);
    // Whether Save would now write other lines than at Take. The set is left as it was.
    bool Differs(SetDocument& set, const LightList* lights, const PlateList* plates, int firstLightIsSun) const;

private:
    bool HeaderTextsDiffer(const SetHeader& header) const;

    // The header and maps as lines, with a mark in place of each of the header's texts: a name or comment may be
    // megabytes, and writing it again at every keystroke cost a tenth of a second. The texts are kept as they were
    // and compared where they lie.
    std::vector<wxString> m_headLines;
    std::vector<wxString> m_headerTexts;
    LightList m_lights;
    PlateList m_plates;
    int m_firstLightIsSun = 0;
};
