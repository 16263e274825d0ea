// Opening web pages, local pages and folders with the programs the desktop chose for them, replaceable so that
// tests launch nothing.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <wx/string.h>

// The desktop's opener and the arguments before the target; tests put a stand-in here.
extern std::vector<wxString> g_desktopOpener;

// Why the desktop's opener did not open a target.
struct OpenFailure
{
    wxString target;
    wxString opener;          // its file name ("xdg-open"); empty when the desktop has none
    wxString how;             // how its run ended, as DescribeProcessEnd words it
    bool notStarted = false;  // it could not even be started
    wxString said;            // the last lines it wrote to its standard error
    bool missing = false;     // it could not be started because its program is not there: installing it helps
};

// One sentence for the user naming the target and why it did not open, with what the opener said after it.
wxString DescribeOpenFailure(const OpenFailure& failure);

// Runs the opener on `target` (a web address, a file:// URL, a file or a folder) and waits for it to end: nothing
// when it opened the target. `started`, when given, is called once the opener runs, before it ends; not at all when
// it could not be started or ended at once.
std::optional<OpenFailure> RunDesktopOpener(const wxString& target, const std::function<void()>& started = {});
// The same, told: empty when it opened the target, else DescribeOpenFailure's message.
wxString OpenWithDesktopAndWait(const wxString& target);

// Told when the opener ends: why it did not open the target, or nothing when it did.
using OpenerEnd = std::function<void(const std::optional<OpenFailure>& failure)>;

// What an opener started on its own thread tells, there and never on the caller's thread. `started` comes once the
// opener runs; it does not come when the opener could not be started, or ended before it was seen running. `ended`
// always comes, last.
struct OpenerWatch
{
    std::function<void()> started;
    OpenerEnd ended;
};

// Starts the opener on a thread of its own and returns at once: on some desktops the opener ends only when the
// program it started does, which may be hours later.
void StartDesktopOpener(const wxString& target, OpenerWatch watch);

// Opens a web page (an address or a file:// URL) in the system's default browser, as StartDesktopOpener does.
// Tests put their own here.
using BrowserLauncher = std::function<void(const wxString& address, const OpenerWatch& watch)>;
extern BrowserLauncher g_launchBrowser;
