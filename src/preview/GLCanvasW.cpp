/*
 * Draws the location picker's world map flat in a view that zooms and pans, and marks the picked
 * position on it. The first render that gets a current context moves the map out of
 * SharedFloatImage into m_texture. Every render then draws the map square through
 * DrawZoomPanBackground and the dot over it. A left click turns the cursor into view units through
 * PointAt and keeps half of them as the pick. The wheel zooms at the cursor, a middle drag pans,
 * and keys and right presses go to the parent. m_canvasWidth and m_canvasHeight follow the client
 * size and give the viewport.
 */
#include "preview/GLCanvasW.h"

#include <cmath>

#include <GL/gl.h>

#include <wx/dcclient.h>

#include "controls/EventPassing.h"
#include "imaging/SharedFloatImage.h"
#include "preview/TexelMath.h"

wxBEGIN_EVENT_TABLE(GLCanvasW, GLViewCanvas)
    EVT_PAINT(GLCanvasW::OnPaint)
    EVT_SIZE(GLCanvasW::OnSize)
    EVT_ERASE_BACKGROUND(GLCanvasW::OnEraseBackground)
    EVT_MOUSEWHEEL(GLCanvasW::OnMouseWheel)
    EVT_KEY_DOWN(GLCanvasW::PassKeyToParent)
    EVT_LEFT_DOWN(GLCanvasW::OnLeftDown)
    EVT_RIGHT_DOWN(GLCanvasW::PassRightDownToParent)
    EVT_MOTION(GLCanvasW::OnDrag)
wxEND_EVENT_TABLE()

GLCanvasW::GLCanvasW(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                     const wxString& name)
    : GLViewCanvas(parent, id, pos, size, style, name)
{
    // The requested size stands only until the first render or resize reads the real client size.
    m_canvasWidth = size.x;
    m_canvasHeight = size.y;
}

void GLCanvasW::ViewChanged()
{
    // A repaint is asked for only once the native window exists.
    if (GetHandle())
        Refresh(false);
}

void GLCanvasW::InitGL()
{
    const wxSize size = GetClientSize();
    m_canvasWidth = size.x;
    m_canvasHeight = size.y;
    // The map leaves the slot here: it is a large picture and nothing else reads it.
    FreeImagePtr map = std::move(SharedFloatImage);
    std::vector<std::uint8_t> texels;
    FloatImageTexels(map.get(), texels);
    // An empty slot gives width and height 0.
    const int width = map ? static_cast<int>(FreeImage_GetWidth(map.get())) : 0;
    const int height = map ? static_cast<int>(FreeImage_GetHeight(map.get())) : 0;
    map.reset();
    // Needs the context that Render made current before calling InitGL.
    ReplaceTexture(m_texture, width, height, texels);
    glEnable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glLoadIdentity();
}

void GLCanvasW::Render()
{
    if (!MakeContextCurrent())
        return;
    // m_glReady is set only after InitGL, so the map is taken once per canvas.
    if (!m_glReady)
    {
        InitGL();
        m_glReady = true;
    }
    DrawZoomPanBackground(*this, m_texture);
    glBindTexture(GL_TEXTURE_2D, 0);

    // The pick is kept in half units while the map square spans -1 to 1, so DrawDot doubles it.
    DrawDot(m_pickX, m_pickY);

    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glFlush();
    SwapBuffers();
}

void GLCanvasW::DrawDot(float x, float y)
{
    // Example: a pick at longitude 90 is m_pickX 0.25 and is drawn at X 0.5.
    const float X = 2.0f * x;
    const float Y = 2.0f * y;
    glDisable(GL_TEXTURE_2D);
    // Cross lines from the map's edges, fading in toward the dot.
    const float ends[4][2] = {{-1.0f, Y}, {1.0f, Y}, {X, -1.0f}, {X, 1.0f}};
    glBegin(GL_LINES);
    for (const auto& end : ends)
    {
        glColor4f(1.0f, 1.0f, 1.0f, 0.0f);
        glVertex2f(end[0], end[1]);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glVertex2f(X, Y);
    }
    glEnd();
    // A red rim around a clear centre; the radii shrink with the zoom, so the dot keeps its size on screen.
    const float rx = 0.025f / m_zoom;
    const float ry = 0.05f / m_zoom;
    glBegin(GL_TRIANGLES);
    // There are 72 triangles of 5 degrees, which close the circle; sin gives x and cos gives y, so
    // step 0 starts straight above the dot.
    for (int step = 0; step < 72; ++step)
    {
        const float a = static_cast<float>(step * 5) * static_cast<float>(M_PI) / 180.0f;
        const float b = static_cast<float>(step * 5 + 5) * static_cast<float>(M_PI) / 180.0f;
        glColor4f(1.0f, 0.0f, 0.0f, 0.0f);
        glVertex2f(X, Y);
        glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
        glVertex2f(X + std::sin(a) * rx, Y + std::cos(a) * ry);
        glVertex2f(X + std::sin(b) * rx, Y + std::cos(b) * ry);
    }
    glEnd();
    // Turns texturing back on, as ClearFrame left it, for the rest of the frame.
    glEnable(GL_TEXTURE_2D);
}

void GLCanvasW::OnPaint(wxPaintEvent&)
{
    // A paint handler has to create a wxPaintDC even when OpenGL does the drawing.
    wxPaintDC dc(this);
    Render();
}

void GLCanvasW::OnSize(wxSizeEvent& event)
{
    const wxSize size = GetClientSize();
    m_canvasWidth = size.x;
    m_canvasHeight = size.y;
    // Before the view is on screen no viewport is set here; DrawZoomPanBackground sets it again at
    // every frame.
    if (MakeContextCurrent())
        glViewport(0, 0, m_canvasWidth, m_canvasHeight);
    Refresh(false);
    event.Skip();
}

void GLCanvasW::OnMouseWheel(wxMouseEvent& event)
{
    Zoom(event.GetWheelRotation(), event.GetX(), event.GetY());
}

void GLCanvasW::OnLeftDown(wxMouseEvent& event)
{
    ViewPoint point;
    // When PointAt fails, the earlier pick stays.
    if (!PointAt(event.GetX(), event.GetY(), point))
        return;
    // Example: a click on the right edge, x 1, gives m_pickX 0.5, which is longitude 180.
    m_pickX = point.x * 0.5f;
    m_pickY = point.y * 0.5f;
    ViewChanged();
}

void GLCanvasW::OnDrag(wxMouseEvent& event)
{
    if (event.MiddleIsDown())
        PanTo(event.GetX(), event.GetY());
    // The position is recorded at every motion, with or without a button, so it is current when a
    // middle drag starts.
    m_lastMouseX = event.GetX();
    m_lastMouseY = event.GetY();
}

void GLCanvasW::PassKeyToParent(wxKeyEvent& event)
{
    PassEventToParent(event);
}

void GLCanvasW::PassRightDownToParent(wxMouseEvent& event)
{
    PassEventToParent(event);
}
