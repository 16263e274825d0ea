// The "Import Plate" dialog built, loaded and driven through its controls; what OK leaves in the set folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/textctrl.h>

#include "controls/ApplyButton.h"
#include "controls/MyCheckbox.h"
#include "controls/MyPopup.h"
#include "controls/MySlider.h"
#include "controls/MyThumbFrame.h"
#include "imaging/ImageFile.h"
#include "plates/MyPlateImportDialog.h"
#include "plates/PlateFixtures.h"
#include "document/SetFileTestSupport.h"
#include "setdoc/MainWindowTestSupport.h"

namespace {

using mainwindow::Click;

// Returns the sorted names of a folder's entries, so tests can compare against a fixed list
// whatever order the directory yields them in; with wxDir's default flags subfolders are listed as
// well as files.
std::vector<wxString> FilesIn(const wxString& folder)
{
    std::vector<wxString> names;
    wxDir dir(folder);
    wxString name;
    for (bool more = dir.GetFirst(&name); more; more = dir.GetNext(&name))
        names.push_back(name);
    // Sorting makes the comparison independent of directory order: "view.png" <
    // "view_ppreview.jpg" < "view_pthumb.jpg", because '.' sorts before '_'.
    std::sort(names.begin(), names.end());
    return names;
}

// Returns the file's inode number, used to show that a file was left in place rather than written
// again.
ino_t InodeOf(const wxString& path)
{
    // Zero-initialised so that, if stat fails, the function returns 0 instead of garbage.
    struct stat info = {};
    ::stat(path.utf8_str(), &info);
    return info.st_ino;
}

// Each test gets a fresh temporary root holding an empty "set" folder (the import target) and a
// "photos" folder (where source pictures live), and every dialog opened is recorded for
// destruction.
class PlateImportDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitImageLibrary();
        setFolder = root.File("set");
        photoFolder = root.File("photos");
        // Both folders must exist before any photo is written or any dialog copies into the set
        // folder.
        ASSERT_TRUE(wxMkdir(setFolder));
        ASSERT_TRUE(wxMkdir(photoFolder));
    }
    void TearDown() override
    {
        // Dialogs are created without a parent, so nothing else destroys them.
        for (MyPlateImportDialog* dialog : dialogs)
            dialog->Destroy();
        // wxWidgets deletes a destroyed top-level window only once events are processed, so
        // pumping lets the dialogs go before the temporary folders are removed.
        PumpFor(20);
    }

    // Opens the dialog the same way the plates page does: the set folder and the plate path must
    // be set before ChoosePlateFile, which loads the picture and fills the controls from them.
    MyPlateImportDialog* Open(const wxString& path, const wxString& folder)
    {
        auto* dialog = new MyPlateImportDialog(nullptr, wxID_ANY, "Import Plate", wxDefaultPosition,
                                               wxSize(520, 600), wxDEFAULT_DIALOG_STYLE, "Import Plate");
        dialogs.push_back(dialog);
        dialog->m_setFolder = folder;
        dialog->m_platePath = path;
        dialog->ChoosePlateFile();
        return dialog;
    }
    // The usual case: importing into the fixture's own set folder.
    MyPlateImportDialog* Open(const wxString& path) { return Open(path, setFolder); }

    mainwindow::BuiltSkin skin;
    TempFolder root;
    wxString setFolder;
    wxString photoFolder;
    std::vector<MyPlateImportDialog*> dialogs;
};

// Each case loads one picture and checks what the dialog proposes from it: field of view,
// dimensions, companion names, selection size and preview size.
TEST_F(PlateImportDialogTest, LoadingProposesNamesSizeAndTheFieldOfView)
{
    const wxString view = photoFolder + "/view.jpg";
    platefixtures::WritePhoto(view, 400, 200, 50);
    const wxString plain = photoFolder + "/plain.jpg";
    platefixtures::WritePhoto(plain, 300, 600);
    struct Case
    {
        wxString path;
        const char* fovText;
        double fieldOfView;
        int width, height;
        const char* thumbName;
        int previewWidth, previewHeight;
    };
    // The field of view for focal 50 matches 2·atan(36 / (2·50)) ≈ 39.5978°, the 36 mm side across
    // a landscape; the plain JPEG has no EXIF and gets 18. Previews fit within 400 x 250 keeping
    // the aspect: 300 x 600 scales by 250/600 to 125 x 250, and 500 x 375 to 333 x 250.
    const Case cases[] = {
        {view, " 39.597755", 39.597755, 400, 200, "view_pthumb", 400, 200},
        {plain, " 18.000000", 18.0, 300, 600, "plain_pthumb", 125, 250},
        {platefixtures::kGoexifSample, " 54.432226", 54.432226, 500, 375, "sample1_pthumb", 333, 250},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        MyPlateImportDialog* dialog = Open(c.path);
        // A load result of 1 means success; the failing cases below see -1.
        EXPECT_EQ(dialog->m_loadResult, 1);
        // The field text is padded with a leading space on load, unlike the slider's text later.
        EXPECT_EQ(dialog->m_fovField->GetValue(), c.fovText);
        EXPECT_NEAR(dialog->m_fieldOfView, c.fieldOfView, 1e-9);
        EXPECT_EQ(dialog->m_fovSlider->m_value, dialog->m_fieldOfView) << "the slider follows the field";
        EXPECT_EQ(dialog->m_distanceField->GetValue(), " 0.000000");
        EXPECT_EQ(dialog->m_imageWidth, c.width);
        EXPECT_EQ(dialog->m_imageHeight, c.height);
        EXPECT_EQ(dialog->m_thumbNameField->GetValue(), c.thumbName);
        EXPECT_EQ(dialog->m_thumbName, c.thumbName);
        // The preview name is the thumbnail name with its last "_" suffix swapped, e.g.
        // "view_pthumb" gives "view_ppreview".
        EXPECT_EQ(dialog->m_previewName, wxString(c.thumbName).BeforeLast('_') + "_ppreview");
        // The Size field shows the width, and through its handler the selection square takes it.
        EXPECT_EQ(dialog->m_sizeField->GetValue(), wxString::Format("%d", c.width));
        // The selection square starts as wide as the whole picture.
        EXPECT_EQ(dialog->m_selectionSize, c.width);
        EXPECT_EQ(dialog->m_thumbView->m_cropSize, c.width);
        EXPECT_EQ(dialog->m_thumbView->GetSize(), wxSize(c.previewWidth, c.previewHeight));
        ASSERT_TRUE(dialog->m_previewImage.IsOk());
        EXPECT_EQ(dialog->m_previewImage.GetSize(), wxSize(c.previewWidth, c.previewHeight));
        EXPECT_EQ(dialog->m_thumbBitmap.GetSize(), wxSize(128, 128));
        ASSERT_TRUE(dialog->m_squareThumb);
        EXPECT_EQ(FreeImage_GetWidth(dialog->m_squareThumb.get()), 128u);
    }
    // The flat red plate reaches the preview in its own colour.
    const wxImage& preview = dialogs[0]->m_previewImage;
    // A tolerance of 8 because JPEG coding shifts the flat colour slightly.
    EXPECT_NEAR(preview.GetRed(200, 100), 200, 8);
    EXPECT_NEAR(preview.GetGreen(200, 100), 40, 8);
}

// Drives each control through its event path and checks the dialog member it feeds.
TEST_F(PlateImportDialogTest, ControlsDriveTheirMembers)
{
    const wxString view = photoFolder + "/view.jpg";
    platefixtures::WritePhoto(view, 400, 200, 50);
    MyPlateImportDialog* dialog = Open(view);

    // Both boxes start checked, so the first click gives 0 and the second gives 1 again.
    for (int expected : {0, 1})
    {
        Click(dialog->m_thumbCheck);
        EXPECT_EQ(dialog->m_thumbCheck->m_state, expected);
        EXPECT_EQ(dialog->m_makeThumb, expected);
        Click(dialog->m_previewCheck);
        EXPECT_EQ(dialog->m_previewCheck->m_state, expected);
        EXPECT_EQ(dialog->m_makePreview, expected);
    }

    // The popup's selection is set directly and then announced with the combo-box event the dialog
    // listens for under its ID.
    dialog->m_previewFormatPopup->m_selection = 2;
    wxCommandEvent chosen(wxEVT_COMBOBOX, ID_PLATE_IMPORT_PREVIEW_FORMAT);
    chosen.SetEventObject(dialog->m_previewFormatPopup);
    dialog->m_previewFormatPopup->GetEventHandler()->ProcessEvent(chosen);
    EXPECT_EQ(dialog->m_previewFormat, 2);
    // The thumbnail format is a separate member that the preview popup leaves at 0.
    EXPECT_EQ(dialog->m_thumbFormat, 0);

    // Fields without a number at their start leave what they feed.
    dialog->m_sizeField->SetValue("64");
    // "abc" has no leading number, so the size stays at 64; "-3.25 m" below is read up to its
    // first non-numeric character.
    dialog->m_sizeField->SetValue("abc");
    EXPECT_EQ(dialog->m_selectionSize, 64);
    EXPECT_EQ(dialog->m_thumbView->m_cropSize, 64);
    dialog->m_fovField->SetValue("45.5");
    dialog->m_fovField->SetValue("wide");
    EXPECT_EQ(dialog->m_fieldOfView, 45.5);
    EXPECT_EQ(dialog->m_fovSlider->m_value, 45.5);
    dialog->m_distanceField->SetValue("-3.25 m");
    dialog->m_distanceField->SetValue("");
    EXPECT_EQ(dialog->m_distance, -3.25);

    // The slider released at 90.
    dialog->m_fovSlider->m_value = 90.0;
    Click(dialog->m_fovSlider);
    // The slider writes the field without the leading space the load put there.
    EXPECT_EQ(dialog->m_fovField->GetValue(), "90.000000");
    EXPECT_EQ(dialog->m_fieldOfView, 90.0);

    // A click off the plate changes nothing; one on it makes the square thumbnail anew and unlocks the square.
    FIBITMAP* before = dialog->m_squareThumb.get();
    dialog->m_thumbView->m_locked = 1;
    // 450 lies beyond the 400-pixel-wide plate, so this click is off it.
    dialog->m_thumbView->m_centreX = 450;
    dialog->m_thumbView->m_centreY = 10;
    Click(dialog->m_thumbView);
    EXPECT_EQ(dialog->m_squareThumb.get(), before);
    EXPECT_EQ(dialog->m_thumbView->m_locked, 1);
    // Moving the centre to 50 puts the click on the plate; the crop size stays 64 and the scale
    // stays 1, since a 400-wide plate is shown at full size.
    dialog->m_thumbView->m_centreX = 50;
    Click(dialog->m_thumbView);
    EXPECT_NE(dialog->m_squareThumb.get(), before);
    EXPECT_EQ(dialog->m_thumbView->m_locked, 0);
    EXPECT_EQ(dialog->m_thumbView->m_cropSize, 64);
    EXPECT_DOUBLE_EQ(dialog->m_thumbView->m_scaleX, 1.0);
}

// Close must return done 0, free only the images a successful load made, and write nothing.
TEST_F(PlateImportDialogTest, CloseReleasesOnlyWhatLoadedAndWritesNothing)
{
    MyPlateImportDialog* failed = Open(photoFolder + "/missing.jpg");
    EXPECT_EQ(failed->m_loadResult, -1);
    // A failed load shows "0.0" in the field while the member keeps its default of 18.
    EXPECT_EQ(failed->m_fovField->GetValue(), "0.0");
    EXPECT_EQ(failed->m_fieldOfView, 18.0);
    EXPECT_TRUE(failed->m_thumbName.empty());
    Click(failed->m_closeButton);
    EXPECT_EQ(failed->m_done, 0);
    EXPECT_TRUE(failed->m_squareThumb) << "the blank square was never replaced, so it stays";

    const wxString view = photoFolder + "/view.jpg";
    platefixtures::WritePhoto(view, 400, 200, 50);
    MyPlateImportDialog* loaded = Open(view);
    Click(loaded->m_closeButton);
    EXPECT_EQ(loaded->m_done, 0);
    // After closing a loaded dialog both the plate and its square thumbnail are released.
    EXPECT_FALSE(loaded->m_plateImage);
    EXPECT_FALSE(loaded->m_squareThumb);
    EXPECT_TRUE(FilesIn(setFolder).empty());
}

// A PNG without EXIF, with both companions checked by default: OK writes a 128 x 128 thumbnail, a
// 600 x 300 preview (the 2:1 plate filling it) and a byte-identical copy.
TEST_F(PlateImportDialogTest, OkWritesThumbnailPreviewAndCopy)
{
    const wxString view = photoFolder + "/view.png";
    platefixtures::WritePhoto(view, 400, 200, 0, FIF_PNG);
    MyPlateImportDialog* dialog = Open(view);
    // Only the selection square changes; the thumbnail output stays 128 x 128 regardless.
    dialog->m_sizeField->SetValue("64");  // the selection square only
    Click(dialog->m_okButton);
    EXPECT_EQ(dialog->m_done, 1);
    EXPECT_TRUE(dialog->m_writeFailures.empty()) << dialog->m_writeFailures;
    EXPECT_EQ(FilesIn(setFolder), (std::vector<wxString>{"view.png", "view_ppreview.jpg", "view_pthumb.jpg"}));
    // On OK the companion names gain their ".jpg" extension.
    EXPECT_EQ(dialog->m_thumbName, "view_pthumb.jpg");
    EXPECT_EQ(dialog->m_previewName, "view_ppreview.jpg");
    EXPECT_FALSE(dialog->m_plateImage);

    struct Written
    {
        const char* name;
        unsigned width, height;
    };
    for (const Written& w : {Written{"view_pthumb.jpg", 128, 128}, Written{"view_ppreview.jpg", 600, 300}})
    {
        const wxString path = setFolder + "/" + w.name;
        EXPECT_EQ(DetectImageFileType(path), FIF_JPEG) << w.name;
        FreeImagePtr image = LoadImageFile(path);
        ASSERT_TRUE(image) << w.name;
        EXPECT_EQ(FreeImage_GetWidth(image.get()), w.width) << w.name;
        EXPECT_EQ(FreeImage_GetHeight(image.get()), w.height) << w.name;
        EXPECT_EQ(FreeImage_GetBPP(image.get()), 24u) << w.name;
    }
    EXPECT_EQ(ReadFileBytes(setFolder + "/view.png"), ReadFileBytes(view));
}

// Companions are turned off so only the plate copy is at stake; a plate already in the set folder
// is used as it is.
TEST_F(PlateImportDialogTest, OnlyAPlateFromAnotherFolderIsCopied)
{
    // A folder whose name differs only in letter case is another folder here.
    const wxString upper = root.File("Set");
    ASSERT_TRUE(wxMkdir(upper));
    const wxString inside = setFolder + "/inside.jpg";
    platefixtures::WritePhoto(inside, 40, 20);
    const ino_t insideBefore = InodeOf(inside);
    const wxString otherCase = setFolder + "/cased.jpg";
    platefixtures::WritePhoto(otherCase, 40, 20);
    // Non-ASCII names check that paths survive the conversion to and from UTF-8.
    const wxString accented = root.File(wxString::FromUTF8("Fotos ä"));
    ASSERT_TRUE(wxMkdir(accented));
    const wxString cafe = accented + wxString::FromUTF8("/Café.jpg");
    platefixtures::WritePhoto(cafe, 40, 20);

    struct Case
    {
        wxString plate;
        wxString folder;
        wxString copy;
        bool copied;
    };
    const Case cases[] = {
        {inside, setFolder, setFolder + "/inside.jpg", false},
        {otherCase, upper, upper + "/cased.jpg", true},
        {cafe, setFolder, setFolder + wxString::FromUTF8("/Café.jpg"), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.plate);
        MyPlateImportDialog* dialog = Open(c.plate, c.folder);
        EXPECT_EQ(dialog->m_loadResult, 1);
        Click(dialog->m_thumbCheck);
        Click(dialog->m_previewCheck);
        Click(dialog->m_okButton);
        EXPECT_EQ(dialog->m_done, 1);
        EXPECT_TRUE(dialog->m_writeFailures.empty()) << dialog->m_writeFailures;
        EXPECT_TRUE(wxFileExists(c.copy));
        if (c.copied)
        {
            EXPECT_EQ(ReadFileBytes(c.copy), ReadFileBytes(c.plate));
        }
    }
    // An unchanged inode shows the file was not replaced; overwriting in place would keep it too,
    // so the byte check is skipped for that case.
    EXPECT_EQ(InodeOf(inside), insideBefore) << "a plate already in the set folder is not written again";
}

// A picture that did not load still lets OK finish with done 1, but with width 0; with no set
// folder OK fails with a message and done 0.
TEST_F(PlateImportDialogTest, OkWritesNothingForAPlateThatDidNotLoadOrWithoutSetFolder)
{
    const wxString notes = photoFolder + "/notes.txt";
    WriteFileBytes(notes, "not a picture");
    MyPlateImportDialog* failed = Open(notes);
    EXPECT_EQ(failed->m_loadResult, -1);
    Click(failed->m_okButton);
    EXPECT_EQ(failed->m_done, 1);
    EXPECT_EQ(failed->m_imageWidth, 0) << "the caller drops the import";
    EXPECT_TRUE(FilesIn(setFolder).empty());

    const wxString view = photoFolder + "/view.jpg";
    platefixtures::WritePhoto(view, 40, 20);
    MyPlateImportDialog* homeless = Open(view, "");
    Click(homeless->m_okButton);
    EXPECT_EQ(homeless->m_done, 0);
    EXPECT_FALSE(homeless->m_writeFailures.empty());
    // Nothing landed beside the source photos either.
    EXPECT_EQ(FilesIn(photoFolder), (std::vector<wxString>{"notes.txt", "view.jpg"}));
}

// When a companion cannot be written, its make flag is cleared and the failure is named, while the
// plate copy still counts as done.
TEST_F(PlateImportDialogTest, CompanionsThatCannotBeWrittenCountAsNotMade)
{
    const wxString view = photoFolder + "/view.jpg";
    platefixtures::WritePhoto(view, 8, 8);
    MyPlateImportDialog* dialog = Open(view);
    {
        // Room for the tiny photograph's copy, none for the larger companions (a full disk; also for root).
        FileSizeLimit nearlyFull(ReadFileBytes(view).size() + 1);
        Click(dialog->m_okButton);
    }
    EXPECT_EQ(dialog->m_done, 1);
    EXPECT_EQ(dialog->m_makeThumb, 0);
    EXPECT_EQ(dialog->m_makePreview, 0);
    EXPECT_NE(dialog->m_writeFailures.Find("thumbnail"), wxNOT_FOUND) << dialog->m_writeFailures;
    EXPECT_NE(dialog->m_writeFailures.Find("preview"), wxNOT_FOUND) << dialog->m_writeFailures;
    EXPECT_EQ(FilesIn(setFolder), std::vector<wxString>{"view.jpg"});

    // Names lead nowhere but into the set folder; a name with nothing left is not written.
    MyPlateImportDialog* named = Open(view);
    // "../x" is cut to its last component and "sub/" to nothing, so neither name escapes the set
    // folder.
    named->m_thumbNameField->SetValue("../x");
    named->m_previewNameField->SetValue("sub/");
    Click(named->m_okButton);
    EXPECT_EQ(named->m_thumbName, "x.jpg");
    EXPECT_TRUE(wxFileExists(setFolder + "/x.jpg"));
    EXPECT_FALSE(wxFileExists(root.File("x.jpg")));
    EXPECT_EQ(named->m_makePreview, 0);
    EXPECT_NE(named->m_writeFailures.Find("empty"), wxNOT_FOUND) << named->m_writeFailures;
}

// Each import must pick free names instead of overwriting: a plate clash gets "_2" after its stem,
// a companion clash gets it after "_pthumb" or "_ppreview", and double quotes become single
// quotes.
TEST_F(PlateImportDialogTest, ImportReplacesNoFileOfTheSetFolder)
{
    // What the set folder holds before each import: the set's own background, another camera's DSC_0001.jpg with
    // its companions, and the first of view.png and view.jpg.
    WriteFileBytes(setFolder + "/background.jpg", "the set's background");
    platefixtures::WritePhoto(setFolder + "/DSC_0001.jpg", 40, 20, 0, FIF_JPEG, 0, 0, 255);
    WriteFileBytes(setFolder + "/DSC_0001_pthumb.jpg", "other thumbnail");
    WriteFileBytes(setFolder + "/DSC_0001_ppreview.jpg", "other preview");
    ASSERT_TRUE(wxMkdir(photoFolder + "/cam2"));
    const wxString background = photoFolder + "/background.jpg";
    platefixtures::WritePhoto(background, 40, 20);
    const wxString dsc = photoFolder + "/cam2/DSC_0001.jpg";
    platefixtures::WritePhoto(dsc, 40, 20);
    const wxString viewPng = photoFolder + "/view.png";
    platefixtures::WritePhoto(viewPng, 40, 20, 0, FIF_PNG);
    const wxString viewJpg = photoFolder + "/view.jpg";
    platefixtures::WritePhoto(viewJpg, 40, 20, 0, FIF_JPEG, 0, 200, 0);
    const wxString quoted = photoFolder + "/say \"cheese\".jpg";
    platefixtures::WritePhoto(quoted, 40, 20);
    const wxString quotedInside = setFolder + "/in \"set\".jpg";
    platefixtures::WritePhoto(quotedInside, 40, 20);

    struct Case
    {
        const char* name;
        wxString photo;
        const char* plate;
        const char* thumb;
        const char* preview;
    };
    // The repeat of DSC_0001 gets the same names because its earlier copy and companions are
    // reused, not written again. view.jpg does not clash with view.png, but its companions do.
    const Case cases[] = {
        {"named like the set's background", background, "background_2.jpg", "background_pthumb.jpg",
         "background_ppreview.jpg"},
        {"another camera's photo of the same name", dsc, "DSC_0001_2.jpg", "DSC_0001_pthumb_2.jpg",
         "DSC_0001_ppreview_2.jpg"},
        {"the same photo again", dsc, "DSC_0001_2.jpg", "DSC_0001_pthumb_2.jpg", "DSC_0001_ppreview_2.jpg"},
        {"first of one stem", viewPng, "view.png", "view_pthumb.jpg", "view_ppreview.jpg"},
        {"same stem, other format", viewJpg, "view.jpg", "view_pthumb_2.jpg", "view_ppreview_2.jpg"},
        {"double quote", quoted, "say 'cheese'.jpg", "say 'cheese'_pthumb.jpg", "say 'cheese'_ppreview.jpg"},
        {"double quote, in the set folder", quotedInside, "in 'set'.jpg", "in 'set'_pthumb.jpg",
         "in 'set'_ppreview.jpg"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Snapshot of every file's contents before this import, so no overwrite goes unnoticed.
        const std::map<wxString, std::string> before = FolderContents(setFolder);
        MyPlateImportDialog* dialog = Open(c.photo);
        Click(dialog->m_okButton);
        EXPECT_EQ(dialog->m_done, 1);
        EXPECT_TRUE(dialog->m_writeFailures.empty()) << dialog->m_writeFailures;
        EXPECT_EQ(dialog->m_plateName, wxString::FromUTF8(c.plate));
        EXPECT_EQ(dialog->m_thumbName, wxString::FromUTF8(c.thumb));
        EXPECT_EQ(dialog->m_previewName, wxString::FromUTF8(c.preview));
        EXPECT_EQ(ReadFileBytes(setFolder + "/" + c.plate), ReadFileBytes(c.photo));
        // Every file that was there holds what it held.
        const std::map<wxString, std::string> after = FolderContents(setFolder);
        for (const auto& [path, bytes] : before)
        {
            ASSERT_TRUE(after.count(path)) << path;
            EXPECT_EQ(after.at(path), bytes) << path;
        }
    }
    // 5 files to start, plus 3 for each of six imports, and none for the repeat: 5 + 18 = 23. The
    // quoted plate from the set folder is copied because its name changes.
    EXPECT_EQ(FilesIn(setFolder).size(), 23u) << "the same photo again wrote nothing new";
}

// A size limit below any photo makes the plate copy itself fail, and then the whole import is
// abandoned with no leftovers.
TEST_F(PlateImportDialogTest, APhotographThatCannotBeCopiedImportsNothing)
{
    const wxString view = photoFolder + "/view.jpg";
    platefixtures::WritePhoto(view, 40, 20);
    MyPlateImportDialog* dialog = Open(view);
    {
        // As a read-only or full set folder would: every write fails.
        FileSizeLimit full(16);
        Click(dialog->m_okButton);
    }
    EXPECT_EQ(dialog->m_done, 0) << "the caller keeps the plate as it was";
    EXPECT_NE(dialog->m_writeFailures.Find("Nothing was imported"), wxNOT_FOUND) << dialog->m_writeFailures;
    // Exactly one message: no newline separates further failures.
    EXPECT_EQ(dialog->m_writeFailures.Freq('\n'), 0) << "one message";
    EXPECT_TRUE(FilesIn(setFolder).empty()) << "no companion and no temporary";
}

// Stored 1200 x 800 with orientation 6, the picture loads as 800 x 1200; the field of view matches
// 2·atan(24 / (2·50)) ≈ 26.99°.
TEST_F(PlateImportDialogTest, APortraitTaggedToTurnComesInUprightWithItsFieldOfView)
{
    const wxString photo = photoFolder + "/portrait.jpg";
    platefixtures::WriteSidewaysPhoto(photo, 1200, 800, 50);
    MyPlateImportDialog* dialog = Open(photo);
    ASSERT_EQ(dialog->m_loadResult, 1);
    EXPECT_EQ(dialog->m_imageWidth, 800);
    EXPECT_EQ(dialog->m_imageHeight, 1200);
    EXPECT_NEAR(dialog->m_fieldOfView, 26.9915, 1e-3) << "the film's 24 mm side is horizontal";
    EXPECT_LT(dialog->m_thumbView->GetSize().x, dialog->m_thumbView->GetSize().y);
    Click(dialog->m_okButton);
    ASSERT_EQ(dialog->m_done, 1);

    FreeImagePtr preview = LoadImageFile(setFolder + "/" + dialog->m_previewName);
    ASSERT_TRUE(preview);
    // Letterboxed upright: 200 x 300 in the middle of 600 x 300, red on top.
    RGBQUAD top = {}, bottom = {}, side = {};
    FreeImage_GetPixelColor(preview.get(), 300, 290, &top);
    FreeImage_GetPixelColor(preview.get(), 300, 10, &bottom);
    FreeImage_GetPixelColor(preview.get(), 150, 150, &side);
    EXPECT_GT(top.rgbRed, 200);
    EXPECT_GT(bottom.rgbBlue, 200);
    EXPECT_LT(side.rgbRed + side.rgbGreen + side.rgbBlue, 30) << "black beside a portrait";
    // The copy in the set folder is the camera's file, byte for byte.
    EXPECT_EQ(ReadFileBytes(setFolder + "/portrait.jpg"), ReadFileBytes(photo));
}

// The TIFF's own Orientation tag, not JPEG EXIF, turns 400 x 600 stored pixels into a 600 x 400
// landscape, so the field of view is the 36 mm one again.
TEST_F(PlateImportDialogTest, ATiffTaggedToTurnComesInUprightWithTheUprightFieldOfView)
{
    // Stored on its side, 400 x 600; upright a landscape, so the film's 36 mm side is horizontal.
    const wxString photo = photoFolder + "/scan.tif";
    platefixtures::WriteTurnedTiff(photo, 400, 600, 6, 50);
    MyPlateImportDialog* dialog = Open(photo);
    ASSERT_EQ(dialog->m_loadResult, 1);
    EXPECT_EQ(dialog->m_imageWidth, 600);
    EXPECT_EQ(dialog->m_imageHeight, 400);
    EXPECT_NEAR(dialog->m_fieldOfView, 39.5978, 1e-3);
    EXPECT_GT(dialog->m_thumbView->GetSize().x, dialog->m_thumbView->GetSize().y);
    Click(dialog->m_okButton);
    ASSERT_EQ(dialog->m_done, 1);

    FreeImagePtr preview = LoadImageFile(setFolder + "/" + dialog->m_previewName);
    ASSERT_TRUE(preview);
    // Letterboxed upright: 450 x 300 in the middle of 600 x 300, red on top.
    RGBQUAD top = {}, bottom = {}, side = {};
    FreeImage_GetPixelColor(preview.get(), 300, 290, &top);
    FreeImage_GetPixelColor(preview.get(), 300, 10, &bottom);
    FreeImage_GetPixelColor(preview.get(), 30, 150, &side);
    EXPECT_GT(top.rgbRed, 200);
    EXPECT_LT(top.rgbBlue, 60);
    EXPECT_GT(bottom.rgbBlue, 200);
    EXPECT_LT(side.rgbRed + side.rgbGreen + side.rgbBlue, 30) << "black beside the picture";
}

}  // namespace
