// Opening a set: the File menu's Open entry and the reader that every way of opening a set goes through. The
// lines are read into plain records first (SetFileReader.h); here they reach the light list, the plate list and
// the plate view through their own setters, then the images are loaded, each file decoded once.
#include <wx/bmpbuttn.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <set>

#include "imaging/ImageFile.h"
#include "settings/Settings.h"
#include "controls/ApplySwitchButton.h"
#include "controls/DelayedProgress.h"
#include "controls/PausedWindows.h"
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

// A plate's number as the view's entry keeps it, for those the view draws with.
struct PlateNumberSetter
{
    std::optional<double> ReadPlate::*value;
    void (PlateViewState::*view)(int, double);
};

const PlateNumberSetter kPlateNumberSetters[] = {
    {&ReadPlate::u, &PlateViewState::SetPlateU},         {&ReadPlate::v, &PlateViewState::SetPlateV},
    {&ReadPlate::roll, &PlateViewState::SetPlateRoll},   {&ReadPlate::hfov, &PlateViewState::SetPlateHfov},
    {&ReadPlate::multi, &PlateViewState::SetPlateMulti}, {&ReadPlate::gamma, &PlateViewState::SetPlateGamma},
};

wxBitmap BlackBitmap(int width, int height)
{
    return wxBitmap(wxImage(width, height, true), 24);
}

// What the reading of a set file gives, made away from the window's thread: the file's records and the
// decodes of the images they name, each file once.
struct SetFileRead
{
    SetFileProblem problem = SetFileProblem::None;
    std::exception_ptr error;  // for ReadFailed: the error, told on the window's thread
    // Held by pointer: the result passes through a promise and two returns, and its texts may be megabytes.
    std::unique_ptr<ReadSet> set;
    std::vector<LoadedImage> decoded;
};

SetFileRead ReadSetFileAndImages(const wxString& path, const wxString& imageFolder, const std::atomic<bool>& stop)
{
    SetFileRead read;
    read.set = std::make_unique<ReadSet>();
    read.problem = ReadSetFile(path, *read.set, &stop);
    if (read.problem == SetFileProblem::None && stop)
        read.problem = SetFileProblem::Stopped;
    if (read.problem != SetFileProblem::None)
        return read;
    const ReadSet& set = *read.set;
    const std::pair<bool, const wxString*> named[] = {
        {set.iconNamed, &set.header.icoFile},         {set.previewNamed, &set.header.previewFile},
        {set.backgroundNamed, &set.background.file},  {set.environmentNamed, &set.environment.file},
        {set.reflectionNamed, &set.reflection.file},
    };
    std::vector<wxString> files;
    for (const auto& [isNamed, name] : named)
    {
        const wxString file = isNamed ? PathInsideFolder(imageFolder, *name) : wxString();
        if (!file.empty() && std::find(files.begin(), files.end(), file) == files.end())
            files.push_back(file);
    }
    // Only the background is wanted whole after its pictures are made (Make Preview scales it).
    const wxString background = set.backgroundNamed ? PathInsideFolder(imageFolder, set.background.file) : wxString();
    std::vector<WholeImage> whole;
    for (const wxString& file : files)
        whole.push_back(file == background ? WholeImage::Keep : WholeImage::Drop);
    read.decoded = LoadImageFiles(files, whole);
    return read;
}

// The error, kept as it is: making its text could need the memory that just ran out.
SetFileRead ReadFailure(std::exception_ptr error = std::current_exception())
{
    SetFileRead refused;
    refused.problem = SetFileProblem::ReadFailed;
    refused.error = std::move(error);
    return refused;
}

// The read, with any error told as the file's problem: an exception that left the thread would end the program
// with every unsaved edit, and what was read so far is freed on the way out.
SetFileRead ReadOrTellFailure(const wxString& path, const wxString& imageFolder, const std::atomic<bool>& stop)
{
    try
    {
        return ReadSetFileAndImages(path, imageFolder, stop);
    }
    catch (const std::bad_alloc&)
    {
        SetFileRead refused;
        refused.problem = SetFileProblem::NotEnoughMemory;
        return refused;
    }
    catch (...)
    {
        return ReadFailure();
    }
}

// Reads on a thread of its own while the window's thread keeps a progress window going: one shows when the
// reading lasts, and its Cancel stops the reading where it is and lets the result go unused. Nothing of the
// editor is touched meanwhile.
std::optional<SetFileRead> ReadWhileShowingProgress(const wxString& path, const wxString& imageFolder,
                                                    const TaskProgress& progress)
{
    SetFileRead read;
    const WorkEnd end = RunOffWindowThread(
        [&](WorkWatch& watch) { read = ReadOrTellFailure(path, imageFolder, watch.stop); }, progress);
    if (end.error)
        return ReadFailure(end.error);
    if (end.stopped)
        return std::nullopt;
    return read;
}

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
    // A change of the set's files cut off by a crash or a kill is made whole before anything is read, and told.
    FinishCutOffChanges(path);
    // Taken before the read: a change made while it reads shows at the next Save rather than being missed.
    const FileStamp stamp = StampOfFile(path);
    // Read and checked before anything is cleared: a file that is no set, or a read the user cancelled, leaves
    // the open set as it was.
    std::optional<SetFileRead> read =
        ReadWhileShowingProgress(path, imageFolder, m_openProgress ? m_openProgress(path) : TaskProgress());
    if (!read)
        return false;
    if (read->problem != SetFileProblem::None)
    {
        TellUser(SetFileRefusal(path, read->problem, TextOfError(read->error)));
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

    ApplyReadSet(*read->set);
    // The lists took the texts; with a million lights or plates what is left is still hundreds of megabytes.
    std::vector<ReadLight>().swap(read->set->lights);
    std::vector<ReadPlate>().swap(read->set->plates);
    const ReadSet& set = *read->set;
    m_decodedAhead = std::move(read->decoded);
    std::vector<wxString> notLoaded = LoadSetImages(set);
    AddPlatePhotosNotLoaded(notLoaded);

    m_currentMap = MAP_ICON;
    m_bigPreview->m_shownMap = MAP_ICON;
    // With events: the field handlers store the same values back, as they do for typing.
    ShowFieldText(m_nameText, m_header.name);
    ShowFieldText(m_fileText, m_header.icoFile);
    ShowFieldText(m_commentText, m_header.comment);
    ShowFieldText(m_authorText, m_header.author);
    ShowFieldText(m_locationText, m_header.location);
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
    // The lights sit where the file put them, on the maps as the file shifts them.
    NoteLightsOnMaps();
    FocusFirstField();
    m_setFileStamp = stamp;
    // As read and shown: what the panel's fields stored back is part of the set as opened.
    MarkSetSaved();
    // One message for all of them; the pages keep their names and values, and say so in their information.
    wxString message = OddValuesMessage(path, set.oddValues);
    const wxString replaced = ReplacedLinesMessage(path, set);
    if (!replaced.empty())
        message += (message.empty() ? "" : "\n\n") + replaced;
    if (!notLoaded.empty())
        message += (message.empty() ? "" : "\n\n") + ImagesNotLoadedMessage(notLoaded, m_setLoadFailures);
    if (!message.empty())
        TellUser(message);
    return true;
}

void MyFrame::ApplyReadSet(ReadSet& set)
{
    // The texts are taken, not copied: a comment may be megabytes.
    wxString texts[std::size(kSetHeaderTexts)];
    for (size_t k = 0; k < std::size(kSetHeaderTexts); ++k)
        texts[k].swap(set.header.*kSetHeaderTexts[k].field);
    m_header = set.header;
    for (size_t k = 0; k < std::size(kSetHeaderTexts); ++k)
        (m_header.*kSetHeaderTexts[k].field).swap(texts[k]);
    TakeMap(m_background, set.background);
    TakeMap(m_environment, set.environment);
    TakeMap(m_reflection, set.reflection);

    m_lightCanvas->AddReadLights(set.lights);
    m_sunColour = set.sunColour;
    if (set.sunOn == 1)
    {
        m_sunOn = 1;
        m_sunOnOffSwitch->SetLit(true);
    }

    // The list and the view take all plates at once and tell of them once; the view reads a photograph when it
    // first draws it.
    const int firstEntry = static_cast<int>(m_plateView->glPlateU.size());
    const size_t firstPlate = m_plateCanvas->plateFile.size();
    // The list takes the names out of the records; the view reads them from the list.
    m_plateCanvas->AddReadPlates(set.plates);
    m_plateView->AddDefaultPlates(static_cast<int>(set.plates.size()));
    for (size_t k = 0; k < set.plates.size(); ++k)
    {
        const ReadPlate& plate = set.plates[k];
        const int entry = firstEntry + static_cast<int>(k);
        if (plate.file)
            m_plateView->LoadPlateTexture(entry,
                                          PathInsideFolder(m_imageFolder, m_plateCanvas->plateFile[firstPlate + k]));
        for (const PlateNumberSetter& setter : kPlateNumberSetters)
            if (const std::optional<double>& value = plate.*setter.value)
                (m_plateView->*setter.view)(entry, *value);
        if (plate.width)
            m_plateView->SetPlateWidth(entry, *plate.width);
        if (plate.height)
            m_plateView->SetPlateHeight(entry, *plate.height);
    }
    m_plateView->Refresh(false);
    m_plateCanvas->Refresh();
}

std::vector<wxString> MyFrame::LoadSetImages(const ReadSet& set)
{
    std::vector<wxString> notLoaded;
    m_setLoadFailures.clear();
    // The files were decoded side by side while the set was read; each load below takes its file's decode.
    m_loadedWidth = 0;
    m_loadedHeight = 0;
    m_header.iconPresent = 0;
    if (set.iconNamed && !m_header.icoFile.empty())
    {
        if (LoadPagePictures(PathInsideFolder(m_imageFolder, m_header.icoFile), MAP_ICON).picture)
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
        if (LoadMapImage(PathInsideFolder(m_imageFolder, m_header.previewFile), MAP_ICON))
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
        if (LoadPagePictures(PathInsideFolder(m_imageFolder, map.file), page.kind).picture)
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
    // The view reads the photographs when it first draws them; what its header says is known now, each file once.
    std::set<wxString> looked(notLoaded.begin(), notLoaded.end());
    for (const wxString& file : m_plateCanvas->plateFile)
    {
        if (file.empty() || !looked.insert(file).second)
            continue;
        const wxString path = PathInsideFolder(m_imageFolder, file);
        const wxString problem = path.empty() ? OutsideSetFolderReason() : ImageHeaderProblem(path);
        if (problem.empty())
            continue;
        notLoaded.push_back(file);
        m_setLoadFailures.push_back(problem);
    }
}

void MyFrame::LoadPlateIntoView()
{
    const int plate = m_plateCanvas->m_currentPlate;
    if (!m_plateCanvas->IsPlate(plate))
        return;
    const wxString& file = m_plateCanvas->plateFile[static_cast<size_t>(plate)];
    m_plateView->LoadPlateTexture(plate, PathInsideFolder(m_imageFolder, file));
    m_plateView->Refresh(true);
}

void MyFrame::FocusNoField()
{
    // The toolkit would otherwise give the keyboard to the first field, the name, with its text selected.
    if (m_bigPreview->IsShown())
    {
        m_bigPreview->SetFocus();
        return;
    }
    // A hidden preview must not have it: a window never shown has no X window, and the toolkit swallows every key
    // sent to one (with a critical warning), the menus' shortcuts too, until a click moves the keyboard.
    KeyboardToSurface(*this);
}

void MyFrame::FocusFirstField()
{
    if (!m_nameText->IsShown())
    {
        FocusNoField();
        return;
    }
    m_nameText->SetFocus();
    // The toolkit selects a field's whole text as it takes the keyboard, and once more when the window first shows.
    m_nameText->SetInsertionPointEnd();
    CallAfter([this] {
        if (wxWindow::FindFocus() == m_nameText)
            m_nameText->SetInsertionPointEnd();
    });
}
