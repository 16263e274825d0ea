// Helpers of the main-window tests: the built skin and the started editor.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "skin/Skin.h"
#include "app/StartUp.h"
#include "browser/BrowseResult.h"
#include "browser/MyBD.h"
#include "controls/MySlider.h"
#include "platform/Paths.h"
#include "setdoc/MyFrame.h"
#include "support/GuiTestSupport.h"

namespace mainwindow {

using ::At;

// The program folder is the build folder, whose img/ holds the skin the build drew; skin and colours are put back
// afterwards for the next test of the process.
class BuiltSkin
{
public:
    BuiltSkin()
    {
        ::setenv("TESSARO_PROGRAM_DIR", TESSARO_BUILD_DIR, 1);
        SetSkinColourDefaults(g_skinColours);
        LoadSkinBitmaps();
    }
    ~BuiltSkin()
    {
        ::unsetenv("TESSARO_PROGRAM_DIR");
        g_skinBitmaps = SkinBitmaps();
        SetSkinColourDefaults(g_skinColours);
    }
};

// A mouse event over a control at x (y 7), with the left button and Alt as given.
inline wxMouseEvent Mouse(wxWindow* target, wxEventType type, int x, bool leftHeld, bool alt)
{
    wxMouseEvent event(type);
    event.SetEventObject(target);
    event.SetId(target->GetId());
    event.SetPosition(wxPoint(x, 7));
    event.SetLeftDown(leftHeld);
    event.SetAltDown(alt);
    return event;
}

inline void Send(wxWindow* target, wxMouseEvent event)
{
    target->GetEventHandler()->ProcessEvent(event);
}

// Press at one x, drag to another, release: as the user drags a slider.
inline void Drag(MySlider* slider, int fromX, int toX, bool alt)
{
    Send(slider, Mouse(slider, wxEVT_LEFT_DOWN, fromX, true, alt));
    Send(slider, Mouse(slider, wxEVT_MOTION, toX, true, alt));
    Send(slider, Mouse(slider, wxEVT_LEFT_UP, toX, false, alt));
}

// The control's click, as its owner receives it.
inline void Click(wxWindow* control)
{
    wxCommandEvent click(wxEVT_BUTTON, control->GetId());
    click.SetEventObject(control);
    control->GetEventHandler()->ProcessEvent(click);
}

// Gives the window the keyboard and puts the caret at the end of the field, as a click into it does.
inline void ClickIntoField(MyFrame* frame, wxTextCtrl* field, wxUIActionSimulator& sim)
{
    frame->Raise();
    sim.MouseMove(field->GetScreenPosition() + wxPoint(field->GetSize().x - 3, 5));
    PumpFor(50);
    sim.MouseClick();
    PumpUntil([field] { return wxWindow::FindFocus() == field; }, 2000);
    field->SetInsertionPointEnd();
}

// The program's start over the built skin: the build folder holds no settings file to read, and none is written
// there; no browser runs.
inline MyFrame* StartEditor()
{
    StartUpOptions options;
    options.loadSettings = [](MyFrame&) {};
    options.runBrowser = [](MyFrame&) { return 0; };
    // What the window tells the user is printed, never waited for; tests that look at it put their own here.
    options.tellUser = [](const wxString& message) {
        std::fprintf(stderr, "told the user: %s\n", static_cast<const char*>(message.utf8_str()));
    };
    return StartTessaro(options);
}

// The editor as the program starts it, shown and on screen.
// While one lives, every collection browser the editor runs ends at once, as if the user had chosen the set at
// `path` to edit; any other dialog is left to the next hook.
struct BrowserChoosesSet : wxModalDialogHook
{
    explicit BrowserChoosesSet(const wxString& path) : path(path) { Register(); }
    ~BrowserChoosesSet() override { Unregister(); }
    wxString path;
    int Enter(wxDialog* dialog) override
    {
        auto* browser = dynamic_cast<MyBD*>(dialog);
        if (!browser)
            return wxID_NONE;
        browser->result = BROWSE_EDIT;
        browser->chosenSetFile = path;
        browser->chosenSetFolder = FolderOf(path);
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

class StartedEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = StartEditor();
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(PumpUntil([this] { return frame->IsShownOnScreen(); }, 5000));
        PumpFor(200);
    }
    void TearDown() override
    {
        if (frame)
            frame->Destroy();
        PumpFor(50);
    }

    BuiltSkin skin;
    MyFrame* frame = nullptr;
};

}  // namespace mainwindow
