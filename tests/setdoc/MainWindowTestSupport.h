// Helpers of the main-window tests: the built skin, event pumping, screen captures and the started editor.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/utils.h>

#include "app/MyApp.h"
#include "app/Skin.h"
#include "platform/Paths.h"
#include "setdoc/MyFrame.h"

namespace mainwindow {

// Pumps the toolkit until `done` holds or the time runs out; true when it holds.
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 3000)
{
    const wxLongLong end = wxGetLocalTimeMillis() + timeoutMs;
    while (!done())
    {
        if (wxGetLocalTimeMillis() > end)
            return false;
        wxYield();
        wxMilliSleep(5);
    }
    return true;
}

// Pumps for a while, for events that should not come.
inline void PumpFor(int ms)
{
    PumpUntil([] { return false; }, ms);
}

// What the window's client area shows now, read back from the X server.
inline wxImage Capture(wxWindow* window)
{
    window->Update();
    const wxSize size = window->GetClientSize();
    wxBitmap bitmap(size);
    {
        wxClientDC screen(window);
        wxMemoryDC memory(bitmap);
        memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
    }
    return bitmap.ConvertToImage();
}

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
