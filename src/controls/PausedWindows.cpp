#include "controls/PausedWindows.h"

#include <wx/textentry.h>
#include <wx/toplevel.h>

#include "controls/EventPassing.h"
#include "platform/FirstShow.h"

namespace {

wxTextEntry* TextEntryOf(wxWindow* window)
{
    return dynamic_cast<wxTextEntry*>(window);
}

// The deepest window under `window` whose widget holds the native widget `widget`.
wxWindow* WindowHolding(wxWindow* window, void* widget)
{
    for (wxWindow* child : window->GetChildren())
        if (!child->IsTopLevel() && IsWidgetWithin(widget, child->GetHandle()))
            return WindowHolding(child, widget);
    return window;
}

// The control that has the keyboard. Right after a modal dialog (a file chooser) the window under it is not active
// again yet and the toolkit says that nothing has the keyboard, though that window still knows where it goes: the
// last window opened that takes input is the one the user is in.
wxWindow* KeyboardOwner()
{
    if (wxWindow* focus = wxWindow::FindFocus())
        return focus;
    for (auto top = wxTopLevelWindows.rbegin(); top != wxTopLevelWindows.rend(); ++top)
    {
        wxWindow* window = *top;
        if (!window->IsShown() || !window->IsEnabled())
            continue;
        void* widget = KeyboardWidgetOf(window->GetHandle());
        if (!widget)
            return nullptr;
        wxWindow* holder = WindowHolding(window, widget);
        return holder == window ? nullptr : holder;
    }
    return nullptr;
}

}  // namespace

KeyboardComesBack::KeyboardComesBack() : m_focus(KeyboardOwner())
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
