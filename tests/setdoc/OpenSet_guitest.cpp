// Opening sets in the running editor: a whole set folder made by the test opened through File > Open, every page
// visited and saved back unchanged; what a second set leaves of the first; files and images that cannot be read.
#include <GL/gl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include <wx/bmpbuttn.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "settings/Settings.h"
#include "controls/ApplyButton.h"
#include "controls/ApplySwitchButton.h"
#include "controls/MyPopup.h"
#include "document/SetFileLines.h"
#include "imaging/ImageFile.h"
#include "platform/CommitJournal.h"
#include "platform/WriterIdentity.h"
#include "lights/MyBigFrame.h"
#include "lights/MyLightCanvas.h"
#include "plates/MyPlateCanvas.h"
#include "preview/GLCanvasPlate.h"
#include "skin/MainWindowIds.h"
#include "setdoc/ImageReadCounter.h"
#include "setdoc/MainWindowTestSupport.h"
#include "setdoc/MyFrameSave.h"
#include "setdoc/PanelRules.h"
#include "support/AllocationFailure.h"
#include "support/FileDialogAnswer.h"
#include "support/OpenWatch.h"
#include "support/TestSupport.h"
#include "support/UnderSanitizer.h"

namespace mainwindow {
namespace {

void SaveByteImage(const wxString& path, int width, int height, FREE_IMAGE_FORMAT format)
{
    FreeImagePtr image(FreeImage_Allocate(width, height, 24));
    for (int y = 0; y < height; ++y)
    {
        BYTE* row = FreeImage_GetScanLine(image.get(), y);
        for (int x = 0; x < width; ++x, row += 3)
        {
            row[FI_RGBA_RED] = static_cast<BYTE>(40 * x);
            row[FI_RGBA_GREEN] = static_cast<BYTE>(60 * y);
            row[FI_RGBA_BLUE] = 90;
        }
    }
    ASSERT_TRUE(SaveImage(image.get(), path, format)) << path;
}

void SaveFloatImage(const wxString& path, int width, int height, FREE_IMAGE_FORMAT format)
{
    FreeImagePtr image = MakeFloatImage(width, height, [](int x, int y) {
        return FloatPixel{0.1f * static_cast<float>(x), 0.2f, 0.05f * static_cast<float>(y)};
    });
    ASSERT_TRUE(SaveImage(image.get(), path, format)) << path;
}

std::string CrlfLines(const std::vector<std::string>& lines)
{
    std::string bytes;
    for (const std::string& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

// The fixture set, in the form the writer gives it: its keys in the writer's order, "%f" and "%.16f" numbers,
// the plate keys with two blanks, the first light as the sun; each map's height is its image's height.
const std::vector<std::string> kFixtureLines = {
    "[Header]",
    "ICOfile = \"icon.png\"",
    "Name = \"Bergsee \xc3\xa4 \xe2\x98\x80\"",
    "Author = \"Jane Roe\"",
    "Location = \"Tyrol\"",
    "Comment = \"North light -- Link BGfile Height\"",
    "PREVIEWfile = \"preview.jpg\"",
    "GEOlat = 47.2691999999999979",
    "GEOlong = -11.4040999999999997",
    "Link = \"https://example.org/see\"",
    "Date = \"2014:05:21\"",
    "Time = \"12:30:05\"",
    "North = 12.500000",
    "Height = 1.750000",
    "",
    "[Background]",
    "; Shot at noon -- clear",
    "BGfile = \"bg.tif\"",
    "BGmap = 5",
    "BGu = 0.250000",
    "BGv = -0.125000",
    "BGheight = 8",
    "BGground = 0.500000",
    "BGobject = \"bg.obj\"",
    "",
    "[Enviroment]",
    "; Sky only",
    "EVfile = \"env.pfm\"",
    "EVmap = 3",
    "EVu = 0.100000",
    "EVv = 0.000000",
    "EVheight = 10",
    "EVmulti = 1.500000",
    "EVgamma = 2.200000",
    "",
    "[Reflection]",
    "REFfile = \"maps/ref.hdr\"",
    "REFmap = 2",
    "REFu = 0.000000",
    "REFv = 0.500000",
    "REFheight = 5",
    "REFmulti = 0.750000",
    "REFgamma = 1.000000",
    "REFground = -0.250000",
    "REFobject = \"ref.obj\"",
    "",
    "[Sun]",
    "; Afternoon sun",
    "SUNcolor = 255,240,200",
    "SUNmulti = 3.500000",
    "SUNu = 0.300000",
    "SUNv = 0.200000",
    "",
    "[Light1]",
    "LIGHTname = \"Lampe \xe2\x98\x80\"",
    "LIGHTcolor = 10,20,30",
    "LIGHTmulti = 0.500000",
    "LIGHTu = 0.750000",
    "LIGHTv = 0.400000",
    "",
    "[Plate1]",
    "; Bench",
    "PLATEfile = \"plate1.jpg\"",
    "PLATEthumb = \"plate1_t.jpg\"",
    "PLATEpreview = \"plate1_prev.jpg\"",
    "PLATEu = 0.500000",
    "PLATEv = 0.550000",
    "PLATEroll = -2.500000",
    "PLATEhfov  = 60.000000",
    "PLATErealhfov  = 58.500000",
    "PLATEmulti  = 1.200000",
    "PLATEgamma  = 2.200000",
    "PLATEwidth = 4000",
    "PLATEheight  = 3000",
    "PLATEdistance  = 3.000000",
    "",
    "[Plate2]",
    "; Tree -- left",
    "PLATEfile = \"plate2.png\"",
    "PLATEthumb = \"plate2_t.png\"",
    "PLATEpreview = \"\"",
    "PLATEu = 0.100000",
    "PLATEv = 0.200000",
    "PLATEroll = 0.000000",
    "PLATEhfov  = 45.000000",
    "PLATErealhfov  = 0.000000",
    "PLATEmulti  = 1.000000",
    "PLATEgamma  = 1.000000",
    "PLATEwidth = 8",
    "PLATEheight  = 6",
    "PLATEdistance  = 0.000000",
    "",
};

// A set folder whose name holds a blank and a non-ASCII letter, with the images the fixture names.
struct FixtureSet
{
    TempFolder temp;
    wxString folder = JoinPath(temp.Path(), wxString::FromUTF8("Set m\xc3\xbc de"));
    wxString path = JoinPath(folder, wxString::FromUTF8("see \xc3\xbc.vxl"));
    std::string bytes = CrlfLines(kFixtureLines);

    FixtureSet()
    {
        wxMkdir(folder);
        wxMkdir(JoinPath(folder, "maps"));
        SaveByteImage(JoinPath(folder, "icon.png"), 8, 4, FIF_PNG);
        SaveByteImage(JoinPath(folder, "preview.jpg"), 12, 6, FIF_JPEG);
        SaveFloatImage(JoinPath(folder, "bg.tif"), 16, 8, FIF_TIFF);
        SaveFloatImage(JoinPath(folder, "env.pfm"), 20, 10, FIF_PFM);
        SaveFloatImage(JoinPath(folder, "maps/ref.hdr"), 10, 5, FIF_HDR);
        SaveByteImage(JoinPath(folder, "plate1.jpg"), 8, 6, FIF_JPEG);
        SaveByteImage(JoinPath(folder, "plate1_t.jpg"), 4, 3, FIF_JPEG);
        SaveByteImage(JoinPath(folder, "plate2.png"), 8, 6, FIF_PNG);
        SaveByteImage(JoinPath(folder, "plate2_t.png"), 4, 3, FIF_PNG);
        WriteFileBytes(path, bytes);
    }
};

class OpenSet : public StartedEditor
{
protected:
    void SetUp() override
    {
        StartedEditor::SetUp();
        m_savedLasSun = AppSettings.LasSun;
        AppSettings.LasSun = 1;
    }
    void TearDown() override
    {
        g_imageDecodeObserver = nullptr;
        AppSettings.LasSun = m_savedLasSun;
        StartedEditor::TearDown();
    }

    // File > Open with the file dialog answered by the given path.
    void OpenThroughMenu(const wxString& path)
    {
        wxCommandEvent open(wxEVT_MENU, ID_OPEN_SET);
        wxTEST_DIALOG(frame->ProcessWindowEvent(open), FileDialogAnswer(path));
    }

    // File > Save with the set's file removed first, so that only the save can bring its bytes back (a file
    // changed since the opening would be asked about); how often Save asked for a name, answered with none.
    int SaveCountingNameQuestions(const wxString& setFile)
    {
        int asked = 0;
        g_saveSetChooser = [&asked](wxWindow*, const wxString&, const wxString&) -> std::optional<wxString> {
            ++asked;
            return std::nullopt;
        };
        wxRemoveFile(setFile);
        wxCommandEvent save(wxEVT_MENU, ID_SAVE_SET);
        frame->ProcessWindowEvent(save);
        g_saveSetChooser = ChooseSaveSetWithDialog;
        return asked;
    }

    // File > Open choosing a path no open dialog would offer (a missing file, a folder).
    void OpenChosen(const wxString& path)
    {
        frame->m_chooseFile = [path](const wxString&, const wxString&, const wxString&) { return path; };
        wxCommandEvent open(wxEVT_MENU, ID_OPEN_SET);
        frame->ProcessWindowEvent(open);
        frame->m_chooseFile = nullptr;
    }

    // A click on the page's button in the left column.
    // Shows the pages that show the long texts, saves, and holds that the file is what was opened.
    void ShowPagesAndSaveUnchanged(const wxString& path, const std::string& bytes)
    {
        for (int page : {MAP_BACKGROUND, MAP_ICON})
            ShowPage(page);
        frame->Refresh();
        PumpFor(100);
        wxCommandEvent save(wxEVT_MENU, ID_SAVE_SET);
        frame->ProcessWindowEvent(save);
        EXPECT_TRUE(ReadFileBytes(path) == bytes) << "the saved file differs from the opened one";
    }

    // File > Save; each of the lines is in the saved file, whole. The bytes saved.
    std::string SaveAndFindLines(const wxString& path, const std::vector<std::string>& lines)
    {
        wxCommandEvent save(wxEVT_MENU, ID_SAVE_SET);
        frame->ProcessWindowEvent(save);
        const std::string saved = ReadFileBytes(path);
        for (const std::string& line : lines)
            EXPECT_NE(("\r\n" + saved).find("\r\n" + line + "\r\n"), std::string::npos) << line;
        return saved;
    }

    void ShowPage(int page)
    {
        const int buttons[] = {ID_MAP_ICON, ID_MAP_BACKGROUND, ID_MAP_ENVIRONMENT, ID_MAP_REFLECTION, ID_MAP_PLATES};
        wxCommandEvent click(wxEVT_BUTTON, buttons[page]);
        frame->ProcessWindowEvent(click);
        ASSERT_EQ(frame->m_currentMap, page);
    }

private:
    int m_savedLasSun = 0;
};

}  // namespace

// The acceptance test: every part of a set reaches its place, each image file is decoded once, and saving the
// opened set writes the file it came from byte for byte.
TEST_F(OpenSet, AWholeSetOpensThroughTheMenuAndSavesBackUnchanged)
{
    FixtureSet set;
    std::map<wxString, int> decodes;
    g_imageDecodeObserver = [&decodes](const wxString& path) { ++decodes[path]; };
    OpenThroughMenu(set.path);
    g_imageDecodeObserver = nullptr;

    const std::map<wxString, int> once = {
        {JoinPath(set.folder, "icon.png"), 1}, {JoinPath(set.folder, "preview.jpg"), 1},
        {JoinPath(set.folder, "bg.tif"), 1},   {JoinPath(set.folder, "env.pfm"), 1},
        {JoinPath(set.folder, "maps/ref.hdr"), 1},
    };
    EXPECT_EQ(decodes, once);

    EXPECT_EQ(frame->m_setPath, set.path);
    EXPECT_EQ(frame->m_setFolder, set.folder);
    EXPECT_EQ(frame->m_hasSetPath, 1);
    EXPECT_EQ(frame->m_imageFolder, set.folder);
    EXPECT_EQ(frame->m_plateCanvas->m_imageFolder, set.folder);
    EXPECT_EQ(frame->m_collectionPopup->m_label->GetLabelText(), set.folder);
    EXPECT_EQ(frame->m_currentMap, MAP_ICON);

    // Header, on the icon page.
    const SetHeader& h = frame->m_header;
    EXPECT_EQ(h.name, wxString::FromUTF8("Bergsee \xc3\xa4 \xe2\x98\x80"));
    EXPECT_EQ(frame->m_nameText->GetValue(), h.name);
    EXPECT_EQ(h.comment, "North light -- Link BGfile Height");
    EXPECT_EQ(h.north, 12.5);
    EXPECT_EQ(h.height, 1.75);
    EXPECT_EQ(h.link, "https://example.org/see");
    EXPECT_EQ(h.geoLat, 47.2692);
    EXPECT_EQ(h.geoLong, -11.4041);
    EXPECT_EQ(h.year * 10000 + h.month * 100 + h.day, 20140521);
    EXPECT_EQ(h.hour * 10000 + h.minute * 100 + h.second, 123005);
    EXPECT_EQ(h.iconPresent, 1);
    EXPECT_EQ(h.previewPresent, 1);
    EXPECT_EQ(h.iconWidth, 8);
    EXPECT_EQ(h.iconHeight, 4);
    EXPECT_EQ(frame->m_commentText->GetValue(), h.comment);
    EXPECT_EQ(frame->m_latText->GetValue(), "47.2692");
    EXPECT_EQ(frame->m_yearText->GetValue(), "2014");
    EXPECT_EQ(frame->m_secondText->GetValue(), "05");
    EXPECT_EQ(frame->m_previewText->GetValue(), "preview.jpg");
    EXPECT_EQ(frame->m_pageTitle->GetLabelText(), "Icon");
    EXPECT_TRUE(frame->m_bigPreview->IsShown());
    EXPECT_EQ(frame->m_sizeXValue->GetLabelText(), "8");
    EXPECT_TRUE(frame->m_iconThumb.IsOk());

    // Lights: the sun and one light; the sun colour is the last colour line's.
    const MyLightCanvas* lights = frame->m_lightCanvas;
    ASSERT_EQ(lights->m_lightCount, 2);
    EXPECT_EQ(lights->lightName[0], "Sun");
    EXPECT_EQ(lights->lightName[1], wxString::FromUTF8("Lampe \xe2\x98\x80"));
    EXPECT_EQ(lights->lightComment[0], "Afternoon sun");
    EXPECT_EQ(lights->lightRed[0], 255);
    EXPECT_EQ(lights->lightMulti[0], 3.5);
    EXPECT_EQ(lights->lightU[1], 0.75);
    EXPECT_EQ(lights->lightBlue[1], 30);
    EXPECT_EQ(frame->m_sunOn, 1);
    EXPECT_EQ(frame->m_sunOnOffSwitch->m_latched, 1);
    EXPECT_EQ(frame->m_sunOnOffSwitch->m_hover, 1) << "the switch looks on, not only when the pointer is over it";
    EXPECT_EQ(frame->m_sunColour.red, 10);

    // Plates, in the list and in the view.
    const MyPlateCanvas* plates = frame->m_plateCanvas;
    const GLCanvasPlate* view = frame->m_plateView;
    ASSERT_EQ(plates->m_plateCount, 2);
    ASSERT_EQ(view->glPlateU.size(), 2u);
    EXPECT_EQ(plates->plateFile[1], "plate2.png");
    EXPECT_EQ(plates->plateThumb[0], "plate1_t.jpg");
    EXPECT_EQ(plates->platePreview[0], "plate1_prev.jpg");
    EXPECT_EQ(plates->plateComment[1], "Tree -- left");
    EXPECT_EQ(plates->plateRealHfov[0], 58.5);
    EXPECT_EQ(plates->plateDistance[0], 3.0);
    EXPECT_EQ(plates->plateWidth[0], 4000);
    // No picture of a plate is read while the set opens: the list reads a thumbnail when its row is first drawn,
    // the view a photograph when it first draws it.
    EXPECT_FALSE(plates->m_thumbBitmaps[0].IsOk());
    EXPECT_FALSE(plates->m_thumbBitmaps[1].IsOk());
    EXPECT_EQ(view->glPlateU[0], 0.5);
    EXPECT_EQ(view->glPlateV[1], 0.2);
    EXPECT_EQ(view->glPlateRoll[0], -2.5);
    EXPECT_EQ(view->glPlateHfov[1], 45.0);
    EXPECT_EQ(view->glPlateMulti[0], 1.2);
    EXPECT_EQ(view->glPlateGamma[0], 2.2);
    EXPECT_EQ(view->glPlateAspect[0], 0.75);
    EXPECT_EQ(view->glPlateTextured, (std::vector<int>{0, 0}));

    // Each page in turn.
    ShowPage(MAP_BACKGROUND);
    const MapSlot& bg = frame->m_background;
    EXPECT_EQ(bg.present, 1);
    EXPECT_EQ(bg.imageWidth, 16);
    EXPECT_EQ(bg.comment, "Shot at noon -- clear");
    EXPECT_EQ(frame->m_pageTitle->GetLabelText(), "Background");
    EXPECT_EQ(frame->m_fileText->GetValue(), "bg.tif");
    EXPECT_EQ(frame->m_objectText->GetValue(), "bg.obj");
    EXPECT_TRUE(frame->m_objectText->IsShown()) << "projection 5 shows the object controls";
    EXPECT_EQ(frame->m_projectionPopup->m_selection, 4);
    EXPECT_EQ(frame->m_shiftUText->GetValue(), "0.250000");
    EXPECT_EQ(frame->m_mapHeightText->GetValue(), "8");
    EXPECT_TRUE(frame->m_colourBar->IsShown());
    EXPECT_FALSE(frame->m_multiplyText->IsShown());

    ShowPage(MAP_ENVIRONMENT);
    EXPECT_EQ(frame->m_pageTitle->GetLabelText(), "Enviroment");
    EXPECT_EQ(frame->m_commentText->GetValue(), "Sky only");
    EXPECT_EQ(frame->m_multiplyText->GetValue(), "1.500000");
    EXPECT_EQ(frame->m_gammaText->GetValue(), "2.200000");
    EXPECT_EQ(frame->m_projectionPopup->m_selection, 2);
    EXPECT_FALSE(frame->m_objectText->IsShown());
    EXPECT_TRUE(frame->m_generateLightsButton->IsShown());
    EXPECT_EQ(frame->m_environment.imageHeight, 10);

    ShowPage(MAP_REFLECTION);
    EXPECT_EQ(frame->m_fileText->GetValue(), "maps/ref.hdr");
    EXPECT_EQ(frame->m_reflection.present, 1) << "the image is read from the sub-folder";
    EXPECT_EQ(frame->m_reflection.imageWidth, 10);
    EXPECT_EQ(frame->m_projectionPopup->m_selection, 1);
    EXPECT_EQ(frame->m_bigPreview->m_sunRed, 10);

    ShowPage(MAP_PLATES);
    EXPECT_TRUE(frame->m_plateCanvas->IsShown());
    EXPECT_FALSE(frame->m_bigPreview->IsShown());
    EXPECT_EQ(frame->m_pageTitle->GetLabelText(), "Plates");
    PumpUntil([this] { return frame->m_plateView->IsShownOnScreen(); }, 3000);
    frame->m_plateView->Render();
    EXPECT_EQ(view->glPlateTextured, (std::vector<int>{1, 1}));
    // Each row's thumbnail once the row has been in sight.
    for (int plate = 0; plate < 2; ++plate)
    {
        frame->m_plateCanvas->Scroll(0, plate * frame->m_plateCanvas->m_rowHeight / 10);
        frame->m_plateCanvas->Refresh();
        PumpFor(50);
        EXPECT_TRUE(plates->m_thumbBitmaps[static_cast<size_t>(plate)].IsOk()) << plate;
    }

    ShowPage(MAP_ICON);
    PumpFor(50);

    // File > Save: the opened set's own file, without a question.
    EXPECT_EQ(SaveCountingNameQuestions(set.path), 0);
    EXPECT_EQ(ReadFileBytes(set.path), set.bytes);
}

// A read that shows its progress window can be cancelled there: the open set stays as it was, lights,
// plates, pictures and name. Reading a set of many lights tells the light list once, not once per light.
TEST_F(OpenSet, CancellingALongReadLeavesTheOpenSetAsItWas)
{
    FixtureSet set;
    ASSERT_TRUE(frame->ReadSetFile(set.path, set.folder));
    const wxString name = frame->m_header.name;
    const int lights = frame->m_lightCanvas->m_lightCount;
    const int plates = frame->m_plateCanvas->m_plateCount;

    TempFolder folder;
    std::string text = "[Header]\r\nName = \"Many lights\"\r\n[Sun]\r\nSUNcolor = 1,2,3\r\n";
    for (int i = 1; i < 20000; ++i)
        text += "[Light" + std::to_string(i) + "]\r\nLIGHTu = 0.5\r\n";
    const wxString big = folder.File("many.vxl");
    WriteFileBytes(big, text);

    int asked = 0;
    frame->m_openProgress = [&asked](const wxString&) -> TaskProgress {
        return [&asked](int, int total) {
            EXPECT_EQ(total, 0) << "how far a read has come is not known";
            ++asked;
            return false;
        };
    };
    EXPECT_FALSE(frame->ReadSetFile(big, folder.Path()));
    EXPECT_GT(asked, 0);
    EXPECT_EQ(frame->m_header.name, name);
    EXPECT_EQ(frame->m_lightCanvas->m_lightCount, lights);
    EXPECT_EQ(frame->m_plateCanvas->m_plateCount, plates);
    EXPECT_EQ(frame->m_background.present, 1);

    // Not cancelled: the whole set, the scroll range set once for all lights.
    frame->m_openProgress = [](const wxString&) -> TaskProgress { return [](int, int) { return true; }; };
    ASSERT_TRUE(frame->ReadSetFile(big, folder.Path()));
    EXPECT_EQ(frame->m_header.name, "Many lights");
    EXPECT_EQ(frame->m_lightCanvas->m_lightCount, 20000);
    EXPECT_EQ(frame->m_lightCanvas->GetVirtualSize().y, kLightBandHeight * 20000 + 30);
    EXPECT_EQ(frame->m_plateCanvas->m_plateCount, 0);
}

// A Cancel while the set's pictures are being decoded ends the read there too: the decodes already under way are
// let go unused, and the open set stays as it was, silently. The reading thread is held in the decode until the
// progress window has been answered, so the Cancel always falls there.
TEST_F(OpenSet, ACancelDuringThePicturesDecodeLeavesTheOpenSetAsItWas)
{
    FixtureSet set;
    ASSERT_TRUE(frame->ReadSetFile(set.path, set.folder));
    const wxString name = frame->m_header.name;
    const int width = frame->m_background.imageWidth;
    std::vector<wxString> told;
    frame->m_tellUser = [&told](const wxString& message) { told.push_back(message); };

    TempFolder folder;
    SaveFloatImage(folder.File("other.pfm"), 64, 32, FIF_PFM);
    const wxString other = folder.File("other.vxl");
    WriteFileBytes(other, "[Header]\r\nName = \"Other\"\r\n[Background]\r\nBGfile = \"other.pfm\"\r\n");
    std::atomic<bool> decoding{false};
    std::atomic<bool> cancelled{false};
    g_imageDecodeObserver = [&](const wxString&) {
        decoding = true;
        for (int waited = 0; !cancelled && waited < 10000; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    frame->m_openProgress = [&](const wxString&) -> TaskProgress {
        return [&](int, int) {
            cancelled = cancelled || decoding;
            return !cancelled;
        };
    };
    EXPECT_FALSE(frame->ReadSetFile(other, folder.Path()));
    EXPECT_TRUE(cancelled) << "the Cancel did not fall in the decode";
    EXPECT_EQ(frame->m_header.name, name);
    EXPECT_EQ(frame->m_background.file, "bg.tif");
    EXPECT_EQ(frame->m_background.imageWidth, width);
    EXPECT_EQ(frame->m_lightCanvas->m_lightCount, 2);
    EXPECT_EQ(frame->m_plateCanvas->m_plateCount, 2);
    EXPECT_TRUE(told.empty()) << told.front();

    // Not cancelled, the same file opens with its picture.
    frame->m_openProgress = nullptr;
    g_imageDecodeObserver = nullptr;
    ASSERT_TRUE(frame->ReadSetFile(other, folder.Path()));
    EXPECT_EQ(frame->m_header.name, "Other");
    EXPECT_EQ(frame->m_background.imageWidth, 64);
}

// Memory that runs out while a set is read ends the read, not the program: the user hears of it, and the open
// set stays as it was.
TEST_F(OpenSet, RunningOutOfMemoryWhileReadingIsToldAndTheOpenSetStays)
{
    FixtureSet set;
    ASSERT_TRUE(frame->ReadSetFile(set.path, set.folder));
    const wxString name = frame->m_header.name;
    const int lights = frame->m_lightCanvas->m_lightCount;
    const int plates = frame->m_plateCanvas->m_plateCount;
    std::vector<wxString> told;
    frame->m_tellUser = [&told](const wxString& message) { told.push_back(message); };

    TempFolder folder;
    const wxString other = folder.File("other.vxl");
    WriteFileBytes(other, "[Header]\r\nName = \"Other\"\r\n[Sun]\r\nSUNcolor = 1,2,3\r\n");
    {
        const FailAllocationsOnOtherThreads noMemoryForTheReader;
        EXPECT_FALSE(frame->ReadSetFile(other, folder.Path()));
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].StartsWith("\"" + other + "\"")) << told[0];
    EXPECT_TRUE(told[0].Contains("not enough memory")) << told[0];
    EXPECT_EQ(frame->m_header.name, name);
    EXPECT_EQ(frame->m_lightCanvas->m_lightCount, lights);
    EXPECT_EQ(frame->m_plateCanvas->m_plateCount, plates);
    EXPECT_EQ(frame->m_background.present, 1);

    // With memory again the same file opens.
    ASSERT_TRUE(frame->ReadSetFile(other, folder.Path()));
    EXPECT_EQ(frame->m_header.name, "Other");
    EXPECT_EQ(told.size(), 1u);
}

// Any other error in the reading thread is told the same way, and the open set stays with its file. So is an
// error of the progress window itself (it could not be made, or ran out of memory): the reading thread is waited
// for, and the error ends the read, not the program.
TEST_F(OpenSet, AnErrorWhileReadingIsToldAndTheOpenSetStaysWithItsFile)
{
    FixtureSet set;
    OpenThroughMenu(set.path);
    ASSERT_EQ(frame->m_setPath, set.path);
    const wxString name = frame->m_header.name;
    std::vector<wxString> told;
    frame->m_tellUser = [&told](const wxString& message) { told.push_back(message); };

    TempFolder folder;
    const wxString other = folder.File("other.vxl");
    WriteFileBytes(other, "[Header]\r\nName = \"Other\"\r\n[Sun]\r\nSUNcolor = 1,2,3\r\n");
    const struct
    {
        const char* where;
        std::function<void()> read;
        const char* error;
    } cases[] = {
        {"in the reading thread",
         [&] {
             const FailAllocationsOnOtherThreads errorInTheReader(true);
             EXPECT_FALSE(frame->ReadSetFile(other, folder.Path()));
         },
         kAllocationErrorText},
        {"of the progress window",
         [&] {
             frame->m_openProgress = [](const wxString&) -> TaskProgress {
                 return [](int, int) -> bool { throw std::runtime_error("the progress window failed"); };
             };
             EXPECT_FALSE(frame->ReadSetFile(other, folder.Path()));
             frame->m_openProgress = nullptr;
         },
         "the progress window failed"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.where);
        told.clear();
        c.read();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(told[0].StartsWith("\"" + other + "\"")) << told[0];
        EXPECT_TRUE(told[0].Contains(c.error)) << told[0];
        EXPECT_EQ(frame->m_header.name, name);
        EXPECT_EQ(frame->m_lightCanvas->m_lightCount, 2);
        EXPECT_EQ(frame->m_setPath, set.path);
        EXPECT_EQ(frame->m_hasSetPath, 1);
    }
}

// The browser's choice read and cancelled: the open set stays as it was, and Save writes it to its own file
// without asking for a name.
TEST_F(OpenSet, ACancelledReadFromTheBrowserKeepsTheOpenSetsFile)
{
    FixtureSet set;
    OpenThroughMenu(set.path);
    ASSERT_EQ(frame->m_hasSetPath, 1);

    TempFolder folder;
    const wxString other = folder.File("other.vxl");
    WriteFileBytes(other, "[Header]\r\nName = \"Other\"\r\n");
    const BrowserChoosesSet chooseOther(other);
    frame->m_openProgress = [](const wxString&) -> TaskProgress { return [](int, int) { return false; }; };
    EXPECT_EQ(frame->RunBrowser(), BROWSE_EDIT);
    frame->m_openProgress = nullptr;

    EXPECT_EQ(frame->m_header.name, wxString::FromUTF8("Bergsee \xc3\xa4 \xe2\x98\x80"));
    EXPECT_EQ(frame->m_hasSetPath, 1);
    EXPECT_EQ(frame->m_setPath, set.path);
    EXPECT_EQ(frame->m_setFolder, set.folder);

    EXPECT_EQ(SaveCountingNameQuestions(set.path), 0);
    EXPECT_EQ(ReadFileBytes(set.path), set.bytes);
    EXPECT_EQ(ReadFileBytes(other), "[Header]\r\nName = \"Other\"\r\n");
}

// A key given twice: the open names the line the later one replaced, and Save writes both.
TEST_F(OpenSet, AKeyGivenTwiceIsNamedAtTheOpenAndBothLinesAreSaved)
{
    TempFolder folder;
    const wxString path = folder.File("twice.vxl");
    WriteFileBytes(path, CrlfLines({"[Header]", "Name = \"First\"", "Name = \"Second\"", "", "[Header]",
                                    "Author = \"Ann\""}));
    std::vector<wxString> told;
    frame->m_tellUser = [&told](const wxString& message) { told.push_back(message); };
    OpenThroughMenu(path);
    EXPECT_EQ(frame->m_header.name, "Second");
    EXPECT_EQ(frame->m_nameText->GetValue(), "Second");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].Contains("line 2: Name = \"First\"   (replaced by line 3)")) << told[0];

    wxCommandEvent save(wxEVT_MENU, ID_SAVE_SET);
    frame->ProcessWindowEvent(save);
    const std::string saved = ReadFileBytes(path);
    EXPECT_NE(saved.find("\r\nName = \"First\"\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\r\nName = \"Second\"\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\r\nAuthor = \"Ann\"\r\n"), std::string::npos) << saved;
    EXPECT_LT(saved.find("Name = \"First\""), saved.find("Name = \"Second\""));
}

// What a change of two files killed between its renames leaves: the set file renamed in already, the notes still
// in their temporary, both old versions kept aside, and the change's record; its writer has ended.
void LayACutOffChange(const TempFolder& folder, const wxString& setFile, const std::string& newSet,
                      const std::string& oldSet)
{
    const long pid = EndedProcessId();
    const std::string writer = ".tessaro-" + std::to_string(pid) + "-";
    WriteFileBytes(setFile, newSet);
    WriteFileBytes(folder.File(writer + "Aa11Aa.old"), oldSet);
    WriteFileBytes(folder.File("notes.txt"), "old notes");
    WriteFileBytes(folder.File(writer + "Bb22Bb"), "new notes");
    ASSERT_EQ(::link(folder.File("notes.txt").utf8_str(), folder.File(writer + "Bb22Bb.old").utf8_str()), 0);
    // The record proves each file by the bytes of its new version and of its kept-aside old one.
    const auto proof = [](const wxString& path) { return FileProofAt(AT_FDCWD, std::string(path.utf8_str())); };
    CommitRecordContent record;
    record.writer = WriterRun{ThisRun().machine, ThisRun().boot, pid, 1};
    record.files.push_back({writer + "Aa11Aa", std::string(wxFileName(setFile).GetFullName().utf8_str()),
                            CommitRecordFile::Before::Kept, proof(setFile), proof(folder.File(writer + "Aa11Aa.old")),
                            {}});
    record.files.push_back({writer + "Bb22Bb", "notes.txt", CommitRecordFile::Before::Kept,
                            proof(folder.File(writer + "Bb22Bb")), proof(folder.File("notes.txt")), {}});
    WriteFileBytes(folder.File(writer + "Aa11Aa.commit"), CommitRecordText(record));
}

// Opening the set, saving it, or saving another set as a file of its folder, first makes such a change whole and
// tells of it; Save then sees the set file as changed on disk and asks before writing over the new version.
TEST_F(OpenSet, AChangeCutOffBetweenItsRenamesIsMadeWholeAtOpenSaveAndSaveAs)
{
    const std::string newSet = CrlfLines({"[Header]", "Name = \"Newer\""});
    const std::string oldSet = CrlfLines({"[Header]", "Name = \"Old\""});
    const ReplaceQuestion asked = g_askOverwriteChangedSet;
    const SaveSetChooser chooser = g_saveSetChooser;
    const SetFilesQuestion beside = g_askSaveBesideOtherSet;
    enum class Look { Open, Save, SaveAs };
    for (const Look look : {Look::Open, Look::Save, Look::SaveAs})
    {
        SCOPED_TRACE(look == Look::Open ? "at the opening" : look == Look::Save ? "at Save" : "at Save As");
        TempFolder folder;
        const wxString path = folder.File("cut.vxl");
        std::vector<wxString> told;
        frame->m_tellUser = [&told](const wxString& message) { told.push_back(message); };
        frame->m_showWriteFailure = [&told](const wxString& message) { told.push_back(message); };
        if (look == Look::Save)
        {
            WriteFileBytes(path, oldSet);
            OpenThroughMenu(path);
            ASSERT_EQ(frame->m_header.name, "Old");
        }
        LayACutOffChange(folder, path, newSet, oldSet);
        int askedToOverwrite = 0;
        if (look == Look::Save)
        {
            g_askOverwriteChangedSet = [&askedToOverwrite](wxWindow*, const wxString&) {
                ++askedToOverwrite;
                return false;
            };
            wxCommandEvent save(wxEVT_MENU, ID_SAVE_SET);
            frame->ProcessWindowEvent(save);
            g_askOverwriteChangedSet = asked;
        }
        else if (look == Look::SaveAs)
        {
            // Another set, saved as a second description in the folder of the cut-off change.
            const wxString other = folder.File("other.vxl");
            g_saveSetChooser = [other](wxWindow*, const wxString&, const wxString&) {
                return std::optional<wxString>(other);
            };
            g_askSaveBesideOtherSet = [](wxWindow*, const wxString&, const std::vector<wxString>&) { return true; };
            wxCommandEvent saveAs(wxEVT_MENU, ID_SAVE_SET_AS);
            frame->ProcessWindowEvent(saveAs);
            g_saveSetChooser = chooser;
            g_askSaveBesideOtherSet = beside;
            EXPECT_TRUE(wxFileName::FileExists(other));
        }
        else
            OpenThroughMenu(path);
        frame->m_tellUser = nullptr;
        frame->m_showWriteFailure = nullptr;

        ASSERT_FALSE(told.empty());
        EXPECT_TRUE(told[0].Contains("\"" + folder.Path() + "\"")) << told[0];
        EXPECT_TRUE(told[0].Contains("completed")) << told[0];
        EXPECT_TRUE(told[0].Contains(folder.File("notes.txt"))) << told[0];
        EXPECT_EQ(ReadFileBytes(folder.File("notes.txt")), "new notes");
        EXPECT_EQ(ReadFileBytes(path), newSet);
        EXPECT_EQ(FolderContents(folder.Path()).size(), look == Look::SaveAs ? 3u : 2u)
            << "nothing of the change is left";
        if (look == Look::Save)
        {
            EXPECT_EQ(askedToOverwrite, 1);
        }
        else if (look == Look::Open)
        {
            EXPECT_EQ(frame->m_header.name, "Newer");
        }
    }
}

// The box that tells of it is a notice, not an error: nothing failed.
TEST_F(OpenSet, TheNoteOfAFinishedChangeCarriesNoErrorSign)
{
    TempFolder folder;
    const wxString path = folder.File("cut.vxl");
    const std::string newSet = CrlfLines({"[Header]", "Name = \"Newer\""});
    LayACutOffChange(folder, path, newSet, CrlfLines({"[Header]", "Name = \"Old\""}));
    frame->m_tellUser = nullptr;
    const MessageBoxCatcher boxes;
    ASSERT_TRUE(frame->ReadSetFile(path, folder.Path()));
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_TRUE(boxes.messages[0].Contains("completed")) << boxes.messages[0];
    EXPECT_EQ(boxes.styles[0] & (wxICON_ERROR | wxICON_WARNING | wxICON_INFORMATION), wxICON_WARNING);
    EXPECT_EQ(frame->m_header.name, "Newer");
}

TEST_F(OpenSet, ASecondSetLeavesNothingOfTheFirst)
{
    FixtureSet first;
    ASSERT_TRUE(frame->ReadSetFile(first.path, first.folder));
    ASSERT_EQ(frame->m_lightCanvas->m_lightCount, 2);

    TempFolder folder;
    const wxString second = folder.File("second.vxl");
    WriteFileBytes(second, CrlfLines({"[Header]", "Name = \"Second\"", "ICOfile = \"gone.png\"", "",
                                      "[Enviroment]", "EVfile = \"missing.pfm\"", "EVheight = 40"}));
    std::vector<wxString> told;
    frame->m_tellUser = [&told](const wxString& message) { told.push_back(message); };
    ASSERT_TRUE(frame->ReadSetFile(second, folder.Path()));
    EXPECT_EQ(FirstLines(told), std::vector<wxString>{"\"gone.png\", \"missing.pfm\" could not be loaded."});

    EXPECT_EQ(frame->m_header.name, "Second");
    EXPECT_EQ(frame->m_header.author, "");
    EXPECT_EQ(frame->m_header.geoLat, 0.0);
    EXPECT_EQ(frame->m_header.year, 0);
    EXPECT_EQ(frame->m_header.previewFile, "");
    EXPECT_EQ(frame->m_header.iconPresent, 0);
    EXPECT_EQ(frame->m_header.previewPresent, 0);
    EXPECT_EQ(frame->m_lightCanvas->m_lightCount, 0);
    EXPECT_EQ(frame->m_sunOn, 0);
    EXPECT_EQ(frame->m_sunOnOffSwitch->m_latched, 0);
    EXPECT_EQ(frame->m_plateCanvas->m_plateCount, 0);
    EXPECT_TRUE(frame->m_plateView->glPlateU.empty());
    EXPECT_EQ(frame->m_background.present, 0);
    EXPECT_EQ(frame->m_background.file, "");
    EXPECT_EQ(frame->m_background.objectFile, "");
    // A missing image: the page is absent with no size, its name stays for the user to see and the map in the set.
    EXPECT_EQ(frame->m_environment.present, 0);
    EXPECT_EQ(frame->m_environment.kept, 1);
    EXPECT_EQ(frame->m_environment.height, 40);
    EXPECT_EQ(frame->m_environment.file, "missing.pfm");
    EXPECT_EQ(frame->m_environment.imageWidth, 0);
    EXPECT_EQ(frame->m_environment.imageHeight, 0);
    EXPECT_FALSE(frame->m_bigPreview->IsShown());
    EXPECT_EQ(frame->m_collectionPopup->m_label->GetLabelText(), folder.Path());
}

// A file that is no set is refused with one message naming it, whether it is chosen in File > Open or named on
// the command line, and the set that was open stays open and unchanged, Save still writing its own file.
TEST_F(OpenSet, FilesThatAreNoSetAreRefusedAndTheOpenSetStays)
{
    FixtureSet set;
    OpenThroughMenu(set.path);
    ASSERT_EQ(frame->m_setPath, set.path);
    std::vector<wxString> told;
    frame->m_tellUser = [&told](const wxString& message) { told.push_back(message); };

    frame->m_header.name = "Kept";
    frame->MarkSetSaved();  // as if saved: Open asks nothing first
    wxCommandEvent open(wxEVT_MENU, ID_OPEN_SET);
    wxTEST_DIALOG(frame->ProcessWindowEvent(open), wxExpectDismissableModal<wxFileDialog>(wxID_CANCEL));
    EXPECT_EQ(frame->m_header.name, "Kept");
    EXPECT_EQ(frame->m_setPath, set.path);
    EXPECT_TRUE(told.empty());

    TempFolder others;
    std::string garbage;
    for (unsigned i = 0; i < 1u << 20; ++i)
        garbage += static_cast<char>((i * 7919u + 13u) % 251u + 1u);
    WriteFileBytes(others.File("garbage.vxl"), garbage);
    WriteFileBytes(others.File("nuls.vxl"), std::string(4096, '\0'));
    WriteFileBytes(others.File("empty.vxl"), "");
    ASSERT_EQ(::mkfifo(others.File("pipe.vxl").utf8_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", others.File("zero.vxl").utf8_str()), 0);
    const wxString refused[] = {others.File("garbage.vxl"), others.File("nuls.vxl"), others.File("empty.vxl"),
                                others.File("pipe.vxl"),    others.File("zero.vxl"), set.folder,
                                others.File("missing.vxl")};
    for (const wxString& path : refused)
    {
        SCOPED_TRACE(std::string(path.utf8_str()));
        told.clear();
        OpenChosen(path);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(told[0].StartsWith("\"" + path + "\"")) << told[0];
        EXPECT_TRUE(told[0].Contains("is not a Vexa set file") || told[0].Contains("no such file")) << told[0];
        EXPECT_EQ(frame->m_hasSetPath, 1);
        EXPECT_EQ(frame->m_setPath, set.path);
        EXPECT_EQ(frame->m_setFolder, set.folder);
        EXPECT_EQ(frame->m_header.name, "Kept");
        EXPECT_EQ(frame->m_lightCanvas->m_lightCount, 2);
        EXPECT_EQ(frame->m_plateCanvas->m_plateCount, 2);
        EXPECT_EQ(frame->m_background.present, 1);
    }
    // The same files named on the command line: each told once, nothing opened.
    told.clear();
    StartUpOptions options;
    options.loadSettings = [](MyFrame&) {};
    options.runBrowser = [](MyFrame&) { return 0; };
    options.tellUser = [&told](const wxString& message) { told.push_back(message); };
    options.arguments.assign(std::begin(refused), std::end(refused));
    MyFrame* second = StartTessaro(options);
    EXPECT_EQ(told.size(), std::size(refused));
    EXPECT_EQ(second->m_hasSetPath, 0);
    second->Destroy();

    // Save writes the open set to its own file, as it stood.
    wxCommandEvent save(wxEVT_MENU, ID_SAVE_SET);
    frame->ProcessWindowEvent(save);
    const std::string saved = ReadFileBytes(set.path);
    EXPECT_NE(saved.find("Name = \"Kept\""), std::string::npos);
    EXPECT_EQ(ReadFileBytes(others.File("empty.vxl")), "");
}

// Names in a set that lead to a folder, a pipe or a device load nothing and do not wait.
TEST_F(OpenSet, ImageNamesThatAreNoFilesLoadNothing)
{
    FixtureSet set;
    std::vector<wxString> told;
    frame->m_tellUser = [&told](const wxString& message) { told.push_back(message); };
    ASSERT_EQ(::mkfifo(JoinPath(set.folder, "pipe.hdr").utf8_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", JoinPath(set.folder, "zero.hdr").utf8_str()), 0);
    ASSERT_EQ(::symlink("/dev/null", JoinPath(set.folder, "null.png").utf8_str()), 0);
    const wxString strange = JoinPath(set.folder, "strange.vxl");
    WriteFileBytes(strange, CrlfLines({"BGfile = \"maps\"", "EVfile = \"pipe.hdr\"", "REFfile = \"zero.hdr\"",
                                       "ICOfile = \"null.png\"", "[Plate1]", "PLATEfile = \"pipe.hdr\"",
                                       "PLATEthumb = \"maps\""}));
    ASSERT_TRUE(frame->ReadSetFile(strange, set.folder));
    EXPECT_EQ(frame->m_background.present, 0);
    EXPECT_EQ(frame->m_environment.present, 0);
    EXPECT_EQ(frame->m_reflection.present, 0);
    EXPECT_EQ(frame->m_header.iconPresent, 0);
    EXPECT_EQ(frame->m_plateView->glPlateTextured, (std::vector<int>{0}));
    EXPECT_EQ(frame->m_reflection.file, "zero.hdr");
    EXPECT_EQ(FirstLines(told),
              std::vector<wxString>{"\"null.png\", \"maps\", \"pipe.hdr\", \"zero.hdr\" could not be loaded."});
}

// Picture names that lead out of the set's folder (climbing out with "..", or full paths) open nothing outside
// it, whether the set is chosen in File > Open or named on the command line: the one message of the open names
// each once, the pages show their maps as missing, and Save writes every line back as read. A name whose ".."
// stays inside reads, and so does a link the user placed in the folder.
TEST_F(OpenSet, NamesLeadingOutOfTheSetFolderOpenNothingThere)
{
    TempFolder temp;
    const wxString outside = temp.File("outside");  // pictures that would load, beside the set's folder
    const wxString folder = temp.File("set");
    MakeFolders(outside);
    MakeFolders(JoinPath(folder, "sub"));
    SaveByteImage(JoinPath(outside, "secret.png"), 8, 4, FIF_PNG);
    SaveFloatImage(JoinPath(outside, "secret.hdr"), 16, 8, FIF_HDR);
    SaveByteImage(JoinPath(outside, "linked.jpg"), 8, 6, FIF_JPEG);
    SaveFloatImage(JoinPath(folder, "bg.hdr"), 16, 8, FIF_HDR);
    ASSERT_EQ(::symlink(JoinPath(outside, "linked.jpg").utf8_str(), JoinPath(folder, "plate.jpg").utf8_str()), 0);
    const std::string absolute = std::string(JoinPath(outside, "secret.png").utf8_str());
    const std::string absoluteHdr = std::string(JoinPath(outside, "secret.hdr").utf8_str());
    const std::string climbing = "../outside/secret.png";
    // As deep as the "../../../../../../etc/hostname": far past the root, then down to the file.
    const std::string deep = "../../../../../../../../../../../.." + absoluteHdr;
    const std::vector<std::string> named = {
        "ICOfile = \"" + climbing + "\"",    "PREVIEWfile = \"" + absolute + "\"", "BGfile = \"sub/../bg.hdr\"",
        "EVfile = \"" + deep + "\"",         "REFfile = \"" + absolute + "\"",     "PLATEfile = \"" + climbing + "\"",
        "PLATEthumb = \"" + absolute + "\"", "PLATEfile = \"plate.jpg\"",
    };
    const wxString path = JoinPath(folder, "out.vxl");
    WriteFileBytes(path, CrlfLines({"[Header]", named[0], "Name = \"Out\"", named[1], "", "[Background]", named[2],
                                    "BGheight = 8", "", "[Enviroment]", named[3], "", "[Reflection]", named[4], "",
                                    "[Plate1]", named[5], named[6], "", "[Plate2]", named[7], ""}));
    std::vector<wxString> decoded;
    g_imageDecodeObserver = [&decoded](const wxString& file) { decoded.push_back(file); };
    std::vector<wxString> told;
    frame->m_tellUser = [&told](const wxString& message) { told.push_back(message); };
    OpenWatch watch({outside});

    OpenThroughMenu(path);
    ASSERT_EQ(frame->m_setPath, path);
    ASSERT_EQ(told.size(), 1u);
    const wxString message = told[0];
    // The preview and the reflection name one file: it is named once.
    EXPECT_EQ(FirstLines(told)[0], wxString::FromUTF8("\"" + climbing + "\", \"" + absolute + "\", \"" + deep +
                                                      "\" could not be loaded."));
    for (const std::string& name : {climbing, absolute, deep})
    {
        const wxString quoted = "\"" + wxString::FromUTF8(name) + "\"";
        EXPECT_EQ(message.Find(quoted), message.rfind(quoted)) << name << " named more than once:\n" << message;
    }
    EXPECT_EQ(message.AfterFirst('\n'), OutsideSetFolderReason()) << "the reason once, for all of them";
    for (const wxString& file : decoded)
        EXPECT_TRUE(file.StartsWith(folder + "/")) << file;

    EXPECT_EQ(frame->m_header.iconPresent, 0);
    EXPECT_EQ(frame->m_header.previewPresent, 0);
    EXPECT_EQ(frame->m_background.present, 1) << "sub/../ stays inside";
    EXPECT_EQ(frame->m_background.imageWidth, 16);
    EXPECT_EQ(frame->m_background.file, "sub/../bg.hdr");
    EXPECT_EQ(frame->m_environment.present, 0);
    EXPECT_EQ(frame->m_environment.kept, 1);
    EXPECT_EQ(frame->m_reflection.present, 0);
    for (int page : {MAP_ENVIRONMENT, MAP_REFLECTION})
    {
        ShowPage(page);
        EXPECT_FALSE(frame->m_bigPreview->IsShown());
        EXPECT_EQ(frame->m_imageMissingNote->GetLabelText(), "Image not found") << page;
    }
    ShowPage(MAP_PLATES);
    PumpUntil([this] { return frame->m_plateView->IsShownOnScreen(); }, 3000);
    frame->m_plateView->Render();
    EXPECT_EQ(frame->m_plateView->glPlateTextured, (std::vector<int>{0, 1})) << "the link inside is followed";
    for (int plate = 0; plate < 2; ++plate)
    {
        frame->m_plateCanvas->Scroll(0, plate * frame->m_plateCanvas->m_rowHeight / 10);
        frame->m_plateCanvas->Refresh();
        PumpFor(50);
    }
    EXPECT_FALSE(frame->m_plateCanvas->m_thumbBitmaps[0].IsOk());
    ShowPage(MAP_ICON);
    PumpFor(50);

    // Saved as read: every name line comes back, and still nothing outside was opened.
    SaveAndFindLines(path, named);
    EXPECT_EQ(watch.Opened(), std::vector<wxString>{JoinPath(outside, "linked.jpg")}) << "only through the link";

    // Named on the command line: the same one message, nothing outside read.
    told.clear();
    StartUpOptions options;
    options.loadSettings = [](MyFrame&) {};
    options.runBrowser = [](MyFrame&) { return 0; };
    options.tellUser = [&told](const wxString& text) { told.push_back(text); };
    options.arguments = {path};
    MyFrame* second = StartTessaro(options);
    PumpFor(50);
    EXPECT_EQ(second->m_setPath, path);
    EXPECT_EQ(FirstLines(told), FirstLines({message}));
    second->Destroy();
    const std::vector<wxString> opened = watch.Opened();
    EXPECT_TRUE(opened.empty() || opened == std::vector<wxString>{JoinPath(outside, "linked.jpg")});
}

// A set whose images are all gone, and one whose environment image is corrupt, opened, every page visited and
// saved: every section and value comes back as read, byte for byte. The user is told once which images failed,
// and each page's information says so.
TEST_F(OpenSet, MapsWhoseImagesDidNotLoadSurviveVisitsAndSave)
{
    for (const bool corruptEnvironment : {false, true})
    {
        SCOPED_TRACE(corruptEnvironment ? "corrupt environment image" : "every image missing");
        FixtureSet set;
        // The fixture's images leave; with a corrupt environment that one stays as a few bytes of nonsense.
        for (const char* name : {"icon.png", "preview.jpg", "bg.tif", "env.pfm", "maps/ref.hdr"})
            wxRemoveFile(JoinPath(set.folder, name));
        if (corruptEnvironment)
            WriteFileBytes(JoinPath(set.folder, "env.pfm"), "PF\n99999 99999\n-1.0\nnot pixels");
        std::vector<wxString> told;
        frame->m_tellUser = [&told](const wxString& message) { told.push_back(message); };
        OpenThroughMenu(set.path);
        ASSERT_EQ(frame->m_setPath, set.path);
        EXPECT_EQ(FirstLines(told), std::vector<wxString>{"\"icon.png\", \"preview.jpg\", \"bg.tif\", \"env.pfm\", "
                                                          "\"maps/ref.hdr\" could not be loaded."});
        // The loader's reason for the corrupt image follows, naming the file.
        if (corruptEnvironment && !told.empty())
        {
            EXPECT_TRUE(told[0].AfterFirst('\n').Contains("env.pfm")) << told[0];
        }
        EXPECT_EQ(frame->m_imageMissingNote->GetLabelText(), "Image not found");

        for (int page : {MAP_BACKGROUND, MAP_ENVIRONMENT, MAP_REFLECTION, MAP_PLATES, MAP_ICON})
        {
            ShowPage(page);
            if (page == MAP_PLATES || page == MAP_ICON)
                continue;
            EXPECT_FALSE(frame->m_bigPreview->IsShown());
            EXPECT_TRUE(frame->m_imageMissingNote->IsShown());
            const bool corrupt = corruptEnvironment && page == MAP_ENVIRONMENT;
            EXPECT_EQ(frame->m_imageMissingNote->GetLabelText(),
                      corrupt ? "Image could not be loaded" : "Image not found");
        }
        EXPECT_EQ(frame->m_background.height, 8) << "a page without its image keeps its stored height";

        wxCommandEvent save(wxEVT_MENU, ID_SAVE_SET);
        wxRemoveFile(set.path);
        frame->ProcessWindowEvent(save);
        EXPECT_EQ(ReadFileBytes(set.path), set.bytes);
    }
}

// A text longer than a field holds (a 70,000-character Comment) is saved whole after open and Save with no edit.
TEST_F(OpenSet, TextsLongerThanTheirFieldsAreSavedWhole)
{
    TempFolder folder;
    const wxString path = folder.File("long.vxl");
    const std::string comment(70000, 'c');
    std::string name;
    for (int i = 0; i < 30000; ++i)
        name += "\xe2\x98\x80";  // three bytes each: the field holds fewer of them
    const std::string bytes = CrlfLines({"[Header]", "Name = \"" + name + "\"", "Author = \"a\"", "Location = \"l\"",
                                         "Comment = \"" + comment + "\"", "PREVIEWfile = \"\"",
                                         "Link = \"" + std::string(66000, 'k') + "\"", ""});
    WriteFileBytes(path, bytes);
    OpenThroughMenu(path);
    ASSERT_EQ(frame->m_setPath, path);
    ShowPagesAndSaveUnchanged(path, bytes);

    // An edit the user makes in the field is stored as the field shows it.
    frame->m_commentText->SetFocus();
    frame->m_commentText->SetValue("short");
    EXPECT_EQ(frame->m_header.comment, "short");
}

// Lines the editor has no field for, and values it cannot take as written, survive open and two saves byte for
// byte with every page visited; the open names the odd values; a field the user edits is written as edited.
TEST_F(OpenSet, UnknownLinesAndOddValuesSurviveOpenAndSave)
{
    TempFolder folder;
    const wxString path = folder.File("odd.vxl");
    const std::vector<std::string> kept = {"; made by hand", "Rating = 5", "GEOlat = 1e999", "GEOlong = nan",
                                           "Height = 0x10", "North = -0", "[Notes]", "Weather = \"clear\"",
                                           "BGmap = 2147483648", "EVgamma = inf", "LIGHTu = 0x1", "Kind = spot"};
    WriteFileBytes(path, CrlfLines({"; made by hand", "[Header]", "Rating = 5", "Name = \"Odd\"", "GEOlat = 1e999",
                                    "GEOlong = nan", "Height = 0x10", "North = -0", "", "[Notes]",
                                    "Weather = \"clear\"", "[Background]", "BGfile = \"gone.jpg\"",
                                    "BGmap = 2147483648", "[Enviroment]", "EVfile = \"gone.hdr\"", "EVgamma = inf",
                                    "[Sun]", "SUNcolor = 1,2,3", "[Light1]", "LIGHTu = 0x1", "Kind = spot"}));
    std::vector<wxString> told;
    frame->m_tellUser = [&told](const wxString& message) { told.push_back(message); };
    OpenThroughMenu(path);
    ASSERT_EQ(frame->m_setPath, path);
    ASSERT_EQ(told.size(), 1u);
    for (const char* named : {"GEOlat = 1e999", "GEOlong = nan", "Height = 0x10", "BGmap = 2147483648",
                              "EVgamma = inf", "LIGHTu = 0x1"})
        EXPECT_TRUE(told[0].Contains(named)) << named;
    EXPECT_TRUE(told[0].Contains("could not be loaded")) << "one message for the pictures too";
    EXPECT_FALSE(frame->HasUnsavedEdits());

    for (int page : {MAP_BACKGROUND, MAP_ENVIRONMENT, MAP_REFLECTION, MAP_PLATES, MAP_ICON})
        ShowPage(page);
    PumpFor(50);
    const std::string first = SaveAndFindLines(path, kept);
    wxCommandEvent save(wxEVT_MENU, ID_SAVE_SET);
    frame->ProcessWindowEvent(save);
    EXPECT_TRUE(ReadFileBytes(path) == first) << "a second save changed the file";

    // Height typed into its field is written as typed; the other kept lines stay.
    frame->m_geoHeightText->SetValue("12");
    frame->ProcessWindowEvent(save);
    const std::string edited = ReadFileBytes(path);
    EXPECT_EQ(edited.find("Height = 0x10"), std::string::npos);
    EXPECT_NE(edited.find("Height = 12.000000"), std::string::npos);
    EXPECT_NE(edited.find("GEOlat = 1e999"), std::string::npos);
    EXPECT_NE(edited.find("Kind = spot"), std::string::npos);
}

// A name of megabytes is shown cut in the title, and saved whole.
TEST_F(OpenSet, AHugeNameMakesAShortTitleAndIsSavedWhole)
{
    TempFolder folder;
    const wxString path = folder.File("huge.vxl");
    const std::string name(5000000, 'n');
    const std::string bytes = CrlfLines({"[Header]", "Name = \"" + name + "\"", "Author = \"\"", "Location = \"\"",
                                         "Comment = \"\"", "PREVIEWfile = \"\"", ""});
    WriteFileBytes(path, bytes);
    OpenThroughMenu(path);
    PumpFor(50);
    EXPECT_LT(frame->GetTitle().length(), 400u);
    EXPECT_TRUE(frame->GetTitle().StartsWith("Tessaro - nnn"));
    wxCommandEvent save(wxEVT_MENU, ID_SAVE_SET);
    frame->ProcessWindowEvent(save);
    EXPECT_TRUE(ReadFileBytes(path) == bytes);
}

// Texts beyond their fields' bounds (a 1 MB Name, a 100,000-character Comment) show cut, read-only and with a
// tooltip that says so; keys pressed in the name field change nothing, and Save writes both back whole.
TEST_F(OpenSet, ABoundedFieldShowsTheTextCutAndKeysChangeNothing)
{
    TempFolder folder;
    const wxString path = folder.File("bounded.vxl");
    const std::string name = "Alpine meadow " + std::string(1000000, 'n') + " at sunrise";
    const std::string comment(100000, 'c');
    const std::string bytes = CrlfLines({"[Header]", "Name = \"" + name + "\"", "Author = \"Ann\"",
                                         "Location = \"\"", "Comment = \"" + comment + "\"", "PREVIEWfile = \"\"",
                                         ""});
    WriteFileBytes(path, bytes);
    OpenThroughMenu(path);
    ASSERT_EQ(frame->m_setPath, path);
    PumpFor(100);

    wxTextCtrl* field = frame->m_nameText;
    EXPECT_LE(field->GetValue().length(), kShownTextLimit);
    EXPECT_TRUE(field->GetValue().StartsWith("Alpine meadow "));
    EXPECT_TRUE(field->GetValue().EndsWith(" at sunrise"));
    EXPECT_FALSE(field->IsEditable());
    EXPECT_TRUE(field->GetToolTipText().Contains("1000025")) << field->GetToolTipText();
    EXPECT_LE(frame->m_commentText->GetValue().length(), kCommentShownLimit);
    EXPECT_FALSE(frame->m_commentText->IsEditable());
    // A short text in the same kind of field stays editable, with no tooltip.
    EXPECT_TRUE(frame->m_authorText->IsEditable());
    EXPECT_EQ(frame->m_authorText->GetValue(), "Ann");

    wxUIActionSimulator sim;
    ClickIntoField(frame, field, sim);
    ASSERT_EQ(wxWindow::FindFocus(), field);
    sim.Text("zz");
    sim.Char(WXK_BACK);
    sim.Char(WXK_DELETE);
    sim.Char('x', wxMOD_CONTROL);
    PumpFor(200);
    EXPECT_TRUE(frame->m_header.name == wxString::FromUTF8(name)) << "a key press changed the name";
    EXPECT_FALSE(frame->HasUnsavedEdits());

    ShowPagesAndSaveUnchanged(path, bytes);
}

// A plate's texts from the set file are bounded in the plate list's fields as the main window's are: shown cut and
// read-only, kept whole in the set and written back whole.
TEST_F(OpenSet, APlatesLongTextsShowCutAndAreSavedWhole)
{
    TempFolder folder;
    const wxString path = folder.File("plates.vxl");
    const std::string comment = "Bench " + std::string(100000, 'c');
    const std::string file = std::string(400, 'f') + ".jpg";
    WriteFileBytes(path, CrlfLines({"[Header]", "Name = \"Plates\"", "[Plate1]", "; " + comment,
                                    "PLATEfile = \"" + file + "\"", ""}));
    OpenThroughMenu(path);
    ASSERT_EQ(frame->m_setPath, path);
    ShowPage(MAP_PLATES);
    PumpFor(200);
    MyPlateCanvas* plates = frame->m_plateCanvas;
    ASSERT_EQ(plates->m_plateCount, 1);
    // The pointer over the plate's row shows its editors.
    wxMouseEvent over(wxEVT_MOTION);
    over.SetPosition(wxPoint(100, 100));
    over.SetEventObject(plates);
    plates->GetEventHandler()->ProcessEvent(over);
    ASSERT_EQ(plates->m_selectedPlate, 0);
    ASSERT_TRUE(plates->m_commentText->IsShown());
    EXPECT_LE(plates->m_commentText->GetValue().length(), kCommentShownLimit);
    EXPECT_TRUE(plates->m_commentText->GetValue().StartsWith("Bench "));
    EXPECT_FALSE(plates->m_commentText->IsEditable());
    EXPECT_LE(plates->m_fileText->GetValue().length(), kShownTextLimit);
    EXPECT_TRUE(plates->m_fileText->GetValue().EndsWith(".jpg"));
    EXPECT_FALSE(plates->m_fileText->IsEditable());
    EXPECT_TRUE(plates->plateComment[0] == wxString::FromUTF8(comment));
    EXPECT_TRUE(plates->plateFile[0] == wxString::FromUTF8(file));

    wxCommandEvent save(wxEVT_MENU, ID_SAVE_SET);
    frame->ProcessWindowEvent(save);
    const std::string saved = ReadFileBytes(path);
    EXPECT_NE(saved.find("\r\n; " + comment + "\r\n"), std::string::npos);
    EXPECT_NE(saved.find("PLATEfile = \"" + file + "\""), std::string::npos);
}

// A light's name and comment from the set file are bounded in the light list's editors as a plate's texts are.
TEST_F(OpenSet, ALightsLongTextsShowCutAndAreSavedWhole)
{
    TempFolder folder;
    const wxString path = folder.File("lights.vxl");
    const std::string comment = "Rim " + std::string(100000, 'c');
    const std::string name = "Key " + std::string(400, 'n');
    // The second light: the first may be written as the sun.
    WriteFileBytes(path, CrlfLines({"[Header]", "Name = \"Lights\"", "[Light1]", "LIGHTname = \"Fill\"",
                                    "LIGHTcolor = 1,2,3", "LIGHTmulti = 1.000000", "LIGHTu = 0.100000",
                                    "LIGHTv = 0.200000", "[Light2]", "; " + comment, "LIGHTname = \"" + name + "\"",
                                    "LIGHTcolor = 10,20,30", "LIGHTmulti = 0.500000", "LIGHTu = 0.750000",
                                    "LIGHTv = 0.400000", ""}));
    OpenThroughMenu(path);
    ASSERT_EQ(frame->m_setPath, path);
    ShowPage(MAP_BACKGROUND);
    PumpFor(200);
    MyLightCanvas* lights = frame->m_lightCanvas;
    ASSERT_EQ(lights->m_lightCount, 2);
    // The pointer over a light's row shows its editors.
    wxMouseEvent over(wxEVT_MOTION);
    over.SetEventObject(lights);
    over.SetPosition(wxPoint(100, kLightBandHeight + 30));
    lights->GetEventHandler()->ProcessEvent(over);
    ASSERT_EQ(lights->m_selectedLight, 1);
    EXPECT_LE(lights->m_commentEdit->GetValue().length(), kCommentShownLimit);
    EXPECT_TRUE(lights->m_commentEdit->GetValue().StartsWith("Rim "));
    EXPECT_FALSE(lights->m_commentEdit->IsEditable());
    EXPECT_LE(lights->m_nameEdit->GetValue().length(), kShownTextLimit);
    EXPECT_TRUE(lights->m_nameEdit->GetValue().StartsWith("Key "));
    EXPECT_FALSE(lights->m_nameEdit->IsEditable());
    EXPECT_TRUE(lights->lightName[1] == wxString::FromUTF8(name));
    // The other light's short texts are editable again.
    over.SetPosition(wxPoint(100, 30));
    lights->GetEventHandler()->ProcessEvent(over);
    ASSERT_EQ(lights->m_selectedLight, 0);
    EXPECT_EQ(lights->m_nameEdit->GetValue(), "Fill");
    EXPECT_TRUE(lights->m_nameEdit->IsEditable());
    EXPECT_TRUE(lights->m_commentEdit->IsEditable());

    wxCommandEvent save(wxEVT_MENU, ID_SAVE_SET);
    frame->ProcessWindowEvent(save);
    const std::string saved = ReadFileBytes(path);
    EXPECT_NE(saved.find("\r\n; " + comment + "\r\n"), std::string::npos);
    EXPECT_NE(saved.find("LIGHTname = \"" + name + "\""), std::string::npos);
}

// Saving a set whose file is a symbolic link writes through the link: the link stays, its target gets the set.
TEST_F(OpenSet, SavingALinkedSetFileKeepsTheLink)
{
    FixtureSet set;
    const wxString link = JoinPath(set.folder, "linked.vxl");
    ASSERT_EQ(::symlink("see \xc3\xbc.vxl", link.utf8_str()), 0);
    OpenThroughMenu(link);
    ASSERT_EQ(frame->m_setPath, link);
    frame->m_header.author = "Through the link";
    wxCommandEvent save(wxEVT_MENU, ID_SAVE_SET);
    frame->ProcessWindowEvent(save);
    struct stat info {};
    ASSERT_EQ(::lstat(link.utf8_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link is still a link";
    EXPECT_NE(ReadFileBytes(set.path).find("Author = \"Through the link\""), std::string::npos);
}

// The plate view's textures: a file many plates name is decoded once and uploaded as one texture, and opening
// the next set frees every texture of the last one at the next render, the plates' as well as the background's.
TEST_F(OpenSet, PlateTexturesAreSharedAndFreedWhenTheNextSetOpens)
{
    FixtureSet set;
    const auto liveNames = [this] {
        EXPECT_TRUE(frame->m_plateView->MakeContextCurrent());
        int live = 0;
        for (GLuint name = 1; name < 512; ++name)
            live += glIsTexture(name) == GL_TRUE ? 1 : 0;
        return live;
    };
    const auto distinctNames = [this] {
        std::set<unsigned int> names(frame->m_plateView->m_textures.begin(), frame->m_plateView->m_textures.end());
        names.erase(0u);
        return static_cast<int>(names.size());
    };
    const auto showPlates = [this] {
        ShowPage(MAP_PLATES);
        PumpUntil([this] { return frame->m_plateView->IsShownOnScreen(); }, 3000);
        frame->m_plateView->Render();
        PumpFor(50);
    };

    OpenThroughMenu(set.path);
    showPlates();
    const int first = liveNames();
    EXPECT_EQ(distinctNames(), 3) << "the background and two plates";
    EXPECT_EQ(first, 3);

    // Three plates naming one file, one of them through another spelling of its path.
    const wxString plateFile = JoinPath(set.folder, "plate1.jpg");
    ReadCounter counter;
    ASSERT_TRUE(LoadImageFile(plateFile));
    const long long oneDecode = counter.Take();
    const wxString second = JoinPath(set.folder, "second.vxl");
    WriteFileBytes(second, CrlfLines({"[Header]", "[Plate1]", "PLATEfile = \"plate1.jpg\"",
                                      "PLATEthumb = \"plate1.jpg\"", "[Plate2]", "PLATEfile = \"plate1.jpg\"",
                                      "PLATEthumb = \"plate1.jpg\"", "[Plate3]", "PLATEfile = \"./plate1.jpg\"",
                                      "PLATEthumb = \"plate1.jpg\""}));
    OpenThroughMenu(second);
    EXPECT_LE(counter.Take(), oneDecode * 2) << "once for the texture and once for the thumbnail, not per plate";
    showPlates();
    const std::vector<unsigned int>& textures = frame->m_plateView->m_textures;
    EXPECT_NE(textures[1], 0u);
    EXPECT_EQ(textures[1], textures[2]);
    EXPECT_EQ(textures[1], textures[3]);
    EXPECT_EQ(distinctNames(), 1) << "one plate texture";
    EXPECT_EQ(liveNames(), 1) << "nothing of the first set's textures is left";
    // The list reads plate 2's thumbnail when its row comes into sight: plate 0's, read once.
    frame->m_plateCanvas->Scroll(0, 2 * frame->m_plateCanvas->m_rowHeight / 10);
    frame->m_plateCanvas->Refresh();
    frame->m_plateCanvas->Update();
    ASSERT_TRUE(frame->m_plateCanvas->m_thumbBitmaps[2].IsOk());
    EXPECT_TRUE(frame->m_plateCanvas->m_thumbBitmaps[0].IsSameAs(frame->m_plateCanvas->m_thumbBitmaps[2]));
}

// Opening a set keeps only the background's picture whole, which Make Preview then scales without reading its file
// again; a large float map named as environment and reflection is read a row at a time and never held whole.
TEST_F(OpenSet, OnlyTheBackgroundIsKeptWhole)
{
#ifdef TESSARO_UNDER_ASAN
    GTEST_SKIP() << "the address sanitizer's quarantine keeps freed memory resident";
#endif
    TempFolder folder;
    // A background whose file is large beside the preview Make Preview writes and reads back.
    FreeImagePtr background(FreeImage_Allocate(2048, 1024, 24));
    unsigned seed = 1;
    for (int y = 0; y < 1024; ++y)
    {
        BYTE* row = FreeImage_GetScanLine(background.get(), y);
        for (int i = 0; i < 2048 * 3; ++i)
            row[i] = static_cast<BYTE>((seed = seed * 1103515245u + 12345u) >> 24);
    }
    ASSERT_TRUE(SaveImage(background.get(), folder.File("bg.png"), FIF_PNG));
    const int width = 4096, height = 2048;
    std::string map = "PF\n4096 2048\n-1.0\n";
    const float pixel[3] = {0.5f, 0.25f, 2.0f};
    std::string row(static_cast<size_t>(width) * sizeof pixel, '\0');
    for (int x = 0; x < width; ++x)
        std::memcpy(&row[static_cast<size_t>(x) * sizeof pixel], pixel, sizeof pixel);
    for (int y = 0; y < height; ++y)
        map += row;
    WriteFileBytes(folder.File("big.pfm"), map);
    map = std::string();
    const wxString path = folder.File("maps.vxl");
    WriteFileBytes(path, CrlfLines({"[Header]", "Name = \"Maps\"", "", "[Background]", "BGfile = \"bg.png\"", "",
                                    "[Enviroment]", "EVfile = \"big.pfm\"", "", "[Reflection]",
                                    "REFfile = \"big.pfm\""}));

    if (!ResetResidentPeak())
        GTEST_SKIP() << "this system keeps no resettable resident peak";
    const long long before = ResidentPeak();
    ASSERT_TRUE(frame->ReadSetFile(path, folder.Path()));
    EXPECT_LT(ResidentPeak() - before, static_cast<long long>(width) * height * 12 / 3);
    EXPECT_EQ(frame->m_environment.present, 1);
    EXPECT_EQ(frame->m_environment.imageWidth, width);
    EXPECT_EQ(frame->m_reflection.imageHeight, height);
    EXPECT_NEAR(frame->m_environment.stats.meanLevel, 2.75f / 3.0f, 1e-6f);

    ReadCounter counter;
    wxCommandEvent press(wxEVT_BUTTON, ID_MAKE_PREVIEW);
    frame->GetEventHandler()->ProcessEvent(press);
    ASSERT_FALSE(frame->m_header.previewFile.empty());
    EXPECT_TRUE(wxFileExists(JoinPath(folder.Path(), frame->m_header.previewFile)));
    EXPECT_LT(counter.Take(), static_cast<long long>(ReadFileBytes(folder.File("bg.png")).size()) / 4)
        << "only the new preview picture is read";
}

}  // namespace mainwindow
