// Long work on the window's thread: what the user types while it runs is dropped when it ends.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include <wx/evtloop.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "controls/DelayedProgress.h"
#include "document/MapImages.h"
#include "imaging/ImageFile.h"
#include "platform/Paths.h"
#include "setdoc/MainWindowTestSupport.h"
#include "support/TestSupport.h"

using namespace mainwindow;

namespace {

class TypingDuringWork : public StartedEditor
{
protected:
    void SetUp() override
    {
        StartedEditor::SetUp();
        folder = temp.Path();
        setPath = JoinPath(folder, "small.vxl");
        const FreeImagePtr picture = MakeFloatImage(64, 32, [](int, int) { return FloatPixel{0.5f, 0.5f, 0.5f}; });
        ASSERT_TRUE(SaveImage(picture.get(), JoinPath(folder, "bg.png"), FIF_PNG));
        WriteFileBytes(setPath, "[Header]\r\nName = \"Small\"\r\nAuthor = \"Ann\"\r\n\r\n[Background]\r\n"
                                "BGfile = \"bg.png\"\r\n");
    }

    TempFolder temp;
    wxString folder;
    wxString setPath;
    wxUIActionSimulator sim;
};

}  // namespace

// The harness's keys wait in the toolkit's queue until it is read, so keys typed from inside a command reach the
// window only after the command, as a user's keys do: dropped when the command is long work, delivered otherwise.
TEST_F(TypingDuringWork, KeysTypedWhileASetOpensAreDropped)
{
    ASSERT_TRUE(frame->ReadSetFile(setPath, folder));
    PumpFor(100);
    wxTextCtrl* author = frame->m_authorText;
    ClickIntoField(frame, author, sim);
    ASSERT_EQ(wxWindow::FindFocus(), author);
    ASSERT_EQ(author->GetValue(), "Ann");

    // A short command: what is typed meanwhile arrives when it returns.
    RunInEventLoop(frame, [&] { sim.Text("zz"); });
    PumpFor(200);
    ASSERT_EQ(author->GetValue(), "Annzz");
    author->SetValue("Ann");

    // Opening a set: typed while the images are read, dropped when the opening ends.
    int typed = 0;
    g_imageDecodeObserver = [&](const wxString&) {
        if (typed++ == 0)
            sim.Text("zz");
    };
    bool opened = false;
    RunInEventLoop(frame, [&] { opened = frame->ReadSetFile(setPath, folder); });
    g_imageDecodeObserver = nullptr;
    PumpFor(200);
    EXPECT_TRUE(opened);
    EXPECT_GT(typed, 0);
    // A set opens with the keyboard in its name, which the keys typed meanwhile did not reach either.
    EXPECT_EQ(wxWindow::FindFocus(), frame->m_nameText);
    EXPECT_EQ(frame->m_nameText->GetValue(), frame->m_header.name);
    EXPECT_FALSE(frame->m_header.name.Contains("zz"));
    EXPECT_EQ(author->GetValue(), "Ann");
    EXPECT_EQ(frame->m_header.author, "Ann");

    // Typing after the work reaches the field again, once the user clicks into it.
    ClickIntoField(frame, author, sim);
    ASSERT_EQ(wxWindow::FindFocus(), author);
    author->SetInsertionPointEnd();
    sim.Text("q");
    PumpFor(200);
    EXPECT_EQ(author->GetValue(), "Annq");
}

// A long opening shows its progress window, which disables the windows while it is up; cancelled there, the set
// stays as it was and the keyboard is back in the field it was in, typing into it as before.
TEST_F(TypingDuringWork, AfterAnOpeningCancelledInItsProgressWindowTheKeyboardIsWhereItWas)
{
    ASSERT_TRUE(frame->ReadSetFile(setPath, folder));
    PumpFor(100);
    wxTextCtrl* author = frame->m_authorText;
    ClickIntoField(frame, author, sim);
    ASSERT_EQ(wxWindow::FindFocus(), author);

    bool windowShown = false;
    frame->m_openProgress = [&](const wxString& path) -> TaskProgress {
        const TaskProgress shown = DelayedProgressWindow(frame, "Opening set", path);
        // The user's Cancel, once the window has been up a while.
        return [&, shown](int done, int total) {
            const bool going = shown(done, total);
            const wxWindow* progress = wxWindow::FindWindowByLabel("Opening set");
            if (!progress || !progress->IsShownOnScreen())
                return going;
            if (!windowShown)
            {
                windowShown = true;
                return going;
            }
            return false;
        };
    };
    g_imageDecodeObserver = [](const wxString&) { std::this_thread::sleep_for(std::chrono::milliseconds(1500)); };
    bool opened = true;
    RunInEventLoop(frame, [&] { opened = frame->ReadSetFile(setPath, folder); });
    g_imageDecodeObserver = nullptr;
    frame->m_openProgress = nullptr;
    PumpFor(300);
    EXPECT_TRUE(windowShown) << "the progress window never came";
    EXPECT_FALSE(opened);
    EXPECT_EQ(wxWindow::FindFocus(), author);
    sim.Text("q");
    PumpFor(200);
    EXPECT_EQ(author->GetValue(), "Annq");
}
