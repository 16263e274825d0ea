#include "controls/EventPassing.h"

#include <wx/event.h>

void PassEventToParent(wxEvent& event)
{
    event.ResumePropagation(wxEVENT_PROPAGATE_MAX);
    event.Skip();
}
