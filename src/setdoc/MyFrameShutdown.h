// The question the main window asks before it closes; tests put their own answer here.
#pragma once

#include <functional>

class wxWindow;

// Asks "Really Quit ?" over the window and returns wxID_YES or wxID_NO.
using QuitQuestion = std::function<int(wxWindow* parent)>;
extern QuitQuestion g_askReallyQuit;
