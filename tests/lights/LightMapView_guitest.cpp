// Lights and the panorama preview of a shifted map with North not 0: the spot a light is found on, the dot it is
// drawn with, the pixel a drop on the preview samples and the set file all agree.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/textctrl.h>

#include "controls/ApplyButton.h"
#include "lights/BigPreviewRules.h"
#include "lights/LightShiftRules.h"
#include "lights/MyBigFrame.h"
#include "lights/MyLightCanvas.h"
#include "setdoc/MyFrame.h"
#include "skin/MainWindowIds.h"
#include "skin/Skin.h"
#include "support/GuiTestSupport.h"
#include "support/TestSupport.h"

namespace {

constexpr int kW = 500;
constexpr int kH = 250;

// A dim map the size of the preview with a 6 x 6 sun at columns 98..103, rows 46..51 from the top, and a 6 x 6
// grey lamp at columns 396..401, rows 176..181: median cut gives the sun to the first light, the lamp to the second.
bool InSun(int column, int row)
{
    return column >= 98 && column <= 103 && row >= 46 && row <= 51;
}
bool InLamp(int column, int row)
{
    return column >= 396 && column <= 401 && row >= 176 && row <= 181;
}
FreeImagePtr SunAndLampMap()
{
    return MakeFloatImage(kW, kH, [](int x, int y) {
        const int row = kH - 1 - y;
        if (InSun(x, row))
            return FloatPixel{40.0f, 36.0f, 30.0f};
        if (InLamp(x, row))
            return FloatPixel{8.0f, 8.0f, 8.0f};
        return FloatPixel{0.01f, 0.01f, 0.01f};
    });
}

// The map pixel the preview shows at a view pixel, by the preview's own drawing rule.
struct MapPixel
{
    int column, row;
};
MapPixel ShownAt(const MyBigFrame& preview, PreviewPoint at)
{
    const PreviewWrap wrap = PreviewWrapOf(preview.m_shiftU, preview.m_northOffset, preview.m_shiftV, kW, kH);
    return {((at.x - wrap.x) % kW + kW) % kW, ((at.y - wrap.y) % kH + kH) % kH};
}

class LightMapView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetSkinColourDefaults(g_skinColours);
        frame = new MyFrame("Tessaro");
        frame->m_showWriteFailure = [this](const wxString& message) { messages.push_back(message); };
        frame->m_tellUser = [this](const wxString& message) { messages.push_back(message); };
        lights = frame->m_lightCanvas;
        preview = frame->m_bigPreview;
        frame->Show();
        PumpUntil([this] { return frame->IsShownOnScreen(); }, 5000);

        frame->m_environment.present = 1;
        frame->m_environment.file = "environment.hdr";
        frame->m_environment.gamma = 1.0f;
        frame->m_environment.multiply = 1.0f;
        frame->m_environment.u = 0.25f;
        frame->m_envFloatImage = SunAndLampMap();
        frame->m_envFloatLoaded = 1;
        frame->m_environmentDisplay = wxBitmap(kW, kH, 24);
        frame->m_currentMap = MAP_ENVIRONMENT;
        frame->m_northText->SetValue("12.5");  // as typed: the set and the preview take it
        frame->RefreshPanel();
    }
    void TearDown() override
    {
        frame->Destroy();
        wxTheApp->ProcessPendingEvents();
    }

    void Mouse(wxEventType type, PreviewPoint at, bool leftHeld)
    {
        wxMouseEvent event(type);
        event.SetEventObject(preview);
        event.SetId(preview->GetId());
        event.SetPosition(wxPoint(at.x, at.y));
        event.SetLeftDown(leftHeld);
        preview->GetEventHandler()->ProcessEvent(event);
    }
    // Places `light` with the list's place box, pressed and let go at `at`.
    void DropLight(int light, PreviewPoint at)
    {
        lights->m_selectedLight = light;
        wxCommandEvent place(wxEVT_BUTTON, ID_SUN_PLACE);
        place.SetEventObject(lights);
        lights->GetEventHandler()->ProcessEvent(place);
        ASSERT_EQ(frame->m_placingMode, 1);
        Mouse(wxEVT_LEFT_DOWN, at, true);
        Mouse(wxEVT_LEFT_UP, at, false);
    }
    void GenerateLights()
    {
        wxCommandEvent click(wxEVT_BUTTON, ID_GENERATE_LIGHTS);
        click.SetEventObject(frame->m_generateLightsButton);
        frame->m_generateLightsButton->GetEventHandler()->ProcessEvent(click);
    }
    // The preview as it paints itself, with or without its dots.
    wxImage Painted(bool dots)
    {
        const int hidden = preview->m_markersHidden;
        preview->m_markersHidden = dots ? 0 : 1;
        wxBitmap bitmap(kW, kH, 24);
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxBLACK_BRUSH);
            dc.Clear();
            preview->Draw(dc);
        }
        preview->m_markersHidden = hidden;
        return bitmap.ConvertToImage();
    }
    // Each light's dot is drawn in its colour, and where it is drawn the picture without dots shows its spot (both
    // spots are far brighter than the map around them, which shows nearly black).
    void ExpectDotsOnSpots(const char* when)
    {
        SCOPED_TRACE(when);
        frame->SyncLightMarkers();
        const wxImage bare = Painted(false);
        const wxImage dotted = Painted(true);
        for (int i = 0; i < 2; ++i)
        {
            const PreviewPoint at = Dot(i);
            ASSERT_TRUE(at.x >= 0 && at.x < kW && at.y >= 0 && at.y < kH) << i;
            EXPECT_GT(bare.GetRed(at.x, at.y), 200) << "light " << i << " at " << at.x << "," << at.y;
            EXPECT_GT(bare.GetBlue(at.x, at.y), 200) << "light " << i << " at " << at.x << "," << at.y;
            EXPECT_EQ(dotted.GetRed(at.x, at.y), lights->lightRed[static_cast<size_t>(i)]) << "light " << i;
            EXPECT_EQ(dotted.GetGreen(at.x, at.y), lights->lightGreen[static_cast<size_t>(i)]) << "light " << i;
        }
    }
    void Apply()
    {
        wxCommandEvent apply(wxEVT_BUTTON, ID_APPLY_TO_LIGHT);
        frame->GetEventHandler()->ProcessEvent(apply);
    }
    PreviewPoint Dot(int light) const
    {
        const auto k = static_cast<size_t>(light);
        return PreviewDotCentre(preview->markerU[k], preview->markerV[k], kW, kH);
    }

    MyFrame* frame = nullptr;
    MyLightCanvas* lights = nullptr;
    MyBigFrame* preview = nullptr;
    std::vector<wxString> messages;
};

TEST_F(LightMapView, FoundDroppedAndReopenedLightsStayOnTheirSpots)
{
    ASSERT_EQ(preview->GetClientSize(), wxSize(kW, kH));
    ASSERT_DOUBLE_EQ(preview->m_northOffset, 12.5 / 180.0);
    ASSERT_EQ(preview->m_shiftU, 0.25f);

    lights->AddLight("Sun", 0, 0, 0, 1.0, 0.0, 0.0, "");
    lights->AddLight("Lamp", 0, 0, 0, 1.0, 0.0, 0.0, "");
    lights->AddLight("Spare", 0, 0, 0, 1.0, 0.0, 0.0, "");
    lights->m_lightCount = 2;  // the third is only dropped by hand below
    GenerateLights();
    lights->m_lightCount = 3;
    frame->SyncLightMarkers();

    // Found on the spots, stored as the preview shows them: the dots sit on the spots.
    const MapPixel sunShown = ShownAt(*preview, Dot(0));
    const MapPixel lampShown = ShownAt(*preview, Dot(1));
    EXPECT_TRUE(InSun(sunShown.column, sunShown.row)) << sunShown.column << "," << sunShown.row;
    EXPECT_TRUE(InLamp(lampShown.column, lampShown.row)) << lampShown.column << "," << lampShown.row;
    EXPECT_NEAR(lights->lightU[0], WrapUnit(98.0 / kW + 0.25 + 12.5 / 180.0), 1e-9);
    EXPECT_NEAR(lights->lightV[0], 46.0 / kH, 1e-9);
    EXPECT_EQ(lights->lightRed[0], 255);
    EXPECT_EQ(lights->lightGreen[0], 229);

    // A light dropped on the sun's dot samples the sun, and so does the sun itself nudged where it was found.
    DropLight(2, Dot(0));
    EXPECT_EQ(lights->lightRed[2], 255);
    EXPECT_EQ(lights->lightGreen[2], 229);
    EXPECT_EQ(lights->lightBlue[2], 191);
    EXPECT_DOUBLE_EQ(lights->lightMulti[2], 40.0);
    DropLight(0, Dot(0));
    EXPECT_DOUBLE_EQ(lights->lightMulti[0], 40.0);
    EXPECT_TRUE(InSun(ShownAt(*preview, Dot(0)).column, ShownAt(*preview, Dot(0)).row));
    // Dropped on the lamp's dot: the lamp, not a spot a quarter turn away.
    DropLight(2, Dot(1));
    EXPECT_DOUBLE_EQ(lights->lightMulti[2], 8.0);
    EXPECT_EQ(lights->lightRed[2], 255);

    // Saved and read back: every light at the same place, the same shift and North.
    TempFolder folder;
    const std::vector<double> u = lights->lightU;
    const std::vector<double> v = lights->lightV;
    ASSERT_TRUE(frame->WriteSetFile(folder.File("set.vxl")).ok);
    lights->ClearLights();
    frame->m_header.north = 0.0f;
    frame->m_environment.u = 0.0f;
    frame->ReadSetFile(folder.File("set.vxl"), folder.Path());
    EXPECT_EQ(frame->m_header.north, 12.5f);
    EXPECT_EQ(frame->m_environment.u, 0.25f);
    ASSERT_EQ(lights->m_lightCount, 3);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(lights->lightU[i], u[i], 1e-6) << i;
        EXPECT_NEAR(lights->lightV[i], v[i], 1e-6) << i;
    }
}

// Generate, Apply, Shift, Apply, Save and reopen, Apply: with North 0 and 12.5 the dots stay on their spots.
TEST_F(LightMapView, LightsStayOnTheirSpotsThroughApplySaveAndReopen)
{
    for (const char* north : {"0", "12.5"})
    {
        SCOPED_TRACE(north);
        lights->ClearLights();
        frame->m_northText->SetValue(north);
        frame->m_shiftUText->SetValue("0.25");
        lights->AddLight("Sun", 0, 0, 0, 1.0, 0.0, 0.0, "");
        lights->AddLight("Lamp", 0, 0, 0, 1.0, 0.0, 0.0, "");
        GenerateLights();
        ExpectDotsOnSpots("generated");
        Apply();
        ExpectDotsOnSpots("applied right after generating");

        frame->m_shiftUText->SetValue("0.5");
        ASSERT_EQ(frame->m_environment.u, 0.5f);
        const std::vector<double> before = lights->lightU;
        Apply();
        EXPECT_NEAR(lights->lightU[0], WrapUnit(before[0] + 0.25), 1e-9);
        ExpectDotsOnSpots("applied after the shift");
        Apply();
        ExpectDotsOnSpots("applied twice");

        TempFolder folder;
        ASSERT_TRUE(frame->WriteSetFile(folder.File("set.vxl")).ok);
        frame->m_shiftUText->SetValue("0");
        frame->m_northText->SetValue("40");
        ASSERT_TRUE(frame->ReadSetFile(folder.File("set.vxl"), folder.Path()));
        // Read back onto the environment page, as the user would look at it.
        frame->m_environment.present = 1;
        frame->m_envFloatImage = SunAndLampMap();
        frame->m_envFloatLoaded = 1;
        frame->m_environmentDisplay = wxBitmap(kW, kH, 24);
        frame->m_currentMap = MAP_ENVIRONMENT;
        frame->RefreshPanel();
        ASSERT_EQ(frame->m_environment.u, 0.5f);
        ASSERT_EQ(lights->m_lightCount, 2);
        ExpectDotsOnSpots("reopened");
        Apply();
        ExpectDotsOnSpots("applied after reopening");
    }
}

TEST_F(LightMapView, ApplyToLightMovesTheLightsByTheShiftThePreviewShows)
{
    lights->AddLight("Sun", 0, 0, 0, 1.0, 0.9, 0.2, "");
    frame->m_environment.v = -0.4f;
    frame->RefreshPanel();
    wxCommandEvent apply(wxEVT_BUTTON, ID_APPLY_TO_LIGHT);
    frame->GetEventHandler()->ProcessEvent(apply);
    const UnitPoint moved = MapToView({0.9, 0.2}, MapViewShiftOf(0.25f, -0.4f, 12.5));
    EXPECT_NEAR(lights->lightU[0], moved.u, 1e-12);
    EXPECT_NEAR(lights->lightV[0], moved.v, 1e-12);
    EXPECT_NEAR(lights->lightU[0], 0.9 + 0.25 + 12.5 / 180.0 - 1.0, 1e-7);
    EXPECT_NEAR(lights->lightV[0], 0.8, 1e-7);
}

}  // namespace
