#include "platform/WebLauncher.h"

#include <wx/utils.h>

// The result is not looked at: the toolkit itself says when no browser could be started.
BrowserLauncher g_launchBrowser = [](const wxString& address) { wxLaunchDefaultBrowser(address); };
