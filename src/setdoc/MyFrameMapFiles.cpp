// The editing panel's file buttons: an image for the icon or the current map, the preview picture, a map's
// object file, the preview picture made from the background, and the set's folder in the file manager. The set
// records a chosen file by its name alone; the pictures come from one decode of the file (MyFrameMapImages).
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "settings/Settings.h"
#include "imaging/ImageFile.h"
#include "platform/Paths.h"
#include "controls/OpenerWait.h"
#include "platform/WebLauncher.h"
#include "setdoc/BusyWork.h"
#include "document/MapImages.h"
#include "imaging/ReprojectionResample.h"
#include "setdoc/MyFrame.h"
#include "setdoc/ShiftRules.h"

namespace {

// "*" and not "*.*": on this platform the latter hides names without a dot.
const char* const kAllFiles = "all files (*)|*";
const char* const kObjectFiles = "Wavefront obj(*.obj)|*.obj";

constexpr int kPreviewWidth = 600;
constexpr int kPreviewHeight = 300;

wxString NameOf(const wxString& path)
{
    return wxFileName(path).GetFullName();
}

}  // namespace

wxString MyFrame::ChooseFileToOpen(const wxString& title, const wxString& folder, const wxString& wildcard)
{
    if (m_chooseFile)
        return m_chooseFile(title, folder, wildcard);
    wxFileDialog dialog(this, title, folder, "", wildcard, wxFD_OPEN, wxDefaultPosition, wxDefaultSize, "filedlg");
    if (dialog.ShowModal() != wxID_OK)
        return wxString();
    return dialog.GetPath();
}

void MyFrame::OnLoadMapImage(wxCommandEvent& /*event*/)
{
    const wxString path = ChooseFileToOpen("Load Image", CurrentCollectionFolder, kAllFiles);
    if (path.empty())
        return;
    const BusyWork busy;
    m_loadedWidth = 0;
    m_loadedHeight = 0;
    MapSlot* map = CurrentMap();
    if (m_currentMap != MAP_ICON && !map)
    {
        RefreshPanel();
        return;
    }
    // An image that does not load changes nothing of the page: the set keeps the map it had, and the user is
    // told which file failed.
    if (!LoadPagePictures(path, m_currentMap).picture)
    {
        RefreshPanel();
        TellUser(ImagesNotLoadedMessage({path}, {m_lastLoadFailure}));
        return;
    }
    if (m_currentMap == MAP_ICON)
    {
        m_header.icoFile = NameOf(path);
        m_header.iconPresent = 1;
        m_header.iconWidth = m_loadedWidth;
        m_header.iconHeight = m_loadedHeight;
    }
    else
    {
        map->file = NameOf(path);
        map->present = 1;
        map->imageWidth = m_loadedWidth;
        map->imageHeight = m_loadedHeight;
        map->stats = m_loadStats;
    }
    RefreshPanel();
}

void MyFrame::OnLoadPreviewImage(wxCommandEvent& /*event*/)
{
    // The button shows on the icon page only; a choice made elsewhere would be dropped, so none is asked for.
    if (m_currentMap != MAP_ICON)
        return;
    const wxString path = ChooseFileToOpen("Load Image", CurrentCollectionFolder, kAllFiles);
    if (path.empty())
        return;
    const BusyWork busy;
    m_loadedWidth = 0;
    m_loadedHeight = 0;
    // As for a map: a picture that does not load leaves the set's preview as it was, and the user is told why.
    if (!LoadMapImage(path, MAP_ICON))
    {
        m_previewImage.Destroy();
        RefreshPanel();
        TellUser(ImagesNotLoadedMessage({path}, {m_lastLoadFailure}));
        return;
    }
    m_header.previewFile = NameOf(path);
    m_previewDisplay = wxBitmap(m_previewImage);
    m_previewImage.Destroy();
    m_header.previewPresent = 1;
    m_iconShowsPreview = 1;
    RefreshPanel();
}

void MyFrame::OnLoadObject(wxCommandEvent& /*event*/)
{
    const wxString path = ChooseFileToOpen("Load Object", m_imageFolder, kObjectFiles);
    if (!path.empty())
        if (MapSlot* map = CurrentMap())
            map->objectFile = NameOf(path);
    RefreshPanel();
}

void MyFrame::OnMakePreview(wxCommandEvent& /*event*/)
{
    if (m_background.file.empty())
    {
        RefreshPanel();
        TellUser("The preview picture was not made: the set has no background picture to make it from.");
        return;
    }
    FreeImagePtr rescaled;
    const wxString name = PreviewNameFor(m_background.file);
    const wxString target = JoinPath(m_imageFolder, name);
    wxString error;
    bool saved = false;
    {
        const BusyWork busy;
        // The background as loaded, while it is still the background's file; otherwise the file as it is now. A
        // background that did not load is read again, so that the user learns why it gives no preview (missing, a
        // name leading out of the folder, not a picture), or gets the preview when it reads now.
        const wxString source = PathInsideFolder(m_imageFolder, m_background.file);
        FIBITMAP* background = m_background.present == 1 && m_backgroundDecode.path == source
                                   ? m_backgroundDecode.image.get()
                                   : nullptr;
        FreeImagePtr loaded;
        if (!background && IsRegularFile(source))
        {
            loaded = LoadImageFile(source, &error);
            background = loaded.get();
        }
        else if (!background)
            error = source.empty() ? OutsideSetFolderReason() : "\"" + source + "\": no such file.";
        rescaled = RescaleLanczos3(background, kPreviewWidth, kPreviewHeight);
        // Written into the set's folder only, whatever folders the background's name runs through.
        if (rescaled)
            saved = SaveImage(rescaled.get(), InSetFolder(m_imageFolder, name), FIF_JPEG, &error);
    }
    if (!rescaled)
    {
        RefreshPanel();
        TellUser("The preview picture was not made: the background \"" + m_background.file +
                 "\" could not be loaded.\n" + error);
        return;
    }
    rescaled.reset();
    if (!saved)
    {
        // The set keeps naming the preview it had: a name without its picture would be saved with the set.
        const wxString message = "The preview picture was not made. " + error;
        ShowWriteFailure(message);
        RefreshPanel();
        return;
    }

    m_header.previewFile = name;
    m_currentMap = MAP_ICON;
    m_loadedWidth = 0;
    m_loadedHeight = 0;
    if (LoadMapImage(target, MAP_ICON))
    {
        m_previewDisplay = wxBitmap(m_previewImage);
        m_previewImage.Destroy();
        RefreshPanel();
        m_header.previewPresent = 1;
        m_iconShowsPreview = 1;
        m_previewText->SetValue(m_header.previewFile);
    }
    else
    {
        m_header.previewPresent = 0;
        m_iconShowsPreview = 0;
        TellUser(ImagesNotLoadedMessage({target}, {m_lastLoadFailure}));
    }
    RefreshPanel();
}

void MyFrame::OnOpenFolder(wxCommandEvent& /*event*/)
{
    if (m_setFolder.empty())
        return;
    if (m_openFolderLauncher)
    {
        m_openFolderLauncher(m_setFolder);
        return;
    }
    const wxString folder = m_setFolder;
    WaitForOpener(
        this, "the folder " + folder, [folder](const OpenerWatch& watch) { StartDesktopOpener(folder, watch); },
        [](const OpenFailure& failure) { return OpenerAnswer{DescribeOpenFailure(failure)}; });
}
