// The preview of the map as an object: the textured dome over its ground disc, drawn from the same mesh as the
// exported file. Dragging turns the view, the wheel changes the exposure.
#pragma once

#include "preview/GLOrbitCanvas.h"

class GLOBJCanvas : public GLOrbitCanvas
{
public:
    GLOBJCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style = 0,
                const wxString& name = "3DView");

    void Render() override;

    // The object's parameters, set by its dialog (the mesh's slide horizon, bulge ground and perspective scale,
    // and the eye's height above the ground).
    double m_viewHeight = 0.0;
    double m_slideHorizon = 0.0;
    double m_bulgeGround = 0.0;
    double m_perspScale = 0.0;
    double m_segments = 64.0;  // the mesh's resolution; every drawing sets it to 64

private:
    void DrawDome();

    wxDECLARE_EVENT_TABLE();
};
