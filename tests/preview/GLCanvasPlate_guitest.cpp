#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>

#include <wx/app.h>
#include <wx/stopwatch.h>

#include "imaging/ImageFile.h"
#include "imaging/SharedFloatImage.h"
#include "preview/GLCanvasPlate.h"
#include "skin/MainWindowIds.h"
#include "setdoc/MyFrame.h"
#include "support/GlReadback.h"
#include "support/GuiTestSupport.h"
#include "support/TestSupport.h"

namespace {

struct FrameWithPlateView
{
    FrameWithPlateView()
    {
        frame = new MyFrame("Tessaro");
        frame->m_plateView = new GLCanvasPlate(frame, wxID_ANY, wxPoint(90, 40), wxSize(500, 250), 0, "3DView");
        // The panel shows the view only on the plates page, and every resize refreshes the panel.
        frame->m_currentMap = MAP_PLATES;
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

    ExpectDoubleBufferAndDepth();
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

namespace {

// The frame shown and the view on screen, with its first frame drawn.
struct ShownPlateView : FrameWithPlateView
{
    ShownPlateView()
    {
        view = frame->m_plateView;
        frame->Show();
        EXPECT_TRUE(WaitUntilOnScreen(view));
    }

    GLCanvasPlate* view = nullptr;
};

FreeImagePtr SolidFloatImage(int width, int height, float r, float g, float b)
{
    FreeImagePtr image(FreeImage_AllocateT(FIT_RGBF, width, height));
    for (int row = 0; row < height; ++row)
    {
        auto* pixels = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(image.get(), row));
        for (int x = 0; x < width; ++x)
            pixels[x] = {r, g, b};
    }
    return image;
}

wxString SolidPlateFile(const TempFolder& folder, const char* name, float r, float g, float b)
{
    InitImageLibrary();
    const wxString path = folder.Path() + "/" + name;
    EXPECT_TRUE(SaveImage(SolidFloatImage(16, 16, r, g, b).get(), path, FIF_HDR));
    return path;
}

bool Near(const wxColour& colour, int r, int g, int b, int tolerance = 3)
{
    return std::abs(colour.Red() - r) <= tolerance && std::abs(colour.Green() - g) <= tolerance &&
           std::abs(colour.Blue() - b) <= tolerance;
}

}  // namespace

TEST(GLCanvasPlate, BackgroundAndPlateTextureQueuedWhileHiddenShowOnceShown)
{
    TempFolder folder;
    const wxString blue = SolidPlateFile(folder, "blue.hdr", 0, 0, 1);
    FrameWithPlateView window;
    GLCanvasPlate* view = window.frame->m_plateView;
    // Left half red, right half green.
    FreeImagePtr image = SolidFloatImage(64, 32, 1, 0, 0);
    for (int row = 0; row < 32; ++row)
    {
        auto* pixels = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(image.get(), row));
        for (int x = 32; x < 64; ++x)
            pixels[x] = {0, 1, 0};
    }
    SharedFloatImage = std::move(image);
    view->UploadBackgroundTexture();  // hidden: queued, no GL call
    view->AddDefaultPlate();
    view->SetPlate(0, 0.25, 0.5, 0, 60, 1, 1, 1.0);
    view->LoadPlateTexture(0, blue);
    view->Render();
    EXPECT_FALSE(SharedFloatImage);
    EXPECT_EQ(view->m_hasBackground, 0);
    EXPECT_EQ(view->m_textures[1], 0u);

    window.frame->Show();
    ASSERT_TRUE(WaitUntilOnScreen(view));
    view->Render();  // the first render must not throw the queued background away
    EXPECT_EQ(view->m_hasBackground, 1);
    view->Render();
    unsigned char rgb[6] = {};
    glReadBuffer(GL_BACK);
    view->Render();
    glReadPixels(60, 125, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    glReadPixels(400, 125, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb + 3);
    EXPECT_EQ(std::vector<int>(rgb, rgb + 6), (std::vector<int>{255, 0, 0, 0, 255, 0}));
    // The plate over the red half: blue at 0.2.
    unsigned char plate[3] = {};
    glReadPixels(125, 125, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, plate);
    EXPECT_TRUE(Near(wxColour(plate[0], plate[1], plate[2]), 204, 0, 51))
        << int(plate[0]) << " " << int(plate[1]) << " " << int(plate[2]);
}

TEST(GLCanvasPlate, PlatesBlendOverTheBackgroundAndTheActiveOneStronger)
{
    TempFolder folder;
    const wxString blue = SolidPlateFile(folder, "blue.hdr", 0, 0, 1);
    ShownPlateView shown;
    GLCanvasPlate* view = shown.view;
    // White background (none uploaded); three plates across the middle, entry 0 drawn bright.
    for (int i = 0; i < 3; ++i)
    {
        view->AddDefaultPlate();
        view->SetPlate(i, 0.2 + 0.3 * i, 0.5, 0, 40, 1, 1, 1.0);
        view->LoadPlateTexture(i, blue);
    }
    auto readPlates = [&]() {
        view->Render();
        unsigned char rgb[9] = {};
        glReadBuffer(GL_BACK);
        view->Render();
        for (int i = 0; i < 3; ++i)
            glReadPixels(100 + 150 * i, 125, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb + 3 * i);
        std::vector<wxColour> colours;
        for (int i = 0; i < 3; ++i)
            colours.emplace_back(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
        return colours;
    };
    auto colours = readPlates();
    // Blue at alpha 0.2 over white: 0.8 white left in red and green.
    EXPECT_TRUE(Near(colours[0], 204, 204, 255)) << colours[0].GetAsString(wxC2S_CSS_SYNTAX);

    view->m_activePlate = 1;
    colours = readPlates();
    // The active entry is drawn again at 0.5: 0.8 * 0.5 of white left.
    EXPECT_TRUE(Near(colours[1], 102, 102, 255)) << colours[1].GetAsString(wxC2S_CSS_SYNTAX);

    // Deleting entry 1 brings entry 2 to index 1 with its own texture at its own place.
    view->m_activePlate = -1;
    view->RemovePlate(1);
    colours = readPlates();
    EXPECT_TRUE(Near(colours[1], 255, 255, 255)) << colours[1].GetAsString(wxC2S_CSS_SYNTAX);
    EXPECT_TRUE(Near(colours[2], 204, 204, 255)) << colours[2].GetAsString(wxC2S_CSS_SYNTAX);
    EXPECT_EQ(view->glPlateU.size(), 2u);

    // The multiplier scales the texels before the blend; what passes 1 stays at 1.
    view->LoadPlateTexture(0, SolidPlateFile(folder, "grey.hdr", 0.2f, 0.2f, 0.6f));
    colours = readPlates();
    EXPECT_TRUE(Near(colours[0], 214, 214, 234)) << colours[0].GetAsString(wxC2S_CSS_SYNTAX);
    struct Brightness
    {
        double multi;
        int redGreen, blue;
    };
    // Grey 0.2 and blue 0.6 texels, times the multiplier, then 0.2 of it over white.
    const Brightness brightness[] = {{2.0, 224, 255}, {3.0, 234, 255}, {0.5, 209, 219}};
    for (const Brightness& b : brightness)
    {
        view->SetPlateMulti(0, b.multi);
        colours = readPlates();
        EXPECT_TRUE(Near(colours[0], b.redGreen, b.redGreen, b.blue))
            << b.multi << ": " << colours[0].GetAsString(wxC2S_CSS_SYNTAX);
    }
}

TEST(GLCanvasPlate, EntriesPastTheOldTableAreTexturedAndAZeroAspectDrawsNothing)
{
    TempFolder folder;
    const wxString black = SolidPlateFile(folder, "black.hdr", 0, 0, 0);
    ShownPlateView shown;
    GLCanvasPlate* view = shown.view;
    for (int i = 0; i < 151; ++i)
        view->AddDefaultPlate();
    view->SetPlate(150, 0.5, 0.5, 0, 60, 1, 1, 1.0);
    view->LoadPlateTexture(150, black);
    view->SetPlate(10, 0.2, 0.5, 0, 60, 1, 1, 0.0);  // aspect 0: a plate added in the list before its image
    view->m_activePlate = 150;
    view->Render();
    glReadBuffer(GL_BACK);
    view->Render();
    unsigned char rgb[6] = {};
    glReadPixels(250, 125, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    glReadPixels(100, 125, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb + 3);
    EXPECT_EQ(view->glPlateTextured[150], 1);
    EXPECT_NE(view->m_textures[151], 0u);
    // Black at 0.2 then 0.5 over white: 0.4 of white.
    EXPECT_NEAR(rgb[0], 102, 3);
    EXPECT_EQ(std::vector<int>(rgb + 3, rgb + 6), (std::vector<int>{255, 255, 255}));
}

TEST(GLCanvasPlate, AnIdleViewIsNotRepaintedButAChangeIs)
{
    ShownPlateView shown;
    GLCanvasPlate* view = shown.view;
    int paints = 0;
    view->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
        ++paints;
        event.Skip();
    });
    PumpFor(200);
    paints = 0;
    PumpFor(500);
    EXPECT_EQ(paints, 0);

    // Erasing is left to the paint, which covers the whole view: the erase event is taken and asks for nothing.
    EXPECT_EQ(view->GetBackgroundStyle(), wxBG_STYLE_PAINT);
    wxEraseEvent erase(view->GetId(), nullptr);
    erase.SetEventObject(view);
    EXPECT_TRUE(view->GetEventHandler()->ProcessEvent(erase));
    EXPECT_FALSE(erase.GetSkipped());
    PumpFor(300);
    EXPECT_EQ(paints, 0);

    view->AddDefaultPlate();
    EXPECT_TRUE(PumpUntil([&] { return paints > 0; }, 2000));
    PumpFor(300);
    EXPECT_LE(paints, 2);
}

TEST(GLCanvasPlate, ReleasesInMoveModeAnnounceTheEditToTheFrame)
{
    ShownPlateView shown;
    GLCanvasPlate* view = shown.view;
    int announced = 0;
    shown.frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) {
        if (event.GetId() == ID_PLATE_VIEW_CHANGED)
            ++announced;
    }, ID_PLATE_VIEW_CHANGED);
    view->AddDefaultPlate();
    view->SetPlate(0, 0.5, 0.5, 0, 40, 1, 1, 1.0);
    PumpFor(50);
    auto mouse = [&](wxEventType type, int x, int y, bool left) {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, y));
        event.m_leftDown = left;
        event.SetEventObject(view);
        view->GetEventHandler()->ProcessEvent(event);
    };
    // Move mode off: nothing moves, nothing is announced.
    mouse(wxEVT_LEFT_DOWN, 250, 125, true);
    mouse(wxEVT_LEFT_UP, 300, 125, false);
    PumpFor(50);
    EXPECT_EQ(announced, 0);
    EXPECT_EQ(view->glPlateU[0], 0.5);

    view->m_moveMode = 1;
    view->m_activePlate = 0;
    int paints = 0;
    view->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
        ++paints;
        event.Skip();
    });
    mouse(wxEVT_LEFT_DOWN, 250, 125, true);
    mouse(wxEVT_MOTION, 300, 125, true);
    EXPECT_DOUBLE_EQ(view->glPlateU[0], 0.6);
    EXPECT_TRUE(PumpUntil([&] { return paints > 0; }, 2000)) << "a drag step shows without further input";
    mouse(wxEVT_LEFT_UP, 350, 125, false);
    EXPECT_EQ(announced, 0) << "announced before the handler returned";
    EXPECT_TRUE(PumpUntil([&] { return announced == 1; }, 2000));
    EXPECT_DOUBLE_EQ(view->glPlateU[0], 0.7);

    auto right = [&](wxEventType type, int x, bool held, bool alt) {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, 125));
        event.m_rightDown = held;
        event.m_altDown = alt;
        event.SetEventObject(view);
        view->GetEventHandler()->ProcessEvent(event);
    };
    // A right drag changes the field of view, with Alt the roll, and its release is announced too.
    right(wxEVT_RIGHT_DOWN, 250, true, false);
    right(wxEVT_MOTION, 270, true, false);
    EXPECT_DOUBLE_EQ(view->glPlateHfov[0], 60.0);
    right(wxEVT_RIGHT_UP, 280, false, false);
    EXPECT_TRUE(PumpUntil([&] { return announced == 2; }, 2000));
    EXPECT_DOUBLE_EQ(view->glPlateHfov[0], 70.0);
    right(wxEVT_RIGHT_DOWN, 250, true, true);
    right(wxEVT_RIGHT_UP, 230, false, true);
    EXPECT_TRUE(PumpUntil([&] { return announced == 3; }, 2000));
    EXPECT_DOUBLE_EQ(view->glPlateRoll[0], -10.0);
    EXPECT_DOUBLE_EQ(view->glPlateHfov[0], 70.0);

    // A drag released outside the view ends there too and is announced, so the list takes what the view shows;
    // the release itself moves nothing. Without an active entry nothing is announced.
    mouse(wxEVT_LEFT_DOWN, 250, 125, true);
    mouse(wxEVT_LEFT_UP, 500, 125, false);
    EXPECT_TRUE(PumpUntil([&] { return announced == 4; }, 2000));
    right(wxEVT_RIGHT_DOWN, 250, true, false);
    right(wxEVT_RIGHT_UP, 600, false, false);
    EXPECT_TRUE(PumpUntil([&] { return announced == 5; }, 2000));
    view->m_activePlate = -1;
    mouse(wxEVT_LEFT_DOWN, 250, 125, true);
    mouse(wxEVT_LEFT_UP, 300, 125, false);
    PumpFor(50);
    EXPECT_EQ(announced, 5);
    EXPECT_DOUBLE_EQ(view->glPlateU[0], 0.7);
    EXPECT_DOUBLE_EQ(view->glPlateHfov[0], 70.0);
    view->m_activePlate = 0;

    // A view without area ignores the mouse.
    view->m_canvasWidth = 0;
    mouse(wxEVT_LEFT_DOWN, 0, 0, true);
    mouse(wxEVT_LEFT_UP, 0, 0, false);
    PumpFor(50);
    EXPECT_EQ(announced, 5);
    EXPECT_DOUBLE_EQ(view->glPlateU[0], 0.7);
}
