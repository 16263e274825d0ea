// Text for the eye: lower-casing text the same way whatever locale the process runs in: every character with a lower-case form
// gets it, accented and non-Latin letters included (the C locale would lower only A to Z).
#pragma once

#include <functional>

#include <wx/string.h>

wxString LowerCaseText(const wxString& text);

// How wide a text shows, in whatever unit the caller fits texts into (pixels of a font, or characters).
using TextMeasure = std::function<int(const wxString& text)>;

// A text fitted into `width`: whole when it fits, else its start and its end around an ellipsis ("\u2026"), as much
// of both as fits. Both ends stay because a path's start says where and its end names the file.
wxString CutInMiddle(const wxString& text, int width, const TextMeasure& measure);

// A text broken into at most `maxLines` lines of `width` at its blanks; a word wider than a line alone is broken
// where it must. What does not fit into the last line is cut out of its middle.
struct WrappedText
{
    wxString text;     // the lines joined by "\n"
    bool cut = false;  // something was left out: the caller shows the whole text elsewhere (a tooltip)
};
WrappedText WrapAtWords(const wxString& text, int width, int maxLines, const TextMeasure& measure);
