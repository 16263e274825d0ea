// The main window's side of the background plates: the plate list and the plate view each keep a copy of the
// plates' placement, and these commands keep the two in step; the Apply commands match the brightness of the
// selected plate and the maps; Import Plate fills the selected plate from a photograph.
#include <cmath>
#include <optional>

#include <wx/filename.h>
#include <wx/utils.h>

#include "imaging/ImageFile.h"
#include "platform/Paths.h"
#include "plates/MyPlateCanvas.h"
#include "plates/MyPlateImportDialog.h"
#include "plates/PlateImportRules.h"
#include "plates/PlateMeasureMath.h"
#include "skin/PlateThumbnail.h"
#include "preview/GLCanvasPlate.h"
#include "setdoc/MyFrame.h"

namespace {

// "*" and not "*.*": on this platform the latter hides names without a dot.
const char* const kAllFiles = "all files (*)|*";

// An image named in the set, for measuring. None when the file is not there, is of no type the library knows
// (`known` false) or does not decode.
FreeImagePtr LoadForMeasuring(const wxString& path, bool& known)
{
    known = IsRegularFile(path) && DetectImageFileType(path) != FIF_UNKNOWN;
    return known ? LoadImageFile(path) : FreeImagePtr();
}

// The brightness of the plate's footprint on the reflection map, the map's pixels times `scale`. None when the
// map's file is missing or of no known type; a map that does not decode measures 1.
std::optional<float> ReflectionFootprint(const MapSlot& reflection, const wxString& folder, const PlateList& plates,
                                         int plate, float scale)
{
    bool known = false;
    FreeImagePtr map = LoadForMeasuring(PathInsideFolder(folder, reflection.file), known);
    if (!known)
        return std::nullopt;
    const auto k = static_cast<size_t>(plate);
    return MeasurePlateFootprint(map.get(), reflection.gamma, scale, static_cast<float>(plates.plateRoll[k]),
                                 plates.plateU[k], plates.plateV[k], plates.plateHfov[k], plates.plateAspect[k]);
}

// The plate's own mean brightness with its pixels times `factor`; none when its file does not load.
std::optional<float> PlateBrightness(const wxString& folder, const PlateList& plates, int plate, double factor)
{
    const auto k = static_cast<size_t>(plate);
    bool known = false;
    FreeImagePtr image = LoadForMeasuring(PathInsideFolder(folder, plates.plateFile[k]), known);
    return PlateMean(image.get(), factor, plates.plateGamma[k]);
}

}  // namespace

void MyFrame::OnPlatesChanged(wxCommandEvent& /*event*/)
{
    const PlateList& plates = *m_plateCanvas;
    for (int i = 0; i < plates.m_plateCount; ++i)
    {
        const auto k = static_cast<size_t>(i);
        // The view skips a plate it has no entry for yet.
        m_plateView->SetPlate(i, plates.plateU[k], plates.plateV[k], plates.plateRoll[k], plates.plateHfov[k],
                              plates.plateMulti[k], plates.plateGamma[k],
                              PlateViewAspect(plates.plateWidth[k], plates.plateHeight[k]));
    }
    // A name typed into the list's own editor arrives here at every keystroke. The panel's refresh would hide
    // that editor under the user's hands, and the keys after the first with it; it shows nothing a name changes.
    const wxWindow* focus = wxWindow::FindFocus();
    if (focus && focus->GetParent() == m_plateCanvas)
        return;
    RefreshPanel();
}

void MyFrame::OnPlateViewChanged(wxCommandEvent& /*event*/)
{
    const int k = m_plateView->m_activePlate;
    if (m_plateCanvas->IsPlate(k) && m_plateView->IsEntry(k))
    {
        const auto i = static_cast<size_t>(k);
        // The real field of view is the camera's and stays.
        m_plateCanvas->plateU[i] = m_plateView->glPlateU[i];
        m_plateCanvas->plateV[i] = m_plateView->glPlateV[i];
        m_plateCanvas->plateRoll[i] = m_plateView->glPlateRoll[i];
        m_plateCanvas->plateHfov[i] = m_plateView->glPlateHfov[i];
    }
    RefreshPanel();
}

void MyFrame::OnPlateAdded(wxCommandEvent& /*event*/)
{
    m_plateView->AddDefaultPlate();
    RefreshPanel();
}

void MyFrame::OnPlateApplyToMaps(wxCommandEvent& /*event*/)
{
    const int k = m_plateCanvas->m_selectedPlate;
    if (!m_plateCanvas->IsPlate(k))
        return;
    // Everything is measured before anything changes: a file that does not load, or a black map or plate,
    // leaves the maps as they were.
    const std::optional<float> footprint = ReflectionFootprint(m_reflection, m_setFolder, *m_plateCanvas, k, 1.0f);
    if (!footprint)
        return;
    const std::optional<float> plate =
        PlateBrightness(m_setFolder, *m_plateCanvas, k, m_plateCanvas->plateMulti[static_cast<size_t>(k)]);
    if (!plate)
        return;
    const std::optional<float> ratio = BrightnessRatio(*plate, *footprint);
    if (!ratio)
        return;
    m_environment.gamma = m_reflection.gamma;
    m_reflection.multiply = *ratio;
    m_environment.multiply = *ratio;
    RefreshPanel();
}

void MyFrame::OnPlateApplyToPlate(wxCommandEvent& /*event*/)
{
    const int k = m_plateCanvas->m_selectedPlate;
    if (!m_plateCanvas->IsPlate(k))
        return;
    const std::optional<float> footprint =
        ReflectionFootprint(m_reflection, m_setFolder, *m_plateCanvas, k, m_reflection.multiply);
    if (!footprint)
        return;
    const std::optional<float> plate = PlateBrightness(m_setFolder, *m_plateCanvas, k, 1.0);
    if (!plate)
        return;
    const std::optional<float> ratio = BrightnessRatio(*footprint, *plate);
    if (!ratio)
        return;
    // The view takes the new multiplier with the next list change.
    m_plateCanvas->plateMulti[static_cast<size_t>(k)] = *ratio;
    RefreshPanel();
}

void MyFrame::OnImportPlate(wxCommandEvent& /*event*/)
{
    const int k = m_plateCanvas->m_selectedPlate;
    if (!m_plateCanvas->IsPlate(k))
        return;
    if (m_setFolder.empty())
    {
        ShowWriteFailure("A plate is imported into the set's folder, and this set has none yet. Save the set "
                         "first, then import the plate.");
        return;
    }

    const bool viewShown = m_plateView->IsShown();
    m_plateView->Hide();
    const wxString path = ChooseFileToOpen("Load Plate", m_plateFolder.empty() ? m_imageFolder : m_plateFolder,
                                           kAllFiles);
    bool accepted = false;
    if (!path.empty())
    {
        // The next import starts where this photograph came from; set images still resolve in the image folder.
        m_plateFolder = FolderOf(path);
        auto* dialog = new MyPlateImportDialog(this, wxID_ANY, "Import Plate", wxDefaultPosition, wxSize(520, 600),
                                               wxDEFAULT_DIALOG_STYLE, "Import Plate");
        dialog->m_setFolder = m_setFolder;
        dialog->m_platePath = path;
        {
            wxBusyCursor busy;
            dialog->ChoosePlateFile();
        }
        // A photograph that did not load has nothing to show: the reason instead of an empty dialog.
        if (dialog->m_loadResult == 1)
            dialog->ShowModal();
        else
            TellUser(dialog->m_loadFailure.empty()
                                 ? wxString::Format("Could not load \"%s\".", path)
                                 : dialog->m_loadFailure);
        if (!dialog->m_writeFailures.empty())
            ShowWriteFailure(dialog->m_writeFailures);

        // A plate of one pixel's width or height did not load; the list may have changed meanwhile.
        accepted = dialog->m_done == 1 && dialog->m_imageWidth > 1 && dialog->m_imageHeight > 1 &&
                   m_plateCanvas->IsPlate(k);
        if (accepted)
        {
            const auto i = static_cast<size_t>(k);
            PlateList& plates = *m_plateCanvas;
            plates.m_selectedPlate = k;
            plates.m_currentPlate = k;
            plates.plateFile[i] = dialog->m_plateName;
            plates.plateWidth[i] = dialog->m_imageWidth;
            plates.plateHeight[i] = dialog->m_imageHeight;
            plates.plateDistance[i] = dialog->m_distance;
            if (dialog->m_makeThumb == 1)
            {
                plates.plateThumb[i] = dialog->m_thumbName;
                m_plateCanvas->m_thumbBitmaps[i] =
                    LoadPlateThumbnail(JoinPath(m_setFolder, dialog->m_thumbName), kPlateThumbSide);
            }
            if (dialog->m_makePreview == 1)
                plates.platePreview[i] = dialog->m_previewName;
            if (dialog->m_fieldOfView > 0.0 && std::isfinite(dialog->m_fieldOfView))
            {
                plates.plateHfov[i] = dialog->m_fieldOfView;
                plates.plateRealHfov[i] = dialog->m_fieldOfView;
            }
        }
        dialog->Destroy();
    }

    if (accepted)
    {
        // The view reads the copy in the set's image folder, and draws it with the photograph's proportions.
        const auto i = static_cast<size_t>(k);
        LoadPlateIntoView();
        m_plateView->SetPlateWidth(k, m_plateCanvas->plateWidth[i]);
        m_plateView->SetPlateHeight(k, m_plateCanvas->plateHeight[i]);
        if (m_plateCanvas->plateHfov[i] > 0.0)
            m_plateView->SetPlateHfov(m_plateCanvas->m_currentPlate, m_plateCanvas->plateHfov[i]);
    }
    m_plateView->Show(viewShown);
    m_plateView->Refresh();
    m_plateCanvas->Refresh();
    Refresh();
    if (accepted)
        RefreshPanel();
}
