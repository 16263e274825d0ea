#include "app/MyFrameHelpCommands.h"

#include <wx/utils.h>

#include "app/MyAboutDialog.h"
#include "setdoc/MyFrame.h"

// The result is not looked at: the toolkit itself says when no browser could be started.
BrowserLauncher g_launchBrowser = [](const wxString& address) { wxLaunchDefaultBrowser(address); };

void MyFrame::OnAbout(wxCommandEvent&)
{
    MyAboutDialog about(this, wxID_ANY, "About Tessaro", wxDefaultPosition, wxSize(kAboutWidth, kAboutHeight),
                        wxSTAY_ON_TOP, "About");
    about.ShowModal();
}

void MyFrame::OnVisitForum(wxCommandEvent&)
{
    g_launchBrowser(kForumAddress);
}

void MyFrame::OnVisitUpdates(wxCommandEvent&)
{
    g_launchBrowser(kUpdatesAddress);
}
