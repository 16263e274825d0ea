// The program's start, as one routine that tests run in-process: everything the user can be asked on the way
// (the first-run settings dialog, set creation, the collection browser) goes through replaceable steps.
#pragma once

#include <functional>
#include <vector>

#include <wx/string.h>

#include "settings/SettingsFolder.h"

class MyFrame;

// How the toolkit's assertions and log are handled.
enum class DiagnosticsPolicy
{
    Product,  // assertions off, debug and trace messages dropped
    Keep,     // whatever the caller installed (tests: assertions fail the test, logs to stderr)
};

struct StartUpOptions
{
    std::vector<wxString> arguments;  // the command line without the program's path
    DiagnosticsPolicy diagnostics = DiagnosticsPolicy::Keep;

    // Each step left empty does the real thing.
    FolderWritableCheck isFolderWritable;  // may tS.ini be written beside the program?
    std::function<void(MyFrame&)> loadSettings;  // reads tS.ini; the first run shows the settings dialog
    std::function<bool(MyFrame&, const wxString& path, const wxString& folder)> readSet;  // false: not read
    std::function<void(MyFrame&, const wxString& path)> createSet;
    std::function<int(MyFrame&)> runBrowser;  // returns a BrowseResult
    std::function<void(const wxString& message)> tellUser;  // the window's messages (why a file was refused)
};

// Starts the editor: image library, skin, the hidden main window, settings, an empty set, the command line and
// the start-up browser, then shows the window. Runs under a temporary English (United States) locale.
MyFrame* StartTessaro(const StartUpOptions& options);

// Returns the editor to the empty set a fresh start shows. Unlike clearing a set, the sun target becomes the
// stored SunMax and whether a preview picture is present stays.
void ResetEditorForStart(MyFrame& frame);
