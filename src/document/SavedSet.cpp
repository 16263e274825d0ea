#include "document/SavedSet.h"

#include <iterator>

#include "document/SetDocument.h"
#include "document/SetFileLines.h"
#include "document/SetFileWriter.h"

namespace {

// While it lives, each of the header's texts is a mark instead: empty for an empty text, since an empty link is
// not written at all, and one character otherwise. The texts come back however the lines were made.
class HeaderTextsStoodInFor
{
public:
    explicit HeaderTextsStoodInFor(SetHeader& header) : m_header(header)
    {
        for (size_t k = 0; k < std::size(kSetHeaderTexts); ++k)
        {
            wxString& text = header.*kSetHeaderTexts[k].field;
            m_texts[k] = text.empty() ? wxString() : wxString("*");
            text.swap(m_texts[k]);
        }
    }
    ~HeaderTextsStoodInFor()
    {
        for (size_t k = 0; k < std::size(kSetHeaderTexts); ++k)
            (m_header.*kSetHeaderTexts[k].field).swap(m_texts[k]);
    }
    HeaderTextsStoodInFor(const HeaderTextsStoodInFor&) = delete;
    HeaderTextsStoodInFor& operator=(const HeaderTextsStoodInFor&) = delete;

private:
    SetHeader& m_header;
    wxString m_texts[std::size(kSetHeaderTexts)];
};

// The writer turns a map's projection 0 into 1 as it writes; a look at the set must not.
std::vector<wxString> HeadLinesLeavingSet(SetDocument& set)
{
    const HeaderTextsStoodInFor standIns(set.m_header);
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
    m_headerTexts.clear();
    for (const SetHeaderText& text : kSetHeaderTexts)
        m_headerTexts.push_back(set.m_header.*text.field);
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
    return HeaderTextsDiffer(set.m_header) || HeadLinesLeavingSet(set) != m_headLines ||
           LightsDiffer(lightsNow, m_lights, firstLightIsSun) || PlatesDiffer(platesNow, m_plates);
}

bool SavedSet::HeaderTextsDiffer(const SetHeader& header) const
{
    if (m_headerTexts.size() != std::size(kSetHeaderTexts))
        return true;
    for (size_t k = 0; k < std::size(kSetHeaderTexts); ++k)
    {
        const SetFileKey key = kSetHeaderTexts[k].key;
        const wxString& now = header.*kSetHeaderTexts[k].field;
        const wxString& saved = m_headerTexts[k];
        // Written both ways only when changed: a line break is written as a blank, so two texts may write alike.
        if (now != saved && SetTextKeyLine(key, now) != SetTextKeyLine(key, saved))
            return true;
    }
    return false;
}
