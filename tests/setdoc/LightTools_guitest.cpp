// The main window's light tools with the real light list and panorama preview: placing a light or the sun by
// dragging in the preview, the sun switch, "Add Multible Lights", the list's changes reaching the preview and
// the panel, Generate Lights and the area-light export.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include <unistd.h>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/modalhook.h>
#include <wx/textctrl.h>

#include "controls/ApplyButton.h"
#include "controls/ApplySwitchButton.h"
#include "controls/MyCheckbox.h"
#include "controls/ReplaceFilesBox.h"
#include "lights/AreaLightExport.h"
#include "lights/MyAddMultibleLightsDialog.h"
#include "lights/MyBigFrame.h"
#include "lights/MyLightCanvas.h"
#include "platform/FolderListing.h"
#include "setdoc/MyFrame.h"
#include "skin/MainWindowIds.h"
#include "skin/Skin.h"
#include "support/GuiTestSupport.h"
#include "support/ObjTokenReader.h"
#include "support/TestSupport.h"

namespace {

wxColour SwatchColour(const wxBitmap& swatch)
{
    const wxImage image = swatch.ConvertToImage();
    return wxColour(image.GetRed(7, 7), image.GetGreen(7, 7), image.GetBlue(7, 7));
}

// A preview-size map (its picture is drawn from it at the preview's size): red of column c is c / 512 (exact
// in float), green 0.5, blue 0.25, in every row.
FreeImagePtr ColumnMap()
{
    return MakeFloatImage(500, 250,
                          [](int x, int) { return FloatPixel{static_cast<float>(x) / 512.0f, 0.5f, 0.25f}; });
}

struct LightValues
{
    std::vector<int> red, green, blue;
    std::vector<double> multi, u, v;
    bool operator==(const LightValues& o) const
    {
        return red == o.red && green == o.green && blue == o.blue && multi == o.multi && u == o.u && v == o.v;
    }
};

LightValues ValuesOf(const LightList& l)
{
    return {l.lightRed, l.lightGreen, l.lightBlue, l.lightMulti, l.lightU, l.lightV};
}

class LightTools : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetSkinColourDefaults(g_skinColours);
        frame = new MyFrame("Tessaro");
        frame->m_showWriteFailure = [this](const wxString& message) { messages.push_back(message); };
        lights = frame->m_lightCanvas;
        preview = frame->m_bigPreview;
        frame->Show();
        PumpUntil([this] { return frame->IsShownOnScreen(); }, 5000);
    }
    void TearDown() override
    {
        g_areaLightsChooser = ChooseAreaLightsWithDialog;
        g_askReplaceFiles = AskReplaceFilesWithBox;
        frame->Destroy();
        wxTheApp->ProcessPendingEvents();
    }

    // The environment (kind 2) or reflection (3) page with a float map and a 500 x 250 picture.
    void ShowMapPage(int kind, FreeImagePtr map)
    {
        MapSlot& slot = kind == MAP_ENVIRONMENT ? frame->m_environment : frame->m_reflection;
        slot.present = 1;
        slot.file = kind == MAP_ENVIRONMENT ? "environment.hdr" : "reflection.hdr";  // an empty name means no map
        slot.gamma = 0.0f;
        slot.multiply = 1.0f;
        if (kind == MAP_ENVIRONMENT)
        {
            frame->m_envFloatImage = std::move(map);
            frame->m_envFloatLoaded = frame->m_envFloatImage ? 1 : 0;
            frame->m_environmentDisplay = wxBitmap(500, 250, 24);
        }
        else
        {
            frame->m_refFloatImage = std::move(map);
            frame->m_refFloatLoaded = frame->m_refFloatImage ? 1 : 0;
            frame->m_reflectionDisplay = wxBitmap(500, 250, 24);
        }
        frame->m_currentMap = kind;
        frame->RefreshPanel();
    }

    void Mouse(wxEventType type, int x, int y, bool leftHeld, bool alt = false)
    {
        wxMouseEvent event(type);
        event.SetEventObject(preview);
        event.SetId(preview->GetId());
        event.SetPosition(wxPoint(x, y));
        event.SetLeftDown(leftHeld);
        event.SetAltDown(alt);
        preview->GetEventHandler()->ProcessEvent(event);
    }
    void Press(int x, int y) { Mouse(wxEVT_LEFT_DOWN, x, y, true); }
    void Drag(int x, int y, bool alt = false) { Mouse(wxEVT_MOTION, x, y, true, alt); }
    void Release(int x, int y) { Mouse(wxEVT_LEFT_UP, x, y, false); }

    void Command(wxWindow* target, int id)
    {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(target);
        target->GetEventHandler()->ProcessEvent(click);
    }
    // The light list's place box for `light`, as its press sends it.
    void PlaceBox(int light)
    {
        lights->m_selectedLight = light;
        Command(lights, ID_SUN_PLACE);
    }
    void PressList(int x, int y)
    {
        wxMouseEvent event(wxEVT_LEFT_DOWN);
        event.SetEventObject(lights);
        event.SetPosition(wxPoint(x, y));
        event.SetLeftDown(true);
        lights->GetEventHandler()->ProcessEvent(event);
    }
    void ExpectPlacingOver()
    {
        EXPECT_EQ(frame->m_placingMode, 0);
        EXPECT_EQ(preview->m_clickMode, 0);
        EXPECT_EQ(lights->m_placingOn, 0);
        EXPECT_EQ(lights->m_placingLight, -1);
        EXPECT_EQ(frame->m_sunPlaceSwitch->m_latched, 0);
        EXPECT_EQ(frame->m_sunPlaceSwitch->m_hover, 0);
    }

    MyFrame* frame = nullptr;
    MyLightCanvas* lights = nullptr;
    MyBigFrame* preview = nullptr;
    std::vector<wxString> messages;
};

TEST_F(LightTools, DraggingALightsDotPlacesItAndTheSunWhereItIsLetGo)
{
    for (int i = 0; i < 3; ++i)
        lights->AddLight("Light", 1, 2, 3, 0.5, 0.1 * i, 0.1, "");
    frame->m_sunOn = 1;
    frame->m_sunColour = {10, 20, 30};
    ShowMapPage(MAP_ENVIRONMENT, ColumnMap());
    ASSERT_EQ(preview->GetClientSize(), wxSize(500, 250));
    const LightValues before = ValuesOf(*lights);

    PlaceBox(2);
    EXPECT_EQ(frame->m_placingMode, 1);
    EXPECT_EQ(preview->m_clickMode, 1);
    EXPECT_EQ(preview->m_currentMarker, 2);
    EXPECT_EQ(frame->m_sunPlaceSwitch->m_latched, 1);

    // The list's editors were shown for light 2; the press hides them without changing the selection.
    lights->m_selectedLight = 2;
    lights->m_nameEdit->Show();
    Press(250, 125);
    EXPECT_FLOAT_EQ(lights->lightU[2], 0.5f);
    EXPECT_FLOAT_EQ(lights->lightV[2], 0.5f);
    EXPECT_EQ(lights->lightRed[2], 124);  // column 250: 250 / 512 * 255
    EXPECT_EQ(lights->lightGreen[2], 127);
    EXPECT_EQ(lights->lightBlue[2], 63);
    EXPECT_EQ(lights->lightMulti[2], 1.0);
    EXPECT_FALSE(lights->m_nameEdit->IsShown());
    EXPECT_EQ(lights->m_selectedLight, 2);
    EXPECT_EQ(frame->m_placingMode, 1);
    EXPECT_EQ(preview->markerRed[2], 124);

    // Alt keeps the colour while the light follows.
    Drag(300, 125, true);
    EXPECT_FLOAT_EQ(lights->lightU[2], 0.6f);
    EXPECT_EQ(lights->lightRed[2], 124);

    Release(300, 125);
    EXPECT_FLOAT_EQ(lights->lightU[2], 0.6f);
    EXPECT_FLOAT_EQ(lights->lightV[2], 0.5f);
    EXPECT_EQ(lights->lightRed[2], 149);  // column 300
    EXPECT_FLOAT_EQ(preview->markerU[2], 0.6f);
    ExpectPlacingOver();
    // Let go inside the preview: the sun goes there too, through its fields.
    EXPECT_FLOAT_EQ(frame->m_sunU, 0.6f);
    EXPECT_FLOAT_EQ(frame->m_sunV, 0.5f);
    EXPECT_EQ(frame->m_sunUText->GetValue(), "0.600000");
    EXPECT_EQ(frame->m_sunVText->GetValue(), "0.500000");
    EXPECT_EQ(frame->m_sunColourText->GetValue(), "10,20,30");
    EXPECT_EQ(SwatchColour(frame->m_sunSwatch), wxColour(10, 20, 30));
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(lights->lightU[i], before.u[i]);
        EXPECT_EQ(lights->lightRed[i], before.red[i]);
    }

    // The sun switch now places the sun alone: the light placed before stays where it is.
    const LightValues placed = ValuesOf(*lights);
    Command(frame->m_sunPlaceSwitch, ID_SUN_PLACE);
    EXPECT_EQ(preview->m_currentMarker, -1);
    Press(100, 50);
    Release(100, 50);
    EXPECT_TRUE(ValuesOf(*lights) == placed);
    EXPECT_FLOAT_EQ(frame->m_sunU, 0.2f);
    EXPECT_FLOAT_EQ(frame->m_sunV, 0.2f);
    ExpectPlacingOver();
}

TEST_F(LightTools, DraggingOutOfThePreviewEndsPlacingWithoutPlacingTheSun)
{
    for (int applyToLight : {0, 1})
    {
        SCOPED_TRACE(applyToLight);
        lights->ClearLights();
        lights->AddLight("Sun", 0, 0, 0, 1.0, 0.0, 0.0, "");
        frame->m_sunU = 0.3f;
        frame->m_sunV = 0.4f;
        frame->m_applyToLightBox->m_state = applyToLight;
        ShowMapPage(MAP_ENVIRONMENT, ColumnMap());
        preview->m_shiftU = 0.125f;
        preview->m_shiftV = 0.25f;

        PlaceBox(0);
        Press(250, 125);
        EXPECT_FLOAT_EQ(lights->lightU[0], 0.5f);
        Drag(600, 125);
        ExpectPlacingOver();
        EXPECT_FLOAT_EQ(lights->lightU[0], 0.5f);
        // Only the map shift moves the sun, and only with "Apply to Light".
        EXPECT_FLOAT_EQ(frame->m_sunU, applyToLight ? 0.425f : 0.3f);
        EXPECT_FLOAT_EQ(frame->m_sunV, applyToLight ? 0.65f : 0.4f);
        EXPECT_FLOAT_EQ(frame->m_savedSunU, 0.3f);  // the preview's sun while placing, and the sun before the shift

        // The next press in the preview does nothing to the light.
        Press(400, 125);
        EXPECT_FLOAT_EQ(lights->lightU[0], 0.5f);
    }
}

TEST_F(LightTools, OnTheIconPageOnlyTheEditorsHide)
{
    lights->AddLight("Sun", 5, 6, 7, 2.0, 0.25, 0.75, "");
    frame->m_header.iconPresent = 1;
    frame->m_iconDisplay = wxBitmap(500, 250, 24);
    frame->m_envFloatImage = ColumnMap();
    frame->m_envFloatLoaded = 1;
    frame->m_currentMap = MAP_ICON;
    frame->RefreshPanel();
    const LightValues before = ValuesOf(*lights);
    const float sunU = frame->m_sunU;

    PlaceBox(0);
    lights->m_nameEdit->Show();
    Press(250, 125);
    EXPECT_FALSE(lights->m_nameEdit->IsShown());
    EXPECT_TRUE(ValuesOf(*lights) == before);
    Release(250, 125);
    EXPECT_TRUE(ValuesOf(*lights) == before);
    EXPECT_EQ(frame->m_sunU, sunU);
    ExpectPlacingOver();
}

TEST_F(LightTools, StartingAndStoppingWithoutTouchingKeepsTheSun)
{
    lights->AddLight("Sun", 0, 0, 0, 1.0, 0.0, 0.0, "");
    frame->m_sunOn = 1;
    ShowMapPage(MAP_REFLECTION, ColumnMap());
    for (const float u : {0.37f, 0.0f, 0.999f})
    {
        frame->m_sunU = u;
        frame->m_sunV = 0.81f;
        Command(frame->m_sunPlaceSwitch, ID_SUN_PLACE);
        EXPECT_EQ(frame->m_placingMode, 1);
        Command(frame->m_sunPlaceSwitch, ID_SUN_PLACE);
        EXPECT_FLOAT_EQ(frame->m_sunU, u);
        EXPECT_FLOAT_EQ(frame->m_sunV, 0.81f);
        ExpectPlacingOver();
    }
}

TEST_F(LightTools, APickOnTheReflectionPageAveragesAndDividesByTheMeanBrightness)
{
    lights->AddLight("Sun", 0, 0, 0, 1.0, 0.0, 0.0, "");
    ShowMapPage(MAP_REFLECTION, MakeFloatImage(500, 250, [](int, int) { return FloatPixel{2, 1, 0.5f}; }));
    frame->m_reflection.gamma = 1.0f;
    frame->m_reflection.multiply = 1.0f;
    frame->m_reflection.stats.meanLevel = 50.0f;
    PlaceBox(0);
    Press(250, 125);
    EXPECT_DOUBLE_EQ(lights->lightMulti[0], 4.0);  // 2 / (50 / 100)
    EXPECT_EQ(lights->lightRed[0], 255);
    EXPECT_EQ(lights->lightGreen[0], 127);
    EXPECT_EQ(lights->lightBlue[0], 63);

    // A black map's mean of 0 is not divided by.
    frame->m_reflection.stats.meanLevel = 0.0f;
    Drag(260, 125);
    EXPECT_DOUBLE_EQ(lights->lightMulti[0], 2.0);
    Release(260, 125);
}

TEST_F(LightTools, TheSunSwitchTogglesTheSunAndItsLook)
{
    frame->m_sunOn = 1;
    ShowMapPage(MAP_ENVIRONMENT, ColumnMap());
    ApplySwitchButton* sun = frame->m_sunOnOffSwitch;
    Command(sun, ID_SUN_ONOFF);
    EXPECT_EQ(frame->m_sunOn, 0);
    EXPECT_EQ(sun->m_latched, 0);
    EXPECT_EQ(sun->m_hover, 0);
    // The panel was refreshed: without the sun there is nothing to place.
    EXPECT_FALSE(frame->m_sunPlaceSwitch->IsShown());
    Command(sun, ID_SUN_ONOFF);
    EXPECT_EQ(frame->m_sunOn, 1);
    EXPECT_EQ(sun->m_latched, 1);
    EXPECT_EQ(sun->m_hover, 1);
}

TEST_F(LightTools, TheSunColourFieldTakesThreeNumbers)
{
    frame->m_sunColourText->SetValue("255,200,100");
    EXPECT_EQ(frame->m_sunColour.red, 255);
    EXPECT_EQ(frame->m_sunColour.green, 200);
    EXPECT_EQ(frame->m_sunColour.blue, 100);
    frame->m_sunColourText->SetValue("7");  // no separator: unchanged
    EXPECT_EQ(frame->m_sunColour.red, 255);
}

// Answers "Add Multible Lights": types the text (when given) and leaves with OK, Cancel or the close box.
class AddLightsAnswer : public wxModalDialogHook
{
public:
    enum Leave
    {
        Ok,
        Cancel,
        CloseBox,
    };
    AddLightsAnswer(const char* text, Leave leave) : m_text(text), m_leave(leave) { Register(); }
    ~AddLightsAnswer() override { Unregister(); }
    int shown = 0;
    int told = 0;  // message boxes over the dialog

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* lights = dynamic_cast<MyAddMultibleLightsDialog*>(dialog);
        if (!lights)
        {
            ++told;
            return wxID_OK;
        }
        ++shown;
        EXPECT_EQ(lights->GetTitle(), "Add Multible Lights");
        EXPECT_EQ(lights->m_result, 0);
        if (m_text)
            lights->m_amountField->SetValue(m_text);
        if (m_leave != CloseBox)
        {
            wxCommandEvent click(wxEVT_BUTTON, m_leave == Ok ? ID_ADD_LIGHTS_OK : ID_ADD_LIGHTS_CANCEL);
            click.SetEventObject(lights);
            lights->GetEventHandler()->ProcessEvent(click);
        }
        // A forced close ends the loop with Cancel whichever button closed it.
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}

private:
    const char* m_text;
    Leave m_leave;
};

TEST_F(LightTools, AddMultibleLightsAppendsTheAmountRoundedUp)
{
    struct Case
    {
        const char* text;
        AddLightsAnswer::Leave leave;
        int added;
    };
    const Case cases[] = {
        {"2.5", AddLightsAnswer::Ok, 3},       {nullptr, AddLightsAnswer::Ok, 16},
        {"5", AddLightsAnswer::Cancel, 0},     {"5", AddLightsAnswer::CloseBox, 0},
        {"1e9", AddLightsAnswer::Ok, 0},       {"abc", AddLightsAnswer::Ok, 16},
        {"0", AddLightsAnswer::Ok, 0},         {"7 lights", AddLightsAnswer::Ok, 7},
    };
    ShowMapPage(MAP_ENVIRONMENT, ColumnMap());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text ? c.text : "(default)");
        lights->ClearLights();
        AddLightsAnswer answer(c.text, c.leave);
        const auto start = std::chrono::steady_clock::now();
        wxCommandEvent menu(wxEVT_MENU, ID_ADD_LIGHTS);
        frame->GetEventHandler()->ProcessEvent(menu);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(answer.shown, 1);
        // More than one command adds is told, not cut: the dialog waits with the limit in its field.
        EXPECT_EQ(answer.told, c.text && std::string(c.text) == "1e9" ? 1 : 0);
        ASSERT_EQ(lights->m_lightCount, c.added);
        if (c.added == 0)
            continue;
        EXPECT_EQ(lights->lightName[0], "Sun");
        EXPECT_EQ(lights->lightName.back(), c.added > 1 ? "Light" : "Sun");
        EXPECT_EQ(lights->lightMulti.back(), 0.0);
        // The dots and the light tools follow at once.
        EXPECT_EQ(preview->MarkerCount(), c.added);
        EXPECT_TRUE(frame->m_sunMultiText->IsShown());
    }
}

TEST_F(LightTools, ThePreviewAndPanelFollowTheLightListAtOnce)
{
    frame->m_sunOn = 1;
    ShowMapPage(MAP_ENVIRONMENT, ColumnMap());
    EXPECT_FALSE(frame->m_sunMultiText->IsShown());
    EXPECT_FALSE(frame->m_generateLightsButton->IsShown());

    // The list's "Add Light" row: the light tools and the dot appear.
    PressList(50, 10);
    wxTheApp->ProcessPendingEvents();
    ASSERT_EQ(lights->m_lightCount, 1);
    EXPECT_TRUE(frame->m_sunMultiText->IsShown());
    EXPECT_TRUE(frame->m_generateLightsButton->IsShown());
    EXPECT_TRUE(frame->m_applyToLightBox->IsShown());
    EXPECT_EQ(preview->MarkerCount(), 1);
    EXPECT_EQ(preview->m_markersHidden, 0);

    lights->Scroll(0, 0);
    PressList(50, 140);  // the second "Add Light" row
    wxTheApp->ProcessPendingEvents();
    ASSERT_EQ(lights->m_lightCount, 2);
    EXPECT_EQ(preview->MarkerCount(), 2);

    // A recoloured light's dot takes the new colour.
    lights->Scroll(0, 0);
    lights->m_chooseColour = [](const wxColour&) { return std::optional<wxColour>(wxColour(40, 50, 60)); };
    PressList(60, 60);   // light 0's panel: selects it
    PressList(80, 50);   // its swatch
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(preview->markerRed[0], 40);
    EXPECT_EQ(preview->markerBlue[0], 60);

    // Deleting one of the two lights leaves one dot.
    PressList(20, 10);  // light 0's delete box
    wxTheApp->ProcessPendingEvents();
    ASSERT_EQ(lights->m_lightCount, 1);
    EXPECT_EQ(preview->MarkerCount(), 1);
}

TEST_F(LightTools, GenerateLightsPlacesTheLightsWithTheClicksModifiers)
{
    // Two bright texels of different strength, the left one outweighing the rest of the map: one light each.
    FreeImagePtr map = MakeFloatImage(8, 4, [](int x, int y) {
        if (x == 1 && y == 2)
            return FloatPixel{4, 4, 4};
        if (x == 6 && y == 1)
            return FloatPixel{6, 3, 1.5f};
        return FloatPixel{0, 0, 0};
    });
    lights->AddLight("Sun", 0, 0, 0, 0.0, 0.0, 0.0, "");
    lights->AddLight("Light", 0, 0, 0, 0.0, 0.0, 0.0, "");
    frame->m_sunMulti = 4.0f;
    ShowMapPage(MAP_ENVIRONMENT, std::move(map));
    frame->m_environment.gamma = 1.0f;
    ApplyButton* button = frame->m_generateLightsButton;
    ASSERT_TRUE(button->IsShown());

    // A plain click gives each light its texel's brightness over its luminance less the mean luminance of its
    // region, a third of that: the left texel's region holds 8 texels, the right one's 24.
    auto luminance = [](double r, double g, double b) { return 0.1215 * r + 0.7154 * g + 0.0721 * b; };
    const double plainFirst = (12.0 / luminance(4, 4, 4) - luminance(4, 4, 4) / 8) / 3;
    const double plainSecond = (10.5 / luminance(6, 3, 1.5) - luminance(6, 3, 1.5) / 24) / 3;
    struct Case
    {
        const char* what;
        bool alt, ctrl;
        float target;  // the sun's intensity
        double first, second;
    };
    const Case cases[] = {
        {"Plain: each light's own measure", false, false, 4.0f, plainFirst, plainSecond},
        {"Plain: the target plays no part", false, false, 9.0f, plainFirst, plainSecond},
        {"Alt: the intensities sum to the target", true, false, 4.0f, 1.6, 2.4},
        {"Ctrl: the largest equals the target", false, true, 4.0f, 8.0 / 3, 4.0},
        {"Ctrl wins over Alt", true, true, 4.0f, 8.0 / 3, 4.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        frame->m_sunMulti = c.target;
        wxMouseEvent press(wxEVT_LEFT_DOWN);
        press.SetEventObject(button);
        press.SetPosition(wxPoint(5, 5));
        press.SetAltDown(c.alt);
        press.SetControlDown(c.ctrl);
        button->GetEventHandler()->ProcessEvent(press);
        wxMouseEvent release(press);
        release.SetEventType(wxEVT_LEFT_UP);
        button->GetEventHandler()->ProcessEvent(release);
        EXPECT_DOUBLE_EQ(lights->lightU[0], 1.0 / 8);
        EXPECT_DOUBLE_EQ(lights->lightV[0], 1.0 / 4);  // scan line 2 of 4 is row 1
        EXPECT_DOUBLE_EQ(lights->lightU[1], 6.0 / 8);
        EXPECT_DOUBLE_EQ(lights->lightV[1], 2.0 / 4);
        EXPECT_EQ(lights->lightGreen[1], 127);
        EXPECT_NEAR(lights->lightMulti[0], c.first, 1e-12);
        EXPECT_NEAR(lights->lightMulti[1], c.second, 1e-12);
        EXPECT_EQ(preview->markerU[1], 6.0 / 8);
    }

    // Without the map's float image, on another page, or without the map, nothing changes.
    const LightValues placed = ValuesOf(*lights);
    frame->m_envFloatLoaded = 0;
    Command(button, ID_GENERATE_LIGHTS);
    frame->m_envFloatLoaded = 1;
    frame->m_currentMap = MAP_BACKGROUND;
    frame->m_background.present = 1;
    Command(button, ID_GENERATE_LIGHTS);
    frame->m_currentMap = MAP_REFLECTION;
    Command(button, ID_GENERATE_LIGHTS);
    EXPECT_TRUE(ValuesOf(*lights) == placed);
}

TEST_F(LightTools, ExportObjectLightsWritesTheFilesAndKeepsTheNewPlaces)
{
    TempFolder folder;
    // A green map: the plain intensity of its brightest texel comes out below 0 and stays so.
    FreeImagePtr map = MakeFloatImage(40, 20, [](int x, int y) {
        return x == 13 && y == 12 ? FloatPixel{0, 2.5f, 0} : FloatPixel{0, 2, 0};
    });
    lights->AddLight("Sun", 1, 1, 1, 9.0, 0.9, 0.9, "");
    ShowMapPage(MAP_ENVIRONMENT, std::move(map));

    int asked = 0;
    std::optional<wxString> answer;
    g_areaLightsChooser = [&](wxWindow*, const wxString&) {
        ++asked;
        return answer;
    };
    auto exportLights = [&] {
        wxCommandEvent menu(wxEVT_MENU, ID_EXPORT_AREA_LIGHTS);
        frame->GetEventHandler()->ProcessEvent(menu);
    };

    // On a page without a light map's pixels the menu item says why it does nothing, and asks for no file.
    std::vector<wxString> told;
    frame->m_tellUser = [&](const wxString& message) { told.push_back(message); };
    frame->m_currentMap = MAP_BACKGROUND;
    exportLights();
    frame->m_currentMap = MAP_ENVIRONMENT;
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].StartsWith("Export ObjectLights works on the Environment or the Reflection map"));
    EXPECT_EQ(asked, 0);

    // Cancelled: nothing changes.
    const LightValues before = ValuesOf(*lights);
    exportLights();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(ValuesOf(*lights) == before);

    answer = folder.File("lights");
    exportLights();
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(wxFileName::FileExists(folder.File("lights.obj")));
    EXPECT_TRUE(wxFileName::FileExists(folder.File("lights.mtl")));
    EXPECT_TRUE(wxFileName::FileExists(folder.File("test_0.exr")));
    EXPECT_DOUBLE_EQ(lights->lightU[0], 13.0 / 40);
    EXPECT_DOUBLE_EQ(lights->lightV[0], 7.0 / 20);
    EXPECT_LT(lights->lightMulti[0], 0.0);
    EXPECT_EQ(preview->markerU[0], 13.0 / 40);

    // The files cannot be written: one message, the old files stay.
    const std::string oldMaterials = ReadFileBytes(folder.File("lights.mtl"));
    ASSERT_TRUE(wxRemoveFile(folder.File("lights.obj")));
    ASSERT_TRUE(wxFileName::Mkdir(folder.File("lights.obj")));
    int replaceAsked = 0;
    g_askReplaceFiles = [&](wxWindow*, const wxString&, const wxString&) { return ++replaceAsked > 0; };
    exportLights();
    EXPECT_EQ(replaceAsked, 1);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(ReadFileBytes(folder.File("lights.mtl")), oldMaterials);

    // On a page without a float map the dialog is not even shown.
    frame->m_currentMap = MAP_ICON;
    exportLights();
    EXPECT_EQ(asked, 3);
}

// The save dialog asks about the OBJ file alone; the other files the export writes beside it are asked about
// once, together, before anything is written.
class AreaLightReplacing : public LightTools
{
protected:
    void SetUp() override
    {
        LightTools::SetUp();
        g_areaLightsChooser = [this](wxWindow*, const wxString&) { return std::optional<wxString>(chosen); };
        g_askReplaceFiles = [this](wxWindow*, const wxString&, const wxString& question) {
            questions.push_back(question);
            return reply;
        };
    }
    // Two lights on a map whose brightest texels are (5, 3) and (30, 14).
    void TwoLights()
    {
        lights->AddLight("Sun", 1, 1, 1, 1.0, 0.5, 0.5, "");
        lights->AddLight("Lamp", 1, 1, 1, 1.0, 0.5, 0.5, "");
        ShowMapPage(MAP_ENVIRONMENT, MakeFloatImage(40, 20, [](int x, int y) {
                        const bool hot = (x == 5 && y == 3) || (x == 30 && y == 14);
                        return hot ? FloatPixel{4, 4, 4} : FloatPixel{0.5f, 0.5f, 0.5f};
                    }));
    }
    void ExportLights()
    {
        wxCommandEvent menu(wxEVT_MENU, ID_EXPORT_AREA_LIGHTS);
        frame->GetEventHandler()->ProcessEvent(menu);
    }
    // The file names the question lists, one a line after its first.
    static std::vector<wxString> NamesIn(const wxString& question)
    {
        std::vector<wxString> lines;
        for (const wxString& line : wxSplit(question, '\n', '\0'))
            lines.push_back(line);
        return std::vector<wxString>(lines.begin() + 1, lines.end());
    }

    wxString chosen;
    bool reply = false;
    std::vector<wxString> questions;
};

TEST_F(AreaLightReplacing, NoKeepsTheFilesAndTheLightsYesReplacesThem)
{
    TempFolder folder;
    WriteFileBytes(folder.File("lights.mtl"), "my materials");
    WriteFileBytes(folder.File("test_1.exr"), "my crop");
    WriteFileBytes(folder.File("test_2.exr"), "not one of the two crops");
    TwoLights();
    const LightValues before = ValuesOf(*lights);
    chosen = folder.File("lights.obj");

    ExportLights();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_TRUE(questions[0].Contains(folder.Path())) << questions[0];
    EXPECT_EQ(NamesIn(questions[0]), (std::vector<wxString>{"lights.mtl", "test_1.exr"})) << questions[0];
    EXPECT_EQ(ReadFileBytes(folder.File("lights.mtl")), "my materials");
    EXPECT_EQ(ReadFileBytes(folder.File("test_1.exr")), "my crop");
    EXPECT_FALSE(wxFileName::Exists(folder.File("lights.obj")));
    EXPECT_FALSE(wxFileName::Exists(folder.File("test_0.exr")));
    EXPECT_TRUE(ValuesOf(*lights) == before);
    EXPECT_TRUE(messages.empty());

    reply = true;
    ExportLights();
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_EQ(ReadFileBytes(folder.File("lights.mtl")).rfind("# Tessaro 1.2: export Lights as area objs\r\n", 0), 0u);
    EXPECT_EQ(ReadFileBytes(folder.File("test_1.exr")).rfind("\x76\x2f\x31\x01", 0), 0u);  // OpenEXR's magic
    EXPECT_TRUE(wxFileName::FileExists(folder.File("lights.obj")));
    EXPECT_TRUE(wxFileName::FileExists(folder.File("test_0.exr")));
    EXPECT_EQ(ReadFileBytes(folder.File("test_2.exr")), "not one of the two crops");
    EXPECT_FALSE(ValuesOf(*lights) == before);
    EXPECT_TRUE(messages.empty());
}

TEST_F(AreaLightReplacing, OnlyFilesThatStandAreAskedAbout)
{
    struct Case
    {
        const char* what;
        std::vector<wxString> standing;  // files in the folder before the export ("/" a folder, "@" a dead link)
        const char* chosenName;
        std::vector<wxString> asked;  // empty: no question
    };
    const Case cases[] = {
        {"a fresh folder", {}, "lights.obj", {}},
        {"the OBJ file the dialog asked about", {"lights.obj"}, "lights.obj", {}},
        {"an OBJ file named without its ending", {"lights.obj", "test_0.exr"}, "lights", {"lights.obj", "test_0.exr"}},
        {"a folder at a crop's name", {"test_0.exr/"}, "lights.obj", {"test_0.exr"}},
        {"a link leading nowhere at the MTL file's name", {"lights.mtl@"}, "lights.obj", {"lights.mtl"}},
    };
    TwoLights();
    reply = false;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        for (const wxString& name : c.standing)
            if (name.EndsWith("/"))
                ASSERT_TRUE(wxFileName::Mkdir(folder.File(name.BeforeLast('/'))));
            else if (name.EndsWith("@"))
                ASSERT_EQ(::symlink("nowhere", folder.File(name.BeforeLast('@')).utf8_str()), 0);
            else
                WriteFileBytes(folder.File(name), "mine");
        questions.clear();
        chosen = folder.File(c.chosenName);
        ExportLights();
        if (c.asked.empty())
        {
            EXPECT_TRUE(questions.empty());
            EXPECT_TRUE(wxFileName::FileExists(folder.File("lights.mtl")));
            EXPECT_TRUE(wxFileName::FileExists(folder.File("test_1.exr")));
        }
        else
        {
            ASSERT_EQ(questions.size(), 1u);
            EXPECT_EQ(NamesIn(questions[0]), c.asked) << questions[0];
            for (const wxString& name : c.standing)
                if (name.EndsWith("/"))
                    EXPECT_TRUE(wxFileName::DirExists(folder.File(name.BeforeLast('/')))) << name;
                else if (name.EndsWith("@"))
                    EXPECT_TRUE(wxFileName::Exists(folder.File(name.BeforeLast('@')), wxFILE_EXISTS_SYMLINK)) << name;
                else
                    EXPECT_EQ(ReadFileBytes(folder.File(name)), "mine") << name;
        }
    }
}

// With no lights there is nothing to crop, and the two text files are written with their first lines alone.
TEST_F(AreaLightReplacing, NoLightsWriteTheTextFilesWithoutObjects)
{
    TempFolder folder;
    ShowMapPage(MAP_ENVIRONMENT, ColumnMap());
    ASSERT_TRUE(lights->lightU.empty());
    chosen = folder.File("none.obj");
    ExportLights();
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(ReadFileBytes(folder.File("none.obj")),
              "# Tessaro 1.2: export Lights as area objs\r\nmtllib none.mtl\r\n");
    EXPECT_EQ(ReadFileBytes(folder.File("none.mtl")), "# Tessaro 1.2: export Lights as area objs\r\n");
    EXPECT_FALSE(wxFileName::Exists(folder.File("test_0.exr")));
}

// Other programs split the OBJ file's names at blanks: a chosen name with one is refused before anything is
// written, saying why; a folder with blanks is no matter, as the files name each other without it.
TEST_F(AreaLightReplacing, EveryFileTheLightsNameIsFoundByAReaderThatSplitsAtBlanks)
{
    TempFolder folder;
    ASSERT_TRUE(wxFileName::Mkdir(folder.File("my lights")));
    TwoLights();
    std::vector<wxString> told;
    frame->m_tellUser = [&](const wxString& message) { told.push_back(message); };
    const LightValues before = ValuesOf(*lights);
    for (const char* name : {"my lights/area lights.obj", "my lights/area\tlights", "my lights/lights .obj"})
    {
        told.clear();
        chosen = folder.File(name);
        ExportLights();
        ASSERT_EQ(told.size(), 1u) << name;
        EXPECT_TRUE(told[0].Contains("blank")) << told[0];
        EXPECT_TRUE(questions.empty());
        EXPECT_TRUE(ListFolder(folder.File("my lights"), FolderEntryKind::Files).empty()) << name;
        EXPECT_TRUE(ValuesOf(*lights) == before) << name;
    }

    chosen = folder.File("my lights/area_lights.obj");
    ExportLights();
    EXPECT_TRUE(messages.empty());
    const objtokens::ObjReferences found = objtokens::ReadObjReferences(chosen);
    EXPECT_EQ(found.materialFiles, 1);
    EXPECT_EQ(found.textures, 2);
    EXPECT_TRUE(found.missing.empty()) << found.missing.front();
}

}  // namespace
