#include "controls/WholeText.h"

#include <wx/stattext.h>
#include <wx/textctrl.h>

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

bool TipWholeFieldText(wxTextCtrl& field)
{
    // The toolkit's entry keeps a few pixels of its width for the caret and its frame.
    constexpr int kEntryPadding = 6;
    const wxString text = field.GetValue();
    const bool wider = !text.empty() && field.GetTextExtent(text).x > field.GetClientSize().x - kEntryPadding;
    if (wider)
        field.SetToolTip(text);
    else
        field.UnsetToolTip();
    return wider;
}

void ShowPathInField(wxTextCtrl& field, const wxString& path)
{
    field.SetValue(path);
    if (TipWholeFieldText(field))
        field.SetInsertionPointEnd();
    else
        field.SetInsertionPoint(0);
}

void ShowStoredText(wxTextCtrl& field, const wxString& whole, size_t limit, bool notify)
{
    const FieldText shown = ShownFieldText(whole, limit);
    // Before the text goes in: a key pressed in a bounded field would store the cut text as the stored one.
    field.SetEditable(!shown.bounded);
    if (notify)
        field.SetValue(shown.text);
    else
        field.ChangeValue(shown.text);
    if (shown.bounded)
        field.SetToolTip(BoundedFieldTip(whole.length()));
    else
        TipWholeFieldText(field);
}
