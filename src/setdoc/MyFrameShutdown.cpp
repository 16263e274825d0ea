#include "setdoc/MyFrameShutdown.h"

#include "controls/MessageBox.h"
#include "preview/GLCanvasPlate.h"
#include "setdoc/MyFrame.h"

QuitQuestion g_askReallyQuit = [](wxWindow* parent) {
    // The program's own box: it is as wide as its title needs, which the toolkit's, fitted to this short question,
    // is not.
    MyMessageDialog question(parent, "Really Quit ?", "Tessaro", wxYES_NO);
    return question.ShowModal();
};

void MyFrame::OnExit(wxCommandEvent&)
{
    // Not forced: the close handler's questions decide, and a No or a Cancel keeps the program running.
    Close(false);
}

void MyFrame::OnClose(wxCloseEvent& event)
{
    bool close = true;
    if (m_askOnQuit == 1)
    {
        const bool platesPage = m_currentMap == MAP_PLATES;
        if (platesPage)
            m_plateView->Hide();
        // With unsaved edits, Save / Discard / Cancel stands in for the plain question: one question, not two.
        close = HasUnsavedEdits() ? SettleUnsavedEdits() : g_askReallyQuit(this) == wxID_YES;
        if (platesPage && !close)
            m_plateView->Show();
    }
    // A close that cannot be refused (the session ending) goes ahead whatever the answer.
    if (!close && event.CanVeto())
    {
        event.Veto();
        return;
    }
    if (m_refFloatLoaded == 1)
    {
        m_refFloatImage.reset();
        m_refFloatLoaded = 0;
    }
    if (m_envFloatLoaded == 1)
    {
        m_envFloatImage.reset();
        m_envFloatLoaded = 0;
    }
    Destroy();
}
