// Waiting on the desktop's opener (a web page, a sheet, a folder), as the user sees it: the program is busy while
// the opener runs and says so, and what is typed or clicked meanwhile acts on nothing, not on the window that stood
// there before the answer came.
#pragma once

#include <functional>

#include <wx/defs.h>
#include <wx/string.h>

#include "platform/WebLauncher.h"

class wxWindow;

// How long the program waits for an opener to end before it lets the user go on: a desktop's opener that cannot
// show a page ends within seconds, but one that starts a browser may end only when the browser does.
inline constexpr int kOpenerWaitMs = 15000;

// What the user is told of an opener that did not open its target.
struct OpenerAnswer
{
    wxString message;
    long style = wxOK | wxICON_ERROR;
};

// Starts the opener through `start`, which hands `ended` on to it. Until it ends, at most `waitMs`, the program's
// windows are disabled and show the busy cursor, a notice over `parent` says that `what` is being opened (Escape
// or its close box stop the waiting, not the opener), and the input that came meanwhile is dropped. A failure
// known by then is told in a box over `parent` before this returns; one that comes later is told when it comes.
void WaitForOpener(wxWindow* parent, const wxString& what, const std::function<void(const OpenerEnd& ended)>& start,
                   const std::function<OpenerAnswer(const OpenFailure& failure)>& describe,
                   int waitMs = kOpenerWaitMs);

// Where WaitForOpener's notice shows its text; tests read it.
inline constexpr const char* kOpenerNoticeName = "opener busy";
