// The keyboard given back after a wait reaches the control as the toolkit sees it, not only as the window library
// remembers it. A window given a control's keyboard before it was ever active, then disabled by a wait, has it
// taken away by GTK unseen; the library still names the control, and a control that holds others ignores a
// SetFocus it thinks has nothing to do. The window's keys then went nowhere once it was active.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/scrolwin.h>
#include <wx/uiaction.h>

#include "controls/PausedWindows.h"
#include "platform/FirstShow.h"
#include "support/GuiTestSupport.h"

namespace {

TEST(KeyboardComesBack, AControlFocusedBeforeItsWindowWasActiveHasTheKeysAfterAWait)
{
    // On a bare X server the keyboard goes where the pointer is: away from the window at first, into it later, as a
    // window manager makes a new window active in its own time.
    wxUIActionSimulator sim;
    auto* elsewhere = new wxFrame(nullptr, wxID_ANY, "Elsewhere", wxPoint(700, 50), wxSize(300, 200));
    auto* window = new wxFrame(nullptr, wxID_ANY, "Tessaro", wxPoint(50, 50), wxSize(400, 300));
    auto* grid = new wxScrolledWindow(window, wxID_ANY);  // holds others, as the browser's grid does
    int keys = 0;
    grid->Bind(wxEVT_CHAR, [&](wxKeyEvent&) { ++keys; });
    elsewhere->Show();
    window->Show();
    PumpUntil([&] { return window->IsShownOnScreen() && elsewhere->IsShownOnScreen(); });
    sim.MouseMove(elsewhere->GetScreenRect().GetLeftTop() + wxPoint(40, 40));
    ASSERT_TRUE(WaitUntilActive(elsewhere));

    grid->SetFocus();
    {
        const PausedWindows wait;
        PumpFor(50);
    }
    EXPECT_TRUE(IsWidgetWithin(KeyboardWidgetOf(window->GetHandle()), grid->GetHandle()))
        << "the toolkit gives the window's keys to no control";

    sim.MouseMove(window->GetScreenRect().GetLeftTop() + wxPoint(80, 80));
    ASSERT_TRUE(WaitUntilActive(window));
    sim.Char('a');
    EXPECT_TRUE(PumpUntil([&] { return keys == 1; }, 10000)) << "the key typed in the window reached nothing";
    window->Destroy();
    elsewhere->Destroy();
    PumpFor(20);
}

}  // namespace
