// Starting another program and waiting for it, from an argument vector (no shell, no quoting). While it runs
// the program's windows are disabled but events keep being dispatched, so they still repaint.
#pragma once

#include <functional>
#include <vector>

#include <wx/string.h>

// The exit status, or -1 when the process could not be started.
long RunProcessAndWait(const std::vector<wxString>& argv);

// What the program uses to run processes; tests replace it.
extern std::function<long(const std::vector<wxString>& argv)> g_processRunner;
