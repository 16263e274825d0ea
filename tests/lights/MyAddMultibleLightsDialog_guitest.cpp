#include <gtest/gtest.h>

#include <vector>

#include <wx/textctrl.h>

#include "lights/MyAddMultibleLightsDialog.h"
#include "skin/Skin.h"

TEST(MyAddMultibleLightsDialog, StartsAtSixteenAndReadsTheLeadingNumber)
{
    SetSkinColourDefaults(g_skinColours);
    auto* dialog = new MyAddMultibleLightsDialog(nullptr, wxID_ANY, "Add Multible Lights", wxDefaultPosition,
                                                 wxSize(520, 80), wxDEFAULT_DIALOG_STYLE, wxString());
    EXPECT_EQ(dialog->m_amount, 16.0);
    EXPECT_EQ(dialog->m_result, 0);
    EXPECT_EQ(dialog->m_amountField->GetValue(), "16");
    EXPECT_EQ(dialog->m_amountField->GetId(), ID_ADD_LIGHTS_AMOUNT);

    const struct
    {
        const char* text;
        double amount;
    } cases[] = {{"3", 3.0}, {"2.5", 2.5}, {"7 lights", 7.0}, {"", 7.0}, {"abc", 7.0}, {"-2", -2.0}, {"1e999", -2.0}};
    for (const auto& c : cases)
    {
        dialog->m_amountField->SetValue(c.text);
        EXPECT_EQ(dialog->m_amount, c.amount) << c.text;
    }

    // OK and Cancel sit in the bottom right-hand corner of the client area, placed from its size.
    const wxSize client = dialog->GetClientSize();
    wxWindow* ok = dialog->FindWindow(ID_ADD_LIGHTS_OK);
    wxWindow* cancel = dialog->FindWindow(ID_ADD_LIGHTS_CANCEL);
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(ok->GetPosition(), wxPoint(client.x - 40, client.y - 28));
    EXPECT_EQ(cancel->GetPosition(), wxPoint(client.x - 80, client.y - 28));

    wxCommandEvent click(wxEVT_BUTTON, ID_ADD_LIGHTS_OK);
    click.SetEventObject(ok);
    ok->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(dialog->m_result, 1);
    click.SetId(ID_ADD_LIGHTS_CANCEL);
    click.SetEventObject(cancel);
    cancel->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(dialog->m_result, 0);
    dialog->Destroy();
}

TEST(MyAddMultibleLightsDialog, AnAmountAboveTheLimitIsToldAndNotCutSilently)
{
    SetSkinColourDefaults(g_skinColours);
    const struct
    {
        const char* text;
        bool told;
    } cases[] = {{"10000", true}, {"1000.5", true}, {"1000", false}, {"999", false}};
    for (const auto& c : cases)
    {
        auto* dialog = new MyAddMultibleLightsDialog(nullptr, wxID_ANY, "Add Multible Lights", wxDefaultPosition,
                                                     wxSize(520, 80), wxDEFAULT_DIALOG_STYLE, wxString());
        std::vector<wxString> told;
        dialog->m_showMessage = [&](const wxString& message) { told.push_back(message); };
        dialog->m_amountField->SetValue(c.text);
        wxCommandEvent ok(wxEVT_BUTTON, ID_ADD_LIGHTS_OK);
        dialog->GetEventHandler()->ProcessEvent(ok);
        if (c.told)
        {
            ASSERT_EQ(told.size(), 1u) << c.text;
            EXPECT_NE(told[0].Find("1000"), wxNOT_FOUND) << told[0];
            EXPECT_NE(told[0].Find(c.text), wxNOT_FOUND) << told[0];
            EXPECT_EQ(dialog->m_result, 0) << "the dialog stays open with the limit in the field";
            EXPECT_EQ(dialog->m_amountField->GetValue(), "1000");
            // The second OK takes the limit as the user now sees it.
            dialog->GetEventHandler()->ProcessEvent(ok);
            EXPECT_EQ(told.size(), 1u);
        }
        else
        {
            EXPECT_TRUE(told.empty()) << c.text;
        }
        EXPECT_EQ(dialog->m_result, 1) << c.text;
        EXPECT_EQ(dialog->m_amount, c.told ? 1000.0 : wxAtof(c.text)) << c.text;
        dialog->Destroy();
    }
}
