#include "app/MyFrameHelpCommands.h"

#include <wx/utils.h>

#include "app/MyAboutDialog.h"
#include "controls/MessageBox.h"
#include "skin/MainWindowIds.h"
#include "setdoc/MyFrame.h"

void BindHelpCommands(MyFrame& frame)
{
    frame.Bind(
        wxEVT_MENU,
        [&frame](wxCommandEvent&) {
            MyAboutDialog about(&frame, wxID_ANY, "About Tessaro", wxDefaultPosition,
                                wxSize(kAboutWidth, kAboutHeight), wxSTAY_ON_TOP, "About");
            about.ShowModal();
        },
        wxID_ABOUT);
    // A page the desktop could not open is told in a box, not only on the terminal.
    g_openFailureSink = [](const wxString& message) { ShowMessageBoxLater(message); };
    frame.Bind(wxEVT_MENU, [](wxCommandEvent&) { g_launchBrowser(kForumAddress, {}); }, ID_VISIT_FORUM);
    frame.Bind(wxEVT_MENU, [](wxCommandEvent&) { g_launchBrowser(kUpdatesAddress, {}); }, ID_VISIT_UPDATES);
}
