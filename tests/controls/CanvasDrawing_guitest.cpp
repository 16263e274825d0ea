// What the drawn controls and list canvases share below their own code: a skin picture drawn with or without its
// mask (or not at all when it failed to load), and a command queued to the window's own handler.
#include <gtest/gtest.h>

#include <vector>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

#include "controls/CanvasDrawing.h"
#include "controls/EventPassing.h"
#include "support/GuiTestSupport.h"

namespace {

const wxColour kGround(10, 20, 30);
const wxColour kInk(200, 100, 50);
const wxColour kKey(255, 0, 255);

// 4 x 4 in ink, its left half in the mask colour, so the left half is transparent where the mask is used.
wxBitmap HalfMaskedPicture()
{
    wxImage image(4, 4);
    image.SetRGB(wxRect(0, 0, 4, 4), kInk.Red(), kInk.Green(), kInk.Blue());
    image.SetRGB(wxRect(0, 0, 2, 4), kKey.Red(), kKey.Green(), kKey.Blue());
    image.SetMaskColour(kKey.Red(), kKey.Green(), kKey.Blue());
    return wxBitmap(image);
}

// An 8 x 8 ground with the picture drawn at (2, 2).
wxImage DrawnOnGround(const wxBitmap& picture, bool useMask)
{
    wxBitmap target(8, 8, 24);
    {
        wxMemoryDC dc(target);
        dc.SetBackground(wxBrush(kGround));
        dc.Clear();
        DrawPicture(dc, picture, 2, 2, useMask);
    }
    return target.ConvertToImage();
}

TEST(CanvasDrawing, PictureKeepsWhatLiesBelowItsMaskOnlyWithTheMask)
{
    struct Case
    {
        bool useMask;
        wxColour maskedHalf;
    };
    for (const Case& c : {Case{true, kGround}, Case{false, kKey}})
    {
        SCOPED_TRACE(c.useMask ? "with the mask" : "without the mask");
        const wxImage image = DrawnOnGround(HalfMaskedPicture(), c.useMask);
        EXPECT_EQ(At(image, 2, 2), c.maskedHalf);
        EXPECT_EQ(At(image, 3, 5), c.maskedHalf);
        EXPECT_EQ(At(image, 4, 2), kInk);
        EXPECT_EQ(At(image, 5, 5), kInk);
        EXPECT_EQ(At(image, 1, 1), kGround);  // outside the picture
        EXPECT_EQ(At(image, 6, 6), kGround);
    }
}

TEST(CanvasDrawing, PictureThatFailedToLoadDrawsNothingAndRaisesNoAssertion)
{
    for (bool useMask : {true, false})
    {
        const wxImage image = DrawnOnGround(wxBitmap(), useMask);
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                ASSERT_EQ(At(image, x, y), kGround) << x << "," << y;
    }
}

TEST(EventPassing, QueuedCommandReachesTheWindowOnlyAfterTheCurrentHandlerReturns)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "queued command");
    std::vector<std::pair<int, wxObject*>> received;
    frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) {
        received.emplace_back(event.GetId(), event.GetEventObject());
    });

    QueueCommand(*frame, 4711);
    QueueCommand(*frame, 4712);
    EXPECT_TRUE(received.empty());  // nothing runs inside the caller

    PumpUntil([&] { return received.size() == 2; });
    const std::vector<std::pair<int, wxObject*>> expected = {{4711, frame}, {4712, frame}};
    EXPECT_EQ(received, expected);
    frame->Destroy();
    PumpFor(20);
}

}  // namespace
