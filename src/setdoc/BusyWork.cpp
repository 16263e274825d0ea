#include "setdoc/BusyWork.h"

#include <wx/utils.h>

BusyWork::BusyWork() : m_cursor(std::make_unique<wxBusyCursor>())
{
}

// The input that waited during the work is dropped as the keyboard comes back; everything else stays queued.
BusyWork::~BusyWork() = default;
