/*
 * Draws the sphere view: the bound texture goes on a GLU sphere of radius 15, with its normals and
 * texture facing inward.
 */
#include "preview/GLCanvas.h"

#include <GL/gl.h>
#include <GL/glu.h>

wxBEGIN_EVENT_TABLE(GLCanvas, GLOrbitCanvas)
    EVT_PAINT(GLCanvas::OnPaint)
    EVT_SIZE(GLCanvas::OnSize)
    EVT_ERASE_BACKGROUND(GLCanvas::OnEraseBackground)
    EVT_MOUSE_EVENTS(GLCanvas::OnMouse)
wxEND_EVENT_TABLE()

GLCanvas::GLCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                   const wxString& name)
    : GLOrbitCanvas(parent, id, pos, size, style, name)
{
}

GLCanvas::~GLCanvas()
{
    if (m_quadric)
        gluDeleteQuadric(m_quadric);
}

void GLCanvas::Render()
{
    if (!MakeContextCurrent())
        return;
    if (!m_glReady)
    {
        InitGL();
        // A quadric left from an earlier setup is freed before a new one replaces it, whenever
        // m_glReady is false again.
        if (m_quadric)
            gluDeleteQuadric(m_quadric);
        m_quadric = gluNewQuadric();
        gluQuadricNormals(m_quadric, GLU_SMOOTH);
        gluQuadricTexture(m_quadric, GL_TRUE);
        gluQuadricOrientation(m_quadric, GLU_INSIDE);
        m_glReady = true;
    }
    SetUpView(20.0);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    if (m_quadric)
        gluSphere(m_quadric, 15.0, 32, 32);
    // Unbinding keeps later drawing in this context untextured.
    glBindTexture(GL_TEXTURE_2D, 0);
    glFlush();
    SwapBuffers();
}
