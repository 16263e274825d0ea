// The set's location from the world map or from degrees, kml placemarks and a photograph's GPS position.
#include <cmath>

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
        double latitude = 0.0;
        double longitude = 0.0;
        if (PickToDegrees(dialog->m_pickY, 180.0, latitude) && PickToDegrees(dialog->m_pickX, 360.0, longitude))
        {
            m_header.geoLat = latitude;
            m_header.geoLong = longitude;
            RefreshPanel();
        }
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
    dialog->ShowModal();
    if (dialog->m_dialogResult == 1 && std::isfinite(dialog->m_latitude) && std::isfinite(dialog->m_longitude))
    {
        m_header.geoLat = dialog->m_latitude;
        m_header.geoLong = dialog->m_longitude;
        RefreshPanel();
    }
    dialog->Destroy();
}
