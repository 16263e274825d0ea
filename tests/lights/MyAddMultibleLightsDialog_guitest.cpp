#include <gtest/gtest.h>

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
