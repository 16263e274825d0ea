// The set's location from the world map or from degrees, kml placemarks and a photograph's GPS position.
#include <wx/textctrl.h>

#include "controls/MySlider.h"
#include "geo/GeoCore.h"
#include "geo/MyDegreeDiag.h"
#include "geo/MyWorldDialog.h"
#include "imaging/SharedFloatImage.h"
#include "platform/Paths.h"
#include "platform/Saturate.h"
#include "setdoc/MyFrame.h"
#include "setdoc/PanelRules.h"
#include "skin/MainWindowIds.h"
#include "skin/Skin.h"

namespace {

// One of the two location fields with what it edits.
struct GeoField
{
    wxTextCtrl* field = nullptr;
    MySlider* slider = nullptr;
    double* value = nullptr;    // in the set header
    double* settled = nullptr;  // what a refused text falls back to
    bool latitude = true;
};

GeoField GeoFieldOf(MyFrame& frame, int fieldId)
{
    if (fieldId == ID_LAT_TEXT)
        return {frame.m_latText, frame.m_sliderLat, &frame.m_header.geoLat, &frame.m_geoLatSettled, true};
    return {frame.m_lonText, frame.m_sliderLon, &frame.m_header.geoLong, &frame.m_geoLongSettled, false};
}

// `typed`: the field's text, which the refusal quotes.
wxString CoordinateProblem(const GeoField& field, double value, const wxString& typed = wxString())
{
    return field.latitude ? LatitudeProblem(value, typed) : LongitudeProblem(value, typed);
}

void ShowOnSlider(const GeoField& field)
{
    field.slider->m_value = *field.value;
    field.slider->Refresh();
}

}  // namespace

void MyFrame::StoreLocationText(int fieldId, const wxString& text)
{
    const GeoField geo = GeoFieldOf(*this, fieldId);
    if (!geo.field || !geo.slider)
        return;
    if (ActsOnPage(FieldPageRule(fieldId), m_currentMap))
    {
        // Each keystroke comes here: "9" of "95" is a latitude and is stored, "95" is none and waits.
        if (const std::optional<double> x = ReadLocationNumber(text); x && CoordinateProblem(geo, *x).empty())
            *geo.value = *x;
        ShowOnSlider(geo);
    }
    if (!geo.field->IsModified())
        *geo.settled = *geo.value;
}

wxString MyFrame::SettleLocationField(int fieldId)
{
    const GeoField geo = GeoFieldOf(*this, fieldId);
    if (!geo.field || !geo.slider || !geo.field->IsModified())
        return {};
    const wxString text = geo.field->GetValue();
    const std::optional<double> x = ReadLocationNumber(text);
    wxString problem = x ? CoordinateProblem(geo, *x, text)
                         : LocationTextProblem(geo.latitude ? "latitude" : "longitude", text);
    if (x && problem.empty())
    {
        *geo.value = *x;
        *geo.settled = *x;
        geo.field->DiscardEdits();
        ShowOnSlider(geo);
        return {};
    }
    // An emptied field only shows the value again; there is nothing to refuse.
    if (wxString(text).Trim(true).Trim(false).empty())
        problem.clear();
    *geo.value = *geo.settled;
    // Without an event, and no longer edited.
    geo.field->ChangeValue(FormatCShortest(*geo.settled));
    ShowOnSlider(geo);
    return problem;
}

bool MyFrame::SettleLocationFields()
{
    wxString told;
    for (const int id : {ID_LAT_TEXT, ID_LON_TEXT})
        if (const wxString problem = SettleLocationField(id); !problem.empty())
            told += (told.empty() ? "" : "\n") + problem;
    for (const int id : SetNumberFieldIds())
        if (const wxString problem = SettleNumberField(id); !problem.empty())
            told += (told.empty() ? "" : "\n") + problem;
    if (told.empty())
        return true;
    TellUser(told + "\nThe set was not saved; the fields show what it holds.");
    return false;
}

void MyFrame::BindLocationFields()
{
    for (const int id : {ID_LAT_TEXT, ID_LON_TEXT})
    {
        if (wxTextCtrl* field = GeoFieldOf(*this, id).field)
            SettleOnLeaving(*field, id, &MyFrame::SettleLocationField);
    }
}

void MyFrame::SettleOnLeaving(wxWindow& field, int fieldId, wxString (MyFrame::*settle)(int))
{
    field.Bind(wxEVT_KILL_FOCUS, [this, fieldId, settle](wxFocusEvent& event) {
        event.Skip();
        const wxString problem = (this->*settle)(fieldId);
        // Not from inside the focus change: a message box would take the focus again.
        if (!problem.empty())
            CallAfter([this, problem] { TellUser(problem); });
    });
}

void MyFrame::OnWorldMap(wxCommandEvent& /*event*/)
{
    auto* dialog = new MyWorldDialog(this, wxID_ANY, JoinPath(SkinFolder(), "earthmap.jpg"), "Location",
                                     wxDefaultPosition, wxSize(600, 300),
                                     wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER, "Location",
                                     SaturateToFloat(m_header.geoLat / 180.0),
                                     SaturateToFloat(m_header.geoLong / 360.0));
    dialog->ShowModal();
    // Accepted with the mark where the dialog put it, the location stays as it is to its last digit.
    if (dialog->m_result == 1 && dialog->MarkMoved())
    {
        const double latitude = dialog->PickedLatitude();
        const double longitude = dialog->PickedLongitude();
        // The view's marker may lie off the map when zoomed and panned, or be no number at all.
        if (const wxString problem = LocationProblem(latitude, longitude); problem.empty())
        {
            m_header.geoLat = latitude;
            m_header.geoLong = longitude;
            RefreshPanel();
        }
        else
            TellUser("The point picked on the map was not taken: " + problem);
    }
    dialog->Destroy();
    // A dialog closed before its view drew leaves the map in the slot.
    SharedFloatImage.reset();
}

void MyFrame::OnDegreeDialog(wxCommandEvent& /*event*/)
{
    auto* dialog = new MyDegreeDiag(this, wxID_ANY, m_header.geoLat, m_header.geoLong,
                                    "Degree calculation and kml import", wxDefaultPosition, wxSize(520, 170),
                                    wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, wxEmptyString);
    if (m_chooseFile)
        dialog->m_chooseFile = m_chooseFile;
    dialog->m_tellUser = [this](const wxString& message) { TellUser(message); };
    dialog->ShowModal();
    // The dialog accepts no other location; checked again because the set header must never hold one.
    if (dialog->m_dialogResult == 1 && LocationProblem(dialog->m_latitude, dialog->m_longitude).empty())
    {
        m_header.geoLat = dialog->m_latitude;
        m_header.geoLong = dialog->m_longitude;
        RefreshPanel();
    }
    dialog->Destroy();
}
