// The browser's info panel: what a press on a set fills in, the picture buttons, the earth map and the viewers.
#include "browser/MyBD.h"

#include <algorithm>

#include <wx/bmpbuttn.h>
#include <wx/stattext.h>

#include "browser/InfoPanelCore.h"
#include "browser/MyBrowseCanvas.h"
#include "controls/ApplyButton.h"
#include "controls/MyFullDiag.h"
#include "controls/WholeText.h"
#include "document/MapImages.h"
#include "imaging/ImageFile.h"
#include "imaging/SharedFloatImage.h"
#include "platform/Paths.h"
#include "skin/DisplayBitmapWx.h"
#include "skin/Skin.h"
#include "skin/SkinFonts.h"
#include "preview/MyGLDiag.h"
#include "imaging/SquareTexture.h"

namespace {

// The info panel's texts end here, short of the dialog's right edge; the icon's place under a one-line name.
constexpr int kInfoRight = 630;
constexpr int kIconTop = 66;

void ShowOrHide(wxWindow* window, bool shown)
{
    window->Show(shown);
    if (shown)
        window->Refresh();
}

}  // namespace

void MyBD::ShowSetInfo(int entry)
{
    const size_t k = static_cast<size_t>(entry);

    imageBitmap = wxBitmap();
    imageView->Hide();

    // Texts from the set file are shown as they stand (no mnemonic, no format), broken at blanks into the lines
    // the panel has room for; what does not fit is cut from the middle and the whole text is the tooltip.
    const wxString name = grid->entryName[k];
    if (name.empty())
    {
        nameText->Hide();
    }
    else
    {
        ShowWholeText(*nameText, name, kInfoRight - nameText->GetPosition().x, 2);
        nameText->Show();
    }
    // A name of two lines pushes the icon down; there is room for it above the author.
    const int iconTop = name.empty() ? kIconTop : std::max(kIconTop, nameText->GetRect().GetBottom() + 4);
    if (iconView->GetPosition().y != iconTop)
        iconView->Move(iconView->GetPosition().x, iconTop);
    const wxString author = grid->entryAuthor[k];
    authorCaption->Show(!author.empty());
    ShowWholeText(*authorText, author, kInfoRight - authorText->GetPosition().x, 2);
    const wxString location = grid->entryLocation[k];
    ShowWholeText(*locationText, location, kInfoRight - locationText->GetPosition().x, 2);
    locationText->Show(!location.empty());
    const wxString comment = grid->entryComment[k];
    commentCaption->Show(!comment.empty());
    ShowWholeText(*commentText, comment, kInfoRight - commentText->GetPosition().x, 3);

    iconButton->m_overlayIcon = 3;
    backgroundButton->m_overlayIcon = OverlayForMapNumber(grid->entryBgMap[k]);
    previewButton->m_overlayIcon = OverlayForMapNumber(grid->entryBgMap[k]);
    environmentButton->m_overlayIcon = OverlayForMapNumber(grid->entryEvMap[k]);
    reflectionButton->m_overlayIcon = OverlayForMapNumber(grid->entryRefMap[k]);

    ShowOrHide(iconButton, grid->entryHasIcon[k] == 1);
    ShowOrHide(previewButton, grid->entryHasPreview[k] == 1);
    ShowOrHide(backgroundButton, grid->entryHasBg[k] == 1);
    ShowOrHide(environmentButton, grid->entryHasEv[k] == 1);
    ShowOrHide(reflectionButton, grid->entryHasRef[k] == 1);
    ShowOrHide(earthButton, grid->entryGeoLat[k] != 0.0 || grid->entryGeoLong[k] != 0.0);
}

wxBitmap MyBD::LoadPreviewBitmap(const wxString& path)
{
    LastImagePath = path;
    // No path: the set names a picture outside its folder, which is not read.
    FreeImagePtr image = path.empty() ? FreeImagePtr() : LoadImageFile(path);
    if (!image)
        return wxBitmap();
    const PixelSize size = FitInto256x128(static_cast<int>(FreeImage_GetWidth(image.get())),
                                          static_cast<int>(FreeImage_GetHeight(image.get())));
    wxBitmap bitmap;
    if (!FreeImageToBitmap(image.get(), bitmap, size.width, size.height))
        return wxBitmap();
    return bitmap;
}

wxBitmap MyBD::MakeEarthMapBitmap(float latitude, float longitude)
{
    const FreeImagePtr map = LoadFloatImage(JoinPath(SkinFolder(), "earthmap.jpg"));
    const DisplayPixels pixels = EarthMapPixels(map.get(), latitude, longitude);
    if (!pixels.IsOk())
        return wxBitmap();
    return wxBitmap(DisplayPixelsToImage(pixels));
}

void MyBD::ShowPicture(const wxString& path)
{
    imageBitmap = LoadPreviewBitmap(path);
    if (imageBitmap.IsOk())
        imageView->SetBitmapLabel(imageBitmap);
    imageView->Show(imageBitmap.IsOk() && imageBitmap.GetWidth() > 0);
    imageView->Refresh();
}

void MyBD::ShowEntryPicture(std::vector<wxString> CollectionModel::*path,
                            std::vector<int> CollectionModel::*present, int shown)
{
    if (chosenEntry < 0 || chosenEntry >= grid->entryCount)
        return;
    const size_t k = static_cast<size_t>(chosenEntry);
    ShowPicture(((*grid).*path)[k]);
    if (shown != 0)
        mapShown = shown;
    // Only a map opens in the viewers.
    const bool viewers = present && ((*grid).*present)[k] == 1;
    viewFlatButton->Show(viewers);
    view3dButton->Show(viewers);
}

void MyBD::OnShowBackground(wxCommandEvent& /*event*/)
{
    ShowEntryPicture(&CollectionModel::entryBgFile, &CollectionModel::entryHasBg, 1);
}

void MyBD::OnShowEnvironment(wxCommandEvent& /*event*/)
{
    ShowEntryPicture(&CollectionModel::entryEvFile, &CollectionModel::entryHasEv, 2);
}

void MyBD::OnShowReflection(wxCommandEvent& /*event*/)
{
    ShowEntryPicture(&CollectionModel::entryRefFile, &CollectionModel::entryHasRef, 3);
}

void MyBD::OnShowPreview(wxCommandEvent& /*event*/)
{
    ShowEntryPicture(&CollectionModel::entryPreviewFile, nullptr, 5);
}

void MyBD::OnShowIcon(wxCommandEvent& /*event*/)
{
    // The icon leaves mapShown as it is.
    ShowEntryPicture(&CollectionModel::entryIconFile, nullptr, 0);
}

void MyBD::OnShowEarthMap(wxCommandEvent& /*event*/)
{
    // Also reachable while no set is chosen (after a collection switch the button may still show).
    if (chosenEntry < 0 || chosenEntry >= grid->entryCount)
        return;
    const size_t k = static_cast<size_t>(chosenEntry);
    imageBitmap = MakeEarthMapBitmap(static_cast<float>(grid->entryGeoLat[k]),
                                     static_cast<float>(grid->entryGeoLong[k]));
    if (imageBitmap.IsOk())
        imageView->SetBitmapLabel(imageBitmap);
    imageView->Show(imageBitmap.IsOk() && imageBitmap.GetWidth() > 0);
    imageView->Refresh();
    mapShown = 4;
    view3dButton->Hide();
    viewFlatButton->Hide();
}

wxString MyBD::ShownMapPath() const
{
    if (chosenEntry < 0 || chosenEntry >= grid->entryCount)
        return wxString();
    const size_t k = static_cast<size_t>(chosenEntry);
    switch (mapShown)
    {
    case 1: return grid->entryBgFile[k];
    case 2: return grid->entryEvFile[k];
    case 3: return grid->entryRefFile[k];
    default: return wxString();
    }
}

wxString MyBD::MapToView()
{
    const wxString path = ShownMapPath();
    if (!path.empty() || chosenEntry < 0 || chosenEntry >= grid->entryCount)
        return path;
    const size_t k = static_cast<size_t>(chosenEntry);
    // The map is named but has no path: its name is empty or leads out of the set's folder.
    const bool named = (mapShown == 1 && grid->entryHasBg[k] == 1) || (mapShown == 2 && grid->entryHasEv[k] == 1) ||
                       (mapShown == 3 && grid->entryHasRef[k] == 1);
    if (named)
        ShowMessage("The set names no picture inside its folder for this map. " + OutsideSetFolderReason());
    return path;
}

void MyBD::OnViewFlat(wxCommandEvent& /*event*/)
{
    const wxString path = MapToView();
    if (path.empty())
        return;
    wxString failure;
    SharedFloatImage = LoadFloatImage(path, &failure);
    if (!SharedFloatImage)
    {
        ShowMessage(failure);
        return;
    }
    MyFullDiag viewer(this, wxID_ANY, "View Flat", wxDefaultPosition, wxSize(500, 500),
                      wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "View Pano");
    // The viewer made its picture when it was built.
    SharedFloatImage.reset();
    viewer.ShowModal();
}

void MyBD::OnView3D(wxCommandEvent& /*event*/)
{
    const wxString path = MapToView();
    if (path.empty())
        return;
    {
        wxString failure;
        const FreeImagePtr loaded = LoadImageFile(path, &failure);
        if (!loaded)
        {
            ShowMessage(failure);
            return;
        }
        SharedFloatImage = FitToPowerOfTwoSquare(loaded.get(), 128, 1024);
    }
    if (!SharedFloatImage)
    {
        ShowMessage("The map \"" + path + "\" was read but could not be reduced to the sphere view's texture.");
        return;
    }
    // The view uploads at its first paint and again at each exposure change, so the slot holds the map for the
    // whole modal run and is emptied afterwards, also when the viewer closed before it painted.
    {
        MyGLDiag viewer(this, wxID_ANY, "View 3D", wxDefaultPosition, wxSize(500, 500), wxDEFAULT_DIALOG_STYLE,
                        "View Pano");
        viewer.ShowModal();
    }
    SharedFloatImage.reset();
}
