// The About box over the main window, and the Help menu's two pages.
#include <gtest/gtest.h>

#include <vector>

#include <wx/dcmemory.h>
#include <wx/image.h>

#include "app/MyAboutDialog.h"
#include "app/MyFrameHelpCommands.h"
#include "skin/Skin.h"
#include "skin/MainWindowIds.h"
#include "setdoc/MainWindowTestSupport.h"

namespace {

// Finds open About boxes by window name. The tests use the count to see one box open and none left
// after closing.
std::vector<wxWindow*> AboutWindows()
{
    std::vector<wxWindow*> found;
    for (wxWindow* window : wxTopLevelWindows)
        if (window->GetName() == "About")
            found.push_back(window);
    return found;
}

// Processes a mouse event synchronously through the window's own handler, the way a real press
// reaches the box.
void Send(wxWindow* target, wxEventType type)
{
    wxMouseEvent event(type);
    event.SetEventObject(target);
    event.SetPosition(wxPoint(200, 300));
    target->GetEventHandler()->ProcessEvent(event);
}

class AboutBox : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new MyFrame("Tessaro");
        // Without the bound help commands, the menu events sent by Command would reach no handler.
        BindHelpCommands(*frame);
    }
    void TearDown() override
    {
        // Destroy defers deletion, so pumping lets the frame go before the next test builds one.
        frame->Destroy();
        PumpFor(20);
    }
    void Command(int id)
    {
        // The event is processed at once. For wxID_ABOUT the call returns only after the modal box
        // has closed.
        wxCommandEvent menu(wxEVT_MENU, id);
        frame->GetEventHandler()->ProcessEvent(menu);
    }

    mainwindow::BuiltSkin skin;
    MyFrame* frame = nullptr;
};

TEST_F(AboutBox, ThePictureIsCentredAndOurCreditLineStaysPut)
{
    for (int height : {450, 446})
    {
        const int y0 = height == 450 ? 0 : -2;
        EXPECT_EQ(AboutPictureTop(height), y0);
        const std::vector<AboutLine> lines = AboutLines(height);
        ASSERT_EQ(lines.size(), 11u);
        EXPECT_EQ(lines[0].y, 410);
        EXPECT_EQ(lines[1].y, y0 + 110);
        EXPECT_EQ(lines[10].y, y0 + 275);
        EXPECT_EQ(lines[10].text, "FreeImage is used under the  FIPL, version 1.0");
    }
    EXPECT_TRUE(AboutLines(450)[0].text.StartsWith(wxString::FromUTF8("\xC2\xA9 ")));

    // Drawn 446 high, the picture's rows above the texts appear two rows higher.
    wxImage picture;
    ASSERT_TRUE(picture.LoadFile(SkinFolder() + kAboutPictureName, wxBITMAP_TYPE_PNG));
    ASSERT_EQ(picture.GetSize(), wxSize(kAboutWidth, kAboutHeight));
    wxBitmap drawn(kAboutWidth, 446, 24);
    {
        wxMemoryDC dc(drawn);
        MyAboutDialog::Draw(dc, drawn.GetSize());
    }
    const wxImage shown = drawn.ConvertToImage();
    // Compares the top 100 drawn rows with the picture's rows 2 lower; every pixel must match.
    int differing = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < kAboutWidth; ++x)
            if (mainwindow::At(shown, x, y) != mainwindow::At(picture, x, y + 2))
                ++differing;
    EXPECT_EQ(differing, 0);
}

TEST_F(AboutBox, ALeftPressClosesItARightPressDoesNot)
{
    // A second round shows the box opens again after a left press has closed it.
    for (int round = 0; round < 2; ++round)
    {
        bool stayedOpen = false;
        int shownAbout = 0;
        // This runs inside the modal box's event loop while Command is still waiting. It checks
        // the size and style, then shows that a right press leaves the box modal and a left press
        // closes it.
        frame->CallAfter([&] {
            const std::vector<wxWindow*> about = AboutWindows();
            shownAbout = static_cast<int>(about.size());
            if (about.empty())
                return;
            EXPECT_EQ(about[0]->GetClientSize(), wxSize(kAboutWidth, kAboutHeight));
            // The wxTAB_TRAVERSAL bit is masked off, so only wxSTAY_ON_TOP must remain.
            EXPECT_EQ(about[0]->GetWindowStyle() & ~wxTAB_TRAVERSAL, wxSTAY_ON_TOP);
            Send(about[0], wxEVT_RIGHT_DOWN);
            stayedOpen = about[0]->IsShown() && static_cast<wxDialog*>(about[0])->IsModal();
            Send(about[0], wxEVT_LEFT_DOWN);
        });
        Command(wxID_ABOUT);
        EXPECT_EQ(shownAbout, 1);
        EXPECT_TRUE(stayedOpen);
        // Gives the closed box time to be destroyed before counting the remaining About windows.
        PumpFor(20);
        EXPECT_TRUE(AboutWindows().empty());
    }
}

TEST_F(AboutBox, TheLinksOpenTheProjectsPages)
{
    // The global launcher is swapped for a recorder that reports an end without error at once. It
    // is restored afterwards for later tests.
    const BrowserLauncher saved = g_launchBrowser;
    std::vector<wxString> opened;
    g_launchBrowser = [&](const wxString& address, const OpenerWatch& watch) {
        opened.push_back(address);
        watch.ended(std::nullopt);
    };
    Command(ID_VISIT_FORUM);
    Command(ID_VISIT_UPDATES);
    g_launchBrowser = saved;
    EXPECT_EQ(opened, (std::vector<wxString>{kForumAddress, kUpdatesAddress}));
}

// A desktop that cannot open the page says so in a box over the window, not only on the terminal.
TEST_F(AboutBox, ALinkTheDesktopCannotOpenIsToldInTheWindow)
{
    const std::vector<wxString> savedOpener = g_desktopOpener;
    // A shell stands in for the desktop opener, writing to stderr and exiting with 3. The expected
    // message quotes the address, names sh and the exit status, then repeats the stderr text.
    g_desktopOpener = {"/bin/sh", "-c", "echo 'xdg-open: no method available' >&2; exit 3"};
    // The frame is shown because the test checks that the box's parent is this frame.
    frame->Show();
    MessageBoxCatcher boxes;
    Command(ID_VISIT_FORUM);
    // The opener runs as a separate process, so the box appears only after events are pumped.
    const bool told = PumpUntil([&] { return !boxes.messages.empty(); }, 10000);
    // Restored before the ASSERT, so a failed wait does not leave the shell opener in place.
    g_desktopOpener = savedOpener;
    ASSERT_TRUE(told);
    EXPECT_EQ(boxes.messages[0], wxString("\"") + kForumAddress +
                                     "\" could not be opened: sh ended with exit status 3.\n\n"
                                     "xdg-open: no method available");
    EXPECT_EQ(boxes.parents[0], frame);
}

}  // namespace
