/*
 * Builds the skinned amount dialog: a label, a text field starting at 16, and OK and Cancel image
 * buttons held to the bottom right. Each edit of the field updates m_amount when a number can be
 * read from it. OK either closes with m_result 1 or, for an amount above kMaxLightsPerCommand,
 * lowers both the amount and the field to the limit, reports this and stays open. Cancel closes
 * with m_result 0.
 */
#include "lights/MyAddMultibleLightsDialog.h"

#include <wx/dcclient.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "controls/ClientFoot.h"
#include "controls/DialogKeys.h"
#include "controls/FirstField.h"
#include "controls/ApplyButton.h"
#include "controls/MessageBox.h"
#include "lights/LightPlacingRules.h"
#include "platform/CNumbers.h"
#include "skin/Skin.h"
#include "skin/SkinFonts.h"

wxBEGIN_EVENT_TABLE(MyAddMultibleLightsDialog, wxDialog)
    EVT_BUTTON(ID_ADD_LIGHTS_CANCEL, MyAddMultibleLightsDialog::OnCancel)
    EVT_BUTTON(ID_ADD_LIGHTS_OK, MyAddMultibleLightsDialog::OnOk)
    EVT_TEXT(ID_ADD_LIGHTS_AMOUNT, MyAddMultibleLightsDialog::OnAmountText)
wxEND_EVENT_TABLE()

MyAddMultibleLightsDialog::MyAddMultibleLightsDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                                                     const wxPoint& pos, const wxSize& size, long style,
                                                     const wxString& name)
    : wxDialog(parent, id, title, pos, size, style, name)
{
    SetBackgroundColour(g_skinColours.Cinputbg);
    // Opened over the main window's ground of the same colour, the dialog draws its own edge.
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        // The frame is drawn after the skinned background so it lies on top, one pixel wide round
        // the whole client area.
        wxPaintDC dc(this);
        DrawSkinnedDialogBackground(dc, dc.GetSize());
        dc.SetPen(wxPen(g_skinColours.Cfg, 1));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(wxPoint(0, 0), dc.GetSize());
    });
    AnswerEscapeAndReturn(*this, ID_ADD_LIGHTS_CANCEL, ID_ADD_LIGHTS_OK);

    auto* label = new wxStaticText(this, wxID_ANY, "Amount of Lights to add", wxPoint(20, 20), wxDefaultSize,
                                   wxBORDER_NONE, "staticText");
    label->SetFont(SkinFont(kSkinLabelPoints));
    label->SetForegroundColour(g_skinColours.Cfg);
    label->SetBackgroundColour(g_skinColours.Cbg);

    // The starting text matches m_amount's default of 16, so OK without typing asks for 16 lights.
    m_amountField = new wxTextCtrl(this, ID_ADD_LIGHTS_AMOUNT, "16", wxPoint(200, 20), wxSize(50, 15),
                                   wxBORDER_NONE | wxTE_PROCESS_ENTER, wxDefaultValidator, "text");
    m_amountField->SetFont(SkinFont(kSkinLabelPoints));
    m_amountField->SetForegroundColour(g_skinColours.Cinputfg);
    m_amountField->SetBackgroundColour(g_skinColours.Cinputbg);
    TypeFirstInto(*m_amountField);

    // In the bottom right-hand box the skinned background draws; from the client size, as the caption's height
    // is not known on every desktop.
    const wxSize client = GetClientSize();
    // 28 pixels above the client bottom; OK sits 40 and Cancel 80 pixels left of the right edge.
    const int y = client.y - 28;
    const struct
    {
        int id;
        const wxBitmap& normal;
        const wxBitmap& hover;
        int x;
    } buttons[] = {
        {ID_ADD_LIGHTS_OK, g_skinBitmaps.butok, g_skinBitmaps.butok_mo, client.x - 40},
        {ID_ADD_LIGHTS_CANCEL, g_skinBitmaps.butcancel, g_skinBitmaps.butcancel_mo, client.x - 80},
    };
    for (const auto& b : buttons)
    {
        auto* button = new ApplyButton(this, b.id, b.normal, b.hover, 0, wxPoint(b.x, y), wxDefaultSize,
                                       wxBORDER_NONE, wxDefaultValidator, "");
        button->SetBackgroundColour(g_skinColours.COk);
        KeepToClientFoot(*this, {button}, FootRule::MoveWithRight);
    }
}

void MyAddMultibleLightsDialog::OnCancel(wxCommandEvent&)
{
    m_result = 0;
    // m_result is set before Close so the caller finds it once the modal loop has ended.
    Close(true);
}

void MyAddMultibleLightsDialog::OnOk(wxCommandEvent&)
{
    // m_amount is judged, not the field's text, so a field holding no number is judged by the last
    // amount read. Example: 2500 typed gives a message naming 2500, sets amount and field to 1000
    // and keeps the dialog open; the next OK closes with m_result 1.
    if (m_amount > kMaxLightsPerCommand)
    {
        const wxString message = wxString::Format(
            "At most %d lights are added at once; %s were asked for.\nThe amount is now %d: press OK to add them.",
            kMaxLightsPerCommand, m_amountField->GetValue(), kMaxLightsPerCommand);
        m_amount = kMaxLightsPerCommand;
        // ChangeValue sends no text event, so OnAmountText does not run for this text; m_amount
        // was set directly above.
        m_amountField->ChangeValue(wxString::Format("%d", kMaxLightsPerCommand));
        if (m_showMessage)
            m_showMessage(message);
        else
            ShowMessageBox(this, message, "Add Multible Lights", wxOK | wxICON_INFORMATION);
        return;
    }
    m_result = 1;
    Close(true);
}

void MyAddMultibleLightsDialog::OnAmountText(wxCommandEvent& event)
{
    if (const std::optional<double> amount = ReadFieldNumber(event.GetString()))
        m_amount = *amount;
}
