// Unsaved edits in the running editor: the title's mark, the Save / Discard / Cancel question before Open, New,
// Browse > Edit, Exit and the close box, and Save's question when the set file changed on disk meanwhile.
#include <sys/stat.h>
#include <utime.h>

#include <wx/bmpbuttn.h>
#include <wx/filefn.h>
#include <wx/textctrl.h>

#include "setdoc/MyFrameShutdown.h"
#include "browser/BrowseResult.h"
#include "browser/MyBD.h"
#include "lights/MyLightCanvas.h"
#include "skin/MainWindowIds.h"
#include "setdoc/MainWindowTestSupport.h"
#include "setdoc/MyFrameSave.h"
#include "setdoc/UnsavedEditsAnswer.h"
#include "support/TestSupport.h"

namespace mainwindow {
namespace {

// Builds the bytes of a small set file with CRLF line ends, where only the Name value differs
// between calls. The tests use name lengths on purpose: "Alpx" is as long as "Alps", while "Alps,
// edited elsewhere" is longer.
std::string SetBytes(const char* name)
{
    return std::string("[Header]\r\nName = \"") + name +
           "\"\r\nAuthor = \"Jane Roe\"\r\nGEOlat = 46.7999982833862305\r\nNorth = 12.500000\r\nHeight = "
           "1034.000000\r\n\r\n[Environment]\r\nEVfile = \"missing.exr\"\r\nEVmap = 1\r\nEVu = 0.250000\r\nEVv = "
           "0.000000\r\nEVheight = 0\r\nEVmulti = 1.234567\r\nEVgamma = 2.200000\r\n\r\n[Sun]\r\nSUNcolor = "
           "255,240,200\r\nSUNmulti = 3.500000\r\nSUNu = 0.100000\r\nSUNv = 0.200000\r\n\r\n";
}

// Runs on a started editor. It replaces the two global questions, the frame's file chooser and its
// write-failure report with lambdas that count each call and return whatever answer the test has
// set. It also writes two set files into a temporary folder.
class UnsavedEdits : public StartedEditor
{
protected:
    void SetUp() override
    {
        StartedEditor::SetUp();
        // The previous global questions are kept so TearDown can put them back. Otherwise later
        // tests would call lambdas that capture this destroyed fixture.
        m_savedQuit = g_askReallyQuit;
        m_savedOverwrite = g_askOverwriteChangedSet;
        g_askReallyQuit = [this](wxWindow*) {
            ++reallyQuitAsked;
            return reallyQuitAnswer;
        };
        g_askOverwriteChangedSet = [this](wxWindow*, const wxString&) {
            ++overwriteAsked;
            return overwriteAnswer;
        };
        alps = folder.File("alps.vxl");
        beach = folder.File("beach.vxl");
        WriteFileBytes(alps, SetBytes("Alps"));
        WriteFileBytes(beach, SetBytes("Beach"));
        // Counting the chooser's calls lets a test see whether Open went as far as the file
        // dialog. A Cancel, or a save that did not happen, must stop before it.
        frame->m_chooseFile = [this](const wxString&, const wxString&, const wxString&) {
            ++filesChosen;
            return chosenFile;
        };
        // Write failures are collected rather than shown, and several tests expect the list to
        // stay empty.
        frame->m_showWriteFailure = [this](const wxString& message) { failures.push_back(message); };
    }
    void TearDown() override
    {
        // When a case let the editor close, frame would point to a deleted window. It is set to
        // null so the base TearDown is not handed that pointer.
        if (frame && !Alive())
            frame = nullptr;
        StartedEditor::TearDown();
        // The globals are restored only after the base TearDown, so the counting lambdas still
        // answer any question asked while it runs.
        g_askReallyQuit = m_savedQuit;
        g_askOverwriteChangedSet = m_savedOverwrite;
    }

    // Looks frame up in the toolkit's list of top-level windows instead of dereferencing it,
    // because it may already be deleted.
    bool Alive() const { return wxTopLevelWindows.Find(frame) != nullptr; }
    // Still there once the toolkit has had its chance to delete it.
    bool Survives()
    {
        // Pumps events for up to 300 until the frame is gone. If that wait runs out, the frame has
        // survived.
        return !PumpUntil([this] { return !Alive(); }, 300);
    }
    void Command(int id)
    {
        // Sends the menu command synchronously through the frame's handler, as a menu pick would,
        // without needing a real menu.
        wxCommandEvent menu(wxEVT_MENU, id);
        frame->GetEventHandler()->ProcessEvent(menu);
    }
    void Open(const wxString& path)
    {
        // Sets the chooser's answer before the command, so ID_OPEN_SET receives this path without
        // showing a dialog.
        chosenFile = path;
        Command(ID_OPEN_SET);
    }
    // Alps opened, then its name typed over.
    void OpenAlpsAndEdit()
    {
        Open(alps);
        ASSERT_EQ(frame->m_header.name, "Alps");
        ASSERT_FALSE(frame->HasUnsavedEdits());
        frame->m_nameText->SetValue("Alps at dusk");
        ASSERT_TRUE(frame->HasUnsavedEdits());
    }
    wxString Title()
    {
        // The title is recomputed in answer to events, so pending events are pumped before it is
        // read.
        PumpFor(50);
        return frame->GetTitle();
    }

    TempFolder folder;
    wxString alps, beach;
    wxString chosenFile;
    int filesChosen = 0;
    int reallyQuitAsked = 0;
    // The default answer No keeps the program running unless a test asks it to quit.
    int reallyQuitAnswer = wxID_NO;
    int overwriteAsked = 0;
    bool overwriteAnswer = false;
    std::vector<wxString> failures;

private:
    QuitQuestion m_savedQuit;
    ReplaceQuestion m_savedOverwrite;
};

TEST_F(UnsavedEdits, TheTitleNamesTheSetAndMarksEditsUntilSavedOrUndone)
{
    EXPECT_FALSE(frame->HasUnsavedEdits()) << "a fresh editor holds nothing to lose";
    EXPECT_EQ(Title(), "Tessaro");
    Open(alps);
    // When the set has a name, the title reads the name followed by " - file (folder)". A trailing
    // " *" marks unsaved edits.
    const wxString file = " - alps.vxl (" + folder.Path() + ")";
    EXPECT_EQ(Title(), "Tessaro - Alps" + file);

    frame->m_nameText->SetValue("Alps at dusk");
    EXPECT_EQ(Title(), "Tessaro - Alps at dusk" + file + " *");
    frame->m_nameText->SetValue("Alps");
    // The mark compares the current set with the saved one rather than keeping a dirty flag, so
    // typing the old name back clears it.
    EXPECT_EQ(Title(), "Tessaro - Alps" + file) << "an edit undone by hand leaves nothing unsaved";

    // Edits that no text field of the window shows count too: a light moved in its list's editor.
    frame->m_lightCanvas->m_selectedLight = 0;
    frame->m_lightCanvas->m_uEdit->SetValue("0.75");
    ASSERT_EQ(frame->m_lightCanvas->lightU[0], 0.75);
    EXPECT_EQ(Title(), "Tessaro - Alps" + file + " *");
    frame->m_lightCanvas->m_uEdit->SetValue("0.1");  // as the file has it
    EXPECT_EQ(Title(), "Tessaro - Alps" + file) << "a light's edit undone by hand leaves nothing unsaved";
    frame->m_lightCanvas->m_uEdit->SetValue("0.75");
    EXPECT_EQ(Title(), "Tessaro - Alps" + file + " *");
    Command(ID_SAVE_SET);
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(Title(), "Tessaro - Alps" + file);
    // After the save, the file holds the moved light, so its bytes no longer match the originals.
    EXPECT_NE(ReadFileBytes(alps), SetBytes("Alps"));

    // Without a name the file alone.
    frame->m_nameText->SetValue("");
    EXPECT_EQ(Title(), "Tessaro - alps.vxl (" + folder.Path() + ") *");
}

// The mark is worked out again only after an event that can change the set: mouse moves over an idle editor
// compare nothing, so a change no event brought stays unseen by the title until one comes.
TEST_F(UnsavedEdits, OnlyEventsThatCanChangeTheSetLookAtItAgain)
{
    Open(alps);
    const wxString file = " - alps.vxl (" + folder.Path() + ")";
    ASSERT_EQ(Title(), "Tessaro - Alps" + file);
    // This change is made directly on the header, with no event, so the title cannot notice it
    // yet.
    frame->m_header.author = "Changed behind the window's back";
    // Twenty mouse moves and idle events, none of which can change the set, must leave the title
    // as it was.
    for (int i = 0; i < 20; ++i)
    {
        wxMouseEvent motion(wxEVT_MOTION);
        motion.SetPosition(wxPoint(100 + i, 100));
        frame->ProcessWindowEvent(motion);
        wxIdleEvent idle;
        frame->ProcessWindowEvent(idle);
    }
    EXPECT_EQ(Title(), "Tessaro - Alps" + file);
    // A key-up is an event that can change the set, so it triggers the comparison and the mark
    // appears.
    wxKeyEvent key(wxEVT_KEY_UP);
    frame->ProcessWindowEvent(key);
    EXPECT_EQ(Title(), "Tessaro - Alps" + file + " *");
}

TEST_F(UnsavedEdits, VisitingEveryPageOfAnOpenedSetEditsNothing)
{
    Open(alps);
    wxWindow* buttons[] = {frame->m_bgButton, frame->m_envButton, frame->m_refButton, frame->m_platesButton,
                           frame->m_iconButton};
    for (wxWindow* button : buttons)
    {
        Click(button);
        PumpFor(50);
        // The current page is printed in the failure message to show which page reported an edit.
        EXPECT_FALSE(frame->HasUnsavedEdits()) << "page " << frame->m_currentMap;
    }
}

TEST_F(UnsavedEdits, OpenAsksFirstAndEachAnswerDoesWhatItSays)
{
    struct Case
    {
        const char* what;
        int answer;
        bool opened;
        bool alpsWritten;
    };
    // Each case gives the answer to the question, whether Beach ends up opened, and whether Alps
    // was written with the edit.
    const Case cases[] = {
        {"Cancel", wxID_CANCEL, false, false},
        {"Discard", wxID_NO, true, false},
        {"Save", wxID_YES, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The Save case writes the edited name into alps.vxl, so both the saved state and the file
        // are reset before each case.
        frame->MarkSetSaved();  // each case starts without edits, whatever the last one left
        WriteFileBytes(alps, SetBytes("Alps"));
        OpenAlpsAndEdit();
        filesChosen = 0;
        // Answers the unsaved-edits question with c.answer and records the question's text and
        // button labels.
        UnsavedEditsAnswer answer(c.answer);
        Open(beach);
        ASSERT_EQ(answer.asked.size(), 1u);
        EXPECT_TRUE(answer.asked[0].StartsWith("\"Alps at dusk\" has unsaved edits.")) << answer.asked[0];
        ASSERT_EQ(answer.buttons.size(), 3u);
        // GTK spells the mnemonic with an underscore.
        for (wxString& label : answer.buttons)
            label.Replace("_", "&");
        EXPECT_EQ(answer.buttons, (std::vector<wxString>{"&Save", "&Discard", "&Cancel"}));
        // Cancel changes nothing: no file dialog, the same set, its edit and its file.
        EXPECT_EQ(filesChosen, c.opened ? 1 : 0);
        EXPECT_EQ(frame->m_header.name, c.opened ? "Beach" : "Alps at dusk");
        EXPECT_EQ(frame->m_setPath, c.opened ? beach : alps);
        EXPECT_EQ(frame->HasUnsavedEdits(), !c.opened);
        // Only the Save case may have written the edited name into alps.vxl.
        EXPECT_EQ(ReadFileBytes(alps).find("Alps at dusk") != std::string::npos, c.alpsWritten);
    }
    EXPECT_TRUE(failures.empty());
}

TEST_F(UnsavedEdits, OpenWithoutEditsAsksNothing)
{
    Open(alps);
    UnsavedEditsAnswer answer(wxID_CANCEL);
    Open(beach);
    EXPECT_TRUE(answer.asked.empty());
    EXPECT_EQ(frame->m_header.name, "Beach");
}

TEST_F(UnsavedEdits, ASaveThatDoesNotHappenKeepsTheSet)
{
    OpenAlpsAndEdit();
    // The file changed on disk and the user declines to overwrite it: nothing saved, so nothing is opened either.
    WriteFileBytes(alps, SetBytes("Alps, edited elsewhere"));
    overwriteAnswer = false;
    filesChosen = 0;
    UnsavedEditsAnswer answer(wxID_YES);
    Open(beach);
    EXPECT_EQ(overwriteAsked, 1);
    EXPECT_EQ(filesChosen, 0);
    EXPECT_EQ(frame->m_header.name, "Alps at dusk");
    EXPECT_EQ(ReadFileBytes(alps), SetBytes("Alps, edited elsewhere"));
}

TEST_F(UnsavedEdits, NewAndBrowseEditAskFirstAndCancelKeepsTheSet)
{
    OpenAlpsAndEdit();
    // Every dialog but the question is counted and left unshown: a cancel must not reach any.
    struct OtherDialogs : wxModalDialogHook
    {
        OtherDialogs() { Register(); }
        ~OtherDialogs() override { Unregister(); }
        int shown = 0;
        int Enter(wxDialog*) override
        {
            ++shown;
            return wxID_CANCEL;
        }
        void Exit(wxDialog*) override {}
    } others;
    {
        UnsavedEditsAnswer answer(wxID_CANCEL);
        Command(ID_NEW_FROM_HDR);
        EXPECT_EQ(answer.asked.size(), 1u);
        EXPECT_EQ(others.shown, 0) << "no set creation after Cancel";
    }
    EXPECT_EQ(frame->m_header.name, "Alps at dusk");

    // The browser chooses Beach to edit, then the question comes.
    const BrowserChoosesSet chooseBeach(beach);
    for (const int result : {BROWSE_EDIT})
    {
        UnsavedEditsAnswer answer(wxID_CANCEL);
        EXPECT_EQ(frame->RunBrowser(), result);
        EXPECT_EQ(answer.asked.size(), 1u);
        EXPECT_EQ(frame->m_header.name, "Alps at dusk");
        EXPECT_EQ(frame->m_setPath, alps);
    }
    // Discard opens Beach and leaves alps.vxl with its original bytes.
    UnsavedEditsAnswer discard(wxID_NO);
    EXPECT_EQ(frame->RunBrowser(), BROWSE_EDIT);
    EXPECT_EQ(discard.asked.size(), 1u);
    EXPECT_EQ(frame->m_header.name, "Beach");
    EXPECT_EQ(frame->m_setPath, beach);
    EXPECT_EQ(ReadFileBytes(alps), SetBytes("Alps"));
}

TEST_F(UnsavedEdits, ExitAndTheCloseBoxAskAboutEditsAndOnlyCancelKeepsTheProgram)
{
    struct Case
    {
        const char* what;
        bool exitMenu;
        int answer;
        bool survives;
        bool alpsWritten;
    };
    const Case cases[] = {
        {"Exit, Cancel", true, wxID_CANCEL, true, false},
        {"close box, Cancel", false, wxID_CANCEL, true, false},
        {"Exit, Discard", true, wxID_NO, false, false},
        {"close box, Save", false, wxID_YES, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // An earlier case let the editor close, so a new one is started. It gets only a chooser,
        // so from here on files chosen and write failures are not counted.
        if (!frame)
        {
            frame = StartEditor();
            frame->m_chooseFile = [this](const wxString&, const wxString&, const wxString&) { return chosenFile; };
        }
        frame->MarkSetSaved();  // each case starts without edits, whatever the last one left
        WriteFileBytes(alps, SetBytes("Alps"));
        OpenAlpsAndEdit();
        reallyQuitAsked = 0;
        UnsavedEditsAnswer answer(c.answer);
        if (c.exitMenu)
            Command(wxID_EXIT);
        else
            frame->Close();
        EXPECT_EQ(answer.asked.size(), 1u);
        // With unsaved edits, the edits question replaces the really-quit question instead of
        // coming before it.
        EXPECT_EQ(reallyQuitAsked, 0) << "one question, not two";
        EXPECT_EQ(Survives(), c.survives);
        EXPECT_EQ(ReadFileBytes(alps).find("Alps at dusk") != std::string::npos, c.alpsWritten);
        if (!c.survives)
            frame = nullptr;
        else
            EXPECT_TRUE(frame->HasUnsavedEdits());
    }
}

TEST_F(UnsavedEdits, ExitWithoutEditsAsksReallyQuitAndNoKeepsTheProgramRunning)
{
    Open(alps);
    reallyQuitAnswer = wxID_NO;
    // The edits question is armed with Yes only to show that it never comes when there are no
    // edits.
    UnsavedEditsAnswer answer(wxID_YES);
    Command(wxID_EXIT);
    EXPECT_EQ(reallyQuitAsked, 1);
    EXPECT_TRUE(answer.asked.empty());
    EXPECT_TRUE(Survives());
    EXPECT_TRUE(frame->IsShown());

    reallyQuitAnswer = wxID_YES;
    Command(wxID_EXIT);
    EXPECT_EQ(reallyQuitAsked, 2);
    EXPECT_FALSE(Survives());
    frame = nullptr;
}

// Save checks the set file against how this editor read or wrote it last: size or modification time changed means
// someone else wrote it.
TEST_F(UnsavedEdits, SaveAsksBeforeOverwritingAFileChangedOnDisk)
{
    // Each case names a change made to alps.vxl after it was opened, and whether Save should then
    // ask before overwriting.
    struct Case
    {
        const char* what;
        std::function<void(const wxString&)> change;
        bool asked;
    };
    const Case cases[] = {
        {"untouched", [](const wxString&) {}, false},
        {"rewritten longer", [](const wxString& path) { WriteFileBytes(path, SetBytes("Alps, edited")); }, true},
        {"same size, other time",
         [](const wxString& path) {
             // "Alpx" keeps the file size, and utime sets a fixed past modification time, so only
             // the time differs.
             WriteFileBytes(path, SetBytes("Alpx"));
             struct utimbuf times{1000000000, 1000000000};
             ::utime(path.utf8_str(), &times);
         },
         true},
        {"gone", [](const wxString& path) { wxRemoveFile(path); }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteFileBytes(alps, SetBytes("Alps"));
        Open(alps);
        frame->m_nameText->SetValue("Alps at dusk");
        c.change(alps);
        // The bytes after the change are kept to prove that a No leaves them. A removed file
        // counts as empty.
        const std::string before = wxFileExists(alps) ? ReadFileBytes(alps) : std::string();

        overwriteAsked = 0;
        overwriteAnswer = false;
        Command(ID_SAVE_SET);
        EXPECT_EQ(overwriteAsked, c.asked ? 1 : 0);
        if (c.asked)
        {
            EXPECT_EQ(ReadFileBytes(alps), before) << "No keeps the other program's file";
            EXPECT_TRUE(frame->HasUnsavedEdits());
            overwriteAnswer = true;
            // Answering Yes the second time overwrites the file, and the overwrite question count
            // becomes 2.
            Command(ID_SAVE_SET);
            EXPECT_EQ(overwriteAsked, 2);
        }
        EXPECT_NE(ReadFileBytes(alps).find("Alps at dusk"), std::string::npos);
        EXPECT_FALSE(frame->HasUnsavedEdits());
        // The editor's own save is no change made elsewhere.
        frame->m_nameText->SetValue("Alps at night");
        // Saving again must not ask, because the check compares against what this editor last
        // wrote.
        Command(ID_SAVE_SET);
        EXPECT_EQ(overwriteAsked, c.asked ? 2 : 0);
    }
    EXPECT_TRUE(failures.empty());
}

}  // namespace
}  // namespace mainwindow
