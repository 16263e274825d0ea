// Members that start-up calls and whose work comes with set creation and the collection browser. Until each of
// them lands it does nothing, so start-up runs its full course without them.
#include "setdoc/MyFrame.h"

int MyFrame::RunBrowser()
{
    return 0;
}
