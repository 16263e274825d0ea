// Members that start-up calls and whose work comes with the set reader, set creation, the collection browser and
// the panel refresh. Until each of them lands it does nothing, so start-up runs its full course without them.
#include "setdoc/MyFrame.h"

void MyFrame::ReadSetFile(const wxString&, const wxString&) {}

void MyFrame::NewSetFromHdrFile(const wxString&) {}

int MyFrame::RunBrowser()
{
    return 0;
}

void MyFrame::RefreshPanel() {}
