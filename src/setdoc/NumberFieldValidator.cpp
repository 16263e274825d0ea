/*
 * Filters the characters typed into a number field. Each copy binds its own character handler.
 * Keys held with Alt, Ctrl or Meta pass untouched, and so do control keys; any other character
 * IsNumberFieldCharacter refuses is dropped. Validation and transfer do nothing.
 */
#include "setdoc/NumberFieldValidator.h"

#include <wx/event.h>

#include "setdoc/PanelRules.h"

NumberFieldValidator::NumberFieldValidator()
{
    Bind(wxEVT_CHAR, &NumberFieldValidator::OnChar, this);
}

NumberFieldValidator::NumberFieldValidator(const NumberFieldValidator& other) : wxValidator(other)
{
    Bind(wxEVT_CHAR, &NumberFieldValidator::OnChar, this);
}

wxObject* NumberFieldValidator::Clone() const
{
    return new NumberFieldValidator(*this);
}

// The field's handlers read what they can; nothing is checked or moved when a dialog validates.
bool NumberFieldValidator::Validate(wxWindow*)
{
    return true;
}

bool NumberFieldValidator::TransferToWindow()
{
    return true;
}

bool NumberFieldValidator::TransferFromWindow()
{
    return true;
}

void NumberFieldValidator::OnChar(wxKeyEvent& event)
{
    // Passed on by default; only a refused character below calls Skip(false) to stop it.
    event.Skip();
    if (event.AltDown() || event.ControlDown() || event.MetaDown())
        return;
    const int key = event.GetUnicodeKey();
    if (key == WXK_NONE || key < WXK_SPACE || key == WXK_DELETE)
        return;  // editing and navigation keys
    if (!IsNumberFieldCharacter(static_cast<wxChar>(key)))
        event.Skip(false);
}
