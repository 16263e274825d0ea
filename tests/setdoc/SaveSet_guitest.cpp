// File -> Save and Save as on a main window, the save dialog and the replace question answered by the test.
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <optional>
#include <thread>

#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/filename.h>

#include "controls/MessageBox.h"
#include "settings/Settings.h"
#include "platform/CommitJournal.h"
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
        m_savedBeside = g_askSaveBesideOtherSet;
        g_askSaveBesideOtherSet = [this](wxWindow*, const wxString& path, const std::vector<wxString>& others) {
            besides.emplace_back(path, others);
            return saveBeside;
        };
        m_savedThroughLink = g_askSaveThroughLink;
        g_askSaveThroughLink = [this](wxWindow*, const wxString& path, const wxString& target) {
            throughLinks.emplace_back(path, target);
            return saveThroughLink;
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
        g_askSaveBesideOtherSet = m_savedBeside;
        g_askSaveThroughLink = m_savedThroughLink;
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
    std::vector<std::pair<wxString, std::vector<wxString>>> besides;  // the other-description question's
    bool saveBeside = true;
    SetFilesQuestion m_savedBeside;
    std::vector<std::pair<wxString, wxString>> throughLinks;  // the link question's: the link, its file
    bool saveThroughLink = true;
    LinkQuestion m_savedThroughLink;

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
    ASSERT_EQ(besides.size(), 1u);  // but the browser lists one of the two
    EXPECT_EQ(besides[0].second, std::vector<wxString>{"first.vxl"});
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
    const SetFilesQuestion savedQuestion = g_askSaveAwayFromPictures;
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

// A new description in a folder that holds one of its kind already is one the browser does not list once another
// set is open: Save As says so before writing, naming which it lists, and offers Duplicate. Replacing a file, a
// folder of no such file and a description of the other kind ask nothing.
TEST_F(SaveSet, SaveAsBesideAnotherDescriptionSaysWhichTheBrowserLists)
{
    const wxString alps = folder.File("alps/alps.vxl");
    MakeFolders(FolderOf(alps));
    WriteFileBytes(alps, "as opened");
    OpenedFrom(alps);
    const wxString zz = folder.File("alps/zz.vxl");

    saveBeside = false;
    answers = {zz};
    Command(ID_SAVE_SET_AS);
    ASSERT_EQ(besides.size(), 1u);
    EXPECT_EQ(besides[0], (std::pair<wxString, std::vector<wxString>>{zz, {"alps.vxl"}}));
    EXPECT_FALSE(wxFileExists(zz));
    EXPECT_EQ(frame->m_setPath, alps);

    saveBeside = true;
    for (const wxString& chosen : {zz, alps, folder.File("alps/alps.vxk"), folder.File("beach.vxl")})
    {
        answers = {chosen};
        Command(ID_SAVE_SET_AS);
        EXPECT_TRUE(wxFileExists(chosen)) << chosen;
    }
    EXPECT_EQ(besides.size(), 2u);
    EXPECT_TRUE(messages.empty());

    // The message names the file the browser lists with the new one saved, also when the new one comes first.
    EXPECT_EQ(BesideOtherSetMessage(zz, {"alps.vxl"}),
              "The folder \"" + FolderOf(alps) + "\" already holds the set description \"alps.vxl\".\n"
              "The browser lists one \".vxl\" set a folder, the first by name or the one open in the editor: with "
              "\"zz.vxl\" saved there, it lists \"alps.vxl\", and \"zz.vxl\" only while open in the editor.\n\n"
              "Duplicate, in the browser, copies a whole set with its pictures into a folder of its own.\n"
              "Save \"zz.vxl\" there all the same?");
    EXPECT_TRUE(BesideOtherSetMessage(folder.File("alps/aa.vxl"), {"alps.vxl", "zz.vxl"})
                    .Contains("holds the set descriptions \"alps.vxl\" and 1 more.\n"))
        << BesideOtherSetMessage(folder.File("alps/aa.vxl"), {"alps.vxl", "zz.vxl"});
    EXPECT_TRUE(BesideOtherSetMessage(folder.File("alps/aa.vxl"), {"alps.vxl", "zz.vxl"})
                    .Contains("it lists \"aa.vxl\", and \"alps.vxl\", \"zz.vxl\" only while open"));

    // The program's own box, answered No through the toolkit's hook.
    g_askSaveBesideOtherSet = m_savedBeside;
    const wxString yy = folder.File("alps/yy.vxl");
    answers = {yy};
    MessageBoxCatcher boxes;
    boxes.answer = wxID_NO;
    Command(ID_SAVE_SET_AS);
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0], BesideOtherSetMessage(yy, {"alps.vxl", "zz.vxl"}));
    EXPECT_FALSE(wxFileExists(yy));
}

// Save As onto a name that is a link: the question says it is a link and where it leads; the pictures are looked
// for where the file lands; the write gives that file the set and keeps the link; and Save afterwards writes that
// same file again.
TEST_F(SaveSet, SaveAsOntoALinkJudgesAndWritesTheFileItLeadsTo)
{
    const wxString pano = folder.File("pano");
    const wxString other = folder.File("other");
    const wxString away = folder.File("away");
    for (const wxString& made : {pano, other, away})
        MakeFolders(made);
    WriteFileBytes(JoinPath(pano, "bg.jpg"), "a picture");
    const wxString own = JoinPath(pano, "pano.vxl");
    WriteFileBytes(own, "as opened");
    WriteFileBytes(JoinPath(other, "other.vxl"), "the other set");
    OpenedFrom(own);
    frame->m_imageFolder = pano;
    frame->m_background.file = "bg.jpg";
    frame->m_background.present = 1;
    std::vector<wxString> awayAsked;
    const SetFilesQuestion savedAway = g_askSaveAwayFromPictures;
    g_askSaveAwayFromPictures = [&](wxWindow*, const wxString& path, const std::vector<wxString>&) {
        awayAsked.push_back(path);
        return true;
    };
    const auto isLink = [](const wxString& path) {
        return wxFileName::Exists(path, wxFILE_EXISTS_SYMLINK | wxFILE_EXISTS_NO_FOLLOW);
    };

    // A link away from the pictures that leads back to the set's own file: no pictures question, the link one.
    const wxString back = JoinPath(away, "back.vxl");
    ASSERT_EQ(::symlink("../pano/pano.vxl", back.utf8_str()), 0);
    answers = {back};
    Command(ID_SAVE_SET_AS);
    EXPECT_TRUE(awayAsked.empty());
    ASSERT_EQ(throughLinks.size(), 1u);
    EXPECT_EQ(throughLinks[0], std::make_pair(back, own));
    EXPECT_TRUE(questions.empty()) << "one question, not also the plain replace one";
    EXPECT_NE(ReadFileBytes(own), "as opened");
    EXPECT_TRUE(isLink(back));
    EXPECT_EQ(frame->m_setPath, own);

    // A link beside the pictures that leads to another folder: the pictures are missed there; No writes nothing.
    const wxString out = JoinPath(pano, "out.vxl");
    const wxString target = JoinPath(other, "other.vxl");
    ASSERT_EQ(::symlink("../other/other.vxl", out.utf8_str()), 0);
    saveThroughLink = false;
    answers = {out};
    Command(ID_SAVE_SET_AS);
    EXPECT_EQ(awayAsked, std::vector<wxString>{target});
    ASSERT_EQ(throughLinks.size(), 2u);
    EXPECT_EQ(throughLinks[1], std::make_pair(out, target));
    EXPECT_EQ(ReadFileBytes(target), "the other set");
    EXPECT_EQ(frame->m_setPath, own);

    // Yes: the file it leads to takes the set, and is the set's file from now on: Save writes it again, and the
    // link still leads there.
    saveThroughLink = true;
    answers = {out};
    Command(ID_SAVE_SET_AS);
    EXPECT_EQ(frame->m_setPath, target);
    EXPECT_EQ(frame->m_setFolder, other);
    frame->m_authorText->SetValue("Someone");
    Command(ID_SAVE_SET);
    EXPECT_NE(ReadFileBytes(target).find("Author = \"Someone\""), std::string::npos);
    EXPECT_TRUE(isLink(out));
    EXPECT_EQ(ReadFileBytes(out), ReadFileBytes(target));
    EXPECT_TRUE(messages.empty());

    // The program's own question names the link and the file, and says what saving does to it.
    EXPECT_EQ(SaveThroughLinkMessage(out, target),
              "\"" + out + "\" is a link to \"" + target + "\".\nSaving replaces that file with the set shown "
              "here, and the link stays as it is.\nReplace it?");
    const wxString nowhere = JoinPath(away, "nowhere.vxl");
    ASSERT_EQ(::symlink("../other/new.vxl", nowhere.utf8_str()), 0);
    EXPECT_EQ(SaveThroughLinkMessage(nowhere, JoinPath(other, "new.vxl")),
              "\"" + nowhere + "\" is a link to \"" + JoinPath(other, "new.vxl") + "\".\nThat file does not exist "
              "yet: saving makes it, with the set shown here, and the link leads to it.\nSave there?");
    ASSERT_EQ(::chmod(target.utf8_str(), 0444), 0);
    EXPECT_TRUE(SaveThroughLinkMessage(out, target).Contains(" That file is read-only. It stays read-only.\n"
                                                             "Replace it?"));
    g_askSaveThroughLink = m_savedThroughLink;
    answers = {out};
    MessageBoxCatcher boxes;
    boxes.answer = wxID_NO;
    Command(ID_SAVE_SET_AS);
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0], SaveThroughLinkMessage(out, target));
    g_askSaveAwayFromPictures = savedAway;
}

// Whether a hold of a folder found it held by another and waits.
std::atomic<bool> s_holdWaits{false};

int NotingTheWait(int descriptor, int operation)
{
    const int result = ::flock(descriptor, operation);
    const int error = errno;
    if (result != 0 && error == EWOULDBLOCK)
        s_holdWaits = true;
    errno = error;
    return result;
}

// Another writer holding the set's folder replaces the set file while a Save waits for the folder, as a Replace of
// the same set by another process does: once the Save holds the folder it asks, as about any change on disk, and
// writes nothing over the new file unless the user says so.
TEST_F(SaveSet, ASaveThatWaitedForAnotherWritersReplaceAsksBeforeWriting)
{
    const wxString file = folder.File("alps.vxl");
    WriteFileBytes(file, "as opened");
    OpenedFrom(file);
    const std::string alps = Named("Alps");
    std::vector<wxString> asked;
    bool overwrite = false;
    const ReplaceQuestion savedAsk = g_askOverwriteChangedSet;
    g_askOverwriteChangedSet = [&](wxWindow*, const wxString& path) {
        asked.push_back(path);
        return overwrite;
    };
    const auto savedLock = g_lockFolder;
    g_lockFolder = NotingTheWait;
    // The other writer: holds the folder, and once the Save waits for it puts its new set in place and ends.
    const auto saveDuringAReplace = [&](const std::string& replaced) {
        std::atomic<bool> held{false};
        s_holdWaits = false;
        std::thread other([&] {
            const int fd = ::open(folder.Path().utf8_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::flock(fd, LOCK_EX);
            held = true;
            while (!s_holdWaits)
                std::this_thread::yield();
            WriteFileBytes(folder.File(".replace"), replaced);
            ::rename(folder.File(".replace").utf8_str(), file.utf8_str());
            ::close(fd);
        });
        while (!held)
            std::this_thread::yield();
        Command(ID_SAVE_SET);
        other.join();
    };

    saveDuringAReplace("the set as the Replace wrote it");
    EXPECT_EQ(asked, std::vector<wxString>{file});
    EXPECT_EQ(ReadFileBytes(file), "the set as the Replace wrote it");

    overwrite = true;
    OpenedFrom(file);  // read again: only the second Replace is new to the editor
    saveDuringAReplace("the set as a second Replace wrote it");
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(ReadFileBytes(file), alps);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(frame->m_setFileStamp == StampOfFile(file)) << "the next Save asks nothing";
    Command(ID_SAVE_SET);
    EXPECT_EQ(asked.size(), 2u);

    g_lockFolder = savedLock;
    g_askOverwriteChangedSet = savedAsk;
}

}  // namespace
