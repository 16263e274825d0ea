// The program's start in-process: a temporary program folder with the built skin, the settings dialog answered
// through its real buttons, set reading, set creation and the browser recorded instead of run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include <wx/filename.h>

#include <wx/bmpbuttn.h>
#include <wx/textctrl.h>

#include "app/ConfigDialogAnswer.h"
#include "controls/MyTxtCanvas.h"
#include "makeset/ImportDialogTestSupport.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"
#include "skin/Skin.h"
#include "app/StartUp.h"
#include "browser/BrowseResult.h"
#include "controls/ApplySwitchButton.h"
#include "platform/Paths.h"
#include "skin/MainWindowIds.h"
#include "setdoc/MyFrame.h"
#include "document/SetFileTestSupport.h"
#include "support/GuiTestSupport.h"
#include "support/TestSupport.h"

namespace {

// Each test gets a temporary program folder whose img links to the built skin, a temporary XDG
// config folder, zeroed settings, and StartUpOptions callbacks that record into `calls` instead of
// reading sets, creating them, telling the user or running the browser. Every recorded entry notes
// whether the frame was shown at that moment, so the tests also check the order of start-up
// against showing the window.
class StartUp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = CurrentSettingsValues();
        // A link, not a copy, puts the built skin in the program folder. If the link fails, the
        // ASSERT ends the test before anything starts.
        ASSERT_EQ(::symlink(JoinPath(TESSARO_BUILD_DIR, "img").utf8_str(), program.File("img").utf8_str()), 0);
        ::setenv("TESSARO_PROGRAM_DIR", program.Path().utf8_str(), 1);
        // The previous XDG_CONFIG_HOME is kept for TearDown; an empty saved value is restored as
        // unset.
        if (const char* xdg = std::getenv("XDG_CONFIG_HOME"))
            m_savedXdg = xdg;
        ::setenv("XDG_CONFIG_HOME", config.Path().utf8_str(), 1);
        // The settings as the process starts: zeros, so that start-up is seen to give them their defaults.
        AppSettings = AppSettingsBlock{};
        CollectionFolders.clear();
        CurrentCollectionFolder.clear();
        PluginFolder.clear();

        // Returns readSucceeds, so a test can make reading a set fail without needing a broken
        // file.
        options.readSet = [this](MyFrame& frame, const wxString& path, const wxString& folder) {
            calls.push_back("read " + path + " in " + folder + (frame.IsShown() ? " shown" : " hidden"));
            return readSucceeds;
        };
        options.createSet = [this](MyFrame& frame, const wxString& path) {
            calls.push_back("create " + path + (frame.IsShown() ? " shown" : " hidden"));
        };
        options.tellUser = [this](const wxString& message) { calls.push_back("tell " + message); };
        // Takes results from the front of browserResults and gives BROWSE_EDIT once they run out.
        // For {BROWSE_REOPEN, BROWSE_REOPEN, BROWSE_NEW} the browser is run three times.
        options.runBrowser = [this](MyFrame& frame) {
            calls.push_back(wxString("browser") + (frame.IsShown() ? " shown" : " hidden"));
            const int result = browserResults.empty() ? BROWSE_EDIT : browserResults.front();
            if (!browserResults.empty())
                browserResults.erase(browserResults.begin());
            return result;
        };
    }
    void TearDown() override
    {
        // frame stays null when Start's ASSERT failed.
        if (frame)
            frame->Destroy();
        // Lets pending events, among them the deferred deletion from Destroy, run before the next
        // test begins.
        PumpFor(20);
        ForgetSettingsFolderChoice();
        ::unsetenv("TESSARO_PROGRAM_DIR");
        if (m_savedXdg.empty())
            ::unsetenv("XDG_CONFIG_HOME");
        else
            ::setenv("XDG_CONFIG_HOME", m_savedXdg.c_str(), 1);
        StoreSettingsValues(m_saved);
        g_skinBitmaps = SkinBitmaps();
    }

    void Start()
    {
        // In a void helper a failed ASSERT_NE ends only this helper; the test goes on unless it
        // checks frame itself.
        frame = StartTessaro(options);
        ASSERT_NE(frame, nullptr);
    }
    void Restart()
    {
        // Destroy, pump and forget as in TearDown, then `calls` is cleared, so the test sees only
        // what the second start records.
        frame->Destroy();
        frame = nullptr;
        PumpFor(20);
        ForgetSettingsFolderChoice();
        calls.clear();
        Start();
    }

    TempFolder program;
    TempFolder config;
    StartUpOptions options;
    std::vector<wxString> calls;
    std::vector<int> browserResults;
    bool readSucceeds = true;
    MyFrame* frame = nullptr;

private:
    SettingsValues m_saved;
    std::string m_savedXdg;
};

// Joins the lines as UTF-8, each one ended by CR LF, the same way the settings file is laid out.
std::string Bytes(const std::vector<wxString>& lines)
{
    std::string bytes;
    for (const wxString& line : lines)
        bytes += std::string(line.utf8_str()) + "\r\n";
    return bytes;
}

TEST_F(StartUp, TheFirstRunAsksOnceAndACancelKeepsTheDefaults)
{
    ConfigDialogAnswer close(ID_CONFIG_CLOSE);
    Start();
    EXPECT_EQ(close.m_shown, 1);
    EXPECT_FALSE(wxFileExists(program.File("tS.ini")));

    // The settings in memory are still the defaults, as the golden defaults file spells them out (less its
    // collection line: a first run knows no collection yet).
    const std::string golden = ReadFileBytes(SourceTestFile("settings/golden/tS_defaults.ini"));
    // rfind with position 0 checks that the text starts with the prefix: the golden file's first
    // line must be the collection line.
    ASSERT_EQ(golden.rfind("VexaDir = ", 0), 0u);
    // Drops the first line: substr begins two bytes past its CR LF. For "VexaDir = x\r\nA = 1\r\n"
    // it leaves "A = 1\r\n".
    EXPECT_EQ(Bytes(WriteSettingsLines(CurrentSettingsValues())), golden.substr(golden.find("\r\n") + 2));

    // Bstart 1 by default and nothing opened: the browser, before the window shows.
    EXPECT_EQ(calls, std::vector<wxString>{"browser hidden"});
    // The browser ran while the window was hidden; only afterwards is the window shown.
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(frame->m_askOnQuit, 1);
    EXPECT_EQ(frame->GetBackgroundStyle(), wxBG_STYLE_PAINT);
    EXPECT_EQ(frame->GetBackgroundColour(), g_skinColours.Cbg);
    EXPECT_EQ(frame->m_background.gamma, 2.2);
    EXPECT_EQ(frame->m_environment.gamma, 1.0);
    EXPECT_EQ(frame->m_reflection.gamma, 1.0);
    EXPECT_EQ(frame->m_sunMulti, 1.0f);
    EXPECT_EQ(frame->m_currentMap, MAP_ICON);
}

TEST_F(StartUp, LaterStartsReadTheFileAndMinusBRunsTheBrowser)
{
    WriteFileBytes(program.File("tS.ini"), "Bstart = 0\r\nSunMax = 2.5\r\nCbg = 10,20,30\r\n");
    // With Bstart = 0 in the file, only the -b argument can make the browser run.
    options.arguments = {"-b"};
    {
        ConfigDialogAnswer none(ID_CONFIG_CLOSE);
        Start();
        // A settings file exists, so no dialog may be shown; m_shown counts shows and must stay 0.
        EXPECT_EQ(none.m_shown, 0);
    }
    EXPECT_EQ(calls, std::vector<wxString>{"browser hidden"});
    EXPECT_EQ(frame->m_sunMulti, 2.5f) << "the stored SunMax, not the empty set's own";
    EXPECT_EQ(frame->GetBackgroundColour(), wxColour(10, 20, 30));

    // The "-b" start is remembered the next time the settings are accepted.
    ConfigDialogAnswer ok(ID_CONFIG_OK);
    wxCommandEvent config(wxEVT_MENU, ID_CONFIG);
    // OK in Config writes the settings from memory, where the -b start has set Bstart to 1.
    frame->GetEventHandler()->ProcessEvent(config);
    EXPECT_EQ(ok.m_shown, 1);
    EXPECT_NE(ReadFileBytes(program.File("tS.ini")).find("Bstart = 1\r\n"), std::string::npos);
}

// Unlike clearing a set: the sun target is the stored SunMax, and the preview flag and the ground stay.
TEST_F(StartUp, TheStartsEmptySetIsNoClearedSet)
{
    WriteFileBytes(program.File("tS.ini"), "Bstart = 0\r\nSunMax = 3\r\n");
    Start();
    frame->m_header.previewPresent = 1;
    frame->m_header.name = "old";
    frame->m_background.ground = 0.5f;
    frame->m_environment.gamma = 3.0f;
    frame->m_sunMulti = 1.4f;
    frame->m_sunOnOffSwitch->m_latched = 1;
    // Unlike clearing a set, the preview flag and the ground are kept, the name and the
    // environment gamma are reset, the sun latch is released, and the sun multiplier becomes the
    // stored SunMax of 3.
    ResetEditorForStart(*frame);
    EXPECT_EQ(frame->m_header.previewPresent, 1);
    EXPECT_EQ(frame->m_header.name, "");
    EXPECT_EQ(frame->m_background.ground, 0.5);
    EXPECT_EQ(frame->m_environment.gamma, 1.0);
    EXPECT_EQ(frame->m_sunMulti, 3.0f);
    EXPECT_EQ(frame->m_sunOnOffSwitch->m_latched, 0);
}

TEST_F(StartUp, AFileSizeLimitNoLongerEndsTheProgram)
{
    // What the process was given; a write past the limit then fails like a full disk (FileSizeLimit_test).
    struct sigaction before {};
    // Saves the action the process had, then sets the default one, under which a file-size signal
    // ends the process; after Start it must be ignored.
    ASSERT_EQ(::sigaction(SIGXFSZ, nullptr, &before), 0);
    std::signal(SIGXFSZ, SIG_DFL);
    WriteFileBytes(program.File("tS.ini"), "Bstart = 0\r\n");
    Start();
    struct sigaction now {};
    ASSERT_EQ(::sigaction(SIGXFSZ, nullptr, &now), 0);
    // With the signal ignored, a write past the limit fails as an error and no longer ends the
    // program.
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    ::sigaction(SIGXFSZ, &before, nullptr);
}

TEST_F(StartUp, TheBrowserRunsAgainWhileItAsksTo)
{
    WriteFileBytes(program.File("tS.ini"), "Bstart = 1\r\n");
    // Two reopen results, then one that ends the loop, give three browser runs, all before the
    // window shows.
    browserResults = {BROWSE_REOPEN, BROWSE_REOPEN, BROWSE_NEW};
    Start();
    EXPECT_EQ(calls, (std::vector<wxString>{"browser hidden", "browser hidden", "browser hidden"}));
    EXPECT_TRUE(frame->IsShown());
}

TEST_F(StartUp, TheCommandLineReadsSetsAndStartsSetCreation)
{
    WriteFileBytes(program.File("tS.ini"), "Bstart = 1\r\n");
    TempFolder files;
    WriteFileBytes(files.File("a.vxl"), "");
    WriteFileBytes(files.File("pano.exr"), "");
    // An existing set, a missing one and a panorama: the set is read while the window is hidden,
    // the missing file is told, and set creation starts from the .exr after the window is shown.
    options.arguments = {files.File("a.vxl"), files.File("missing.vxl"), files.File("pano.exr")};
    Start();
    EXPECT_EQ(calls, (std::vector<wxString>{
                         "read " + files.File("a.vxl") + " in " + files.Path() + " hidden",
                         "tell \"" + files.File("missing.vxl") + "\" could not be opened: there is no such file.",
                         "create " + files.File("pano.exr") + " shown"}));
    // The path and folder of the set that was read are kept for Save.
    EXPECT_EQ(frame->m_setPath, files.File("a.vxl"));
    EXPECT_EQ(frame->m_setFolder, files.Path());
}

// Save must not write the emptied editor over a set file that could not be read.
TEST_F(StartUp, ASetFileThatCannotBeReadIsNotRecordedForSave)
{
    WriteFileBytes(program.File("tS.ini"), "Bstart = 0\r\n");
    TempFolder files;
    WriteFileBytes(files.File("a.vxl"), "");
    options.arguments = {files.File("a.vxl")};
    // The read fails, so path, folder and m_hasSetPath must stay empty and Save cannot write over
    // that file.
    readSucceeds = false;
    Start();
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(frame->m_setPath, "");
    EXPECT_EQ(frame->m_setFolder, "");
    EXPECT_EQ(frame->m_hasSetPath, 0);
}

TEST_F(StartUp, AProgramFolderWithoutWriteAccessKeepsTheSettingsInTheConfigFolder)
{
    // Only the program folder is reported unwritable, so the settings must go to the config folder
    // while the skin is still read from the program folder.
    options.isFolderWritable = [this](const wxString& folder) { return folder != program.Path(); };
    const wxString settingsFile = JoinPath(config.File("tessaro"), "tS.ini");
    {
        ConfigDialogAnswer ok(ID_CONFIG_OK);
        Start();
        EXPECT_EQ(ok.m_shown, 1);
    }
    EXPECT_TRUE(g_skinBitmaps.cboxon.IsOk()) << "the skin still comes from the program folder";
    EXPECT_TRUE(wxFileExists(settingsFile));
    EXPECT_FALSE(wxFileExists(program.File("tS.ini")));

    // The next start reads it there.
    WriteFileBytes(settingsFile, "Bstart = 0\r\n");
    ConfigDialogAnswer none(ID_CONFIG_CLOSE);
    Restart();
    EXPECT_EQ(none.m_shown, 0);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(AppSettings.Bstart);
}

// A newcomer: no settings file and a fresh home. The settings dialog offers a collection in the user's data
// folder, OK makes it, and File > New Vexa from HDR then writes the first set into it.
TEST_F(StartUp, AFirstStartOnAFreshHomeEndsWithAWrittenSet)
{
    TempFolder home;
    const char* savedHome = std::getenv("HOME");
    const std::string homeBefore = savedHome ? savedHome : "";
    // HOME and XDG_DATA_HOME are saved. With XDG_DATA_HOME unset, the user's data folder falls
    // back to HOME/.local/share under the XDG base directory rules.
    const char* savedData = std::getenv("XDG_DATA_HOME");
    const std::string dataBefore = savedData ? savedData : "";
    ::setenv("HOME", home.Path().utf8_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
    const wxString collection = home.Path() + "/.local/share/tessaro/Collection";

    std::vector<wxString> offered;
    {
        // Records the folder rows the dialog offered before OK accepts them.
        ConfigDialogAnswer ok(ID_CONFIG_OK, [&](MyConfigDialog& dialog) { offered = dialog.m_folderList->m_rows; });
        Start();
        EXPECT_EQ(ok.m_shown, 1);
    }
    EXPECT_EQ(offered, std::vector<wxString>{collection});
    EXPECT_TRUE(wxDirExists(collection));
    EXPECT_EQ(CollectionFolders, std::vector<wxString>{collection});
    EXPECT_EQ(CurrentCollectionFolder, collection);
    // The written file must begin with the collection line for the new folder.
    EXPECT_EQ(ReadFileBytes(program.File("tS.ini")).rfind("VexaDir = " + std::string(collection.utf8_str()) + "\r\n", 0),
              0u);

    makeset::PanoramaFolder files;
    const wxString name = "Alpine meadow at sunrise, late summer (bracketed 9 EV)";
    // wxTEST_DIALOG runs the command and answers the import dialog it opens with the given answer,
    // which names the set and clicks Make set.
    wxTEST_DIALOG(frame->NewSetFromHdrFile(files.path), makeset::ImportDialogAnswer([&](ImportDialog& dialog) {
                      dialog.m_setNameField->SetValue(name);
                      mainwindow::Click(dialog.m_makeSetButton);
                      EXPECT_EQ(dialog.m_newSetMade, 1);
                  }));
    // The set name, with its comma, parentheses and spaces, is used unchanged for both the set
    // folder and the file name.
    const wxString setPath = collection + "/" + name + "/" + name + ".vxl";
    EXPECT_TRUE(wxFileExists(setPath));
    EXPECT_EQ(frame->m_setPath, setPath);
    EXPECT_EQ(frame->m_hasSetPath, 1);
    EXPECT_EQ(frame->m_header.name, name);

    ::setenv("HOME", homeBefore.c_str(), 1);
    // XDG_DATA_HOME is set back only if it was set before the test.
    if (savedData)
        ::setenv("XDG_DATA_HOME", dataBefore.c_str(), 1);
}

}  // namespace
