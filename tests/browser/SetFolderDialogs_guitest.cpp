// The remove and duplicate dialogs: how they end, what they report, and the destination folder button.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include <wx/stattext.h>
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

}  // namespace
