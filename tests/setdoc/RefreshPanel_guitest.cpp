// The panel refresh in the running editor: what the field handlers it runs store back, the light and sun tools,
// the colour bar and the plates page's background.
#include <GL/gl.h>

#include <wx/bmpbuttn.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "controls/ApplyButton.h"
#include "controls/ApplySwitchButton.h"
#include "controls/MyCheckbox.h"
#include "controls/MyPopup.h"
#include "controls/MySlider.h"
#include "imaging/SharedFloatImage.h"
#include "lights/MyBigFrame.h"
#include "lights/MyLightCanvas.h"
#include "plates/MyPlateCanvas.h"
#include "preview/GLCanvasPlate.h"
#include "setdoc/MainWindowTestSupport.h"
#include "support/TestSupport.h"

namespace mainwindow {
namespace {

class RefreshPanel : public StartedEditor
{
protected:
    void ShowPage(int page)
    {
        frame->m_currentMap = page;
        frame->RefreshPanel();
    }
    MapSlot& Map(int page)
    {
        return page == MAP_BACKGROUND ? frame->m_background
               : page == MAP_ENVIRONMENT ? frame->m_environment
                                         : frame->m_reflection;
    }
};

wxColour BarPixel(const wxBitmap& bar, int x)
{
    const wxImage image = bar.ConvertToImage();
    return wxColour(image.GetRed(x, 5), image.GetGreen(x, 5), image.GetBlue(x, 5));
}

}  // namespace

// The height field shows the loaded image's height and its handler stores that as the map's height; a projection
// code without an item leaves the drop-down as the page before left it; a black image keeps the old colour bar.
TEST_F(RefreshPanel, MapPagesStoreTheImageHeightAndKeepWhatHasNoNewValue)
{
    for (int page = MAP_BACKGROUND; page <= MAP_REFLECTION; ++page)
    {
        SCOPED_TRACE(page);
        MapSlot& map = Map(page);
        map.file = "map.hdr";
        map.imageHeight = 37 + page;
        map.height = 5;
        map.present = 1;
        ShowPage(page);
        EXPECT_EQ(frame->m_mapHeightText->GetValue(), wxString::Format("%d", 37 + page));
        EXPECT_EQ(map.height, 37 + page);
        // Without its image the page shows and keeps the height the set holds, never 0.
        map.present = 0;
        map.imageHeight = 0;
        map.height = 512;
        ShowPage(MAP_ICON);
        ShowPage(page);
        EXPECT_EQ(frame->m_mapHeightText->GetValue(), "512");
        EXPECT_EQ(map.height, 512);
        EXPECT_TRUE(frame->m_imageMissingNote->IsShown());
        EXPECT_EQ(frame->m_imageMissingNote->GetLabelText(), "Image not found");
    }

    frame->m_background.projection = PROJECTION_RECTANGULAR;
    ShowPage(MAP_BACKGROUND);
    EXPECT_EQ(frame->m_projectionPopup->m_selection, 3);
    for (int code : {PROJECTION_CUBIC_HORIZONTAL_CROSS, PROJECTION_CUBIC_VERTICAL_CROSS})
    {
        frame->m_environment.projection = code;
        ShowPage(MAP_ENVIRONMENT);
        EXPECT_EQ(frame->m_projectionPopup->m_selection, 3) << code;
        EXPECT_EQ(frame->m_environment.projection, code) << "selecting an item raises no choice";
    }

    MapSlot& bg = frame->m_background;
    bg.present = 1;
    bg.stats.meanRed = 0.5f;
    bg.stats.meanGreen = 0.3f;
    bg.stats.meanBlue = 0.2f;
    frame->m_backgroundDisplay = wxBitmap(wxImage(40, 20, true));
    ShowPage(MAP_BACKGROUND);
    EXPECT_TRUE(frame->m_colourBar->IsShown());
    EXPECT_TRUE(frame->m_highValue->IsShown());
    EXPECT_EQ(frame->m_bigPreview->GetSize(), wxSize(40, 20));
    EXPECT_EQ(BarPixel(frame->m_colourBarBitmap, 10), wxColour(180, 30, 30));
    EXPECT_EQ(BarPixel(frame->m_colourBarBitmap, 100), wxColour(30, 180, 30));
    EXPECT_EQ(BarPixel(frame->m_colourBarBitmap, 140), wxColour(30, 30, 180));
    bg.stats = MapStatistics{};
    ShowPage(MAP_BACKGROUND);
    EXPECT_EQ(BarPixel(frame->m_colourBarBitmap, 10), wxColour(180, 30, 30));
    EXPECT_EQ(BarPixel(frame->m_colourBarBitmap, 140), wxColour(30, 30, 180));

    ShowPage(MAP_ICON);
    EXPECT_FALSE(frame->m_colourBar->IsShown());
    EXPECT_FALSE(frame->m_sliderU->IsShown());
}

// North and Height show as the file writes them and change nothing at a refresh of the icon page, nor does the
// latitude's shortest text; the icon page shows the preview picture only while there is one.
TEST_F(RefreshPanel, IconPageRoundsThroughItsFieldsAndShowsThePreviewOnlyWhenThereIsOne)
{
    frame->m_header.north = 1.23456789;
    frame->m_header.height = 2.5;
    frame->m_header.geoLat = 0.12345678901234567;
    ShowPage(MAP_ICON);
    EXPECT_EQ(frame->m_northText->GetValue(), "1.23456789");
    EXPECT_EQ(frame->m_geoHeightText->GetValue(), "2.500000");
    EXPECT_EQ(frame->m_header.north, 1.23456789);
    EXPECT_EQ(frame->m_header.height, 2.5);
    EXPECT_EQ(frame->m_latText->GetValue(), "0.12345678901234566");
    EXPECT_EQ(frame->m_header.geoLat, 0.12345678901234567);

    frame->m_header.iconPresent = 1;
    frame->m_header.icoFile = "icon.png";  // an empty name would clear the icon's flag through its field
    frame->m_iconDisplay = wxBitmap(wxImage(30, 15, true));
    frame->m_previewDisplay = wxBitmap(wxImage(60, 30, true));
    frame->m_iconShowsPreview = 1;
    frame->m_header.previewPresent = 1;
    ShowPage(MAP_ICON);
    EXPECT_EQ(frame->m_bigPreview->GetSize(), wxSize(60, 30));
    frame->m_header.previewPresent = 0;
    ShowPage(MAP_ICON);
    EXPECT_EQ(frame->m_bigPreview->GetSize(), wxSize(30, 15));
    EXPECT_EQ(frame->m_iconShowsPreview, 0);
    EXPECT_TRUE(frame->m_authorText->IsShown());
}

// Lights bring their tools on the environment, reflection and plates pages (there without "Apply to Light") and
// take them away on the icon and background pages; an emptied list hides them where they were shown, and the icon page then leaves them hidden.
// With the sun off, the placing switch and "Apply to Light" stay hidden everywhere.
TEST_F(RefreshPanel, LightToolsFollowTheLightsAndSunToolsTheSun)
{
    auto toolsShown = [this] {
        return std::vector<bool>{frame->m_sunMultiText->IsShown(), frame->m_generateLightsButton->IsShown(),
                                 frame->m_applyToLightBox->IsShown()};
    };
    const std::vector<bool> all(3, true), none(3, false);
    frame->m_lightCanvas->AddLight("Sun", 255, 255, 255, 1.0, 0.5, 0.5, "");
    frame->m_sunOn = 1;
    frame->m_sunMulti = 2.5f;

    ShowPage(MAP_ENVIRONMENT);
    EXPECT_EQ(toolsShown(), all);
    EXPECT_EQ(frame->m_sunMultiText->GetValue(), "2.500000");
    EXPECT_EQ(frame->m_sunPlaceSwitch->m_latched, 0);
    EXPECT_EQ(frame->m_sunOnOffSwitch->m_latched, 1);
    ShowPage(MAP_BACKGROUND);
    EXPECT_EQ(toolsShown(), none);
    // "Apply to Light" moves the sun with the map shifts, which the plates page has none of.
    ShowPage(MAP_PLATES);
    EXPECT_EQ(toolsShown(), (std::vector<bool>{true, true, false}));

    frame->m_lightCanvas->ClearLights();
    ShowPage(MAP_REFLECTION);
    EXPECT_EQ(toolsShown(), none);
    ShowPage(MAP_ICON);
    EXPECT_EQ(toolsShown(), none);

    frame->m_lightCanvas->AddLight("Sun", 255, 255, 255, 1.0, 0.5, 0.5, "");
    frame->m_sunOn = 0;
    for (int page = MAP_ICON; page <= MAP_PLATES; ++page)
    {
        SCOPED_TRACE(page);
        ShowPage(page);
        EXPECT_FALSE(frame->m_sunPlaceSwitch->IsShown());
        EXPECT_FALSE(frame->m_applyToLightBox->IsShown());
        EXPECT_EQ(frame->m_sunMultiText->IsShown(), page >= MAP_ENVIRONMENT);
    }
}

// Every refresh of the plates page hands a copy of the background to the plate view, which uploads it once it can
// draw, although it was queued while the view was hidden; the editor keeps its own float copy.
TEST_F(RefreshPanel, PlatesPageHandsTheBackgroundToThePlateView)
{
    ASSERT_FALSE(frame->m_plateView->IsShown());
    frame->m_background.present = 1;
    frame->m_bgFloatImage = MakeFloatImage(64, 32, [](int x, int) {
        return x < 32 ? FloatPixel{1, 0, 0} : FloatPixel{0, 1, 0};
    });
    frame->m_bgFloatLoaded = 1;
    ShowPage(MAP_PLATES);
    EXPECT_FALSE(SharedFloatImage);
    EXPECT_TRUE(frame->m_bgFloatImage);
    EXPECT_TRUE(frame->m_plateCanvas->IsShown());
    EXPECT_FALSE(frame->m_bigPreview->IsShown());

    GLCanvasPlate* view = frame->m_plateView;
    ASSERT_TRUE(PumpUntil([view] { return view->IsShownOnScreen(); }, 3000));
    // The drawable takes a moment after mapping before frames drawn into it read back.
    std::vector<int> halves;
    PumpUntil(
        [&] {
            view->Render();
            glReadBuffer(GL_BACK);
            view->Render();
            unsigned char rgb[6] = {};
            glReadPixels(100, 125, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
            glReadPixels(400, 125, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb + 3);
            halves.assign(rgb, rgb + 6);
            return halves == std::vector<int>{255, 0, 0, 0, 255, 0};
        },
        3000);
    EXPECT_EQ(view->m_hasBackground, 1);
    EXPECT_EQ(halves, (std::vector<int>{255, 0, 0, 0, 255, 0}));

    ShowPage(MAP_ICON);
    EXPECT_FALSE(frame->m_plateView->IsShown());
    EXPECT_FALSE(frame->m_plateCanvas->IsShown());
}

}  // namespace mainwindow
