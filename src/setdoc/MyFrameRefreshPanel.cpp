// The editing panel shown for the current page. Fields are filled with SetValue, so each field's own handler runs
// inside the refresh exactly as for typing and stores the shown text back into the set; what is shown and hidden
// comes from PanelRefreshRules.
#include <vector>

#include <wx/bmpbuttn.h>
#include <wx/dcmemory.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "controls/ApplyButton.h"
#include "controls/ApplySwitchButton.h"
#include "controls/MyCheckbox.h"
#include "controls/MyHistoFrame.h"
#include "controls/MyPopup.h"
#include "controls/WholeText.h"
#include "controls/MySlider.h"
#include "imaging/SharedFloatImage.h"
#include "lights/MyBigFrame.h"
#include "lights/MyLightCanvas.h"
#include "platform/CNumbers.h"
#include "platform/Paths.h"
#include "platform/Saturate.h"
#include "plates/MyPlateCanvas.h"
#include "preview/GLCanvasPlate.h"
#include "setdoc/MyFrame.h"
#include "setdoc/PanelRefreshRules.h"
#include "setdoc/PanelRules.h"
#include "skin/Skin.h"

namespace {

// Top-left corner where ShowBigPreview places the preview button; the button's width and height
// come from each picture shown.
const wxPoint kBigPreviewPosition(90, 40);

// Writes the slider's value field directly and repaints, so the knob follows the stored value
// without going through the slider's own input.
void MoveSlider(MySlider* slider, double value)
{
    slider->m_value = value;
    slider->Refresh();
}

}  // namespace

// Gives the windows of each group, which ShowPanelGroups shows or hides together; Count, like any
// value not listed, gives an empty list and so touches nothing.
std::vector<wxWindow*> MyFrame::PanelGroupWindows(PanelGroup group) const
{
    switch (group)
    {
    case PanelGroup::BigPreview:
        return {m_bigPreview};
    case PanelGroup::SizeInfo:
        return {m_sizeXLabel, m_sizeYLabel, m_sizeXValue, m_sizeYValue};
    case PanelGroup::LevelInfo:
        return {m_highLabel, m_lowLabel, m_midLabel, m_colourLabel, m_highValue, m_lowValue, m_midValue, m_colourBar};
    case PanelGroup::ShiftSliders:
        return {m_sliderU, m_sliderV};
    case PanelGroup::ToneSliders:
        return {m_sliderMulti, m_sliderGamma};
    case PanelGroup::ShiftFields:
        return {m_shiftULabel, m_shiftVLabel, m_shiftUText, m_shiftVText};
    case PanelGroup::HeightProjection:
        return {m_mapHeightLabel, m_projectionLabel, m_mapHeightText, m_projectionPopup};
    case PanelGroup::ToneFields:
        return {m_multiplyLabel, m_gammaLabel, m_multiplyText, m_gammaText};
    case PanelGroup::ObjectControls:
        return {m_objectLabel, m_objectText, m_loadObjectButton, m_objectMapButton};
    case PanelGroup::FileComment:
        return {m_fileLabel, m_commentLabel, m_fileText, m_commentText, m_loadMapImageButton};
    case PanelGroup::AuthorLocation:
        return {m_authorLabel, m_locationLabel, m_authorText, m_locationText};
    case PanelGroup::PreviewControls:
        return {m_previewLabel, m_previewText, m_loadPreviewButton};
    case PanelGroup::MakePreview:
        return {m_makePreviewButton};
    case PanelGroup::LatLon:
        return {m_latLabel, m_lonLabel, m_latText, m_lonText, m_sliderLat, m_sliderLon};
    case PanelGroup::Ground:
        return {m_groundLabel, m_geoHeightText, m_sliderHeight};
    case PanelGroup::North:
        return {m_northLabel, m_northText, m_sliderNorth};
    case PanelGroup::LinkDateTime:
        return {m_linkLabel, m_dateLabel,   m_timeLabel,  m_linkText,   m_yearText,
                m_monthText, m_dayText,     m_hourText,   m_minuteText, m_secondText};
    case PanelGroup::NowButton:
        return {m_nowButton};
    case PanelGroup::GeoButtons:
        return {m_worldMapButton, m_degreeButton};
    case PanelGroup::HistogramSwitch:
        return {m_histogramSwitch};
    case PanelGroup::HistogramPanel:
        return {m_histogram};
    case PanelGroup::PlateViews:
        return {m_plateCanvas, m_plateView};
    case PanelGroup::ApplyAllMaps:
        return {m_applyAllMapsBox};
    case PanelGroup::ApplyToLight:
        return {m_applyToLightBox};
    case PanelGroup::LightTools:
        return {m_sunMultiText, m_generateLightsButton};
    case PanelGroup::PlaceSwitch:
        return {m_sunPlaceSwitch};
    case PanelGroup::Count:
        break;
    }
    return {};
}

// The whole stored text goes to ShowStoredText, which is told the limit FieldShownLimit gives for
// this field's id.
void MyFrame::ShowFieldText(wxTextCtrl* field, const wxString& whole)
{
    ShowStoredText(*field, whole, FieldShownLimit(field->GetId()), true);
}

void MyFrame::ShowBigPreview(const wxBitmap& picture)
{
    // A picture that is not ok gives a 0 by 0 button at the same corner rather than keeping the
    // last picture's size.
    m_bigPreview->SetSize(kBigPreviewPosition.x, kBigPreviewPosition.y, picture.IsOk() ? picture.GetWidth() : 0,
                          picture.IsOk() ? picture.GetHeight() : 0);
    m_bigPreview->SetBitmapLabel(picture);
    m_bigPreview->Show();
    m_bigPreview->Refresh();
}

// The stored m_bigPreviewBitmap is put back as the label and the markers are marked hidden before
// hiding, so the next show starts from them.
void MyFrame::HideBigPreview()
{
    m_bigPreview->m_markersHidden = 1;
    m_bigPreview->SetBitmapLabel(m_bigPreviewBitmap);
    m_bigPreview->Hide();
}

void MyFrame::ShowInfoValues(const MapSlot* map)
{
    // InfoValueTexts returns five texts in the order of values[]: size x, size y, high, low and
    // mid; on the icon page map is nullptr.
    const std::array<wxString, 5> texts = InfoValueTexts(m_currentMap, m_header, map);
    wxStaticText* const values[] = {m_sizeXValue, m_sizeYValue, m_highValue, m_lowValue, m_midValue};
    for (size_t i = 0; i < texts.size(); ++i)
        values[i]->SetLabelText(texts[i]);
}

void MyFrame::DrawColourBar(const MapStatistics& stats)
{
    // Not cleared first: a piece of no width leaves the old bar showing there.
    {
        // The memory DC lives in its own block so it lets go of the bitmap before the bitmap
        // becomes the button's label.
        wxMemoryDC dc(m_colourBarBitmap);
        const wxColour colours[] = {wxColour(180, 30, 30), wxColour(30, 180, 30), wxColour(30, 30, 180)};
        // Each piece gives an x and a width; pieces are drawn as full-height rectangles in the
        // red, green, blue order of colours[].
        const std::array<ColourBarPiece, 3> pieces = ColourBarPieces(stats);
        for (size_t i = 0; i < pieces.size(); ++i)
        {
            if (pieces[i].width <= 0)
                continue;
            dc.SetPen(wxPen(colours[i], 1));
            dc.SetBrush(wxBrush(colours[i]));
            dc.DrawRectangle(pieces[i].x, 0, pieces[i].width, kColourBarHeight);
        }
    }
    m_colourBar->SetBitmapLabel(m_colourBarBitmap);
}

void MyFrame::RefreshIconPage()
{
    if (m_header.iconPresent == 1)
    {
        m_bigPreview->m_markersHidden = 1;
        // The preview is shown instead of the icon only when one is present and m_iconShowsPreview
        // is 1; RefreshPanel clears the flag when no preview is present.
        const bool preview = m_header.previewPresent == 1 && m_iconShowsPreview == 1;
        ShowBigPreview(preview ? m_previewDisplay : m_iconDisplay);
        ShowInfoValues(nullptr);
    }
    else
        HideBigPreview();

    ShowFieldText(m_fileText, m_header.icoFile);
    ShowFieldText(m_commentText, m_header.comment);
    ShowFieldText(m_authorText, m_header.author);
    ShowFieldText(m_locationText, m_header.location);

    // Latitude and longitude use the shortest form, north and height FormatCNumber; each SetValue
    // runs the field's handler, which stores the text back into m_header.
    m_latText->SetValue(FormatCShortest(m_header.geoLat));
    m_lonText->SetValue(FormatCShortest(m_header.geoLong));
    m_northText->SetValue(FormatCNumber(m_header.north));
    m_geoHeightText->SetValue(FormatCNumber(m_header.height));
    // Each field's handler may change a later field's value (a long year carries on), so each text is made
    // from the header as it stands when its field is filled.
    wxTextCtrl* const dateFields[] = {m_yearText, m_monthText, m_dayText, m_hourText, m_minuteText, m_secondText};
    for (size_t i = 0; i < 6; ++i)
    {
        const CalendarTime now{m_header.year,   m_header.month,  m_header.day,
                               m_header.hour,   m_header.minute, m_header.second};
        // DateTimeTexts is called again for each field and index i picks that field's text, so a
        // year that changed the month shows the new month.
        dateFields[i]->SetValue(DateTimeTexts(now)[i]);
    }
    ShowFieldText(m_linkText, m_header.link);
    ShowFieldText(m_previewText, m_header.previewFile);

    // Sliders are moved after the fields, so they show the header values as the field handlers
    // left them.
    MoveSlider(m_sliderLat, m_header.geoLat);
    MoveSlider(m_sliderLon, m_header.geoLong);
    MoveSlider(m_sliderNorth, m_header.north);
    MoveSlider(m_sliderHeight, m_header.height);
    m_pageTitle->SetLabelText(PageTitleText(MAP_ICON));
}

void MyFrame::RefreshMapPage(MapSlot& map)
{
    const int page = m_currentMap;
    // Only the environment and reflection pages have multiply and gamma sliders and a gamma field.
    const bool tonePage = page == MAP_ENVIRONMENT || page == MAP_REFLECTION;
    if (map.present == 1)
    {
        // Sun colour and position reach the preview only on the reflection page.
        if (page == MAP_REFLECTION)
        {
            m_bigPreview->m_sunRed = m_sunColour.red;
            m_bigPreview->m_sunGreen = m_sunColour.green;
            m_bigPreview->m_sunBlue = m_sunColour.blue;
            m_bigPreview->m_sunU = m_sunU;
            m_bigPreview->m_sunV = m_sunV;
        }
        m_bigPreview->m_shiftU = map.u;
        m_bigPreview->m_shiftV = map.v;
        // With no lights on the light canvas the markers are hidden.
        m_bigPreview->m_markersHidden = m_lightCanvas->m_lightCount == 0 ? 1 : 0;
        // Background and environment pages have their own displays; any other page with a map
        // shows the reflection display.
        const wxBitmap& display = page == MAP_BACKGROUND    ? m_backgroundDisplay
                                  : page == MAP_ENVIRONMENT ? m_environmentDisplay
                                                            : m_reflectionDisplay;
        ShowBigPreview(display);
        ShowInfoValues(&map);
        DrawColourBar(map.stats);
    }
    else
        HideBigPreview();

    // The shift sliders are moved even when the map is absent, so they still show the stored
    // shift.
    MoveSlider(m_sliderU, map.u);
    MoveSlider(m_sliderV, map.v);
    if (tonePage)
    {
        MoveSlider(m_sliderMulti, map.multiply);
        m_sliderGamma->SetBarColour(kSliderBarColour);
        MoveSlider(m_sliderGamma, map.gamma);
    }

    ShowFieldText(m_fileText, map.file);
    ShowFieldText(m_commentText, map.comment);
    ShowFieldText(m_objectText, map.objectFile);
    m_shiftUText->SetValue(FormatCNumber(map.u));
    m_shiftVText->SetValue(FormatCNumber(map.v));
    m_pageTitle->SetLabelText(PageTitleText(page));
    // When ProjectionItem has no item for the stored projection, the popup keeps its previous
    // selection.
    if (const std::optional<int> item = ProjectionItem(map.projection))
        m_projectionPopup->SetSelection(*item);
    // The loaded image's height, which the field's handler then stores as the map's height; without an image
    // the stored height, which a missing file must not turn into 0.
    m_mapHeightText->SetValue(FormatCInt(MapHeightFieldValue(map)));
    // The multiply field is filled on every map page, the gamma field only on tone pages.
    m_multiplyText->SetValue(FormatCNumber(map.multiply));
    if (tonePage)
        m_gammaText->SetValue(FormatCNumber(map.gamma));
}

void MyFrame::RefreshPlatesPage()
{
    // Only a background the view does not show yet: every refresh of this page, and every step of a resize, would
    // otherwise copy and resample it again.
    if (m_background.present == 1 && m_bgFloatImage && m_bgTextureVersion != m_bgFloatVersion)
    {
        // The view takes the copy when it can upload it; no OpenGL call happens here while it is hidden.
        SharedFloatImage.reset(FreeImage_Clone(m_bgFloatImage.get()));
        m_plateView->UploadBackgroundTexture();
        // Recording the version makes the next refresh skip the copy until m_bgFloatVersion
        // changes.
        m_bgTextureVersion = m_bgFloatVersion;
    }
    // The plates page never shows the big preview.
    m_bigPreview->m_markersHidden = 1;
    m_bigPreview->Hide();
}

// Without a map the facts say no map is present and assume a spherical projection.
void MyFrame::ShowPanelGroups(const MapSlot* map)
{
    PanelFacts facts;
    facts.page = m_currentMap;
    facts.iconPresent = m_header.iconPresent;
    facts.mapPresent = map ? map->present : 0;
    facts.backgroundPresent = m_background.present;
    facts.projection = map ? map->projection : PROJECTION_SPHERICAL;
    facts.histogramShown = m_histogramShown;
    facts.lightCount = m_lightCanvas->m_lightCount;
    facts.sunOn = m_sunOn;
    const PanelVisibility visibility = PanelVisibilityFor(facts);
    // Groups are walked by index; Unchanged leaves a group's windows as the previous page set
    // them.
    for (int i = 0; i < kPanelGroupCount; ++i)
    {
        const PanelGroup group = static_cast<PanelGroup>(i);
        const Visibility shown = VisibilityOf(visibility, group);
        if (shown == Visibility::Unchanged)
            continue;
        for (wxWindow* window : PanelGroupWindows(group))
            window->Show(shown == Visibility::Shown);
    }
}

void MyFrame::ShowMissingImageNote(const MapSlot* map)
{
    // The page's image named but not loaded: the information column says so where the size would stand.
    wxString missing;
    // The icon page checks the icon file and other pages the map file; a page that is neither the
    // icon page nor has a map gets empty text, which hides the note.
    if (m_currentMap == MAP_ICON)
        missing = MissingImageText(m_header.icoFile, m_header.iconPresent == 1,
                                   IsRegularFile(PathInsideFolder(m_imageFolder, m_header.icoFile)));
    else if (map)
        missing =
            MissingImageText(map->file, map->present == 1, IsRegularFile(PathInsideFolder(m_imageFolder, map->file)));
    m_imageMissingNote->SetLabelText(missing);
    m_imageMissingNote->Show(!missing.empty());
}

void MyFrame::RedrawPlatesPage()
{
    // The plate canvas's controls are hidden first, then both views are repainted and the view
    // renders at once.
    m_plateCanvas->HideAllControls();
    m_plateCanvas->Refresh();
    m_plateView->Refresh();
    m_plateView->Render();
    m_pageTitle->SetLabelText(PageTitleText(MAP_PLATES));
    m_pageTitle->Refresh();
}

void MyFrame::RefreshSunControls()
{
    // FillsSunIntensity decides from the page and light count whether the field is filled; the
    // value is shown with six decimals.
    if (FillsSunIntensity(m_currentMap, m_lightCanvas->m_lightCount))
    {
        m_sunMultiText->SetValue(FormatCFixed(m_sunMulti, 6));
        m_applyToLightBox->Refresh();
    }

    // With the sun on, placing mode 0 unlatches the place switch and ends placing on the light
    // canvas; with the sun off only the switch is unlatched.
    if (m_sunOn == 1)
    {
        m_sunOnOffSwitch->SetLit(true);
        DrawSunSwatch();
        if (m_placingMode == 0)
        {
            m_sunPlaceSwitch->m_latched = 0;
            m_sunPlaceSwitch->m_hover = 0;
            m_lightCanvas->m_placingOn = 0;
            m_lightCanvas->Refresh();
        }
        else
            m_sunPlaceSwitch->m_latched = 1;
    }
    else
        m_sunPlaceSwitch->m_latched = 0;
}

void MyFrame::RefreshPanel()
{
    m_bigPreview->m_shownMap = m_currentMap;
    SyncLightMarkers();
    // A cleared flag keeps the icon page from choosing a preview that is not present.
    if (m_header.previewPresent == 0)
        m_iconShowsPreview = 0;

    MapSlot* map = CurrentMap();
    if (m_currentMap == MAP_ICON)
        RefreshIconPage();
    // Hidden before the map page draws it; ShowPanelGroups shows it again with its group when the
    // page calls for it.
    m_colourBar->Hide();
    if (map)
        RefreshMapPage(*map);
    if (m_currentMap == MAP_PLATES)
        RefreshPlatesPage();

    // Visibility is set after the page's values, so it uses the presence and projection the field
    // handlers left.
    ShowPanelGroups(map);
    ShowMissingImageNote(map);
    if (map)
    {
        // The north row moves to a page-dependent y, with label, field and slider at x 130, 180
        // and 242.
        const int y = NorthRowY(m_currentMap);
        m_northLabel->Move(130, y);
        m_northText->Move(180, y);
        m_sliderNorth->Move(242, y);
        // The histogram is recomputed only for a map page and only while it is shown.
        if (m_histogramShown == 1)
            UpdateHistogram();
    }
    // Drawn only now that the page's groups are shown: the plate view renders on a shown canvas only.
    if (m_currentMap == MAP_PLATES)
        RedrawPlatesPage();
    RefreshSunControls();
    // The light canvas is repainted last, after SyncLightMarkers and any placing change above.
    m_lightCanvas->Refresh();
}
