#include "controls/WholeText.h"

#include <wx/stattext.h>

TextMeasure MeasureIn(const wxWindow& window)
{
    return [&window](const wxString& text) { return window.GetTextExtent(text).x; };
}

void ShowWholeText(wxStaticText& label, const wxString& text, int width, int maxLines)
{
    const WrappedText shown = WrapAtWords(text, width, maxLines, MeasureIn(label));
    if (label.GetLabelText() != shown.text)
        label.SetLabelText(shown.text);
    if (shown.cut)
        label.SetToolTip(text);
    else
        label.UnsetToolTip();
    label.SetSize(label.GetBestSize());
}
