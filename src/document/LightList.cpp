/*
 * Keeps every light as one index across nine parallel vectors, all appended, erased and released
 * together so that each one keeps the same length as m_lightCount. AppendLight is the one place a
 * light is added: it names light 0 "Sun" and makes the new light current. The set reader's setters
 * then fill in that current light. Every change to the count ends in a call to LightCountChanged.
 */
#include "document/LightList.h"

#include <cstddef>
#include <utility>

#include "document/SetFileReader.h"
#include "platform/VectorEdit.h"

namespace {

template <class T>
void Release(std::vector<T>& values)
{
    // Swapping with an empty vector frees the capacity as well, which clear would keep. This
    // matters after a set with very many lights.
    std::vector<T>().swap(values);
}

}  // namespace

void LightList::AddLight(const wxString& name, int red, int green, int blue, double multi, double u, double v,
                         const wxString& comment)
{
    AppendLight(name, red, green, blue, multi, u, v, comment);
    LightCountChanged();
}

void LightList::AddReadLights(std::vector<ReadLight>& lights)
{
    if (lights.empty())
        return;
    // All nine vectors are grown once, up front, so a large read does not reallocate each vector
    // many times over.
    const size_t total = lightName.size() + lights.size();
    lightName.reserve(total);
    lightRed.reserve(total);
    lightGreen.reserve(total);
    lightBlue.reserve(total);
    lightMulti.reserve(total);
    lightU.reserve(total);
    lightV.reserve(total);
    lightComment.reserve(total);
    lightKept.reserve(total);
    // The name and comment go in empty and are swapped in afterwards, so no string is copied.
    const wxString none;
    for (ReadLight& light : lights)
    {
        // A key that is absent reads as zero, as it would for AddLight with zero values.
        const ColourTriple colour = light.colour.value_or(ColourTriple{});
        AppendLight(none, colour.red, colour.green, colour.blue, light.multi.value_or(0.0), light.u.value_or(0.0),
                    light.v.value_or(0.0), none);
        // A name key renames even the first light, which its section line could not.
        if (light.name)
            lightName.back().swap(*light.name);
        else if (m_lightCount > 1)
            lightName.back().swap(light.sectionName);
        if (light.comment)
            lightComment.back().swap(*light.comment);
        lightKept.back() = std::move(light.kept);
    }
    // Runs once after the whole batch, not once per light.
    LightCountChanged();
}

void LightList::AppendLight(const wxString& name, int red, int green, int blue, double multi, double u, double v,
                            const wxString& comment)
{
    static const wxString sun("Sun");
    // The first light appended to an empty list is named "Sun", whatever name was passed.
    lightName.push_back(m_lightCount == 0 ? sun : name);
    lightRed.push_back(red);
    lightGreen.push_back(green);
    lightBlue.push_back(blue);
    lightMulti.push_back(multi);
    lightU.push_back(u);
    lightV.push_back(v);
    lightComment.push_back(comment);
    lightKept.push_back(nullptr);
    // The new light's index is the count before the increment. For example, with 3 lights already
    // in the list, the new light becomes current light 3.
    m_currentLight = m_lightCount;
    ++m_lightCount;
}

void LightList::DeleteLight(int index)
{
    // An index out of range skips the erase, but the selection is still cleared and the window
    // still hears of it.
    if (IsLight(index))
    {
        EraseAt(lightName, index);
        EraseAt(lightRed, index);
        EraseAt(lightGreen, index);
        EraseAt(lightBlue, index);
        EraseAt(lightMulti, index);
        EraseAt(lightU, index);
        EraseAt(lightV, index);
        EraseAt(lightComment, index);
        EraseAt(lightKept, index);
        --m_lightCount;
    }
    m_selectedLight = -1;
    LightCountChanged();
}

void LightList::ClearLights()
{
    Release(lightName);
    Release(lightRed);
    Release(lightGreen);
    Release(lightBlue);
    Release(lightMulti);
    Release(lightU);
    Release(lightV);
    Release(lightComment);
    Release(lightKept);
    m_lightCount = 0;
    m_currentLight = -1;
    m_selectedLight = -1;
    m_placingLight = -1;
    LightCountChanged();
}

void LightList::SetColor(int red, int green, int blue)
{
    // When there is no current light, for example after ClearLights, the call changes nothing.
    if (!IsLight(m_currentLight))
        return;
    const auto i = static_cast<size_t>(m_currentLight);
    lightRed[i] = red;
    lightGreen[i] = green;
    lightBlue[i] = blue;
}

void LightList::SetMulti(double multi)
{
    if (IsLight(m_currentLight))
        lightMulti[static_cast<size_t>(m_currentLight)] = multi;
}

void LightList::SetU(double u)
{
    if (IsLight(m_currentLight))
        lightU[static_cast<size_t>(m_currentLight)] = u;
}

void LightList::SetV(double v)
{
    if (IsLight(m_currentLight))
        lightV[static_cast<size_t>(m_currentLight)] = v;
}

void LightList::SetLightName(const wxString& name)
{
    if (IsLight(m_currentLight))
        lightName[static_cast<size_t>(m_currentLight)] = name;
}

void LightList::SetLightComment(const wxString& comment)
{
    if (IsLight(m_currentLight))
        lightComment[static_cast<size_t>(m_currentLight)] = comment;
}

void LightList::SetLightKept(std::shared_ptr<const KeptLines> kept)
{
    // Besides the IsLight check, the index is also checked against lightKept's own size before the
    // write.
    if (IsLight(m_currentLight) && static_cast<size_t>(m_currentLight) < lightKept.size())
        lightKept[static_cast<size_t>(m_currentLight)] = std::move(kept);
}
