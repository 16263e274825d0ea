// External plug-ins in the set creation dialog: small shell scripts written by the test and run for real.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <limits>
#include <string>

#include <wx/bmpbuttn.h>
#include <wx/filefn.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include "controls/ApplyButton.h"
#include "controls/MyPopup.h"
#include "controls/WaitButton.h"
#include "imaging/FinitePixels.h"
#include "imaging/ImageFile.h"
#include "makeset/ImportDialogTestSupport.h"
#include "platform/ProcessRunner.h"
#include "setdoc/MainWindowTestSupport.h"

namespace {

using makeset::PanoramaFolder;
using mainwindow::BuiltSkin;
using mainwindow::Click;

// Each test gets its own plug-in folder inside the temporary panorama folder. The global
// PluginFolder points at it for the length of the test. `dialog` is created by Open and is
// destroyed in TearDown only if a test left it set.
class ImportPlugins : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The global is saved before it is changed so that TearDown can put it back, and later
        // tests never list this test's folder.
        m_savedPluginFolder = PluginFolder;
        // The space and the "ü" in the folder name mean every path handed to a plug-in needs
        // quoting and UTF-8 conversion.
        plugins = files.temp.Path() + wxString::FromUTF8("/plug ins ü");
        ASSERT_TRUE(wxMkdir(plugins));
        PluginFolder = plugins;
    }
    void TearDown() override
    {
        // Top-level wx windows are closed with Destroy, which defers deletion to idle time.
        // Pumping events afterwards lets that finish before the global folder is restored.
        if (dialog)
            dialog->Destroy();
        PumpFor(20);
        PluginFolder = m_savedPluginFolder;
    }
    // The file is made executable with mode 0755 so that the dialog can start it directly. A
    // failed ASSERT here only returns from this helper, so the calling test goes on.
    void Script(const wxString& name, const std::string& body)
    {
        const wxString path = plugins + "/" + name;
        WriteFileBytes(path, body);
        ASSERT_EQ(chmod(path.fn_str(), 0755), 0);
    }
    // The dialog is shown and events are pumped before the page button is clicked. The ASSERT then
    // confirms that the click really switched the page.
    void Open(int page)
    {
        dialog = new ImportDialog(nullptr, wxID_ANY, files.path, "HDR to Vexa", wxDefaultPosition, wxSize(540, 600),
                                  wxDEFAULT_DIALOG_STYLE, "MAKE Vexa");
        // Messages are collected rather than shown, so nothing modal blocks the test and the tests
        // can compare the exact text.
        dialog->m_showMessage = [this](const wxString& message) { messages.push_back(message); };
        // Forcing the folder to count as writable makes plug-ins exchange their files in the
        // plug-in folder. AReadOnlyPluginFolderExchangesThroughAPrivateFolder overrides this after
        // Open.
        dialog->m_pluginFolderWritable = [](const wxString&) { return true; };
        dialog->Show();
        PumpFor(30);
        Click(dialog->m_pageButtons[page]);
        ASSERT_EQ(dialog->m_currentPage, page);
    }
    // The entry is looked up by exact name; if names repeat, the last match wins. An unlisted name
    // fails the ASSERT, and nothing is clicked.
    void Run(const wxString& name, bool alt = false)
    {
        int index = -1;
        for (int i = 0; i < dialog->m_pluginCount; ++i)
            if (dialog->m_pluginNames[i] == name)
                index = i;
        ASSERT_GE(index, 0) << name;
        dialog->m_pluginChoice->SetSelection(index);
        // The click is synthetic, so the Alt state is set on the button itself; Alt makes the run
        // a preview only.
        dialog->m_pluginButton->m_altDown = alt ? 1 : 0;
        Click(dialog->m_pluginButton);
    }

    BuiltSkin skin;
    PanoramaFolder files;
    wxString plugins;
    ImportDialog* dialog = nullptr;
    std::vector<wxString> messages;

private:
    wxString m_savedPluginFolder;
};

// The script writes its argument count and then each argument, one per line, to args.log beside
// itself, then copies input to output. A run therefore leaves the pixels unchanged and shows how
// the plug-in was called.
const char* const kCopy = "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$(dirname \"$0\")/args.log\"\ncp \"$1\" \"$2\"\n";

// The test expects exactly two arguments, the full paths of test.pfm and out.pfm in the plug-in
// folder. The new step should be the script path followed by both paths, and the page pixels
// should be unchanged.
TEST_F(ImportPlugins, RunsWithTwoFullPathsAndTakesTheResultAsAStep)
{
    Script("copy", kCopy);
    Open(PAGE_ENVIRONMENT);
    ASSERT_EQ(dialog->m_pluginCount, 1);
    // A clone is kept so the pixel comparison does not depend on whether the old page bitmap
    // survives the run.
    FreeImagePtr before(FreeImage_Clone(dialog->m_pageImages[PAGE_ENVIRONMENT].get()));
    const size_t steps = dialog->m_environmentSteps.steps.size();
    Run("copy");
    EXPECT_TRUE(messages.empty()) << (messages.empty() ? "" : messages[0].utf8_string());
    const wxString test = plugins + "/test.pfm", out = plugins + "/out.pfm";
    // The first line is "2" from $#, followed by one line for each path.
    EXPECT_EQ(wxString::FromUTF8(ReadFileBytes(plugins + "/args.log")), "2\n" + test + "\n" + out + "\n");
    ASSERT_EQ(dialog->m_environmentSteps.steps.size(), steps + 1);
    EXPECT_EQ(dialog->m_environmentSteps.steps.back(), plugins + "/copy " + test + " " + out);
    EXPECT_NE(dialog->m_pageImages[PAGE_ENVIRONMENT].get(), nullptr);
    EXPECT_TRUE(makeset::SameImage(dialog->m_pageImages[PAGE_ENVIRONMENT].get(), before.get()));
}

// The three cases cover a nonzero exit, an output that is not an image, and a script whose
// interpreter cannot be started. Each one must keep the page object and the step count, and must
// give one message that names the plug-in.
TEST_F(ImportPlugins, AFailedRunKeepsPageAndHistoryAndSaysWhy)
{
    struct Case
    {
        const char* name;
        const char* body;
    };
    const Case cases[] = {
        {"exit3", "#!/bin/sh\nexit 3\n"},
        {"junk", "#!/bin/sh\necho junk > \"$2\"\n"},
        {"nointerp", "#!/nonexistent/interpreter\n"},
    };
    Script("copy", kCopy);
    for (const Case& c : cases)
        Script(c.name, c.body);
    Open(PAGE_ENVIRONMENT);
    // Because out.pfm is left over, the later failures also show that a stale output file is not
    // taken as the result of a new run.
    Run("copy");  // leaves a good out.pfm behind
    ASSERT_TRUE(messages.empty());
    for (const Case& c : cases)
    {
        messages.clear();
        // The raw pointer is captured so that equality proves the page bitmap was not replaced.
        FIBITMAP* page = dialog->m_pageImages[PAGE_ENVIRONMENT].get();
        const size_t steps = dialog->m_environmentSteps.steps.size();
        Run(c.name);
        EXPECT_EQ(dialog->m_pageImages[PAGE_ENVIRONMENT].get(), page) << c.name;
        EXPECT_EQ(dialog->m_environmentSteps.steps.size(), steps) << c.name;
        ASSERT_EQ(messages.size(), 1u) << c.name;
        EXPECT_NE(messages[0].Find(c.name), wxNOT_FOUND) << messages[0];
    }
}

// A result with NaN and infinite channels becomes the page with 0 in their place, and the window says how many
// pixels were damaged.
TEST_F(ImportPlugins, NonFinitePixelsOfAResultBecomeZeroAndAreTold)
{
    // There is one NaN at (3,4) and one infinity at (30,10), so the message must count 2 pixels.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    FreeImagePtr damaged = MakeFloatImage(32, 16, [&](int x, int y) {
        if (x == 3 && y == 4)
            return FloatPixel{nan, 0.5f, 0.5f};
        if (x == 30 && y == 10)
            return FloatPixel{std::numeric_limits<float>::infinity(), 0.5f, 0.5f};
        return FloatPixel{0.5f, 0.5f, 0.5f};
    });
    ASSERT_TRUE(SaveImage(damaged.get(), plugins + "/damaged.pfm", FIF_PFM));
    Script("damage", "#!/bin/sh\ncp \"$(dirname \"$0\")/damaged.pfm\" \"$2\"\n");
    Open(PAGE_REFLECTION);
    Run("damage");
    FIBITMAP* page = dialog->m_pageImages[PAGE_REFLECTION].get();
    ASSERT_EQ(FreeImage_GetWidth(page), 32u);
    EXPECT_FALSE(FiniteCopy(page));
    EXPECT_EQ(GetFloatPixel(page, 3, 4).r, 0.0f);
    // Only the damaged channel becomes 0; the other channels of that pixel keep 0.5.
    EXPECT_EQ(GetFloatPixel(page, 3, 4).g, 0.5f);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              "In the result of the plug-in damage: 2 pixels were not finite (NaN or infinite) and count as 0.");
}

// "ur" is contained in "blur". The marker files show that only the chosen script ran.
TEST_F(ImportPlugins, RunsTheSelectedEntryNotOneWhoseNameItContains)
{
    Script("blur", "#!/bin/sh\ntouch \"$(dirname \"$0\")/blur.ran\"\ncp \"$1\" \"$2\"\n");
    Script("ur", "#!/bin/sh\ntouch \"$(dirname \"$0\")/ur.ran\"\ncp \"$1\" \"$2\"\n");
    Open(PAGE_REFLECTION);
    Run("blur");
    EXPECT_TRUE(wxFileExists(plugins + "/blur.ran"));
    EXPECT_FALSE(wxFileExists(plugins + "/ur.ran"));
}

// With the folder reported as read-only, neither exchange file may appear in it, and the step must
// not name the plug-in folder's test.pfm. It still names some out.pfm elsewhere.
TEST_F(ImportPlugins, AReadOnlyPluginFolderExchangesThroughAPrivateFolder)
{
    Script("copy", kCopy);
    Open(PAGE_BACKGROUND);
    dialog->m_pluginFolderWritable = [](const wxString&) { return false; };
    Run("copy");
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(wxFileExists(plugins + "/test.pfm"));
    EXPECT_FALSE(wxFileExists(plugins + "/out.pfm"));
    const wxString step = dialog->m_backgroundSteps.steps.back();
    EXPECT_EQ(step.Find(plugins + "/test.pfm"), wxNOT_FOUND);
    EXPECT_NE(step.Find("/out.pfm"), wxNOT_FOUND);
    // An 8-bit page went out as float RGB and came back in the type the library gives it.
    EXPECT_EQ(FreeImage_GetImageType(dialog->m_pageImages[PAGE_BACKGROUND].get()), FIT_RGBF);
}

// An Alt run is expected to leave the page and its history alone, set one pending preview and show
// the third restore button. It also leaves out.pfm in the folder.
TEST_F(ImportPlugins, AnAltRunOnlyPreviews)
{
    Script("half", "#!/bin/sh\ncp \"$1\" \"$2\"\n");
    Open(PAGE_ENVIRONMENT);
    FIBITMAP* page = dialog->m_pageImages[PAGE_ENVIRONMENT].get();
    const size_t steps = dialog->m_environmentSteps.steps.size();
    Run("half", true);
    EXPECT_EQ(dialog->m_pageImages[PAGE_ENVIRONMENT].get(), page);
    EXPECT_EQ(dialog->m_environmentSteps.steps.size(), steps);
    EXPECT_EQ(dialog->m_previewPending, 1);
    EXPECT_TRUE(dialog->m_restoreButtons[2]->IsShown());
    EXPECT_TRUE(wxFileExists(plugins + "/out.pfm"));
}

// The script sleeps 0.5 s while the timer fires every 100 ms and requests a repaint. Ticks and
// paints can only be counted during Run if events are dispatched while the plug-in runs.
TEST_F(ImportPlugins, EventsAreDispatchedWhileAPluginRuns)
{
    Script("slow", "#!/bin/sh\nsleep 0.5\ncp \"$1\" \"$2\"\n");
    Open(PAGE_ENVIRONMENT);
    int ticks = 0, paints = 0;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        ++ticks;
        dialog->Refresh();
    });
    dialog->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
        ++paints;
        // Skip lets the dialog's normal painting still happen.
        event.Skip();
    });
    timer.Start(100);
    Run("slow");
    // The counts are taken right after Run, so events that arrive later do not count.
    const int ticksDuringRun = ticks, paintsDuringRun = paints;
    timer.Stop();
    EXPECT_TRUE(messages.empty());
    EXPECT_GE(ticksDuringRun, 1);
    EXPECT_GE(paintsDuringRun, 1);
}

TEST_F(ImportPlugins, APluginKilledByASignalIsToldSo)
{
    // `kill -SEGV $$` sends the signal to the shell running the script, so the process ends by
    // signal 11 rather than by exit.
    Script("crash", "#!/bin/sh\nkill -SEGV $$\n");
    Open(PAGE_ENVIRONMENT);
    FIBITMAP* page = dialog->m_pageImages[PAGE_ENVIRONMENT].get();
    Run("crash");
    EXPECT_EQ(dialog->m_pageImages[PAGE_ENVIRONMENT].get(), page);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "The plug-in crash gave no result: it stopped with signal 11 (Segmentation fault).");
}

// What the plug-in says on its standard error is what the user needs to put it right: its last lines are in the
// message. A result far larger than any page is refused and does not stay in the plug-in folder.
TEST_F(ImportPlugins, ThePluginsOwnWordsAndAnOversizedResultAreTold)
{
    // The script writes two lines to standard error and exits with 2. The message must quote both
    // lines after "It said last:".
    Script("denoise", "#!/bin/sh\necho 'denoise 2.1' >&2\necho \"denoise: cannot read $1: unsupported PFM\" >&2\n"
                      "exit 2\n");
    // The script writes a 1x1 PFM header and then truncates the file to 2,000,000,000 bytes.
    // Divided by 2^30 that is about 1.86, which the message shows as 1.9 GB.
    Script("grow", "#!/bin/sh\nprintf 'PF\\n1 1\\n-1\\n' > \"$2\"\ntruncate -s 2000000000 \"$2\"\n");
    Open(PAGE_ENVIRONMENT);
    FIBITMAP* page = dialog->m_pageImages[PAGE_ENVIRONMENT].get();
    Run("denoise");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "The plug-in denoise gave no result: it ended with exit status 2.\n\nIt said last:\n"
                           "denoise 2.1\ndenoise: cannot read " + plugins + "/test.pfm: unsupported PFM");
    Run("grow");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[1].Find("1.9 GB, more than the 1.8 GB a page may take, and was removed."), wxNOT_FOUND)
        << messages[1];
    EXPECT_FALSE(wxFileExists(plugins + "/out.pfm"));
    EXPECT_EQ(dialog->m_pageImages[PAGE_ENVIRONMENT].get(), page);
}

// The script records its process id and sleeps for 30 s. The waiting hook cancels the run from
// inside the notice, and the test checks that Run returns within a second and that the process is
// gone.
TEST_F(ImportPlugins, ARunShowsItWorksAndACancelEndsItAtOnce)
{
    Script("slow", "#!/bin/sh\necho $$ > \"$(dirname \"$0\")/pid\"\nsleep 30\ncp \"$1\" \"$2\"\n");
    using Clock = std::chrono::steady_clock;
    // The hook is a static shared by all dialogs, so it is saved here and restored after each run.
    const std::function<void(wxDialog*)> savedHook = ImportDialog::s_pluginWaiting;
    // The two ways the user cancels: the button and Escape.
    for (const bool escape : {false, true})
    {
        Open(PAGE_ENVIRONMENT);
        FIBITMAP* page = dialog->m_pageImages[PAGE_ENVIRONMENT].get();
        const size_t steps = dialog->m_environmentSteps.steps.size();
        wxRemoveFile(plugins + "/pid");
        messages.clear();
        Clock::time_point cancelledAt{};
        wxString shownText;
        bool barShown = false, dialogEnabled = true;
        ImportDialog::s_pluginWaiting = [&](wxDialog* notice) {
            // The hook does nothing until the script has written its pid, so the process is known
            // to be running. It also acts only once: a nonzero cancelledAt marks a cancel already
            // sent.
            if (cancelledAt != Clock::time_point{} || ReadFileBytes(plugins + "/pid").empty())
                return;
            for (wxWindow* child : notice->GetChildren())
                if (auto* text = dynamic_cast<wxStaticText*>(child))
                    shownText = text->GetLabelText();
            barShown = dialog->m_waitButton->IsShown();
            dialogEnabled = dialog->IsEnabled();
            cancelledAt = Clock::now();
            if (escape)
            {
                wxKeyEvent key(wxEVT_CHAR_HOOK);
                key.m_keyCode = WXK_ESCAPE;
                key.SetEventObject(notice);
                notice->GetEventHandler()->ProcessEvent(key);
            }
            else
            {
                wxWindow* cancel = notice->FindWindow(wxID_CANCEL);
                ASSERT_NE(cancel, nullptr);
                wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
                click.SetEventObject(cancel);
                cancel->GetEventHandler()->ProcessEvent(click);
            }
        };
        Run("slow");
        // The time is measured from the cancel to the return of Run, while the script alone would
        // still sleep for about 30 s.
        const double seconds = std::chrono::duration<double>(Clock::now() - cancelledAt).count();
        // The hook is restored before any ASSERT. A failing ASSERT returns from the test and would
        // otherwise leave the static hook holding references to these locals.
        ImportDialog::s_pluginWaiting = savedHook;
        ASSERT_NE(cancelledAt, Clock::time_point{}) << escape;
        EXPECT_LT(seconds, 1.0) << escape;
        EXPECT_EQ(shownText, "Running the plug-in slow ...");
        EXPECT_TRUE(barShown);
        EXPECT_FALSE(dialogEnabled) << "only the notice takes input meanwhile";
        EXPECT_TRUE(dialog->IsEnabled());
        EXPECT_FALSE(dialog->m_waitButton->IsShown());
        // The process is gone (reaped), the page and its history are as before, and one message says so.
        const long pid = std::stol(ReadFileBytes(plugins + "/pid"));
        // On Linux a zombie process keeps its /proc entry, so a missing directory means the
        // process was also reaped.
        EXPECT_FALSE(wxDirExists(wxString::Format("/proc/%ld", pid))) << pid;
        EXPECT_EQ(dialog->m_pageImages[PAGE_ENVIRONMENT].get(), page);
        EXPECT_EQ(dialog->m_environmentSteps.steps.size(), steps);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], "The run of the plug-in slow was cancelled: the page is as it was before.");
        // The dialog is destroyed and cleared inside the loop so that the next Open, and TearDown,
        // never touch it again.
        dialog->Destroy();
        dialog = nullptr;
        PumpFor(20);
    }
}

// How often a folder is opened for listing while `work` runs, seen through the kernel's file events.
int FolderListingsDuring(const wxString& folder, const std::function<void()>& work)
{
    // A non-blocking watch for IN_OPEN is set on the folder before `work` runs. Afterwards the
    // queued events are drained, and the function returns -1 if inotify cannot be set up.
    const int watcher = ::inotify_init1(IN_NONBLOCK);
    if (watcher < 0 || ::inotify_add_watch(watcher, folder.fn_str(), IN_OPEN) < 0)
        return -1;
    work();
    int listings = 0;
    alignas(inotify_event) char buffer[1 << 16];
    ssize_t got = 0;
    // Reading stops when read returns 0 or fails, which with IN_NONBLOCK happens once the queue is
    // empty.
    while ((got = ::read(watcher, buffer, sizeof buffer)) > 0)
        for (char* at = buffer; at < buffer + got;)
        {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            // An open of the watched folder itself comes with no name; opens of files inside it
            // carry their names.
            if ((event->mask & IN_ISDIR) && event->len == 0)
                ++listings;  // the folder itself, not a file in it
            // Records vary in length: each header is followed by `len` bytes of name.
            at += sizeof(inotify_event) + event->len;
        }
    ::close(watcher);
    return listings;
}

TEST_F(ImportPlugins, AFolderOfTenThousandFilesIsListedOnce)
{
    // 100 plug-ins among 10,000 files: listing the folder once per plug-in shown took minutes.
    for (int i = 0; i < 10000; ++i)
    {
        // Indices 0, 100, …, 9900 give 100 executable scripts; the other 9,900 are plain text
        // files.
        if (i % 100 == 0)
            Script(wxString::Format("file%05d.sh", i), "#!/bin/sh\n");
        else
            WriteFileBytes(plugins + wxString::Format("/file%05d.txt", i), "x");
    }
    const int listings = FolderListingsDuring(plugins, [this] {
        dialog = new ImportDialog(nullptr, wxID_ANY, files.path, "HDR to Vexa", wxDefaultPosition, wxSize(540, 600),
                                  wxDEFAULT_DIALOG_STYLE, "MAKE Vexa");
    });
    // Exactly one open of the folder is expected while the dialog is built, and exactly the 100
    // scripts are listed, sorted by name.
    EXPECT_EQ(listings, 1);
    EXPECT_EQ(dialog->m_pluginCount, 100);
    EXPECT_EQ(dialog->m_pluginNames[0], "file00000.sh");
    EXPECT_EQ(dialog->m_pluginNames[99], "file09900.sh");
}

}  // namespace
