// The scrolled plate list of the plates page; it owns the set's plates.
#pragma once

#include <wx/scrolwin.h>

#include "plates/PlateList.h"

class GLCanvasPlate;

class MyPlateCanvas : public wxScrolledWindow, public PlateList
{
public:
    MyPlateCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);

    GLCanvasPlate* m_plateViewLink = nullptr;  // the plate view that mirrors the plates; not owned
};
