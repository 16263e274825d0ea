#include "controls/EventPassing.h"

#include <wx/event.h>
#include <wx/toplevel.h>

void PassEventToParent(wxEvent& event)
{
    event.ResumePropagation(wxEVENT_PROPAGATE_MAX);
    event.Skip();
}

void QueueCommand(wxWindow& window, int id)
{
    auto* command = new wxCommandEvent(wxEVT_BUTTON, id);
    command->SetEventObject(&window);
    window.GetEventHandler()->QueueEvent(command);
}

void EmptyHandler(wxEvent&) {}

void CloseOnEvent(wxEvent& event)
{
    if (auto* window = dynamic_cast<wxWindow*>(event.GetEventObject()))
        if (wxWindow* topLevel = wxGetTopLevelParent(window))
            topLevel->Close(true);
}
