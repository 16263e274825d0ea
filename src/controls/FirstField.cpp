#include "controls/FirstField.h"

#include <memory>

#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

namespace {

void GiveKeyboard(wxTextCtrl& field)
{
    field.SetFocus();
    field.SelectAll();
}

}  // namespace

void TypeFirstInto(wxTextCtrl& field)
{
    GiveKeyboard(field);
    wxWindow* top = wxGetTopLevelParent(&field);
    if (top == nullptr || top == &field)
        return;
    const wxWeakRef<wxTextCtrl> weak(&field);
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
