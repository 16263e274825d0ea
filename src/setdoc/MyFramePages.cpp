// The left column's page buttons, the Shift U / Shift V fields, the collection drop-down and the refresh the
// child windows ask for. The rules live in ShiftRules; this file moves values between the controls and the set.
#include <wx/bmpbuttn.h>
#include <wx/textctrl.h>

#include "settings/Settings.h"
#include "controls/MyCheckbox.h"
#include "controls/MyPopup.h"
#include "controls/MySlider.h"
#include "lights/MyBigFrame.h"
#include "platform/CNumbers.h"
#include "platform/Saturate.h"
#include "plates/MyPlateCanvas.h"
#include "skin/MainWindowIds.h"
#include "setdoc/MyFrame.h"
#include "setdoc/ShiftRules.h"

void MyFrame::OnSelectMap(wxCommandEvent& event)
{
    const int page = PageOfButton(event.GetId());
    if (page < 0)
        return;
    if (m_applyToLightBox->m_state == 1)
    {
        m_savedSunU = m_sunU;
        m_savedSunV = m_sunV;
        m_applyToLightBox->Refresh();
    }
    m_applyAllMapsBox->Refresh();

    if (page == MAP_ICON)
        m_iconShowsPreview = PreviewFlagAfterIconButton(m_currentMap, m_iconShowsPreview, m_header.previewPresent);
    m_currentMap = page;
    if (page == MAP_PLATES && m_plateCanvas->m_plateCount > 0)
    {
        m_plateCanvas->UpdateVirtualSize();
        m_plateCanvas->LayoutPlateControls();
        // The paint that follows clears the list; drawing happens only there.
        m_plateCanvas->Refresh();
        m_plateCanvas->HideEditControls();
    }
    RefreshPanel();
}

double MyFrame::ApplyShiftText(double MapSlot::*axis, MySlider* slider, float savedSun, float& sun,
                               const wxString& text)
{
    ShiftEdit edit;
    edit.page = m_currentMap;
    edit.text = text;
    edit.applyToAllMaps = m_applyAllMapsBox->m_state == 1;
    edit.altDrag = slider->m_altDrag == 1;
    edit.applyToLight = m_applyToLightBox->m_state == 1;
    edit.savedSun = savedSun;
    const ShiftOutcome outcome = ApplyShiftRule(edit);

    const double shift = outcome.shift;
    MapSlot* const maps[] = {&m_background, &m_environment, &m_reflection};
    for (size_t i = 0; i < outcome.maps.size(); ++i)
        if (outcome.maps[i])
            maps[i]->*axis = shift;
    if (outcome.moveSun)
    {
        sun = outcome.sun;
        // With events: the sun fields' handlers store the six decimals shown back into the sun.
        m_sunUText->SetValue(FormatCFixed(m_sunU, 6));
        m_sunVText->SetValue(FormatCFixed(m_sunV, 6));
    }
    slider->m_value = outcome.shift;
    slider->Refresh();
    return outcome.shift;
}

void MyFrame::OnShiftUText(wxCommandEvent& event)
{
    const double x = ApplyShiftText(&MapSlot::u, m_sliderU, m_savedSunU, m_sunU, event.GetString());
    m_bigPreview->m_shiftU = SaturateToFloat(x);
    m_bigPreview->m_sunU = m_sunU;
    m_bigPreview->Refresh();
}

void MyFrame::OnShiftVText(wxCommandEvent& event)
{
    const double x = ApplyShiftText(&MapSlot::v, m_sliderV, m_savedSunV, m_sunV, event.GetString());
    m_bigPreview->m_shiftV = SaturateToFloat(x);
    m_bigPreview->m_sunV = m_sunV;
    m_bigPreview->Refresh();
}

void MyFrame::OnPanelChanged(wxCommandEvent& /*event*/)
{
    RefreshPanel();
}

void MyFrame::OnSelectCollection(wxCommandEvent& /*event*/)
{
    // The next browser's drop-down then names the collection it lists.
    ChooseCollection(m_collectionPopup->m_selection);
}
