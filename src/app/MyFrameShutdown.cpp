/*
 * Exit frees whichever float reflection and environment images are loaded and then forces a close.
 * The close handler destroys the window at once unless m_askOnQuit is 1. Otherwise it asks
 * g_askReallyQuit and vetoes the close, where possible, on any answer but Yes.
 */
#include "app/MyFrameShutdown.h"

#include <wx/msgdlg.h>

#include "preview/GLCanvasPlate.h"
#include "setdoc/MyFrame.h"

QuitQuestion g_askReallyQuit = [](wxWindow* parent) {
    wxMessageDialog question(parent, "Really Quit ?", "Tessaro", wxYES_NO);
    return question.ShowModal();
};

void MyFrame::OnExit(wxCommandEvent&)
{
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
    // Forced: the question that follows cannot keep the program running.
    Close(true);
}

void MyFrame::OnClose(wxCloseEvent& event)
{
    if (m_askOnQuit != 1)
    {
        Destroy();
        return;
    }
    const bool platesPage = m_currentMap == MAP_PLATES;
    // The plate view is hidden while the question is up and shown again after any answer but Yes.
    if (platesPage)
        m_plateView->Hide();
    if (g_askReallyQuit(this) == wxID_YES)
    {
        Destroy();
        return;
    }
    if (event.CanVeto())
        event.Veto();
    else
        Destroy();
    if (platesPage)
        m_plateView->Show();
}
