// Text for the eye: lower-casing text the same way whatever locale the process runs in: every character with a lower-case form
// gets it, accented and non-Latin letters included (the C locale would lower only A to Z).
#pragma once

#include <functional>
#include <limits>

#include <wx/string.h>

wxString LowerCaseText(const wxString& text);

// How wide a text shows, in whatever unit the caller fits texts into (pixels of a font, or characters).
using TextMeasure = std::function<int(const wxString& text)>;

// A text fitted into `width`: whole when it fits, else its start and its end around an ellipsis ("\u2026"), as much
// of both as fits. Both ends stay because a path's start says where and its end names the file.
wxString CutInMiddle(const wxString& text, int width, const TextMeasure& measure);

// A text broken into at most `maxLines` lines of `width` at its blanks and after its path separators ("/"); a word
// wider than a line alone is broken where it must. What does not fit into the last line is cut out of its middle;
// with kEveryLine nothing is cut. The blanks a line is broken at are dropped, or kept at its end so that the lines
// joined give back the text to its last character (a path, whose blanks are part of its names).
struct WrappedText
{
    wxString text;     // the lines joined by "\n"
    bool cut = false;  // something was left out: the caller shows the whole text elsewhere (a tooltip)
};
inline constexpr int kEveryLine = std::numeric_limits<int>::max();
enum class LineBlanks
{
    Drop,
    Keep,
};
WrappedText WrapAtWords(const wxString& text, int width, int maxLines, const TextMeasure& measure,
                        LineBlanks blanks = LineBlanks::Drop);

// Texts a user did not type (read from a file) go into a text field only up to a bound: a name of megabytes or a
// comment of ten would make every update of the field and every keystroke slow and show nothing readable. This
// bound keeps a long text's UTF-8 well within the 65,535 bytes a single-line field holds.
inline constexpr size_t kCommentShownLimit = 16000;
// What a field shows of a stored text: the text itself within `limit` characters, else its start and end around
// an ellipsis, `limit` characters in all. The cost is the bound's, not the text's length.
struct FieldText
{
    wxString text;
    bool bounded = false;  // cut: the field shows it read-only, so no edit can store the cut form
};
FieldText ShownFieldText(const wxString& whole, size_t limit);
// The tooltip of a field showing a bounded text of `length` characters.
wxString BoundedFieldTip(size_t length);
