#include "platform/TextCase.h"

#include <algorithm>

#include <locale.h>
#include <wctype.h>

#include "platform/CNumbers.h"

namespace {

// The C.UTF-8 locale's character classes hold the full Unicode case mapping; made once, kept for the process.
locale_t CaseLocale()
{
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

}  // namespace

wxString LowerCaseText(const wxString& text)
{
    const locale_t locale = CaseLocale();
    wxString lower;
    lower.reserve(text.length());
    for (wxUniChar c : text)
    {
        const wint_t code = static_cast<wint_t>(c.GetValue());
        lower += wxUniChar(static_cast<wxUint32>(locale ? towlower_l(code, locale) : towlower(code)));
    }
    return lower;
}

namespace {

const wxString& Ellipsis()
{
    static const wxString ellipsis = wxString::FromUTF8("\xE2\x80\xA6");
    return ellipsis;
}

// The longest start of `text` that fits `width` (at least one character when `atLeastOne`).
size_t FittingStart(const wxString& text, int width, const TextMeasure& measure, bool atLeastOne)
{
    size_t low = 0;
    size_t high = text.length();
    while (low < high)
    {
        const size_t middle = (low + high + 1) / 2;
        if (measure(text.Left(middle)) <= width)
            low = middle;
        else
            high = middle - 1;
    }
    return atLeastOne && low == 0 && !text.empty() ? 1 : low;
}

}  // namespace

wxString CutInMiddle(const wxString& text, int width, const TextMeasure& measure)
{
    if (measure(text) <= width)
        return text;
    // The most characters kept, split evenly between the two ends (the end gets the odd one).
    size_t low = 0;
    size_t high = text.length() - 1;
    const auto cutTo = [&](size_t kept) {
        const size_t head = kept / 2;
        return text.Left(head) + Ellipsis() + text.Right(kept - head);
    };
    while (low < high)
    {
        const size_t middle = (low + high + 1) / 2;
        if (measure(cutTo(middle)) <= width)
            low = middle;
        else
            high = middle - 1;
    }
    return cutTo(low);
}

WrappedText WrapAtWords(const wxString& text, int width, int maxLines, const TextMeasure& measure, LineBlanks blanks)
{
    WrappedText wrapped;
    wxString rest = text;
    for (int line = 0; !rest.empty(); ++line)
    {
        if (line > 0)
            wrapped.text += "\n";
        if (line == maxLines - 1 || measure(rest) <= width)
        {
            const wxString last = CutInMiddle(rest, width, measure);
            wrapped.cut = last != rest;
            wrapped.text += last;
            break;
        }
        // The last blank before the text runs out of the line, or just after the last path separator; without
        // either the word is broken.
        const size_t fits = FittingStart(rest, width, measure, true);
        size_t breakAt = fits;
        if (fits < rest.length() && rest[fits] != ' ')
        {
            const wxString head = rest.Left(fits);
            const size_t blank = head.find_last_of(' ');
            const size_t separator = head.find_last_of('/');
            const size_t afterBlank = blank != wxString::npos && blank > 0 ? blank : 0;
            const size_t afterSeparator = separator != wxString::npos && separator > 0 ? separator + 1 : 0;
            if (std::max(afterBlank, afterSeparator) > 0)
                breakAt = std::max(afterBlank, afterSeparator);
        }
        // Kept blanks end the line they were broken at, past its edge if need be, as blanks may.
        if (blanks == LineBlanks::Keep)
            while (breakAt < rest.length() && rest[breakAt] == ' ')
                ++breakAt;
        wxString head = rest.Left(breakAt);
        rest = rest.Mid(breakAt);
        if (blanks == LineBlanks::Drop)
        {
            head.Trim(true);
            rest.Trim(false);
        }
        wrapped.text += head;
    }
    return wrapped;
}

FieldText ShownFieldText(const wxString& whole, size_t limit)
{
    if (whole.length() <= limit)
        return {whole, false};
    // Counted in characters, the ellipsis one of them. Only the two ends can show, so only they are cut: the cost
    // is the bound's, also on every paint of a window whose name has megabytes.
    const TextMeasure characters = [](const wxString& text) { return static_cast<int>(text.length()); };
    return {CutInMiddle(whole.Left(limit) + whole.Right(limit), static_cast<int>(limit), characters), true};
}

wxString BoundedFieldTip(size_t length)
{
    return wxString::Format("This text has %s characters, too many to show or edit here: the field shows its start "
                            "and end. The set keeps it whole, and Save writes it back unchanged.",
                            FormatCInt(static_cast<long long>(length)));
}
