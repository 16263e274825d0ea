// Unsaved edits: what counts as one, the title that shows them, and the question asked before they would be lost.
// An edit counts when Save would now write something other than what the set held when it was read or saved last,
// so an edit undone by hand leaves nothing to ask about, and no handler has to remember to flag its change
// (SavedSet.h compares without writing the whole text). The title looks again only after an event that can change
// the set, so an idle editor compares nothing however large its set.

#include "controls/MessageBox.h"
#include "lights/MyLightCanvas.h"
#include "plates/MyPlateCanvas.h"
#include "settings/Settings.h"
#include "setdoc/MyFrame.h"

wxString MyFrame::ShownName() const
{
    return ShownSetName(m_header.name, m_hasSetPath != 0 ? m_setPath : wxString());
}

namespace {

// Events that only show or point at things: they change nothing of the set.
bool CannotChangeTheSet(const wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    return type == wxEVT_IDLE || type == wxEVT_PAINT || type == wxEVT_ERASE_BACKGROUND || type == wxEVT_NC_PAINT ||
           type == wxEVT_UPDATE_UI || type == wxEVT_SET_CURSOR || type == wxEVT_MOTION ||
           type == wxEVT_ENTER_WINDOW || type == wxEVT_LEAVE_WINDOW || type == wxEVT_MOUSEWHEEL ||
           type == wxEVT_SCROLLWIN_TOP || type == wxEVT_SCROLLWIN_BOTTOM || type == wxEVT_SCROLLWIN_LINEUP ||
           type == wxEVT_SCROLLWIN_LINEDOWN || type == wxEVT_SCROLLWIN_PAGEUP ||
           type == wxEVT_SCROLLWIN_PAGEDOWN || type == wxEVT_SCROLLWIN_THUMBTRACK ||
           type == wxEVT_SCROLLWIN_THUMBRELEASE;
}

class EditWatch : public wxEventFilter
{
public:
    explicit EditWatch(bool& mayHaveChanged) : m_mayHaveChanged(mayHaveChanged) { wxEvtHandler::AddFilter(this); }
    ~EditWatch() override { wxEvtHandler::RemoveFilter(this); }
    EditWatch(const EditWatch&) = delete;
    EditWatch& operator=(const EditWatch&) = delete;

    int FilterEvent(wxEvent& event) override
    {
        if (!m_mayHaveChanged && !CannotChangeTheSet(event))
            m_mayHaveChanged = true;
        return Event_Skip;
    }

private:
    bool& m_mayHaveChanged;
};

}  // namespace

std::unique_ptr<wxEventFilter> MyFrame::MakeEditWatch(bool& mayHaveChanged)
{
    return std::make_unique<EditWatch>(mayHaveChanged);
}

bool MyFrame::HasUnsavedEdits()
{
    m_setMayHaveChanged = false;
    m_unsavedShown = m_savedSet.Differs(*this, m_lightCanvas, m_plateCanvas, AppSettings.LasSun);
    return m_unsavedShown;
}

void MyFrame::MarkSetSaved()
{
    m_savedSet.Take(*this, m_lightCanvas, m_plateCanvas, AppSettings.LasSun);
    m_setMayHaveChanged = false;
    m_unsavedShown = false;
    ShowTitle();
}

void MyFrame::UpdateTitle()
{
    HasUnsavedEdits();
    ShowTitle();
}

void MyFrame::ShowTitle()
{
    const wxString title = WindowTitle(m_header.name, m_hasSetPath != 0 ? m_setPath : wxString(), m_unsavedShown);
    if (title != GetTitle())
        SetTitle(title);
}

void MyFrame::OnIdle(wxIdleEvent& event)
{
    if (m_setMayHaveChanged)
        UpdateTitle();
    event.Skip();
}

bool MyFrame::SettleUnsavedEdits()
{
    if (!HasUnsavedEdits())
        return true;
    const wxString name = ShownName();
    const wxString shown = name.empty() ? wxString("The set") : "\"" + name + "\"";
    MyMessageDialog question(this, shown + " has unsaved edits.\nSave them first?", "Tessaro",
                             wxYES_NO | wxCANCEL | wxCANCEL_DEFAULT | wxICON_QUESTION);
    question.SetYesNoCancelLabels("&Save", "&Discard", "&Cancel");
    const int answer = question.ShowModal();
    if (answer == wxID_YES)
        return SaveSet();
    return answer == wxID_NO;
}
