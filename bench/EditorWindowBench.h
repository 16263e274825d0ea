// The running editor inside a benchmark's child process, for operations measured through the main window.
#pragma once

class MyFrame;

// Starts the toolkit in this process; false (the operation is skipped) without a display.
bool StartWindowsHere();

// The editor as the program starts it, over the skin the build drew beside the benchmark's folder.
MyFrame* StartEditor();
