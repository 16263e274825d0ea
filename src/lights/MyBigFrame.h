// The large panorama preview of the editing panel with one dot per light.
#pragma once

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/validate.h>

#include "lights/MarkerList.h"

class MyBigFrame : public wxControl, public MarkerList
{
public:
    MyBigFrame(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxPoint& pos, const wxSize& size,
               long style = wxBORDER_NONE, const wxValidator& validator = wxDefaultValidator,
               const wxString& name = "button");

    int m_shownMap = 0;          // MapKind of the picture shown
    float m_shiftU = 0.0f;       // the map's shift, in fractions of the view size
    float m_shiftV = 0.0f;
    double m_northOffset = 0.0;  // added to the horizontal shift
    int m_markersHidden = 1;     // 1: the dots are not drawn
    int m_clickMode = 0;         // 1 while the mouse moves the current dot
    double m_clickX = -1.0;      // pixels of the last press, drag or release; -1 none
    double m_clickY = -1.0;
    double m_clickState = 0.0;   // what the last mouse event did
};
