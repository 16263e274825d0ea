// What the main window shows of an opened set: the location's values whole, the histogram's switch lit exactly
// while its panel is shown, and no plate editor on a plates page without plates.
#include <string>

#include <wx/dcmemory.h>

#include "controls/ApplyButton.h"
#include "controls/ApplySwitchButton.h"
#include "controls/MyCheckbox.h"
#include "controls/MyHistoFrame.h"
#include "plates/MyPlateCanvas.h"
#include "skin/MainWindowIds.h"
#include "setdoc/MainWindowTestSupport.h"
#include "support/TestSupport.h"

namespace mainwindow {
namespace {

class MainWindowShows : public StartedEditor
{
protected:
    void ShowPage(int id)
    {
        wxCommandEvent click(wxEVT_BUTTON, id);
        frame->ProcessWindowEvent(click);
        PumpFor(50);
    }
    // A set with a location, read as every set is.
    void OpenLocatedSet()
    {
        const wxString path = folder.File("set.vxl");
        WriteFileBytes(path, "[Header]\r\nName = \"Alps\"\r\nGEOlat = 46.7999982833862305\r\nGEOlong = "
                             "-122.4194030761718750\r\nHeight = 1034.000000\r\n");
        ASSERT_TRUE(frame->ReadSetFile(path, folder.Path()));
        PumpFor(50);
    }

    TempFolder folder;
};

TEST_F(MainWindowShows, TheLocationFieldsShowTheirWholeText)
{
    OpenLocatedSet();
    for (wxTextCtrl* field : {frame->m_latText, frame->m_lonText, frame->m_geoHeightText})
    {
        const wxString text = field->GetValue();
        EXPECT_GE(text.length(), 11u) << text;
        EXPECT_LE(field->GetTextExtent(text).x, field->GetSize().x) << text;
        // Its slider starts beside it and ends before the globe buttons.
        EXPECT_FALSE(field->GetRect().Intersects(frame->m_sliderLat->GetRect())) << text;
    }
    EXPECT_LT(frame->m_sliderLat->GetRect().GetRight(), frame->m_worldMapButton->GetPosition().x);
}

TEST_F(MainWindowShows, TheHistogramSwitchIsLitExactlyWhileItsPanelShows)
{
    ShowPage(ID_MAP_ENVIRONMENT);
    Click(frame->m_histogramSwitch);
    PumpFor(50);
    ASSERT_TRUE(frame->m_histogram->IsShown());
    EXPECT_EQ(frame->m_histogramSwitch->m_latched, 1);

    // Another set, with no histogram meant to show: panel and switch both go out.
    OpenLocatedSet();
    ShowPage(ID_MAP_ENVIRONMENT);
    EXPECT_EQ(frame->m_histogramShown, 0);
    EXPECT_FALSE(frame->m_histogram->IsShown());
    EXPECT_EQ(frame->m_histogramSwitch->m_latched, 0);
    // One press shows it again.
    Click(frame->m_histogramSwitch);
    PumpFor(50);
    EXPECT_TRUE(frame->m_histogram->IsShown());
    EXPECT_EQ(frame->m_histogramSwitch->m_latched, 1);
}

// The switch as it is drawn, pixel for pixel.
std::string DrawnSwitch(ApplySwitchButton* button)
{
    wxBitmap picture(button->GetSize(), 24);
    {
        wxMemoryDC dc(picture);
        button->Draw(dc);
    }
    const wxImage image = picture.ConvertToImage();
    return std::string(reinterpret_cast<const char*>(image.GetData()), image.GetWidth() * image.GetHeight() * 3);
}

// The browser's New empties the set: the switch that was turned on under the pointer goes dark with its panel.
TEST_F(MainWindowShows, TheHistogramSwitchGoesDarkWhenTheBrowsersNewEmptiesTheSet)
{
    OpenLocatedSet();
    ShowPage(ID_MAP_ENVIRONMENT);
    ApplySwitchButton* button = frame->m_histogramSwitch;
    const std::string off = DrawnSwitch(button);
    for (wxEventType type : {wxEVT_ENTER_WINDOW, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEAVE_WINDOW})
    {
        wxMouseEvent mouse(type);
        mouse.SetEventObject(button);
        mouse.SetPosition(wxPoint(5, 5));
        button->GetEventHandler()->ProcessEvent(mouse);
    }
    PumpFor(50);
    ASSERT_TRUE(frame->m_histogram->IsShown());
    EXPECT_NE(DrawnSwitch(button), off) << "lit while its panel shows";

    // What the browser's New does to the editor.
    frame->ClearSet();
    frame->RefreshPanel();
    PumpFor(50);
    EXPECT_FALSE(frame->m_histogram->IsShown());
    EXPECT_EQ(DrawnSwitch(button), off);
}

TEST_F(MainWindowShows, APlatesPageWithoutPlatesShowsNoPlateEditor)
{
    OpenLocatedSet();
    ShowPage(ID_MAP_PLATES);
    EXPECT_FALSE(frame->m_plateCanvas->m_applyToMapsBox->IsShown());
    EXPECT_FALSE(frame->m_plateCanvas->m_applyToPlateBox->IsShown());
}

// No name is no picture: the set's folder itself is never read as one on the way to the plates page.
TEST_F(MainWindowShows, ThePlatesPageReadsNoPictureForAnEmptyName)
{
    const char* const plates[] = {
        "",
        "[Plate1]\r\nPLATEfile = \"\"\r\nPLATEthumb = \"\"\r\n",
        "[Plate1]\r\nPLATEfile = \"gone.jpg\"\r\nPLATEthumb = \"\"\r\nPLATEpreview = \"\"\r\n",
        "[Plate1]\r\nPLATEthumb = \"gone.jpg\"\r\n",
    };
    frame->m_tellUser = [](const wxString&) {};  // the missing photos' message is not this test's matter
    for (const char* plate : plates)
    {
        const wxString path = folder.File("set.vxl");
        WriteFileBytes(path, std::string("[Header]\r\nName = \"Plates\"\r\n\r\n") + plate);
        ASSERT_TRUE(frame->ReadSetFile(path, folder.Path()));
        ShowPage(ID_MAP_PLATES);
        ShowPage(ID_MAP_ENVIRONMENT);
        ShowPage(ID_MAP_PLATES);
        wxLog::FlushActive();
        const std::string folderAsFile = "\"" + std::string(JoinPath(folder.Path(), "").utf8_str()) + "\"";
        for (const std::string& message : HeldLogMessages())
            EXPECT_EQ(message.find(folderAsFile), std::string::npos) << plate << ": " << message;
    }
}

}  // namespace
}  // namespace mainwindow
