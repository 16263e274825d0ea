#include "controls/FirstField.h"

#include <memory>

#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

namespace {

void GiveKeyboard(wxWindow& control)
{
    control.SetFocus();
    if (auto* field = dynamic_cast<wxTextCtrl*>(&control))
        field->SelectAll();
}

}  // namespace

void TypeFirstInto(wxTextCtrl& field)
{
    KeyboardFirstTo(field);
}

void KeyboardFirstTo(wxWindow& control)
{
    GiveKeyboard(control);
    wxWindow* top = wxGetTopLevelParent(&control);
    if (top == nullptr || top == &control)
        return;
    const wxWeakRef<wxWindow> weak(&control);
    auto firstShowing = std::make_shared<bool>(true);
    top->Bind(wxEVT_SHOW, [top, weak, firstShowing](wxShowEvent& event) {
        event.Skip();
        if (!event.IsShown() || !*firstShowing || event.GetEventObject() != top)
            return;
        *firstShowing = false;
        // Once more after the toolkit's own handling of the showing, where another control could have taken the
        // focus; a text set into the field since then has lost its selection.
        top->CallAfter([weak] {
            if (weak)
                GiveKeyboard(*weak);
        });
    });
}
