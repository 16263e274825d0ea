// Names and paths shown whole: a text too long for its control is broken at its blanks or cut out of its middle,
// and then the control's tooltip holds all of it.
#pragma once

#include <wx/string.h>

#include "platform/TextCase.h"

class wxStaticText;
class wxTextCtrl;
class wxWindow;

// Measures texts in pixels of the window's font.
TextMeasure MeasureIn(const wxWindow& window);

// Sets the label's text (shown as it stands, no mnemonics) in at most `maxLines` lines of `width` pixels, and sizes
// the label to it. The tooltip holds the whole text when some of it was left out, else none.
void ShowWholeText(wxStaticText& label, const wxString& text, int width, int maxLines = 1);

// A text field's tooltip: its whole text when that is wider than the field shows, else none. True when it is wider.
bool TipWholeFieldText(wxTextCtrl& field);

// Sets a file name or path into a field with events, as typing would. One wider than the field shows its end, which
// names the file and its kind, and has itself as tooltip; a shorter one shows from its start.
void ShowPathInField(wxTextCtrl& field, const wxString& path);

// Shows a stored text in a field. Within `limit` characters it shows whole and editable, with itself as tooltip when
// wider than the field; beyond it cut (ShownFieldText), read-only, with a tooltip that says so. With `notify` the
// field's handler runs as for typing (SetValue), else the text goes in without an event (ChangeValue).
void ShowStoredText(wxTextCtrl& field, const wxString& whole, size_t limit, bool notify);
