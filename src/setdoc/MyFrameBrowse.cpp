// The collection browser seen from the main window: one run of it, and the File menu's browse command.
#include "setdoc/MyFrame.h"

#include "browser/MyBD.h"
#include "skin/Skin.h"

int MyFrame::RunBrowser()
{
    auto* browser = new MyBD(this, wxID_ANY, "Browse", wxDefaultPosition, wxSize(640, 600),
                             wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialogBox",
                             m_hasSetPath != 0 ? m_setPath : wxString());
    browser->SetBackgroundColour(g_skinColours.Cbg);
    browser->SetForegroundColour(g_skinColours.Cfg);
    browser->m_showMessage = [this](const wxString& message) { ShowWriteFailure(message); };
    browser->openSetHasEdits = m_hasSetPath != 0 && HasUnsavedEdits();
    browser->ShowModal();
    const int r = browser->result;
    if (browser->openSetRemoved)
    {
        // Its file and folder are gone, as the user was told: nothing is left that Save could write it to.
        m_hasSetPath = 0;
        ClearSet();
        // Nor is its folder a place to start Save As in: what a delete leaves of it (a sub-folder, a link) is not
        // the set's any more.
        m_imageFolder.clear();
        RefreshPanel();
        FocusNoField();
        ShowTitle();
    }
    // Both replace the set in the editor: its unsaved edits are settled first, and a cancel keeps it as it is.
    const bool replace = (r == BROWSE_EDIT || r == BROWSE_NEW) && SettleUnsavedEdits();
    if (replace && r == BROWSE_EDIT)
    {
        // A read that fails or is cancelled leaves the open set as it was, and with it the file Save writes it to.
        if (ReadSetFile(browser->chosenSetFile, browser->chosenSetFolder))
        {
            m_setPath = browser->chosenSetFile;
            m_setFolder = browser->chosenSetFolder;
            m_hasSetPath = 1;
        }
    }
    else if (replace && r == BROWSE_NEW)
    {
        ClearSet();
        RefreshPanel();
        // The preview that held the keyboard may have gone with the set; the toolkit would leave it with no one.
        FocusNoField();
        m_hasSetPath = 0;
    }
    browser->Destroy();
    return r;
}

void MyFrame::OnBrowse(wxCommandEvent& /*event*/)
{
    while (RunBrowser() == BROWSE_REOPEN)
    {
    }
}
