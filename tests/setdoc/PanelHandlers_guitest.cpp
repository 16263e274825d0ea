// The editing panel's handlers in the started editor: fields typed into or set by the program, sliders dragged,
// the projection choice, the check box and the time button, each checked against the set in memory.
#include <climits>

#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "controls/ApplyButton.h"
#include "controls/MyCheckbox.h"
#include "controls/MyPopup.h"
#include "controls/MySlider.h"
#include "imaging/ImageFile.h"
#include "lights/MyBigFrame.h"
#include "platform/Saturate.h"
#include "skin/MainWindowIds.h"
#include "setdoc/MainWindowTestSupport.h"
#include "support/CommaDecimalLocale.h"
#include "support/TestSupport.h"

namespace mainwindow {
namespace {

// Each test runs on the started editor that StartedEditor sets up, and gets its own temporary
// folder for the map files it writes.
class PanelHandlers : public StartedEditor
{
protected:
    void SetUp() override
    {
        StartedEditor::SetUp();
        // No test starts with a clock function; the time-button test installs a fixed one, so the
        // fields it fills have known values.
        frame->m_nowClock = nullptr;
    }

    // Loads a uniform float map of the given grey into the environment (2) or reflection (3) float copy.
    void LoadFloatMap(int kind, float grey)
    {
        // Every pixel has the same grey in all three channels, so one pixel's displayed byte can
        // be predicted from the grey and the gamma alone.
        const FreeImagePtr image =
            MakeFloatImage(40, 20, [=](int, int) { return FloatPixel{grey, grey, grey}; });
        // The kind is part of the file name, so loading both the environment and the reflection
        // map in one test writes two separate files.
        const wxString path = folder.File(wxString::Format("map%d.pfm", kind));
        // A failed assertion here returns from this helper only; the calling test goes on and
        // fails at its later checks.
        ASSERT_TRUE(SaveImage(image.get(), path, FIF_PFM));
        ASSERT_TRUE(frame->LoadMapImage(path, kind));
    }

    TempFolder folder;
};

// The set's name and the texts the panel shows have their whole text as tooltip when wider than their fields, as
// typed too; a text that fits has none.
TEST_F(PanelHandlers, TextsWiderThanTheirFieldsHaveTheWholeTextAsTooltip)
{
    const wxString longName = "Alpine meadow at sunrise, late summer (bracketed 9 EV)";
    frame->m_nameText->SetValue(longName);
    EXPECT_EQ(frame->m_header.name, longName);
    EXPECT_EQ(frame->m_nameText->GetToolTipText(), longName);
    // A short name that fits clears the tooltip the long one left.
    frame->m_nameText->SetValue("Alps");
    EXPECT_EQ(frame->m_nameText->GetToolTipText(), "");

    // Spaces, slashes and quotation marks must come back unchanged in both the field and its
    // tooltip.
    const wxString path = "/home/someone/Pictures/HDRI Library/Outdoor collections 2026/\"quoted\" sunset.exr";
    frame->ShowFieldText(frame->m_fileText, path);
    EXPECT_EQ(frame->m_fileText->GetValue(), path);
    EXPECT_TRUE(frame->m_fileText->IsEditable());
    EXPECT_EQ(frame->m_fileText->GetToolTipText(), path);
    frame->ShowFieldText(frame->m_fileText, "sun.exr");
    EXPECT_EQ(frame->m_fileText->GetToolTipText(), "");
}

TEST_F(PanelHandlers, DateAndTimeFieldsLimitAndCarry)
{
    // The date and time fields store on every page, so the page chosen here does not matter.
    frame->m_currentMap = MAP_BACKGROUND;  // any page
    frame->m_header.day = 7;
    // One change: the field, the text put into it, the header member it writes, the value stored
    // there, the text the field keeps, and the field that receives a character beyond the field's
    // width, with that character.
    struct Case
    {
        wxTextCtrl* MyFrame::*field;
        const char* text;
        int SetHeader::*target;
        int stored;
        const char* shown;
        wxTextCtrl* MyFrame::*next;  // null: no carry
        const char* carried;
    };
    // The limit applies to the stored value only: month "13" stores 12 but keeps showing "13". A
    // year takes four characters, so "20145" keeps "2014" and hands "5" to the month, and "1e300"
    // keeps "1e30" and stores INT_MAX, as that number lies far past the int range.
    const Case cases[] = {
        {&MyFrame::m_monthText, "13", &SetHeader::month, 12, "13", nullptr, ""},
        {&MyFrame::m_monthText, "123", &SetHeader::month, 12, "12", &MyFrame::m_dayText, "3"},
        {&MyFrame::m_yearText, "20145", &SetHeader::year, 2014, "2014", &MyFrame::m_monthText, "5"},
        {&MyFrame::m_dayText, "-5", &SetHeader::day, 0, "-5", nullptr, ""},
        {&MyFrame::m_hourText, "25", &SetHeader::hour, 23, "25", nullptr, ""},
        {&MyFrame::m_yearText, "1e300", &SetHeader::year, INT_MAX, "1e30", &MyFrame::m_monthText, "0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Taken before the change, so the carried field's stored value can be compared with what
        // it held; in the "123" case the day stays at the 7 set above.
        const SetHeader before = frame->m_header;
        (frame->*c.field)->SetValue(c.text);
        EXPECT_EQ(frame->m_header.*c.target, c.stored);
        EXPECT_EQ((frame->*c.field)->GetValue(), c.shown);
        if (c.next)
        {
            wxTextCtrl* next = frame->*c.next;
            EXPECT_EQ(next->GetValue(), c.carried);
            // The cursor sits after the carried character, so further typing lands behind it.
            EXPECT_EQ(next->GetInsertionPoint(), next->GetLastPosition());
            // The carried character is not stored until the next field changes again.
            const int SetHeader::*nextTarget = c.next == &MyFrame::m_dayText ? &SetHeader::day : &SetHeader::month;
            EXPECT_EQ(frame->m_header.*nextTarget, before.*nextTarget);
        }
    }
}

// As a person types it: the fifth digit of the year moves on into the month, where typing goes on.
TEST_F(PanelHandlers, TypingAFifthYearDigitMovesOnToTheMonth)
{
    // Brings the frame to the front so the simulated keystrokes reach it.
    frame->Raise();
    frame->m_header.month = 3;
    frame->m_yearText->SetFocus();
    frame->m_yearText->SelectAll();
    // Focus changes arrive through the event loop, so the test waits for them before typing.
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == frame->m_yearText; }));
    wxUIActionSimulator typing;
    typing.Text("20145");
    ASSERT_TRUE(PumpUntil([&] { return frame->m_monthText->GetValue() == "5"; }));
    EXPECT_EQ(frame->m_header.year, 2014);
    EXPECT_EQ(frame->m_yearText->GetValue(), "2014");
    // The carried "5" is shown in the month field but not stored; the month keeps the 3 set above.
    EXPECT_EQ(frame->m_header.month, 3);
    EXPECT_EQ(wxWindow::FindFocus(), frame->m_monthText);
    // Typed after the carried "5", giving "59", which the month limit stores as 12.
    typing.Char('9');
    ASSERT_TRUE(PumpUntil([&] { return frame->m_monthText->GetValue() == "59"; }));
    EXPECT_EQ(frame->m_header.month, 12);
}

TEST_F(PanelHandlers, TimeButtonWritesTheClockThroughTheFields)
{
    frame->m_nowClock = [] { return CalendarTime{2031, 1, 5, 7, 8, 9}; };
    Click(frame->m_nowButton);
    // Month and second are shown as two digits with a leading zero, the year as four; the header
    // values then come from these texts through the fields' own handlers.
    EXPECT_EQ(frame->m_monthText->GetValue(), "01");
    EXPECT_EQ(frame->m_yearText->GetValue(), "2031");
    EXPECT_EQ(frame->m_secondText->GetValue(), "09");
    const SetHeader& h = frame->m_header;
    EXPECT_EQ(h.year, 2031);
    EXPECT_EQ(h.month, 1);
    EXPECT_EQ(h.day, 5);
    EXPECT_EQ(h.hour, 7);
    EXPECT_EQ(h.minute, 8);
    EXPECT_EQ(h.second, 9);
}

TEST_F(PanelHandlers, PageZeroFieldsActOnlyOnPageZero)
{
    // The background page is not page zero, so the author, location and geographic fields must
    // leave the set untouched here.
    frame->m_currentMap = MAP_BACKGROUND;
    frame->m_sliderLat->m_value = 1.0;
    frame->m_authorText->SetValue("Someone");
    frame->m_locationText->SetValue("Somewhere");
    frame->m_latText->SetValue("45.5");
    frame->m_lonText->SetValue("-12");
    frame->m_geoHeightText->SetValue("3");
    EXPECT_EQ(frame->m_header.author, "");
    EXPECT_EQ(frame->m_header.location, "");
    EXPECT_EQ(frame->m_header.geoLat, 0.0);
    EXPECT_EQ(frame->m_header.geoLong, 0.0);
    EXPECT_EQ(frame->m_header.height, 0.0);
    EXPECT_EQ(frame->m_sliderLat->m_value, 1.0);  // not even the slider moves

    // Name, link and north act on every page.
    frame->m_nameText->SetValue("Dunes");
    frame->m_linkText->SetValue("https://example.org/dunes");
    // North acts on every page and moves the preview and its slider too: 90 gives a preview offset
    // of 0.5.
    frame->m_northText->SetValue("90");
    EXPECT_EQ(frame->m_header.name, "Dunes");
    EXPECT_EQ(frame->m_header.link, "https://example.org/dunes");
    EXPECT_EQ(frame->m_header.north, 90.0);
    EXPECT_EQ(frame->m_bigPreview->m_northOffset, 0.5);
    EXPECT_EQ(frame->m_sliderNorth->m_value, 90.0);

    // On the icon page the same fields store, and latitude and height move their sliders to match.
    frame->m_currentMap = MAP_ICON;
    frame->m_authorText->SetValue("Someone");
    frame->m_latText->SetValue("45.5");
    frame->m_geoHeightText->SetValue("3.25");
    EXPECT_EQ(frame->m_header.author, "Someone");
    EXPECT_EQ(frame->m_header.geoLat, 45.5);
    EXPECT_EQ(frame->m_sliderLat->m_value, 45.5);
    EXPECT_EQ(frame->m_header.height, 3.25);
    EXPECT_EQ(frame->m_sliderHeight->m_value, 3.25);
}

// A typed latitude or longitude is kept only while it names a place on the earth: the field fires on every
// keystroke, so the last value within the limits stays in the set.
TEST_F(PanelHandlers, TypedLocationsBeyondTheLimitsAreNotStored)
{
    frame->m_currentMap = MAP_ICON;
    // The cases run in order, so each kept value is the last one accepted before it: 95, -90.5 and
    // "nan" leave latitude at 90, and -45 replaces it; longitude -180 is accepted, so both ends
    // are inclusive, while 216.6, "inf" and "1e300" leave it.
    const struct
    {
        wxTextCtrl* field;
        double* stored;
        const char* typed;
        double kept;
    } cases[] = {
        {frame->m_latText, &frame->m_header.geoLat, "90", 90.0},
        {frame->m_latText, &frame->m_header.geoLat, "95", 90.0},
        {frame->m_latText, &frame->m_header.geoLat, "-90.5", 90.0},
        {frame->m_latText, &frame->m_header.geoLat, "nan", 90.0},
        {frame->m_latText, &frame->m_header.geoLat, "-45", -45.0},
        {frame->m_lonText, &frame->m_header.geoLong, "-180", -180.0},
        {frame->m_lonText, &frame->m_header.geoLong, "216.6", -180.0},
        {frame->m_lonText, &frame->m_header.geoLong, "inf", -180.0},
        {frame->m_lonText, &frame->m_header.geoLong, "1e300", -180.0},
        {frame->m_lonText, &frame->m_header.geoLong, "12.5", 12.5},
    };
    for (const auto& c : cases)
    {
        c.field->SetValue(c.typed);
        EXPECT_EQ(*c.stored, c.kept) << c.typed;
    }
}

TEST_F(PanelHandlers, MapFieldsWriteTheCurrentMap)
{
    frame->m_currentMap = MAP_REFLECTION;
    frame->m_commentText->SetValue("shiny");
    // 512.9 stores 512: the fraction is dropped, not rounded.
    frame->m_mapHeightText->SetValue("512.9");
    frame->m_objectText->SetValue("dome.obj");
    EXPECT_EQ(frame->m_reflection.comment, "shiny");
    EXPECT_EQ(frame->m_reflection.height, 512);
    EXPECT_EQ(frame->m_reflection.objectFile, "dome.obj");
    EXPECT_EQ(frame->m_header.comment, "");
    frame->m_mapHeightText->SetValue("1e300");
    EXPECT_EQ(frame->m_reflection.height, INT_MAX);

    // The plates page has no current map.
    frame->m_currentMap = MAP_PLATES;
    // Neither field writes anywhere here: the reflection keeps its earlier values and the header
    // comment stays empty.
    frame->m_commentText->SetValue("plates");
    frame->m_objectText->SetValue("plates.obj");
    EXPECT_EQ(frame->m_reflection.comment, "shiny");
    EXPECT_EQ(frame->m_reflection.objectFile, "dome.obj");
    EXPECT_EQ(frame->m_header.comment, "");
}

TEST_F(PanelHandlers, FileNameClearsPresentFlagsOnEveryPage)
{
    frame->m_header.icoFile = "icon.jpg";
    frame->m_header.iconPresent = 1;
    frame->m_background.present = 1;  // its file name is empty
    frame->m_environment.file = "env.hdr";
    frame->m_environment.present = 1;
    frame->m_reflection.file = "ref.hdr";
    frame->m_reflection.present = 1;

    // On the plates page an empty file name clears only the background's flag; the icon's name and
    // flag, and the environment, stay as they were.
    frame->m_currentMap = MAP_PLATES;
    frame->m_fileText->SetValue("");
    EXPECT_EQ(frame->m_header.icoFile, "icon.jpg");
    EXPECT_EQ(frame->m_header.iconPresent, 1);
    EXPECT_EQ(frame->m_background.present, 0);
    EXPECT_EQ(frame->m_environment.present, 1);

    // On a map page the field writes that map's file name and clears its present flag, whether the
    // new text is empty or not.
    frame->m_currentMap = MAP_ENVIRONMENT;
    frame->m_fileText->SetValue("");
    EXPECT_EQ(frame->m_environment.file, "");
    EXPECT_EQ(frame->m_environment.present, 0);
    frame->m_fileText->SetValue("other.hdr");
    EXPECT_EQ(frame->m_environment.file, "other.hdr");
    EXPECT_EQ(frame->m_environment.present, 0);  // only a load sets it again
    EXPECT_EQ(frame->m_reflection.present, 1);
}

TEST_F(PanelHandlers, MultiplyReadsTheLeadingNumberAndMovesItsSlider)
{
    frame->m_currentMap = MAP_ENVIRONMENT;
    frame->m_environment.multiply = 2.0f;
    frame->m_reflection.multiply = 0.5f;
    // Only the leading number is read, so "1.5x" stores 1.5 in the current map and moves the
    // slider to it.
    frame->m_multiplyText->SetValue("1.5x");
    EXPECT_EQ(frame->m_environment.multiply, 1.5);
    EXPECT_EQ(frame->m_reflection.multiply, 0.5);
    EXPECT_EQ(frame->m_sliderMulti->m_value, 1.5);

    // No number: the map keeps its value and the slider shows it.
    frame->m_sliderMulti->m_value = 3.0;
    frame->m_multiplyText->SetValue("x");
    EXPECT_EQ(frame->m_environment.multiply, 1.5);
    EXPECT_EQ(frame->m_sliderMulti->m_value, 1.5);

    // Only the Alt flag reaches both maps; the "Apply to All Maps" box does not.
    Click(frame->m_applyAllMapsBox);
    ASSERT_EQ(frame->m_applyAllMapsBox->m_state, 1);
    Drag(frame->m_sliderMulti, 20, 60, false);
    EXPECT_NE(frame->m_environment.multiply, 1.5f);
    EXPECT_EQ(frame->m_reflection.multiply, 0.5);
    Click(frame->m_applyAllMapsBox);
    EXPECT_EQ(frame->m_applyAllMapsBox->m_state, 0);
}

TEST_F(PanelHandlers, AltDragOfGammaRendersBothMapsAndShowsTheCurrentOne)
{
    LoadFloatMap(MAP_ENVIRONMENT, 0.25f);
    LoadFloatMap(MAP_REFLECTION, 0.5f);
    // Gamma and multiply start at 1 so that the drag alone changes the rendered values.
    for (MapSlot* map : {&frame->m_environment, &frame->m_reflection})
    {
        map->gamma = 1.0f;
        map->multiply = 1.0f;
    }
    // The background's gamma must stay as set: the Alt flag reaches environment and reflection
    // only.
    frame->m_background.gamma = 0.75f;
    frame->m_currentMap = MAP_REFLECTION;

    Drag(frame->m_sliderGamma, 40, 80, true);
    const float gamma = frame->m_reflection.gamma;
    EXPECT_GT(gamma, 1.5f);
    EXPECT_NEAR(frame->m_environment.gamma, gamma, 1e-6);
    EXPECT_EQ(frame->m_background.gamma, 0.75);

    // The byte a grey should show at gamma g: for grey 0.5 at gamma 2, 0.5 to the power 0.5 is
    // about 0.707, and times 255 about 180; the tolerance of 1 allows for rounding.
    const auto expected = [](float grey, float g) {
        return static_cast<int>(SaturateToByte(std::pow(grey, 1.0f / g) * 255.0f));
    };
    ASSERT_TRUE(frame->m_environmentDisplay.IsOk());
    ASSERT_TRUE(frame->m_reflectionDisplay.IsOk());
    const wxImage environment = frame->m_environmentDisplay.ConvertToImage();
    const wxImage reflection = frame->m_reflectionDisplay.ConvertToImage();
    EXPECT_NEAR(environment.GetRed(3, 3), expected(0.25f, frame->m_environment.gamma), 1);
    EXPECT_NEAR(reflection.GetRed(3, 3), expected(0.5f, gamma), 1);
    // At gamma 1, grey 0.25 gives 0.25 × 255 = 63.75, so a value above 64 shows the raised gamma
    // took effect.
    EXPECT_GT(environment.GetRed(3, 3), 64);  // brighter than at gamma 1
    // The big preview shows the reflection because that is the current page.
    EXPECT_TRUE(frame->m_bigPreview->GetBitmapLabel().IsSameAs(frame->m_reflectionDisplay));
}

TEST_F(PanelHandlers, GeoSlidersStoreFullPrecisionOnRelease)
{
    frame->m_currentMap = MAP_ENVIRONMENT;  // the release stores on any page
    const double latitude = 12.3456789012345678;
    frame->m_sliderLat->m_value = latitude;
    Click(frame->m_sliderLat);
    // Latitude is written with seventeen significant digits, enough to read back the exact double,
    // unlike the six fixed decimals that north and height use below.
    EXPECT_EQ(frame->m_latText->GetValue(), "12.345678901234567");
    EXPECT_EQ(frame->m_header.geoLat, latitude);

    frame->m_sliderNorth->m_value = 90.0;
    Click(frame->m_sliderNorth);
    EXPECT_EQ(frame->m_northText->GetValue(), "90.000000");
    EXPECT_EQ(frame->m_bigPreview->m_northOffset, 0.5);
    EXPECT_EQ(frame->m_header.north, 90.0);

    frame->m_sliderHeight->m_value = 12.5;
    Click(frame->m_sliderHeight);
    EXPECT_EQ(frame->m_geoHeightText->GetValue(), "12.500000");
    EXPECT_EQ(frame->m_header.height, 12.5);
}

TEST_F(PanelHandlers, ShiftSlidersStoreTheirOwnSteps)
{
    frame->m_currentMap = MAP_BACKGROUND;
    // The environment's v must stay at 0.5: without the Alt flag the slider writes only the
    // current map.
    frame->m_environment.v = 0.5f;
    frame->m_sliderV->m_value = 0.25;
    Click(frame->m_sliderV);
    EXPECT_EQ(frame->m_shiftVText->GetValue(), "0.250000");
    EXPECT_EQ(frame->m_background.v, 0.25);
    EXPECT_EQ(frame->m_environment.v, 0.5);
    EXPECT_EQ(frame->m_bigPreview->m_shiftV, 0.25f);

    frame->m_sliderU->m_value = -0.125;
    Click(frame->m_sliderU);
    EXPECT_EQ(frame->m_shiftUText->GetValue(), "-0.125000");
    EXPECT_EQ(frame->m_background.u, -0.125);

    // With the Alt flag still set, on a page without a map, all three maps take the value.
    frame->m_currentMap = MAP_ICON;
    frame->m_sliderU->m_altDown = 1;
    frame->m_sliderU->m_value = 0.375;
    Click(frame->m_sliderU);
    for (const MapSlot* map : {&frame->m_background, &frame->m_environment, &frame->m_reflection})
        EXPECT_EQ(map->u, 0.375f);
}

TEST_F(PanelHandlers, ObjectProjectionShowsTheObjectControlsAndStoresOnMapPagesOnly)
{
    // The icon page has no map, so a pick here may change which controls show but must store
    // nothing.
    frame->m_currentMap = MAP_ICON;
    for (MapSlot* map : {&frame->m_background, &frame->m_environment, &frame->m_reflection})
        map->projection = PROJECTION_ANGULAR_MAP;
    // Item 4 is the object projection; ProjectionItem maps code 5 to it.
    frame->m_projectionPopup->SetSelection(4);
    // A combo-box event carrying the popup's id and object, sent through its handler, runs the
    // same code a user's pick would.
    wxCommandEvent pick(wxEVT_COMBOBOX, ID_PROJECTION);
    pick.SetEventObject(frame->m_projectionPopup);
    frame->m_projectionPopup->GetEventHandler()->ProcessEvent(pick);
    EXPECT_TRUE(frame->m_objectLabel->IsShown());
    EXPECT_TRUE(frame->m_objectText->IsShown());
    EXPECT_TRUE(frame->m_loadObjectButton->IsShown());
    EXPECT_TRUE(frame->m_objectMapButton->IsShown());
    for (const MapSlot* map : {&frame->m_background, &frame->m_environment, &frame->m_reflection})
        EXPECT_EQ(map->projection, PROJECTION_ANGULAR_MAP);

    frame->m_currentMap = MAP_BACKGROUND;
    frame->m_projectionPopup->SetSelection(1);
    frame->m_projectionPopup->GetEventHandler()->ProcessEvent(pick);
    EXPECT_EQ(frame->m_background.projection, PROJECTION_CYLINDRICAL);
    EXPECT_FALSE(frame->m_objectText->IsShown());
    EXPECT_FALSE(frame->m_objectMapButton->IsShown());
}

TEST_F(PanelHandlers, SunFieldsStoreInSinglePrecisionOnAnyPage)
{
    frame->m_currentMap = MAP_PLATES;
    frame->m_sunUText->SetValue("0.1");
    frame->m_sunVText->SetValue("-0.75");
    frame->m_sunMultiText->SetValue("2.5e1");
    // Comparing with float literals checks single precision: 0.1 kept as a double would not equal
    // 0.1f.
    EXPECT_EQ(frame->m_sunU, 0.1f);
    EXPECT_EQ(frame->m_sunV, -0.75f);
    EXPECT_EQ(frame->m_sunMulti, 25.0f);
    // An empty text holds no number, so the last value stays.
    frame->m_sunMultiText->SetValue("");
    EXPECT_EQ(frame->m_sunMulti, 25.0f);
}

// A user whose locale writes a decimal comma still types and reads a point.
TEST_F(PanelHandlers, CommaLocaleStillUsesAPoint)
{
    // Switches to a decimal-comma locale for this test; when the system has none, the test is
    // skipped with the reason.
    CommaDecimalLocale comma;
    if (!comma.Ready())
        GTEST_SKIP() << comma.Why();
    frame->m_currentMap = MAP_ENVIRONMENT;
    // The point is still read as the decimal separator, giving 1.5.
    frame->m_multiplyText->SetValue("1.5");
    EXPECT_EQ(frame->m_environment.multiply, 1.5);
    frame->m_sliderMulti->m_value = 2.25;
    Click(frame->m_sliderMulti);
    EXPECT_EQ(frame->m_multiplyText->GetValue(), "2.250000");
    EXPECT_EQ(frame->m_environment.multiply, 2.25);
}

}  // namespace
}  // namespace mainwindow
