// Every wait that disables the program's windows ends the same way for the user: the windows come back as they
// were, what was typed or clicked while they could not take it is dropped, and the keyboard is where it was. GTK
// takes the keyboard from a control when its window is disabled and gives it to none when the window is enabled
// again; left so, the window's first key goes to its menu bar as a mnemonic (Alt+O opens Options, not the set), or
// to nothing at all.
#pragma once

#include <memory>

#include <wx/utils.h>
#include <wx/weakref.h>
#include <wx/window.h>

// Notes which control has the keyboard when it is made; when it goes, drops the input that waited meanwhile and
// gives the keyboard back to that control, if it is still there and nothing else took the keyboard since. Made
// before a window that disables the others itself (a modal progress window) and gone after it.
class KeyboardComesBack
{
public:
    KeyboardComesBack();
    ~KeyboardComesBack();
    KeyboardComesBack(const KeyboardComesBack&) = delete;
    KeyboardComesBack& operator=(const KeyboardComesBack&) = delete;

private:
    wxWeakRef<wxWindow> m_focus;
    // Where the text cursor of a text field stood: given the keyboard again, the toolkit selects its whole text,
    // and the next key typed would replace it.
    long m_selectedFrom = 0;
    long m_selectedTo = 0;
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
