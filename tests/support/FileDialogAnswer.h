// Answers the toolkit's file dialog the way a user's choice arrives, through the modal-dialog hook.
#pragma once

#include <functional>

#include <wx/filedlg.h>
#include <wx/testing.h>

#include "support/GuiTestSupport.h"

class FileDialogAnswer : public wxExpectModalBase<wxFileDialog, FileDialogAnswer>
{
public:
    // `look` sees the dialog as the program set it up, before the answer is given.
    explicit FileDialogAnswer(const wxString& path, std::function<void(wxFileDialog&)> look = {})
        : m_path(path), m_look(std::move(look))
    {
    }

protected:
    int OnInvoked(wxFileDialog* dialog) const override
    {
        if (m_look)
            m_look(*dialog);
        dialog->SetPath(m_path);
        // GTK takes the new folder in asynchronously; until then the dialog names no file.
        PumpUntil([&] { return !dialog->GetPath().empty(); }, 2000);
        return wxID_OK;
    }

private:
    wxString m_path;
    std::function<void(wxFileDialog&)> m_look;
};
