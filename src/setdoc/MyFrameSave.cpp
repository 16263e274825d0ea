#include "setdoc/MyFrameSave.h"

#include <wx/filedlg.h>
#include <wx/filename.h>

#include "controls/MessageBox.h"
#include "settings/Settings.h"
#include "platform/CommitJournal.h"
#include "platform/Paths.h"
#include "setdoc/BusyWork.h"
#include "setdoc/MyFrame.h"

std::optional<wxString> ChooseSaveSetWithDialog(wxWindow* parent, const wxString& folder)
{
    // No overwrite prompt of the toolkit's own: the command asks after the dialog, where tests can answer.
    wxFileDialog dialog(parent, "Save Vexa as...", folder, wxString(), "Vexa files (*.vxl)|*.vxl", wxFD_SAVE);
    if (dialog.ShowModal() != wxID_OK)
        return std::nullopt;
    return dialog.GetPath();
}

SaveSetChooser g_saveSetChooser = ChooseSaveSetWithDialog;

// The program's own box for every question that names a file: a long name breaks across lines, inside the screen.
ReplaceQuestion g_askReplaceSet = [](wxWindow* parent, const wxString& path) {
    const wxString message =
        wxString::Format("\"%s\" already exists.\nDo you want to replace it?", wxFileName(path).GetFullName());
    return ShowMessageBox(parent, message, "Save Vexa as...", wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION) == wxYES;
};

// Yes saves as Save always does, and the new file keeps the read-only mode the user gave the old one (the safe
// writer gives a replacing file its predecessor's permissions): the file stays protected, and the next Save asks
// again.
ReplaceQuestion g_askReplaceReadOnlySet = [](wxWindow* parent, const wxString& path) {
    const wxString message = wxString::Format(
        "\"%s\" is read-only.\nReplace it with the set shown here? It stays read-only.", wxFileName(path).GetFullName());
    MyMessageDialog question(parent, message, "Save Vexa", wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
    question.SetYesNoLabels("&Replace", "&Don't Save");
    return question.ShowModal() == wxID_YES;
};

wxString WithSetExtension(const wxString& path)
{
    const size_t slash = path.find_last_of(g_pathSeparator);
    const wxString name = slash == wxString::npos ? path : path.substr(slash + 1);
    if (name.empty())
        return path;
    // A leading dot makes a hidden file's name, not an extension.
    const size_t dot = name.find_last_of('.');
    if (dot == wxString::npos || dot == 0)
        return path + ".vxl";
    return dot + 1 == name.length() ? path + "vxl" : path;
}

namespace {

// The file the save dialog names, once the user agreed to replace what is there; nothing when cancelled.
std::optional<wxString> ChooseSaveTarget(MyFrame& frame)
{
    std::optional<wxString> chosen = g_saveSetChooser(&frame, CurrentCollectionFolder);
    if (!chosen || chosen->empty())
        return std::nullopt;
    const wxString path = WithSetExtension(*chosen);
    if (wxFileName::Exists(path) && !(IsReadOnlyFile(path) ? g_askReplaceReadOnlySet : g_askReplaceSet)(&frame, path))
        return std::nullopt;
    return path;
}

bool WriteAndReport(MyFrame& frame, const wxString& path)
{
    // A change of several files there that was cut off is made whole (and told) before this one is written.
    frame.FinishCutOffChanges(path);
    WriteResult written;
    {
        const BusyWork busy;
        written = frame.WriteSetFile(path);
    }
    if (!written)
    {
        frame.ShowWriteFailure(written.message);
        return false;
    }
    frame.MarkSetSaved();
    return true;
}

}  // namespace

void MyFrame::FinishCutOffChanges(const wxString& path)
{
    const wxString recovered = RecoverInterruptedCommits(FolderOf(path));
    if (!recovered.empty())
        TellUser(recovered);
}

void MyFrame::ShowWriteFailure(const wxString& message)
{
    if (m_showWriteFailure)
        m_showWriteFailure(message);
    else
        ShowMessageBox(this, message);
}

void MyFrame::TellUser(const wxString& message)
{
    if (m_tellUser)
        m_tellUser(message);
    else
        ShowMessageBox(this, message);
}

ReplaceQuestion g_askOverwriteChangedSet = [](wxWindow* parent, const wxString& path) {
    const wxString message = wxString::Format(
        "\"%s\" was changed on disk after this editor opened or last saved it, perhaps by another program.\n"
        "Overwrite it with the set shown here?",
        wxFileName(path).GetFullName());
    MyMessageDialog question(parent, message, "Save Vexa", wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
    question.SetYesNoLabels("&Overwrite", "&Don't Save");
    return question.ShowModal() == wxID_YES;
};

bool MyFrame::SaveSet()
{
    if (!SettleLocationFields())
        return false;
    if (m_hasSetPath != 0)
    {
        // Finished first, so that a set file it gave its new version counts as changed on disk.
        FinishCutOffChanges(m_setPath);
        if (ChangedOnDisk(m_setPath, m_setFileStamp) && !g_askOverwriteChangedSet(this, m_setPath))
            return false;
        // Made read-only by the user on purpose: not replaced unasked.
        if (IsReadOnlyFile(m_setPath) && !g_askReplaceReadOnlySet(this, m_setPath))
            return false;
        if (!WriteAndReport(*this, m_setPath))
            return false;
        m_setFileStamp = StampOfFile(m_setPath);
        return true;
    }
    // A set without a file of its own asks every time; only Save as gives it one.
    const std::optional<wxString> path = ChooseSaveTarget(*this);
    return path && WriteAndReport(*this, *path);
}

void MyFrame::OnSaveSet(wxCommandEvent&)
{
    SaveSet();
}

void MyFrame::OnSaveSetAs(wxCommandEvent&)
{
    if (!SettleLocationFields())
        return;
    const std::optional<wxString> path = ChooseSaveTarget(*this);
    if (!path || !WriteAndReport(*this, *path))
        return;
    // From now on Save writes the new file, never again the one the set was opened from. The images stay where
    // they are, so the folder they are read from does not change.
    m_setPath = *path;
    m_setFolder = FolderOf(*path);
    m_hasSetPath = 1;
    m_setFileStamp = StampOfFile(*path);
}
