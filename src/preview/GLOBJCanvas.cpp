/*
 * Previews the object: a 64 by 64 dome mesh built from the dialog's parameters, each cell textured
 * with the map and outlined in faint grey, with a thick ring at ground level. Render makes the
 * context current and remakes the fixed state and texture whenever m_glReady is false. It then
 * sets the shared projection, lowers the scene by m_viewHeight and draws the dome.
 */
#include "preview/GLOBJCanvas.h"

#include <cmath>

#include <GL/gl.h>

#include "preview/DomeMesh.h"

wxBEGIN_EVENT_TABLE(GLOBJCanvas, GLOrbitCanvas)
    EVT_PAINT(GLOBJCanvas::OnPaint)
    EVT_SIZE(GLOBJCanvas::OnSize)
    EVT_ERASE_BACKGROUND(GLOBJCanvas::OnEraseBackground)
    EVT_MOUSE_EVENTS(GLOBJCanvas::OnMouse)
wxEND_EVENT_TABLE()

namespace {

void DomeVertexAt(const DomeVertex& vertex)
{
    const DomePoint point = DomePreviewPoint(vertex);
    // glVertex3d takes the texture coordinate that is current when it is called, so the coordinate
    // is set first.
    glTexCoord2d(vertex.u, vertex.v);
    glVertex3d(point.x, point.y, point.z);
}

}  // namespace

GLOBJCanvas::GLOBJCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                         const wxString& name)
    : GLOrbitCanvas(parent, id, pos, size, style, name)
{
}

void GLOBJCanvas::Render()
{
    if (!MakeContextCurrent())
        return;
    if (!m_glReady)
    {
        InitGL();
        m_glReady = true;
    }
    // The far plane is 200; SetUpView's near plane is 1.
    SetUpView(200.0);
    glDisable(GL_BLEND);
    // Shifting the scene down puts the eye m_viewHeight above the ground at z 0.
    glTranslated(0.0, 0.0, -m_viewHeight);
    DrawDome();
    glFlush();
    SwapBuffers();
}

void GLOBJCanvas::DrawDome()
{
    m_segments = 64.0;
    // At 0 the whole dome would take one texel row.
    if (m_slideHorizon == 0.0)
        m_slideHorizon = 0.0001;
    // The loops read At up to row and column n, so the mesh has n + 1 vertices each way.
    const int n = static_cast<int>(m_segments);
    const DomeMesh mesh = MakeDomeMesh(n, m_slideHorizon, m_bulgeGround, m_perspScale);
    for (int row = 0; row < n; ++row)
        for (int column = 0; column < n; ++column)
        {
            const DomeVertex* corners[4] = {&mesh.At(row, column), &mesh.At(row, column + 1),
                                            &mesh.At(row + 1, column + 1), &mesh.At(row + 1, column)};
            // Texturing is switched per cell because the outline after each quad is drawn without
            // it.
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, m_texture);
            glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
            glBegin(GL_QUADS);
            for (const DomeVertex* corner : corners)
                DomeVertexAt(*corner);
            glEnd();
            glDisable(GL_TEXTURE_2D);
            glLineWidth(1.0f);
            glColor4f(0.5f, 0.5f, 0.5f, 0.25f);
            glBegin(GL_LINE_LOOP);
            for (const DomeVertex* corner : corners)
            {
                const DomePoint point = DomePreviewPoint(*corner);
                glVertex3d(point.x, point.y, point.z);
            }
            glEnd();
        }
    glLineWidth(3.0f);
    glColor4f(0.7f, 0.7f, 0.7f, 0.5f);
    glBegin(GL_LINE_STRIP);
    // k runs up to n inclusive so that the strip closes on its first point; with n 64 the ring has
    // 64 segments.
    for (int k = 0; k <= n; ++k)
    {
        const double angle = static_cast<double>(k) / n * 2.0 * M_PI;
        glVertex3d(std::cos(angle) * 14.9, std::sin(angle) * 14.9, 0.0);
    }
    glEnd();
    glLineWidth(1.0f);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Leaves texturing on and the colour white, as the frame started.
    glEnable(GL_TEXTURE_2D);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}
