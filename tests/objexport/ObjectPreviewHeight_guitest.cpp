// The object preview opens with the dome in view whatever Height the set holds: altitudes of a thousand metres
// and more, negative heights and no number at all.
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
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "dome", wxDefaultPosition, wxSize(540, 290));
    auto* view = new GLOBJCanvas(frame, wxID_ANY, wxPoint(0, 0), wxSize(500, 250));
    new wxWindow(frame, wxID_ANY, wxPoint(510, 0), wxSize(4, 4));  // keeps the view at its size
    frame->Show();
    ASSERT_TRUE(WaitUntilOnScreen(view));
    view->m_slideHorizon = 0.5;
    // Red dome, green ground.
    SharedFloatImage = MakeFloatImage(64, 64, [](int, int y) {
        return y >= 32 ? FloatPixel{1, 0, 0} : FloatPixel{0, 1, 0};
    });

    for (const double height : {1.7, 1034.0, 15000.0, 1e300, -1.5, std::nan("")})
    {
        SCOPED_TRACE(height);
        view->m_viewHeight = DomeViewHeight(height);
        view->Render();
        const RenderedFrame shown(500, 250);
        int lit = 0;
        for (int y = 0; y < 250; y += 10)
            for (int x = 0; x < 500; x += 10)
            {
                const Rgb c = shown.At(x, y);
                lit += c.r > 200 || c.g > 200 ? 1 : 0;
            }
        // At the dome's foot or top the eye looks along the ground or over the dome's crown: half the view.
        EXPECT_GT(lit, 50 * 25 * 2 / 5) << "the dome or the ground fills much of the view";
    }
    frame->Destroy();
    SharedFloatImage.reset();
    PumpFor(100);
}
