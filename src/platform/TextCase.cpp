#include "platform/TextCase.h"

#include <locale.h>
#include <wctype.h>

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
