#include "EditorWindowBench.h"

#include <cstdlib>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>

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
