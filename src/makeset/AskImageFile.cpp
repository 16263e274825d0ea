#include "makeset/AskImageFile.h"

#include <wx/filedlg.h>

#include "document/SetFileCreation.h"
#include "platform/Paths.h"

namespace {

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
    wxFileDialog dialog(parent, title, folder, wxEmptyString, wildcard, wxFD_SAVE, wxDefaultPosition,
                        wxDefaultSize, "filedlg");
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
    if (!path.empty())
        LoadImageFolder = FolderOf(path);
    return path;
}
