/*
 * Keeps the plate view's parallel per-plate arrays, texture slots and pending uploads in step.
 * Entries are added only by AddDefaultPlates and removed by RemovePlate or ClearForEmptySet, which
 * change every array together and keep m_textures at least one slot longer than the entries, since
 * slot i + 1 belongs to entry i. Texture names are never deleted here: they are queued in
 * m_texturesToDelete, or returned by FreeSlotsOfPendingTexels, for code that holds the OpenGL
 * context. PhotosToRead compares each entry's texel side with the side its current on-screen size
 * needs.
 */
#include "preview/PlateViewState.h"

#include <algorithm>
#include <unordered_map>

#include "platform/VectorEdit.h"
#include "preview/PlateViewMath.h"

namespace {

double Clamp01(double value)
{
    return std::min(1.0, std::max(0.0, value));
}

}  // namespace

int PlateViewState::SlotsHolding(unsigned int name) const
{
    // Slot 0, the background's, is counted too, so a name the background also holds is never taken
    // as a last holder.
    return static_cast<int>(std::count(m_textures.begin(), m_textures.end(), name));
}

std::vector<unsigned int> PlateViewState::FreeSlotsOfPendingTexels()
{
    std::unordered_map<unsigned int, int> holders;
    // Holders are counted over every slot first. If slots 1 to 3 share name 7 and all three wait
    // for texels, 7 is freed once; if slot 3's entry has nothing waiting, the count stops at 1 and
    // 7 stays.
    for (const unsigned int name : m_textures)
        if (name != 0)
            ++holders[name];
    std::vector<unsigned int> freed;
    // Slot s pairs with entry s - 1; the bound keeps both indices inside their lists.
    const size_t count = std::min(m_pendingPlateTexels.size() + 1, m_textures.size());
    for (size_t slot = 1; slot < count; ++slot)
    {
        unsigned int& name = m_textures[slot];
        if (!m_pendingPlateTexels[slot - 1] || name == 0)
            continue;
        if (--holders[name] == 0)
            freed.push_back(name);
        name = 0;
    }
    return freed;
}

void PlateViewState::ClearForEmptySet()
{
    m_moveMode = 0;
    m_zoom = 1.0f;
    m_activePlate = -1;
    glPlateRoll.clear();
    glPlateU.clear();
    glPlateV.clear();
    glPlateMulti.clear();
    glPlateGamma.clear();
    glPlateHfov.clear();
    glPlateAspect.clear();
    glPlateTextured.clear();
    m_pendingPlateTexels.clear();
    m_platePhotos.clear();
    m_plateTexelSides.clear();
    m_plateWidth = 0.0;
    m_plateHeight = 0.0;
    // Every name is gone once the queue is drained: a later bind must not revive one as an empty texture. The
    // plates' textures go with the background's, or each open of a set would leak the last set's.
    for (unsigned int& texture : m_textures)
        if (texture != 0)
        {
            // A name that several slots hold is queued only once.
            if (std::find(m_texturesToDelete.begin(), m_texturesToDelete.end(), texture) == m_texturesToDelete.end())
                m_texturesToDelete.push_back(texture);
            texture = 0;
        }
    m_hasBackground = 0;
    m_backgroundPending = false;
    m_pendingBackground.clear();
}

void PlateViewState::EnsureTextureSlots()
{
    // Slots only grow, so the 102 made at construction stay however few entries there are.
    if (m_textures.size() < glPlateU.size() + 1)
        m_textures.resize(glPlateU.size() + 1, 0u);
}

void PlateViewState::AddDefaultPlate()
{
    AddDefaultPlates(1);
}

void PlateViewState::AddDefaultPlates(int count)
{
    if (count < 1)
        return;
    // Every array grows by the same count, so all stay of equal length.
    const size_t total = glPlateU.size() + static_cast<size_t>(count);
    glPlateRoll.resize(total, 0.0);
    glPlateU.resize(total, 0.0);
    glPlateV.resize(total, 0.0);
    glPlateHfov.resize(total, 0.0);
    glPlateMulti.resize(total, 1.0);
    glPlateGamma.resize(total, 1.0);
    glPlateTextured.resize(total, 0);
    glPlateAspect.resize(total, 0.5);
    m_pendingPlateTexels.resize(total);
    m_platePhotos.resize(total);
    m_plateTexelSides.resize(total, 0);
    EnsureTextureSlots();
    m_plateWidth = 100.0;
    m_plateHeight = 100.0;
    ViewChanged();
}

void PlateViewState::SetPlatePhoto(int index, const wxString& path)
{
    if (!IsEntry(index))
        return;
    const auto i = static_cast<size_t>(index);
    // The photo and side lists are first brought to the entry count. Side 0 makes PhotosToRead
    // pick the entry up at the next render.
    m_platePhotos.resize(glPlateU.size());
    m_plateTexelSides.resize(glPlateU.size(), 0);
    m_platePhotos[i] = path;
    m_plateTexelSides[i] = 0;
}

std::vector<std::pair<int, int>> PlateViewState::PhotosToRead() const
{
    std::vector<std::pair<int, int>> wanted;
    const size_t count = std::min({m_platePhotos.size(), m_plateTexelSides.size(), glPlateU.size()});
    for (size_t i = 0; i < count; ++i)
    {
        const int held = m_plateTexelSides[i];
        // Skipped: no photograph, one that failed to load (-1), and texels already at the 512 cap.
        if (m_platePhotos[i].empty() || held < 0 || held >= kPlateTextureSide)
            continue;
        const int side = ShownPlateTextureSide(glPlateHfov[i], glPlateAspect[i], m_canvasWidth, m_canvasHeight,
                                               m_zoom);
        // Side 0 always asks, since the shown side is at least 16; held 256 asks again once
        // zooming in makes the shown side 512.
        if (side > held)
            wanted.emplace_back(static_cast<int>(i), side);
    }
    return wanted;
}

void PlateViewState::RemovePlate(int index)
{
    if (!IsEntry(index))
        return;
    EraseAt(glPlateRoll, index);
    EraseAt(glPlateU, index);
    EraseAt(glPlateV, index);
    EraseAt(glPlateHfov, index);
    EraseAt(glPlateMulti, index);
    EraseAt(glPlateGamma, index);
    EraseAt(glPlateTextured, index);
    EraseAt(glPlateAspect, index);
    // The three per-photo lists are erased only where they reach the index.
    if (index < static_cast<int>(m_pendingPlateTexels.size()))
        EraseAt(m_pendingPlateTexels, index);
    if (index < static_cast<int>(m_platePhotos.size()))
        EraseAt(m_platePhotos, index);
    if (index < static_cast<int>(m_plateTexelSides.size()))
        EraseAt(m_plateTexelSides, index);
    const auto slot = static_cast<size_t>(index) + 1;
    if (slot < m_textures.size())
    {
        // A name is queued only if this slot is its last holder. Erasing the slot moves later
        // entries' names down with their entries, and EnsureTextureSlots then restores the minimum
        // slot count.
        if (m_textures[slot] != 0 && SlotsHolding(m_textures[slot]) == 1)
            m_texturesToDelete.push_back(m_textures[slot]);
        m_textures.erase(m_textures.begin() + static_cast<std::ptrdiff_t>(slot));
    }
    EnsureTextureSlots();
    if (m_activePlate == index)
        m_activePlate = -1;
    else if (m_activePlate > index)
        --m_activePlate;
    ViewChanged();
}

void PlateViewState::SetPlateU(int index, double value)
{
    // The single setters do not call ViewChanged, so they do not repaint by themselves.
    if (IsEntry(index))
        glPlateU[static_cast<size_t>(index)] = value;
}

void PlateViewState::SetPlateV(int index, double value)
{
    if (IsEntry(index))
        glPlateV[static_cast<size_t>(index)] = value;
}

void PlateViewState::SetPlateRoll(int index, double value)
{
    if (IsEntry(index))
        glPlateRoll[static_cast<size_t>(index)] = value;
}

void PlateViewState::SetPlateHfov(int index, double value)
{
    if (IsEntry(index))
        glPlateHfov[static_cast<size_t>(index)] = value;
}

void PlateViewState::SetPlateMulti(int index, double value)
{
    if (IsEntry(index))
        glPlateMulti[static_cast<size_t>(index)] = value;
}

void PlateViewState::SetPlateGamma(int index, double value)
{
    if (IsEntry(index))
        glPlateGamma[static_cast<size_t>(index)] = value;
}

void PlateViewState::SetPlateWidth(int index, int width)
{
    // The width is stored even for an index outside the entries. Width 400 then height 300 gives
    // 0.75, but after AddDefaultPlates the width alone gives 100 / 400 = 0.25 until the height
    // arrives.
    m_plateWidth = width;
    if (m_plateHeight != 0.0 && width != 0 && IsEntry(index))
        glPlateAspect[static_cast<size_t>(index)] = m_plateHeight / m_plateWidth;
}

void PlateViewState::SetPlateHeight(int index, int height)
{
    m_plateHeight = height;
    // Unlike the width, a height of 0 is applied and gives aspect 0.
    if (m_plateWidth != 0.0 && IsEntry(index))
        glPlateAspect[static_cast<size_t>(index)] = m_plateHeight / m_plateWidth;
}

void PlateViewState::SetPlate(int index, double u, double v, double roll, double hfov, double multi, double gamma,
                              double aspect)
{
    if (!IsEntry(index))
        return;
    const auto i = static_cast<size_t>(index);
    glPlateU[i] = u;
    glPlateV[i] = v;
    glPlateRoll[i] = roll;
    glPlateHfov[i] = hfov;
    glPlateMulti[i] = multi;
    glPlateGamma[i] = gamma;
    glPlateAspect[i] = aspect;
}

bool PlateViewState::GrabActive(int x, int y)
{
    if (!HasCanvasArea() || !IsEntry(m_activePlate))
        return false;
    const auto i = static_cast<size_t>(m_activePlate);
    // The offset keeps the plate from jumping to the cursor. On a canvas 800 wide, a press at x
    // 500 on u 0.5 gives 0.125, and a move to x 600 then sets u to 0.625.
    m_grabU = static_cast<double>(x) / m_canvasWidth - glPlateU[i];
    m_grabV = static_cast<double>(y) / m_canvasHeight - glPlateV[i];
    return true;
}

bool PlateViewState::MoveActive(int x, int y)
{
    if (!HasCanvasArea() || !IsEntry(m_activePlate))
        return false;
    const auto i = static_cast<size_t>(m_activePlate);
    glPlateU[i] = Clamp01(static_cast<double>(x) / m_canvasWidth - m_grabU);
    glPlateV[i] = Clamp01(static_cast<double>(y) / m_canvasHeight - m_grabV);
    ViewChanged();
    return true;
}

bool PlateViewState::BeginTurn(int x, int y, bool alt)
{
    if (!HasCanvasArea() || !IsEntry(m_activePlate))
        return false;
    const auto i = static_cast<size_t>(m_activePlate);
    m_dragStartX = x;
    m_dragStartY = y;
    // With alt Turn builds on the roll, otherwise on the field of view.
    m_dragStartValue = alt ? glPlateRoll[i] : glPlateHfov[i];
    return true;
}

bool PlateViewState::Turn(int x, bool alt)
{
    if (!HasCanvasArea() || !IsEntry(m_activePlate))
        return false;
    const auto i = static_cast<size_t>(m_activePlate);
    // Only the horizontal distance from the press counts. From hfov 60, 30 pixels right give 90;
    // with alt, from roll 10, they give 25.
    const double d = x - m_dragStartX;
    if (alt)
        glPlateRoll[i] = m_dragStartValue + 0.5 * d;
    else
        glPlateHfov[i] = m_dragStartValue + d;
    ViewChanged();
    return true;
}
