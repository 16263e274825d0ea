// Members that start-up calls and whose work comes with set creation. Until it lands it does nothing, so
// start-up runs its full course without it.
#include "setdoc/MyFrame.h"

void MyFrame::NewSetFromHdrFile(const wxString&) {}

