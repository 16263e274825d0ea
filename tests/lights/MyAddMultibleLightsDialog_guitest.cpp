/*
 * Tests the dialog for adding several lights. It covers the starting amount, how the field's text
 * becomes m_amount, where the buttons sit and in what colours, and how OK handles an amount over
 * 1000. m_result is 1 after OK and 0 after Cancel. m_showMessage is replaced so that the
 * over-limit message is collected instead of shown.
 */
#include <gtest/gtest.h>

#include <vector>

#include <wx/textctrl.h>

#include "lights/MyAddMultibleLightsDialog.h"
#include "setdoc/MainWindowTestSupport.h"
#include "skin/Skin.h"

TEST(MyAddMultibleLightsDialog, StartsAtSixteenAndReadsTheLeadingNumber)
{
    mainwindow::BuiltSkin skin;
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
        // SetValue raises a text event, and that event is what updates m_amount.
        dialog->m_amountField->SetValue(c.text);
        EXPECT_EQ(dialog->m_amount, c.amount) << c.text;
    }

    // What the user sees: OK and Cancel wholly inside the window, side by side on the button box in its bottom
    // right-hand corner, Cancel left of OK, clear of the field; a press and release on either answers it.
    dialog->Show();
    wxWindow* ok = dialog->FindWindow(ID_ADD_LIGHTS_OK);
    wxWindow* cancel = dialog->FindWindow(ID_ADD_LIGHTS_CANCEL);
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    // A rectangle at the origin with the client size lets Contains check that each button lies
    // wholly inside.
    const wxRect client(dialog->GetClientSize());
    const wxRect okPlace = ok->GetRect();
    const wxRect cancelPlace = cancel->GetRect();
    ASSERT_FALSE(okPlace.IsEmpty());
    ASSERT_FALSE(cancelPlace.IsEmpty());
    for (const wxRect& place : {okPlace, cancelPlace})
    {
        EXPECT_TRUE(client.Contains(place)) << place.x << ", " << place.y << " in " << client.width << " x "
                                            << client.height;
        // A left edge past half the width puts the button in the right half, and a top below the
        // field's bottom keeps it clear of the field.
        EXPECT_GT(place.x, client.width / 2);
        EXPECT_GT(place.y, dialog->m_amountField->GetRect().GetBottom());
    }
    EXPECT_LT(cancelPlace.GetRight(), okPlace.GetLeft());
    EXPECT_EQ(cancelPlace.y, okPlace.y);
    // The box shows round the buttons: between them and above them in the button box's colour.
    ASSERT_TRUE(PumpUntil([dialog] { return dialog->IsShownOnScreen(); }));
    PumpFor(100);
    const wxImage shown = Capture(dialog);
    auto at = [&shown](int x, int y) { return mainwindow::At(shown, x, y).GetAsString(wxC2S_HTML_SYNTAX); };
    const wxString box = g_skinColours.COk.GetAsString(wxC2S_HTML_SYNTAX);
    // The pixel just right of Cancel and the pixel just above OK must both show the button box
    // colour COk.
    EXPECT_EQ(at(cancelPlace.GetRight() + 1, okPlace.y + okPlace.height / 2), box);
    EXPECT_EQ(at(okPlace.x + okPlace.width / 2, okPlace.y - 1), box);
    EXPECT_EQ(at(2, client.height / 2), g_skinColours.Cbg.GetAsString(wxC2S_HTML_SYNTAX)) << "the ground";

    // Sends a press and then a release at the button's centre, in the button's own coordinates.
    auto press = [](wxWindow* button) {
        const wxPoint centre(button->GetSize().x / 2, button->GetSize().y / 2);
        for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP})
        {
            wxMouseEvent event(type);
            event.SetEventObject(button);
            event.SetPosition(centre);
            event.SetLeftDown(type == wxEVT_LEFT_DOWN);
            button->GetEventHandler()->ProcessEvent(event);
        }
    };
    press(ok);
    EXPECT_EQ(dialog->m_result, 1);
    press(cancel);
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
        // Collects every message in told instead of showing it.
        dialog->m_showMessage = [&](const wxString& message) { told.push_back(message); };
        dialog->m_amountField->SetValue(c.text);
        // Sends the OK command straight to the dialog's handler, without a mouse click.
        wxCommandEvent ok(wxEVT_BUTTON, ID_ADD_LIGHTS_OK);
        dialog->GetEventHandler()->ProcessEvent(ok);
        if (c.told)
        {
            ASSERT_EQ(told.size(), 1u) << c.text;
            // The message must contain both the limit and the typed text.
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
        // An over-limit amount ends as 1000. Any other amount keeps the typed value as wxAtof
        // reads it.
        EXPECT_EQ(dialog->m_amount, c.told ? 1000.0 : wxAtof(c.text)) << c.text;
        dialog->Destroy();
    }
}
