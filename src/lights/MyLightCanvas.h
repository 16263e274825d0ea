// The scrolled light list beside the main window; it owns the set's lights.
#pragma once

#include <wx/scrolwin.h>

#include "lights/LightList.h"

class MyBigFrame;

class MyLightCanvas : public wxScrolledWindow, public LightList
{
public:
    MyLightCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);

    MyBigFrame* m_markerView = nullptr;  // the preview whose dots mirror the lights; not owned
};
