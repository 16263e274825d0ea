// Two commands on the current map: the map shown and exported as a dome object, and "Apply to Light", which
// moves every light by the map's shift.
#include <wx/textctrl.h>

#include "controls/MyCheckbox.h"
#include "imaging/ImageFile.h"
#include "imaging/SharedFloatImage.h"
#include "imaging/SquareTexture.h"
#include "lights/LightShiftRules.h"
#include "lights/MyBigFrame.h"
#include "lights/MyLightCanvas.h"
#include "plates/MyPlateCanvas.h"
#include "objexport/DomeObjectCore.h"
#include "objexport/MyObjectDialog.h"
#include "platform/Paths.h"
#include "preview/GLOBJCanvas.h"
#include "setdoc/MyFrame.h"

namespace {

// The object preview's texture: large enough for a sharp dome, never more than the map holds.
constexpr int kObjectTextureMin = 128;
constexpr int kObjectTextureMax = 4096;

}  // namespace

void MyFrame::OnObjectMap(wxCommandEvent& /*event*/)
{
    MapSlot* map = CurrentMap();
    if (!map)
        return;
    FreeImagePtr square;
    {
        FreeImagePtr image = LoadImageFile(PathInsideFolder(m_imageFolder, map->file));
        square = FitToPowerOfTwoSquare(image.get(), kObjectTextureMin, kObjectTextureMax);
    }
    if (!square)
        return;
    SharedFloatImage = std::move(square);

    auto* dialog = new MyObjectDialog(this, wxID_ANY, "Object Map", wxDefaultPosition, wxSize(800, 500),
                                      wxDEFAULT_DIALOG_STYLE, "Obj");
    dialog->m_showWriteFailure = [this](const wxString& message) { ShowWriteFailure(message); };
    GLOBJCanvas* view = dialog->m_objectView;
    const double viewHeight = DomeViewHeight(m_header.height);
    view->m_viewHeight = viewHeight;
    view->m_slideHorizon = 0.5;
    view->m_bulgeGround = 0.0;
    view->m_perspScale = 0.0;
    // Each field's text handler reads its number back into the view and the slider, so all three agree with
    // what the field shows.
    dialog->m_bulgeGroundField->SetValue("0.0");
    dialog->m_perspScaleField->SetValue("0.0");
    dialog->m_folder = m_imageFolder;
    dialog->m_imageName = map->file;
    dialog->m_setFiles = SetOwnFiles(*this, m_plateCanvas);
    dialog->m_objectName = ObjectNameForMap(map->file);
    dialog->m_objectNameField->SetValue(dialog->m_objectName);
    dialog->m_viewHeightField->SetValue(ViewHeightText(viewHeight));
    dialog->m_slideHorizonField->SetValue(CutFieldText(0.5, 4));

    dialog->m_result = 0;
    dialog->ShowModal();
    // The result member alone tells: a forced close ends the loop with the cancel code either way.
    if (dialog->m_result == 1)
    {
        map->objectFile = dialog->m_objectName;
        m_objectText->SetValue(map->objectFile);
    }
    dialog->Destroy();
    // Up to 4096 x 4096 float pixels: nothing reads them once the preview is gone.
    SharedFloatImage.reset();
}

MapViewShift MyFrame::ViewShiftOf(const MapSlot& map) const
{
    return MapViewShiftOf(map.u, map.v, m_header.north);
}

void MyFrame::NoteLightsOnMaps()
{
    const MapSlot* const maps[] = {&m_background, &m_environment, &m_reflection};
    for (size_t i = 0; i < m_lightsPlacedWith.size(); ++i)
        m_lightsPlacedWith[i] = ViewShiftOf(*maps[i]);
}

void MyFrame::OnShiftLightsByMap(wxCommandEvent& /*event*/)
{
    // The lights already carry the shift they were placed with: only what changed since moves them.
    if (const MapSlot* map = CurrentMap())
    {
        const MapViewShift by =
            ShiftSince(m_lightsPlacedWith[static_cast<size_t>(m_currentMap - MAP_BACKGROUND)], ViewShiftOf(*map));
        ShiftLights(*m_lightCanvas, by.u, by.v);
        NoteLightsOnMaps();
    }
    m_bigPreview->Refresh();
    m_applyToLightBox->Refresh();
    m_lightCanvas->HideEditControls();
    RefreshPanel();
}
