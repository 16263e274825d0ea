// The colour swatch: its colour, its chooser and the clicks it never makes.
#include <wx/colordlg.h>
#include <wx/modalhook.h>

#include "controls/ControlGallery.h"
#include "controls/MyColorButton.h"

namespace gallery {
namespace {

// Each test gets a frame with a panel and a swatch of colour (10, 20, 30); the global chooser is
// saved in SetUp and restored in TearDown, so a test may replace it freely. The panel counts the
// button and motion events that reach it from the swatch.
class SwatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = g_colourChooser;
        frame = new wxFrame(nullptr, wxID_ANY, "Swatch", wxPoint(0, 0), wxSize(200, 100));
        panel = new wxPanel(frame, wxID_ANY);
        swatch = new MyColorButton(panel, 337, 10, 20, 30, wxNullBitmap, wxPoint(20, 20), wxSize(15, 15));
        // Button events rise to the panel as command events; mouse motion does not rise by itself,
        // so a motion count above zero means the swatch passes it on.
        panel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ++clicks; });
        panel->Bind(wxEVT_MOTION, [this](wxMouseEvent&) { ++motions; });
    }
    void TearDown() override
    {
        g_colourChooser = m_saved;
        frame->Destroy();
        // Destroy is deferred; pumping lets it happen before the next test.
        PumpFor(20);
    }
    // Sends a synthetic mouse event at (5, 5) straight to the swatch's handler; ProcessEvent is
    // synchronous, so the chooser has run by the time Send returns.
    void Send(wxEventType type)
    {
        wxMouseEvent event(type);
        event.SetEventObject(swatch);
        event.SetPosition(wxPoint(5, 5));
        // The left button reads as held only for a press or a double click.
        event.SetLeftDown(type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK);
        swatch->GetEventHandler()->ProcessEvent(event);
    }

    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
    MyColorButton* swatch = nullptr;
    int clicks = 0;
    int motions = 0;

private:
    ColourChooser m_saved;
};

TEST_F(SwatchTest, ComponentsKeepTheirLowEightBits)
{
    struct Case
    {
        int in;
        int kept;
    };
    // Only the low byte is kept: 300 is 256 + 44, giving 44; 256 gives 0; -1 gives 255; alpha is
    // 255 each time.
    for (const Case c : {Case{300, 44}, Case{256, 0}, Case{-1, 255}, Case{255, 255}})
    {
        MyColorButton made(panel, wxID_ANY, c.in, 0, c.in, wxNullBitmap, wxPoint(0, 0), wxSize(15, 15));
        EXPECT_EQ(made.m_colour, wxColour(c.kept, 0, c.kept, 255)) << c.in;
    }
}

TEST_F(SwatchTest, ChoosingAndCancelling)
{
    std::vector<wxColour> asked;
    std::optional<wxColour> answer;
    // The chooser records the colour it starts from; an empty answer stands for a cancelled
    // chooser.
    g_colourChooser = [&](const wxColour& start) {
        asked.push_back(start);
        return answer;
    };
    Send(wxEVT_LEFT_DOWN);
    EXPECT_EQ(swatch->m_colour, wxColour(10, 20, 30, 255)) << "a cancelled chooser changes nothing";

    // The chooser's alpha of 7 is dropped: the swatch keeps 255.
    answer = wxColour(200, 100, 50, 7);
    Send(wxEVT_LEFT_DOWN);
    EXPECT_EQ(swatch->m_colour, wxColour(200, 100, 50, 255));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], wxColour(10, 20, 30, 255));
    // Once the chooser has returned, the open marker is back to 0.
    EXPECT_EQ(swatch->m_dialogOpen, 0);
}

TEST_F(SwatchTest, APressWhileTheChooserIsOpenOpensNoSecondOne)
{
    int opened = 0;
    g_colourChooser = [&](const wxColour&) -> std::optional<wxColour> {
        ++opened;
        // Inside the chooser the marker reads 3, and the press sent from here must not start a
        // second chooser, so opened stays 1.
        EXPECT_EQ(swatch->m_dialogOpen, 3);
        Send(wxEVT_LEFT_DOWN);
        return wxColour(1, 2, 3);
    };
    Send(wxEVT_LEFT_DOWN);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(swatch->m_colour, wxColour(1, 2, 3, 255));
}

// Under the real pointer: a click opens the chooser and no button event follows; double clicks do not click
// either, and the pointer's other events still reach the parent.
TEST_F(SwatchTest, ItNeverClicks)
{
    int opened = 0;
    g_colourChooser = [&](const wxColour&) -> std::optional<wxColour> {
        ++opened;
        return wxColour(90, 80, 70);
    };
    frame->Show();
    frame->Raise();
    // Shown, raised and pumped so the real pointer reaches the swatch.
    PumpFor(300);
    Pointer pointer;
    pointer.MoveTo(ScreenCentre(swatch));
    pointer.Click();
    PumpFor(100);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(swatch->m_colour, wxColour(90, 80, 70, 255));
    EXPECT_EQ(clicks, 0);
    EXPECT_GT(motions, 0) << "motion passes on to the parent";

    // Synthetic events after the real click still make no button event.
    Send(wxEVT_LEFT_DCLICK);
    Send(wxEVT_LEFT_UP);
    EXPECT_EQ(clicks, 0);
}

TEST_F(SwatchTest, PaintsItsColourInABlackFrame)
{
    swatch->m_colour = wxColour(0, 160, 80);
    wxBitmap bitmap(15, 15);
    wxMemoryDC dc(bitmap);
    swatch->Draw(dc);
    // Releasing the bitmap from the DC before ConvertToImage.
    dc.SelectObject(wxNullBitmap);
    const wxImage image = bitmap.ConvertToImage();
    // The frame's edges are smoothed a little on this platform.
    auto brightness = [&](int x, int y) { return image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y); };
    // A sum under 48 out of 765 allows for the smoothed frame.
    EXPECT_LT(brightness(0, 0), 48);
    EXPECT_LT(brightness(14, 14), 48);
    EXPECT_LT(brightness(0, 7), 48);
    EXPECT_EQ(image.GetRed(7, 7), 0);
    EXPECT_EQ(image.GetGreen(7, 7), 160);
    EXPECT_EQ(image.GetBlue(7, 7), 80);
}

// The system's colour dialog, as a swatch opens it by default.
class RecordingHook : public wxModalDialogHook
{
public:
    // The hook sees modal dialogs only between Register and Unregister, that is for this object's
    // lifetime.
    RecordingHook() { Register(); }
    ~RecordingHook() override { Unregister(); }
    wxString title;
    wxColour start;
    bool parentless = false;

protected:
    // Records the dialog, then schedules EndModal(wxID_CANCEL) to run once its modal loop turns;
    // returning wxID_NONE lets the dialog show as usual.
    int Enter(wxDialog* dialog) override
    {
        title = dialog->GetTitle();
        parentless = dialog->GetParent() == nullptr;
        if (auto* colours = dynamic_cast<wxColourDialog*>(dialog))
            start = colours->GetColourData().GetColour();
        dialog->CallAfter([dialog] { dialog->EndModal(wxID_CANCEL); });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

TEST_F(SwatchTest, TheDefaultChooserIsTheColourDialog)
{
    RecordingHook hook;
    // The scheduled cancel makes the chooser give back no colour.
    EXPECT_FALSE(ChooseColourWithDialog(wxColour(12, 34, 56)));
    EXPECT_EQ(hook.title, "Choose Color");
    EXPECT_EQ(hook.start, wxColour(12, 34, 56));
    EXPECT_TRUE(hook.parentless);
}

}  // namespace
}  // namespace gallery
