#include "setdoc/BusyWork.h"

#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/utils.h>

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

BusyWork::BusyWork() : m_cursor(std::make_unique<wxBusyCursor>())
{
}

BusyWork::~BusyWork()
{
    // The input that waited during the work is read now and dropped; everything else stays queued as it was.
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (loop && !loop->IsYielding())
    {
        DropUserInput filter;
        wxEvtHandler::AddFilter(&filter);
        loop->YieldFor(wxEVT_CATEGORY_USER_INPUT);
        wxEvtHandler::RemoveFilter(&filter);
    }
    m_cursor.reset();
}
