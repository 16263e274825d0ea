// Loading a map page from a file and exporting a page, with the file dialogs answered by the test.
#include <gtest/gtest.h>

#include <limits>

#include <wx/bmpbuttn.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/textctrl.h>

#include "controls/ApplyButton.h"
#include "controls/MyPopup.h"
#include "document/SetFileCreation.h"
#include "document/SetFileTestSupport.h"
#include "imaging/FinitePixels.h"
#include "imaging/ImageFile.h"
#include "makeset/AskImageFile.h"
#include "makeset/ImportDialogTestSupport.h"
#include "setdoc/MainWindowTestSupport.h"

namespace {

using makeset::PanoramaFolder;
using mainwindow::BuiltSkin;
using mainwindow::Click;

// One chooser question as the fake chooser received it, so a test can check the title, the start
// folder and the file filter that the dialog passed.
struct Asked
{
    wxString title, folder, wildcard;
};

class ImportLoadExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The choosers, LastImagePath and LoadImageFolder are globals. They are saved before being
        // replaced so that TearDown can put them back, and one test's answers never reach the next
        // test.
        m_open = g_imageFileChooser;
        m_save = g_imageSaveChooser;
        m_lastImagePath = LastImagePath;
        m_loadFolder = LoadImageFolder;
        // LoadImageFolder is pointed at the panorama's folder so the load test can check that the
        // chooser starts there and that the folder is still there afterwards.
        LoadImageFolder = files.folder;
        // Both the open and save choosers get this lambda. It checks that the dialog is the
        // parent, logs the question and returns whatever `answer` holds at the moment of the
        // click. An empty answer is the cancelled chooser.
        auto answer = [this](wxWindow* parent, const wxString& title, const wxString& folder,
                             const wxString& wildcard) {
            EXPECT_EQ(parent, dialog);
            asked.push_back(Asked{title, folder, wildcard});
            return this->answer;
        };
        g_imageFileChooser = answer;
        g_imageSaveChooser = answer;
        // The dialog is created after the choosers are installed. The lambda reads `dialog`
        // through `this` when it is called, so the pointer is already set by then.
        dialog = new ImportDialog(nullptr, wxID_ANY, files.path, "HDR to Vexa", wxDefaultPosition, wxSize(540, 600),
                                  wxDEFAULT_DIALOG_STYLE, "MAKE Vexa");
        // Messages go into a vector instead of a window, so a test can count them and read their
        // text without anything modal appearing.
        dialog->m_showMessage = [this](const wxString& message) { messages.push_back(message); };
        dialog->Show();
        PumpFor(30);
    }
    void TearDown() override
    {
        // Destroy on a top-level wx window is deferred. The pump lets it finish before the globals
        // it may still use are restored.
        dialog->Destroy();
        PumpFor(20);
        g_imageFileChooser = m_open;
        g_imageSaveChooser = m_save;
        LastImagePath = m_lastImagePath;
        LoadImageFolder = m_loadFolder;
    }
    void SelectPage(int page) { makeset::SelectPage(*dialog, page); }

    BuiltSkin skin;
    PanoramaFolder files;
    // A top-level window that wx deletes after Destroy, so the fixture holds only a raw pointer.
    ImportDialog* dialog = nullptr;
    wxString answer;
    std::vector<Asked> asked;
    std::vector<wxString> messages;

private:
    ImageFileChooser m_open, m_save;
    wxString m_lastImagePath, m_loadFolder;
};

// A 40 x 20 24-bit JPEG becomes the environment page as an 8-bit bitmap. The page record and the
// width field take its size, the folder and path are remembered, and no step is added because a
// load is not an operation.
TEST_F(ImportLoadExport, AJpegBecomesAnEightBitEnvironmentPageOfItsSize)
{
    answer = files.temp.File("small.jpg");
    FreeImagePtr jpeg(FreeImage_Allocate(40, 20, 24));
    ASSERT_TRUE(SaveImage(jpeg.get(), answer, FIF_JPEG));
    SelectPage(PAGE_ENVIRONMENT);
    const size_t steps = dialog->m_environmentSteps.steps.size();
    Click(dialog->m_loadImageButton);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Load single Image");
    EXPECT_EQ(asked[0].folder, files.folder);
    // The last pattern in the filter string accepts any file, so any file can be chosen for
    // loading.
    EXPECT_EQ(asked[0].wildcard.AfterLast('|'), "*");
    EXPECT_EQ(LoadImageFolder, files.folder);
    EXPECT_EQ(LastImagePath, answer);
    FIBITMAP* page = dialog->m_pageImages[PAGE_ENVIRONMENT].get();
    EXPECT_EQ(FreeImage_GetImageType(page), FIT_BITMAP);
    EXPECT_EQ(FreeImage_GetBPP(page), 24u);
    EXPECT_EQ(FreeImage_GetWidth(page), 40u);
    EXPECT_EQ(dialog->m_environmentPage.width, 40);
    EXPECT_EQ(dialog->m_environmentPage.height, 20);
    EXPECT_EQ(dialog->m_widthField->GetValue(), "40");
    EXPECT_EQ(dialog->m_environmentSteps.steps.size(), steps);
}

// The loaded page shows in its thumbnail and is what the new set's environment file holds, full range and size.
TEST_F(ImportLoadExport, ALoadedJpegShowsInTheThumbnailAndBecomesTheSetsEnvironment)
{
    answer = files.temp.File("red.jpg");
    FreeImagePtr jpeg(FreeImage_Allocate(60, 30, 24));
    // JPEG is lossy, so the checks below use loose thresholds such as red above 200 and green
    // below 40 rather than exact values.
    RGBQUAD red{};
    red.rgbRed = 250;
    FreeImage_FillBackground(jpeg.get(), &red);
    ASSERT_TRUE(SaveImage(jpeg.get(), answer, FIF_JPEG));
    SelectPage(PAGE_ENVIRONMENT);
    Click(dialog->m_loadImageButton);
    ASSERT_EQ(FreeImage_GetWidth(dialog->m_pageImages[PAGE_ENVIRONMENT].get()), 60u);
    const wxImage thumb = dialog->m_environmentThumb.ConvertToImage();
    ASSERT_TRUE(thumb.IsOk());
    // The centre pixel of the thumbnail avoids any border the thumbnail may add around the
    // picture.
    const int x = thumb.GetWidth() / 2, y = thumb.GetHeight() / 2;
    EXPECT_GT(thumb.GetRed(x, y), 200);
    EXPECT_LT(thumb.GetGreen(x, y), 40);
    EXPECT_LT(thumb.GetBlue(x, y), 40);

    const wxString collection = files.temp.Path() + "/coll";
    wxMkdir(collection);
    // It stays in scope while Make Set runs, so the new set has a collection to go into.
    const makeset::Collection into(collection);
    dialog->m_pageNameField->SetValue("env");
    Click(dialog->m_makeSetButton);
    // If the set was not made, the first message is printed to show why.
    ASSERT_EQ(dialog->m_newSetMade, 1) << (messages.empty() ? wxString() : messages[0]);
    const wxString written = dialog->m_newSetFolder + "/env.hdr";
    FreeImagePtr environment = LoadImageFile(written);
    ASSERT_TRUE(environment) << written;
    // Although the page was loaded as 8-bit, the written environment is float RGB. This is the
    // full range the comment above the test refers to.
    EXPECT_EQ(FreeImage_GetImageType(environment.get()), FIT_RGBF);
    EXPECT_EQ(FreeImage_GetWidth(environment.get()), 60u);
    EXPECT_EQ(FreeImage_GetHeight(environment.get()), 30u);
    // Scanline 15, column 30 is the centre of the 60 x 30 picture.
    const auto* pixel = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(environment.get(), 15)) + 30;
    EXPECT_GT(pixel->red, 0.5f) << "the loaded picture, not the panorama the dialog was opened with";
    EXPECT_LT(pixel->green, 0.1f);
}

// A loaded map with a NaN pixel becomes the page with 0 in its place, and the window says so.
TEST_F(ImportLoadExport, ALoadedMapsNonFinitePixelBecomesZeroAndIsTold)
{
    answer = files.temp.File("damaged.pfm");
    FreeImagePtr damaged = MakeFloatImage(40, 20, [](int x, int y) {
        // Only pixel (7, 9) carries a NaN, in its green channel, so the message must count exactly
        // one pixel.
        return x == 7 && y == 9 ? FloatPixel{0.5f, std::numeric_limits<float>::quiet_NaN(), 0.5f}
                                : FloatPixel{0.5f, 0.5f, 0.5f};
    });
    ASSERT_TRUE(SaveImage(damaged.get(), answer, FIF_PFM));
    SelectPage(PAGE_ENVIRONMENT);
    Click(dialog->m_loadImageButton);
    FIBITMAP* page = dialog->m_pageImages[PAGE_ENVIRONMENT].get();
    ASSERT_EQ(FreeImage_GetWidth(page), 40u);
    EXPECT_FALSE(FiniteCopy(page));
    EXPECT_EQ(GetFloatPixel(page, 7, 9).g, 0.0f);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "In " + answer + ": 1 pixel was not finite (NaN or infinite) and counts as 0.");
}

// Neither a text file nor a damaged .exr may hold up the window. Each attempt must fail within a
// second, leave the page pointer as it was, still update LastImagePath and give exactly one
// message that starts with the quoted path.
TEST_F(ImportLoadExport, FilesThatAreNoImageLeaveThePageQuickly)
{
    const wxString text = files.temp.File("notes.txt");
    WriteFileBytes(text, "no image here");
    const wxString exr = files.temp.File("broken.exr");
    // The file is eight fixed bytes followed by 64 bytes of 0xff, a file the test expects no
    // loader to accept.
    WriteFileBytes(exr, std::string("\x76\x2f\x31\x01\x02\x00\x00\x00", 8) + std::string(64, '\xff'));
    SelectPage(PAGE_REFLECTION);
    for (const wxString& path : {text, exr})
    {
        answer = path;
        // The messages are cleared on each pass, so the count of one applies to each file
        // separately.
        messages.clear();
        FIBITMAP* page = dialog->m_pageImages[PAGE_REFLECTION].get();
        const wxLongLong start = wxGetLocalTimeMillis();
        Click(dialog->m_loadImageButton);
        EXPECT_LT((wxGetLocalTimeMillis() - start).ToLong(), 1000) << path;
        EXPECT_EQ(dialog->m_pageImages[PAGE_REFLECTION].get(), page) << path;
        EXPECT_EQ(LastImagePath, path);
        ASSERT_EQ(messages.size(), 1u) << "told in the window";
        EXPECT_TRUE(messages[0].StartsWith("Could not load \"" + path + "\": ")) << messages[0];
    }
}

// The export format comes from the page's drop-down, not from the extension of the chosen path.
// back.jpg must come out as PNG, and x.png as EXR. The page and its steps stay untouched.
TEST_F(ImportLoadExport, ExportWritesTheFormatTheDropDownShows)
{
    SelectPage(PAGE_BACKGROUND);
    dialog->m_backgroundFormatChoice->SetSelection(1);  // png
    answer = files.temp.File("back.jpg");
    FIBITMAP* page = dialog->m_pageImages[PAGE_BACKGROUND].get();
    const size_t steps = dialog->m_backgroundSteps.steps.size();
    Click(dialog->m_exportImageButton);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Export single Image");
    // The filter offers only the selected format.
    EXPECT_EQ(asked[0].wildcard, "png (*.png)|*.png");
    EXPECT_EQ(DetectImageFileType(answer), FIF_PNG);
    EXPECT_EQ(LastImagePath, answer);
    EXPECT_EQ(dialog->m_pageImages[PAGE_BACKGROUND].get(), page);
    EXPECT_EQ(dialog->m_backgroundSteps.steps.size(), steps);

    SelectPage(PAGE_ENVIRONMENT);
    dialog->m_hdrFormatChoice->SetSelection(1);  // EXR
    answer = files.temp.File("x.png");
    Click(dialog->m_exportImageButton);
    EXPECT_EQ(DetectImageFileType(answer), FIF_EXR);
    EXPECT_TRUE(messages.empty());
}

// An empty answer, an unwritable folder and a disk that fills up must all leave LastImagePath at
// "before". The first case is silent, and the other two give one message each.
TEST_F(ImportLoadExport, ACancelledOrFailedExportKeepsLastPathAndOldFile)
{
    SelectPage(PAGE_ENVIRONMENT);
    LastImagePath = "before";
    // An empty answer is the cancelled save chooser.
    answer = "";
    Click(dialog->m_exportImageButton);
    EXPECT_EQ(LastImagePath, "before");
    EXPECT_TRUE(messages.empty());

    // A file in a folder that is not there cannot be written.
    answer = files.temp.File("missing/env.hdr");
    Click(dialog->m_exportImageButton);
    EXPECT_EQ(LastImagePath, "before");
    EXPECT_EQ(messages.size(), 1u);

    // A disk that fills up halfway through the new file: the one there before is left as it was.
    answer = files.temp.File("old.hdr");
    WriteFileBytes(answer, "the old file");
    {
        // The size limit lasts only for the click. The block closes before the file is read back.
        const FileSizeLimit full(64);
        Click(dialog->m_exportImageButton);
    }
    EXPECT_EQ(ReadFileBytes(answer), "the old file");
    EXPECT_EQ(LastImagePath, "before");
    EXPECT_EQ(messages.size(), 2u);
    // The pattern matches the writer's temporary files, and none may remain after the failed
    // write.
    EXPECT_EQ(wxDir::FindFirst(files.temp.Path(), ".tessaro-*", wxDIR_FILES | wxDIR_HIDDEN), wxString())
        << "no temporary left";
}

}  // namespace
