// A long task's progress window that shows only once the task has lasted a moment, so that quick tasks flash
// nothing on screen.
#pragma once

#include <functional>

#include <wx/string.h>

class wxWindow;

// Told how far the task has come (done of total; a total of 0 when that cannot be told), it answers false once
// the user asked to stop.
using TaskProgress = std::function<bool(int done, int total)>;

// A progress window titled `title` saying `message`, with Cancel, made on the first report after 300 ms. It stays
// below its end, since reaching that would close it before the last piece of work is done; it goes when the last
// copy of the callback does.
TaskProgress DelayedProgressWindow(wxWindow* parent, const wxString& title, const wxString& message);
