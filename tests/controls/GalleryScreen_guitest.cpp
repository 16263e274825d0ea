// The gallery as it reaches the screen, and with the skin missing.
#include "controls/ControlGallery.h"

#include <cstdlib>

#include <wx/image.h>

#include "support/TestSupport.h"

namespace gallery {
namespace {

// Reads only red, green and blue, so the result compares equal to colours built from three
// components, which are opaque.
wxColour At(const wxImage& image, const wxPoint& p)
{
    return wxColour(image.GetRed(p.x, p.y), image.GetGreen(p.x, p.y), image.GetBlue(p.x, p.y));
}

// Takes the point in the picture's own coordinates; the test compares it with the control's pixel
// at the same client point.
wxColour PictureAt(const wxBitmap& bitmap, const wxPoint& p)
{
    return At(bitmap.ConvertToImage(), p);
}

// The pictures go to the folder named by TESSARO_GALLERY_SHOTS, when it is set, for a look by eye.
void Keep(const wxImage& image, const char* name)
{
    const char* folder = std::getenv("TESSARO_GALLERY_SHOTS");
    // An empty value counts as unset, and nothing is saved.
    if (folder && *folder)
    {
        EXPECT_TRUE(image.SaveFile(JoinPath(folder, wxString::Format("gallery-%s.png", name)), wxBITMAP_TYPE_PNG));
    }
}

TEST_F(GalleryTest, WhatReachesTheScreen)
{
    // Every comparison below reads a skin picture, so without one the rest would only report false
    // mismatches.
    ASSERT_TRUE(g_skinBitmaps.butok.IsOk()) << "the build's skin pictures are missing from " << BuiltSkinFolder();
    wxPanel* panel = frame->panel;
    // Capture(panel) gives a picture in the panel's coordinates; a child's client point goes
    // through the screen to land there.
    auto inPanel = [&](wxWindow* w, const wxPoint& p) { return panel->ScreenToClient(w->ClientToScreen(p)); };

    const wxImage normal = Capture(panel);
    Keep(normal, "normal");
    // The button's centre, e.g. (40, 12) for a button 80 by 24.
    const wxPoint inButton(frame->button0->GetSize().x / 2, frame->button0->GetSize().y / 2);
    EXPECT_EQ(At(normal, inPanel(frame->button0, inButton)), PictureAt(g_skinBitmaps.butok, inButton));
    EXPECT_EQ(At(normal, inPanel(frame->wait, wxPoint(100, 4))), wxColour(74, 103, 121));
    EXPECT_EQ(At(normal, inPanel(frame->checks[0], wxPoint(4, 4))), PictureAt(g_skinBitmaps.cboxon, wxPoint(4, 4)));
    EXPECT_EQ(At(normal, inPanel(frame->sliders[0], wxPoint(30, 7))), wxColour(60, 110, 60));

    pointer.MoveTo(frame->button0->ClientToScreen(inButton));
    // The hover capture means nothing unless the real pointer has set the hover state.
    ASSERT_EQ(frame->button0->m_hover, 1);
    const wxImage hover = Capture(panel);
    Keep(hover, "hover");
    EXPECT_EQ(At(hover, inPanel(frame->button0, inButton)), PictureAt(g_skinBitmaps.butok_mo, inButton));

    frame->wait->Start();
    frame->wait->Step(1, 4);
    EXPECT_EQ(frame->wait->GetSize(), wxSize(50, 8));
    EXPECT_EQ(At(Capture(panel), inPanel(frame->wait, wxPoint(25, 4))), wxColour(120, 160, 200));
    frame->wait->Finish();
    EXPECT_FALSE(frame->wait->IsShown());

    MyPopup* popup = frame->popup8;
    pointer.MoveTo(ScreenCentre(popup));
    pointer.Press();
    // Capturing the list needs it on screen first, so a timeout ends the test.
    ASSERT_TRUE(PumpUntil([&] { return popup->m_list->IsShown(); }));
    // y is 56 (16 + 2 * 16 + 8); the check below reads that row as selected and the row at 72 as
    // unselected.
    pointer.MoveTo(popup->ClientToScreen(wxPoint(60, 16 + 2 * 16 + 8)));
    wxImage open = Capture(panel);
    // The list is a window of its own over the panel: put its picture where it lies.
    const wxImage list = Capture(popup->m_list);
    open.Paste(list, inPanel(popup, wxPoint(0, 0)).x, inPanel(popup, wxPoint(0, 0)).y);
    Keep(open, "dropdown");
    EXPECT_EQ(At(list, wxPoint(140, 16 + 2 * 16 + 8)), g_skinColours.Cinputsel);
    EXPECT_EQ(At(list, wxPoint(140, 16 + 3 * 16 + 8)), g_skinColours.Cinputbg);
    pointer.Release();

    // For a look by hand: the gallery stays up until its window is closed.
    if (std::getenv("TESSARO_GALLERY_HOLD"))
    {
        // The handler does not skip the event, so closing only leaves the loop; the frame is not
        // destroyed by it.
        frame->Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent&) { wxTheApp->ExitMainLoop(); });
        wxTheApp->MainLoop();
    }
}

TEST(MissingSkin, ControlsDrawNothingThereButStillClick)
{
    TempFolder programFolder;
    // The program folder is an empty temporary one, so each skin picture fails to load.
    wxSetEnv("TESSARO_PROGRAM_DIR", programFolder.Path());
    SetSkinColourDefaults(g_skinColours);
    {
        wxLogNull quiet;  // every picture fails to load
        LoadSkinBitmaps();
    }
    ASSERT_FALSE(g_skinBitmaps.butok.IsOk());
    GalleryFrame* frame = new GalleryFrame;
    frame->Show();
    PumpFor(300);
    // Events sent while the frame came up are dropped so that only the clicks below count.
    frame->records.clear();

    EXPECT_EQ(frame->icns->m_caption->GetPosition().x, 10);
    EXPECT_EQ(frame->checks[0]->m_caption->GetPosition().x, 16);

    Pointer pointer;
    for (const GalleryFrame::Target& target : frame->ClickTargets())
    {
        frame->records.clear();
        pointer.MoveTo(ScreenCentre(target.window));
        pointer.Click();
        // The wait's result is ignored; a missing or doubled click shows in the check below, named
        // by target.what.
        PumpUntil([&] { return frame->Count(wxEVT_BUTTON) > 0; }, 1000);
        EXPECT_EQ(frame->Count(wxEVT_BUTTON, target.id), 1) << target.what;
    }

    frame->checks[0]->SetSize(40, 15);
    // A background no skin colour is likely to use: finding it at (4, 4) shows the checkbox drew
    // nothing there.
    frame->checks[0]->SetBackgroundColour(wxColour(1, 2, 3));
    wxBitmap bitmap(40, 15);
    {
        // The DC lives in its own scope so it lets go of the bitmap before ConvertToImage.
        wxMemoryDC dc(bitmap);
        frame->checks[0]->Draw(dc);
    }
    const wxImage image = bitmap.ConvertToImage();
    EXPECT_EQ(At(image, wxPoint(4, 4)), wxColour(1, 2, 3));

    frame->Destroy();
    // Destroy is deferred, so events are pumped before the environment is put back.
    PumpFor(50);
    wxUnsetEnv("TESSARO_PROGRAM_DIR");
}

}  // namespace
}  // namespace gallery
