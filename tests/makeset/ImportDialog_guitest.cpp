// The set creation dialog as the user meets it: construction from a panorama file, the pages, the toggles, the
// painting, closing, and the main window's two entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include <wx/bmpbuttn.h>
#include <wx/dcmemory.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include "controls/ApplyButton.h"
#include "controls/MyCheckbox.h"
#include "controls/MyPopup.h"
#include "controls/MySlider.h"
#include "controls/MyThumbFrame.h"
#include "controls/WaitButton.h"
#include "document/SetFileCreation.h"
#include "imaging/FinitePixels.h"
#include "imaging/ImageFile.h"
#include "makeset/NewSetWriterCore.h"
#include "makeset/AskImageFile.h"
#include "makeset/ImportDialog.h"
#include "makeset/ImportDialogTestSupport.h"
#include "makeset/WaitBarProgress.h"
#include "settings/Settings.h"
#include "setdoc/ImageReadCounter.h"
#include "setdoc/MainWindowTestSupport.h"
#include "skin/MainWindowIds.h"
#include "support/FileDialogAnswer.h"
#include "support/TabStops.h"

namespace {

using makeset::ImportDialogAnswer;
using makeset::PanoramaFolder;
using mainwindow::At;
using mainwindow::BuiltSkin;
using mainwindow::Click;

// Each test gets a built skin, a panorama folder with default settings and an input gamma of 2.2,
// and at most one dialog. TearDown runs before the members' destructors, so the dialog goes while
// the skin and settings still exist.
class ImportDialogTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The notice hook is a static that tests fill with lambdas capturing their own locals by
        // reference; clearing it stops a later construction from calling into a finished test.
        ImportDialog::s_noticeShown = nullptr;
        // Tests that destroy the dialog themselves set the pointer to null, so it is destroyed
        // only once.
        if (dialog)
            dialog->Destroy();
        // Destroy on a top-level window only queues it for deletion at idle time; pumping events
        // lets the deletion happen before the folder and skin go away.
        PumpFor(20);
    }
    ImportDialog* Open(const wxString& path)
    {
        // The same title, size, style and name the main window's entry uses (checked in
        // NewSetEntry), but without a parent and not modal, so the tests can inspect and drive the
        // dialog directly after construction.
        dialog = new ImportDialog(nullptr, wxID_ANY, path, "HDR to Vexa", wxDefaultPosition, wxSize(540, 600),
                                  wxDEFAULT_DIALOG_STYLE, "MAKE Vexa");
        return dialog;
    }
    // Clicks the page's button and asserts that it became the current page.
    void SelectPage(int page) { makeset::SelectPage(*dialog, page); }

    BuiltSkin skin;
    PanoramaFolder files;
    ImportDialog* dialog = nullptr;
};

TEST_F(ImportDialogTest, OpensOnTheSourcePageWithEveryPageGeneratedAndTheFileDecodedOnce)
{
    // Counts the bytes read from files while the dialog is built, to compare with the panorama's
    // size below.
    mainwindow::ReadCounter reads;
    Open(files.path);
    const long long bytes = reads.Take();
    // The file size is read back from disk rather than assumed, since the encoder decides how many
    // bytes a 256 by 128 Radiance file takes.
    const long long fileSize = static_cast<long long>(ReadFileBytes(files.path).size());
    // Radiance files are decoded by our own reader, which reads the file itself: the library's callbacks see only
    // the header the type is taken from. Twice the file would mean a second decode through the library.
    EXPECT_LT(bytes, 2 * fileSize) << "one decode, the type from the header";

    ASSERT_TRUE(dialog->HasSource());
    EXPECT_EQ(dialog->m_currentPage, 0);
    // Every page has its picture as soon as construction returns, not only the source page.
    for (int page = 0; page < kImportPageCount; ++page)
        EXPECT_TRUE(dialog->m_pageImages[page]) << page;
    EXPECT_EQ(dialog->m_sourcePage.width, 256);
    EXPECT_EQ(dialog->m_sourcePage.formatIndex, FIF_HDR);
    EXPECT_EQ(dialog->m_widthField->GetValue(), "256");
    EXPECT_EQ(dialog->m_heightField->GetValue(), "128");
    EXPECT_EQ(dialog->m_pageNameField->GetValue(), files.path);
    // The set name comes from "my pano ü.hdr": the blank becomes an underscore, the extension is
    // dropped and the non-ASCII letter is kept.
    EXPECT_EQ(dialog->m_setNameField->GetValue(), wxString::FromUTF8("my_pano_ü"));
    EXPECT_EQ(dialog->m_setName, wxString::FromUTF8("my_pano_ü"));
    EXPECT_EQ(dialog->m_previewName, wxString::FromUTF8("my_pano_ü_Prev"));
    // The set gamma is AppSettings.Igamma (2.2, from PanoramaFolder) shown with three decimals;
    // the blur radius is shown with two.
    EXPECT_EQ(dialog->m_setGammaField->GetValue(), "2.200");
    EXPECT_EQ(dialog->m_blurRadiusField->GetValue(), "30.00");
    EXPECT_DOUBLE_EQ(dialog->m_blurRadius, 30.0) << "the radius the field shows";
    EXPECT_DOUBLE_EQ(dialog->m_blurSlider->m_value, 30.0);
    EXPECT_EQ(dialog->m_p3Field->GetValue(), "2.200");
    EXPECT_DOUBLE_EQ(dialog->m_backgroundGamma, 2.2);
    EXPECT_EQ(dialog->m_toneChoice->m_selection, 4);
    EXPECT_EQ(dialog->m_sourceTypeLabel->GetLabel(), "hdr");

    // Toggles as they start: hue and saturation on, bloom off in three states, "Export " off.
    EXPECT_EQ(dialog->m_useLdrHue, 1);
    EXPECT_EQ(dialog->m_hueCheck->m_state, 1);
    EXPECT_EQ(dialog->m_useLdrSaturation, 1);
    EXPECT_EQ(dialog->m_saturationCheck->m_state, 1);
    EXPECT_EQ(dialog->m_bloomCheck->m_style, 1);
    EXPECT_EQ(dialog->m_bloomCheck->m_state, 0);
    EXPECT_EQ(dialog->m_exportCheck->m_caption->GetLabel(), "Export ");
    EXPECT_EQ(dialog->m_exportCheck->m_state, 0);

    // No plug-ins listed: the row is hidden.
    EXPECT_EQ(dialog->m_pluginCount, 0);
    EXPECT_FALSE(dialog->m_pluginChoice->IsShown());
    EXPECT_FALSE(dialog->m_pluginButton->IsShown());

    // The preview is locked and scaled from the background.
    EXPECT_EQ(dialog->m_pagePreview->m_locked, 1);
    // Crop size and centre follow the 256 by 128 source: the crop is its height, and the centre is
    // half of each side, 256/2 = 128 and 128/2 = 64; scaleX is background width over source width,
    // both 256 here.
    EXPECT_EQ(dialog->m_pagePreview->m_cropSize, 128);
    EXPECT_DOUBLE_EQ(dialog->m_pagePreview->m_scaleX, 256.0 / 256.0);
    EXPECT_DOUBLE_EQ(dialog->m_pagePreview->m_centreX, 128.0);
    EXPECT_DOUBLE_EQ(dialog->m_pagePreview->m_centreY, 64.0);
}

TEST_F(ImportDialogTest, LayoutFollowsTheClientHeightAndTheMeasuredLabel)
{
    Open(files.path);
    // The buttons and the set name field are placed from the bottom of the client area, so these
    // expectations hold whatever height the frame decorations take.
    const int clientHeight = dialog->GetClientSize().y;
    EXPECT_EQ(dialog->m_makeSetButton->GetPosition(), wxPoint(505, clientHeight - 28));
    EXPECT_EQ(dialog->m_closeButton->GetPosition(), wxPoint(480, clientHeight - 28));
    EXPECT_EQ(dialog->m_setNameField->GetPosition(), wxPoint(160, clientHeight - 31));
    // The row starts 180 pixels plus the measured label width from the left: a label 60 pixels
    // wide puts the choice and name field at x 240.
    const int x0 = 180 + dialog->m_toneMappingLabel->GetSize().x;
    // The label is as wide as its 8-point text, not the default font's.
    EXPECT_EQ(dialog->m_toneMappingLabel->GetSize(), dialog->m_toneMappingLabel->GetTextExtent("ToneMapping"));
    // A height above 17 pixels tells the 14-point title apart from smaller text.
    EXPECT_GT(dialog->m_titleLabel->GetSize().y, 17) << "14-point title";
    EXPECT_EQ(dialog->m_backgroundFormatChoice->GetPosition().x, x0);
    EXPECT_EQ(dialog->m_pageNameField->GetPosition().x, x0);
    // The tone button sits 155 pixels past the bloom check box's right edge; the first restore
    // button is 53 pixels further right and 18 lower.
    const int x1 = x0 + dialog->m_bloomCheck->GetSize().x + 155;
    EXPECT_EQ(dialog->m_toneButton->GetPosition(), wxPoint(x1, 468));
    EXPECT_EQ(dialog->m_restoreButtons[0]->GetPosition(), wxPoint(x1 + 53, 486));
    // A check box is its label's width plus 20 (no picture).
    EXPECT_EQ(dialog->m_bloomCheck->GetSize().x, dialog->m_bloomCheck->m_caption->GetSize().x + 20);
}

// A set name or file name wider than its field has the whole text as tooltip, typed or proposed; a short one none.
TEST_F(ImportDialogTest, NamesWiderThanTheirFieldsHaveTheWholeTextAsTooltip)
{
    Open(files.path);
    const wxString longName = "Alpine meadow at sunrise, late summer (bracketed 9 EV)";
    // Setting the long value then the short one checks that the tooltip is removed again, not only
    // that it is set.
    for (wxTextCtrl* field : {dialog->m_setNameField, dialog->m_pageNameField})
    {
        field->SetValue(longName);
        EXPECT_EQ(field->GetToolTipText(), longName);
        field->SetValue("Alps");
        EXPECT_EQ(field->GetToolTipText(), "") << "a name that fits";
    }
}

TEST_F(ImportDialogTest, EachPageButtonShowsItsPage)
{
    Open(files.path);
    // Gives each page a state of its own before showing it: background format 2, reflection format
    // 1, environment export off. This lets the cases below tell whether a page shows its own
    // values or those of the page shown before.
    dialog->m_backgroundPage.formatIndex = 2;
    dialog->m_reflectionPage.formatIndex = 1;
    dialog->m_environmentPage.enabled = 0;
    dialog->Show();
    struct Case
    {
        int page;
        const char* width;
        const char* height;
        // Pointer to the one format popup that must be visible on the page; null on the source
        // page, where none shows.
        MyPopup* ImportDialog::*format;
        int formatIndex;
        bool locked;
        bool iconShown;
        bool exportOn;
    };
    // Page 1 is the 128-square icon, unlocked, with its picture shown and the height field hidden.
    // Pages 3 and 4 share the HDR format popup, which must show each page's own index (0 and 1).
    const Case cases[] = {
        {1, "128", "128", &ImportDialog::m_iconFormatChoice, 0, false, true, true},
        {2, "256", "128", &ImportDialog::m_backgroundFormatChoice, 2, true, false, true},
        {3, "360", "180", &ImportDialog::m_hdrFormatChoice, 0, true, false, false},
        {4, "128", "64", &ImportDialog::m_hdrFormatChoice, 1, true, false, true},
        {0, "256", "128", nullptr, 0, true, false, false},
    };
    // Two rounds, so each page is also reached from a different previous page; the cases end on
    // page 0, so the second round starts from the source page again.
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases)
        {
            SelectPage(c.page);
            EXPECT_EQ(dialog->m_widthField->GetValue(), c.width) << c.page;
            EXPECT_EQ(dialog->m_heightField->GetValue(), c.height) << c.page;
            EXPECT_EQ(dialog->m_pageNameField->GetValue(), dialog->PageRecord(c.page).baseName) << c.page;
            for (MyPopup* ImportDialog::*format : {&ImportDialog::m_iconFormatChoice,
                                                   &ImportDialog::m_backgroundFormatChoice,
                                                   &ImportDialog::m_hdrFormatChoice})
                EXPECT_EQ((dialog->*format)->IsShown(), format == c.format) << c.page;
            // Only a page with a format popup has a selection to check.
            if (c.format)
            {
                EXPECT_EQ((dialog->*c.format)->m_selection, c.formatIndex) << c.page;
            }
            EXPECT_EQ(dialog->m_pagePreview->m_locked, c.locked ? 1 : 0) << c.page;
            EXPECT_EQ(dialog->m_iconPicture->IsShown(), c.iconShown) << c.page;
            EXPECT_EQ(dialog->m_exportCheck->m_state, c.exportOn ? 1 : 0) << c.page;
            EXPECT_EQ(dialog->m_heightField->IsShown(), c.page != 1) << c.page;
            EXPECT_EQ(dialog->m_antiSpotLabel->IsShown(), c.page == 3) << c.page;
            EXPECT_EQ(dialog->m_toneMappingLabel->IsShown(), c.page == 1 || c.page == 2) << c.page;
            // Same size as the source: the transfer row shows on the background page.
            EXPECT_EQ(dialog->m_transferButton->IsShown(), c.page == 2) << c.page;
            // Only the current page's label uses Cinputsel; every other label is drawn in Cfg.
            for (int other = 0; other < kImportPageCount; ++other)
                EXPECT_EQ(dialog->m_pageLabels[other]->GetForegroundColour(),
                          other == c.page ? g_skinColours.Cinputsel : g_skinColours.Cfg)
                    << c.page << " label " << other;
        }
    // The big preview shows the page's picture at its size.
    SelectPage(3);
    // The big preview takes the size of the page's own picture, so it is 360 by 180 on the
    // environment page and the source preview's size on the icon page.
    EXPECT_EQ(dialog->m_pagePreview->GetSize(), dialog->m_environmentPreview.GetSize());
    EXPECT_EQ(dialog->m_pagePreview->GetSize(), wxSize(360, 180));
    SelectPage(1);
    EXPECT_EQ(dialog->m_pagePreview->GetSize(), dialog->m_sourcePreview.GetSize());
}

// Tab goes through every control of the dialog, and each stop shows that it has the keyboard: the page buttons,
// whose pictures fill them, as well as the drawn controls.
TEST_F(ImportDialogTest, EveryTabStopShowsTheKeyboard)
{
    Open(files.path);
    dialog->Show();
    dialog->Raise();
    // Focus and focus marks are only checked once the dialog is on screen and has settled.
    ASSERT_TRUE(PumpUntil([&] { return dialog->IsShownOnScreen(); }));
    PumpFor(100);
    wxUIActionSimulator().MouseMove(dialog->GetScreenRect().GetLeftTop() + wxPoint(10, dialog->GetSize().y / 2));
    PumpFor(50);
    // The icon page shows the icon picture, a button of its own.
    for (const int page : {0, 1})
    {
        SCOPED_TRACE(page);
        SelectPage(page);
        PumpFor(50);
        // Tabs round from the set name field and returns the windows that took the keyboard; among
        // them the bitmap buttons are the page buttons, plus the icon picture on page 1.
        const std::vector<wxWindow*> stops = tabstops::TabRound(*dialog, *dialog->m_setNameField);
        std::vector<wxWindow*> pictureStops;
        for (wxWindow* stop : stops)
            if (dynamic_cast<wxBitmapButton*>(stop) != nullptr)
                pictureStops.push_back(stop);
        EXPECT_EQ(pictureStops.size(), dialog->m_pageButtons.size() + (page == 1 ? 1 : 0))
            << "every page button is a stop";
        // A picture fills its button, so the toolkit's own mark may change a pixel or two where nobody sees it:
        // the mark has to stand out on the band around the button.
        for (wxWindow* button : pictureStops)
        {
            SCOPED_TRACE(button->GetId());
            // Focus goes back to the set name field before each button, so every check starts from
            // the same state.
            dialog->m_setNameField->SetFocus();
            ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == dialog->m_setNameField; }, 2000));
            tabstops::ExpectBandMarkOnFocus(*dialog, *button);
        }
    }
}

TEST_F(ImportDialogTest, TogglesSwitchTheirFlagsAndBloomCyclesThroughThreeStates)
{
    Open(files.path);
    Click(dialog->m_hueCheck);
    EXPECT_EQ(dialog->m_useLdrHue, 0);
    EXPECT_EQ(dialog->m_hueCheck->m_state, 0);
    Click(dialog->m_hueCheck);
    EXPECT_EQ(dialog->m_useLdrHue, 1);
    Click(dialog->m_saturationCheck);
    EXPECT_EQ(dialog->m_useLdrSaturation, 0);
    EXPECT_EQ(dialog->m_saturationCheck->m_state, 0);

    // The bloom box starts at state 0; each click advances it 0 to 1 to 2 and back to 0, and
    // m_blurMode follows.
    const int modes[] = {1, 2, 0};
    for (int mode : modes)
    {
        Click(dialog->m_bloomCheck);
        EXPECT_EQ(dialog->m_blurMode, mode);
        EXPECT_EQ(dialog->m_bloomCheck->m_state, mode);
    }

    // The export box on page 2 drives m_backgroundPage.enabled; the environment page still shows
    // its own state, which starts on here.
    SelectPage(2);
    Click(dialog->m_exportCheck);
    EXPECT_EQ(dialog->m_backgroundPage.enabled, 0);
    EXPECT_EQ(dialog->m_exportCheck->m_state, 0);
    SelectPage(3);
    EXPECT_EQ(dialog->m_exportCheck->m_state, 1) << "each page keeps its own";
    SelectPage(2);
    EXPECT_EQ(dialog->m_exportCheck->m_state, 0);
    Click(dialog->m_exportCheck);
    EXPECT_EQ(dialog->m_backgroundPage.enabled, 1);
}

TEST_F(ImportDialogTest, TheNoticeIsPaintedWhileTheDialogIsBuilt)
{
    int notices = 0;
    int painted = 0;
    // Called each time the "importing" notice is shown; any pixel in its top-left 120 by 40 that
    // differs from Cbg counts as painted text at that moment.
    ImportDialog::s_noticeShown = [&](wxDialog* notice) {
        ++notices;
        const wxImage shot = Capture(notice);
        // Text drawn over the notice's background.
        bool text = false;
        for (int y = 0; y < 40 && !text; ++y)
            for (int x = 0; x < 120 && !text; ++x)
                text = At(shot, x, y) != g_skinColours.Cbg;
        painted += text ? 1 : 0;
    };
    Open(files.path);
    // One construction shows the notice six times, and each time it is already painted when the
    // hook sees it.
    EXPECT_EQ(notices, 6);
    EXPECT_EQ(painted, 6);
    // Gone once the dialog is built.
    for (wxWindow* window : wxTopLevelWindows)
        EXPECT_FALSE(window->IsShown() && window->GetLabel() == "importing");
}

TEST_F(ImportDialogTest, PaintsBandsAndTheCornerBox)
{
    // PaintBackground is static, so it draws into a memory bitmap with no dialog at all.
    const wxSize size(540, 570);
    wxBitmap bitmap(size);
    {
        wxMemoryDC dc(bitmap);
        // The device context is closed in its own scope before the bitmap is converted to an
        // image.
        ImportDialog::PaintBackground(dc, size);
    }
    const wxImage image = bitmap.ConvertToImage();
    struct Case
    {
        int x, y;
        wxColour colour;
    };
    // Points sit just inside and just outside the edges of the bands and the corner box: at y 560,
    // x 155 is Cbg and x 170 is COk. A band or box shifted by a few pixels therefore changes at
    // least one sample.
    const Case cases[] = {
        {5, 5, g_skinColours.Cbg},        {20, 365, g_skinColours.CE1bg},   {156, 365, g_skinColours.Cbg},
        {499, 365, g_skinColours.CE1bg},  {165, 380, g_skinColours.CE1bg},  {498, 517, g_skinColours.CE1bg},
        {165, 520, g_skinColours.Cbg},    {539, 569, g_skinColours.COk},    {170, 560, g_skinColours.COk},
        {155, 560, g_skinColours.Cbg},    {539, 535, g_skinColours.Cbg},
    };
    for (const Case& c : cases)
        EXPECT_EQ(At(image, c.x, c.y).GetAsString(), c.colour.GetAsString()) << c.x << "," << c.y;
}

TEST_F(ImportDialogTest, TheCloseButtonAndTheCloseBoxReleaseEveryPageOnce)
{
    // Both ways of closing are tried: the close button releases every page at once, while the
    // close box only has to hide the dialog.
    for (bool button : {true, false})
    {
        Open(files.path);
        dialog->Show();
        const long before = g_freeImageUnloadCount.load();
        if (button)
        {
            Click(dialog->m_closeButton);
            EXPECT_EQ(g_freeImageUnloadCount.load() - before, kImportPageCount);
            EXPECT_FALSE(dialog->IsShown());
        }
        else
        {
            dialog->Close();
            EXPECT_FALSE(dialog->IsShown());
        }
        EXPECT_EQ(dialog->m_newSetMade, 0);
        dialog->Destroy();
        dialog = nullptr;
        // Destroying the dialog may release pages later at idle time; the wait lets them arrive.
        ASSERT_TRUE(PumpUntil([&] { return g_freeImageUnloadCount.load() - before >= kImportPageCount; }));
        // The extra pump catches a second release of the same page, which would push the count
        // above kImportPageCount.
        PumpFor(20);
        EXPECT_EQ(g_freeImageUnloadCount.load() - before, kImportPageCount) << (button ? "button" : "close box");
    }

    // Twenty open and close cycles must end with as many top-level windows as before, so neither
    // dialogs nor notices are left behind.
    const size_t windows = wxTopLevelWindows.GetCount();
    for (int round = 0; round < 20; ++round)
    {
        Open(files.path);
        Click(dialog->m_closeButton);
        dialog->Destroy();
        dialog = nullptr;
    }
    EXPECT_TRUE(PumpUntil([&] { return wxTopLevelWindows.GetCount() == windows; }));
}

TEST_F(ImportDialogTest, APathThatIsNoImageLeavesADialogWithoutControls)
{
    // Three ways of failing: text with an image extension, a .exr file whose bytes are not a
    // readable image, and a missing file.
    const wxString text = files.folder + "/notes.hdr";
    WriteFileBytes(text, "not a picture at all");
    const wxString corrupt = files.folder + "/broken.exr";
    WriteFileBytes(corrupt, std::string("\x76\x2f\x31\x01\x02\x00\x00\x00", 8) + std::string(200, '\x7f'));
    for (const wxString& path : {text, corrupt, files.folder + "/missing.hdr"})
    {
        // No page is loaded on failure, so nothing may be released and the unload count stays
        // unchanged.
        const long before = g_freeImageUnloadCount.load();
        Open(path);
        EXPECT_FALSE(dialog->HasSource()) << path;
        EXPECT_TRUE(dialog->m_sourceFailure.StartsWith("Could not load \"" + path + "\": ")) << dialog->m_sourceFailure;
        EXPECT_EQ(dialog->GetChildren().GetCount(), 0u) << path;
        EXPECT_EQ(dialog->m_newSetMade, 0);
        dialog->Destroy();
        dialog = nullptr;
        PumpFor(20);
        // Checked after Destroy and a pump, so it also covers pages that would be released late.
        EXPECT_EQ(g_freeImageUnloadCount.load(), before) << path;
    }
}

// An RGBA panorama with one NaN and one +Inf pixel: the source page says how many pixels were not finite, no page
// holds them (0 in their place), and neither does any file of the new set, whichever format carries the maps.
TEST_F(ImportDialogTest, NonFinitePixelsOfThePanoramaBecomeZeroInEveryPageAndFile)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const wxString path = files.folder + "/damaged.exr";
    // A 64 by 32 float RGBA gradient; red is 0.25 + x/64, so it runs up to 0.25 + 63/64 =
    // 1.234375.
    FreeImagePtr rgba(FreeImage_AllocateT(FIT_RGBAF, 64, 32));
    for (int y = 0; y < 32; ++y)
    {
        auto* row = reinterpret_cast<FIRGBAF*>(FreeImage_GetScanLine(rgba.get(), y));
        for (int x = 0; x < 64; ++x)
            row[x] = FIRGBAF{0.25f + x / 64.0f, 0.5f, 0.75f - y / 64.0f, 1.0f};
    }
    // Only the green channel of pixel (10, 20) is NaN; its red stays 0.25 + 10/64 = 0.40625.
    reinterpret_cast<FIRGBAF*>(FreeImage_GetScanLine(rgba.get(), 20))[10].green = nan;
    // Pixel (40, 5) has an infinite red and 1.0 in its other channels.
    reinterpret_cast<FIRGBAF*>(FreeImage_GetScanLine(rgba.get(), 5))[40] = FIRGBAF{inf, 1.0f, 1.0f, 1.0f};
    ASSERT_TRUE(FreeImage_Save(FIF_EXR, rgba.get(), path.utf8_str(), EXR_FLOAT));
    const wxString collection = files.temp.Path() + "/coll";
    wxMkdir(collection);
    // New sets go into the temporary "coll" folder for this test; the earlier collection list and
    // index come back at the end of the scope.
    const makeset::Collection into(collection);

    // The map pages in each of their formats: OpenEXR, portable float map, Radiance.
    for (const int format : {1, 2, 0})
    {
        SCOPED_TRACE(format);
        Open(path);
        ASSERT_TRUE(dialog->HasSource());
        dialog->Show();
        // Two pixels: one with a NaN channel and one with an infinite channel, each counted once.
        EXPECT_EQ(dialog->m_sourceNonFinite, 2u);
        EXPECT_TRUE(dialog->m_nonFiniteLabel->IsShown());
        EXPECT_EQ(dialog->m_nonFiniteLabel->GetLabel(), "2 pixels were not finite (NaN or infinite) and count as 0.");
        // The label's right edge stays inside the client area, so the whole sentence can be read.
        EXPECT_LE(dialog->m_nonFiniteLabel->GetRect().GetRight(), dialog->GetClientSize().x) << "read whole";
        SelectPage(PAGE_REFLECTION);
        EXPECT_FALSE(dialog->m_nonFiniteLabel->IsShown()) << "said on the source page";
        for (int page = 0; page < kImportPageCount; ++page)
            EXPECT_FALSE(FiniteCopy(dialog->m_pageImages[page].get())) << "page " << page << " holds no NaN or Inf";
        const FIRGBAF* source = reinterpret_cast<const FIRGBAF*>(
            FreeImage_GetScanLine(dialog->m_pageImages[PAGE_SOURCE].get(), 20));
        EXPECT_EQ(source[10].green, 0.0f);
        EXPECT_EQ(source[10].red, 0.25f + 10 / 64.0f) << "only the damaged channel";

        dialog->m_environmentPage.formatIndex = format;
        dialog->m_reflectionPage.formatIndex = format;
        // A different set name each round, so each format writes a set of its own.
        dialog->m_setNameField->SetValue(wxString::Format("set%d", format));
        wxString told;
        // Messages are captured rather than shown, so a failure cannot block the test, and its
        // text is printed by the assertion.
        dialog->m_showMessage = [&](const wxString& message) { told = message; };
        Click(dialog->m_makeSetButton);
        ASSERT_EQ(dialog->m_newSetMade, 1) << told;
        // Each map is written as the set folder, the page's base name and the extension of the
        // chosen format.
        const wxString extension = HdrFormatExtension(format);
        for (const wxString& name : {dialog->m_environmentPage.baseName, dialog->m_reflectionPage.baseName})
        {
            const wxString written = dialog->m_newSetFolder + "/" + name + "." + extension;
            FreeImagePtr map = LoadImageFile(written);
            ASSERT_TRUE(map) << written;
            EXPECT_FALSE(FiniteCopy(map.get())) << written;
            FreeImagePtr floats = ConvertToFloatRgb(map.get());
            float largest = 0.0f;
            for (int y = 0; y < static_cast<int>(FreeImage_GetHeight(floats.get())); ++y)
                for (int x = 0; x < static_cast<int>(FreeImage_GetWidth(floats.get())); ++x)
                    largest = std::max(largest, GetFloatPixel(floats.get(), x, y).r);
            // The largest finite red in the source is about 1.23 and the infinite pixel's other
            // channels are 1.0, so a finite replacement for infinity would show up as a red above
            // 2.
            EXPECT_LT(largest, 2.0f) << written << ": no stand-in for infinity";
        }
        dialog->Destroy();
        dialog = nullptr;
        PumpFor(20);
    }
}

// A progress bar that counts its paints.
class RecordingBar : public WaitButton
{
public:
    using WaitButton::WaitButton;
    // Counts every paint before drawing as usual, so the test can tell whether a progress call
    // caused a repaint.
    void Draw(wxDC& dc) override
    {
        ++paints;
        WaitButton::Draw(dc);
    }
    int paints = 0;
};

// The bar is two pixels long per percent: 50 gives 100, 75 gives 150, and 50.2 gives 100.4, which
// stays at 100 pixels and so needs no repaint.
TEST(WaitBarProgress, GrowsTwoPixelsPerPercentAndRepaintsOnlyWhenItsLengthChanges)
{
    BuiltSkin skin;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bar", wxDefaultPosition, wxSize(300, 100));
    auto* bar = new RecordingBar(frame, wxID_ANY, wxNullBitmap, wxPoint(10, 6), wxSize(200, 8));
    frame->Show();
    ASSERT_TRUE(PumpUntil([&] { return frame->IsShownOnScreen(); }));
    PumpFor(50);
    WaitBarProgress progress(bar);

    progress.Begin();
    // Begin shows the bar with no length yet.
    EXPECT_EQ(bar->GetSize(), wxSize(0, 0));
    EXPECT_TRUE(bar->IsShown());

    const int start = bar->paints;
    progress.Progress(50.0);
    // The height stays at the 8 pixels the bar was created with; only the width tracks the
    // percentage.
    EXPECT_EQ(bar->GetSize(), wxSize(100, 8));
    EXPECT_DOUBLE_EQ(bar->m_progress, 50.0);
    PumpFor(30);
    const int afterFirst = bar->paints;
    EXPECT_GT(afterFirst, start);
    progress.Progress(50.2);  // the same length
    PumpFor(30);
    EXPECT_EQ(bar->paints, afterFirst);
    progress.Progress(75.0);
    // From 100 to 150 pixels the length changes, so a repaint is expected after the pump.
    EXPECT_EQ(bar->GetSize(), wxSize(150, 8));
    PumpFor(30);
    EXPECT_GT(bar->paints, afterFirst);

    // End hides the bar and takes its length back to zero.
    progress.End();
    EXPECT_FALSE(bar->IsShown());
    EXPECT_EQ(bar->GetSize().x, 0);
    frame->Destroy();
    PumpFor(20);
}

// The entries of the main window.
class NewSetEntry : public mainwindow::StartedEditor
{
protected:
    // Saves the globals that the entries change, so each test can set them freely.
    void SetUp() override
    {
        mainwindow::StartedEditor::SetUp();
        m_savedIndex = CollectionIndex;
        m_savedChooser = g_imageFileChooser;
        m_savedFolder = LoadImageFolder;
    }
    // The globals are restored before the base class tears the editor down.
    void TearDown() override
    {
        CollectionIndex = m_savedIndex;
        g_imageFileChooser = m_savedChooser;
        LoadImageFolder = m_savedFolder;
        mainwindow::StartedEditor::TearDown();
    }
    // Sends the ID_NEW_FROM_HDR menu command to the frame, as choosing the menu item does.
    void Menu()
    {
        wxCommandEvent menu(wxEVT_MENU, ID_NEW_FROM_HDR);
        frame->ProcessWindowEvent(menu);
    }

    PanoramaFolder files;

private:
    int m_savedIndex = 0;
    ImageFileChooser m_savedChooser;
    wxString m_savedFolder;
};

// Counts dialogs that go modal, and lets none run.
class ModalCounter : public wxModalDialogHook
{
public:
    // Registering in the constructor and unregistering in the destructor limits the hook to the
    // counter's scope.
    ModalCounter() { Register(); }
    ~ModalCounter() override { Unregister(); }
    int count = 0;

protected:
    int Enter(wxDialog*) override
    {
        ++count;
        // A modal hook that returns anything other than wxID_NONE keeps the dialog from running
        // and makes ShowModal return that value, so a stray dialog cannot block the test.
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

TEST_F(NewSetEntry, TheMenuAsksForThePanoramaAndOpensTheDialogOnItsSourcePage)
{
    // Starts from collection 2 to show that the menu entry switches to collection 0.
    CollectionIndex = 2;
    LoadImageFolder = files.temp.Path();
    wxString shownTitle;
    wxString startFolder;
    wxWindow* chooserParent = nullptr;
    // Replaces the file chooser to record how it is called and to answer with the panorama's path.
    g_imageFileChooser = [&](wxWindow* parent, const wxString& title, const wxString& folder, const wxString& wildcard) {
        chooserParent = parent;
        shownTitle = title;
        startFolder = folder;
        EXPECT_EQ(wildcard, "all files (*)|*");
        return files.path;
    };
    bool opened = false;
    wxTEST_DIALOG(Menu(), ImportDialogAnswer([&](ImportDialog& dialog) {
                      opened = true;
                      EXPECT_EQ(dialog.GetTitle(), "HDR to Vexa");
                      EXPECT_EQ(dialog.GetName(), "MAKE Vexa");
                      EXPECT_EQ(dialog.GetSize(), wxSize(540, 600));
                      EXPECT_EQ(dialog.m_currentPage, 0);
                      EXPECT_EQ(dialog.m_sourcePath, files.path);
                      EXPECT_EQ(dialog.GetBackgroundColour(), g_skinColours.Cbg);
                      for (wxWindow* window : wxTopLevelWindows)
                          EXPECT_FALSE(window->IsShown() && window->GetLabel() == "importing");
                  }));
    EXPECT_TRUE(opened);
    // The menu entry resets the collection index to 0 before creating a set.
    EXPECT_EQ(CollectionIndex, 0);
    EXPECT_EQ(shownTitle, "Choose an HDR panorama");
    EXPECT_EQ(startFolder, files.temp.Path());
    EXPECT_EQ(chooserParent, frame);
    // The folder of the chosen file becomes the starting folder for the next choice.
    EXPECT_EQ(LoadImageFolder, files.folder) << "the chosen file's folder is remembered";
    EXPECT_EQ(frame->m_setPath, "");
}

TEST_F(NewSetEntry, TheRealFileDialogAnswersToo)
{
    bool opened = false;
    // With the chooser left as it is, the menu shows a real file dialog, answered with the
    // panorama's path before the import dialog appears.
    wxTEST_DIALOG(Menu(), FileDialogAnswer(files.path),
                  ImportDialogAnswer([&](ImportDialog& dialog) { opened = dialog.m_sourcePath == files.path; }));
    EXPECT_TRUE(opened);
}

TEST_F(NewSetEntry, ACancelledChooserOrAFileThatIsNoImageShowsNothingAndKeepsTheSet)
{
    frame->m_header.name = "Kept";
    frame->MarkSetSaved();  // as if saved: New asks nothing about unsaved edits first
    const wxString text = files.folder + "/notes.hdr";
    WriteFileBytes(text, "not a picture at all");
    const wxString corrupt = files.folder + "/broken.exr";
    WriteFileBytes(corrupt, std::string("\x76\x2f\x31\x01\x02\x00\x00\x00", 8) + std::string(200, '\x7f'));
    const size_t windows = wxTopLevelWindows.GetCount();
    // An empty result stands for a cancelled chooser; the other two are files that cannot be
    // decoded.
    for (const wxString& chosen : {wxString(), text, corrupt})
    {
        CollectionIndex = 3;
        // Captures the loop variable by reference; it is used only while this round runs.
        g_imageFileChooser = [&](wxWindow*, const wxString&, const wxString&, const wxString&) { return chosen; };
        // A new counter each round, so each count belongs to that round alone.
        ModalCounter modals;
        Menu();
        EXPECT_EQ(modals.count, 0) << chosen;
        // The collection is reset even when no dialog follows.
        EXPECT_EQ(CollectionIndex, 0) << chosen;
        // Any notice opened while the failed file was decoded must be gone again.
        EXPECT_TRUE(PumpUntil([&] { return wxTopLevelWindows.GetCount() == windows; })) << chosen;
        EXPECT_EQ(frame->m_header.name, "Kept");
        EXPECT_EQ(frame->m_setPath, "");
    }
}

TEST_F(NewSetEntry, TheCommandLineOpensTheDialogWithoutAskingAndKeepsTheCollection)
{
    CollectionIndex = 2;
    g_imageFileChooser = [](wxWindow*, const wxString&, const wxString&, const wxString&) {
        ADD_FAILURE() << "no chooser for a given panorama";
        return wxString();
    };
    bool opened = false;
    // The panorama given on the command line opens the dialog without a chooser.
    wxTEST_DIALOG(frame->NewSetFromHdrFile(files.path),
                  ImportDialogAnswer([&](ImportDialog& dialog) { opened = dialog.m_sourcePath == files.path; }));
    EXPECT_TRUE(opened);
    // Unlike the menu entry, this entry leaves the collection index at 2.
    EXPECT_EQ(CollectionIndex, 2);
}

TEST_F(NewSetEntry, OnlyAMadeSetThatReadsBecomesTheCurrentSet)
{
    const wxString setFolder = files.folder + "/Made set";
    wxMkdir(setFolder);
    const wxString setPath = setFolder + "/Made set.vxl";
    WriteFileBytes(setPath, "[Header]\r\nName = \"Made here\"\r\n");
    struct Case
    {
        int made;
        wxString path;
        bool recorded;
    };
    // Not made but readable, made but missing, and made and readable: only the last case is
    // recorded as the current set.
    const Case cases[] = {{0, setPath, false}, {1, setFolder + "/missing.vxl", false}, {1, setPath, true}};
    for (const Case& c : cases)
    {
        // Resets the frame before each case, so a case cannot pass on the previous case's state.
        frame->m_hasSetPath = 0;
        frame->m_setPath.clear();
        frame->m_header.name = "Before";
        // The answer fills in the result fields before the dialog closes; the frame reads them
        // once the modal call returns.
        wxTEST_DIALOG(frame->NewSetFromHdrFile(files.path), ImportDialogAnswer([&](ImportDialog& dialog) {
                          dialog.m_newSetMade = c.made;
                          dialog.m_newSetPath = c.path;
                          dialog.m_newSetFolder = setFolder;
                      }));
        // A set that was made but whose file is missing leaves the frame without a set path, just
        // like a set that was never made.
        EXPECT_EQ(frame->m_hasSetPath, c.recorded ? 1 : 0) << c.made << " " << c.path;
        EXPECT_EQ(frame->m_setPath, c.recorded ? setPath : wxString()) << c.made << " " << c.path;
        if (c.recorded)
        {
            EXPECT_EQ(frame->m_setFolder, setFolder);
            EXPECT_EQ(frame->m_header.name, "Made here");
        }
        if (c.made == 0)
        {
            EXPECT_EQ(frame->m_header.name, "Before") << "nothing read";
        }
    }
}

}  // namespace
