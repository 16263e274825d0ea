// The small dialog "Add Multible Lights" asks for how many lights to append. Its caller reads m_result (1 after
// OK, 0 after Cancel or the close box) and m_amount after the modal loop. An amount above the number of lights one
// command adds is not cut silently: OK then tells the user, puts the limit into the field and leaves the dialog
// open, so the next OK adds that many.
#pragma once

#include <functional>

#include <wx/dialog.h>

class wxTextCtrl;

inline constexpr int ID_ADD_LIGHTS_AMOUNT = 300;
inline constexpr int ID_ADD_LIGHTS_OK = 1606;
inline constexpr int ID_ADD_LIGHTS_CANCEL = 1607;

class MyAddMultibleLightsDialog : public wxDialog
{
public:
    MyAddMultibleLightsDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                              const wxSize& size, long style, const wxString& name);

    double m_amount = 16.0;  // lights to append
    int m_result = 0;        // 1 when left with OK
    wxTextCtrl* m_amountField = nullptr;
    // Shows a message; a message box unless a test puts its own answer here.
    std::function<void(const wxString& message)> m_showMessage;

private:
    void OnCancel(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);
    // A text that starts with no number keeps the amount as it was.
    void OnAmountText(wxCommandEvent& event);

    wxDECLARE_EVENT_TABLE();
};
