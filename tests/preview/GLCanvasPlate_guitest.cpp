#include <gtest/gtest.h>

#include <GL/gl.h>

#include <wx/app.h>
#include <wx/stopwatch.h>

#include "preview/GLCanvasPlate.h"
#include "setdoc/MyFrame.h"

namespace {

// The X server maps a window some time after Show returns.
bool WaitUntilOnScreen(wxWindow* window)
{
    wxStopWatch watch;
    while (!window->IsShownOnScreen() && watch.Time() < 5000)
    {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
    wxTheApp->Yield(true);
    return window->IsShownOnScreen();
}

struct FrameWithPlateView
{
    FrameWithPlateView()
    {
        frame = new MyFrame("Tessaro");
        frame->m_plateView = new GLCanvasPlate(frame, wxID_ANY, wxPoint(90, 40), wxSize(500, 250), 0, "3DView");
    }
    ~FrameWithPlateView() { frame->Destroy(); }

    MyFrame* frame;
};

}  // namespace

TEST(GLCanvasPlate, ContextHasTheRequestedBuffers)
{
    FrameWithPlateView window;
    GLCanvasPlate* view = window.frame->m_plateView;
    EXPECT_EQ(view->m_canvasWidth, 500);
    EXPECT_EQ(view->m_canvasHeight, 250);
    EXPECT_EQ(view->m_zoom, 1.0f);
    EXPECT_EQ(view->m_activePlate, -1);

    window.frame->Show();
    ASSERT_TRUE(WaitUntilOnScreen(view));
    ASSERT_TRUE(view->MakeContextCurrent());

    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_GE(depthBits, 16);
    GLboolean doubleBuffer = GL_FALSE;
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffer);
    EXPECT_EQ(doubleBuffer, GL_TRUE);
}

TEST(GLCanvasPlate, HiddenViewRefusesTheContextQuietly)
{
    FrameWithPlateView window;
    // The toolkit asserts when asked before the window is on screen; the view must not ask.
    EXPECT_FALSE(window.frame->m_plateView->MakeContextCurrent());
}

TEST(GLCanvasPlate, ClearSetWhileHiddenDeletesTheBackgroundTextureAtTheNextRender)
{
    FrameWithPlateView window;
    GLCanvasPlate* view = window.frame->m_plateView;
    window.frame->Show();
    ASSERT_TRUE(WaitUntilOnScreen(view));
    ASSERT_TRUE(view->MakeContextCurrent());

    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const unsigned char pixel[3] = {255, 0, 0};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, pixel);
    glBindTexture(GL_TEXTURE_2D, 0);
    ASSERT_EQ(glIsTexture(texture), GL_TRUE);
    view->m_textures[0] = texture;
    view->m_hasBackground = 1;

    window.frame->Hide();
    wxTheApp->Yield(true);
    ASSERT_FALSE(view->IsShownOnScreen());

    window.frame->ClearSet();
    EXPECT_EQ(view->m_textures[0], 0u);
    EXPECT_EQ(view->m_hasBackground, 0);
    EXPECT_EQ(view->m_texturesToDelete, std::vector<unsigned int>{texture});
    EXPECT_FALSE(view->DeleteQueuedTextures());
    EXPECT_EQ(view->m_texturesToDelete.size(), 1u);

    window.frame->Show();
    ASSERT_TRUE(WaitUntilOnScreen(view));
    EXPECT_TRUE(view->DeleteQueuedTextures());
    EXPECT_TRUE(view->m_texturesToDelete.empty());
    EXPECT_EQ(glIsTexture(texture), GL_FALSE);
}
