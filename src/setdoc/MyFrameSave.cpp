#include "setdoc/MyFrameSave.h"

#include <sys/stat.h>

#include <algorithm>

#include <wx/filedlg.h>
#include <wx/filename.h>

#include "controls/MessageBox.h"
#include "document/SetFileLines.h"
#include "document/SetFileWriter.h"
#include "document/SetFolderOperations.h"
#include "lights/MyLightCanvas.h"
#include "plates/MyPlateCanvas.h"
#include "platform/SafeFile.h"
#include "settings/Settings.h"
#include "platform/CommitJournal.h"
#include "platform/Paths.h"
#include "setdoc/BusyWork.h"
#include "setdoc/MyFrame.h"

std::optional<wxString> ChooseSaveSetWithDialog(wxWindow* parent, const wxString& folder, const wxString& name)
{
    // No overwrite prompt of the toolkit's own: the command asks after the dialog, where tests can answer.
    wxFileDialog dialog(parent, "Save Vexa as...", folder, name, "Vexa files (*.vxl)|*.vxl", wxFD_SAVE);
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

namespace {

bool IsLink(const wxString& path)
{
    struct stat own {};
    return ::lstat(path.utf8_str(), &own) == 0 && S_ISLNK(own.st_mode);
}

// The question before a Save As that may surprise: Yes (labelled `yes`) saves, No (the default) does not.
bool AskBeforeSavingAs(wxWindow* parent, const wxString& message, const wxString& yes)
{
    MyMessageDialog question(parent, message, "Save Vexa as...", wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
    question.SetYesNoLabels(yes, "&Don't Save");
    return question.ShowModal() == wxID_YES;
}

// What a replaced read-only file is afterwards: the safe writer gives the new file the old one's mode and makes
// the user its owner.
wxString ReadOnlyAfterSaving(const wxString& replaced)
{
    struct stat info {};
    const bool ownerMayWrite = ::stat(replaced.utf8_str(), &info) == 0 && (info.st_mode & S_IWUSR) != 0;
    return ownerMayWrite ? "The new file will be yours, and not read-only." : "It stays read-only.";
}

}  // namespace

wxString ReadOnlyReplaceMessage(const wxString& path)
{
    // What the write replaces is decided where the write decides it.
    const wxString replaced = WriteTargetOf(WritePlace(path));
    const bool isLink = IsLink(path);
    if (isLink && replaced == path)
        return wxString::Format(
            "\"%s\" is a link to the read-only file \"%s\", outside the set's folder.\n"
            "Replace the link with a file of its own holding the set shown here? \"%s\" stays as it is; the new "
            "file is not read-only.",
            path, ComparablePath(path), ComparablePath(path));
    wxString message = isLink ? wxString::Format("\"%s\" leads to the read-only file \"%s\".\n", path, replaced)
                              : wxString::Format("\"%s\" is read-only.\n", path);
    return message + "Replace it with the set shown here? " + ReadOnlyAfterSaving(replaced);
}

wxString SaveThroughLinkMessage(const wxString& path, const wxString& target)
{
    const wxString link = wxString::Format("\"%s\" is a link to \"%s\".\n", path, target);
    if (!wxFileName::Exists(target, wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW))
        return link + "That file does not exist yet: saving makes it, with the set shown here, and the link leads "
                      "to it.\nSave there?";
    wxString message = link + "Saving replaces that file with the set shown here, and the link stays as it is.";
    if (IsReadOnlyFile(target))
        message += " That file is read-only. " + ReadOnlyAfterSaving(target);
    return message + "\nReplace it?";
}

LinkQuestion g_askSaveThroughLink = [](wxWindow* parent, const wxString& path, const wxString& target) {
    const bool exists = wxFileName::Exists(target, wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW);
    return AskBeforeSavingAs(parent, SaveThroughLinkMessage(path, target), exists ? "&Replace" : "&Save There");
};

wxString BesideOtherSetMessage(const wxString& path, const std::vector<wxString>& others)
{
    const wxString name = path.AfterLast('/');
    std::vector<wxString> all = others;
    all.push_back(name);
    std::sort(all.begin(), all.end());
    const wxString listed = all.front();
    wxString hidden;
    for (const wxString& file : all)
        if (file != listed)
            hidden += (hidden.empty() ? "\"" : ", \"") + BoundedShownText(file) + "\"";
    const wxString kind = "." + name.AfterLast('.').Lower();
    wxString message = wxString::Format("The folder \"%s\" already holds %s \"%s\"%s.\n", FolderOf(path),
                                        others.size() == 1 ? "the set description" : "the set descriptions",
                                        BoundedShownText(others.front()),
                                        others.size() == 1 ? wxString()
                                                           : wxString::Format(" and %zu more", others.size() - 1));
    message += wxString::Format("The browser lists one \"%s\" set a folder, the first by name or the one open in "
                                "the editor: with \"%s\" saved there, it lists \"%s\", and %s only while open "
                                "in the editor.",
                                kind, BoundedShownText(name), BoundedShownText(listed), hidden);
    return message +
           "\n\nDuplicate, in the browser, copies a whole set with its pictures into a folder of its own.\n"
           "Save \"" + BoundedShownText(name) + "\" there all the same?";
}

SetFilesQuestion g_askSaveBesideOtherSet = [](wxWindow* parent, const wxString& path,
                                              const std::vector<wxString>& others) {
    return AskBeforeSavingAs(parent, BesideOtherSetMessage(path, others), "&Save There");
};

// Yes saves as Save always does; what stays read-only afterwards, the question says.
ReplaceQuestion g_askReplaceReadOnlySet = [](wxWindow* parent, const wxString& path) {
    const wxString message = ReadOnlyReplaceMessage(path);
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

std::vector<wxString> PicturesLeftBehind(const std::vector<wxString>& named, const wxString& imageFolder,
                                         const wxString& newFolder)
{
    std::vector<wxString> left;
    if (imageFolder.empty())
        return left;
    for (const wxString& name : named)
    {
        const wxString now = PathInsideFolder(imageFolder, name);
        const wxString then = PathInsideFolder(newFolder, name);
        if (!now.empty() && IsRegularFile(now) && (then.empty() || !IsRegularFile(then)))
            left.push_back(name);
    }
    return left;
}

wxString AwayFromPicturesMessage(const wxString& path, const std::vector<wxString>& left)
{
    constexpr size_t kNamed = 10;
    wxString message = wxString::Format(
        "\"%s\" would not lie beside the set's pictures: opened from there, the set would show none of these:",
        path);
    for (size_t k = 0; k < left.size() && k < kNamed; ++k)
        message += "\n" + BoundedShownText(left[k]);
    if (left.size() > kNamed)
        message += wxString::Format("\n... and %zu more.", left.size() - kNamed);
    return message +
           "\n\nDuplicate, in the browser, copies a whole set with its pictures.\n"
           "Save only the description there?";
}

SetFilesQuestion g_askSaveAwayFromPictures = [](wxWindow* parent, const wxString& path,
                                               const std::vector<wxString>& left) {
    return AskBeforeSavingAs(parent, AwayFromPicturesMessage(path, left), "&Save There");
};

namespace {

// Whether the user agrees to give the set the file `target`, chosen as `path` (a link leading there, or the same):
// asked before leaving the pictures, beside another description, through a link or over a file. The questions
// and the check of the pictures judge the file the write gives the set, wherever a link leads.
bool AgreedToSaveAs(MyFrame& frame, const wxString& path, const wxString& target, FileStamp& seen)
{
    const wxString folder = FolderOf(target);
    const std::vector<wxString> left = PicturesLeftBehind(
        NamedSetFiles(ClassifySetFileLines(SetFileLines(frame, frame.m_lightCanvas, frame.m_plateCanvas,
                                                        AppSettings.LasSun))),
        frame.m_imageFolder, folder);
    if (!left.empty() && !g_askSaveAwayFromPictures(&frame, target, left))
        return false;
    // Finished first, as Save does, so that the questions below see the files as the change left them.
    frame.FinishCutOffChanges(target);
    // What the questions below are about: a file that differs from it when the write goes is asked about again.
    seen = StampOfFile(target);
    const bool exists = wxFileName::Exists(target);
    if (!exists)
    {
        // A second description in a folder is one the browser does not show, once the set is closed.
        const std::vector<wxString> others = SetFilesOfKind(folder, target.AfterLast('/'));
        if (!others.empty() && !g_askSaveBesideOtherSet(&frame, target, others))
            return false;
    }
    if (IsLink(path))
        return g_askSaveThroughLink(&frame, path, target);
    return !exists || (IsReadOnlyFile(path) ? g_askReplaceReadOnlySet : g_askReplaceSet)(&frame, path);
}

// The file the set is saved as, once the user agreed to save there and to replace what is there: the one chosen
// in the save dialog, or the file a link chosen leads to; nothing when cancelled. The dialog starts at the set's
// own file: a description saved away from its pictures shows none. `seen`: that file as the user agreed to it.
std::optional<wxString> ChooseSaveTarget(MyFrame& frame, FileStamp& seen)
{
    const bool ownFile = frame.m_hasSetPath != 0 && !frame.m_setPath.empty();
    const wxString folder = ownFile                        ? FolderOf(frame.m_setPath)
                            : wxDirExists(frame.m_imageFolder) ? frame.m_imageFolder
                                                           : CurrentCollectionFolder;
    std::optional<wxString> chosen =
        g_saveSetChooser(&frame, folder, ownFile ? frame.m_setPath.AfterLast('/') : wxString());
    if (!chosen || chosen->empty())
        return std::nullopt;
    const wxString path = WithSetExtension(*chosen);
    // Save writes this file again afterwards, so that Save As and Save never write two different files.
    // A link's target is written as the link holds it ("../other/x.vxl"): told and kept tidied.
    const wxString followed = WriteTargetOf(ChosenByUser(path));
    const wxString target = followed == path ? path : ComparablePath(followed);
    if (!AgreedToSaveAs(frame, path, target, seen))
        return std::nullopt;
    return target;
}

// Writes the set to `place`, whose file `path` the user agreed to replace as it was when `seen`. The write waits
// while another writer holds the folder and then looks again: a file that writer replaced meanwhile (a Replace of
// the same set) is asked about with `ask`, as any other change on disk, and nothing is written over it unasked.
bool WriteAndReport(MyFrame& frame, const WritePlace& place, const wxString& path, FileStamp seen,
                    const ReplaceQuestion& ask)
{
    WriteResult written;
    for (;;)
    {
        {
            const BusyWork busy;
            written = frame.WriteSetFile(place, [&path, &seen] { return !ChangedOnDisk(path, seen); });
        }
        if (!written.changedMeanwhile)
            break;
        if (!ask(&frame, path))
            return false;
        seen = StampOfFile(path);
    }
    if (!written)
    {
        frame.ShowWriteFailure(written.message);
        return false;
    }
    frame.MarkSetSaved();
    // A field still being typed in shows what was written, as it would once left.
    for (const int id : DateTimeFieldIds())
        frame.ShowStoredDateTime(id);
    return true;
}

}  // namespace

void MyFrame::FinishCutOffChanges(const wxString& path)
{
    const wxString recovered = RecoverInterruptedCommits(FolderOf(path));
    if (recovered.empty())
        return;
    // Nothing failed now: the change was made whole (or put back), which the box says without the error's sign.
    if (m_tellUser)
        m_tellUser(recovered);
    else
        ShowMessageBox(this, recovered, "Tessaro", wxOK | wxICON_WARNING);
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
        FileStamp agreed = m_setFileStamp;
        if (ChangedOnDisk(m_setPath, m_setFileStamp))
        {
            if (!g_askOverwriteChangedSet(this, m_setPath))
                return false;
            agreed = StampOfFile(m_setPath);
        }
        // Made read-only by the user on purpose: not replaced unasked.
        if (IsReadOnlyFile(m_setPath) && !g_askReplaceReadOnlySet(this, m_setPath))
            return false;
        if (!WriteAndReport(*this, m_setPath, m_setPath, agreed, g_askOverwriteChangedSet))
            return false;
        m_setFileStamp = StampOfFile(m_setPath);
        return true;
    }
    // A set without a file of its own asks every time; only Save as gives it one.
    FileStamp seen;
    const std::optional<wxString> path = ChooseSaveTarget(*this, seen);
    return path && WriteAndReport(*this, ChosenByUser(*path), *path, seen, g_askReplaceSet);
}

void MyFrame::OnSaveSet(wxCommandEvent&)
{
    SaveSet();
}

void MyFrame::OnSaveSetAs(wxCommandEvent&)
{
    if (!SettleLocationFields())
        return;
    FileStamp seen;
    const std::optional<wxString> path = ChooseSaveTarget(*this, seen);
    if (!path || !WriteAndReport(*this, ChosenByUser(*path), *path, seen, g_askReplaceSet))
        return;
    // From now on Save writes the new file, never again the one the set was opened from; a link chosen is
    // followed to the file it led to, which Save then writes too. The images stay where they are, so the folder
    // they are read from does not change.
    m_setPath = *path;
    m_setFolder = FolderOf(*path);
    m_hasSetPath = 1;
    m_setFileStamp = StampOfFile(*path);
    ShowTitle();
}
