// The editing panel's handlers: each writes what its control shows straight into the set in memory and brings
// its linked slider and the previews into step. The rules live in PanelRules; this file only moves values
// between the controls and the set.
#include <cmath>

#include <wx/datetime.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "controls/ApplyButton.h"
#include "controls/MyCheckbox.h"
#include "controls/MyPopup.h"
#include "controls/MySlider.h"
#include "lights/MyBigFrame.h"
#include "platform/CNumbers.h"
#include "platform/Saturate.h"
#include "skin/MainWindowIds.h"
#include "setdoc/MyFrame.h"
#include "setdoc/PanelRules.h"

namespace {

void MoveSlider(MySlider* slider, double value)
{
    slider->m_value = value;
    slider->Refresh();
}

// A slider's value as its linked field shows it, with six decimals, and the number the set then stores: the one
// the field shows, which the file writes and reads back.
wxString SliderText(double value)
{
    return FormatCFixed(value, 6);
}

double SliderStored(double value)
{
    return ParseCDouble(SliderText(value));
}

CalendarTime SystemClock()
{
    const wxDateTime::Tm now = wxDateTime::UNow().GetTm(wxDateTime::Local);
    CalendarTime time;
    time.year = now.year;
    time.month = static_cast<int>(now.mon) + 1;
    time.day = now.mday;
    time.hour = now.hour;
    time.minute = now.min;
    time.second = now.sec;
    return time;
}

}  // namespace

void StoreFieldText(wxString& target, const wxCommandEvent& event)
{
    const auto* field = dynamic_cast<wxTextCtrl*>(event.GetEventObject());
    const wxString& shown = event.GetString();
    // Left alone when kept: a comment of megabytes would be copied at every event of its field.
    const size_t limit = field ? FieldShownLimit(field->GetId()) : SIZE_MAX;
    if (!KeepsStoredText(target, shown, field && field->IsModified(), limit))
        target = shown;
}

MapSlot* MyFrame::CurrentMap()
{
    return CurrentMapOf(m_currentMap, m_background, m_environment, m_reflection);
}

// ---------------------------------------------------------------------------------------------------------------
// Text fields

void MyFrame::OnFileNameText(wxCommandEvent& event)
{
    if (m_currentMap == MAP_ICON)
        StoreFieldText(m_header.icoFile, event);
    else if (MapSlot* map = CurrentMap())
        StoreFieldText(map->file, event);
    // On every page, the plates page included: an emptied name means the image is gone, and only a load sets
    // a flag again.
    if (m_header.icoFile.empty())
    {
        m_header.iconPresent = 0;
        m_header.iconKept = 0;
    }
    for (MapSlot* map : {&m_background, &m_environment, &m_reflection})
        if (map->file.empty())
        {
            map->present = 0;
            map->kept = 0;
        }
}

void MyFrame::OnCommentText(wxCommandEvent& event)
{
    if (m_currentMap == MAP_ICON)
        StoreFieldText(m_header.comment, event);
    else if (MapSlot* map = CurrentMap())
        StoreFieldText(map->comment, event);
}

void MyFrame::OnAuthorText(wxCommandEvent& event)
{
    if (ActsOnPage(FieldPageRule(ID_AUTHOR_TEXT), m_currentMap))
        StoreFieldText(m_header.author, event);
}

void MyFrame::OnLocationText(wxCommandEvent& event)
{
    if (ActsOnPage(FieldPageRule(ID_LOCATION_TEXT), m_currentMap))
        StoreFieldText(m_header.location, event);
}

void MyFrame::OnLinkText(wxCommandEvent& event)
{
    StoreFieldText(m_header.link, event);
}

void MyFrame::OnObjectText(wxCommandEvent& event)
{
    if (MapSlot* map = CurrentMap())
        StoreFieldText(map->objectFile, event);
}

void MyFrame::OnMapHeightText(wxCommandEvent& event)
{
    MapSlot* map = CurrentMap();
    const std::optional<double> x = ReadFieldNumber(event.GetString());
    if (map && x)
        map->height = SaturateToInt(SaturateToFloat(*x));
}

void MyFrame::OnSunUText(wxCommandEvent& event)
{
    if (const std::optional<double> x = ReadFieldNumber(event.GetString()))
        m_sunU = SaturateToFloat(*x);
}

void MyFrame::OnSunVText(wxCommandEvent& event)
{
    if (const std::optional<double> x = ReadFieldNumber(event.GetString()))
        m_sunV = SaturateToFloat(*x);
}

void MyFrame::OnSunMultiText(wxCommandEvent& event)
{
    if (const std::optional<double> x = ReadFieldNumber(event.GetString()))
        m_sunMulti = SaturateToFloat(*x);
}

void MyFrame::OnLatText(wxCommandEvent& event)
{
    StoreLocationText(ID_LAT_TEXT, event.GetString());
}

void MyFrame::OnLonText(wxCommandEvent& event)
{
    StoreLocationText(ID_LON_TEXT, event.GetString());
}

void MyFrame::OnNorthText(wxCommandEvent& event)
{
    const std::optional<double> x = SetFieldNumber(event.GetString());
    if (!x)
    {
        MoveSlider(m_sliderNorth, m_header.north);
        return;
    }
    m_header.north = *x;
    MoveSlider(m_sliderNorth, *x);
    m_bigPreview->m_northOffset = *x / 180.0;
    m_bigPreview->Refresh();
}

void MyFrame::OnGeoHeightText(wxCommandEvent& event)
{
    if (!ActsOnPage(FieldPageRule(ID_GEO_HEIGHT_TEXT), m_currentMap))
        return;
    const std::optional<double> x = SetFieldNumber(event.GetString());
    if (x)
        m_header.height = *x;
    MoveSlider(m_sliderHeight, m_header.height);
}

wxString MyFrame::SettleNumberField(int fieldId)
{
    auto* field = dynamic_cast<wxTextCtrl*>(FindWindow(fieldId));
    if (!field || !field->IsModified())
        return {};
    const wxString text = field->GetValue();
    field->DiscardEdits();
    if (const std::optional<double> x = SetFieldNumber(text))
    {
        double whole = 0.0;
        // Without an event: the set holds the number already.
        if (!ParseWholeNumber(text, whole))
            field->ChangeValue(FormatCNumber(*x));
        return {};
    }
    // With an event, so that the value goes back wherever the typing sent it, sliders and previews too.
    if (fieldId == m_numberFieldBeforeId)
    {
        field->SetValue(m_numberFieldBefore);
        field->DiscardEdits();
    }
    return NumberFieldRefusal(fieldId, text);
}

void MyFrame::BindNumberFields()
{
    for (const int id : SetNumberFieldIds())
        if (wxWindow* field = FindWindow(id))
        {
            field->Bind(wxEVT_SET_FOCUS, [this, id, field](wxFocusEvent& event) {
                event.Skip();
                m_numberFieldBeforeId = id;
                m_numberFieldBefore = static_cast<wxTextCtrl*>(field)->GetValue();
            });
            SettleOnLeaving(*field, id, &MyFrame::SettleNumberField);
        }
}

namespace {

// A value read from a file may be longer than the field's two or four digits, which is all it has room for: the
// tooltip then shows it whole.
void TipLongDateTime(wxTextCtrl& field, int fieldId)
{
    const wxString text = field.GetValue();
    if (text.length() > DateTimeText(fieldId, 0).length())
        field.SetToolTip(text);
    else
        field.UnsetToolTip();
}

}  // namespace

void MyFrame::OnDateTimeText(wxCommandEvent& event)
{
    const int id = event.GetId();
    int SetHeader::*target = DateTimeTarget(id);
    if (!target)
        return;
    const DateTimeOutcome outcome = DateTimeRule(id, event.GetString(), m_header.*target);
    if (outcome.value)
        m_header.*target = *outcome.value;
    auto* field = dynamic_cast<wxTextCtrl*>(FindWindow(id));
    if (field)
        TipLongDateTime(*field, id);
    if (!outcome.cut)
        return;
    // With an event, so this handler runs once more on the text the field keeps.
    if (field)
        field->SetValue(outcome.keptText);
    if (outcome.nextField == 0)
        return;
    auto* next = dynamic_cast<wxTextCtrl*>(FindWindow(outcome.nextField));
    if (!next)
        return;
    next->SetFocus();
    next->SelectAll();
    // Without an event: the next field's value stays until the user types on there.
    next->ChangeValue(outcome.carried);
    next->SetInsertionPointEnd();
}

void MyFrame::ShowStoredDateTime(int fieldId)
{
    int SetHeader::*target = DateTimeTarget(fieldId);
    auto* field = dynamic_cast<wxTextCtrl*>(FindWindow(fieldId));
    if (!target || !field)
        return;
    const wxString stored = DateTimeText(fieldId, m_header.*target);
    // Without an event: the set already holds the value, and a character carried in from the field before is
    // not one the user typed here.
    if (field->GetValue() != stored)
        field->ChangeValue(stored);
    TipLongDateTime(*field, fieldId);
}

void MyFrame::BindDateTimeFields()
{
    for (const int id : DateTimeFieldIds())
        if (wxWindow* field = FindWindow(id))
            field->Bind(wxEVT_KILL_FOCUS, [this, id](wxFocusEvent& event) {
                event.Skip();
                ShowStoredDateTime(id);
            });
}

// ---------------------------------------------------------------------------------------------------------------
// Multiply and gamma

void MyFrame::ApplyToneEdit(double MapSlot::*member, MySlider* slider, const wxString& text)
{
    const std::optional<double> x = SetFieldNumber(text);
    if (!x)
    {
        // Nothing is stored; the slider keeps showing what the page's map holds.
        if (m_currentMap == MAP_ENVIRONMENT)
            MoveSlider(slider, m_environment.*member);
        else if (m_currentMap == MAP_REFLECTION)
            MoveSlider(slider, m_reflection.*member);
        return;
    }
    const double value = *x;
    const ToneEditPlan plan = PlanToneEdit(m_currentMap, slider->m_altDown == 1, m_envFloatLoaded == 1,
                                           m_refFloatLoaded == 1);
    if (plan.storeEnvironment)
        m_environment.*member = value;
    if (plan.storeReflection)
        m_reflection.*member = value;
    if (plan.renderEnvironment)
    {
        UpdateFloatPreview(m_environment.gamma, m_environment.multiply, MAP_ENVIRONMENT);
        m_environmentDisplay = wxBitmap(m_previewImage);
        m_previewImage.Destroy();
    }
    if (plan.renderReflection)
    {
        UpdateFloatPreview(m_reflection.gamma, m_reflection.multiply, MAP_REFLECTION);
        m_reflectionDisplay = wxBitmap(m_previewImage);
        m_previewImage.Destroy();
    }
    if (plan.bigPreviewShows != MAP_ICON)
    {
        m_bigPreview->SetBitmapLabel(plan.bigPreviewShows == MAP_ENVIRONMENT ? m_environmentDisplay
                                                                             : m_reflectionDisplay);
        m_bigPreview->Refresh();
    }
    MoveSlider(slider, *x);
}

void MyFrame::OnMultiplyText(wxCommandEvent& event)
{
    ApplyToneEdit(&MapSlot::multiply, m_sliderMulti, event.GetString());
}

void MyFrame::OnGammaText(wxCommandEvent& event)
{
    ApplyToneEdit(&MapSlot::gamma, m_sliderGamma, event.GetString());
}

// ---------------------------------------------------------------------------------------------------------------
// Drop-down, sliders, check box and the time button

void MyFrame::OnProjectionSelected(wxCommandEvent& /*event*/)
{
    const int code = m_projectionPopup->m_selection + 1;
    if (MapSlot* map = CurrentMap())
        map->projection = code;
    const bool object = code == PROJECTION_OBJECT;
    m_objectLabel->Show(object);
    m_objectText->Show(object);
    m_loadObjectButton->Show(object);
    m_objectMapButton->Show(object);
}

void MyFrame::OnSliderU(wxCommandEvent& /*event*/)
{
    const double f = SliderStored(m_sliderU->m_value);
    if (MapSlot* map = CurrentMap())
        map->u = f;
    if (m_sliderU->m_altDown == 1)
        for (MapSlot* map : {&m_background, &m_environment, &m_reflection})
            map->u = f;
    m_shiftUText->SetValue(SliderText(f));
}

void MyFrame::OnSliderV(wxCommandEvent& /*event*/)
{
    const double f = SliderStored(m_sliderV->m_value);
    m_shiftVText->SetValue(SliderText(f));
    if (MapSlot* map = CurrentMap())
        map->v = f;
    if (m_sliderV->m_altDown == 1)
        for (MapSlot* map : {&m_background, &m_environment, &m_reflection})
            map->v = f;
    m_bigPreview->m_shiftV = SaturateToFloat(f);
    m_bigPreview->Refresh();
}

void MyFrame::SliderToneStep(double MapSlot::*member, MySlider* slider, wxTextCtrl* field)
{
    const double f = SliderStored(slider->m_value);
    field->SetValue(SliderText(f));
    const ToneEditPlan plan = PlanToneEdit(m_currentMap, slider->m_altDown == 1, false, false);
    if (plan.storeEnvironment)
        m_environment.*member = f;
    if (plan.storeReflection)
        m_reflection.*member = f;
}

void MyFrame::OnSliderMulti(wxCommandEvent& /*event*/)
{
    SliderToneStep(&MapSlot::multiply, m_sliderMulti, m_multiplyText);
}

void MyFrame::OnSliderGamma(wxCommandEvent& /*event*/)
{
    SliderToneStep(&MapSlot::gamma, m_sliderGamma, m_gammaText);
}

void MyFrame::OnSliderLat(wxCommandEvent& /*event*/)
{
    const double v = m_sliderLat->m_value;
    m_latText->SetValue(FormatCShortest(v));
    m_header.geoLat = v;
}

void MyFrame::OnSliderLong(wxCommandEvent& /*event*/)
{
    const double v = m_sliderLon->m_value;
    m_lonText->SetValue(FormatCShortest(v));
    m_header.geoLong = v;
}

void MyFrame::OnSliderNorth(wxCommandEvent& /*event*/)
{
    const double v = m_sliderNorth->m_value;
    const double f = SliderStored(v);
    m_northText->SetValue(SliderText(v));
    m_bigPreview->m_northOffset = v / 180.0;
    m_bigPreview->Refresh();
    m_header.north = f;
}

void MyFrame::OnSliderHeight(wxCommandEvent& /*event*/)
{
    const double f = SliderStored(m_sliderHeight->m_value);
    m_geoHeightText->SetValue(SliderText(f));
    m_header.height = f;
}

void MyFrame::OnApplyAllMaps(wxCommandEvent& /*event*/)
{
    m_applyAllMapsBox->m_state = m_applyAllMapsBox->m_state == 0 ? 1 : 0;
    m_applyAllMapsBox->Refresh();
}

void MyFrame::OnNow(wxCommandEvent& /*event*/)
{
    const CalendarTime now = m_nowClock ? m_nowClock() : SystemClock();
    m_header.year = now.year;
    m_header.month = now.month;
    m_header.day = now.day;
    m_header.hour = now.hour;
    m_header.minute = now.minute;
    m_header.second = now.second;
    const std::array<wxString, 6> texts = DateTimeTexts(now);
    wxTextCtrl* const fields[] = {m_yearText, m_monthText, m_dayText, m_hourText, m_minuteText, m_secondText};
    // With events: the date and time handler stores each value, within its limits.
    for (size_t i = 0; i < texts.size(); ++i)
        fields[i]->SetValue(texts[i]);
}
