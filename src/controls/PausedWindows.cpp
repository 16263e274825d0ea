#include "controls/PausedWindows.h"

#include <wx/textentry.h>
#include <wx/toplevel.h>

#include "controls/EventPassing.h"

namespace {

wxTextEntry* TextEntryOf(wxWindow* window)
{
    return dynamic_cast<wxTextEntry*>(window);
}

}  // namespace

KeyboardComesBack::KeyboardComesBack() : m_focus(wxWindow::FindFocus())
{
    if (wxTextEntry* entry = TextEntryOf(m_focus.get()))
        entry->GetSelection(&m_selectedFrom, &m_selectedTo);
}

KeyboardComesBack::~KeyboardComesBack()
{
    // Read now, while nothing has the keyboard: delivered after the focus is back, these keys would reach it.
    DropWaitingUserInput();
    wxWindow* control = m_focus.get();
    if (!control || !control->IsEnabled() || !control->IsShownOnScreen())
        return;
    // A window the wait opened, or the user's choice made from it, keeps the keyboard it has.
    const wxWindow* now = wxWindow::FindFocus();
    if (now && now != control && !now->IsTopLevel())
        return;
    control->SetFocus();
    if (wxTextEntry* entry = TextEntryOf(control))
        entry->SetSelection(m_selectedFrom, m_selectedTo);
}

PausedWindows::PausedWindows(wxWindow* except) : m_disabled(std::make_unique<wxWindowDisabler>(except))
{
}

PausedWindows::~PausedWindows()
{
    m_disabled.reset();
}
