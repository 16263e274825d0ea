// The sphere view: a map on the inside of a sphere, seen from its centre. Dragging turns the view, the wheel
// changes the exposure.
#pragma once

#include "preview/GLOrbitCanvas.h"

struct GLUquadric;

class GLCanvas : public GLOrbitCanvas
{
public:
    GLCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style = 0,
             const wxString& name = "3DView");
    ~GLCanvas() override;

    void Render() override;

private:
    GLUquadric* m_quadric = nullptr;

    wxDECLARE_EVENT_TABLE();
};
