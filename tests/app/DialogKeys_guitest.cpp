// Every dialog answers the keyboard: Escape cancels (or closes a viewer), Return accepts where there is an OK. The
// keys are pressed for real, through the X server, with the pointer over the dialog.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "app/MyConfigDialog.h"
#include "app/ProgramDialogs.h"
#include "controls/MyPopup.h"
#include "controls/MyPopupDialog.h"

namespace {

using namespace dialogtest;

class DialogKeys : public ProgramDialogs
{
protected:
    // Shows the dialog with the pointer over it: with no window manager the keyboard goes where the pointer is.
    void ShowUnderThePointer(wxDialog& dialog)
    {
        dialog.Show();
        dialog.Raise();
        ASSERT_TRUE(PumpUntil([&] { return dialog.IsShownOnScreen(); }));
        PumpFor(100);
        wxUIActionSimulator sim;
        sim.MouseMove(dialog.GetScreenRect().GetLeftTop() + wxPoint(10, dialog.GetSize().y / 2));
        PumpFor(50);
    }

    // Shows the dialog, presses the key over it and reports whether it closed and whether it was accepted.
    void Press(const DialogCase& c, int key, bool expectAccepted)
    {
        SCOPED_TRACE(std::string(c.name) + (key == WXK_ESCAPE ? " / Escape" : " / Return"));
        wxDialog* dialog = c.open();
        ASSERT_NE(dialog, nullptr);
        ASSERT_NO_FATAL_FAILURE(ShowUnderThePointer(*dialog));
        wxUIActionSimulator sim;
        sim.Char(key);
        EXPECT_TRUE(PumpUntil([&] { return !dialog->IsShown(); }, 2000)) << "still open";
        if (c.accepted)
        {
            EXPECT_EQ(c.accepted(*dialog), expectAccepted);
        }
        dialog->Destroy();
        PumpFor(20);
    }
};

TEST_F(DialogKeys, EscapeCancelsAndReturnAccepts)
{
    for (const DialogCase& c : Dialogs())
    {
        Press(c, WXK_ESCAPE, false);
        if (c.accepted)
            Press(c, WXK_RETURN, c.returnAccepts);
    }
}

// An open drop-down list is what Escape closes first; the next Escape then cancels the dialog. A window without
// Escape of its own (the main window) closes its list as well. The key is handed to the window as the desktop
// hands it to the window that has the keyboard: the list itself never has it.
TEST_F(DialogKeys, EscapeClosesAnOpenDropDownListFirst)
{
    auto* dialog = new MyConfigDialog(nullptr, wxID_ANY, "Tessaro Config", wxDefaultPosition, wxSize(320, 580),
                                      wxCAPTION | wxBORDER_NONE | wxCLOSE_BOX | wxSYSTEM_MENU, "ConfigDialog");
    dialog->Show();
    ASSERT_TRUE(PumpUntil([&] { return dialog->IsShownOnScreen(); }));
    PumpFor(100);
    MyPopup* popup = dialog->m_presetChoice;
    const auto open = [&] {
        wxMouseEvent press(wxEVT_LEFT_DOWN);
        press.SetPosition(wxPoint(5, 5));
        press.SetEventObject(popup);
        popup->GetEventHandler()->ProcessEvent(press);
        return popup->m_list->IsShown();
    };
    const auto escapeToWindow = [](wxWindow* window) {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_ESCAPE;
        key.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(key);
    };

    ASSERT_TRUE(open());
    escapeToWindow(dialog);
    EXPECT_FALSE(popup->m_list->IsShown());
    EXPECT_TRUE(dialog->IsShown()) << "the first Escape only closes the list";

    escapeToWindow(dialog);
    EXPECT_TRUE(PumpUntil([&] { return !dialog->IsShown(); }, 2000)) << "the second Escape cancels";
    dialog->Destroy();
    PumpFor(20);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "Tessaro");
    const wxString items[] = {"one", "two"};
    popup = new MyPopup(frame, wxID_ANY, wxNullBitmap, 8, 2, items, wxPoint(10, 10), wxSize(120, 15));
    frame->Show();
    ASSERT_TRUE(PumpUntil([&] { return frame->IsShownOnScreen(); }));
    ASSERT_TRUE(open());
    escapeToWindow(frame);
    EXPECT_FALSE(popup->m_list->IsShown());
    frame->Destroy();
    PumpFor(20);
}

// Without a window manager the X server gives the keyboard to the window under the pointer: over an open list
// that is the list's own window, and Escape pressed there closes the list too.
TEST_F(DialogKeys, EscapeOverTheOpenListClosesIt)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Tessaro", wxPoint(0, 0), wxSize(300, 200));
    const wxString items[] = {"one", "two", "three"};
    auto* popup = new MyPopup(frame, wxID_ANY, wxNullBitmap, 8, 3, items, wxPoint(10, 10), wxSize(120, 15));
    frame->Show();
    ASSERT_TRUE(PumpUntil([&] { return frame->IsShownOnScreen(); }));
    PumpFor(100);
    wxUIActionSimulator sim;
    sim.MouseMove(popup->GetScreenPosition() + wxPoint(5, 5));
    PumpFor(50);
    sim.MouseClick();
    ASSERT_TRUE(PumpUntil([&] { return popup->m_list->IsShownOnScreen(); }, 2000));
    // Over the list's last row, inside its window.
    const wxRect list = popup->m_list->GetScreenRect();
    sim.MouseMove(wxPoint(list.x + 10, list.GetBottom() - 8));
    PumpFor(100);
    ASSERT_TRUE(popup->m_list->IsShown());
    sim.Char(WXK_ESCAPE);
    EXPECT_TRUE(PumpUntil([&] { return !popup->m_list->IsShown(); }, 2000)) << "the list stays open";
    frame->Destroy();
    PumpFor(20);
}

// What the user types into a dialog, with no click first, goes into the field it is typed into first and replaces
// the default there, from the dialog's first opening on. The field each dialog exists for, or its first one.
TEST_F(DialogKeys, TypingWithNoClickReplacesTheFirstFieldsDefault)
{
    const std::map<std::string, std::function<wxTextCtrl*(wxDialog&)>> firstFields = {
        {"Config", [](wxDialog& d) { return static_cast<MyConfigDialog&>(d).m_pluginFolderText; }},
        {"Add Multible Lights", [](wxDialog& d) { return static_cast<MyAddMultibleLightsDialog&>(d).m_amountField; }},
        {"Duplicate", [](wxDialog& d) { return static_cast<MyDupliDialog&>(d).m_destField; }},
        {"Import Plate", [](wxDialog& d) { return static_cast<MyPlateImportDialog&>(d).m_thumbNameField; }},
        {"HDR to Vexa", [](wxDialog& d) { return static_cast<ImportDialog&>(d).m_setNameField; }},
        {"Browse", [](wxDialog& d) { return static_cast<MyBD&>(d).filterField; }},
        {"Degree", [](wxDialog& d) { return static_cast<MyDegreeDiag&>(d).m_fields[0]; }},
    };
    size_t seen = 0;
    for (const DialogCase& c : Dialogs())
    {
        const auto first = firstFields.find(c.name);
        if (first == firstFields.end())
            continue;
        ++seen;
        SCOPED_TRACE(c.name);
        wxDialog* dialog = c.open();
        ASSERT_NE(dialog, nullptr);
        wxTextCtrl* field = first->second(*dialog);
        ASSERT_NE(field, nullptr);
        // Every one of them opens with a default in the field, which the typing must replace.
        if (field->IsEmpty())
            field->ChangeValue("default");
        ASSERT_NO_FATAL_FAILURE(ShowUnderThePointer(*dialog));
        wxUIActionSimulator sim;
        sim.Text("42");
        EXPECT_TRUE(PumpUntil([&] { return field->GetValue() == "42"; }, 2000)) << "the field holds \""
                                                                                << field->GetValue() << "\"";
        dialog->Destroy();
        PumpFor(20);
    }
    EXPECT_EQ(seen, firstFields.size());
}

}  // namespace
