// Opening a set: the File menu's Open entry and the reader that every way of opening a set goes through. The
// lines are read into plain records first (SetFileReader.h); here they reach the light list, the plate list and
// the plate view through their own setters, then the images are loaded, each file decoded once.
#include <wx/bmpbuttn.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "imaging/ImageFile.h"
#include "settings/Settings.h"
#include "controls/ApplySwitchButton.h"
#include "controls/MyPopup.h"
#include "lights/MyBigFrame.h"
#include "lights/MyLightCanvas.h"
#include "platform/Paths.h"
#include "plates/MyPlateCanvas.h"
#include "preview/GLCanvasPlate.h"
#include "setdoc/BusyWork.h"
#include "setdoc/MapPages.h"
#include "setdoc/MyFrame.h"
#include "document/SetFileReader.h"
#include "setdoc/PanelRefreshRules.h"

namespace {

// A plate's number as the list keeps it and, where the view draws with it, as the view's entry keeps it.
struct PlateNumberSetter
{
    std::optional<double> ReadPlate::*value;
    void (PlateList::*list)(double);
    void (PlateViewState::*view)(int, double);  // null: the view does not use it
};

const PlateNumberSetter kPlateNumberSetters[] = {
    {&ReadPlate::u, &PlateList::SetU, &PlateViewState::SetPlateU},
    {&ReadPlate::v, &PlateList::SetV, &PlateViewState::SetPlateV},
    {&ReadPlate::roll, &PlateList::SetRoll, &PlateViewState::SetPlateRoll},
    {&ReadPlate::hfov, &PlateList::SetHfov, &PlateViewState::SetPlateHfov},
    {&ReadPlate::realHfov, &PlateList::SetRealHfov, nullptr},
    {&ReadPlate::multi, &PlateList::SetMulti, &PlateViewState::SetPlateMulti},
    {&ReadPlate::gamma, &PlateList::SetGamma, &PlateViewState::SetPlateGamma},
    {&ReadPlate::distance, &PlateList::SetDistance, nullptr},
};

wxBitmap BlackBitmap(int width, int height)
{
    return wxBitmap(wxImage(width, height, true), 24);
}

// While a set's plates are added, each plate file and thumbnail file is decoded once however many plates name it.
class PlateDecodeCaches
{
public:
    PlateDecodeCaches(MyPlateCanvas& list, GLCanvasPlate& view) : m_list(list), m_view(view)
    {
        m_list.m_thumbCache.Open();
        m_view.m_texelCache.Open();
    }
    ~PlateDecodeCaches()
    {
        m_list.m_thumbCache.Close();
        m_view.m_texelCache.Close();
    }
    PlateDecodeCaches(const PlateDecodeCaches&) = delete;
    PlateDecodeCaches& operator=(const PlateDecodeCaches&) = delete;

private:
    MyPlateCanvas& m_list;
    GLCanvasPlate& m_view;
};

// A map's fields as read, with the statistics of its last loaded image kept until an image replaces them.
void TakeMap(MapSlot& target, const MapSlot& read)
{
    const MapStatistics kept = target.stats;
    target = read;
    target.stats = kept;
}

}  // namespace

void MyFrame::OnOpenSet(wxCommandEvent& /*event*/)
{
    if (!SettleUnsavedEdits())
        return;
    const wxString path = ChooseFileToOpen("Load Vexa", CurrentCollectionFolder, "Vexa files (*.vxl)|*.vxl;*.vxk");
    if (path.empty())
        return;
    // The set's own folder, not the one the dialog was showing: a path typed into the dialog may lead elsewhere.
    const wxString folder = FolderOf(path);
    // A refused file leaves the open set, and the file Save writes it to, as they were.
    if (!ReadSetFile(path, folder))
        return;
    m_hasSetPath = 1;
    m_setPath = path;
    m_setFolder = folder;
    m_plateCanvas->m_imageFolder = folder;
}

bool MyFrame::ReadSetFile(const wxString& path, const wxString& imageFolder)
{
    const BusyWork busy;
    // Read and checked before anything is cleared: a file that is no set leaves the open set as it was.
    std::vector<SetFileLine> lines;
    // Taken before the read: a change made while it reads shows at the next Save rather than being missed.
    const FileStamp stamp = StampOfFile(path);
    const SetFileProblem problem = OpenSetFileLines(path, lines);
    if (problem != SetFileProblem::None)
    {
        TellUser(SetFileRefusal(path, problem));
        return false;
    }

    m_currentMap = MAP_ICON;
    m_bigPreview->m_shownMap = MAP_ICON;
    m_sunColour = ColourTriple{};
    m_bigPreviewBitmap = BlackBitmap(500, 250);
    m_sunSwatch = BlackBitmap(15, 15);
    // Also unlatches the sun switch and puts blank thumbnails on the page buttons; a page whose thumbnail loads
    // gets its own below.
    ClearSet();

    m_imageFolder = imageFolder;
    m_plateCanvas->m_imageFolder = imageFolder;
    // The text is the folder as it stands: no mnemonics.
    m_collectionPopup->SetLabelText(imageFolder);
    m_collectionPopup->m_label->SetLabelText(imageFolder);

    const ReadSet set = ReadSetLines(lines);
    {
        const PlateDecodeCaches caches(*m_plateCanvas, *m_plateView);
        ApplyReadSet(set);
    }
    std::vector<wxString> notLoaded = LoadSetImages(set);
    AddPlatePhotosNotLoaded(notLoaded);

    m_currentMap = MAP_ICON;
    m_bigPreview->m_shownMap = MAP_ICON;
    // With events: the field handlers store the same values back, as they do for typing.
    m_nameText->SetValue(m_header.name);
    m_fileText->SetValue(m_header.icoFile);
    m_commentText->SetValue(m_header.comment);
    m_authorText->SetValue(m_header.author);
    m_locationText->SetValue(m_header.location);
    // The tone maps show with their own gamma and multiplier from the start.
    if (m_envFloatLoaded == 1)
    {
        UpdateFloatPreview(m_environment.gamma, m_environment.multiply, MAP_ENVIRONMENT);
        m_environmentDisplay = wxBitmap(m_previewImage);
        m_previewImage.Destroy();
    }
    if (m_refFloatLoaded == 1)
    {
        UpdateFloatPreview(m_reflection.gamma, m_reflection.multiply, MAP_REFLECTION);
        m_reflectionDisplay = wxBitmap(m_previewImage);
        m_previewImage.Destroy();
    }
    m_hasSetPath = 1;
    RefreshPanel();
    FocusNoField();
    m_setFileStamp = stamp;
    // As read and shown: what the panel's fields stored back is part of the set as opened.
    MarkSetSaved();
    // One message for all of them; the pages keep their names and values, and say so in their information.
    if (!notLoaded.empty())
        TellUser(ImagesNotLoadedMessage(notLoaded, m_setLoadFailures));
    return true;
}

void MyFrame::ApplyReadSet(const ReadSet& set)
{
    m_header = set.header;
    TakeMap(m_background, set.background);
    TakeMap(m_environment, set.environment);
    TakeMap(m_reflection, set.reflection);

    for (const ReadLight& light : set.lights)
    {
        m_lightCanvas->AddLight(light.sectionName, 0, 0, 0, 0.0, 0.0, 0.0, wxString());
        if (light.name)
            m_lightCanvas->SetLightName(*light.name);
        if (light.colour)
            m_lightCanvas->SetColor(light.colour->red, light.colour->green, light.colour->blue);
        if (light.multi)
            m_lightCanvas->SetMulti(*light.multi);
        if (light.u)
            m_lightCanvas->SetU(*light.u);
        if (light.v)
            m_lightCanvas->SetV(*light.v);
        if (light.comment)
            m_lightCanvas->SetLightComment(*light.comment);
    }
    m_sunColour = set.sunColour;
    if (set.sunOn == 1)
    {
        m_sunOn = 1;
        m_sunOnOffSwitch->SetLit(true);
    }

    for (const ReadPlate& plate : set.plates)
    {
        m_plateCanvas->AddPlate(wxString(), wxString(), wxString(), 0.0, 0.0, 0.0, 0.0, 0.0, wxString());
        m_plateView->AddDefaultPlate();
        const int entry = m_plateCanvas->m_currentPlate;
        if (plate.file)
        {
            m_plateCanvas->SetPlateFile(*plate.file);
            LoadPlateIntoView();
        }
        if (plate.thumb)
            m_plateCanvas->LoadPlateThumb(*plate.thumb);
        if (plate.preview)
            m_plateCanvas->SetPlatePreview(*plate.preview);
        for (const PlateNumberSetter& setter : kPlateNumberSetters)
            if (const std::optional<double>& value = plate.*setter.value)
            {
                (m_plateCanvas->*setter.list)(*value);
                if (setter.view)
                    (m_plateView->*setter.view)(entry, *value);
            }
        if (plate.width)
        {
            m_plateCanvas->SetWidth(*plate.width);
            m_plateView->SetPlateWidth(entry, *plate.width);
        }
        if (plate.height)
        {
            m_plateCanvas->SetHeight(*plate.height);
            m_plateView->SetPlateHeight(entry, *plate.height);
        }
        if (plate.comment)
            m_plateCanvas->SetPlateComment(*plate.comment);
    }
    m_plateCanvas->Refresh();
}

std::vector<wxString> MyFrame::LoadSetImages(const ReadSet& set)
{
    std::vector<wxString> notLoaded;
    m_setLoadFailures.clear();
    // The set's image files are decoded side by side; each load below takes its file's decode.
    std::vector<wxString> files;
    if (set.iconNamed && !m_header.icoFile.empty())
        files.push_back(JoinPath(m_imageFolder, m_header.icoFile));
    if (set.previewNamed && !m_header.previewFile.empty())
        files.push_back(JoinPath(m_imageFolder, m_header.previewFile));
    for (const MapPage& page : kMapPages)
        if (page.slot && (set.*page.named) && !(this->*page.slot).file.empty())
            files.push_back(JoinPath(m_imageFolder, (this->*page.slot).file));
    DecodeAhead(files);

    m_loadedWidth = 0;
    m_loadedHeight = 0;
    m_header.iconPresent = 0;
    if (set.iconNamed && !m_header.icoFile.empty())
    {
        if (LoadPagePictures(JoinPath(m_imageFolder, m_header.icoFile), MAP_ICON).picture)
        {
            m_header.iconWidth = m_loadedWidth;
            m_header.iconHeight = m_loadedHeight;
            m_header.iconPresent = 1;
        }
        else
        {
            notLoaded.push_back(m_header.icoFile);
            m_setLoadFailures.push_back(m_lastLoadFailure);
        }
    }

    m_loadedWidth = 0;
    m_loadedHeight = 0;
    m_header.previewPresent = 0;
    if (set.previewNamed && !m_header.previewFile.empty())
    {
        if (LoadMapImage(JoinPath(m_imageFolder, m_header.previewFile), MAP_ICON))
        {
            m_previewDisplay = wxBitmap(m_previewImage);
            m_header.previewPresent = 1;
        }
        else
        {
            notLoaded.push_back(m_header.previewFile);
            m_setLoadFailures.push_back(m_lastLoadFailure);
        }
        m_previewImage.Destroy();
    }

    for (const MapPage& page : kMapPages)
    {
        if (!page.slot)
            continue;  // the icon was loaded above, from its header field
        MapSlot& map = this->*page.slot;
        m_loadedWidth = 0;
        m_loadedHeight = 0;
        map.present = 0;
        if (!(set.*page.named) || map.file.empty())
            continue;
        if (LoadPagePictures(JoinPath(m_imageFolder, map.file), page.kind).picture)
        {
            map.stats = m_loadStats;
            map.present = 1;
        }
        else
        {
            notLoaded.push_back(map.file);
            m_setLoadFailures.push_back(m_lastLoadFailure);
        }
        map.imageWidth = m_loadedWidth;
        map.imageHeight = m_loadedHeight;
    }
    DropDecodesAhead();
    return notLoaded;
}

void MyFrame::AddPlatePhotosNotLoaded(std::vector<wxString>& notLoaded)
{
    const size_t count = std::min(m_plateCanvas->plateFile.size(), m_plateView->glPlateTextured.size());
    for (size_t i = 0; i < count; ++i)
    {
        const wxString& file = m_plateCanvas->plateFile[i];
        if (file.empty() || m_plateView->glPlateTextured[i] == 1 ||
            std::find(notLoaded.begin(), notLoaded.end(), file) != notLoaded.end())
            continue;
        notLoaded.push_back(file);
        // The view keeps no reason; only a photo that failed is read again to find it.
        wxString failure;
        LoadImageFile(JoinPath(m_imageFolder, file), &failure);
        m_setLoadFailures.push_back(failure);
    }
}

void MyFrame::LoadPlateIntoView()
{
    const int plate = m_plateCanvas->m_currentPlate;
    if (!m_plateCanvas->IsPlate(plate))
        return;
    const wxString& file = m_plateCanvas->plateFile[static_cast<size_t>(plate)];
    m_plateView->LoadPlateTexture(plate, JoinPath(m_imageFolder, file));
    m_plateView->Refresh(true);
}

void MyFrame::FocusNoField()
{
    // The toolkit would otherwise give the keyboard to the first field, the name, with its text selected.
    m_bigPreview->SetFocus();
}
