// Starting the desktop's opener (a web page, a sheet, a folder), as the user sees it: the program is busy until the
// opener runs and says so, and what is typed or clicked meanwhile acts on nothing. The opener may then take seconds
// to show the page or fail, or end only when the browser it started does: the user goes on meanwhile, and a failure
// is told in a box over the window when it comes.
#pragma once

#include <functional>

#include <wx/defs.h>
#include <wx/string.h>

#include "platform/WebLauncher.h"

class wxWindow;

// How long the program waits for an opener to start before it lets the user go on: starting a program takes
// milliseconds, unless the disk it lies on does not answer.
inline constexpr int kOpenerWaitMs = 15000;

// What the user is told of an opener that did not open its target.
struct OpenerAnswer
{
    wxString message;
    long style = wxOK | wxICON_ERROR;
};

// Starts the opener through `start`, which hands `watch` on to it. Until it runs or ends, at most `waitMs`, the
// program's windows are disabled and show the busy cursor, a notice over `parent` says that `what` is being opened
// (Escape or its close box stop the waiting, not the opener), and the input that came meanwhile is dropped. A
// failure known by then (it could not be started, or ended at once) is told in a box over `parent` before this
// returns; one that comes later is told when it comes, over `parent`'s window while it is there.
void WaitForOpener(wxWindow* parent, const wxString& what, const std::function<void(const OpenerWatch& watch)>& start,
                   const std::function<OpenerAnswer(const OpenFailure& failure)>& describe,
                   int waitMs = kOpenerWaitMs);

// Where WaitForOpener's notice shows its text; tests read it.
inline constexpr const char* kOpenerNoticeName = "opener busy";
