#include "controls/PausedWindows.h"

#include <wx/dialog.h>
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
    // A control of a window just hidden is named until the window's focus is gone: it has not the keyboard.
    if (wxWindow* focus = wxWindow::FindFocus(); focus && focus->IsShownOnScreen())
        return focus;
    for (auto top = wxTopLevelWindows.rbegin(); top != wxTopLevelWindows.rend(); ++top)
    {
        wxWindow* window = *top;
        if (!window->IsShown() || !window->IsEnabled() || window->IsBeingDeleted())
            continue;
        void* widget = KeyboardWidgetOf(window->GetHandle());
        if (!widget)
            return nullptr;
        wxWindow* holder = WindowHolding(window, widget);
        return holder == window ? nullptr : holder;
    }
    return nullptr;
}

// Whether the window can take the keyboard back now: not gone with what the command did, and not disabled.
bool CanTakeKeyboard(const wxWindow* window)
{
    return window && !window->IsBeingDeleted() && window->IsEnabled() && window->IsShownOnScreen();
}

}  // namespace

KeyboardPlace::KeyboardPlace(wxWindow* window) : m_focus(KeyboardOwner())
{
    wxWindow* control = m_focus.get();
    m_window = control ? wxGetTopLevelParent(control) : window ? wxGetTopLevelParent(window) : nullptr;
    if (wxTextEntry* entry = TextEntryOf(control))
        entry->GetSelection(&m_selectedFrom, &m_selectedTo);
}

void KeyboardPlace::GiveBack() const
{
    wxWindow* control = m_focus.get();
    if (!CanTakeKeyboard(control))
    {
        // The control went with the command (a picture of a set that was cleared): a window left with no control
        // that has its keyboard would hand its next key to its menu bar.
        wxWindow* window = m_window.get();
        if (CanTakeKeyboard(window) && !KeyboardWidgetOf(window->GetHandle()))
            KeyboardToSurface(*window);
        return;
    }
    // A control that a window the wait opened, or the user's choice made from it, gave the keyboard to keeps it. A
    // control of a window that has just closed says nothing: the toolkit names it until its window's focus is gone.
    const wxWindow* now = wxWindow::FindFocus();
    if (now && now != control && !now->IsTopLevel() && now->IsShownOnScreen())
        return;
    if (control->IsTopLevel())
    {
        KeyboardToSurface(*control);
        return;
    }
    control->SetFocus();
    // The window library may still name the control where GTK took the keyboard from it unseen (its window was
    // disabled before it was ever active); a control that holds others then ignores the SetFocus, and the window's
    // keys would reach nothing.
    const wxWindow* window = wxGetTopLevelParent(control);
    if (window && !IsWidgetWithin(KeyboardWidgetOf(window->GetHandle()), control->GetHandle()))
        GiveKeyboardWithin(control->GetHandle());
    if (wxTextEntry* entry = TextEntryOf(control))
        entry->SetSelection(m_selectedFrom, m_selectedTo);
}

KeyboardComesBack::~KeyboardComesBack()
{
    // Read now, while nothing has the keyboard: delivered after the focus is back, these keys would reach it.
    DropWaitingUserInput();
    m_place.GiveBack();
}

PausedWindows::PausedWindows(wxWindow* except) : m_disabled(std::make_unique<wxWindowDisabler>(except))
{
}

PausedWindows::~PausedWindows()
{
    m_disabled.reset();
}

KeyboardAfterModals::KeyboardAfterModals()
{
    Register();
}

KeyboardAfterModals::~KeyboardAfterModals()
{
    Unregister();
}

int KeyboardAfterModals::Enter(wxDialog* dialog)
{
    KeyboardPlace place(dialog->GetParent());
    // A window made since the last one ended (the notice of a command that goes on) may have cleared the toolkit's
    // record of the keyboard in the window under it, which then names no control, though the keyboard was not
    // moved: the control it went back to then still is the one.
    if (!place.HasControl() && m_last.HasControl() && m_last.Window() == place.Window())
        place = m_last;
    m_open.emplace_back(dialog, place);
    return wxID_NONE;
}

void KeyboardAfterModals::Exit(wxDialog* dialog)
{
    auto place = m_open.end();
    while (place != m_open.begin())
        if ((--place)->first == dialog)
        {
            m_last = place->second;
            m_open.erase(place, m_open.end());
            // Only where the toolkit lost it: a window it was not taken from (one under a file chooser, which
            // disables nothing) gets it back from the toolkit itself when it is active again.
            const wxWindow* window = m_last.Window();
            if (!window || !KeyboardWidgetOf(window->GetHandle()))
                m_last.GiveBack();
            return;
        }
}

void KeyboardToSurface(wxWindow& window)
{
    // A window's surface takes no keyboard by itself: allowed for this once, so that a click beside the fields
    // still leaves the keyboard where it is.
    window.SetCanFocus(true);
    window.SetFocus();
    window.SetCanFocus(false);
}
