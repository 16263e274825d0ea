// The filter of the main window's number fields (North, Ground, the date and the time): it keeps out what cannot
// be part of a number, but a key held with Alt or Ctrl is a shortcut, not typing, and goes on to the menus and
// accelerators. The toolkit's own numeric filter swallows such keys, so Alt-S typed in a number field saved
// nothing.
#pragma once

#include <wx/validate.h>

class NumberFieldValidator : public wxValidator
{
public:
    NumberFieldValidator();
    NumberFieldValidator(const NumberFieldValidator& other);
    wxObject* Clone() const override;
    bool Validate(wxWindow* parent) override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

private:
    void OnChar(wxKeyEvent& event);
};
