/*
 * Recomputes the level histogram of the page being shown and hands its bins and largest count to
 * the histogram control: the background page counts its displayed picture's bytes, the environment
 * and reflection pages count their float maps under their own gamma and multiply.
 */
#include <wx/image.h>

#include "controls/MyHistoFrame.h"
#include "imaging/Histogram.h"
#include "setdoc/MyFrame.h"

void MyFrame::UpdateHistogram()
{
    if (!m_histogram)
        return;
    LevelHistogram histogram;
    switch (m_currentMap)
    {
    case MAP_BACKGROUND:
        // The background page's own picture, as the big preview shows it.
        if (m_background.present == 1 && m_backgroundDisplay.IsOk())
        {
            const wxImage picture = m_backgroundDisplay.ConvertToImage();
            histogram = ByteMapLevels(picture.GetData(), picture.GetWidth(), picture.GetHeight());
        }
        break;
    case MAP_ENVIRONMENT:
        if (m_environment.present == 1)
            histogram = FloatMapLevels(m_envFloatImage.get(), m_environment.gamma, m_environment.multiply, false);
        break;
    case MAP_REFLECTION:
        if (m_reflection.present == 1)
            histogram = FloatMapLevels(m_refFloatImage.get(), m_reflection.gamma, m_reflection.multiply, true);
        break;
    default:
        break;
    }
    // On any other page, or when the map has no picture, the default-constructed histogram
    // replaces the one shown before.
    m_histogram->m_levelBins = histogram.bins;
    m_histogram->m_maxCount = histogram.maxCount;
    m_histogram->Refresh();
}
