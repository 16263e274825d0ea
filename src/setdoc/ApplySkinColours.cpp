/*
 * Re-colours the main frame's controls from the current skin colours. A helper sets foreground and
 * background on a batch of windows and skips whichever colour is passed as null. Input fields,
 * popups and most buttons take the input pair, labels and canvases the plain pair, some buttons
 * only a background, and the image title its own pair. Controls that keep colours in their own
 * members, the popups and checkboxes, have those set separately, and the plate canvas is given the
 * whole set.
 */
#include <initializer_list>

#include <wx/bmpbuttn.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "skin/Skin.h"
#include "controls/ApplyButton.h"
#include "controls/ApplySwitchButton.h"
#include "controls/MyCheckbox.h"
#include "controls/MyPopup.h"
#include "controls/MyPopupDialog.h"
#include "controls/MySlider.h"
#include "controls/MyHistoFrame.h"
#include "lights/MyLightCanvas.h"
#include "plates/MyPlateCanvas.h"
#include "preview/GLCanvasPlate.h"
#include "setdoc/MyFrame.h"

namespace {

void Colour(std::initializer_list<wxWindow*> windows, const wxColour* foreground, const wxColour* background)
{
    // A null colour leaves that side unchanged, so buttons given only a background keep their
    // foreground.
    for (wxWindow* window : windows)
    {
        if (foreground)
            window->SetForegroundColour(*foreground);
        if (background)
            window->SetBackgroundColour(*background);
    }
}

}  // namespace

// Every control that was built with skin colours takes the current ones, so a preset chosen in the settings
// reaches the whole window: the menu bar, every label and field, the buttons, the histogram and both lists.
void MyFrame::ApplySkinColours()
{
    const SkinColours& c = g_skinColours;

    // GetMenuBar returns null when the frame has no menu bar, hence the guard.
    if (wxMenuBar* menuBar = GetMenuBar())
        Colour({menuBar}, &c.Cinputfg, &c.Cinputbg);
    Colour({m_previewText, m_objectText}, &c.Cinputfg, &c.Cinputbg);
    Colour({m_previewLabel, m_objectLabel}, &c.Cfg, &c.Cbg);
    Colour({m_loadPreviewButton, m_loadObjectButton, m_objectMapButton}, &c.Cinputfg, &c.Cinputbg);
    Colour({m_makePreviewButton, m_plateView}, &c.Cfg, &c.Cbg);
    Colour({m_platesButton}, nullptr, &c.Cbut);
    Colour({m_histogram}, nullptr, &c.Cinputbg);
    Colour({m_collectionPopup}, &c.Cinputfg, &c.Cinputbg);
    // Setting window colours does not change these members, so the popup's text and back colours
    // are set here as well.
    m_collectionPopup->m_textColour = c.Cinputfg;
    m_collectionPopup->m_backColour = c.Cinputbg;
    // The plate canvas takes the whole colour set and applies it itself.
    m_plateCanvas->ApplySkinColours(c);

    Colour({m_nameText, m_fileText, m_commentText, m_authorText, m_locationText, m_shiftUText, m_shiftVText,
            m_mapHeightText, m_multiplyText, m_gammaText, m_latText, m_lonText, m_northText, m_geoHeightText,
            m_yearText, m_monthText, m_dayText, m_hourText, m_minuteText, m_secondText, m_linkText, m_sunMultiText,
            m_sunUText, m_sunVText, m_sunColourText},
           &c.Cinputfg, &c.Cinputbg);
    Colour({m_projectionPopup}, &c.Cinputfg, &c.Cinputbg);
    Colour({m_applyAllMapsBox, m_applyAllMapsBox->m_caption, m_applyToLightBox, m_applyToLightBox->m_caption},
           &c.Cinputfg, &c.Cinputbg);
    Colour({m_lightCanvas}, &c.Cfg, &c.Cbg);
    Colour({m_lightCanvas->m_nameEdit, m_lightCanvas->m_colorEdit, m_lightCanvas->m_multiEdit, m_lightCanvas->m_uEdit,
            m_lightCanvas->m_vEdit, m_lightCanvas->m_commentEdit},
           &c.Cinputfg, &c.Cinputbg);
    Colour({m_loadMapImageButton, m_histogramSwitch}, &c.Cinputfg, &c.Cinputbg);
    Colour({m_sliderU, m_sliderV, m_sliderMulti, m_sliderGamma, m_sliderLat, m_sliderLon, m_sliderNorth,
            m_sliderHeight},
           nullptr, &c.Cinputbg);
    // These two buttons mix the input foreground with the plain background.
    Colour({m_worldMapButton, m_degreeButton}, &c.Cinputfg, &c.Cbg);
    Colour({m_nowButton, m_openFolderButton}, nullptr, &c.Cbg);
    Colour({m_sunOnOffSwitch, m_sunPlaceSwitch, m_generateLightsButton}, &c.Cfg, &c.Cbg);
    Colour({m_iconButton, m_bgButton, m_envButton, m_refButton}, nullptr, &c.Cbut);
    // Only the image title takes the CE1 pair.
    Colour({m_imageTitle}, &c.CE1fg, &c.CE1bg);
    Colour({m_vexaTitle, m_infoTitle, m_pageTitle, m_lightTitle, m_fileLabel, m_commentLabel, m_authorLabel,
            m_locationLabel, m_projectionLabel, m_shiftULabel, m_shiftVLabel, m_mapHeightLabel, m_multiplyLabel,
            m_gammaLabel, m_latLabel, m_lonLabel, m_northLabel, m_groundLabel, m_dateLabel, m_timeLabel, m_linkLabel,
            m_sizeXLabel, m_sizeYLabel, m_highLabel, m_lowLabel, m_midLabel, m_colourLabel, m_sizeXValue,
            m_sizeYValue, m_highValue, m_lowValue, m_midValue},
           &c.Cfg, &c.Cbg);
    Colour({this}, &c.Cfg, &c.Cbg);

    // The captions' hover colour is Cinputsel. The Colour calls above have already set the boxes
    // and their caption windows.
    for (MyCheckbox* box : {m_applyAllMapsBox, m_applyToLightBox})
    {
        box->m_captionColour = c.Cinputfg;
        box->m_captionHoverColour = c.Cinputsel;
        box->m_captionBackground = c.Cinputbg;
    }
    m_projectionPopup->m_textColour = c.Cinputfg;
    m_projectionPopup->m_backColour = c.Cinputbg;
    m_projectionPopup->m_hoverColour = c.Cinputsel;
    // The popup's list is a window of its own, so it takes the input colours directly.
    m_projectionPopup->m_list->SetForegroundColour(c.Cinputfg);
    m_projectionPopup->m_list->SetBackgroundColour(c.Cinputbg);
}
