/*
 * Holds the drawing set-up and mouse handling shared by the views seen from inside a map. InitGL
 * makes the texture from SharedFloatImage at the current exposure whenever a subclass's Render
 * finds m_glReady false. SetUpView sets the projection and the turn at every frame. OnMouse passes
 * the wheel and motion to OrbitViewState and redraws.
 */
#include "preview/GLOrbitCanvas.h"

#include <GL/gl.h>

#include <wx/dcclient.h>

#include "imaging/SharedFloatImage.h"
#include "preview/TexelMath.h"

GLOrbitCanvas::GLOrbitCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                             const wxString& name)
    : GLViewCanvas(parent, id, pos, size, style, name)
{
}

void GLOrbitCanvas::InitGL()
{
    glEnable(GL_DEPTH_TEST);
    // get() leaves the picture in the slot, so every exposure change can make the texture again.
    FIBITMAP* map = SharedFloatImage.get();
    FloatImageTexels(map, m_texels, m_exposure, true);
    const int width = map ? static_cast<int>(FreeImage_GetWidth(map)) : 0;
    const int height = map ? static_cast<int>(FreeImage_GetHeight(map)) : 0;
    ReplaceTexture(m_texture, width, height, m_texels);
}

void GLOrbitCanvas::SetUpView(double farPlane)
{
    const wxSize size = GetClientSize();
    glViewport(0, 0, size.x, size.y);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A half-width of 0.5 at a near plane of 1 gives a field of view of about 53 degrees each way.
    glFrustum(-0.5, 0.5, -0.5, 0.5, 1.0, farPlane);
    ClearFrame();
    // Subtracting 90 tips the z-up scene so that pitch 0 looks at the horizon.
    glRotatef(m_pitch - 90.0f, 1.0f, 0.0f, 0.0f);
    glRotatef(m_yaw, 0.0f, 0.0f, 1.0f);
}

void GLOrbitCanvas::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    Render();
}

void GLOrbitCanvas::OnSize(wxSizeEvent& event)
{
    const wxSize size = GetClientSize();
    if (MakeContextCurrent())
        glViewport(0, 0, size.x, size.y);
    Refresh(false);
    event.Skip();
}

void GLOrbitCanvas::OnMouse(wxMouseEvent& event)
{
    // A wheel step clears m_glReady, so the next render remakes the texture.
    bool changed = WheelExposure(event.GetWheelRotation());
    const bool dragging = event.Dragging() && event.ButtonIsDown(wxMOUSE_BTN_ANY);
    if (MoveTo(static_cast<float>(event.GetX()), static_cast<float>(event.GetY()), dragging))
    {
        // The turn follows the hand at once.
        Render();
        // The frame is already drawn, so no repaint is queued as well.
        changed = false;
    }
    if (changed)
        Refresh(false);
}
