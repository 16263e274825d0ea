// What the sphere view and the object preview share: both are seen from inside a map, turned by dragging with
// any button and brightened by the wheel, and both make their texture from SharedFloatImage at every exposure
// change without releasing it: the code that opened their dialog owns the picture.
#pragma once

#include <cstdint>
#include <vector>

#include "preview/GLViewCanvas.h"
#include "preview/OrbitViewState.h"

class GLOrbitCanvas : public GLViewCanvas, public OrbitViewState
{
public:
    unsigned int m_texture = 0;  // 0: none yet

    // Draws the view now when it is on screen.
    virtual void Render() = 0;

protected:
    GLOrbitCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                  const wxString& name);

    // With a current context: the depth test and the texture at the current exposure, rows mirrored (the
    // picture is seen from inside).
    void InitGL();
    // The projection of both views: the eye at the centre, looking at the horizon at pitch 0.
    void SetUpView(double farPlane);

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMouse(wxMouseEvent& event);

private:
    std::vector<std::uint8_t> m_texels;  // kept between exposure steps: a large map is many megabytes
};
