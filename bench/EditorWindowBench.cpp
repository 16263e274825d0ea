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
    if (!std::getenv("DISPLAY"))
        return false;
    static int argc = 1;
    static wxChar name[] = wxT("tessaro_bench");
    static wxChar* argv[] = {name, nullptr};
    wxSetAssertHandler(nullptr);
    auto* app = new wxApp;
    wxApp::SetInstance(app);
    return app->Initialize(argc, argv);
}

MyFrame* StartEditor()
{
    const wxString exe = wxStandardPaths::Get().GetExecutablePath();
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
    const wxLongLong end = wxGetLocalTimeMillis() + ms;
    while (wxGetLocalTimeMillis() < end)
    {
        wxYield();
        wxMilliSleep(2);
    }
}

void TimeOpeningInEditor(BenchRun& run, const wxString& setFile, const char* what)
{
    MyFrame* frame = StartEditor();
    Pump(200);
    const double empty = StatusMiB("VmRSS");
    ResetPeakMemory();
    run.Time([&] {
        frame->ReadSetFile(setFile, run.Folder());
        frame->Update();
        wxYield();
    });
    std::fprintf(stderr, "  %s: peak %.1f MiB above the empty editor\n", what, StatusMiB("VmHWM") - empty);
}
