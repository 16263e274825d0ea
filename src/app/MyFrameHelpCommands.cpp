#include "app/MyFrameHelpCommands.h"

#include <wx/utils.h>

#include "app/MyAboutDialog.h"
#include "setdoc/MyFrame.h"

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
