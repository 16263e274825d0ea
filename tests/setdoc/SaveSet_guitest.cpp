// File -> Save and Save as on a main window, the save dialog and the replace question answered by the test.
#include <gtest/gtest.h>

#include <deque>
#include <optional>

#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include <sys/stat.h>

#include "controls/MessageBox.h"
#include "settings/Settings.h"
#include "platform/Paths.h"
#include "skin/MainWindowIds.h"
#include "setdoc/MyFrame.h"
#include "document/SetDocument.h"
#include "setdoc/MyFrameSave.h"
#include "support/FileDialogAnswer.h"
#include "support/GuiTestSupport.h"
#include "support/TestSupport.h"

namespace {

class SaveSet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedChooser = g_saveSetChooser;
        m_savedQuestion = g_askReplaceSet;
        m_savedCollection = CurrentCollectionFolder;
        CurrentCollectionFolder = folder.Path();
        g_saveSetChooser = [this](wxWindow*, const wxString& start,
                                  const wxString& name) -> std::optional<wxString> {
            chooserStarts.push_back(start);
            chooserNames.push_back(name);
            if (answers.empty())
                return std::nullopt;
            std::optional<wxString> answer = answers.front();
            answers.pop_front();
            return answer;
        };
        g_askReplaceSet = [this](wxWindow*, const wxString& path) {
            questions.push_back(path);
            return replace;
        };
        frame = new MyFrame("Tessaro");
        frame->m_showWriteFailure = [this](const wxString& message) { messages.push_back(message); };
    }
    void TearDown() override
    {
        frame->Destroy();
        PumpFor(20);
        g_saveSetChooser = m_savedChooser;
        g_askReplaceSet = m_savedQuestion;
        CurrentCollectionFolder = m_savedCollection;
    }
    void Command(int id)
    {
        wxCommandEvent menu(wxEVT_MENU, id);
        frame->GetEventHandler()->ProcessEvent(menu);
    }
    // The set as if opened from `path`.
    void OpenedFrom(const wxString& path)
    {
        frame->m_setPath = path;
        frame->m_setFolder = FolderOf(path);
        frame->m_imageFolder = folder.File("images");
        frame->m_hasSetPath = 1;
        frame->m_setFileStamp = StampOfFile(path);
    }
    std::string Named(const char* name)
    {
        frame->m_header.name = name;
        TempFolder scratch;
        EXPECT_TRUE(frame->WriteSetFile(scratch.File("x.vxl")).ok);
        return ReadFileBytes(scratch.File("x.vxl"));
    }

    TempFolder folder;
    MyFrame* frame = nullptr;
    std::deque<std::optional<wxString>> answers;
    std::vector<wxString> chooserStarts;
    std::vector<wxString> chooserNames;
    std::vector<wxString> questions;
    std::vector<wxString> messages;
    bool replace = true;
    ReplaceQuestion m_savedQuestion;

private:
    SaveSetChooser m_savedChooser;
    wxString m_savedCollection;
};

TEST_F(SaveSet, SaveWritesTheSetsOwnFileAndSaveAsMovesItToTheNewOne)
{
    const wxString first = folder.File("first.vxl");
    const wxString second = folder.File("second.vxl");
    WriteFileBytes(first, "as opened");
    OpenedFrom(first);

    const std::string alps = Named("Alps");
    Command(ID_SAVE_SET);
    EXPECT_TRUE(chooserStarts.empty());
    EXPECT_EQ(ReadFileBytes(first), alps);

    answers = {second};
    Command(ID_SAVE_SET_AS);
    // The dialog starts at the set's own file.
    EXPECT_EQ(chooserStarts, std::vector<wxString>{folder.Path()});
    EXPECT_EQ(chooserNames, std::vector<wxString>{"first.vxl"});
    EXPECT_TRUE(questions.empty());  // nothing was there to replace
    EXPECT_EQ(ReadFileBytes(second), alps);
    EXPECT_EQ(frame->m_setPath, second);
    EXPECT_EQ(frame->m_setFolder, folder.Path());
    EXPECT_EQ(frame->m_hasSetPath, 1);
    EXPECT_EQ(frame->m_imageFolder, folder.File("images"));

    // The next Save goes to the new file; the one opened first keeps what it had.
    const std::string dolomites = Named("Dolomites");
    Command(ID_SAVE_SET);
    EXPECT_EQ(chooserStarts.size(), 1u);
    EXPECT_EQ(ReadFileBytes(second), dolomites);
    EXPECT_EQ(ReadFileBytes(first), alps);
    EXPECT_TRUE(messages.empty());
}

TEST_F(SaveSet, ASetWithoutAFileAsksEveryTimeAndExistingFilesOnlyWhenAllowed)
{
    const std::string alps = Named("Alps");
    // A bare name gets the set extension.
    answers = {folder.File("Alps"), folder.File("Alps.vxl"), std::nullopt};
    Command(ID_SAVE_SET);
    EXPECT_EQ(ReadFileBytes(folder.File("Alps.vxl")), alps);
    EXPECT_EQ(frame->m_hasSetPath, 0);
    EXPECT_TRUE(frame->m_setPath.empty());

    // Now the file exists: answered No, nothing is written.
    replace = false;
    const std::string other = Named("Other");
    Command(ID_SAVE_SET);
    EXPECT_EQ(chooserStarts.size(), 2u);
    EXPECT_EQ(questions, std::vector<wxString>{folder.File("Alps.vxl")});
    EXPECT_EQ(ReadFileBytes(folder.File("Alps.vxl")), alps);

    // Cancelled: nothing asked, nothing written.
    Command(ID_SAVE_SET);
    EXPECT_EQ(chooserStarts.size(), 3u);
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_EQ(ReadFileBytes(folder.File("Alps.vxl")), alps);

    // Save as answered No keeps the file and the remembered path.
    answers = {folder.File("Alps.vxl")};
    Command(ID_SAVE_SET_AS);
    EXPECT_EQ(ReadFileBytes(folder.File("Alps.vxl")), alps);
    EXPECT_EQ(frame->m_hasSetPath, 0);

    // Answered Yes, it is replaced.
    replace = true;
    answers = {folder.File("Alps.vxl")};
    Command(ID_SAVE_SET_AS);
    EXPECT_EQ(questions.size(), 3u);
    EXPECT_EQ(ReadFileBytes(folder.File("Alps.vxl")), other);
    EXPECT_EQ(frame->m_setPath, folder.File("Alps.vxl"));
    EXPECT_TRUE(messages.empty());
}

TEST_F(SaveSet, AFailedWriteSaysSoOnceAndChangesNothing)
{
    const wxString first = folder.File("first.vxl");
    WriteFileBytes(first, "as opened");
    OpenedFrom(first);

    answers = {folder.File("missing/new.vxl")};
    Command(ID_SAVE_SET_AS);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].Find("new.vxl"), wxNOT_FOUND) << messages[0];
    EXPECT_EQ(frame->m_setPath, first);
    EXPECT_EQ(frame->m_setFolder, folder.Path());
    EXPECT_EQ(ReadFileBytes(first), "as opened");

    // The set's own file, whose folder became a file: one more message, and still nothing changed.
    const wxString blocked = folder.File("blocked");
    WriteFileBytes(blocked, "a file, not a folder");
    OpenedFrom(blocked + "/set.vxl");
    Command(ID_SAVE_SET);
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(frame->m_setPath, blocked + "/set.vxl");
    EXPECT_EQ(ReadFileBytes(blocked), "a file, not a folder");
}

// The save dialog and the question as the program shows them, answered through the toolkit's dialog hook.
TEST_F(SaveSet, TheRealDialogAndQuestion)
{
    g_saveSetChooser = ChooseSaveSetWithDialog;
    g_askReplaceSet = m_savedQuestion;
    WriteFileBytes(folder.File("Alps.vxl"), "kept");
    wxString seen;
    const auto look = [&seen](wxFileDialog& dialog) {
        seen = dialog.GetMessage() + "|" + dialog.GetDirectory() + "|" + dialog.GetWildcard() + "|" +
               dialog.GetFilename() + "|" + ((dialog.GetWindowStyle() & wxFD_OVERWRITE_PROMPT) ? "ask" : "");
    };
    wxTEST_DIALOG(Command(ID_SAVE_SET_AS), FileDialogAnswer(folder.File("Alps"), look),
                  wxExpectDismissableModal<MyMessageDialog>(wxID_NO));
    EXPECT_EQ(seen, "Save Vexa as...|" + folder.Path() + "|Vexa files (*.vxl)|*.vxl||");
    EXPECT_EQ(ReadFileBytes(folder.File("Alps.vxl")), "kept");
    EXPECT_EQ(frame->m_hasSetPath, 0);
}

// A set file the user made read-only is not replaced unasked. No keeps its bytes and mode; Yes writes the set, and
// the file stays read-only. Save as onto such a file asks the same question.
TEST_F(SaveSet, AReadOnlySetFileIsReplacedOnlyWhenTheUserSaysSo)
{
    const wxString file = folder.File("alps.vxl");
    WriteFileBytes(file, "as opened");
    ASSERT_EQ(::chmod(file.utf8_str(), 0444), 0);
    const auto mode = [&file] {
        struct stat info {};
        ::stat(file.utf8_str(), &info);
        return info.st_mode & 07777;
    };
    OpenedFrom(file);
    const std::string alps = Named("Alps");

    MessageBoxCatcher boxes;
    boxes.answer = wxID_NO;
    Command(ID_SAVE_SET);
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0], "\"" + file + "\" is read-only.\nReplace it with the set shown here? It stays read-only.");
    EXPECT_EQ(ReadFileBytes(file), "as opened");
    EXPECT_EQ(mode(), 0444u);

    boxes.answer = wxID_YES;
    Command(ID_SAVE_SET);
    EXPECT_EQ(boxes.messages.size(), 2u);
    EXPECT_EQ(ReadFileBytes(file), alps);
    EXPECT_EQ(mode(), 0444u);
    EXPECT_TRUE(messages.empty());

    // Save as: the read-only question in place of the plain replace question.
    boxes.answer = wxID_NO;
    answers = {file};
    const std::string other = Named("Other");
    Command(ID_SAVE_SET_AS);
    EXPECT_EQ(boxes.messages.size(), 3u);
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(ReadFileBytes(file), alps);

    // A file that may be written is saved without a question.
    ASSERT_EQ(::chmod(file.utf8_str(), 0644), 0);
    Command(ID_SAVE_SET);
    EXPECT_EQ(boxes.messages.size(), 3u);
    EXPECT_EQ(ReadFileBytes(file), other);
}

// A set's description saved away from its pictures would show none of them: Save as starts in the set's folder
// with its file's name, and a folder without the pictures is named before anything is written. The title and the
// next Save follow the file written.
TEST_F(SaveSet, SaveAsStartsAtTheSetAndAsksBeforeLeavingItsPictures)
{
    const wxString setFolder = folder.File("linky");
    MakeFolders(setFolder);
    for (const char* picture : {"icon.jpg", "bg.jpg"})
        WriteFileBytes(JoinPath(setFolder, picture), "not decoded here");
    const wxString linky = JoinPath(setFolder, "linky.vxl");
    WriteFileBytes(linky, "[Header]\r\nName = \"Linky\"\r\nICOfile = \"icon.jpg\"\r\n"
                          "[Background]\r\nBGfile = \"bg.jpg\"\r\nPLATEfile = \"gone.jpg\"\r\n");
    frame->m_tellUser = [](const wxString&) {};  // the pictures do not decode: told, and kept in the set
    ASSERT_TRUE(frame->ReadSetFile(linky, setFolder));
    frame->m_setPath = linky;
    frame->m_setFolder = setFolder;
    frame->m_hasSetPath = 1;
    frame->m_setFileStamp = StampOfFile(linky);
    frame->MarkSetSaved();
    EXPECT_EQ(frame->GetTitle(), "Tessaro - Linky - linky.vxl (" + setFolder + ")");

    std::vector<std::pair<wxString, std::vector<wxString>>> asked;
    bool saveThere = false;
    const AwayFromPicturesQuestion savedQuestion = g_askSaveAwayFromPictures;
    g_askSaveAwayFromPictures = [&](wxWindow*, const wxString& path, const std::vector<wxString>& left) {
        asked.emplace_back(path, left);
        return saveThere;
    };

    // Into the collection folder: asked, naming the pictures that lie beside the set; No writes nothing.
    const wxString away = folder.File("Linky Copy.vxl");
    answers = {folder.File("Linky Copy")};
    Command(ID_SAVE_SET_AS);
    EXPECT_EQ(chooserStarts, std::vector<wxString>{setFolder});
    EXPECT_EQ(chooserNames, std::vector<wxString>{"linky.vxl"});
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, away);
    EXPECT_EQ(asked[0].second, (std::vector<wxString>{"icon.jpg", "bg.jpg"}));
    EXPECT_FALSE(wxFileExists(away));
    EXPECT_EQ(frame->m_setPath, linky);

    // Beside its pictures under another name: no question; the title and the next Save follow the new file.
    const wxString other = JoinPath(setFolder, "Linky Copy.vxl");
    answers = {other};
    Command(ID_SAVE_SET_AS);
    EXPECT_EQ(asked.size(), 1u);
    ASSERT_TRUE(wxFileExists(other));
    EXPECT_EQ(frame->m_setPath, other);
    EXPECT_EQ(frame->GetTitle(), "Tessaro - Linky - Linky Copy.vxl (" + setFolder + ")");
    const std::string before = ReadFileBytes(linky);
    frame->m_authorText->SetValue("Someone");
    Command(ID_SAVE_SET);
    EXPECT_NE(ReadFileBytes(other).find("Author = \"Someone\""), std::string::npos);
    EXPECT_EQ(ReadFileBytes(linky), before);

    // Answered Yes, the description alone goes where the user said.
    saveThere = true;
    answers = {away};
    Command(ID_SAVE_SET_AS);
    EXPECT_EQ(asked.size(), 2u);
    ASSERT_TRUE(wxFileExists(away));
    EXPECT_EQ(frame->GetTitle(), "Tessaro - Linky - Linky Copy.vxl (" + folder.Path() + ")");
    EXPECT_TRUE(messages.empty());
    g_askSaveAwayFromPictures = savedQuestion;
}

// The question as the program shows it, answered through the toolkit's dialog hook.
TEST_F(SaveSet, TheQuestionBeforeLeavingThePicturesNamesThemAndDuplicate)
{
    const wxString setFolder = folder.File("linky");
    MakeFolders(setFolder);
    WriteFileBytes(JoinPath(setFolder, "bg.jpg"), "a picture");
    frame->m_imageFolder = setFolder;
    frame->m_background.file = "bg.jpg";
    frame->m_background.present = 1;
    answers = {folder.File("away.vxl")};
    MessageBoxCatcher boxes;
    boxes.answer = wxID_NO;
    Command(ID_SAVE_SET);
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0], AwayFromPicturesMessage(folder.File("away.vxl"), {"bg.jpg"}));
    EXPECT_NE(boxes.messages[0].Find("Duplicate"), wxNOT_FOUND);
    EXPECT_FALSE(wxFileExists(folder.File("away.vxl")));
}

}  // namespace
