#include <gtest/gtest.h>

#include "lights/MyLightCanvas.h"
#include "plates/MyPlateCanvas.h"
#include "setdoc/MyFrame.h"

TEST(MyFrame, ClearSetEmptiesTheChildWindowsListsAndReleasesTheThumbnails)
{
    MyFrame* frame = new MyFrame("Tessaro");
    frame->m_lightCanvas = new MyLightCanvas(frame, wxID_ANY, wxPoint(610, 200), wxSize(180, 200), wxBORDER_NONE);
    frame->m_plateCanvas = new MyPlateCanvas(frame, wxID_ANY, wxPoint(120, 350), wxSize(450, 200), wxBORDER_NONE);
    frame->m_lightCanvas->AddLight("Sun", 1, 2, 3, 1, 0.5, 0.5, "");
    frame->m_lightCanvas->m_placingOn = 1;
    frame->m_plateCanvas->AddPlate("plate.jpg", "", "", 0, 0, 0, 30, 0, "");
    frame->m_plateCanvas->m_plateMoveMode = 1;
    for (wxBitmap* thumb : {&frame->m_iconThumb, &frame->m_bgThumb, &frame->m_envThumb, &frame->m_refThumb})
        *thumb = wxBitmap(50, 50, 24);
    frame->m_environment.gamma = 2.0f;
    frame->m_setPath = "/sets/a/a.vxl";

    // Before the window was ever shown and without a plate view, as at start-up.
    frame->ClearSet();

    EXPECT_EQ(frame->m_lightCanvas->m_lightCount, 0);
    EXPECT_EQ(frame->m_lightCanvas->m_currentLight, -1);
    EXPECT_EQ(frame->m_lightCanvas->m_placingOn, 0);
    EXPECT_EQ(frame->m_plateCanvas->m_plateCount, 0);
    EXPECT_EQ(frame->m_plateCanvas->m_plateMoveMode, 0);
    for (const wxBitmap* thumb : {&frame->m_iconThumb, &frame->m_bgThumb, &frame->m_envThumb, &frame->m_refThumb})
        EXPECT_FALSE(thumb->IsOk());
    EXPECT_EQ(frame->m_environment.gamma, 1.0f);
    EXPECT_EQ(frame->m_sunMulti, 1.4f);
    EXPECT_TRUE(frame->m_setPath.empty());
    frame->Destroy();
}
