// The main window's light and sun tools: adding several lights, the sun switch and colour, following the light
// list, placing a light or the sun by dragging its dot in the panorama preview, automatic placement and the
// area-light export. The decisions and the pixel work are in the lights cores; here they meet the windows.
#include <algorithm>

#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/progdlg.h>
#include <wx/textctrl.h>

#include "controls/ApplyButton.h"
#include "controls/ApplySwitchButton.h"
#include "controls/EventPassing.h"
#include "controls/MyCheckbox.h"
#include "controls/PausedWindows.h"
#include "controls/ReplaceFilesBox.h"
#include "imaging/ImageFile.h"
#include "lights/AreaLightExport.h"
#include "lights/AreaLightExportCore.h"
#include "lights/LightExtractionCore.h"
#include "lights/LightPickMath.h"
#include "lights/LightPlacingRules.h"
#include "lights/LightShiftRules.h"
#include "lights/MyAddMultibleLightsDialog.h"
#include "lights/MyBigFrame.h"
#include "lights/MyLightCanvas.h"
#include "platform/CNumbers.h"
#include "platform/ExportNames.h"
#include "platform/Saturate.h"
#include "settings/Settings.h"
#include "setdoc/MyFrame.h"

namespace {

// The set's colours are not limited to 0..255; the swatch shows the nearest it can.
unsigned char ColourByte(int value)
{
    return static_cast<unsigned char>(SaturateToInt(value, 0, 255));
}

// Hides the list's six editors without changing which light is selected.
void HideLightEditors(MyLightCanvas& lights)
{
    for (wxTextCtrl* editor : {lights.m_nameEdit, lights.m_colorEdit, lights.m_multiEdit, lights.m_uEdit,
                               lights.m_vEdit, lights.m_commentEdit})
        if (editor)
            editor->Hide();
}

}  // namespace

void MyFrame::DrawSunSwatch()
{
    if (!m_sunSwatch.IsOk())
        m_sunSwatch = wxBitmap(15, 15, 24);
    wxMemoryDC dc(m_sunSwatch);
    dc.SetPen(wxPen(wxColour(50, 50, 50), 1));
    dc.SetBrush(wxBrush(
        wxColour(ColourByte(m_sunColour.red), ColourByte(m_sunColour.green), ColourByte(m_sunColour.blue))));
    dc.DrawRectangle(0, 0, 15, 15);
}

void MyFrame::OnAddLights(wxCommandEvent&)
{
    MyAddMultibleLightsDialog dialog(this, wxID_ANY, "Add Multible Lights", wxDefaultPosition, wxSize(520, 80),
                                     wxDEFAULT_DIALOG_STYLE, wxString());
    dialog.ShowModal();
    // Closing the dialog in any way ends the modal loop alike; only OK sets the result.
    if (dialog.m_result != 1)
        return;
    const int count = LightsToAdd(dialog.m_amount);
    if (count == 0)
        return;
    for (int i = 0; i < count; ++i)
        m_lightCanvas->AddLight("Light", 0, 0, 0, 0.0, 0.0, 0.0, wxString());
    m_lightCanvas->Refresh();
    m_lightCanvas->Update();
    // The dots and the light tools follow at once, as after any other change of the list.
    SyncLightMarkers();
    RefreshPanel();
}

void MyFrame::OnSunOnOff(wxCommandEvent&)
{
    m_sunOn = m_sunOn != 0 ? 0 : 1;
    m_sunOnOffSwitch->SetLit(m_sunOn == 1);
    RefreshPanel();
}

void MyFrame::OnLightsChanged(wxCommandEvent&)
{
    SyncLightMarkers();
    RefreshPanel();
}

void MyFrame::OnSunColourText(wxCommandEvent& event)
{
    ParseColourText(event.GetString(), m_sunColour);
}

void MyFrame::OnSunPlace(wxCommandEvent&)
{
    if (m_placingMode != 0)
    {
        StopSunPlacing();
        return;
    }
    MyBigFrame& preview = *m_bigPreview;
    const wxSize size = preview.GetClientSize();
    SyncLightMarkers();
    preview.m_currentMarker = m_lightCanvas->m_placingLight;
    preview.m_sunU = m_sunU;
    preview.m_sunV = m_sunV;
    preview.m_clickX = static_cast<float>(size.x * m_sunU);
    preview.m_clickY = static_cast<float>(size.y * m_sunV);
    preview.m_clickMode = 1;
    m_placingMode = 1;
    m_sunPlaceSwitch->SetLit(true);
    if (m_applyToLightBox->m_state != 1)
        preview.m_clickState = 0.0;
}

void MyFrame::StopSunPlacing()
{
    MyBigFrame& preview = *m_bigPreview;
    const wxSize size = preview.GetClientSize();
    m_placingMode = 0;
    m_lightCanvas->m_placingOn = 0;
    m_lightCanvas->Refresh();
    m_sunPlaceSwitch->SetLit(false);

    const SunStop stop =
        SunStopPosition(m_currentMap, preview.m_clickMode, preview.m_clickX, preview.m_clickY, size.x, size.y);
    if (stop.moves)
    {
        m_sunU = stop.u;
        m_sunV = stop.v;
        preview.m_sunRed = m_sunColour.red;
        preview.m_sunGreen = m_sunColour.green;
        preview.m_sunBlue = m_sunColour.blue;
        preview.m_sunU = m_sunU;
        preview.m_sunV = m_sunV;
        if (m_sunOn == 1)
            preview.m_markersHidden = 0;
        // Through the fields' own handlers, as if typed.
        m_sunUText->SetValue(FormatCFixed(m_sunU));
        m_sunVText->SetValue(FormatCFixed(m_sunV));
        preview.m_clickState = 0.0;
    }
    // Placing is over for the preview and for the light that was placed: a later start from the sun switch or
    // the plate list must not drag that light again.
    preview.m_clickMode = 0;
    m_lightCanvas->m_placingLight = -1;
    RefreshPanel();
}

void MyFrame::ResetPlacing()
{
    m_placingMode = 0;
    m_bigPreview->m_clickState = 0.0;
    m_bigPreview->m_clickMode = 0;
    m_lightCanvas->m_placingOn = 0;
    m_lightCanvas->m_placingLight = -1;
    m_sunPlaceSwitch->SetLit(false);
    m_lightCanvas->Refresh();
}

void MyFrame::OnPickLight(wxMouseEvent& event)
{
    const wxSize size = m_bigPreview->GetClientSize();
    const PickStep step = DecidePickStep(m_placingMode, m_bigPreview->m_clickMode, m_bigPreview->m_clickState,
                                         m_currentMap, m_bigPreview->m_clickX, m_bigPreview->m_clickY, size.x, size.y);
    if (step.passOn)
    {
        ::PassEventToParent(event);
        return;
    }
    if (step.takePosition)
        TakePickedPosition(event.AltDown());
    if (step.follow)
    {
        HideLightEditors(*m_lightCanvas);
        m_lightCanvas->Refresh();
    }
    if (step.keepPlacing)
    {
        event.Skip();
        return;
    }
    EndPick(step.endAtRelease);
    ::PassEventToParent(event);
}

void MyFrame::TakePickedPosition(bool altDown)
{
    MyBigFrame& preview = *m_bigPreview;
    MyLightCanvas& lights = *m_lightCanvas;
    const int k = lights.m_placingLight;
    const int j = preview.m_currentMarker;
    const bool placing = lights.IsLight(k) && preview.IsMarker(j);
    const auto light = static_cast<size_t>(k);
    const auto marker = static_cast<size_t>(j);
    if (placing)
    {
        lights.lightU[light] = static_cast<float>(preview.markerU[marker]);
        lights.lightV[light] = static_cast<float>(preview.markerV[marker]);
    }
    m_savedSunU = static_cast<float>(preview.m_sunU);
    m_savedSunV = static_cast<float>(preview.m_sunV);
    if (placing)
        SampleLightFromMap(light, altDown);

    m_sunColourText->SetValue(wxString::Format("%i,%i,%i", m_sunColour.red, m_sunColour.green, m_sunColour.blue));
    DrawSunSwatch();
    if (placing)
    {
        preview.markerRed[marker] = lights.lightRed[light];
        preview.markerGreen[marker] = lights.lightGreen[light];
        preview.markerBlue[marker] = lights.lightBlue[light];
        preview.markerU[marker] = lights.lightU[light];
        preview.markerV[marker] = lights.lightV[light];
    }
    if (m_sunOn == 1)
    {
        preview.m_markersHidden = 0;
        m_sunOnOffSwitch->SetLit(true);
    }
}

void MyFrame::SampleLightFromMap(size_t light, bool altDown)
{
    const bool environment = m_currentMap == MAP_ENVIRONMENT && m_envFloatLoaded == 1 && m_envFloatImage;
    const bool reflection = m_currentMap == MAP_REFLECTION && m_refFloatLoaded == 1 && m_refFloatImage;
    if (!environment && !reflection)
        return;
    MyLightCanvas& lights = *m_lightCanvas;
    const MapSlot& map = environment ? m_environment : m_reflection;
    FreeImagePtr converted;
    const FloatMapRows rows =
        FloatMapRowsOf(AsFloatRgb(environment ? m_envFloatImage.get() : m_refFloatImage.get(), converted));
    // The pixel the preview shows under the dot: its picture moves by whole pixels only.
    const UnitPoint at = ViewToMap({lights.lightU[light], lights.lightV[light]}, m_bigPreview->DrawnShift());
    const PickedColour colour =
        environment ? PickEnvironmentPixel(rows, at.u, at.v) : PickReflectionMean(rows, at.u, at.v);
    const PickTone tone{SaturateToFloat(map.gamma), SaturateToFloat(map.multiply), reflection,
                        m_reflection.stats.meanLevel};
    const PickedLight picked = PickLightRule(colour, altDown, tone);
    lights.lightMulti[light] = picked.intensity;
    if (picked.colourChanged)
    {
        lights.lightRed[light] = picked.colour.red;
        lights.lightGreen[light] = picked.colour.green;
        lights.lightBlue[light] = picked.colour.blue;
    }
}

void MyFrame::EndPick(bool atRelease)
{
    if (atRelease)
    {
        // Let go inside the preview: the sun goes there, as the placing switch would put it.
        StopSunPlacing();
        ResetPlacing();
        return;
    }
    ResetPlacing();
    if (m_applyToLightBox->m_state == 1)
        ShiftSunWithMap();
}

void MyFrame::ShiftSunWithMap()
{
    // The sun follows the map as the lights do on "Apply to Light".
    MyBigFrame& preview = *m_bigPreview;
    const MapViewShift shift = preview.ViewShift();
    m_savedSunU = m_sunU;
    m_savedSunV = m_sunV;
    m_sunU = static_cast<float>(WrapUnit(m_sunU + shift.u));
    m_sunV = static_cast<float>(WrapUnit(m_sunV + shift.v));
    preview.m_sunU = m_sunU;
    preview.m_sunV = m_sunV;
    preview.Refresh();
}

FIBITMAP* MyFrame::CurrentFloatMap(int& mapKind)
{
    if (m_currentMap == MAP_REFLECTION && m_reflection.present == 1)
    {
        mapKind = MAP_REFLECTION;
        return m_refFloatLoaded == 1 ? m_refFloatImage.get() : nullptr;
    }
    if (m_currentMap == MAP_ENVIRONMENT && m_environment.present == 1)
    {
        mapKind = MAP_ENVIRONMENT;
        return m_envFloatLoaded == 1 ? m_envFloatImage.get() : nullptr;
    }
    return nullptr;
}

void MyFrame::OnGenerateLights(wxCommandEvent&)
{
    m_lightCanvas->HideEditControls();
    if (m_lightCanvas->m_lightCount == 0)
        return;
    SyncLightMarkers();
    const int mode =
        ExtractionModeFor(m_generateLightsButton->m_altDown == 1, m_generateLightsButton->m_ctrlDown == 1);
    const double target = mode == 0 ? -1.0 : m_sunMulti;
    int mapKind = 0;
    if (FIBITMAP* image = CurrentFloatMap(mapKind))
        ExtractLights(image, target, mode, mapKind);
}

namespace {

double MapGamma(const MyFrame& frame, int mapKind)
{
    if (mapKind >= MAP_REFLECTION)
        return frame.m_reflection.gamma;
    return mapKind == MAP_ENVIRONMENT ? frame.m_environment.gamma : 1.0;
}

}  // namespace

void MyFrame::ExtractLights(FIBITMAP* image, double target, int mode, int mapKind)
{
    FreeImagePtr converted;
    const FloatMapRows rows = FloatMapRowsOf(AsFloatRgb(image, converted));
    if (rows.Empty())
        return;
    const MapSlot& map = mapKind == MAP_REFLECTION ? m_reflection : m_environment;
    PlaceLightsOnMap(rows, *m_lightCanvas, mode, ExtractionGamma(MapGamma(*this, mapKind)), ViewShiftOf(map));
    NoteLightsOnMaps();
    NormaliseLightIntensities(*m_lightCanvas, mode, target);
    m_lightCanvas->Refresh();
    RefreshPanel();
}

void MyFrame::OnExportAreaLights(wxCommandEvent&)
{
    int mapKind = 0;
    FIBITMAP* image = CurrentFloatMap(mapKind);
    if (!image)
    {
        // The menu item is there on every page; only the two light maps have the pixels the lights are cut from.
        TellUser("Export ObjectLights works on the Environment or the Reflection map: show one of them with its "
                 "picture loaded, then export again.");
        return;
    }
    ExportAreaLights(image, -1.0, 0, mapKind);
}

void MyFrame::ExportAreaLights(FIBITMAP* image, double, int mode, int mapKind)
{
    FreeImagePtr converted;
    const FloatMapRows rows = FloatMapRowsOf(AsFloatRgb(image, converted));
    if (rows.Empty())
        return;
    const std::optional<wxString> chosen = g_areaLightsChooser(this, CurrentCollectionFolder);
    if (!chosen || chosen->empty())
        return;

    MyLightCanvas& lights = *m_lightCanvas;
    const MapSlot& map = mapKind == MAP_REFLECTION ? m_reflection : m_environment;
    const MapViewShift shift = ViewShiftOf(map);
    // Placed on a copy: a cancelled export leaves the lights as they were.
    LightList placed = lights;
    const std::vector<LightRegion> regions =
        PlaceLightsOnMap(rows, placed, mode, ExtractionGamma(MapGamma(*this, mapKind)), shift);
    std::vector<CropRect> crops;
    for (size_t i = 0; i < regions.size(); ++i)
    {
        const UnitPoint onMap = ViewToMap({placed.lightU[i], placed.lightV[i]}, shift);
        crops.push_back(AreaLightCrop(regions[i], onMap.u, onMap.v, rows.width, rows.height));
    }

    const int total = static_cast<int>(crops.size());
    // One question for every file in the way, the chosen OBJ file, the MTL file and the crops beside it.
    const AreaLightFiles files = AreaLightFileNames(*chosen);
    // The MTL file's name is the chosen one's but for its ending: the chosen name says what to change.
    const wxString refusal = ObjNameRefusal(wxFileName(*chosen).GetFullName());
    if (!refusal.empty())
    {
        TellUser(refusal);
        return;
    }
    const std::vector<wxString> inTheWay = AreaLightFilesInTheWay(files, *chosen, total);
    if (!inTheWay.empty() &&
        !g_askReplaceFiles(this, "Save Area Light Objects",
                           ReplaceFilesQuestion("Export ObjectLights", files.folder, inTheWay)))
        return;

    const KeyboardComesBack keyboard;
    wxProgressDialog progress("Export ObjectLights", "Writing the area lights...", std::max(total, 1), this,
                              wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME);
    const AreaLightWrite written =
        WriteAreaLights(rows, crops, files, [&progress](int done, int all) {
            return progress.Update(done, wxString::Format("Light %d of %d", done, all));
        });
    if (written.cancelled)
        return;
    static_cast<LightList&>(lights) = placed;
    NoteLightsOnMaps();
    const wxString failure = AreaLightFailureMessage(written);
    if (!failure.empty())
        ShowWriteFailure(failure);
    lights.Refresh();
    RefreshPanel();
}
