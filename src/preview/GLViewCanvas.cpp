/*
 * Holds the base shared by the program's OpenGL views. Each canvas gets an attribute list with a
 * depth buffer and a context made lazily, and only while it is on screen. Texture deletion is put
 * off until that context can be reached. The static helpers upload RGB texels, start a frame, and
 * draw the square of a view that zooms and pans. Every OpenGL helper here expects the caller's
 * context to be current already.
 */
#include "preview/GLViewCanvas.h"

#include <GL/gl.h>

#include "controls/EventPassing.h"
#include "preview/ZoomPanState.h"

// The names are passed to glGenTextures and glDeleteTextures as unsigned int pointers.
static_assert(sizeof(GLuint) == sizeof(unsigned int), "texture names are kept as unsigned int");

namespace {

// Without an explicit list GTK gives no depth buffer.
wxGLAttributes ViewAttributes()
{
    wxGLAttributes attributes;
    attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(16).EndList();
    return attributes;
}

}  // namespace

GLViewCanvas::GLViewCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                           const wxString& name)
    : wxGLCanvas(parent, ViewAttributes(), id, pos, size, style | wxFULL_REPAINT_ON_RESIZE, name)
{
    // The paint covers the whole view, so nothing is erased first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

// The textures die with the context.
GLViewCanvas::~GLViewCanvas() = default;

bool GLViewCanvas::MakeContextCurrent()
{
    // Asking the toolkit before the window is on screen raises an assertion and fails anyway; a context made
    // then would not be a usable one either.
    if (!IsShownOnScreen())
        return false;
    if (!m_context)
    {
        // A context that fails is dropped, so the next call tries again.
        m_context = std::make_unique<wxGLContext>(this);
        if (!m_context->IsOK())
        {
            m_context.reset();
            return false;
        }
    }
    return SetCurrent(*m_context);
}

bool GLViewCanvas::DeleteTextures(std::vector<unsigned int>& names)
{
    // An empty list succeeds without needing a context.
    if (names.empty())
        return true;
    if (!MakeContextCurrent())
        return false;
    glDeleteTextures(static_cast<GLsizei>(names.size()), names.data());
    // The list is cleared only after deletion, so a call that fails keeps the names for the next
    // one.
    names.clear();
    return true;
}

void GLViewCanvas::UploadTexels(unsigned int texture, int width, int height, const std::uint8_t* texels)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    // Packed RGB rows are 3 × width bytes: width 5 gives 15-byte rows, which the default alignment
    // of 4 would misread.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The other unpack settings are reset so that no leftover state shifts the rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    // Internal format 3 asks for three colour components.
    glTexImage2D(GL_TEXTURE_2D, 0, 3, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
}

void GLViewCanvas::ReplaceTexture(unsigned int& texture, int width, int height,
                                  const std::vector<std::uint8_t>& texels)
{
    // Name 0 means there is no texture yet, so nothing is deleted.
    if (texture != 0)
        glDeleteTextures(1, &texture);
    texture = 0;
    glGenTextures(1, &texture);
    // An empty picture gives a texture without pixels: the surfaces are drawn untextured.
    if (texels.empty())
        UploadTexels(texture, 0, 0, nullptr);
    else
        UploadTexels(texture, width, height, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

void GLViewCanvas::ClearFrame()
{
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
}

void GLViewCanvas::DrawZoomPanBackground(ZoomPanState& view, unsigned int texture)
{
    // The viewport is set at every frame, so a resize made before the context existed still takes
    // effect.
    glViewport(0, 0, view.m_canvasWidth, view.m_canvasHeight);
    ClearFrame();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    view.ClampPan();
    // Example: zoom 2 gives h 0.5, so the view shows the middle half of the square from -1 to 1.
    const double h = 1.0 / view.m_zoom;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-h, h, -h, h, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    // The pan goes on the model-view matrix that ClearFrame has just reset.
    glTranslatef(view.m_panX, view.m_panY, 0.0f);

    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBegin(GL_QUADS);
    // Texture row 1 is at the top because the texels are stored bottom row first.
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(1.0f, -1.0f);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-1.0f, -1.0f);
    glEnd();
}

void GLViewCanvas::OnEraseBackground(wxEraseEvent& event)
{
    EmptyHandler(event);
}
