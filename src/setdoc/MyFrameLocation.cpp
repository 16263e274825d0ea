// The set's location from the world map or from degrees, kml placemarks and a photograph's GPS position.
#include "geo/GeoCore.h"
#include "geo/MyDegreeDiag.h"
#include "geo/MyWorldDialog.h"
#include "imaging/SharedFloatImage.h"
#include "platform/Paths.h"
#include "platform/Saturate.h"
#include "setdoc/MyFrame.h"
#include "skin/Skin.h"

void MyFrame::OnWorldMap(wxCommandEvent& /*event*/)
{
    auto* dialog = new MyWorldDialog(this, wxID_ANY, JoinPath(SkinFolder(), "earthmap.jpg"), "Location",
                                     wxDefaultPosition, wxSize(600, 300),
                                     wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER, "Location",
                                     SaturateToFloat(m_header.geoLat / 180.0),
                                     SaturateToFloat(m_header.geoLong / 360.0));
    dialog->ShowModal();
    if (dialog->m_result == 1)
    {
        const double latitude = static_cast<double>(dialog->m_pickY) * 180.0;
        const double longitude = static_cast<double>(dialog->m_pickX) * 360.0;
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
