// Closing the main window: the question "Really Quit ?", the close box and the File menu's Exit that a No keeps
// open, and the plate view kept out of the question's way.
#include <gtest/gtest.h>

#include <cstdlib>

#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include "setdoc/MyFrameShutdown.h"
#include "skin/Skin.h"
#include "platform/Paths.h"
#include "preview/GLCanvasPlate.h"
#include "setdoc/MyFrame.h"
#include "support/GuiTestSupport.h"
#include "support/TestSupport.h"

namespace {

class Quit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedQuestion = g_askReallyQuit;
        LoadSkinBitmaps(g_skinBitmaps, JoinPath(JoinPath(TESSARO_BUILD_DIR, "img"), ""));
        frame = new MyFrame("Tessaro");
        frame->m_askOnQuit = 1;
        frame->Show();
        ASSERT_TRUE(PumpUntil([this] { return frame->IsShownOnScreen(); }, 5000));
    }
    void TearDown() override
    {
        if (Alive())
            frame->Destroy();
        PumpUntil([this] { return !Alive(); });
        g_askReallyQuit = m_savedQuestion;
        g_skinBitmaps = SkinBitmaps();
    }

    bool Alive() const { return wxTopLevelWindows.Find(frame) != nullptr; }
    // Still there once the toolkit has had its chance to delete it.
    bool Survives()
    {
        return !PumpUntil([this] { return !Alive(); }, 300);
    }
    void Answer(int answer)
    {
        g_askReallyQuit = [this, answer](wxWindow* parent) {
            ++asked;
            EXPECT_EQ(parent, frame);
            return answer;
        };
    }
    void Exit()
    {
        wxCommandEvent exit(wxEVT_MENU, wxID_EXIT);
        frame->GetEventHandler()->ProcessEvent(exit);
    }

    MyFrame* frame = nullptr;
    int asked = 0;

private:
    QuitQuestion m_savedQuestion;
};

TEST_F(Quit, TheCloseBoxAndNoKeepTheProgramRunning)
{
    Answer(wxID_NO);
    EXPECT_FALSE(frame->Close());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(Survives());
    EXPECT_TRUE(frame->IsShown());
}

TEST_F(Quit, TheCloseBoxAndYesEndIt)
{
    Answer(wxID_YES);
    frame->Close();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(Survives());
}

TEST_F(Quit, ExitAsksTheSameAndNoKeepsTheProgramAndItsFloatCopies)
{
    frame->m_envFloatImage = MakeFloatImage(4, 2, [](int, int) { return FloatPixel{1, 1, 1}; });
    frame->m_envFloatLoaded = 1;
    frame->m_refFloatImage = MakeFloatImage(4, 2, [](int, int) { return FloatPixel{1, 1, 1}; });
    frame->m_refFloatLoaded = 1;
    Answer(wxID_NO);
    Exit();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(Survives());
    EXPECT_EQ(frame->m_envFloatLoaded, 1);
    EXPECT_NE(frame->m_envFloatImage.get(), nullptr);
    EXPECT_EQ(frame->m_refFloatLoaded, 1);

    Answer(wxID_YES);
    Exit();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(frame->m_envFloatLoaded, 0);
    EXPECT_EQ(frame->m_envFloatImage.get(), nullptr);
    EXPECT_EQ(frame->m_refFloatLoaded, 0);
    EXPECT_EQ(frame->m_refFloatImage.get(), nullptr);
    EXPECT_FALSE(Survives());
}

TEST_F(Quit, OnThePlatesPageThePlateViewHidesDuringTheQuestion)
{
    frame->m_currentMap = MAP_PLATES;
    frame->m_plateView->Show();
    bool shownDuringQuestion = true;
    g_askReallyQuit = [&](wxWindow*) {
        shownDuringQuestion = frame->m_plateView->IsShown();
        return int(wxID_NO);
    };
    frame->Close();
    EXPECT_FALSE(shownDuringQuestion);
    EXPECT_TRUE(frame->m_plateView->IsShown());
    EXPECT_TRUE(Survives());
}

// The question itself: a modal message box over the window with Yes and No.
TEST_F(Quit, TheQuestionIsAYesNoMessageBox)
{
    class Reply : public wxModalDialogHook
    {
    public:
        Reply() { Register(); }
        ~Reply() override { Unregister(); }
        wxString message, caption;
        long style = 0;
        wxWindow* parent = nullptr;
        int width = 0, titleWidth = 0;

    protected:
        int Enter(wxDialog* dialog) override
        {
            auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
            if (!box)
                return wxID_NONE;
            message = box->GetMessage();
            caption = box->GetTitle();
            width = box->GetSize().x;
            titleWidth = box->GetTextExtent(caption).x;
            style = box->GetMessageDialogStyle();
            parent = box->GetParent();
            return wxID_NO;
        }
        void Exit(wxDialog*) override {}
    } reply;
    frame->Close();
    EXPECT_EQ(reply.message, "Really Quit ?");
    EXPECT_EQ(reply.caption, "Tessaro");
    // The title bar holds the window manager's buttons beside the title: the box leaves room for them and a larger
    // bold title, which a box fitted to its short question did not ("Te...aro").
    EXPECT_GE(reply.width, reply.titleWidth * 5 / 4 + 100);
    EXPECT_EQ(reply.style & (wxYES_NO | wxCANCEL | wxOK), wxYES_NO);
    EXPECT_EQ(reply.parent, frame);
    EXPECT_TRUE(Survives());
}

}  // namespace
