// Opening web pages, local pages and folders with the programs the desktop chose for them, replaceable so that
// tests launch nothing.
#pragma once

#include <functional>
#include <vector>

#include <wx/string.h>

// The desktop's opener and the arguments before the target; tests put a stand-in here.
extern std::vector<wxString> g_desktopOpener;

// Runs the opener on `target` (a web address, a file:// URL, a file or a folder) and waits for it to end: empty
// when it opened the target, otherwise one sentence for the user naming the target and why it did not open.
wxString OpenWithDesktopAndWait(const wxString& target);

// Told why a target did not open; called on the opener's own thread, never on the caller's.
using OpenFailureSink = std::function<void(const wxString& message)>;

// Starts the opener on a thread of its own and returns at once: on some desktops the opener ends only when the
// program it started does, which may be hours later. A failure goes to `failed`.
void OpenWithDesktop(const wxString& target, OpenFailureSink failed);

// Where the failures of g_launchBrowser's default go; the program sets it to show them in its window.
extern OpenFailureSink g_openFailureSink;

// Opens a web page (an address or a file:// URL) in the system's default browser; tests put their own here.
using BrowserLauncher = std::function<void(const wxString& address)>;
extern BrowserLauncher g_launchBrowser;
