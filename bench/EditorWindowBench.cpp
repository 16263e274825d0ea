/*
 * Starts the toolkit and the editor inside the benchmark's child process and drives them by hand.
 * StartWindowsHere must succeed before StartEditor, which builds the main window through
 * StartTessaro with settings loading, the browser and messages to the user turned into no-ops.
 * Pump and ShowPage let the event loop run so the window paints. TimeOpeningInEditor combines
 * these: it reads the set into a settled editor under run.Time, then prints the last run's read
 * time and the peak resident memory above the empty editor.
 */
#include "EditorWindowBench.h"

#include <cstdio>
#include <cstdlib>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include "BenchSupport.h"
#include "app/StartUp.h"
#include "setdoc/MyFrame.h"

// The benchmark's own start knows no display: the toolkit's windows are started here, in the child process.
bool StartWindowsHere()
{
    // Without a DISPLAY variable the toolkit is never started, and the caller skips the row.
    if (!std::getenv("DISPLAY"))
        return false;
    // Static, so they outlive this call while the application object keeps the argv it was
    // initialized with.
    static int argc = 1;
    static wxChar name[] = wxT("tessaro_bench");
    static wxChar* argv[] = {name, nullptr};
    // A null handler turns toolkit assertions off, so none can stop an unattended run with a
    // dialog.
    wxSetAssertHandler(nullptr);
    auto* app = new wxApp;
    wxApp::SetInstance(app);
    return app->Initialize(argc, argv);
}

MyFrame* StartEditor()
{
    const wxString exe = wxStandardPaths::Get().GetExecutablePath();
    // The program folder is the parent of the executable's folder, named as "<exe folder>/..".
    const wxString buildFolder = wxFileName(exe).GetPath() + "/..";
    ::setenv("TESSARO_PROGRAM_DIR", buildFolder.utf8_str(), 1);
    StartUpOptions options;
    options.loadSettings = [](MyFrame&) {};
    options.runBrowser = [](MyFrame&) { return 0; };
    options.tellUser = [](const wxString&) {};
    MyFrame* frame = StartTessaro(options);
    frame->SetSize(1024, 768);
    wxYield();
    return frame;
}

void Pump(int ms)
{
    // Yields every 2 ms until the deadline, so Pump(200) runs about 100 rounds of pending events.
    const wxLongLong end = wxGetLocalTimeMillis() + ms;
    while (wxGetLocalTimeMillis() < end)
    {
        wxYield();
        wxMilliSleep(2);
    }
}

void ShowPage(MyFrame& frame, int pageButtonId)
{
    wxCommandEvent click(wxEVT_BUTTON, pageButtonId);
    // The click goes through the frame's handlers at once, as the page button's would; Update then
    // forces the paint.
    frame.ProcessWindowEvent(click);
    frame.Update();
    wxYield();
}

MyFrame* TimeOpeningInEditor(BenchRun& run, const wxString& setFile, const char* what)
{
    MyFrame* frame = StartEditor();
    Pump(200);
    // Resident memory of the settled empty editor, the baseline the printed peak is measured from.
    const double empty = StatusMiB("VmRSS");
    // Resets the high-water mark, so VmHWM read afterwards covers only the opening.
    ResetPeakMemory();
    double reading = 0.0;
    run.Time([&] {
        const wxLongLong start = wxGetLocalTimeMillis();
        frame->ReadSetFile(setFile, run.Folder());
        // Overwritten on each run, so the printed figure is the last run's read alone.
        reading = (wxGetLocalTimeMillis() - start).ToDouble() / 1000.0;
        frame->Update();
        wxYield();
    });
    std::fprintf(stderr, "  %s: the last run read the set in %.2f s, the rest is the window's\n", what, reading);
    std::fprintf(stderr, "  %s: peak %.1f MiB above the empty editor\n", what, StatusMiB("VmHWM") - empty);
    return frame;
}
