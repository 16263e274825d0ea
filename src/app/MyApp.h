// The application object.
#pragma once

#include <wx/app.h>

#include "controls/PausedWindows.h"

class MyApp : public wxApp
{
public:
    // Starts the editor; always true, so the event loop runs.
    bool OnInit() override;
    // An exception out of an event handler ends that command, not the editor: the user is told why.
    bool OnExceptionInMainLoop() override;

private:
    // Made with the application, before any window: every modal window gives the keyboard back as it ends.
    KeyboardAfterModals m_keyboardAfterModals;
};

// Inside a catch: tells the user in a box that the command stopped before it finished, with the reason the
// exception gives. Returns true, so that the event loop goes on.
bool TellStoppedCommand();

wxDECLARE_APP(MyApp);
