// Escape and Return for the program's dialogs. The toolkit's own Escape handling looks for native buttons with the
// standard ids, and the dialogs here have drawn buttons with ids of their own, so without this neither key does
// anything.
#pragma once

#include <wx/defs.h>

class wxTopLevelWindow;
class wxWindow;

// From now on Escape in the window (whichever child has the focus) first closes an open drop-down list; with none
// open, it clicks its button cancelId, and Return or the
// keypad's Enter clicks its button okId, as a mouse click on that button would: the dialog's own handler runs.
// A button that is hidden or disabled is not clicked. An id of a button the window does not have still reaches
// the window's handlers. cancelId wxID_NONE: Escape closes the window as its close box does. okId wxID_NONE:
// Return is left to the focused control. A multi-line text field keeps its Return, a drawn button that has the
// keyboard presses itself with it, and a control passed to KeepReturnIn keeps it.
void AnswerEscapeAndReturn(wxTopLevelWindow& window, int cancelId, int okId = wxID_NONE);

// A multi-line field that only wraps a one-line value (a long path) gives Return to the dialog, as a single-line
// field does, for as long as it lives.
void ReturnAnswersIn(wxWindow& field);

// Return pressed in this control stays with it (an entry that is being edited in place) for as long as it lives.
void KeepReturnIn(wxWindow& control);
