// Unsaved edits: what counts as one, the title that shows them, and the question asked before they would be lost.
// An edit counts when Save would now write something other than what the set held when it was read or saved last,
// so an edit undone by hand leaves nothing to ask about, and no handler has to remember to flag its change.
#include <wx/msgdlg.h>

#include "document/SetFileWriter.h"
#include "lights/MyLightCanvas.h"
#include "plates/MyPlateCanvas.h"
#include "settings/Settings.h"
#include "setdoc/MyFrame.h"

std::vector<wxString> MyFrame::CurrentSetLines()
{
    // The writer turns a map's projection 0 into 1 as it writes; a look at the set must not.
    const int projections[] = {m_background.projection, m_environment.projection, m_reflection.projection};
    std::vector<wxString> lines = SetFileLines(*this, m_lightCanvas, m_plateCanvas, AppSettings.LasSun);
    m_background.projection = projections[0];
    m_environment.projection = projections[1];
    m_reflection.projection = projections[2];
    return lines;
}

wxString MyFrame::ShownName() const
{
    return ShownSetName(m_header.name, m_hasSetPath != 0 ? m_setPath : wxString());
}

bool MyFrame::HasUnsavedEdits()
{
    return CurrentSetLines() != m_savedLines;
}

void MyFrame::MarkSetSaved()
{
    m_savedLines = CurrentSetLines();
    UpdateTitle();
}

void MyFrame::UpdateTitle()
{
    const wxString title = WindowTitle(ShownName(), HasUnsavedEdits());
    if (title != GetTitle())
        SetTitle(title);
}

void MyFrame::OnIdle(wxIdleEvent& event)
{
    UpdateTitle();
    event.Skip();
}

bool MyFrame::SettleUnsavedEdits()
{
    if (!HasUnsavedEdits())
        return true;
    const wxString name = ShownName();
    const wxString shown = name.empty() ? wxString("The set") : "\"" + name + "\"";
    wxMessageDialog question(this, shown + " has unsaved edits.\nSave them first?", "Tessaro",
                             wxYES_NO | wxCANCEL | wxCANCEL_DEFAULT | wxICON_QUESTION);
    question.SetYesNoCancelLabels("&Save", "&Discard", "&Cancel");
    const int answer = question.ShowModal();
    if (answer == wxID_YES)
        return SaveSet();
    return answer == wxID_NO;
}
