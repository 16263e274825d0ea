// The file dialog set creation opens when it is started without a panorama.
#pragma once

#include <functional>
#include <optional>

#include <wx/string.h>

class wxWindow;

// Shows the chooser (title, start folder, wildcard) and returns the chosen path, or empty when cancelled.
using ImageFileChooser =
    std::function<wxString(wxWindow* parent, const wxString& title, const wxString& folder, const wxString& wildcard)>;
// The toolkit's open dialog; tests replace it.
extern ImageFileChooser g_imageFileChooser;
// The toolkit's save dialog (no overwrite question); tests replace it.
extern ImageFileChooser g_imageSaveChooser;

// The chooser's title says what the file is for.
inline constexpr const char* kHdrChooserTitle = "Choose an HDR panorama";

// kHdrChooserTitle, opening in LoadImageFolder; a chosen file's folder becomes LoadImageFolder. Empty when cancelled
// (the folder stays).
wxString AskImageFile(wxWindow* parent);

// Asks for the collection folder a new set goes into (the user has none yet): the folder chosen, or nothing when
// cancelled. Opens in the offered default collection when it exists, else in the home folder. Tests replace it.
using CollectionFolderChooser = std::function<std::optional<wxString>(wxWindow* parent, const wxString& start)>;
extern CollectionFolderChooser g_collectionFolderChooser;
std::optional<wxString> AskCollectionFolder(wxWindow* parent);
