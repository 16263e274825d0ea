// The program's message boxes. A message may list every file of a collection that failed, or name a file whose
// name has thousands of characters. Shown as the toolkit's box does, the first grows taller than the screen and the
// second wider, and their buttons cannot be reached. Every box here therefore stays on the screen: a long list
// shows its first lines and says how many more there were, a long name is broken across lines (never cut, so
// that the user can tell which file it is), and a text taller than the box's rows scrolls in a read-only field.
#pragma once

#include <wx/defs.h>
#include <wx/msgdlg.h>
#include <wx/string.h>

class wxWindow;

inline constexpr int kMessageRows = 20;      // lines of a message a box shows at most, and rows before it scrolls
inline constexpr int kMessageRowChars = 80;  // about this many characters make a row of the box's text
// How long the keyboard must rest before a box that came unasked takes a key: longer than the pause between the
// keys of someone typing, short beside the time it takes to read a message.
inline constexpr int kUnaskedBoxQuietMs = 800;

// The message as a box shows it: when it has more than kMessageRows lines, the first kMessageRows - 1 followed by
// "… and N more" (N: the lines left out). Every line shown is whole. A message that fits comes back unchanged.
wxString BoundedMessage(const wxString& message);

// A message box built by the program, answered like the toolkit's (ShowModal gives wxID_OK, wxID_YES, wxID_NO or
// wxID_CANCEL; the labels can be set) and found by the same hooks (it is a wxMessageDialogBase), that never grows
// past the screen it opens on. Its text wraps at about kMessageRowChars characters, a word or name longer than that
// broken where it must; a text of more than kMessageRows rows, or more than the screen holds, shows whole in a
// read-only field that scrolls.
class MyMessageDialog : public wxMessageDialogBase
{
public:
    MyMessageDialog(wxWindow* parent, const wxString& message, const wxString& caption = "Tessaro",
                    long style = wxOK | wxICON_ERROR);

    int ShowModal() override;

    // For a box that comes unasked, while the user may be typing elsewhere: no key answers it until the keyboard
    // has rested for kUnaskedBoxQuietMs since it showed, so that the keys meant for a field (a blank or Return
    // among them) do not press its button before its message was read. A click answers it at once.
    void TakeKeysOnlyAfterAPause() { m_keysAfterAPause = true; }

    // What the box shows of its message: the text with the breaks it added, or, when it scrolls, the field with
    // the message whole. Built by ShowModal; null before.
    wxWindow* TextWindow() const { return m_text; }

private:
    void Build();

    wxWindow* m_text = nullptr;
    bool m_keysAfterAPause = false;
};

// Shows the bounded message in a modal box over parent and returns the box's answer (wxYES, wxNO, wxOK, wxCANCEL).
int ShowMessageBox(wxWindow* parent, const wxString& message, const wxString& title = "Tessaro",
                   long style = wxOK | wxICON_ERROR);

// From any thread: shows the message in a box over the top-level window `over` while it is still open, else over
// the program's main window, once the window's own thread gets to it (`over` is only looked at there). It takes
// keys only after a pause (see TakeKeysOnlyAfterAPause). Nothing is shown when the program is already ending.
void ShowMessageBoxLater(wxWindow* over, const wxString& message, long style = wxOK | wxICON_ERROR);
