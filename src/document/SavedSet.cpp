#include "document/SavedSet.h"

#include "document/SetDocument.h"
#include "document/SetFileWriter.h"

namespace {

// The writer turns a map's projection 0 into 1 as it writes; a look at the set must not.
std::vector<wxString> HeadLinesLeavingSet(SetDocument& set)
{
    MapSlot* const maps[] = {&set.m_background, &set.m_environment, &set.m_reflection};
    int projections[3];
    for (int i = 0; i < 3; ++i)
        projections[i] = maps[i]->projection;
    std::vector<wxString> lines = SetFileHeadLines(set);
    for (int i = 0; i < 3; ++i)
        maps[i]->projection = projections[i];
    return lines;
}

bool SameLightValues(const LightList& a, const LightList& b, size_t i)
{
    return a.lightRed[i] == b.lightRed[i] && a.lightGreen[i] == b.lightGreen[i] && a.lightBlue[i] == b.lightBlue[i] &&
           a.lightMulti[i] == b.lightMulti[i] && a.lightU[i] == b.lightU[i] && a.lightV[i] == b.lightV[i] &&
           a.lightKept[i] == b.lightKept[i] && a.lightName[i] == b.lightName[i] &&
           a.lightComment[i] == b.lightComment[i];
}

bool SamePlateValues(const PlateList& a, const PlateList& b, size_t i)
{
    return a.plateU[i] == b.plateU[i] && a.plateV[i] == b.plateV[i] && a.plateRoll[i] == b.plateRoll[i] &&
           a.plateHfov[i] == b.plateHfov[i] && a.plateRealHfov[i] == b.plateRealHfov[i] &&
           a.plateMulti[i] == b.plateMulti[i] && a.plateGamma[i] == b.plateGamma[i] &&
           a.plateWidth[i] == b.plateWidth[i] && a.plateHeight[i] == b.plateHeight[i] &&
           a.plateDistance[i] == b.plateDistance[i] && a.plateKept[i] == b.plateKept[i] &&
           a.plateFile[i] == b.plateFile[i] && a.plateThumb[i] == b.plateThumb[i] &&
           a.platePreview[i] == b.platePreview[i] && a.plateComment[i] == b.plateComment[i];
}

// Entries whose values are the same write the same lines; only those that differ are written, both ways.
template <class List, class SameValues, class AddLines>
bool EntriesDiffer(const List& now, const List& saved, size_t count, SameValues same, AddLines add)
{
    for (size_t i = 0; i < count; ++i)
    {
        if (same(now, saved, i))
            continue;
        std::vector<wxString> linesNow;
        std::vector<wxString> linesSaved;
        add(linesNow, now, i);
        add(linesSaved, saved, i);
        if (linesNow != linesSaved)
            return true;
    }
    return false;
}

bool LightsDiffer(const LightList& now, const LightList& saved, int firstLightIsSun)
{
    const size_t count = LightCount(now);
    if (count != LightCount(saved) || now.lightKept.size() < count || saved.lightKept.size() < count)
        return true;
    return EntriesDiffer(now, saved, count, SameLightValues,
                         [firstLightIsSun](std::vector<wxString>& lines, const LightList& lights, size_t i) {
                             AddLightLines(lines, lights, i, firstLightIsSun);
                         });
}

bool PlatesDiffer(const PlateList& now, const PlateList& saved)
{
    const size_t count = PlateCount(now);
    if (count != PlateCount(saved) || now.plateKept.size() < count || saved.plateKept.size() < count)
        return true;
    return EntriesDiffer(now, saved, count, SamePlateValues, AddPlateLines);
}

}  // namespace

void SavedSet::Take(SetDocument& set, const LightList* lights, const PlateList* plates, int firstLightIsSun)
{
    m_headLines = HeadLinesLeavingSet(set);
    // Assigned in place: a list made first and then assigned would be copied twice.
    if (lights)
        m_lights = *lights;
    else
        m_lights = LightList();
    if (plates)
        m_plates = *plates;
    else
        m_plates = PlateList();
    m_firstLightIsSun = firstLightIsSun;
}

bool SavedSet::Differs(SetDocument& set, const LightList* lights, const PlateList* plates,
                       int firstLightIsSun) const
{
    const LightList none;
    const PlateList noPlates;
    const LightList& lightsNow = lights ? *lights : none;
    const PlateList& platesNow = plates ? *plates : noPlates;
    // The sun's section line names the first light; with no lights the setting writes nothing.
    if (firstLightIsSun != m_firstLightIsSun && LightCount(lightsNow) > 0)
        return true;
    return HeadLinesLeavingSet(set) != m_headLines || LightsDiffer(lightsNow, m_lights, firstLightIsSun) ||
           PlatesDiffer(platesNow, m_plates);
}
