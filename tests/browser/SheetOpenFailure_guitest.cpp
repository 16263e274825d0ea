// A written sheet that no web browser shows: the box says first that the sheet was written and where, then why
// in the program's words, then what the opener said, without its untrue claim that the page is missing. It warns:
// nothing failed to be written.
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "browser/BrowserTestSupport.h"
#include "controls/MessageBox.h"
#include "controls/OpenerWait.h"
#include "platform/WebLauncher.h"

namespace {

using namespace browsertest;

// Runs one sheet command with the desktop's opener replaced by a shell script and returns what the box said.
class SheetOpenFailure : public ::testing::Test
{
protected:
    void SetUp() override
    {
        collection = JoinPath(folder.Path(), "sets");
        WriteCollection(collection, {SetOnDisk("alps", "Alps")});
        CollectionFolders = {collection};
        CurrentCollectionFolder = collection;
        CollectionIndex = 0;
        MakeFolders(JoinPath(folder.Path(), "out dir"));
        g_sheetPathChooser = [this](wxWindow*, const wxString&, const wxString&, const wxString&) {
            return std::optional<wxString>(page);
        };
    }
    void TearDown() override
    {
        g_sheetPathChooser = savedChooser;
        g_desktopOpener = savedOpener;
        g_launchBrowser = savedLauncher;
        if (editor)
        {
            editor->Destroy();
            wxTheApp->SetTopWindow(nullptr);
            PumpFor(20);
        }
    }

    // The editor's window as the program's main window, and the browser opened over it, shown, its first set
    // chosen.
    MyBD* BrowserOverEditor()
    {
        editor = new wxFrame(nullptr, wxID_ANY, "Tessaro");
        editor->Show();
        wxTheApp->SetTopWindow(editor);
        auto* browser = new MyBD(editor, wxID_ANY, "Browse");
        browser->Show();
        PumpUntil([&] { return browser->IsShownOnScreen(); });
        PressRow(*browser, 0);
        return browser;
    }

    wxString Told(int command, const std::string& script)
    {
        g_desktopOpener = {"/bin/sh", "-c", script};
        MessageBoxCatcher boxes;
        auto* browser = new MyBD(nullptr, wxID_ANY, "Browse");
        browser->Show();
        PumpFor(50);
        PressRow(*browser, 0);
        ClickId(*browser, command);
        PumpUntil([&] { return !boxes.messages.empty(); }, 10000);
        browser->Destroy();
        PumpFor(20);
        EXPECT_EQ(boxes.messages.size(), 1u);
        toldStyle = boxes.styles.empty() ? 0 : boxes.styles[0];
        return boxes.messages.empty() ? wxString() : boxes.messages[0];
    }

    mainwindow::BuiltSkin skin;
    SavedCollections saved;
    TempFolder folder;
    wxString collection;
    wxString page;
    long toldStyle = 0;  // of the box Told last saw
    const SheetPathChooser savedChooser = g_sheetPathChooser;
    const std::vector<wxString> savedOpener = g_desktopOpener;
    const BrowserLauncher savedLauncher = g_launchBrowser;
    wxFrame* editor = nullptr;
};

TEST_F(SheetOpenFailure, TheBoxSaysWhereTheSheetIsThenWhyThenWhatTheOpenerSaid)
{
    // What a browser refusing to start said once: one line, longer than a box's row and than the lines the program
    // used to keep of it, ending in the address that explains it.
    const std::string chromium = "[24754:24754:1216/012001.641012:ERROR:content/browser/zygote_host/zygote_host_impl_"
                                 "linux.cc:103] Running as root without --no-sandbox is not supported. See "
                                 "https://crbug.com/638180.";
    struct Case
    {
        const char* what;
        int command;
        const char* sheet;
        const char* pageName;
        // The opener's script; $0 is the address it was given.
        std::string script;
        std::vector<std::string> said;     // in the box, after the reason
        std::vector<std::string> notSaid;  // nowhere in the box
        const char* reason;
    };
    const Case cases[] = {
        {"no browser on the path: the opener calls the written page missing", ID_BD_CONTENT_SHEET, "content sheet",
         "city.html",
         "for i in 1 2 3 4; do echo 'grep: not found' >&2; done; "
         "echo \"xdg-open: file '$(echo \"$0\" | sed 's|^file://||')' does not exist\" >&2; exit 2",
         {"grep: not found"},
         {"does not exist"},
         "sh ended with exit status 2"},
        {"a browser that will not run as root", ID_BD_CONTACT_SHEET, "contact sheet", "index.html",
         "echo 'Opening in existing browser session.'; echo '" + chromium + "' >&2; exit 4",
         {chromium},
         {},
         "sh ended with exit status 4"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        page = JoinPath(JoinPath(folder.Path(), "out dir"), c.pageName);
        const wxString told = Told(c.command, c.script);
        EXPECT_TRUE(IsRegularFile(page));
        EXPECT_TRUE(told.StartsWith(wxString("The ") + c.sheet + " was written to\n" + page + "\n")) << told;
        EXPECT_EQ(toldStyle & wxICON_MASK, wxICON_WARNING) << "a saved sheet is not told as a failure";
        const int reason = told.Find(c.reason);
        EXPECT_NE(reason, wxNOT_FOUND) << told;
        for (const std::string& line : c.said)
        {
            const int at = told.Find(wxString::FromUTF8(line));
            EXPECT_NE(at, wxNOT_FOUND) << line << "\n" << told;
            EXPECT_GT(at, reason) << "the opener's words come after the program's";
        }
        for (const std::string& line : c.notSaid)
            EXPECT_EQ(told.Find(wxString::FromUTF8(line)), wxNOT_FOUND) << line << "\n" << told;
    }
}

// Until the opener runs the browser is busy and says so: a Return pressed then does not close it. The command
// returns once the opener has started, not when it ends; the opener's failure is told when it comes, over the
// browser.
TEST_F(SheetOpenFailure, ABusyOpenerTakesNoKeysAndTheCommandReturnsWhenItStarts)
{
    page = JoinPath(JoinPath(folder.Path(), "out dir"), "city.html");
    MessageBoxCatcher boxes;
    MyBD* browser = BrowserOverEditor();
    wxUIActionSimulator sim;
    // With no window manager the keyboard goes where the pointer is.
    sim.MouseMove(browser->GetScreenRect().GetLeftTop() + wxPoint(40, 40));
    PumpFor(50);
    std::thread opener;
    std::atomic<bool> endNow{false}, ended{false};
    bool noticeSeen = false, busySeen = false, browserStayed = true;
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        const wxWindow* notice = wxWindow::FindWindowByName(kOpenerNoticeName);
        noticeSeen = noticeSeen || (notice && notice->IsShown());
        busySeen = busySeen || wxIsBusy();
        browserStayed = browserStayed && browser->IsShown();
    });
    g_launchBrowser = [&](const wxString&, const OpenerWatch& told) {
        watch.Start(20);
        browser->CallAfter([&] { sim.Char(WXK_RETURN); });
        opener = std::thread([told, &endNow, &ended] {
            // Long enough for the notice and the Return to come first on a loaded machine.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            told.started();
            // It runs until the test lets it end, or three seconds: a command that waits for its end sees it end.
            for (int i = 0; i < 300 && !endNow; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            OpenFailure failure;
            failure.opener = "xdg-open";
            failure.how = "ended with exit status 3";
            ended = true;
            told.ended(failure);
        });
    };
    ClickId(*browser, ID_BD_CONTENT_SHEET);
    watch.Stop();
    EXPECT_FALSE(ended) << "the command waited for the opener to end";
    EXPECT_TRUE(boxes.messages.empty()) << "a box came before the opener ended";
    EXPECT_TRUE(noticeSeen) << "a notice says what the program waits for";
    EXPECT_TRUE(busySeen) << "the busy cursor shows";
    EXPECT_FALSE(wxIsBusy()) << "still busy once the opener runs";
    PumpFor(200);
    EXPECT_TRUE(browserStayed && browser->IsShown()) << "the Return pressed while waiting closed the browser";
    endNow = true;
    opener.join();
    EXPECT_TRUE(PumpUntil([&] { return !boxes.messages.empty(); }, 5000)) << "the failure was never told";
    EXPECT_EQ(boxes.messages.size(), 1u);
    if (!boxes.messages.empty())
    {
        EXPECT_TRUE(boxes.messages[0].StartsWith("The content sheet was written to\n" + page)) << boxes.messages[0];
        EXPECT_EQ(boxes.parents[0], browser) << "told over the browser that asked";
    }
    browser->Destroy();
}

// The browser's keys after a sheet: the opener's wait disabled the windows, and when it ends the keyboard is back
// where it was, so that Escape closes the browser at once. A key that came at the very end of the wait, after its
// last look at the queue, is dropped all the same: the window it was meant for was not there to take it.
TEST_F(SheetOpenFailure, AfterTheSheetTheBrowserHasTheKeysAndNoneTypedDuringTheWait)
{
    page = JoinPath(JoinPath(folder.Path(), "out dir"), "city.html");
    MyBD* browser = BrowserOverEditor();
    int cancels = 0;
    browser->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++cancels; }, ID_BD_CANCEL);
    wxUIActionSimulator sim;
    sim.MouseMove(browser->GetScreenRect().GetLeftTop() + wxPoint(40, 40));
    browser->grid->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == browser->grid; }, 2000));
    const struct
    {
        const char* what;
        bool escapeAtTheEnd;
        bool chooserShown;  // a modal window asked for the page first, and the browser is not active yet
    } cases[] = {{"an opener that starts after a moment", false, false},
                 {"Escape pressed as it starts", true, false},
                 {"after a file chooser", false, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        g_sheetPathChooser = [&](wxWindow* parent, const wxString&, const wxString&, const wxString&) {
            if (c.chooserShown)
            {
                wxDialog chooser(parent, wxID_ANY, "Save the content sheet as");
                chooser.CallAfter([&] {
                    PumpFor(200);
                    chooser.EndModal(wxID_OK);
                });
                chooser.ShowModal();
            }
            return std::optional<wxString>(page);
        };
        std::thread opener;
        g_launchBrowser = [&](const wxString&, const OpenerWatch& told) {
            if (c.escapeAtTheEnd)
            {
                // Waits in the toolkit's queue: the wait ends before it looks at the queue even once.
                sim.Char(WXK_ESCAPE);
                wxMilliSleep(200);
                told.started();
                opener = std::thread([told] { told.ended(std::nullopt); });
                return;
            }
            opener = std::thread([told] {
                std::this_thread::sleep_for(std::chrono::milliseconds(600));
                told.started();
                told.ended(std::nullopt);
            });
        };
        RunInEventLoop(browser, [&] { ClickId(*browser, ID_BD_CONTENT_SHEET); });
        opener.join();
        PumpFor(300);  // for a key from the wait, which must not come
        EXPECT_EQ(cancels, 0) << "a key from the wait reached the browser";
        // A key goes where the X server sends it: under a window manager, to the window the manager made active,
        // which it does in its own time once the chooser is gone.
        ASSERT_TRUE(WaitUntilActive(browser)) << "the browser was never made active again";
        EXPECT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == browser->grid; }, 10000))
            << "the keyboard is not back in the browser";
        sim.Char(WXK_ESCAPE);
        EXPECT_TRUE(PumpUntil([&] { return cancels == 1; }, 10000)) << "Escape after the wait did nothing";
        cancels = 0;
    }
    browser->Destroy();
}

// A failure that comes after the browser was closed is told over the editor's window, not over the window gone.
TEST_F(SheetOpenFailure, AFailureAfterTheBrowserClosedIsToldOverTheEditor)
{
    page = JoinPath(JoinPath(folder.Path(), "out dir"), "city.html");
    MessageBoxCatcher boxes;
    MyBD* browser = BrowserOverEditor();
    OpenerWatch running;
    g_launchBrowser = [&](const wxString&, const OpenerWatch& told) {
        running = told;
        told.started();
    };
    ClickId(*browser, ID_BD_CONTENT_SHEET);
    browser->Destroy();
    PumpFor(50);
    OpenFailure failure;
    failure.opener = "xdg-open";
    failure.how = "ended with exit status 4";
    std::thread([&] { running.ended(failure); }).join();
    EXPECT_TRUE(PumpUntil([&] { return !boxes.messages.empty(); }, 5000)) << "the failure was never told";
    if (!boxes.parents.empty())
    {
        EXPECT_EQ(boxes.parents[0], editor);
    }
}

}  // namespace
