// The two settings commands on the real main window: the first start without a settings file and Options ->
// Config, answered through the real dialog's OK and Close buttons.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include <wx/textctrl.h>

#include "app/ConfigDialogAnswer.h"
#include "app/MyFrameSettingsCommands.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"
#include "controls/MyTxtCanvas.h"
#include "platform/Paths.h"
#include "skin/MainWindowIds.h"
#include "setdoc/MyFrame.h"
#include "document/SetFileTestSupport.h"
#include "support/TestSupport.h"

namespace {

// The red set on the window in SetUp; a test that still finds it after a command knows the skin
// colours were never applied to the window.
const wxColour kUntouched(200, 0, 0);

// Each test gets a temporary program folder, default settings and skin colours, and a new main
// window with the settings commands bound. Failure messages go into `messages` instead of being
// shown.
class SettingsCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before anything is reset, so that TearDown can put the process-wide settings back
        // with StoreSettingsValues and no test inherits another's settings.
        m_saved = CurrentSettingsValues();
        m_savedMessage = g_showSettingsFailure;
        // A failed write now adds an entry to `messages`. The previous hook is kept in
        // m_savedMessage and restored in TearDown.
        g_showSettingsFailure = [this](wxWindow*, const wxString& message) { messages.push_back(message); };
        // The settings file is looked for in the program folder that this environment variable
        // names, so every test reads and writes tS.ini inside its own temporary folder.
        UseProgramFolder(m_folder.Path());
        SetSettingsDefaults();
        SetSkinColourDefaults(g_skinColours);
        // Emptied so that the folder values the tests check can only come from the settings file
        // or the dialog.
        CollectionFolders.clear();
        CurrentCollectionFolder.clear();
        PluginFolder.clear();
        LoadSkinBitmaps(g_skinBitmaps, JoinPath(JoinPath(TESSARO_BUILD_DIR, "img"), ""));
        frame = new MyFrame("Tessaro");
        // Binds the handlers that the ID_CONFIG menu event sent by Config() reaches.
        BindSettingsCommands(*frame);
        // The window's colour tells whether the skin colours were applied.
        frame->SetBackgroundColour(kUntouched);
    }
    void TearDown() override
    {
        // A wx top-level window is removed with Destroy, which lets the toolkit delete it, rather
        // than with delete.
        frame->Destroy();
        ::unsetenv("TESSARO_PROGRAM_DIR");
        g_showSettingsFailure = m_savedMessage;
        StoreSettingsValues(m_saved);
        // Drops the bitmaps that SetUp loaded, so they do not outlive the test.
        g_skinBitmaps = SkinBitmaps();
    }
    // The last argument 1 makes setenv overwrite, so a second call in one test, as in
    // AFailedWriteIsReportedOnce, moves the program folder.
    static void UseProgramFolder(const wxString& folder)
    {
        ::setenv("TESSARO_PROGRAM_DIR", folder.utf8_str(), 1);
    }
    // Sends the Options -> Config menu command through the frame's own event handler, as a menu
    // click would, so the bound handler runs the real dialog.
    void Config()
    {
        wxCommandEvent menu(wxEVT_MENU, ID_CONFIG);
        frame->GetEventHandler()->ProcessEvent(menu);
    }
    wxString SettingsFile() const { return m_folder.File("tS.ini"); }

    TempFolder m_folder;
    MyFrame* frame = nullptr;
    std::vector<wxString> messages;

private:
    SettingsValues m_saved;
    SettingsFailureMessage m_savedMessage;
};

TEST_F(SettingsCommands, AnAcceptedFirstRunWritesTheFirstFile)
{
    // The lambda fills the dialog before OK is pressed; its one folder row must become the current
    // collection folder.
    ConfigDialogAnswer ok(ID_CONFIG_OK, [](MyConfigDialog& d) { d.m_folderList->m_rows = {"C:\\Sets"}; });
    // No default gives 0.25, so the 1.0 expected below shows the window took its sun multiplier
    // from the accepted settings.
    frame->m_sunMulti = 0.25f;
    EXPECT_TRUE(LoadConfig(*frame));
    EXPECT_EQ(ok.m_shown, 1);
    EXPECT_EQ(ReadFileBytes(SettingsFile()), ReadFileBytes(SourceTestFile("settings/golden/tS_defaults.ini")));
    EXPECT_EQ(CurrentCollectionFolder, "C:\\Sets");
    EXPECT_EQ(PluginFolder, "");
    // 1.0 is the sun multiplier that the accepted default settings give the window.
    EXPECT_EQ(frame->m_sunMulti, 1.0f);
    EXPECT_EQ(frame->GetBackgroundColour(), g_skinColours.Cbg) << "the skin colours were applied";
    EXPECT_TRUE(messages.empty());
}

TEST_F(SettingsCommands, ACancelledFirstRunWritesNothing)
{
    ConfigDialogAnswer close(ID_CONFIG_CLOSE, [](MyConfigDialog& d) {
        d.m_folderList->m_rows = {"/sets"};
        d.m_gammaText->SetValue("1.5");
    });
    // The defaults serialised before the dialog runs; the same bytes afterwards prove the edits
    // made inside the dialog, folder and gamma 1.5, were dropped.
    const std::string defaults = CrlfTextBytes(WriteSettingsLines(CurrentSettingsValues()));
    EXPECT_TRUE(LoadConfig(*frame));
    EXPECT_EQ(close.m_shown, 1);
    EXPECT_FALSE(wxFileExists(SettingsFile()));
    EXPECT_EQ(CrlfTextBytes(WriteSettingsLines(CurrentSettingsValues())), defaults);
    EXPECT_EQ(frame->GetBackgroundColour(), kUntouched);

    // The next start asks again.
    ConfigDialogAnswer again(ID_CONFIG_CLOSE);
    // Without a file a second LoadConfig shows the first-run dialog again, since a cancel wrote
    // nothing.
    EXPECT_TRUE(LoadConfig(*frame));
    EXPECT_EQ(again.m_shown, 1);
}

TEST_F(SettingsCommands, AcceptedConfigRewritesTheFileWhole)
{
    // An unknown hand-written line and an old collection line; after OK neither may survive,
    // because the file is rewritten from memory and not edited.
    WriteFileBytes(SettingsFile(), "VexaDir = /old\r\nICToneTMO = 3\r\nsomething by hand\r\n");
    CollectionFolders = {"/old"};
    CurrentCollectionFolder = "/old";
    ConfigDialogAnswer ok(ID_CONFIG_OK, [](MyConfigDialog& d) {
        d.m_folderList->m_rows.clear();
        d.m_pluginFolderText->SetValue("/plugins");
        // Preset index 2; the black background and the Cinputbg of 29,29,29 checked below follow
        // from it.
        PickItem(d.m_presetChoice, 2);
        // One width field; the read-back shows it sets both SizX and SizY of the icon kind to 256.
        d.m_thumbnailWidth->SetValue("256");
    });
    Config();
    EXPECT_EQ(ok.m_shown, 1);
    EXPECT_EQ(frame->m_programFolder, m_folder.Path());

    const std::string written = ReadFileBytes(SettingsFile());
    // The whole file equals the CR LF serialisation of the settings in memory, so nothing of the
    // old file can remain.
    EXPECT_EQ(written, CrlfTextBytes(WriteSettingsLines(CurrentSettingsValues())));
    EXPECT_EQ(written.find("VexaDir"), std::string::npos);
    EXPECT_EQ(written.find("by hand"), std::string::npos);
    EXPECT_TRUE(CollectionFolders.empty());
    EXPECT_EQ(CurrentCollectionFolder, "");
    EXPECT_EQ(PluginFolder, "/plugins");
    EXPECT_EQ(frame->GetBackgroundColour(), wxColour(0, 0, 0));

    // What the next start reads back.
    SettingsValues back;
    // A separate read of the written file, as the next start would do it, checks what was really
    // stored and not only what is in memory.
    ASSERT_TRUE(LoadSettingsFile(SettingsFile(), back));
    EXPECT_EQ(back.pluginFolder, "/plugins");
    EXPECT_EQ(back.colours.Cinputbg, wxColour(29, 29, 29));
    EXPECT_EQ(back.settings.kinds[IMAGE_KIND_ICON].SizX, 256);
    EXPECT_EQ(back.settings.kinds[IMAGE_KIND_ICON].SizY, 256);
    EXPECT_TRUE(back.collectionFolders.empty());
}

// A settings file that is a symbolic link (kept elsewhere, say with the user's other dotfiles) stays a link:
// Config OK gives the file it leads to the new settings.
TEST_F(SettingsCommands, AcceptedConfigWritesThroughALinkedSettingsFile)
{
    TempFolder elsewhere;
    const wxString target = elsewhere.File("my tS.ini");
    WriteFileBytes(target, "PlugDir = /old\r\n");
    // The settings file becomes a symbolic link to a file in another folder.
    ASSERT_EQ(::symlink(target.utf8_str(), SettingsFile().utf8_str()), 0);
    ConfigDialogAnswer ok(ID_CONFIG_OK, [](MyConfigDialog& d) { d.m_pluginFolderText->SetValue("/linked"); });
    Config();
    ASSERT_EQ(ok.m_shown, 1);
    EXPECT_TRUE(messages.empty());
    struct stat info {};
    // lstat, not stat, looks at the link itself; stat would follow it and report a regular file.
    ASSERT_EQ(::lstat(SettingsFile().utf8_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link is still a link";
    SettingsValues back;
    ASSERT_TRUE(LoadSettingsFile(target, back));
    EXPECT_EQ(back.pluginFolder, "/linked");
}

TEST_F(SettingsCommands, ClosedConfigLeavesTheFile)
{
    const std::string old = "VexaDir = /old\r\n";
    WriteFileBytes(SettingsFile(), old);
    // A preset is picked and then Close pressed; neither the file bytes nor the window colour may
    // change.
    ConfigDialogAnswer close(ID_CONFIG_CLOSE, [](MyConfigDialog& d) { PickItem(d.m_presetChoice, 3); });
    Config();
    EXPECT_EQ(close.m_shown, 1);
    EXPECT_EQ(ReadFileBytes(SettingsFile()), old);
    EXPECT_EQ(frame->GetBackgroundColour(), kUntouched);
}

// A file that cannot be written: one message, the old file as it was, the settings as the dialog set them.
TEST_F(SettingsCommands, AFailedWriteIsReportedOnce)
{
    auto setGamma = [](MyConfigDialog& d) { d.m_gammaText->SetValue("1.5"); };
    {
        SCOPED_TRACE("first run in a folder that cannot exist");
        // A plain file where a folder would have to be: "plain/sub" can never be created, so the
        // first-run write must fail.
        WriteFileBytes(m_folder.File("plain"), "a file");
        UseProgramFolder(JoinPath(m_folder.File("plain"), "sub"));
        ConfigDialogAnswer ok(ID_CONFIG_OK, setGamma);
        EXPECT_TRUE(LoadConfig(*frame));
        EXPECT_EQ(messages.size(), 1u);
        // Even when the write failed, the values the dialog set stay in memory.
        EXPECT_EQ(AppSettings.Igamma, 1.5);
        EXPECT_EQ(frame->GetBackgroundColour(), g_skinColours.Cbg);
    }
    {
        SCOPED_TRACE("Config on a full disk");
        messages.clear();
        // Put back to 2.2, so that the 1.5 checked below can only come from this Config.
        AppSettings.Igamma = 2.2;
        UseProgramFolder(m_folder.Path());
        const std::string old = "VexaDir = /old\r\nIgamma = 2.2\r\n";
        WriteFileBytes(SettingsFile(), old);
        ConfigDialogAnswer ok(ID_CONFIG_OK, setGamma);
        {
            // While this object lives, a write past 8 bytes fails like a full disk. The inner
            // block ends the limit before the file is read back.
            FileSizeLimit full(8);
            Config();
        }
        EXPECT_EQ(messages.size(), 1u);
        // Stops the test here if no message came, since messages[0] below would read out of range.
        ASSERT_FALSE(messages.empty());
        EXPECT_NE(messages[0].Find("tS.ini"), wxNOT_FOUND) << messages[0];
        // The old file, longer than the 8-byte limit, must be left byte for byte as it was.
        EXPECT_EQ(ReadFileBytes(SettingsFile()), old);
        EXPECT_EQ(AppSettings.Igamma, 1.5);
    }
}

}  // namespace
