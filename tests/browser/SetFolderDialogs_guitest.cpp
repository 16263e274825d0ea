// The remove and duplicate dialogs: how they end, what they report, and the destination folder button.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <wx/stattext.h>
#include <wx/uiaction.h>
#include <wx/textctrl.h>

#include "skin/Skin.h"
#include "browser/SetFolderDialogs.h"
#include "platform/Paths.h"
#include "setdoc/MainWindowTestSupport.h"
#include "support/GuiTestSupport.h"
#include "support/TestSupport.h"

namespace {

wxMouseEvent Mouse(wxWindow* target, wxEventType type)
{
    wxMouseEvent event(type);
    event.SetEventObject(target);
    event.SetId(target->GetId());
    event.SetPosition(wxPoint(3, 3));
    event.SetLeftDown(type == wxEVT_LEFT_DOWN);
    return event;
}

// A press and release on the dialog's button with that id, as the user's click.
void ClickButton(wxDialog* dialog, int id)
{
    wxWindow* button = dialog->FindWindow(id);
    ASSERT_NE(button, nullptr) << id;
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP})
    {
        wxMouseEvent event = Mouse(button, type);
        button->GetEventHandler()->ProcessEvent(event);
    }
}

// The command the toolkit sends for a standard id (Enter, the close shortcut).
void SendCommand(wxDialog* dialog, int id)
{
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(dialog);
    dialog->GetEventHandler()->ProcessEvent(event);
}

class SetFolderDialogs : public ::testing::Test
{
protected:
    mainwindow::BuiltSkin skin;
};

TEST_F(SetFolderDialogs, OkAndCancelSetTheResultAndEndTheModalLoop)
{
    struct Case
    {
        const char* what;
        std::function<void(wxDialog*)> answer;
        int result;
    };
    const Case cases[] = {
        {"OK button", [](wxDialog* d) { ClickButton(d, ID_DIALOG_OK); }, 1},
        {"Cancel button", [](wxDialog* d) { ClickButton(d, ID_DIALOG_CANCEL); }, 0},
        {"wxID_OK", [](wxDialog* d) { SendCommand(d, wxID_OK); }, 1},
        {"wxID_EXIT", [](wxDialog* d) { SendCommand(d, wxID_EXIT); }, 0},
        {"close box", [](wxDialog* d) { d->Close(); }, 0},
    };
    const std::function<MySetFolderDialog*()> makers[] = {
        [] { return new MyDelDiag(nullptr, wxID_ANY, "Delete"); },
        [] { return new MyDupliDialog(nullptr, wxID_ANY, "duplicate"); },
    };
    for (const auto& make : makers)
        for (const Case& c : cases)
        {
            MySetFolderDialog* dialog = make();
            dialog->m_result = 0;
            bool answered = false;
            dialog->CallAfter([&] {
                answered = true;
                c.answer(dialog);
            });
            dialog->ShowModal();
            EXPECT_TRUE(answered) << c.what;
            EXPECT_EQ(dialog->m_result, c.result) << dialog->GetTitle() << ", " << c.what;
            EXPECT_FALSE(dialog->IsModal()) << c.what;
            dialog->Destroy();
            PumpFor(10);
        }
}

TEST_F(SetFolderDialogs, TheDestinationIsWhatTheFieldHoldsTypedOrChosen)
{
    const FolderChooser saved = g_destinationChooser;
    std::optional<wxString> answer = wxString("/sets/Copies");
    wxString startedAt;
    g_destinationChooser = [&](wxWindow*, const wxString& start) {
        startedAt = start;
        return answer;
    };
    TempFolder root;
    const wxString proposed = root.File("alps_copy");  // not made yet
    auto* dialog = new MyDupliDialog(nullptr, wxID_ANY, "duplicate");
    dialog->SetDestination(proposed);
    dialog->m_sourceText->SetLabelText("/sets/R&B/R&B.vxl");
    EXPECT_EQ(dialog->m_sourceText->GetLabelText(), "/sets/R&B/R&B.vxl");
    EXPECT_EQ(dialog->Destination(), proposed);

    dialog->m_destField->SetValue("typed name");
    EXPECT_EQ(dialog->Destination(), "typed name");

    // The picker starts in the folder where the proposed one would be made.
    dialog->m_destField->SetValue(proposed);
    ClickButton(dialog, ID_DIALOG_PICK_FOLDER);
    EXPECT_EQ(startedAt, root.Path());
    EXPECT_EQ(dialog->Destination(), "/sets/Copies");

    // Cancelled, the field keeps what it held.
    answer.reset();
    dialog->m_destField->SetValue("/typed/again");
    ClickButton(dialog, ID_DIALOG_PICK_FOLDER);
    EXPECT_EQ(dialog->Destination(), "/typed/again");

    g_destinationChooser = saved;
    dialog->Destroy();
}

TEST_F(SetFolderDialogs, TheRemoveQuestionHasALineForWhereALinkLeads)
{
    auto* dialog = new MyDelDiag(nullptr, wxID_ANY, "Delete");
    ASSERT_NE(dialog->m_linkText, nullptr);
    EXPECT_EQ(dialog->m_linkText->GetLabelText(), "");
    EXPECT_GT(dialog->m_linkText->GetPosition().y, dialog->m_pathText->GetPosition().y);
    // A long target is shortened so that the lines stay inside the dialog, above its buttons.
    dialog->ShowLinkTarget("/media/archive/" + wxString('x', 300) + "/far set");
    const wxRect text = dialog->m_linkText->GetRect();
    EXPECT_LE(text.GetRight(), dialog->GetClientSize().x);
    EXPECT_LE(text.GetBottom(), dialog->FindWindow(ID_DIALOG_OK)->GetPosition().y);
    EXPECT_TRUE(dialog->m_linkText->GetLabelText().EndsWith("Only the link is removed."));
    dialog->Destroy();
}

// Every static text of the dialog, lines joined as they read.
wxString WindowText(wxWindow* dialog)
{
    wxString text;
    for (wxWindow* child : dialog->GetChildren())
        if (auto* label = dynamic_cast<wxStaticText*>(child))
        {
            wxString shown = label->GetLabelText();
            shown.Replace("\n", "");
            text += shown + "\n";
        }
    return text;
}

// What a delete keeps of the folder, said after every other line: each line whole, inside the dialog, none over
// another or over the buttons.
TEST_F(SetFolderDialogs, TheDeleteQuestionSaysWhatStaysBelowEveryOtherLine)
{
    auto* dialog = new MyDelDiag(nullptr, wxID_ANY, "Delete");
    dialog->ShowSet("Alps", "/home/someone/Pictures/HDRI Library/Outdoor collections 2026/Alps");
    dialog->ShowOpenInEditor(true);
    const wxString kept = "\"photos\" (a link to \"/media/archive/Alpine trips 2019 to 2025/raw photos\"), "
                          "\"plates\" (a folder), \".notes\" (a hidden file)";
    dialog->ShowKept(kept);
    wxString said = dialog->m_linkText->GetLabelText();
    said.Replace("\n", "");  // the blanks a line breaks at stay at its end
    EXPECT_EQ(said, "Its folder stays: it also holds " + kept + ", which the delete leaves.");
    const int buttonsTop = dialog->FindWindow(ID_DIALOG_OK)->GetPosition().y;
    std::vector<wxRect> rects;
    for (wxWindow* child : dialog->GetChildren())
        if (auto* label = dynamic_cast<wxStaticText*>(child))
        {
            const wxRect rect = label->GetRect();
            EXPECT_LE(rect.GetRight(), dialog->GetClientSize().x) << label->GetLabelText();
            EXPECT_LE(rect.GetBottom(), buttonsTop) << label->GetLabelText();
            for (const wxRect& other : rects)
                EXPECT_FALSE(rect.Intersects(other)) << label->GetLabelText();
            rects.push_back(rect);
        }
    EXPECT_TRUE(WindowText(dialog).Contains("and the files of its folder")) << WindowText(dialog);
    EXPECT_LE(dialog->FindWindow(ID_DIALOG_OK)->GetRect().GetBottom(), dialog->GetClientSize().y);
    dialog->Destroy();
}

TEST_F(SetFolderDialogs, TheDeleteQuestionNamesTheSetWholeAndReturnCancels)
{
    const wxString name = "Alpine meadow at sunrise, late summer (bracketed 9 EV)";
    const wxString folder =
        "/home/someone/Pictures/HDRI Library/Outdoor collections 2026/Alpine meadow at sunrise, late summer";
    for (const bool pressOk : {false, true})
    {
        auto* dialog = new MyDelDiag(nullptr, wxID_ANY, "Delete");
        dialog->ShowSet(name, folder);
        const wxString text = WindowText(dialog);
        EXPECT_TRUE(text.Contains(name)) << text;
        EXPECT_TRUE(text.Contains(folder)) << text;
        EXPECT_EQ(dialog->m_pathText->GetToolTipText(), folder);
        // Every line inside the dialog, above its buttons.
        const int buttonsTop = dialog->FindWindow(ID_DIALOG_OK)->GetPosition().y;
        for (wxStaticText* label : {dialog->m_nameText, dialog->m_pathText})
        {
            EXPECT_LE(label->GetRect().GetRight(), dialog->GetClientSize().x) << label->GetLabelText();
            EXPECT_LE(label->GetRect().GetBottom(), buttonsTop) << label->GetLabelText();
        }
        EXPECT_LE(dialog->FindWindow(ID_DIALOG_OK)->GetRect().GetBottom(), dialog->GetClientSize().y);

        dialog->m_result = 0;
        dialog->Show();
        dialog->Raise();
        ASSERT_TRUE(PumpUntil([&] { return dialog->IsShownOnScreen(); }));
        PumpFor(100);
        if (pressOk)
        {
            ClickButton(dialog, ID_DIALOG_OK);
        }
        else
        {
            wxUIActionSimulator sim;
            // With no window manager the keyboard goes where the pointer is.
            sim.MouseMove(dialog->GetScreenRect().GetLeftTop() + wxPoint(10, dialog->GetSize().y / 2));
            PumpFor(50);
            sim.Char(WXK_RETURN);
        }
        EXPECT_TRUE(PumpUntil([&] { return !dialog->IsShown(); }, 2000)) << "still open";
        EXPECT_EQ(dialog->m_result, pressOk ? 1 : 0) << (pressOk ? "OK" : "Return");
        dialog->Destroy();
        PumpFor(20);
    }
}

// The Delete box by the keyboard alone: it opens on Cancel, Tab goes between Cancel and OK (the bin picture is no
// stop), the button with the keyboard shows a mark, and Space or Return press it.
TEST_F(SetFolderDialogs, TheDeleteBoxIsAnsweredByTheKeyboardAlone)
{
    const struct
    {
        std::vector<int> keys;
        int focusBeforeLast;  // the button that has the keyboard when the last key comes
        int result;
    } cases[] = {
        {{WXK_SPACE}, ID_DIALOG_CANCEL, 0},
        {{WXK_TAB, WXK_SPACE}, ID_DIALOG_OK, 1},
        {{WXK_TAB, WXK_RETURN}, ID_DIALOG_OK, 1},
        {{WXK_TAB, WXK_TAB, WXK_RETURN}, ID_DIALOG_CANCEL, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.keys.size());
        auto* dialog = new MyDelDiag(nullptr, wxID_ANY, "Delete");
        dialog->ShowSet("Alps", "/home/someone/sets/Alps");
        dialog->Show();
        dialog->Raise();
        ASSERT_TRUE(PumpUntil([&] { return dialog->IsShownOnScreen(); }));
        wxUIActionSimulator sim;
        // With no window manager the keyboard goes where the pointer is.
        sim.MouseMove(dialog->GetScreenRect().GetLeftTop() + wxPoint(10, dialog->GetSize().y / 2));
        wxWindow* const ok = dialog->FindWindow(ID_DIALOG_OK);
        wxWindow* const cancel = dialog->FindWindow(ID_DIALOG_CANCEL);
        ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == cancel; }, 2000));
        const wxImage okWithout = Capture(ok);
        for (size_t k = 0; k + 1 < c.keys.size(); ++k)
        {
            sim.Char(c.keys[k]);
            PumpFor(100);
        }
        wxWindow* const focused = dialog->FindWindow(c.focusBeforeLast);
        ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == focused; }, 2000));
        if (focused == ok)
        {
            EXPECT_FALSE(SamePixels(Capture(ok), okWithout)) << "the mark shows which button has the keyboard";
        }
        sim.Char(c.keys.back());
        EXPECT_TRUE(PumpUntil([&] { return !dialog->IsShown(); }, 2000)) << "still open";
        EXPECT_EQ(dialog->m_result, c.result);
        dialog->Destroy();
        PumpFor(20);
    }
}

TEST_F(SetFolderDialogs, DuplicateShowsTheSourceWholeAboveTheDestination)
{
    auto* dialog = new MyDupliDialog(nullptr, wxID_ANY, "Duplicate");
    const int destinationTop = dialog->m_destField->GetPosition().y;
    const wxString source = "/home/someone/Pictures/HDRI Library/Outdoor collections 2026/Alpine meadow at sunrise, "
                            "late summer (bracketed 9 EV)/Alpine meadow at sunrise.vxl";
    dialog->ShowSource(source);
    EXPECT_TRUE(WindowText(dialog).Contains(source));
    EXPECT_LE(dialog->m_sourceText->GetRect().GetRight(), dialog->GetClientSize().x);
    EXPECT_LT(dialog->m_sourceText->GetRect().GetBottom(), dialog->m_destField->GetPosition().y - 10);
    EXPECT_GT(dialog->m_destField->GetPosition().y, destinationTop);
    EXPECT_LE(dialog->FindWindow(ID_DIALOG_OK)->GetRect().GetBottom(), dialog->GetClientSize().y);
    dialog->Destroy();
}

// OK and Cancel stand wholly inside the corner box the background draws (the client area's foot, 30 pixels high,
// its right-hand 100), however far the long texts pushed them down.
TEST_F(SetFolderDialogs, OkAndCancelStandInsideTheCornerBox)
{
    const wxString name = "Alpine meadow at sunrise, late summer (bracketed 9 EV)";
    const wxString folder = "/home/someone/Pictures/HDRI Library/Outdoor collections 2026/" + name;
    auto* remove = new MyDelDiag(nullptr, wxID_ANY, "Delete");
    auto* duplicate = new MyDupliDialog(nullptr, wxID_ANY, "Duplicate");
    auto* pushed = new MyDelDiag(nullptr, wxID_ANY, "Delete");
    pushed->ShowSet(name, folder);
    auto* pushedCopy = new MyDupliDialog(nullptr, wxID_ANY, "Duplicate");
    pushedCopy->ShowSource(folder + "/set.vxl");
    pushedCopy->SetDestination(folder + " copy");
    for (wxDialog* dialog : std::initializer_list<wxDialog*>{remove, duplicate, pushed, pushedCopy})
    {
        const wxSize client = dialog->GetClientSize();
        const wxRect box(client.x - 100, client.y - 30, 100, 30);
        for (int id : {ID_DIALOG_OK, ID_DIALOG_CANCEL})
        {
            const wxRect button = dialog->FindWindow(id)->GetRect();
            EXPECT_GT(button.width, 0);
            EXPECT_TRUE(box.Contains(button)) << id << " at " << button.x << "," << button.y << " in a client of "
                                              << client.x << "x" << client.y;
        }
        dialog->Destroy();
    }
}

// A destination longer than the field is wide shows whole over several lines, above the buttons; Return typed in
// the field answers OK, and the destination is the path as it was, with no line break in it.
TEST_F(SetFolderDialogs, TheDestinationShowsWholeAndReturnInItAnswersOk)
{
    const wxString destination =
        "/home/someone/Pictures/HDRI Library/Outdoor collections 2026/Alpine meadow at sunrise, late summer "
        "(bracketed 9 EV) copy";
    auto* dialog = new MyDupliDialog(nullptr, wxID_ANY, "Duplicate");
    const int oneLine = dialog->m_destField->GetSize().y;
    dialog->SetDestination(destination);
    const wxRect field = dialog->m_destField->GetRect();
    EXPECT_GT(field.height, 2 * oneLine) << "the path takes several lines";
    EXPECT_LE(field.GetBottom(), dialog->FindWindow(ID_DIALOG_OK)->GetPosition().y);
    EXPECT_LE(field.GetRight(), dialog->GetClientSize().x);

    dialog->m_result = 0;
    dialog->Show();
    dialog->Raise();
    ASSERT_TRUE(PumpUntil([&] { return dialog->IsShownOnScreen(); }));
    wxUIActionSimulator sim;
    // With no window manager the keyboard goes where the pointer is.
    sim.MouseMove(dialog->m_destField->GetScreenRect().GetLeftTop() + wxPoint(20, 5));
    PumpFor(50);
    sim.MouseClick();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == dialog->m_destField; }, 2000));
    sim.Char(WXK_RETURN);
    EXPECT_TRUE(PumpUntil([&] { return !dialog->IsShown(); }, 2000)) << "still open";
    EXPECT_EQ(dialog->m_result, 1);
    EXPECT_EQ(dialog->Destination(), destination);
    dialog->Destroy();
    PumpFor(20);
}

}  // namespace
