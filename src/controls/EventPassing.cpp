/*
 * Implements the event helpers: it passes events on to the parent, queues button commands,
 * force-closes top-level windows, and drains waiting user input through a temporary filter.
 */
#include "controls/EventPassing.h"

#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/toplevel.h>

namespace {

// Swallows keys and clicks: taken as handled, so the toolkit's own controls do not act on them either.
class DropUserInput : public wxEventFilter
{
public:
    int FilterEvent(wxEvent& event) override
    {
        return event.GetEventCategory() == wxEVT_CATEGORY_USER_INPUT ? Event_Processed : Event_Skip;
    }
};

}  // namespace

void PassEventToParent(wxEvent& event)
{
    // Raising propagation to the maximum lets even mouse and key events climb past their window,
    // and Skip makes the toolkit keep looking once this handler returns.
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

void DropWaitingUserInput()
{
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (!loop || loop->IsYielding())
        return;
    // The filter lives on this stack frame, so it is removed before returning, and YieldFor runs
    // only user-input events, all of which the filter swallows.
    DropUserInput filter;
    wxEvtHandler::AddFilter(&filter);
    loop->YieldFor(wxEVT_CATEGORY_USER_INPUT);
    wxEvtHandler::RemoveFilter(&filter);
}
