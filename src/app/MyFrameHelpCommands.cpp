/*
 * Binds the Help menu's commands on the main window. About shows a modal About box. The forum and
 * updates commands pass their address to the web launcher through WaitForOpener, which turns a
 * failure to open the page into a message for the user.
 */
#include "app/MyFrameHelpCommands.h"

#include <wx/utils.h>

#include "app/MyAboutDialog.h"
#include "controls/OpenerWait.h"
#include "skin/MainWindowIds.h"
#include "setdoc/MyFrame.h"

namespace {

// A page the desktop could not open is told in a box, not only on the terminal.
void OpenPage(MyFrame& frame, const wxString& address)
{
    // The address is captured by value, so the launch lambda keeps its own copy of the text.
    WaitForOpener(
        &frame, "the page " + address, [address](const OpenerWatch& watch) { g_launchBrowser(address, watch); },
        [](const OpenFailure& failure) { return OpenerAnswer{DescribeOpenFailure(failure)}; });
}

}  // namespace

void BindHelpCommands(MyFrame& frame)
{
    frame.Bind(
        wxEVT_MENU,
        [&frame](wxCommandEvent&) {
            // The dialog lives on the stack and is destroyed when the handler returns after
            // ShowModal.
            MyAboutDialog about(&frame, wxID_ANY, "About Tessaro", wxDefaultPosition,
                                wxSize(kAboutWidth, kAboutHeight), wxSTAY_ON_TOP, "About");
            about.ShowModal();
        },
        wxID_ABOUT);
    frame.Bind(wxEVT_MENU, [&frame](wxCommandEvent&) { OpenPage(frame, kForumAddress); }, ID_VISIT_FORUM);
    frame.Bind(wxEVT_MENU, [&frame](wxCommandEvent&) { OpenPage(frame, kUpdatesAddress); }, ID_VISIT_UPDATES);
}
