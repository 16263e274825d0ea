// Every wait that disables the program's windows ends the same way for the user: the windows come back as they
// were, what was typed or clicked while they could not take it is dropped, and the keyboard is where it was. GTK
// takes the keyboard from a control when its window is disabled and gives it to none when the window is enabled
// again; left so, the window's first key goes to its menu bar as a mnemonic (Alt+O opens Options, not the set), or
// to nothing at all. A modal dialog, box or chooser disables the windows under it in the same way, and so ends the
// same way, whichever command opened it.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <wx/modalhook.h>
#include <wx/utils.h>
#include <wx/weakref.h>
#include <wx/window.h>

// Where the keyboard is when it is made: the control that has it (what is selected in it, for a text field) and
// its window.
class KeyboardPlace
{
public:
    // `window`: the window the keyboard is in when no control has it (the window a dialog opens over).
    explicit KeyboardPlace(wxWindow* window = nullptr);

    // Gives the keyboard back to the control, if it is still there and nothing else in a shown window took the
    // keyboard since; to its window's own surface when the control is gone and nothing in that window has the
    // keyboard, so that the window's keys reach its commands and not its menu bar.
    void GiveBack() const;

    // Whether a control had the keyboard, and the window it was in.
    bool HasControl() const { return m_focus.get() != nullptr; }
    wxWindow* Window() const { return m_window.get(); }

private:
    wxWeakRef<wxWindow> m_focus;
    wxWeakRef<wxWindow> m_window;
    // Where the text cursor of a text field stood: given the keyboard again, the toolkit selects its whole text,
    // and the next key typed would replace it.
    long m_selectedFrom = 0;
    long m_selectedTo = 0;
};

// Notes which control has the keyboard when it is made; when it goes, drops the input that waited meanwhile and
// gives the keyboard back to that control. Made before a window that disables the others itself (a modal progress
// window) and gone after it.
class KeyboardComesBack
{
public:
    KeyboardComesBack() = default;
    ~KeyboardComesBack();
    KeyboardComesBack(const KeyboardComesBack&) = delete;
    KeyboardComesBack& operator=(const KeyboardComesBack&) = delete;

private:
    KeyboardPlace m_place;
};

// Disables every top-level window of the program but `except` (none when null) while it lives, then enables them
// again and the keyboard comes back.
class PausedWindows
{
public:
    explicit PausedWindows(wxWindow* except = nullptr);
    ~PausedWindows();
    PausedWindows(const PausedWindows&) = delete;
    PausedWindows& operator=(const PausedWindows&) = delete;

private:
    // Made first and gone last: the keyboard is noted before the windows are disabled and given back after.
    KeyboardComesBack m_keyboard;
    std::unique_ptr<wxWindowDisabler> m_disabled;
};

// While it lives, every modal window of the program (dialog, message box, file or folder chooser) gives the
// keyboard back as it ends to the control that had it when the window opened: no command has to ask. Made once,
// by the application, before any other hook: a window another hook answers without showing it is not noted.
class KeyboardAfterModals : public wxModalDialogHook
{
public:
    KeyboardAfterModals();
    ~KeyboardAfterModals() override;

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    // Innermost last. A window another hook answered has no Exit: its place goes with the next one out.
    std::vector<std::pair<wxDialog*, KeyboardPlace>> m_open;
    // Where the keyboard went back to when the last one ended.
    KeyboardPlace m_last;
};

// Gives the keyboard to the window's own surface, as a place where its keys reach its menus' shortcuts without
// being typed into a field; the surface does not take it from a click or Tab after this.
void KeyboardToSurface(wxWindow& window);
