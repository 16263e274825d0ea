/*
 * Builds a main window by hand with a light, a plate, a latched sun, white page thumbnails, a
 * gamma of 2 and a set path, then checks that ClearSet returns each of these to its empty or
 * default value.
 */
#include <gtest/gtest.h>

#include <wx/bmpbuttn.h>

#include "controls/ApplySwitchButton.h"
#include "lights/MyLightCanvas.h"
#include "plates/MyPlateCanvas.h"
#include "setdoc/MyFrame.h"

TEST(MyFrame, ClearSetEmptiesTheChildWindowsListsUnlatchesTheSunAndBlanksTheThumbnails)
{
    MyFrame* frame = new MyFrame("Tessaro");
    // The canvases are attached here so that ClearSet has a light list and a plate list to empty.
    frame->m_lightCanvas = new MyLightCanvas(frame, wxID_ANY, wxPoint(610, 200), wxSize(180, 200), wxBORDER_NONE);
    frame->m_plateCanvas = new MyPlateCanvas(frame, wxID_ANY, wxPoint(120, 350), wxSize(450, 200), wxBORDER_NONE);
    frame->m_lightCanvas->AddLight("Sun", 1, 2, 3, 1, 0.5, 0.5, "");
    // Nonzero modes make their reset to 0 observable below.
    frame->m_lightCanvas->m_placingOn = 1;
    frame->m_plateCanvas->AddPlate("plate.jpg", "", "", 0, 0, 0, 30, 0, "");
    frame->m_plateCanvas->m_plateMoveMode = 1;
    // The sun latched and every page button showing a white thumbnail, as after opening a set.
    frame->m_sunOn = 1;
    frame->m_sunOnOffSwitch->SetLit(true);
    const std::pair<wxBitmap*, wxBitmapButton*> pages[] = {{&frame->m_iconThumb, frame->m_iconButton},
                                                          {&frame->m_bgThumb, frame->m_bgButton},
                                                          {&frame->m_envThumb, frame->m_envButton},
                                                          {&frame->m_refThumb, frame->m_refButton}};
    // A new wxImage starts black, so painting it white lets the later check tell the blank
    // thumbnail apart from this one.
    wxImage white(50, 50);
    white.SetRGB(wxRect(0, 0, 50, 50), 255, 255, 255);
    for (const auto& [thumb, button] : pages)
    {
        *thumb = wxBitmap(white, 24);
        button->SetBitmapLabel(*thumb);
    }
    frame->m_environment.gamma = 2.0f;
    frame->m_setPath = "/sets/a/a.vxl";

    // Before the window was ever shown and without a plate view, as at start-up.
    frame->ClearSet();

    EXPECT_EQ(frame->m_lightCanvas->m_lightCount, 0);
    EXPECT_EQ(frame->m_lightCanvas->m_currentLight, -1);
    EXPECT_EQ(frame->m_lightCanvas->m_placingOn, 0);
    EXPECT_EQ(frame->m_plateCanvas->m_plateCount, 0);
    EXPECT_EQ(frame->m_plateCanvas->m_plateMoveMode, 0);
    EXPECT_EQ(frame->m_sunOn, 0);
    EXPECT_EQ(frame->m_sunOnOffSwitch->m_latched, 0);
    EXPECT_EQ(frame->m_sunOnOffSwitch->m_hover, 0);
    // Each button shows the one blank thumbnail a page without a picture has: black, 50 x 50.
    for (const auto& [thumb, button] : pages)
    {
        const wxImage shown = button->GetBitmapLabel().ConvertToImage();
        ASSERT_EQ(shown.GetSize(), wxSize(50, 50));
        // Channels are never negative, so the sum is 0 only when all three are 0; a white
        // thumbnail would give 765.
        EXPECT_EQ(shown.GetRed(25, 25) + shown.GetGreen(0, 49) + shown.GetBlue(49, 0), 0);
        EXPECT_EQ(thumb->GetSize(), wxSize(50, 50));
    }
    EXPECT_EQ(frame->m_environment.gamma, 1.0);
    // Never set above, so this checks the value ClearSet leaves rather than one restored from the
    // test.
    EXPECT_EQ(frame->m_sunMulti, 1.4f);
    EXPECT_TRUE(frame->m_setPath.empty());
    // Destroy, not delete, is how a wxWidgets top-level window is released.
    frame->Destroy();
}
