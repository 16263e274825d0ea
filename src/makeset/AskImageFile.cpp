/*
 * Puts the toolkit's open and save file dialogs and a folder dialog behind replaceable function
 * objects, and asks through them for the panorama file and the collection folder. AskImageFile
 * remembers the chosen file's folder in LoadImageFolder, so the next ask opens there.
 * AskCollectionFolder starts in the default collection only when that folder exists.
 */
#include "makeset/AskImageFile.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include "document/SetFileCreation.h"
#include "controls/MyTxtCanvas.h"
#include "platform/Paths.h"
#include "settings/SettingsFolder.h"

namespace {

// Cancel or close gives an empty string, which callers read as nothing chosen.
wxString ChooseWithDialog(wxWindow* parent, const wxString& title, const wxString& folder, const wxString& wildcard)
{
    wxFileDialog dialog(parent, title, folder, wxEmptyString, wildcard, wxFD_OPEN, wxDefaultPosition,
                        wxDefaultSize, "filedlg");
    if (dialog.ShowModal() != wxID_OK)
        return wxString();
    return dialog.GetPath();
}

wxString ChooseSaveWithDialog(wxWindow* parent, const wxString& title, const wxString& folder,
                              const wxString& wildcard)
{
    // wxFD_OVERWRITE_PROMPT makes the dialog itself ask before an existing file is chosen as the
    // target.
    wxFileDialog dialog(parent, title, folder, wxEmptyString, wildcard, wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
                        wxDefaultPosition, wxDefaultSize, "filedlg");
    if (dialog.ShowModal() != wxID_OK)
        return wxString();
    return dialog.GetPath();
}

}  // namespace

ImageFileChooser g_imageFileChooser = ChooseWithDialog;
ImageFileChooser g_imageSaveChooser = ChooseSaveWithDialog;

wxString AskImageFile(wxWindow* parent)
{
    // "*", not "*.*": on this platform the latter hides names without a dot.
    const wxString path = g_imageFileChooser(parent, kHdrChooserTitle, LoadImageFolder, "all files (*)|*");
    // Only a chosen file moves the folder; a cancel leaves LoadImageFolder as it was.
    if (!path.empty())
        LoadImageFolder = FolderOf(path);
    return path;
}

CollectionFolderChooser g_collectionFolderChooser = [](wxWindow* parent, const wxString& start) {
    return ShowFolderDialog(parent, start, "Choose the collection folder for the new set",
                            "Choose a collection folder");
};

std::optional<wxString> AskCollectionFolder(wxWindow* parent)
{
    const wxString offered = DefaultCollectionFolder();
    // An empty or missing default falls back to the home folder, so the folder dialog never opens
    // on a folder that is not there.
    const wxString start = !offered.empty() && wxFileName::DirExists(offered) ? offered : wxGetHomeDir();
    return g_collectionFolderChooser(parent, start);
}
