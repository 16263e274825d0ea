// "Degree calculation and kml import": the set's location as decimal degrees and as degrees, minutes and seconds,
// converted while the user types; a location can also come from a kml file's placemarks or a photograph's GPS
// position. OK hands the decimal values back.
#pragma once

#include <functional>

#include <wx/dialog.h>

#include "geo/GeoCore.h"

class ApplyButton;
class MyIcns;
class MyKltCanvas;
class wxStaticText;
class wxTextCtrl;

class MyDegreeDiag : public wxDialog
{
public:
    MyDegreeDiag(wxWindow* parent, wxWindowID id, double latitude, double longitude, const wxString& title,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(520, 170),
                 long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, const wxString& name = wxEmptyString);

    double m_longitude = 0.0;
    double m_latitude = 0.0;
    double m_latDeg = 0.0, m_latMin = 0.0, m_latSec = 0.0;
    double m_longDeg = 0.0, m_longMin = 0.0, m_longSec = 0.0;
    int m_dialogResult = 0;  // 1 after OK

    // Asks for a file to open (title, start folder, wildcard): its path, or empty when the user cancelled; when
    // empty, the file dialog.
    std::function<wxString(const wxString& title, const wxString& folder, const wxString& wildcard)> m_chooseFile;
    // Shows a message to the user; when empty, a message box.
    std::function<void(const wxString& message)> m_tellUser;

    ApplyButton* m_okButton = nullptr;
    ApplyButton* m_cancelButton = nullptr;
    ApplyButton* m_kmlButton = nullptr;
    MyIcns* m_imageButton = nullptr;
    wxStaticText* m_longReadout = nullptr;
    wxStaticText* m_latReadout = nullptr;
    wxTextCtrl* m_fields[6] = {};  // longitude degrees, minutes, seconds, latitude degrees, minutes, seconds
    MyKltCanvas* m_placemarkList = nullptr;

    // The six numbers to the decimal values and the readouts.
    void DmsToDecimal();
    // The decimal values to the six numbers and their fields; the decimal values stay as they are.
    void DecimalToDms();

private:
    void OnDegreeText(wxCommandEvent& event);
    void OnPlacemarkChosen(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnImportKml(wxCommandEvent& event);
    void OnImportExifGps(wxCommandEvent& event);
    void OnPaint(wxPaintEvent& event);
    void ShowReadouts();
    wxString ChooseFile(const wxString& title, const wxString& wildcard);
    void TellUser(const wxString& message);

    bool m_fillingFields = false;  // the program, not the user, sets the fields

    wxDECLARE_EVENT_TABLE();
};
