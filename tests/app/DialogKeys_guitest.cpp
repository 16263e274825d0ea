// Every dialog answers the keyboard: Escape cancels (or closes a viewer), Return accepts where there is an OK. The
// keys are pressed for real, through the X server, with the pointer over the dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "app/ConfigWorkingCopy.h"
#include "app/MyConfigDialog.h"
#include "app/ProgramDialogs.h"
#include "controls/DialogKeys.h"
#include "controls/MyColorButton.h"
#include "controls/MyPopup.h"
#include "controls/MyPopupDialog.h"
#include "controls/MyTxtCanvas.h"
#include "support/TabStops.h"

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

// Presses Tab until the control has the keyboard, and checks that its look shows it. `unmarked`: its look before.
void TabToAndSeeTheMark(wxWindow* control, wxImage* unmarkedLook = nullptr)
{
    const wxImage unmarked = Capture(control);
    if (unmarkedLook != nullptr)
        *unmarkedLook = unmarked;
    wxUIActionSimulator sim;
    for (int tab = 0; tab < 40 && wxWindow::FindFocus() != control; ++tab)
    {
        sim.Char(WXK_TAB);
        PumpFor(50);
    }
    ASSERT_EQ(wxWindow::FindFocus(), control) << "Tab never reached it";
    PumpFor(50);
    EXPECT_FALSE(SamePixels(Capture(control), unmarked)) << "nothing shows that it has the keyboard";
}

// The drop-downs by the keyboard alone, in the browser (its collection) and in the settings (the colour preset): Tab
// reaches the drop-down and marks it, a key opens its list on the current item, the moving keys move the highlight,
// and Return or Space picks as a click on the row does, the owner acting on it; Escape closes the list and leaves
// the choice. Each once with the pointer beside the list, where the window has the keys, and once with it resting
// on the list's header, where without a window manager the list's own window has them.
TEST_F(DialogKeys, DropDownsAreChosenByTheKeyboardAlone)
{
    struct Key
    {
        int code;
        int modifiers;
    };
    const struct
    {
        std::vector<Key> keys;  // the first opens the list
        int picked;             // the item chosen at the end; 0 is the one chosen before
        bool fromLast;          // `picked` counts back from the last item
    } cases[] = {
        {{{WXK_SPACE, 0}, {WXK_DOWN, 0}, {WXK_RETURN, 0}}, 1, false},
        {{{WXK_RETURN, 0}, {WXK_END, 0}, {WXK_SPACE, 0}}, 0, true},
        {{{WXK_DOWN, wxMOD_ALT}, {WXK_END, 0}, {WXK_UP, 0}, {WXK_NUMPAD_ENTER, 0}}, 1, true},
        {{{WXK_SPACE, 0}, {WXK_PAGEDOWN, 0}, {WXK_RETURN, 0}}, 0, true},
        {{{WXK_DOWN, 0}, {WXK_DOWN, 0}, {WXK_ESCAPE, 0}}, 0, false},
    };
    wxString folders[3];
    for (int i = 0; i < 3; ++i)
    {
        folders[i] = temp.File(wxString::Format("collection%d", i));
        wxMkdir(folders[i]);
    }
    const SwatchColours startColours = PresetSwatchColours(0, g_skinColours);
    const int savedIndex = CollectionIndex;
    const struct
    {
        const char* dialog;
        std::function<MyPopup*(wxDialog&)> dropDown;
        // What the owner shows of item `picked`.
        std::function<void(wxDialog&, int picked)> expectOwnerShows;
    } owners[] = {
        {"Browse", [](wxDialog& d) { return static_cast<MyBD&>(d).collectionPopup; },
         [&](wxDialog&, int picked) {
             EXPECT_EQ(CollectionIndex, picked);
             EXPECT_EQ(CurrentCollectionFolder, folders[picked]);
         }},
        {"Config", [](wxDialog& d) { return static_cast<MyConfigDialog&>(d).m_presetChoice; },
         [&](wxDialog& d, int picked) {
             const SwatchColours expected = picked == 0 ? startColours : PresetSwatchColours(picked, g_skinColours);
             EXPECT_EQ(static_cast<MyConfigDialog&>(d).m_swatches[0]->m_colour, expected[0]);
         }},
    };
    for (const auto& owner : owners)
        for (const auto& c : cases)
            for (const bool pointerOnList : {false, true})
            {
                SCOPED_TRACE(std::string(owner.dialog) + " / keys " + std::to_string(c.keys.size()) + ", picks " +
                             std::to_string(c.picked) + (c.fromLast ? " from the last" : "") +
                             (pointerOnList ? " / pointer on the list" : ""));
                CollectionFolders = {folders[0], folders[1], folders[2]};
                CurrentCollectionFolder = folders[0];
                CollectionIndex = 0;
                wxDialog* dialog = nullptr;
                for (const DialogCase& d : Dialogs())
                    if (std::string(d.name) == owner.dialog)
                        dialog = d.open();
                ASSERT_NE(dialog, nullptr);
                MyPopup* popup = owner.dropDown(*dialog);
                ASSERT_NO_FATAL_FAILURE(ShowUnderThePointer(*dialog));
                wxImage unmarked;
                ASSERT_NO_FATAL_FAILURE(TabToAndSeeTheMark(popup, &unmarked));
                // The mark runs round the whole box, also along the edges of the label, which covers most of it.
                const wxImage marked = Capture(popup);
                const auto markedAlong = [&](int y) {
                    // A few pixels over the middle, where the label lies: the line is dotted.
                    for (int x = marked.GetWidth() / 2 - 4; x < marked.GetWidth() / 2 + 4; ++x)
                        if (At(marked, x, y) != At(unmarked, x, y))
                            return true;
                    return false;
                };
                EXPECT_TRUE(markedAlong(0)) << "no mark along the top";
                EXPECT_TRUE(markedAlong(marked.GetHeight() - 1)) << "no mark along the bottom";

                wxUIActionSimulator sim;
                sim.Char(c.keys[0].code, c.keys[0].modifiers);
                ASSERT_TRUE(PumpUntil([&] { return popup->m_list->IsShownOnScreen(); }, 2000)) << "no list";
                PumpFor(50);
                EXPECT_EQ(popup->m_list->HighlightedRow(), 0) << "the list opens on the current item";
                if (pointerOnList)
                {
                    sim.MouseMove(popup->m_list->GetScreenPosition() + wxPoint(10, 5));
                    PumpFor(100);
                }
                for (size_t k = 1; k < c.keys.size(); ++k)
                {
                    sim.Char(c.keys[k].code, c.keys[k].modifiers);
                    PumpFor(80);
                }
                EXPECT_TRUE(PumpUntil([&] { return !popup->m_list->IsShown(); }, 2000)) << "the list stays open";
                EXPECT_TRUE(dialog->IsShown()) << "the keys answered the dialog";
                const int picked = c.fromLast ? popup->m_itemCount - 1 - c.picked : c.picked;
                EXPECT_EQ(popup->m_selection, picked);
                EXPECT_EQ(popup->GetString(99), popup->m_list->m_items[static_cast<size_t>(picked)]);
                owner.expectOwnerShows(*dialog, picked);
                EXPECT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == popup; }, 1000))
                    << "the keyboard did not go back to the drop-down";
                dialog->Destroy();
                PumpFor(20);
            }
    CollectionIndex = savedIndex;
}

// Return in an open list picks, whichever of the window's key handlers was bound first: here the dialog's answer
// to Return is bound after its drop-down's, so it hears the key first, and still leaves it to the list.
TEST_F(DialogKeys, ReturnInAnOpenListPicksAndDoesNotAnswerTheDialog)
{
    auto* dialog = new wxDialog(nullptr, wxID_ANY, "Choose", wxPoint(0, 0), wxSize(300, 200));
    const wxString items[] = {"one", "two", "three"};
    auto* popup = new MyPopup(dialog, wxID_ANY, wxNullBitmap, 8, 3, items, wxPoint(10, 10), wxSize(120, 15));
    constexpr int okId = wxID_HIGHEST + 17;
    AnswerEscapeAndReturn(*dialog, wxID_NONE, okId);
    int answers = 0;
    dialog->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++answers; }, okId);
    ASSERT_NO_FATAL_FAILURE(ShowUnderThePointer(*dialog));
    // The one control there: the dialog opens with the keyboard in it.
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == popup; }, 2000));
    wxUIActionSimulator sim;
    sim.Char(WXK_DOWN);
    ASSERT_TRUE(PumpUntil([&] { return popup->m_list->IsShownOnScreen(); }, 2000));
    sim.Char(WXK_END);
    PumpFor(50);
    sim.Char(WXK_RETURN);
    EXPECT_TRUE(PumpUntil([&] { return !popup->m_list->IsShown(); }, 2000));
    EXPECT_EQ(popup->m_selection, 2);
    EXPECT_EQ(answers, 0) << "Return answered the dialog";
    dialog->Destroy();
    PumpFor(20);
}

// In a modal dialog, whose grab takes the pointer and keys from other windows, the keys choose as well: with the
// pointer beside the list and with it resting on the list's header.
TEST_F(DialogKeys, InAModalDialogTheKeysOpenMoveAndPick)
{
    for (const bool pointerOnList : {false, true})
    {
        SCOPED_TRACE(pointerOnList ? "pointer on the list" : "pointer beside it");
        auto* dialog = new wxDialog(nullptr, wxID_ANY, "Modal", wxPoint(0, 0), wxSize(300, 200));
        new wxTextCtrl(dialog, wxID_ANY, "", wxPoint(10, 10), wxSize(100, 20));
        const wxString items[] = {"one", "two", "three", "four"};
        auto* popup = new MyPopup(dialog, wxID_ANY, wxNullBitmap, 8, 4, items, wxPoint(10, 40), wxSize(150, 15));
        int picks = 0;
        dialog->Bind(wxEVT_COMBOBOX, [&](wxCommandEvent&) { ++picks; });
        bool opened = false;
        dialog->CallAfter([&] {
            wxUIActionSimulator sim;
            sim.MouseMove(dialog->GetScreenPosition() + wxPoint(200, 150));
            PumpFor(200);
            TabToAndSeeTheMark(popup);
            sim.Char(WXK_SPACE);
            opened = PumpUntil([&] { return popup->m_list->IsShownOnScreen(); }, 2000);
            if (pointerOnList)
                sim.MouseMove(popup->m_list->GetScreenPosition() + wxPoint(10, 5));
            PumpFor(100);
            sim.Char(WXK_END);
            PumpFor(80);
            sim.Char(WXK_UP);
            PumpFor(80);
            sim.Char(WXK_RETURN);
            PumpUntil([&] { return picks > 0; }, 2000);
            popup->m_list->Hide();
            dialog->EndModal(wxID_OK);
        });
        dialog->ShowModal();
        EXPECT_TRUE(opened);
        EXPECT_EQ(picks, 1);
        EXPECT_EQ(popup->m_selection, 2);
        EXPECT_EQ(popup->GetString(99), "three");
        dialog->Destroy();
        PumpFor(20);
    }
}

// A colour swatch by the keyboard: Tab reaches it and marks it, and Space or Return opens the colour dialog on its
// colour, as a press does; the colour chosen is its colour, and nothing clicks.
TEST_F(DialogKeys, TheColourSwatchOpensOnSpaceAndReturn)
{
    for (const int key : {WXK_SPACE, WXK_RETURN})
    {
        SCOPED_TRACE(key);
        auto* dialog = static_cast<MyConfigDialog*>(Dialogs().front().open());
        MyColorButton* swatch = dialog->m_swatches[2];
        swatch->m_colour = wxColour(10, 20, 30);
        std::vector<wxColour> asked;
        const ColourChooser saved = g_colourChooser;
        g_colourChooser = [&](const wxColour& start) -> std::optional<wxColour> {
            asked.push_back(start);
            return wxColour(200, 100, 50);
        };
        int clicks = 0;
        dialog->Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) {
            clicks += event.GetId() == swatch->GetId();
            event.Skip();
        });
        ASSERT_NO_FATAL_FAILURE(ShowUnderThePointer(*dialog));
        ASSERT_NO_FATAL_FAILURE(TabToAndSeeTheMark(swatch));
        wxUIActionSimulator sim;
        sim.Char(key);
        PumpUntil([&] { return !asked.empty(); }, 2000);
        g_colourChooser = saved;
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], wxColour(10, 20, 30));
        EXPECT_EQ(swatch->m_colour, wxColour(200, 100, 50));
        EXPECT_EQ(clicks, 0);
        EXPECT_TRUE(dialog->IsShown()) << "the key answered the dialog";
        dialog->Destroy();
        PumpFor(20);
    }
}

// Tab in the settings dialog stops only where the keyboard can do something, and shows where it is.
TEST_F(DialogKeys, EveryTabStopOfTheSettingsShowsTheKeyboard)
{
    auto* dialog = static_cast<MyConfigDialog*>(Dialogs().front().open());
    ASSERT_NO_FATAL_FAILURE(ShowUnderThePointer(*dialog));
    const std::vector<wxWindow*> stops = tabstops::TabRound(*dialog, *dialog->m_pluginFolderText);
    EXPECT_NE(std::find(stops.begin(), stops.end(), dialog->m_presetChoice), stops.end());
    EXPECT_NE(std::find(stops.begin(), stops.end(), dialog->m_swatches[0]), stops.end());
    dialog->Destroy();
    PumpFor(20);
}

// In the settings, Tab goes through the collection list too: each row, its folder mark and the plus mark, each
// doing by Space or Return what a click does, so that a second collection is added and picked by keys alone.
TEST_F(DialogKeys, ACollectionIsAddedToTheSettingsByKeysAlone)
{
    const FolderChooser savedChooser = g_folderChooser;
    std::vector<wxString> asked;
    g_folderChooser = [&](wxWindow*, const wxString& start) -> std::optional<wxString> {
        asked.push_back(start);
        return wxString("/picked/two");
    };
    auto* dialog = static_cast<MyConfigDialog*>(Dialogs().front().open());
    ASSERT_NO_FATAL_FAILURE(ShowUnderThePointer(*dialog));
    MyTxtCanvas* list = dialog->m_folderList;
    ASSERT_EQ(list->m_rows, std::vector<wxString>{collection});
    wxUIActionSimulator sim;
    auto press = [&](int key, int modifiers = wxMOD_NONE) {
        sim.Char(key, modifiers);
        PumpFor(80);
    };

    // Backwards from the plug-in field: the plus mark, then the row's folder mark, then the row.
    dialog->m_pluginFolderText->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == dialog->m_pluginFolderText; }));
    press(WXK_TAB, wxMOD_SHIFT);
    ASSERT_EQ(wxWindow::FindFocus(), list);
    EXPECT_TRUE(list->IsPlusStop(list->m_keyStop));
    press(WXK_SPACE);
    EXPECT_EQ(list->m_rows, (std::vector<wxString>{collection, ""}));
    EXPECT_EQ(wxWindow::FindFocus(), list->m_editField) << "the new row does not take what is typed";
    sim.Text("/typed");
    PumpFor(150);
    EXPECT_EQ(list->m_rows[1], "/typed");
    // On from the field to its folder mark, which asks for the folder with Return.
    press(WXK_TAB);
    EXPECT_EQ(wxWindow::FindFocus(), list);
    EXPECT_TRUE(list->IsFolderStop(list->m_keyStop));
    EXPECT_EQ(MyTxtCanvas::RowOfStop(list->m_keyStop), 1);
    press(WXK_RETURN);
    EXPECT_EQ(asked, std::vector<wxString>{"/typed"});
    EXPECT_EQ(list->m_rows, (std::vector<wxString>{collection, "/picked/two"}));
    EXPECT_TRUE(dialog->IsShown()) << "the Return meant for the folder mark answered the dialog";

    // A third row, emptied by keys, is removed by its minus mark, reached by Tab and pressed by Return.
    press(WXK_TAB);
    ASSERT_TRUE(list->IsPlusStop(list->m_keyStop));
    press(WXK_RETURN);
    ASSERT_EQ(list->m_rows.size(), 3u);
    press(WXK_TAB, wxMOD_SHIFT);
    EXPECT_TRUE(list->IsMinusStop(list->m_keyStop));
    EXPECT_EQ(MyTxtCanvas::RowOfStop(list->m_keyStop), 2);
    press(WXK_RETURN);
    EXPECT_EQ(list->m_rows, (std::vector<wxString>{collection, "/picked/two"}));
    EXPECT_EQ(wxWindow::FindFocus(), list);
    EXPECT_TRUE(list->IsPlusStop(list->m_keyStop)) << "the keyboard stays where the row was";

    // Back to the first row, which Return opens for typing.
    while (list->m_keyStop > MyTxtCanvas::StopOf(0, MyTxtCanvas::Mark::Row))
        press(WXK_TAB, wxMOD_SHIFT);
    EXPECT_EQ(list->m_keyStop, MyTxtCanvas::StopOf(0, MyTxtCanvas::Mark::Row));
    press(WXK_RETURN);
    EXPECT_EQ(wxWindow::FindFocus(), list->m_editField);
    EXPECT_EQ(list->m_editField->GetValue(), collection);

    // Return ends the edit, and the next one accepts the dialog with both collections.
    press(WXK_RETURN);
    press(WXK_RETURN);
    EXPECT_TRUE(PumpUntil([&] { return !dialog->IsShown(); }, 2000)) << "still open";
    EXPECT_EQ(dialog->m_result, 1);
    EXPECT_EQ(CollectionFolders, (std::vector<wxString>{collection, "/picked/two"}));
    g_folderChooser = savedChooser;
    dialog->Destroy();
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
