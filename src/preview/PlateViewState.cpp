#include "preview/PlateViewState.h"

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
    m_plateWidth = 0.0;
    m_plateHeight = 0.0;
    if (m_textures[0] != 0)
        m_texturesToDelete.push_back(m_textures[0]);
    // The name is gone once the queue is drained: a later bind must not revive it as an empty texture.
    m_textures[0] = 0;
    m_hasBackground = 0;
}
