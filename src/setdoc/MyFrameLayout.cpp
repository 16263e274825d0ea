// The main window follows its size: the right-hand column keeps to the right edge and both lists take the
// height there is. The minimum size is the window's own (set when it is built), so this handler never resizes
// the frame itself and cannot fight the window manager over it.
#include <wx/bmpbuttn.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "controls/ApplyButton.h"
#include "controls/ApplySwitchButton.h"
#include "controls/MyHistoFrame.h"
#include "lights/MyLightCanvas.h"
#include "plates/MyPlateCanvas.h"
#include "setdoc/MainWindowLayout.h"
#include "setdoc/MyFrame.h"

namespace {

void MoveTo(wxWindow* window, const LayoutPoint& place)
{
    window->Move(place.x, place.y);
}

void Place(wxWindow* window, const LayoutRect& rect)
{
    window->Move(rect.x, rect.y);
    window->SetSize(rect.width, rect.height);
    window->Refresh();
}

}  // namespace

void MyFrame::OnSize(wxSizeEvent& /*event*/)
{
    // Size events can come while the frame is still being built.
    if (!m_colourBar || !m_lightCanvas || !m_plateCanvas || !m_histogram || !m_sunOnOffSwitch || !m_sunPlaceSwitch)
        return;
    // By the client area: the window's size holds the menu bar and, on a desktop, the frame, and lists laid out
    // by it reached below the window's bottom.
    const wxSize client = GetClientSize();
    const MainWindowLayout layout = LayoutMainWindow(client.x, client.y);

    MoveTo(m_infoTitle, layout.infoTitle);
    wxStaticText* const labels[] = {m_sizeXLabel, m_sizeYLabel, m_highLabel, m_lowLabel, m_midLabel, m_colourLabel};
    for (size_t i = 0; i < layout.infoLabels.size(); ++i)
        MoveTo(labels[i], layout.infoLabels[i]);
    wxStaticText* const values[] = {m_sizeXValue, m_sizeYValue, m_highValue, m_lowValue, m_midValue};
    for (size_t i = 0; i < layout.infoValues.size(); ++i)
        MoveTo(values[i], layout.infoValues[i]);
    MoveTo(m_colourBar, layout.colourBar);
    MoveTo(m_lightTitle, layout.lightTitle);
    MoveTo(m_generateLightsButton, layout.generateLights);
    MoveTo(m_sunMultiText, layout.sunIntensity);

    // Each list puts its editors back on the selected row at its next paint.
    m_lightCanvas->m_relayoutEditors = 1;
    Place(m_lightCanvas, layout.lightList);
    MoveTo(m_sunOnOffSwitch, layout.sunSwitch);
    MoveTo(m_sunPlaceSwitch, layout.placeSwitch);
    m_plateCanvas->m_relayoutPending = 1;
    Place(m_plateCanvas, layout.plateList);
    Place(m_histogram, layout.histogram);

    RefreshPanel();
    Refresh();
}
