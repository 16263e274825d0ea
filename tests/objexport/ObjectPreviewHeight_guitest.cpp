// The object preview opens with the dome, the ground and the horizon in view whatever Height the set holds: the
// ground itself, altitudes of a thousand metres and more, negative heights and no number at all.
#include <gtest/gtest.h>

#include <cmath>

#include <wx/frame.h>

#include "imaging/SharedFloatImage.h"
#include "objexport/DomeObjectCore.h"
#include "preview/GLOBJCanvas.h"
#include "support/GlReadback.h"
#include "support/GuiTestSupport.h"
#include "support/TestSupport.h"

TEST(ObjectPreviewHeight, TheDomeIsInViewForAnySetHeight)
{
    // Red dome, green ground; in place before the view's first paint uploads it.
    SharedFloatImage = MakeFloatImage(64, 64, [](int, int y) {
        return y >= 32 ? FloatPixel{1, 0, 0} : FloatPixel{0, 1, 0};
    });
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "dome", wxDefaultPosition, wxSize(540, 290));
    auto* view = new GLOBJCanvas(frame, wxID_ANY, wxPoint(0, 0), wxSize(500, 250));
    new wxWindow(frame, wxID_ANY, wxPoint(510, 0), wxSize(4, 4));  // keeps the view at its size
    frame->Show();
    ASSERT_TRUE(WaitUntilOnScreen(view));
    view->m_slideHorizon = 0.5;

    for (const double height : {0.0, 1.7, 2.0, 1034.0, 15000.0, 1e6, 1e300, -1.5, std::nan("")})
    {
        SCOPED_TRACE(height);
        view->m_viewHeight = DomeViewHeight(height);
        view->Render();
        const RenderedFrame shown(500, 250);
        // Sampled down the middle column and across: the dome (red) above, the ground (green) below, each with a
        // good share of the view, and the horizon between them.
        int dome = 0;
        int ground = 0;
        for (int y = 0; y < 250; y += 10)
            for (int x = 0; x < 500; x += 10)
            {
                const Rgb c = shown.At(x, y);
                dome += c.r > 200 && c.g < 100 ? 1 : 0;
                ground += c.g > 200 && c.r < 100 ? 1 : 0;
            }
        EXPECT_GT(dome, 50 * 25 / 4) << "sky";
        EXPECT_GT(ground, 50 * 25 / 10) << "ground";
        int lastDome = -1;
        int firstGround = 250;
        for (int y = 0; y < 250; ++y)
        {
            const Rgb c = shown.At(250, y);
            if (c.r > 200 && c.g < 100)
                lastDome = y;
            if (c.g > 200 && c.r < 100 && y < firstGround)
                firstGround = y;
        }
        EXPECT_GE(lastDome, 0);
        EXPECT_LT(lastDome, firstGround) << "the horizon lies between sky and ground";
        EXPECT_LT(firstGround, 250);
    }
    frame->Destroy();
    SharedFloatImage.reset();
    PumpFor(100);
}
