#include "preview/GLCanvasPlate.h"

#include <GL/gl.h>

#include <map>
#include <utility>

#include <wx/dcclient.h>

#include "controls/EventPassing.h"
#include "imaging/ImageFile.h"
#include "imaging/SharedFloatImage.h"
#include "platform/ParallelRows.h"
#include "platform/Paths.h"
#include "preview/PlatePhotoCore.h"
#include "preview/PlateViewMath.h"
#include "skin/MainWindowIds.h"

wxBEGIN_EVENT_TABLE(GLCanvasPlate, wxGLCanvas)
    EVT_PAINT(GLCanvasPlate::OnPaint)
    EVT_SIZE(GLCanvasPlate::OnSize)
    EVT_ERASE_BACKGROUND(GLCanvasPlate::OnEraseBackground)
    // Before the mouse group: entering only gives the focus and is never a mouse edit.
    EVT_ENTER_WINDOW(GLCanvasPlate::OnEnterWindow)
    EVT_MOUSE_EVENTS(GLCanvasPlate::OnMouse)
wxEND_EVENT_TABLE()

GLCanvasPlate::GLCanvasPlate(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                             const wxString& name)
    : GLViewCanvas(parent, id, pos, size, style, name)
{
    m_canvasWidth = size.x;
    m_canvasHeight = size.y;
}

// The textures die with the context; a queue that was never drained needs nothing more.
GLCanvasPlate::~GLCanvasPlate() = default;

bool GLCanvasPlate::DeleteQueuedTextures()
{
    return DeleteTextures(m_texturesToDelete);
}

void GLCanvasPlate::ViewChanged()
{
    if (GetHandle())
        Refresh(false);
}

void GLCanvasPlate::UploadBackgroundTexture()
{
    if (m_textures[0] != 0)
        m_texturesToDelete.push_back(m_textures[0]);
    m_textures[0] = 0;
    m_hasBackground = 0;
    FreeImagePtr image = std::move(SharedFloatImage);
    m_pendingBackground = SquareTexels(image.get(), kBackgroundTextureSide);
    m_backgroundPending = true;
    ViewChanged();
}

void GLCanvasPlate::LoadPlateTexture(int index, const wxString& path)
{
    // A plate without a file name leads to its folder, which is no picture.
    if (!IsEntry(index) || path.empty() || path.EndsWith("/"))
        return;
    SetPlatePhoto(index, path);
}

namespace {

// A photograph's square texels of the side asked for: upright as the import measured it, decoded no larger than
// it needs, and no larger than the photograph itself.
PlateTexels ReadPlateTexels(const wxString& path, int side)
{
    PlatePhoto photo = LoadPlatePhoto(path, side);
    PlateTexelBlock block;
    block.side = std::min(side, PlateTextureSide(photo.width, photo.height));
    block.texels = SquareTexels(photo.image.get(), block.side);
    if (block.texels.empty())
        return nullptr;
    return std::make_shared<const PlateTexelBlock>(std::move(block));
}

}  // namespace

void GLCanvasPlate::ReadShownPhotos()
{
    const std::vector<std::pair<int, int>> wanted = PhotosToRead();
    if (wanted.empty())
        return;
    // Plates that show one file at one size share one read, and one texture.
    std::map<std::pair<wxString, int>, size_t> readOf;
    std::vector<size_t> source(wanted.size());
    std::vector<std::pair<wxString, int>> reads;
    for (size_t k = 0; k < wanted.size(); ++k)
    {
        const wxString& path = m_platePhotos[static_cast<size_t>(wanted[k].first)];
        const auto found = readOf.emplace(std::make_pair(ComparablePath(path), wanted[k].second), reads.size());
        if (found.second)
            reads.emplace_back(path, wanted[k].second);
        source[k] = found.first->second;
    }
    std::vector<PlateTexels> texels(reads.size());
    ParallelForEach(static_cast<int>(reads.size()), [&](int r) {
        const auto i = static_cast<size_t>(r);
        texels[i] = ReadPlateTexels(reads[i].first, reads[i].second);
    });
    for (size_t k = 0; k < wanted.size(); ++k)
    {
        const auto i = static_cast<size_t>(wanted[k].first);
        const PlateTexels& read = texels[source[k]];
        // A photograph that does not load keeps what the entry showed and is not tried again.
        m_plateTexelSides[i] = read ? wanted[k].second : -1;
        if (!read)
            continue;
        m_pendingPlateTexels[i] = read;
        glPlateTextured[i] = 1;
    }
}

void GLCanvasPlate::InitGL()
{
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_COLOR_MATERIAL);
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepth(1.0);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glLoadIdentity();
}

void GLCanvasPlate::PerformQueuedUploads()
{
    DeleteQueuedTextures();
    ReadShownPhotos();
    if (m_backgroundPending)
    {
        if (!m_pendingBackground.empty())
        {
            GLuint texture = 0;
            glGenTextures(1, &texture);
            UploadTexels(texture, kBackgroundTextureSide, kBackgroundTextureSide, m_pendingBackground.data());
            m_textures[0] = texture;
            m_hasBackground = 1;
        }
        std::vector<std::uint8_t>().swap(m_pendingBackground);
        m_backgroundPending = false;
    }
    for (const GLuint old : FreeSlotsOfPendingTexels())
        glDeleteTextures(1, &old);
    // One texture per block of texels, however many entries share it.
    std::map<const PlateTexelBlock*, GLuint> uploaded;
    for (size_t i = 0; i < m_pendingPlateTexels.size(); ++i)
    {
        PlateTexels& texels = m_pendingPlateTexels[i];
        if (!texels)
            continue;
        unsigned int& slot = m_textures[i + 1];
        GLuint& texture = uploaded[texels.get()];
        if (texture == 0)
        {
            glGenTextures(1, &texture);
            UploadTexels(texture, texels->side, texels->side, texels->texels.data());
        }
        slot = texture;
        texels.reset();
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

void GLCanvasPlate::Render()
{
    if (!MakeContextCurrent())
        return;
    if (!m_glReady)
    {
        InitGL();
        m_glReady = true;
    }
    PerformQueuedUploads();
    DrawZoomPanBackground(*this, m_hasBackground == 1 ? m_textures[0] : 0);

    const int entries = static_cast<int>(glPlateU.size());
    for (int i = 0; i < entries; ++i)
        DrawPlate(i, 0.2f);
    if (IsEntry(m_activePlate))
        DrawPlate(m_activePlate, 0.5f);

    glBindTexture(GL_TEXTURE_2D, 0);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glFlush();
    SwapBuffers();
}

void GLCanvasPlate::DrawPlate(int index, float alpha)
{
    const auto i = static_cast<size_t>(index);
    const bool textured = glPlateTextured[i] == 1 && m_textures[i + 1] != 0;
    glBindTexture(GL_TEXTURE_2D, textured ? m_textures[i + 1] : 0);
    // Lighting clamps its colour to 1 before the texture is applied, so a multiplier above 1 alone would not
    // brighten the texels: the texture stage scales the product back up instead, and clamps it.
    const GLfloat scale = textured ? PlateTextureScale(glPlateMulti[i]) : 1.0f;
    const auto multi = static_cast<GLfloat>(glPlateMulti[i] / scale);
    const GLfloat ambient[4] = {multi, multi, multi, multi};
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, scale == 1.0f ? GL_MODULATE : GL_COMBINE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, scale);
    glEnable(GL_LIGHTING);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    glBegin(GL_QUADS);
    for (const PlateQuad& quad : PlateMesh(glPlateU[i], glPlateV[i], glPlateRoll[i], glPlateHfov[i], glPlateAspect[i]))
        for (size_t corner = 0; corner < 4; ++corner)
        {
            glTexCoord2f(quad.texCoords[corner][0], quad.texCoords[corner][1]);
            glVertex2d(quad.corners[corner].x, quad.corners[corner].y);
        }
    glEnd();
    glDisable(GL_LIGHTING);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 1.0f);
}

void GLCanvasPlate::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    Render();
}

void GLCanvasPlate::OnSize(wxSizeEvent& event)
{
    const wxSize size = GetClientSize();
    m_canvasWidth = size.x;
    m_canvasHeight = size.y;
    Refresh(false);
    event.Skip();
}

void GLCanvasPlate::OnEnterWindow(wxMouseEvent& /*event*/)
{
    // Not skipped: the mouse group's handler would take the entry for a move with the button held.
    SetFocus();
}

void GLCanvasPlate::OnMouse(wxMouseEvent& event)
{
    const int x = event.GetX();
    const int y = event.GetY();
    if (event.GetWheelRotation() != 0)
        Zoom(event.GetWheelRotation(), x, y);
    if (event.MiddleDown())
    {
        m_lastMouseX = x;
        m_lastMouseY = y;
    }
    if (event.MiddleIsDown())
        PanTo(x, y);
    if (m_moveMode != 1 || m_activePlate < 0)
    {
        m_dragging = false;
        return;
    }
    const bool inside = x >= 0 && y >= 0 && x < m_canvasWidth && y < m_canvasHeight;
    const bool alt = event.AltDown();
    if (event.LeftDown() && inside)
        m_dragging = GrabActive(x, y) || m_dragging;
    if (event.RightDown())
        m_dragging = BeginTurn(x, y, alt) || m_dragging;
    if (event.RightIsDown() && inside)
        Turn(x, alt);
    if (event.LeftIsDown() && inside)
        MoveActive(x, y);
    if (event.RightUp() && inside)
        Turn(x, alt);
    if (event.LeftUp() && inside)
        MoveActive(x, y);
    // A drag ends wherever the button comes up: the list and the file take what the view shows, also when the
    // release lies outside the view and the last move inside it was the last change.
    const bool changed = m_dragging && (event.LeftUp() || event.RightUp());
    if (event.LeftUp() || event.RightUp())
        m_dragging = false;
    if (changed)
        QueueCommand(*this, ID_PLATE_VIEW_CHANGED);
}
