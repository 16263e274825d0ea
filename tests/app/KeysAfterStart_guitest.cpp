// The main window has the keyboard after the start-up browser, however that was closed, after a browser opened
// from the window and after whatever any of its commands opened: menu shortcuts pressed through the X server run their commands without a click first, and the
// toolkit logs no fault on the way. The program starts as the executable starts it, with the real browser.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "app/StartUp.h"
#include "browser/MyBD.h"
#include "browser/MyBrowseCanvas.h"
#include "controls/MessageBox.h"
#include "controls/ApplyButton.h"
#include "controls/MyIcns.h"
#include "lights/MyBigFrame.h"
#include "makeset/AskImageFile.h"
#include "makeset/ImportDialogTestSupport.h"
#include "platform/WebLauncher.h"
#include "plates/PlateFixtures.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"
#include "setdoc/MainWindowTestSupport.h"
#include "setdoc/MyFrame.h"
#include "skin/MainWindowIds.h"
#include "support/GuiTestSupport.h"
#include "support/TestSupport.h"

namespace {

using CloseModal = std::function<void(wxDialog&, wxUIActionSimulator&)>;

// Closes each modal window the program shows, once it is on screen, the way the case says.
class ModalCloser : public wxModalDialogHook
{
public:
    explicit ModalCloser(CloseModal close) : m_close(std::move(close))
    {
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { CloseWhenShown(); });
        Register();
    }
    ~ModalCloser() override { Unregister(); }
    int browsers = 0;
    int modals = 0;  // any modal window
    std::vector<wxRect> rects;  // where each stood
    std::vector<wxString> titles;  // of each

protected:
    int Enter(wxDialog* dialog) override
    {
        // A file chooser runs the hook twice, as a file dialog and as the dialog it is.
        if (dialog != m_dialog)
        {
            browsers += dynamic_cast<MyBD*>(dialog) != nullptr;
            ++modals;
            // A file chooser keeps its title as its message.
            const auto* chooser = dynamic_cast<wxFileDialog*>(dialog);
            titles.push_back(chooser ? chooser->GetMessage() : dialog->GetTitle());
        }
        m_dialog = dialog;
        m_timer.Start(50);
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override
    {
        if (dialog == m_dialog)
            m_dialog = nullptr;
    }

private:
    void CloseWhenShown()
    {
        if (!m_dialog || !m_dialog->IsShownOnScreen())
            return;
        m_timer.Stop();
        PumpFor(100);
        rects.push_back(m_dialog->GetScreenRect());
        wxUIActionSimulator sim;
        // With no window manager the keyboard goes where the pointer is.
        sim.MouseMove(m_dialog->GetScreenPosition() + m_dialog->GetSize() / 2);
        PumpFor(50);
        m_close(*m_dialog, sim);
    }

    CloseModal m_close;
    wxDialog* m_dialog = nullptr;
    wxTimer m_timer;
};

void ClickAt(wxUIActionSimulator& sim, wxWindow* window)
{
    sim.MouseMove(window->GetScreenRect().GetPosition() + window->GetSize() / 2);
    PumpFor(50);
    sim.MouseClick();
}

MyBD& Browser(wxDialog& dialog)
{
    return dynamic_cast<MyBD&>(dialog);
}

struct CloseCase
{
    const char* name;
    CloseModal close;
};

const CloseCase kCloseCases[] = {
    {"Escape", [](wxDialog&, wxUIActionSimulator& sim) { sim.Char(WXK_ESCAPE); }},
    {"its cancel button", [](wxDialog& dialog, wxUIActionSimulator& sim) { ClickAt(sim, Browser(dialog).cancelButton); }},
    // What the window manager's close box asks.
    {"its close box", [](wxDialog& dialog, wxUIActionSimulator&) { dialog.Close(); }},
    {"New", [](wxDialog& dialog, wxUIActionSimulator& sim) { ClickAt(sim, Browser(dialog).newIcon); }},
    {"Edit (a double click on the set)",
     [](wxDialog& dialog, wxUIActionSimulator& sim) {
         sim.MouseMove(Browser(dialog).grid->GetScreenPosition() + wxPoint(150, 30));
         PumpFor(50);
         sim.MouseDblClick();
     }},
};

class KeysAfterStart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = CurrentSettingsValues();
        const wxString folder = collection.File("grey");
        ASSERT_TRUE(wxMkdir(folder));
        setPath = JoinPath(folder, "grey.vxl");
        platefixtures::WritePhoto(JoinPath(folder, "icon.png"), 32, 32, 0, FIF_PNG);
        WriteFileBytes(setPath, "[Header]\r\nICOfile = \"icon.png\"\r\nName = \"Grey\"\r\n");
        options.loadSettings = [this](MyFrame&) {
            AppSettings.Bstart = true;
            CollectionFolders = {collection.Path()};
            CurrentCollectionFolder = collection.Path();
        };
        options.tellUser = [](const wxString& message) { ADD_FAILURE() << "told the user: " << message; };
        ::testing::internal::CaptureStderr();
    }
    void TearDown() override
    {
        if (frame)
            frame->Destroy();
        PumpFor(50);
        const std::string errors = ::testing::internal::GetCapturedStderr();
        std::fputs(errors.c_str(), stderr);
        EXPECT_EQ(errors.find("Gtk-CRITICAL"), std::string::npos) << "the toolkit logged a fault";
        ForgetSettingsFolderChoice();
        StoreSettingsValues(m_saved);
    }

    // Starts the program and waits until its window is on screen; the browser closer runs in between.
    void Start()
    {
        frame = StartTessaro(options);
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(PumpUntil([this] { return frame->IsShownOnScreen(); }, 5000));
        PumpFor(200);
        frame->Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
            for (int id : kept)
                if (event.GetId() == id)
                {
                    commands.push_back(id);
                    return;
                }
            event.Skip();
        });
    }

    // Presses Alt and the key over the window, with no click first, and waits for a kept command.
    void PressAlt(char key)
    {
        const size_t before = commands.size();
        wxUIActionSimulator sim;
        sim.MouseMove(frame->GetScreenRect().GetLeftTop() + wxPoint(450, 560));
        PumpFor(50);
        sim.Char(key, wxMOD_ALT);
        PumpUntil([&] { return commands.size() > before; }, 1500);
        PumpFor(50);
    }

    mainwindow::BuiltSkin skin;
    MessageBoxCatcher boxes;
    TempFolder collection;
    wxString setPath;
    StartUpOptions options;
    MyFrame* frame = nullptr;
    std::vector<int> kept = {ID_NEW_FROM_HDR, ID_BROWSE, ID_OPEN_SET};  // run no further than recorded here
    std::vector<int> commands;

private:
    SettingsValues m_saved;
};

TEST_F(KeysAfterStart, TheShortcutsWorkHoweverTheStartUpBrowserWasClosed)
{
    for (const CloseCase& c : kCloseCases)
    {
        SCOPED_TRACE(c.name);
        {
            ModalCloser closer(c.close);
            Start();
            ASSERT_EQ(closer.browsers, 1);
            // With no main window yet to centre on, a window manager put it half below the screen.
            const wxRect screen = wxDisplay(frame).GetClientArea();
            ASSERT_EQ(closer.rects.size(), 1u);
            EXPECT_LE(std::abs(closer.rects[0].GetX() + closer.rects[0].GetWidth() / 2 - screen.GetWidth() / 2), 2);
            EXPECT_TRUE(screen.Contains(closer.rects[0]));
        }
        PressAlt('N');
        PressAlt('B');
        PressAlt('O');
        EXPECT_EQ(commands, (std::vector<int>{ID_NEW_FROM_HDR, ID_BROWSE, ID_OPEN_SET}));
        frame->Destroy();
        frame = nullptr;
        commands.clear();
        PumpFor(50);
        ForgetSettingsFolderChoice();
    }
    EXPECT_TRUE(boxes.messages.empty());
}

// A set with a picture shown, then a new set from a browser opened with its shortcut: the picture the keyboard
// rested on goes, the keyboard stays with the window; and so after the settings dialog.
TEST_F(KeysAfterStart, TheShortcutsWorkAfterABrowserOpenedLaterAndTheSettings)
{
    options.arguments = {setPath};
    Start();
    ASSERT_TRUE(frame->m_bigPreview->IsShown());
    kept = {ID_NEW_FROM_HDR, ID_OPEN_SET};
    {
        ModalCloser closer(kCloseCases[3].close);
        PressAlt('B');
        ASSERT_TRUE(PumpUntil([&] { return closer.browsers == 1; }, 3000));
        ASSERT_TRUE(PumpUntil([&] { return !frame->m_bigPreview->IsShown(); }, 3000)) << "the set was not cleared";
    }
    PumpFor(200);
    PressAlt('N');
    PressAlt('O');
    EXPECT_EQ(commands, (std::vector<int>{ID_NEW_FROM_HDR, ID_OPEN_SET}));

    commands.clear();
    {
        ModalCloser escape([](wxDialog&, wxUIActionSimulator& sim) { sim.Char(WXK_ESCAPE); });
        PressAlt('C');
        ASSERT_TRUE(PumpUntil([&] { return escape.modals == 1 && wxTopLevelWindows.size() == 1; }, 3000));
    }
    PumpFor(200);
    PressAlt('N');
    PressAlt('O');
    EXPECT_EQ(commands, (std::vector<int>{ID_NEW_FROM_HDR, ID_OPEN_SET}));
}

// The Help menu's page waits for the desktop's opener with the windows disabled; after it, whether the opener ran or
// failed, the keyboard is where it was: Alt+O opens a set, not the Options menu.
TEST_F(KeysAfterStart, TheShortcutsWorkAfterWaitingForTheOpener)
{
    options.arguments = {setPath};
    Start();
    const BrowserLauncher savedLauncher = g_launchBrowser;
    const struct
    {
        const char* what;
        bool starts;
    } cases[] = {{"an opener that starts after a moment", true}, {"one that fails after a moment", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::thread opener;
        bool launched = false;
        g_launchBrowser = [&](const wxString&, const OpenerWatch& watch) {
            launched = true;
            const bool starts = c.starts;
            opener = std::thread([watch, starts] {
                // Long enough for the notice to show and the windows to be disabled a while.
                std::this_thread::sleep_for(std::chrono::milliseconds(600));
                if (starts)
                    watch.started();
                OpenFailure failure;
                failure.opener = "xdg-open";
                failure.how = "ended with exit status 3";
                watch.ended(starts ? std::nullopt : std::optional<OpenFailure>(failure));
            });
        };
        wxUIActionSimulator sim;
        sim.MouseMove(frame->GetScreenRect().GetLeftTop() + wxPoint(450, 560));
        PumpFor(50);
        sim.Char(WXK_F3);
        EXPECT_TRUE(PumpUntil([&] { return launched && opener.joinable() && !wxIsBusy(); }, 3000));
        PumpFor(300);
        if (opener.joinable())
            opener.join();
        commands.clear();
        PressAlt('O');
        EXPECT_EQ(commands, std::vector<int>{ID_OPEN_SET});
        PumpFor(100);
    }
    g_launchBrowser = savedLauncher;
    EXPECT_EQ(boxes.messages.size(), 1u) << "the failure is told";
}

// Whatever a command of the main window opens (a dialog, a file chooser, a box) and however it ends, the window has
// its keyboard back: Alt+O, pressed through the X server with no click first, opens "Load Vexa" and not the Options
// menu. Each command is run by its own shortcut, as the user runs it, and whatever it opens is closed by a key.
// Closes a modal window as a user would by the keyboard: a box with only OK by Return, anything else (a question, a
// dialog, a file chooser) by Escape.
void CloseByKey(wxDialog& dialog, wxUIActionSimulator& sim)
{
    const auto* box = dynamic_cast<wxMessageDialogBase*>(&dialog);
    const bool onlyOk = box && !(box->GetMessageDialogStyle() & (wxYES_NO | wxCANCEL));
    sim.Char(onlyOk ? WXK_RETURN : WXK_ESCAPE);
}

bool OnlyTheMainWindowShows()
{
    int shown = 0;
    for (const wxWindow* window : wxTopLevelWindows)
        shown += window->IsShown() && !window->IsBeingDeleted();
    return shown == 1 && !wxIsBusy();
}

class KeysAfterEveryCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = CurrentSettingsValues();
        m_savedChooser = g_imageFileChooser;
        m_savedLauncher = g_launchBrowser;
        // The desktop's opener fails at once: the Help pages end in a box.
        g_launchBrowser = [](const wxString&, const OpenerWatch& watch) {
            OpenFailure failure;
            failure.opener = "xdg-open";
            failure.how = "ended with exit status 4";
            watch.ended(failure);
        };
        options.loadSettings = [this](MyFrame&) {
            AppSettings.Bstart = false;
            CollectionFolders = {collection.Path()};
            CurrentCollectionFolder = collection.Path();
        };
        frame = StartTessaro(options);
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(PumpUntil([this] { return frame->IsShownOnScreen(); }, 5000));
        frame->m_askOnQuit = 1;
        PumpFor(300);
    }
    void TearDown() override
    {
        if (frame)
            frame->Destroy();
        PumpFor(50);
        g_imageFileChooser = m_savedChooser;
        g_launchBrowser = m_savedLauncher;
        ForgetSettingsFolderChoice();
        StoreSettingsValues(m_saved);
    }

    // Presses the key over the main window, with no click first.
    void PressOverWindow(int key, int modifiers)
    {
        wxUIActionSimulator sim;
        sim.MouseMove(frame->GetScreenRect().GetLeftTop() + wxPoint(450, 560));
        PumpFor(50);
        sim.Char(key, modifiers);
    }

    // Alt+O opens "Load Vexa" (closed by the closer): the main window has its keyboard, and the shortcut wins over
    // the Options menu's mnemonic.
    void ExpectAltOOpensLoadVexa(ModalCloser& closer)
    {
        const size_t before = closer.titles.size();
        PressOverWindow('O', wxMOD_ALT);
        if (!PumpUntil([&] { return closer.titles.size() > before; }, 3000))
        {
            ADD_FAILURE() << "Alt+O opened no window";
            // It opened the Options menu instead.
            wxUIActionSimulator().Char(WXK_ESCAPE);
        }
        else
            EXPECT_EQ(closer.titles[before], "Load Vexa");
        EXPECT_TRUE(PumpUntil(OnlyTheMainWindowShows, 5000));
        PumpFor(200);
    }

    mainwindow::BuiltSkin skin;
    TempFolder collection;
    StartUpOptions options;
    MyFrame* frame = nullptr;

private:
    SettingsValues m_saved;
    ImageFileChooser m_savedChooser;
    BrowserLauncher m_savedLauncher;
};

// Every command of every menu by its shortcut, but the one that would end the program when answered Yes: each
// opens something, which is closed again.
TEST_F(KeysAfterEveryCommand, AltOOpensLoadVexaAfterEveryMenuCommand)
{
    std::vector<wxMenuItem*> items;
    for (size_t menu = 0; menu < frame->GetMenuBar()->GetMenuCount(); ++menu)
        for (wxMenuItem* item : frame->GetMenuBar()->GetMenu(menu)->GetMenuItems())
            if (!item->IsSeparator() && !item->IsSubMenu())
                items.push_back(item);
    ASSERT_GE(items.size(), 10u);
    for (wxMenuItem* item : items)
    {
        SCOPED_TRACE(item->GetItemLabelText().ToStdString());
        const std::unique_ptr<wxAcceleratorEntry> shortcut(item->GetAccel());
        ASSERT_TRUE(shortcut) << "a command without a shortcut";
        ModalCloser closer(CloseByKey);
        PressOverWindow(shortcut->GetKeyCode(), shortcut->GetFlags() & wxACCEL_ALT    ? wxMOD_ALT
                                                : shortcut->GetFlags() & wxACCEL_CTRL ? wxMOD_CONTROL
                                                                                      : wxMOD_NONE);
        ASSERT_TRUE(PumpUntil([&] { return !closer.titles.empty(); }, 5000)) << "the command opened nothing";
        ASSERT_TRUE(PumpUntil(OnlyTheMainWindowShows, 5000)) << "what the command opened did not close";
        PumpFor(200);
        ExpectAltOOpensLoadVexa(closer);
    }
}

// New Vexa ending without a set: the chosen file is refused and its box closed with Return, or "HDR to Vexa" is
// closed with Escape.
TEST_F(KeysAfterEveryCommand, AltOOpensLoadVexaAfterNewVexaEndsWithoutASet)
{
    makeset::PanoramaFolder panorama;
    const wxString notAnImage = collection.File("notes.hdr");
    WriteFileBytes(notAnImage, "these are notes, not a picture\n");
    const struct
    {
        const char* what;
        wxString chosen;
        const char* opened;
    } cases[] = {{"a file that is not an image", notAnImage, "Tessaro"},
                 {"a panorama, \"HDR to Vexa\" closed", panorama.path, "HDR to Vexa"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        g_imageFileChooser = [&c](wxWindow*, const wxString&, const wxString&, const wxString&) { return c.chosen; };
        ModalCloser closer(CloseByKey);
        PressOverWindow('N', wxMOD_ALT);
        ASSERT_TRUE(PumpUntil([&] { return !closer.titles.empty(); }, 5000)) << "New Vexa opened nothing";
        EXPECT_EQ(closer.titles[0], c.opened);
        ASSERT_TRUE(PumpUntil(OnlyTheMainWindowShows, 5000));
        PumpFor(200);
        ExpectAltOOpensLoadVexa(closer);
    }
}

}  // namespace
