// The running editor inside a benchmark's child process, for operations measured through the main window.
#pragma once

#include <wx/string.h>

class BenchRun;
class MyFrame;

// Starts the toolkit in this process; false (the operation is skipped) without a display.
bool StartWindowsHere();

// The editor as the program starts it, over the skin the build drew beside the benchmark's folder.
MyFrame* StartEditor();

// Lets the event loop run for about `ms` milliseconds, so the window settles before a measurement.
void Pump(int ms);

// Shows a page of the editing panel as its page button does, and lets the window paint it.
void ShowPage(MyFrame& frame, int pageButtonId);

// Times opening `setFile` in a freshly started editor and prints the peak memory above the empty editor; the
// editor, with the set open, is returned for checks.
MyFrame* TimeOpeningInEditor(BenchRun& run, const wxString& setFile, const char* what);
