// The map loaders of the main window and the histogram switch: thin calls on the map-image core, whose results
// land in m_previewImage for the caller to turn into a bitmap.
#include <algorithm>

#include <wx/bmpbuttn.h>

#include "skin/DisplayBitmapWx.h"
#include "skin/Skin.h"
#include "controls/ApplySwitchButton.h"
#include "controls/MyHistoFrame.h"
#include "imaging/ImageFile.h"
#include "document/MapImages.h"
#include "setdoc/MapPages.h"
#include "setdoc/MyFrame.h"

bool MyFrame::LoadIconThumb(const wxString& path, WholeImage whole)
{
    // An earlier decode that no map load took is let go before a new file is read.
    m_iconDecode = LoadedImage();
    m_previewImage = wxImage(kDisplayThumbnailSide, kDisplayThumbnailSide, true);
    LastImagePath = path;
    // No path: the set's name for the file leads out of its folder, and nothing is opened for it.
    if (path.empty())
    {
        m_lastLoadFailure = OutsideSetFolderReason();
        return false;
    }
    LoadedImage loaded = TakeDecode(path, whole);
    m_lastLoadFailure = loaded.decoded.failure;
    if (loaded.decoded.result == DecodeResult::NotRecognised)
        return false;
    if (!loaded.madePictures)
        MakeLoadedPictures(loaded);
    if (loaded.decoded.result == DecodeResult::Decoded)
        m_previewImage = DisplayPixelsToImage(loaded.thumbnail);
    // The map of the same file usually follows at once; it takes this decode instead of reading the file again.
    m_iconDecode = std::move(loaded);
    return true;
}

bool MyFrame::LoadMapImage(const wxString& path, int kind)
{
    LastImagePath = path;
    if (path.empty())
    {
        m_lastLoadFailure = OutsideSetFolderReason();
        return false;
    }
    LoadedImage loaded = m_iconDecode.decoded.path == path ? std::move(m_iconDecode) : TakeDecode(path, WholeFor(kind));
    m_iconDecode = LoadedImage();
    m_lastLoadFailure = loaded.decoded.failure;
    if (loaded.decoded.result != DecodeResult::Decoded)
        return false;

    if (!loaded.madePictures)
        MakeLoadedPictures(loaded);
    if (!loaded.picturesOk)
    {
        m_lastLoadFailure = "\"" + path + "\": no picture could be made of this image.";
        return false;
    }
    MapPictures& pictures = loaded.pictures;
    // Only the background's full-size image is needed past this point: Make Preview scales it.
    if (kind == MAP_BACKGROUND)
        m_backgroundDecode = std::move(loaded.decoded);
    loaded.decoded = DecodedImage();

    m_loadedWidth = pictures.width;
    m_loadedHeight = pictures.height;
    m_loadStats = pictures.stats;
    m_previewImage = DisplayPixelsToImage(pictures.preview);
    switch (kind)
    {
    case MAP_BACKGROUND:
        m_bgFloatImage = std::move(pictures.floatCopy);
        m_bgFloatLoaded = 1;
        ++m_bgFloatVersion;
        break;
    case MAP_ENVIRONMENT:
        m_envFloatImage = std::move(pictures.floatCopy);
        m_envFloatLoaded = 1;
        break;
    case MAP_REFLECTION:
        m_refFloatImage = std::move(pictures.floatCopy);
        m_refFloatLoaded = 1;
        break;
    default:
        break;  // the icon and the preview picture keep no float copy
    }
    return true;
}

WholeImage MyFrame::WholeFor(int kind)
{
    return kind == MAP_BACKGROUND ? WholeImage::Keep : WholeImage::Drop;
}

LoadedImage MyFrame::TakeDecode(const wxString& path, WholeImage whole)
{
    for (LoadedImage& ahead : m_decodedAhead)
        if (ahead.decoded.path == path && !ahead.decoded.path.empty())
        {
            LoadedImage taken = std::move(ahead);
            ahead = LoadedImage();
            return taken;
        }
    return std::move(LoadImageFiles({path}, {whole}).front());
}

void MyFrame::DropDecodesAhead()
{
    std::vector<LoadedImage>().swap(m_decodedAhead);
}

const MapPage kMapPages[4] = {
    {MAP_ICON, nullptr, &ReadSet::iconNamed, &MyFrame::m_iconThumb, &MyFrame::m_iconButton, &MyFrame::m_iconDisplay},
    {MAP_BACKGROUND, &SetDocument::m_background, &ReadSet::backgroundNamed, &MyFrame::m_bgThumb, &MyFrame::m_bgButton,
     &MyFrame::m_backgroundDisplay},
    {MAP_ENVIRONMENT, &SetDocument::m_environment, &ReadSet::environmentNamed, &MyFrame::m_envThumb,
     &MyFrame::m_envButton, &MyFrame::m_environmentDisplay},
    {MAP_REFLECTION, &SetDocument::m_reflection, &ReadSet::reflectionNamed, &MyFrame::m_refThumb,
     &MyFrame::m_refButton, &MyFrame::m_reflectionDisplay},
};

MyFrame::PagePictures MyFrame::LoadPagePictures(const wxString& path, int kind)
{
    PagePictures found;
    if (kind < MAP_ICON || kind > MAP_REFLECTION)
        return found;
    const MapPage& page = kMapPages[kind];
    found.thumbnail = LoadIconThumb(path, WholeFor(kind));
    if (found.thumbnail)
    {
        this->*page.thumb = wxBitmap(m_previewImage);
        (this->*page.button)->SetBitmapLabel(this->*page.thumb);
    }
    m_previewImage.Destroy();
    found.picture = found.thumbnail && LoadMapImage(path, kind);
    if (found.picture)
        this->*page.display = wxBitmap(m_previewImage);
    m_previewImage.Destroy();
    return found;
}

void MyFrame::UpdateFloatPreview(float gamma, float multiplier, int kind)
{
    FIBITMAP* source = kind == MAP_ENVIRONMENT ? m_envFloatImage.get()
                       : kind == MAP_REFLECTION ? m_refFloatImage.get()
                                                : nullptr;
    m_previewImage = DisplayPixelsToImage(RenderFloatPreview(source, gamma, multiplier));
    if (m_histogramShown == 1 && m_histogram)
    {
        m_histogram->Show();
        UpdateHistogram();
    }
}

void MyFrame::OnToggleHistogram(wxCommandEvent& /*event*/)
{
    ShowHistogram(m_histogramShown == 0);
}

void MyFrame::ShowHistogram(bool shown)
{
    if (!m_histogram || !m_histogramSwitch)
        return;
    m_histogramShown = shown ? 1 : 0;
    m_histogramSwitch->m_bitmapNormal = shown ? g_skinBitmaps.histoon : g_skinBitmaps.histooff;
    // The on look is also the pointer-over look: switched off from code, the switch must drop it as well.
    m_histogramSwitch->SetLit(shown);
    if (shown)
    {
        UpdateHistogram();
        m_histogram->Show();
        m_histogram->Refresh();
    }
    else
        m_histogram->Hide();
    m_histogramSwitch->Refresh();
}
