#include "preview/GLCanvasPlate.h"

#include <GL/gl.h>

static_assert(sizeof(GLuint) == sizeof(unsigned int), "texture names are kept as unsigned int");

namespace {

// Without an explicit list GTK gives no depth buffer.
wxGLAttributes PlateViewAttributes()
{
    wxGLAttributes attributes;
    attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(16).EndList();
    return attributes;
}

}  // namespace

GLCanvasPlate::GLCanvasPlate(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                             const wxString& name)
    : wxGLCanvas(parent, PlateViewAttributes(), id, pos, size, style | wxFULL_REPAINT_ON_RESIZE, name),
      m_canvasWidth(size.x),
      m_canvasHeight(size.y)
{
    m_context = std::make_unique<wxGLContext>(this);
    if (!m_context->IsOK())
        m_context.reset();
}

// The textures die with the context; a queue that was never drained needs nothing more.
GLCanvasPlate::~GLCanvasPlate() = default;

bool GLCanvasPlate::MakeContextCurrent()
{
    // Asking the toolkit before the window is on screen raises an assertion and fails anyway.
    if (!m_context || !IsShownOnScreen())
        return false;
    return SetCurrent(*m_context);
}

bool GLCanvasPlate::DeleteQueuedTextures()
{
    if (m_texturesToDelete.empty())
        return true;
    // Without a current context glDeleteTextures does nothing and the names would leak for good.
    if (!MakeContextCurrent())
        return false;
    glDeleteTextures(static_cast<GLsizei>(m_texturesToDelete.size()), m_texturesToDelete.data());
    m_texturesToDelete.clear();
    return true;
}
