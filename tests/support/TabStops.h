// Tab round a window as a user does, checking every stop it makes.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <typeinfo>
#include <vector>

#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "controls/CanvasDrawing.h"
#include "skin/SkinContrast.h"
#include "support/GuiTestSupport.h"

namespace tabstops {

inline void CaptureShown(wxWindow& parent, std::map<wxWindow*, wxImage>& looks)
{
    for (wxWindow* child : parent.GetChildren())
    {
        if (child->IsTopLevel() || !child->IsShownOnScreen())
            continue;
        looks[child] = Capture(child);
        CaptureShown(*child, looks);
    }
}

// Presses Tab from `start` (a text field of the window) until the keyboard is back there, and checks that every
// stop on the way is a text field or shows that it has the keyboard: its look differs from its look before the
// round. A window with stops of its own (a list whose rows Tab goes through) keeps the keyboard for several Tabs,
// its look changing at each. The keys go through the X server, so the pointer must rest on the window. The stops,
// in order.
inline std::vector<wxWindow*> TabRound(wxWindow& window, wxTextCtrl& start)
{
    start.SetFocus();
    EXPECT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == &start; }, 2000));
    PumpFor(100);
    std::map<wxWindow*, wxImage> before;
    CaptureShown(window, before);
    wxUIActionSimulator sim;
    std::vector<wxWindow*> stops;
    wxImage lastLook;  // of the last stop, when it had the keyboard
    for (int tab = 0; tab < 100; ++tab)
    {
        sim.Char(WXK_TAB);
        PumpFor(60);
        wxWindow* focus = wxWindow::FindFocus();
        if (focus == &start)
            return stops;
        const bool stayed = !stops.empty() && focus == stops.back();
        if (focus == nullptr || (stayed && SamePixels(Capture(focus), lastLook)))
        {
            ADD_FAILURE() << "Tab lost the keyboard after " << stops.size() << " stops";
            return stops;
        }
        lastLook = Capture(focus);
        stops.push_back(focus);
        if (dynamic_cast<wxTextCtrl*>(focus) != nullptr)
            continue;
        const auto look = before.find(focus);
        EXPECT_TRUE(look != before.end() && !SamePixels(Capture(focus), look->second))
            << "stop " << stops.size() << ", a " << typeid(*focus).name() << " with id "
            << focus->GetId() << " at " << focus->GetPosition().x << ", " << focus->GetPosition().y
            << ", shows nothing when it has the keyboard";
    }
    ADD_FAILURE() << "Tab never came back to the first field";
    return stops;
}

// Gives `button` (a picture button, whose picture fills it) the keyboard and checks that its mark stands out on
// the band around it in `window`: most pixels on the mark's edge change to a colour of contrast 3 or more.
inline void ExpectBandMarkOnFocus(wxWindow& window, wxWindow& button)
{
    PumpFor(100);
    const wxImage before = Capture(&window);
    button.SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == &button; }, 2000));
    PumpFor(100);
    const wxImage after = Capture(&window);
    const wxRect mark = PageButtonMarkRect(button);
    int pixels = 0, standingOut = 0;
    for (int x = mark.GetLeft(); x <= mark.GetRight(); ++x)
        for (int y = mark.GetTop(); y <= mark.GetBottom(); ++y)
        {
            if (x != mark.GetLeft() && x != mark.GetRight() && y != mark.GetTop() && y != mark.GetBottom())
                continue;
            ++pixels;
            const wxColour was(before.GetRed(x, y), before.GetGreen(x, y), before.GetBlue(x, y));
            const wxColour is(after.GetRed(x, y), after.GetGreen(x, y), after.GetBlue(x, y));
            standingOut += ContrastRatio(was, is) >= 3.0;
        }
    EXPECT_GE(standingOut * 5, pixels * 2) << standingOut << " of " << pixels << " pixels of the mark stand out";
}

}  // namespace tabstops
