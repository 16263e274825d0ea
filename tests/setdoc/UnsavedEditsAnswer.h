// Answers the main window's question about unsaved edits (Save / Discard / Cancel) through the modal-dialog hook,
// as the user's press on one of its buttons would, and counts every other modal dialog it lets through unanswered.
#pragma once

#include <vector>

#include <wx/modalhook.h>
#include <wx/msgdlg.h>

class UnsavedEditsAnswer : public wxModalDialogHook
{
public:
    // wxID_YES is Save, wxID_NO Discard, wxID_CANCEL Cancel.
    explicit UnsavedEditsAnswer(int answer) : m_answer(answer) { Register(); }
    ~UnsavedEditsAnswer() override { Unregister(); }

    std::vector<wxString> asked;  // the questions' messages
    std::vector<wxString> buttons;  // the labels of the last question's Save, Discard and Cancel buttons

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
        if (!box || !box->GetMessage().Contains("unsaved edits"))
            return wxID_NONE;
        asked.push_back(box->GetMessage());
        buttons = {box->GetYesLabel(), box->GetNoLabel(), box->GetCancelLabel()};
        return m_answer;
    }
    void Exit(wxDialog*) override {}

private:
    int m_answer;
};
