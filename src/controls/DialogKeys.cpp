#include "controls/DialogKeys.h"

#include <memory>
#include <set>
#include <vector>

#include <wx/event.h>
#include <wx/popupwin.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include "controls/MyDrawnControl.h"

namespace {

void ClickButton(wxTopLevelWindow& window, int id)
{
    wxWindow* button = window.FindWindow(id);
    if (button != nullptr && (!button->IsShownOnScreen() || !button->IsEnabled()))
        return;
    wxWindow& source = button != nullptr ? *button : static_cast<wxWindow&>(window);
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(&source);
    source.GetEventHandler()->ProcessEvent(click);
}

// The shown popup windows (drop-down lists) among the window's descendants.
void FindOpenPopups(wxWindow& window, std::vector<wxWindow*>& found)
{
    for (wxWindow* child : window.GetChildren())
    {
        if (child->IsShown() && dynamic_cast<wxPopupWindow*>(child) != nullptr)
            found.push_back(child);
        FindOpenPopups(*child, found);
    }
}

std::vector<wxWindow*> OpenPopups(wxWindow& window)
{
    std::vector<wxWindow*> found;
    FindOpenPopups(window, found);
    return found;
}

// Hides the open drop-down lists; true when there was one.
bool HideOpenPopups(wxWindow& window)
{
    const std::vector<wxWindow*> open = OpenPopups(window);
    for (wxWindow* popup : open)
        popup->Hide();
    return !open.empty();
}

std::set<const wxWindow*>& ReturnKeepers()
{
    static std::set<const wxWindow*> keepers;
    return keepers;
}

std::set<const wxWindow*>& ReturnGivers()
{
    static std::set<const wxWindow*> givers;
    return givers;
}

// `tabbedTo`: where the last Tab in the window took the keyboard.
bool FocusKeepsReturn(const wxWindow* tabbedTo)
{
    const wxWindow* focus = wxWindow::FindFocus();
    const auto* field = dynamic_cast<const wxTextCtrl*>(focus);
    // A button (or drop-down, or swatch) the user moved to with Tab is the one Return presses, as in any dialog; one
    // that has the keyboard only because the dialog opened with it there (or a click left it there) leaves Return
    // its answer.
    const auto* button = dynamic_cast<const MyDrawnControl*>(focus);
    return (field != nullptr && field->IsMultiLine() && ReturnGivers().count(focus) == 0) ||
           ReturnKeepers().count(focus) != 0 ||
           (button != nullptr && focus == tabbedTo && button->TakesKeys());
}

// Keeps the control in the set for as long as it lives.
void ListWhileAlive(std::set<const wxWindow*>& windows, wxWindow& control)
{
    windows.insert(&control);
    control.Bind(wxEVT_DESTROY, [&windows, &control](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == &control)
            windows.erase(&control);
        event.Skip();
    });
}

}  // namespace

void AnswerEscapeAndReturn(wxTopLevelWindow& window, int cancelId, int okId)
{
    auto tabbedTo = std::make_shared<wxWeakRef<wxWindow>>();
    window.Bind(wxEVT_CHAR_HOOK, [&window, cancelId, okId, tabbedTo](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        const bool plain = !event.HasAnyModifiers();
        if (key == WXK_TAB)
        {
            // The toolkit moves the keyboard once this key has gone on.
            window.CallAfter([tabbedTo] { *tabbedTo = wxWindow::FindFocus(); });
            event.Skip();
            return;
        }
        // While a drop-down's list is open, Return and the moving keys are its own.
        if (key != WXK_ESCAPE && !OpenPopups(window).empty())
        {
            event.Skip();
            return;
        }
        if (key == WXK_ESCAPE && plain)
        {
            // An open drop-down list is what Escape closes first, as it would close a native one.
            if (HideOpenPopups(window))
                return;
            if (cancelId == wxID_NONE)
                window.Close();
            else
                ClickButton(window, cancelId);
            return;
        }
        const bool returnKey = key == WXK_RETURN || key == WXK_NUMPAD_ENTER;
        if (returnKey && plain && okId != wxID_NONE && !FocusKeepsReturn(tabbedTo->get()))
        {
            ClickButton(window, okId);
            return;
        }
        event.Skip();
    });
}

void KeepReturnIn(wxWindow& control)
{
    ListWhileAlive(ReturnKeepers(), control);
}

void ReturnAnswersIn(wxWindow& field)
{
    ListWhileAlive(ReturnGivers(), field);
}
