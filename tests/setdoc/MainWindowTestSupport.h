// Helpers of the main-window tests: the built skin and the started editor.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include <wx/image.h>

#include "app/Skin.h"
#include "app/StartUp.h"
#include "platform/Paths.h"
#include "setdoc/MyFrame.h"
#include "support/GuiTestSupport.h"

namespace mainwindow {

inline wxColour At(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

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

// The program's start over the built skin: the build folder holds no settings file to read, and none is written
// there; no browser runs.
inline MyFrame* StartEditor()
{
    StartUpOptions options;
    options.loadSettings = [](MyFrame&) {};
    options.runBrowser = [](MyFrame&) { return 0; };
    return StartTessaro(options);
}

// The editor as the program starts it, shown and on screen.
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
