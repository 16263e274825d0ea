// The field a dialog's user types into first.
#pragma once

class wxTextCtrl;
class wxWindow;

// Gives the keyboard to the field, its whole text selected, so that typing replaces a default and Return answers
// the dialog. A dialog that names no focused child leaves the choice to the toolkit, which makes it differently on
// the first showing in a run (the first control in its focus chain, a picture button) and on later ones; so every
// dialog the user types into calls this once the field exists, before it is shown. The dialog's first showing gives
// the field the keyboard and selects its text once more (a text set in between loses the selection); later showings
// leave the focus where the user put it.
void TypeFirstInto(wxTextCtrl& field);

// The same for a dialog the user answers without typing: the control (a button) that has the keyboard first.
void KeyboardFirstTo(wxWindow& control);
