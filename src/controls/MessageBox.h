// The program's message boxes. A message may list every file of a collection that failed; shown whole, such a box
// grows taller than the screen and its buttons cannot be reached. Every box is therefore shown bounded: about
// twenty lines, then a line that says how many more there were.
#pragma once

#include <wx/defs.h>
#include <wx/string.h>

class wxWindow;

inline constexpr int kMessageRows = 20;       // rows of text a box shows at most
inline constexpr int kMessageRowChars = 60;   // characters the box shows in one row before it wraps
inline constexpr int kMessageLineChars = 480; // a longer line (a deep path, a huge name) is cut in its middle

// The message as a box shows it: lines longer than kMessageLineChars cut in the middle with an ellipsis, and when
// the lines take more than kMessageRows rows (a long line takes several), the first lines that fit followed by
// "… and N more" (N: the lines left out). A message that fits comes back unchanged.
wxString BoundedMessage(const wxString& message);

// Shows the bounded message in a modal box over parent and returns the box's answer (wxYES, wxNO, wxOK, wxCANCEL).
int ShowMessageBox(wxWindow* parent, const wxString& message, const wxString& title = "Tessaro",
                   long style = wxOK | wxICON_ERROR);

// From any thread: shows the message in a box over the program's main window, once the window's own thread gets to
// it. Nothing is shown when the program is already ending.
void ShowMessageBoxLater(const wxString& message);
