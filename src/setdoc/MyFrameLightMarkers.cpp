/*
 * Brings the panorama preview's light dots into step with the light list, once both windows exist.
 */
#include "lights/MyBigFrame.h"
#include "lights/MyLightCanvas.h"
#include "setdoc/MyFrame.h"

void MyFrame::SyncLightMarkers()
{
    if (m_lightCanvas && m_bigPreview)
        ::SyncLightMarkers(*m_lightCanvas, *m_bigPreview);
}
