// The main window as a person meets it, through the real keyboard and mouse: shortcuts typed from number fields,
// clicks beside the fields, the background's histogram after opening a set, the readable menu bar and a preset
// that recolours everything, and texts that fit their controls on every page.
#include <algorithm>
#include <functional>
#include <iostream>
#include <cmath>
#include <map>
#include <vector>

#include <wx/bmpbuttn.h>
#include <wx/dcclient.h>
#include <wx/filename.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/scrolwin.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include "app/ConfigWorkingCopy.h"
#include "app/MyConfigDialog.h"
#include "browser/MyBD.h"
#include "browser/SetFolderDialogs.h"
#include "geo/MyDegreeDiag.h"
#include "geo/MyWorldDialog.h"
#include "lights/MyAddMultibleLightsDialog.h"
#include "plates/PlateFixtures.h"
#include "controls/ApplySwitchButton.h"
#include "controls/MyCheckbox.h"
#include "controls/MyHistoFrame.h"
#include "controls/MyPopup.h"
#include "imaging/ImageFile.h"
#include "imaging/SharedFloatImage.h"
#include "lights/MyLightCanvas.h"
#include "settings/Settings.h"
#include "platform/Paths.h"
#include "plates/MyPlateCanvas.h"
#include "preview/GLCanvasPlate.h"
#include "plates/PlateListRules.h"
#include "setdoc/MainWindowTestSupport.h"
#include "skin/SkinContrast.h"
#include "skin/SkinFonts.h"
#include "skin/MainWindowIds.h"
#include "support/TabStops.h"
#include "support/TestSupport.h"

namespace mainwindow {
namespace {

// A byte image of one grey level.
void SaveGrey(const wxString& path, int width, int height, BYTE level, FREE_IMAGE_FORMAT format)
{
    FreeImagePtr image(FreeImage_Allocate(width, height, 24));
    for (int y = 0; y < height; ++y)
        std::fill_n(FreeImage_GetScanLine(image.get(), y), 3 * width, level);
    ASSERT_TRUE(SaveImage(image.get(), path, format)) << path;
}

std::vector<std::string> LinesOf(const wxString& path)
{
    std::vector<std::string> lines;
    std::string line;
    for (char c : ReadFileBytes(path))
    {
        if (c == '\n')
        {
            lines.push_back(line);
            line.clear();
        }
        else if (c != '\r')
            line += c;
    }
    return lines;
}

// The line of a key in a set file; empty when there is none.
std::string LineOf(const wxString& path, const std::string& key)
{
    for (const std::string& line : LinesOf(path))
        if (line.rfind(key, 0) == 0)
            return line;
    return std::string();
}

// What a text field needs beside its text: the fields are drawn without border or padding, so the text's extent
// (its glyphs' side bearings included) may take the whole width.
constexpr int kFieldMargin = 0;

// Every shown label, field and caption under `parent` whose text does not fit its control, and every pair of
// shown sibling controls that overlap; each as a line naming the control.
void FindTextsThatDoNotFit(wxWindow* parent, const std::string& where, std::vector<std::string>& problems)
{
    std::vector<wxWindow*> shown;
    for (wxWindow* child : parent->GetChildren())
        if (child->IsShown() && !child->IsTopLevel())
            shown.push_back(child);
    for (wxWindow* child : shown)
    {
        const wxSize size = child->GetSize();
        if (auto* label = dynamic_cast<wxStaticText*>(child))
        {
            const wxString text = label->GetLabelText();
            const wxSize extent = label->GetTextExtent(text);
            if (extent.x > size.x)
                problems.push_back(where + ": label \"" + text.utf8_string() + "\" needs " +
                                   std::to_string(extent.x) + " pixels, has " + std::to_string(size.x));
            // A caption inside a drawn control must lie within it.
            const wxSize room = parent->GetClientSize();
            if (!dynamic_cast<wxTopLevelWindow*>(parent) && !dynamic_cast<wxScrolledWindow*>(parent) &&
                (label->GetPosition().x + extent.x > room.x))
                problems.push_back(where + ": caption \"" + text.utf8_string() + "\" runs past its control");
        }
        else if (auto* field = dynamic_cast<wxTextCtrl*>(child))
        {
            const wxString text = field->GetValue();
            const int needed = field->GetTextExtent(text).x + kFieldMargin;
            if (!text.empty() && needed > size.x)
                problems.push_back(where + ": field with \"" + text.utf8_string() + "\" needs " +
                                   std::to_string(needed) + " pixels, has " + std::to_string(size.x));
        }
        else if (!dynamic_cast<wxScrolledWindow*>(child))
            FindTextsThatDoNotFit(child, where, problems);
    }
    for (size_t a = 0; a < shown.size(); ++a)
        for (size_t b = a + 1; b < shown.size(); ++b)
            if (shown[a]->GetRect().Intersects(shown[b]->GetRect()))
            {
                auto name = [](wxWindow* w) {
                    if (auto* label = dynamic_cast<wxStaticText*>(w))
                        return "label \"" + label->GetLabelText().utf8_string() + "\"";
                    return wxString(w->GetClassInfo()->GetClassName()).utf8_string() + " " + std::to_string(w->GetId()) +
                           " at " + std::to_string(w->GetPosition().x) + "," + std::to_string(w->GetPosition().y);
                };
                problems.push_back(where + ": " + name(shown[a]) + " overlaps " + name(shown[b]));
            }
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

// A small set with a grey (200) background, two lights and two plates, in a folder of its own.
class EditorInUse : public StartedEditor
{
protected:
    void SetUp() override
    {
        StartedEditor::SetUp();
        folder = temp.Path();
        setPath = JoinPath(folder, "grey.vxl");
        SaveGrey(JoinPath(folder, "bg.png"), 64, 32, 200, FIF_PNG);
        SaveGrey(JoinPath(folder, "icon.png"), 16, 8, 90, FIF_PNG);
        WriteFileBytes(setPath, "[Header]\r\nICOfile = \"icon.png\"\r\nName = \"Grey\"\r\n"
                                "GEOlat = -47.2691990000000000\r\nGEOlong = -122.4194000000000000\r\n"
                                "Date = \"2014:05:03\"\r\nTime = \"17:05:00\"\r\nNorth = -179.500000\r\n"
                                "Height = 1.750000\r\n\r\n[Background]\r\nBGfile = \"bg.png\"\r\nBGmap = 1\r\n"
                                "BGu = -0.250000\r\nBGv = -0.125000\r\n\r\n[Sun]\r\nSUNcolor = 255,240,200\r\n"
                                "SUNmulti = 3.500000\r\n\r\n[Light1]\r\nLIGHTname = \"Rim\"\r\n"
                                "LIGHTcolor = 200,200,255\r\n\r\n[Plate1]\r\nPLATEfile = \"a.jpg\"\r\n"
                                "PLATEhfov  = 160.000000\r\nPLATEroll = -179.500000\r\n\r\n[Plate2]\r\n"
                                "PLATEfile = \"b.jpg\"\r\n");
        ASSERT_TRUE(frame->ReadSetFile(setPath, folder));
        frame->m_setPath = setPath;
        frame->m_setFolder = folder;
        frame->m_hasSetPath = 1;
        PumpFor(100);
    }

    void ShowPage(int page)
    {
        wxWindow* buttons[] = {frame->m_iconButton, frame->m_bgButton, frame->m_envButton, frame->m_refButton,
                               frame->m_platesButton};
        Click(buttons[page]);
        PumpFor(100);
    }

    void FocusField(wxTextCtrl* field) { ClickIntoField(frame, field, sim); }

    TempFolder temp;
    wxString folder;
    wxString setPath;
    wxUIActionSimulator sim;
};

// Alt-S from inside a number field saves, and the file holds what was typed there.
TEST_F(EditorInUse, ShortcutsReachTheMenusFromEveryKindOfNumberField)
{
    struct Case
    {
        int page;
        wxTextCtrl* MyFrame::*field;
        const char* typed;  // replaces the field's text
        const char* key;    // the set file's line
        const char* expected;
    };
    const Case cases[] = {
        {MAP_ICON, &MyFrame::m_latText, "12.5", "GEOlat", "GEOlat = 12.5000000000000000"},
        {MAP_ICON, &MyFrame::m_lonText, "-8.25", "GEOlong", "GEOlong = -8.2500000000000000"},
        {MAP_ICON, &MyFrame::m_geoHeightText, "2.5", "Height", "Height = 2.500000"},
        {MAP_ICON, &MyFrame::m_yearText, "2021", "Date", "Date = \"2021:05:03\""},
        {MAP_ICON, &MyFrame::m_hourText, "9", "Time", "Time = \"09:05:00\""},
        {MAP_BACKGROUND, &MyFrame::m_northText, "33.5", "North", "North = 33.500000"},
    };
    int saves = 0;
    frame->Bind(wxEVT_MENU, [&](wxCommandEvent& event) {
        saves += event.GetId() == ID_SAVE_SET;
        event.Skip();
    });
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        ShowPage(c.page);
        wxTextCtrl* field = frame->*c.field;
        FocusField(field);
        ASSERT_EQ(wxWindow::FindFocus(), field);
        field->SelectAll();
        sim.Text(c.typed);
        PumpFor(100);
        const int savesBefore = saves;
        sim.Char('S', wxMOD_ALT);
        PumpUntil([&] { return saves > savesBefore; }, 2000);
        PumpFor(100);
        EXPECT_EQ(saves, savesBefore + 1);
        EXPECT_EQ(LineOf(setPath, c.key), c.expected);
        // The shortcut's letter did not land in the field.
        EXPECT_FALSE(field->GetValue().Contains("s") || field->GetValue().Contains("S")) << field->GetValue();
    }
}

// A latitude or longitude typed past the earth's limits, or no number, is refused out loud when its field is left
// or the set saved: the set and the file keep the place they had, and the field shows it again. No prefix of the
// text ("9" of "95") is kept.
TEST_F(EditorInUse, TypedLocationsThatAreNoPlaceAreRefusedOnceAndNotSaved)
{
    std::vector<wxString> told;
    frame->m_tellUser = [&](const wxString& message) { told.push_back(message); };
    const std::string fileBefore = ReadFileBytes(setPath);
    ShowPage(MAP_ICON);

    // Lat 95, then on into Lon: leaving Lat refuses it.
    FocusField(frame->m_latText);
    frame->m_latText->SelectAll();
    sim.Text("95");
    PumpFor(100);
    FocusField(frame->m_lonText);
    ASSERT_TRUE(PumpUntil([&] { return !told.empty(); }, 2000));
    EXPECT_EQ(told, std::vector<wxString>{"The latitude \"95\" is not between -90 and 90 degrees."});
    EXPECT_EQ(frame->m_header.geoLat, -47.269199);
    EXPECT_EQ(frame->m_latText->GetValue(), "-47.269199");
    EXPECT_EQ(frame->m_sliderLat->m_value, -47.269199);

    // Lon -200, then Alt-S: refused, and nothing written.
    frame->m_lonText->SelectAll();
    sim.Text("-200");
    PumpFor(100);
    sim.Char('S', wxMOD_ALT);
    ASSERT_TRUE(PumpUntil([&] { return told.size() == 2; }, 2000));
    PumpFor(100);
    EXPECT_TRUE(told[1].StartsWith("The longitude \"-200\" is not between -180 and 180 degrees.\n")) << told[1];
    EXPECT_EQ(told.size(), 2u) << "each refusal is told once";
    EXPECT_EQ(frame->m_header.geoLong, -122.4194);
    EXPECT_EQ(frame->m_lonText->GetValue(), "-122.4194");
    EXPECT_EQ(ReadFileBytes(setPath), fileBefore);

    // Texts that are no number, each saved with Alt-S.
    const std::pair<wxTextCtrl* MyFrame::*, const char*> notNumbers[] = {
        {&MyFrame::m_latText, "nan"}, {&MyFrame::m_lonText, "1e999"}, {&MyFrame::m_latText, "0x10"}};
    for (const auto& [member, text] : notNumbers)
    {
        SCOPED_TRACE(text);
        told.clear();
        wxTextCtrl* field = frame->*member;
        FocusField(field);
        field->SelectAll();
        sim.Text(text);
        PumpFor(100);
        sim.Char('S', wxMOD_ALT);
        ASSERT_TRUE(PumpUntil([&] { return !told.empty(); }, 2000));
        PumpFor(100);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(told[0].Contains(wxString("\"") + text + "\" is not a number.")) << told[0];
        EXPECT_EQ(ReadFileBytes(setPath), fileBefore);
    }
    EXPECT_EQ(frame->m_header.geoLat, -47.269199);
    EXPECT_EQ(frame->m_header.geoLong, -122.4194);

    // A place typed is saved as shown.
    told.clear();
    FocusField(frame->m_lonText);
    FocusField(frame->m_latText);
    PumpFor(100);
    frame->m_latText->SelectAll();
    sim.Text("45.5");
    ASSERT_TRUE(PumpUntil([&] { return frame->m_latText->GetValue() == "45.5"; }, 2000))
        << frame->m_latText->GetValue();
    sim.Char('S', wxMOD_ALT);
    EXPECT_TRUE(PumpUntil([&] { return LineOf(setPath, "GEOlat") == "GEOlat = 45.5000000000000000"; }, 2000));
    EXPECT_TRUE(told.empty()) << (told.empty() ? wxString() : told[0]);
}

// Letters still stay out of a number field.
// A value typed into a date or time field and left with Tab: the field shows what the set holds, Save writes that,
// and the set opened again shows it once more. Typed values beyond a field's range, a negative one included, are
// kept to the nearest the file's format holds.
TEST_F(EditorInUse, TypedDatesAndTimesAreSavedAsShownAndReadBack)
{
    const std::string original = ReadFileBytes(setPath);  // 2014:05:03, 17:05:00
    frame->m_showWriteFailure = [](const wxString& message) { ADD_FAILURE() << message; };
    // As File > Open does: Save then writes the file opened.
    const auto open = [&] {
        const bool read = frame->ReadSetFile(setPath, folder);
        frame->m_setPath = setPath;
        frame->m_setFolder = folder;
        return read;
    };
    struct Case
    {
        wxTextCtrl* MyFrame::*field;
        int SetHeader::*member;
        const char* typed;
        const char* line;   // the set file's line after Save
        const char* shown;  // after leaving the field, and after opening the set again
        int value;
    };
    const Case cases[] = {
        {&MyFrame::m_secondText, &SetHeader::second, "60", "Time = \"17:05:59\"", "59", 59},
        {&MyFrame::m_secondText, &SetHeader::second, "99999", "Time = \"17:05:59\"", "59", 59},
        {&MyFrame::m_secondText, &SetHeader::second, "-1", "Time = \"17:05:00\"", "00", 0},
        {&MyFrame::m_secondText, &SetHeader::second, "7", "Time = \"17:05:07\"", "07", 7},
        {&MyFrame::m_minuteText, &SetHeader::minute, "-5", "Time = \"17:00:00\"", "00", 0},
        {&MyFrame::m_hourText, &SetHeader::hour, "30", "Time = \"23:05:00\"", "23", 23},
        {&MyFrame::m_hourText, &SetHeader::hour, "24", "Time = \"23:05:00\"", "23", 23},
        {&MyFrame::m_dayText, &SetHeader::day, "-1", "Date = \"2014:05:00\"", "00", 0},
        {&MyFrame::m_dayText, &SetHeader::day, "45", "Date = \"2014:05:31\"", "31", 31},
        {&MyFrame::m_monthText, &SetHeader::month, "13", "Date = \"2014:12:03\"", "12", 12},
        {&MyFrame::m_yearText, &SetHeader::year, "-1", "Date = \"0000:05:03\"", "0000", 0},
    };
    ShowPage(MAP_ICON);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        WriteFileBytes(setPath, original);
        ASSERT_TRUE(open());
        PumpFor(50);
        wxTextCtrl* field = frame->*c.field;
        FocusField(field);
        ASSERT_EQ(wxWindow::FindFocus(), field);
        field->SelectAll();
        sim.Text(c.typed);
        PumpFor(100);
        sim.Char(WXK_TAB);
        ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() != field; }, 2000));
        EXPECT_EQ(field->GetValue(), c.shown);
        EXPECT_EQ(frame->m_header.*c.member, c.value);

        ASSERT_TRUE(frame->SaveSet());
        const std::string key = std::string(c.line).substr(0, 4);
        EXPECT_EQ(LineOf(setPath, key), c.line);

        ASSERT_TRUE(open());
        EXPECT_EQ(field->GetValue(), c.shown);
        EXPECT_EQ(frame->m_header.*c.member, c.value);
    }

    // Saved while the field is still being typed in: it shows what was written at once.
    WriteFileBytes(setPath, original);
    ASSERT_TRUE(open());
    FocusField(frame->m_minuteText);
    frame->m_minuteText->SelectAll();
    sim.Text("75");
    PumpFor(100);
    ASSERT_EQ(wxWindow::FindFocus(), frame->m_minuteText);
    ASSERT_TRUE(frame->SaveSet());
    EXPECT_EQ(LineOf(setPath, "Time"), "Time = \"17:59:00\"");
    EXPECT_EQ(frame->m_minuteText->GetValue(), "59");
}

// A set file's date and time beyond their fields' ranges: the fields show them as they are (none empty), and Save
// writes them back as they came, also after each field was visited and left.
TEST_F(EditorInUse, DatesAndTimesOutOfRangeInAFileShowAndSaveAsTheyAre)
{
    std::string bytes = ReadFileBytes(setPath);
    const auto replace = [&](const std::string& from, const std::string& to) {
        bytes.replace(bytes.find(from), from.size(), to);
    };
    replace("Date = \"2014:05:03\"", "Date = \"20145:13:-02\"");
    replace("Time = \"17:05:00\"", "Time = \"-01:75:123\"");
    WriteFileBytes(setPath, bytes);
    ASSERT_TRUE(frame->ReadSetFile(setPath, folder));
    frame->m_setPath = setPath;
    frame->m_setFolder = folder;
    frame->m_showWriteFailure = [](const wxString& message) { ADD_FAILURE() << message; };
    ShowPage(MAP_ICON);
    struct Case
    {
        wxTextCtrl* MyFrame::*field;
        int SetHeader::*member;
        const char* shown;
        int value;
    };
    const Case cases[] = {
        {&MyFrame::m_yearText, &SetHeader::year, "20145", 20145},
        {&MyFrame::m_monthText, &SetHeader::month, "13", 13},
        {&MyFrame::m_dayText, &SetHeader::day, "-02", -2},
        {&MyFrame::m_hourText, &SetHeader::hour, "-01", -1},
        {&MyFrame::m_minuteText, &SetHeader::minute, "75", 75},
        {&MyFrame::m_secondText, &SetHeader::second, "123", 123},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shown);
        wxTextCtrl* field = frame->*c.field;
        EXPECT_EQ(field->GetValue(), c.shown);
        // Longer than the field's room, which shows two digits (the year four): whole in the tooltip.
        const bool longer = wxString(c.shown).length() > (c.field == &MyFrame::m_yearText ? 4u : 2u);
        EXPECT_EQ(field->GetToolTipText(), longer ? c.shown : "");
        FocusField(field);
        sim.Char(WXK_TAB);
        PumpUntil([&] { return wxWindow::FindFocus() != field; }, 2000);
        EXPECT_EQ(field->GetValue(), c.shown);
        EXPECT_EQ(frame->m_header.*c.member, c.value);
    }
    ASSERT_TRUE(frame->SaveSet());
    EXPECT_EQ(LineOf(setPath, "Date"), "Date = \"20145:13:-02\"");
    EXPECT_EQ(LineOf(setPath, "Time"), "Time = \"-01:75:123\"");
}

TEST_F(EditorInUse, NumberFieldsStillRefuseLetters)
{
    ShowPage(MAP_BACKGROUND);
    FocusField(frame->m_northText);
    frame->m_northText->SelectAll();
    sim.Text("4x2");
    PumpFor(100);
    EXPECT_EQ(frame->m_northText->GetValue(), "42");
}

// A click on the window's background leaves the keyboard where it was.
TEST_F(EditorInUse, AClickBesideTheFieldsKeepsTheFocus)
{
    ShowPage(MAP_ICON);
    FocusField(frame->m_authorText);
    ASSERT_EQ(wxWindow::FindFocus(), frame->m_authorText);
    const wxString previewBefore = frame->m_previewText->GetValue();
    const wxString locationBefore = frame->m_locationText->GetValue();
    // Below the Link row, then a second place of the background.
    for (const wxPoint& spot : {wxPoint(300, 545), wxPoint(450, 330), wxPoint(20, 560)})
    {
        sim.MouseMove(frame->ClientToScreen(spot));
        PumpFor(50);
        sim.MouseClick();
        PumpFor(150);
        EXPECT_EQ(wxWindow::FindFocus(), frame->m_authorText) << spot.x << ", " << spot.y;
    }
    sim.Text("q");
    PumpFor(100);
    EXPECT_EQ(frame->m_header.author, "q");
    EXPECT_EQ(frame->m_previewText->GetValue(), previewBefore);
    EXPECT_EQ(frame->m_locationText->GetValue(), locationBefore);
}

// A set opens with the keyboard in its first field, the name, nothing of it selected: a key typed right after
// opening adds to the name and replaces nothing, also when another field had the keyboard before; Tab goes on
// through the fields, and a key typed then lands in the field it reached.
TEST_F(EditorInUse, ASetOpensWithTheKeyboardInItsFirstField)
{
    const auto typeIntoName = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == frame->m_nameText; }, 2000));
        sim.MouseMove(frame->ClientToScreen(wxPoint(300, 545)));
        PumpFor(50);
        sim.Text("x");
        PumpFor(150);
        EXPECT_EQ(frame->m_nameText->GetValue(), "Greyx");
        EXPECT_EQ(frame->m_header.name, "Greyx");
        EXPECT_EQ(frame->m_header.author, "");
    };
    typeIntoName("first open");

    FocusField(frame->m_authorText);
    frame->m_authorText->SelectAll();
    ASSERT_TRUE(frame->ReadSetFile(setPath, folder));
    PumpFor(100);
    typeIntoName("opened again from the author field");

    // Within three Tabs the keyboard is in another field, which takes what is typed.
    wxTextCtrl* reached = nullptr;
    for (int tab = 0; tab < 3 && !reached; ++tab)
    {
        sim.Char(WXK_TAB);
        PumpFor(150);
        auto* field = dynamic_cast<wxTextCtrl*>(wxWindow::FindFocus());
        reached = field != frame->m_nameText ? field : nullptr;
    }
    ASSERT_NE(reached, nullptr) << "Tab left the fields";
    reached->SetInsertionPointEnd();
    const wxString before = reached->GetValue();
    sim.Text("Q");
    PumpFor(150);
    EXPECT_EQ(reached->GetValue(), before + "Q");
}

// With a set open, Tab goes round every page's fields and controls, and stops only where the keyboard can do
// something and shows that it is there: no slider, picture or colour bar.
TEST_F(EditorInUse, EveryTabStopOfEveryPageShowsTheKeyboard)
{
    sim.MouseMove(frame->ClientToScreen(wxPoint(300, 545)));
    for (int page = MAP_ICON; page <= MAP_REFLECTION; ++page)
    {
        SCOPED_TRACE(page);
        ShowPage(page);
        // The histogram's switch is on every map's page: on, the histogram is shown too.
        if (page == MAP_BACKGROUND)
        {
            Click(frame->m_histogramSwitch);
            PumpFor(100);
        }
        const std::vector<wxWindow*> stops = tabstops::TabRound(*frame, *frame->m_nameText);
        EXPECT_GT(stops.size(), 5u);
        EXPECT_EQ(std::find(stops.begin(), stops.end(), frame->m_histogram), stops.end());
        EXPECT_EQ(std::find(stops.begin(), stops.end(), frame->m_bigPreview), stops.end());
    }
}

// Each page button shows that it has the keyboard by a mark that stands out from what it is drawn over: the pixels
// around its picture change to colours far from the ones they had.
TEST_F(EditorInUse, EveryPageButtonShowsTheKeyboardAgainstWhatLiesUnderIt)
{
    sim.MouseMove(frame->ClientToScreen(wxPoint(300, 545)));
    wxWindow* buttons[] = {frame->m_iconButton, frame->m_bgButton, frame->m_envButton, frame->m_refButton,
                           frame->m_platesButton};
    for (wxWindow* button : buttons)
    {
        SCOPED_TRACE(button->GetId());
        FocusField(frame->m_nameText);
        tabstops::ExpectBandMarkOnFocus(*frame, *button);
    }
}

// The background's histogram counts the opened set's own picture.
TEST_F(EditorInUse, TheBackgroundHistogramCountsTheOpenedPicture)
{
    ShowPage(MAP_BACKGROUND);
    Click(frame->m_histogramSwitch);
    PumpFor(100);
    ASSERT_TRUE(frame->m_histogram->IsShown());
    const LevelBins& bins = frame->m_histogram->m_levelBins;
    int total = 0;
    for (int count : bins)
        total += count;
    EXPECT_GT(total, 0);
    EXPECT_EQ(bins[200], total);
    EXPECT_EQ(bins[0], 0);
    EXPECT_EQ(frame->m_histogram->m_maxCount, static_cast<float>(total));

    // All of it lies beside the fields, clear of the right-hand column, and its bar shows on screen.
    const wxRect panel = frame->m_histogram->GetRect();
    EXPECT_LT(panel.GetRight(), frame->m_lightCanvas->GetPosition().x);
    EXPECT_LT(panel.GetRight(), frame->m_infoTitle->GetPosition().x);
    const wxImage shot = Capture(frame->m_histogram);
    const int column = 1 + 200 * (panel.width - 2) / 349;
    EXPECT_EQ(At(shot, column, shot.GetHeight() - 50), g_skinColours.CE1fg);
}

// Every built-in preset: the menu bar's text is readable on its background, and the controls that show skin
// colours take the preset's.
TEST_F(EditorInUse, EveryPresetRecoloursTheWindowAndKeepsTheMenusReadable)
{
    for (int preset = 1; preset < kPresetCount; ++preset)
    {
        SCOPED_TRACE(kPresetNames[preset]);
        const SwatchColours swatches = PresetSwatchColours(preset, g_skinColours);
        for (int i = 0; i < kSwatchCount; ++i)
            g_skinColours.*kSwatchColours[i] = swatches[i];
        frame->ApplySkinColours();
        frame->Refresh();
        PumpFor(300);
        const SkinColours& c = g_skinColours;

        wxMenuBar* bar = frame->GetMenuBar();
        EXPECT_EQ(bar->GetForegroundColour(), c.Cinputfg);
        EXPECT_EQ(bar->GetBackgroundColour(), c.Cinputbg);
        EXPECT_GE(ContrastRatio(c.Cinputfg, c.Cinputbg), 4.5);
        // What the screen shows of the menu bar: its darkest and lightest pixels around the "File" title.
        const wxPoint origin = bar->GetScreenPosition();
        wxScreenDC screen;
        const wxSize size(120, bar->GetSize().y);
        wxBitmap grab(size);
        {
            wxMemoryDC memory(grab);
            memory.Blit(0, 0, size.x, size.y, &screen, origin.x, origin.y);
        }
        const wxImage pixels = grab.ConvertToImage();
        std::map<unsigned long, int> seen;
        for (int y = 0; y < pixels.GetHeight(); ++y)
            for (int x = 0; x < pixels.GetWidth(); ++x)
                ++seen[At(pixels, x, y).GetRGB()];
        wxColour background, ink;
        int most = 0;
        for (const auto& [rgb, count] : seen)
            if (count > most)
            {
                most = count;
                background.SetRGB(static_cast<wxUint32>(rgb));
            }
        double best = 1.0;
        for (const auto& [rgb, count] : seen)
        {
            wxColour colour;
            colour.SetRGB(static_cast<wxUint32>(rgb));
            if (count >= 5 && ContrastRatio(colour, background) > best)
            {
                best = ContrastRatio(colour, background);
                ink = colour;
            }
        }
        EXPECT_GE(best, 4.5) << "menu text on " << background.GetAsString();

        // The controls the window built with skin colours follow the preset.
        EXPECT_EQ(frame->m_previewLabel->GetForegroundColour(), c.Cfg);
        EXPECT_EQ(frame->m_objectLabel->GetForegroundColour(), c.Cfg);
        EXPECT_EQ(frame->m_previewText->GetBackgroundColour(), c.Cinputbg);
        EXPECT_EQ(frame->m_previewText->GetForegroundColour(), c.Cinputfg);
        EXPECT_EQ(frame->m_objectText->GetBackgroundColour(), c.Cinputbg);
        EXPECT_EQ(frame->m_histogram->GetBackgroundColour(), c.Cinputbg);
        EXPECT_EQ(frame->m_plateCanvas->GetBackgroundColour(), c.Cbg);
        EXPECT_EQ(frame->m_plateCanvas->m_fileText->GetBackgroundColour(), c.Cinputbg);
        EXPECT_EQ(frame->m_plateCanvas->m_fileText->GetForegroundColour(), c.Cinputfg);
        EXPECT_GE(ContrastRatio(c.CE1fg, c.Cinputbg), 3.0) << "histogram bars on their panel";
    }
}

// The plates page shows the background in the plate view once; refreshes and every step of a resize keep that
// texture instead of copying and resampling the background again. A new background replaces it.
TEST_F(EditorInUse, ThePlateViewKeepsItsBackgroundThroughRefreshesAndResizes)
{
    ShowPage(MAP_PLATES);
    ASSERT_TRUE(PumpUntil([&] { return frame->m_plateView->m_hasBackground == 1; }, 5000));
    const unsigned texture = frame->m_plateView->m_textures[0];
    ASSERT_NE(texture, 0u);
    // The view takes the background through the shared image slot: a refresh that handed it over again would
    // take this stand-in out of it.
    FIBITMAP* const standIn = FreeImage_AllocateT(FIT_RGBF, 2, 1);
    SharedFloatImage.reset(standIn);
    for (int step = 0; step < 6; ++step)
    {
        frame->SetSize(wxSize(800 + 20 * step, 600 + 10 * step));
        PumpFor(30);
        frame->RefreshPanel();
        EXPECT_EQ(SharedFloatImage.get(), standIn) << step;
    }
    PumpFor(100);
    EXPECT_EQ(frame->m_plateView->m_textures[0], texture);
    EXPECT_EQ(frame->m_plateView->m_hasBackground, 1);

    // Another background image: the view gets it at the next refresh.
    SaveGrey(JoinPath(folder, "bg2.png"), 32, 16, 30, FIF_PNG);
    ASSERT_TRUE(frame->LoadMapImage(JoinPath(folder, "bg2.png"), MAP_BACKGROUND));
    frame->RefreshPanel();
    EXPECT_NE(SharedFloatImage.get(), standIn);
    SharedFloatImage.reset();
}

// Every page of the main window, at the default size and at its smallest, with the histogram on and a light and
// a plate under the pointer: no text is cut and no two controls overlap. The lists' own drawn texts fit their
// boxes too.
TEST_F(EditorInUse, EveryTextFitsAndNoControlsOverlapOnEveryPage)
{
    frame->m_nameText->ChangeValue("Grey");
    for (const wxSize& size : {wxSize(800, 600), wxSize(790, 580)})
    {
        frame->SetSize(size);
        PumpFor(200);
        for (int page = MAP_ICON; page <= MAP_PLATES; ++page)
        {
            ShowPage(page);
            if (page >= MAP_BACKGROUND && page <= MAP_REFLECTION && frame->m_histogramShown == 0)
            {
                Click(frame->m_histogramSwitch);
                PumpFor(50);
            }
            // A light's and a plate's editors, shown as the pointer over their rows shows them.
            for (wxScrolledWindow* list : {static_cast<wxScrolledWindow*>(frame->m_lightCanvas),
                                           static_cast<wxScrolledWindow*>(frame->m_plateCanvas)})
            {
                wxMouseEvent hover(wxEVT_MOTION);
                hover.SetPosition(wxPoint(100, 60));
                hover.SetEventObject(list);
                list->GetEventHandler()->ProcessEvent(hover);
            }
            PumpFor(50);
            // The set's sun is on: both of its switches stand on every page, clear of the light list.
            EXPECT_TRUE(frame->m_sunOnOffSwitch->IsShown()) << page;
            EXPECT_TRUE(frame->m_sunPlaceSwitch->IsShown()) << page;
            std::vector<std::string> problems;
            const std::string where = "page " + std::to_string(page) + " at " + std::to_string(size.x);
            FindTextsThatDoNotFit(frame, where, problems);
            if (frame->m_lightCanvas->IsShown())
                FindTextsThatDoNotFit(frame->m_lightCanvas, where + " light list", problems);
            if (frame->m_plateCanvas->IsShown())
                FindTextsThatDoNotFit(frame->m_plateCanvas, where + " plate list", problems);
            EXPECT_TRUE(problems.empty()) << Joined(problems);
        }
    }

    // The texts the lists draw themselves, in their fonts, against the boxes they are drawn in.
    wxClientDC dc(frame->m_plateCanvas);
    dc.SetFont(SkinFont(kSkinLabelPoints));
    const PlateRowGeometry geometry = frame->m_plateCanvas->Geometry();
    for (const char* label : kPlateRowLabels)
        EXPECT_LE(geometry.LabelX() + dc.GetTextExtent(label).x + 2, geometry.editorLeft) << label;
    dc.SetFont(SkinFont(kSkinSmallPoints));
    for (const char* number : {"-179.500000", "360.000000", "-10.000000"})
        EXPECT_LE(dc.GetTextExtent(number).x, geometry.labelWidth) << number;
    EXPECT_LE(3 + dc.GetTextExtent("255 255 255").x, kLightEditWidth - 15) << "light colour";
}

// The sun is switched off and on, and placed, with the mouse on the window as it is drawn: nothing covers the
// switches.
TEST_F(EditorInUse, TheSunSwitchesAnswerTheMouse)
{
    ShowPage(MAP_ENVIRONMENT);
    ASSERT_EQ(frame->m_sunOn, 1);
    auto clickOn = [this](wxWindow* control) {
        frame->Raise();
        sim.MouseMove(control->GetScreenPosition() + wxPoint(11, 11));
        PumpFor(50);
        sim.MouseClick();
        PumpFor(150);
    };
    clickOn(frame->m_sunOnOffSwitch);
    EXPECT_EQ(frame->m_sunOn, 0);
    EXPECT_EQ(frame->m_sunOnOffSwitch->m_latched, 0);
    EXPECT_FALSE(frame->m_sunPlaceSwitch->IsShown());
    clickOn(frame->m_sunOnOffSwitch);
    EXPECT_EQ(frame->m_sunOn, 1);
    EXPECT_EQ(frame->m_sunOnOffSwitch->m_latched, 1);
    ASSERT_TRUE(frame->m_sunPlaceSwitch->IsShown());
    clickOn(frame->m_sunPlaceSwitch);
    EXPECT_EQ(frame->m_placingMode, 1);
    clickOn(frame->m_sunPlaceSwitch);
    EXPECT_EQ(frame->m_placingMode, 0);
}

// The settings dialog, both pages, with the longest preset chosen.
TEST_F(EditorInUse, EveryTextOfTheSettingsDialogFits)
{
    auto* dialog = new MyConfigDialog(frame, wxID_ANY, "Tessaro Config", wxDefaultPosition, wxSize(320, 580),
                                      wxCAPTION | wxBORDER_NONE | wxCLOSE_BOX | wxSYSTEM_MENU, "ConfigDialog");
    dialog->Show();
    PumpFor(200);
    dialog->m_presetChoice->SetSelection(3);
    ASSERT_EQ(dialog->m_presetChoice->m_label->GetLabelText(), "Tessaro bright");
    std::vector<std::string> problems;
    FindTextsThatDoNotFit(dialog, "general page", problems);
    dialog->ShowOutputPage();
    PumpFor(100);
    FindTextsThatDoNotFit(dialog, "output page", problems);
    EXPECT_TRUE(problems.empty()) << Joined(problems);
    dialog->Destroy();
}

// The dialogs opened from the main window and the browser, as their commands open them over the set: no text is
// cut and no two controls overlap. The dialogs in kStillCut have cut texts whose fixes are on their way in their
// owners' changes; their problems are printed, and each leaves the list as its fix lands.
TEST_F(EditorInUse, EveryTextOfTheOtherDialogsFits)
{
    const wxString photo = JoinPath(folder, "photo.png");
    SaveGrey(photo, 400, 200, 120, FIF_PNG);
    const std::vector<wxString> savedFolders = CollectionFolders;
    CollectionFolders = {wxFileName(folder).GetPath()};
    CurrentCollectionFolder = CollectionFolders.front();
    const struct
    {
        const char* name;
        std::function<wxDialog*()> open;
    } dialogs[] = {
        {"degree",
         [this] {
             return new MyDegreeDiag(frame, wxID_ANY, frame->m_header.geoLat, frame->m_header.geoLong,
                                     "Degree calculation and kml import", wxDefaultPosition, wxSize(520, 170),
                                     wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, wxEmptyString);
         }},
        {"world map",
         [this] {
             return new MyWorldDialog(frame, wxID_ANY, JoinPath(SkinFolder(), "earthmap.jpg"), "Location",
                                      wxDefaultPosition, wxSize(600, 300),
                                      wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER, "Location", 0.2f,
                                      0.3f);
         }},
        {"duplicate",
         [this] {
             auto* dialog = new MyDupliDialog(frame, wxID_ANY, "duplicate");
             dialog->m_sourceText->SetLabelText(setPath);
             dialog->SetDestination(CurrentCollectionFolder);
             return dialog;
         }},
        {"delete",
         [this] {
             auto* dialog = new MyDelDiag(frame, wxID_ANY, "Delete");
             dialog->m_pathText->SetLabelText(folder);
             return dialog;
         }},
        {"import plate",
         [this, photo] {
             return platefixtures::OpenImportDialog(frame, photo, folder);
         }},
        {"add lights",
         [this] {
             return new MyAddMultibleLightsDialog(frame, wxID_ANY, "Add Multible Lights", wxDefaultPosition,
                                                  wxSize(520, 80), wxDEFAULT_DIALOG_STYLE, wxString());
         }},
        {"browser",
         [this] {
             auto* browser = new MyBD(frame, wxID_ANY, "Browse", wxDefaultPosition, wxSize(640, 600),
                                      wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialogBox");
             browser->m_showMessage = [](const wxString& message) { ADD_FAILURE() << message; };
             return browser;
         }},
    };
    const std::vector<std::string> kStillCut = {};
    for (const auto& d : dialogs)
    {
        wxDialog* dialog = d.open();
        dialog->Show();
        PumpFor(200);
        std::vector<std::string> problems;
        FindTextsThatDoNotFit(dialog, d.name, problems);
        if (std::find(kStillCut.begin(), kStillCut.end(), d.name) != kStillCut.end())
            std::cout << "still cut, " << Joined(problems);
        else
            EXPECT_TRUE(problems.empty()) << Joined(problems);
        dialog->Destroy();
        PumpFor(50);
    }
    CollectionFolders = savedFolders;
    SharedFloatImage.reset();
}

}  // namespace
}  // namespace mainwindow
