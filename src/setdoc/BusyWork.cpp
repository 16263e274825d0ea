#include "setdoc/BusyWork.h"

#include <wx/utils.h>

#include "controls/EventPassing.h"

BusyWork::BusyWork() : m_cursor(std::make_unique<wxBusyCursor>())
{
}

BusyWork::~BusyWork()
{
    // The input that waited during the work is read now and dropped; everything else stays queued as it was.
    DropWaitingUserInput();
    m_cursor.reset();
}
