// The set creation dialog's page operations and its OK button, driven as the user drives them.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include <wx/bmpbuttn.h>
#include <wx/filename.h>
#include <wx/textctrl.h>

#include "controls/ApplyButton.h"
#include "controls/MyCheckbox.h"
#include "controls/MyPopup.h"
#include "controls/MySlider.h"
#include "controls/MyThumbFrame.h"
#include "imaging/DisplayBitmap.h"
#include "imaging/ImageFile.h"
#include "makeset/AskImageFile.h"
#include "makeset/ImportDialogTestSupport.h"
#include "platform/SafeFile.h"
#include "setdoc/MainWindowTestSupport.h"
#include "skin/MainWindowIds.h"

namespace {

using makeset::Collection;
using makeset::ImportDialogAnswer;
using makeset::PanoramaFolder;
using makeset::SameImage;
using mainwindow::BuiltSkin;
using mainwindow::Click;

// The dialog acts on the combo-box event a user's pick produces, so that event is sent by hand
// after the selection is set.
void Choose(MyPopup* choice, int index)
{
    choice->SetSelection(index);
    wxCommandEvent picked(wxEVT_COMBOBOX, choice->GetId());
    picked.SetEventObject(choice);
    choice->GetEventHandler()->ProcessEvent(picked);
}

// m_altDown is set before the click, so the button sees an alt-click, which previews, or a plain
// click, which applies.
void Press(ApplyButton* button, bool alt)
{
    button->m_altDown = alt ? 1 : 0;
    Click(button);
}

class ImportOperations : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The non-ASCII folder name exercises paths with ü through making and writing a set.
        collection = files.temp.Path() + wxString::FromUTF8("/coll ü");
        wxMkdir(collection);
        collectionGuard = std::make_unique<Collection>(collection);
        m_savedChooser = g_collectionFolderChooser;
        // The fake collection chooser records each start folder and returns collectionAnswer. When
        // collectionAnswer is empty, the chooser acts as if cancelled.
        g_collectionFolderChooser = [this](wxWindow*, const wxString& start) {
            collectionAsked.push_back(start);
            return collectionAnswer;
        };
        Open();
    }
    void TearDown() override
    {
        if (dialog)
            dialog->Destroy();
        PumpFor(20);
        g_collectionFolderChooser = m_savedChooser;
    }
    std::vector<wxString> collectionAsked;  // the start folder of each question for a collection
    std::optional<wxString> collectionAnswer;  // nothing: the chooser is cancelled
    // Destroys any earlier dialog and builds a fresh one, so each case in a loop starts from the
    // panorama's original pages, records and histories.
    void Open()
    {
        if (dialog)
            dialog->Destroy();
        dialog = new ImportDialog(nullptr, wxID_ANY, files.path, "HDR to Vexa", wxDefaultPosition, wxSize(540, 600),
                                  wxDEFAULT_DIALOG_STYLE, "MAKE Vexa");
        dialog->m_showMessage = [this](const wxString& message) { messages.push_back(message); };
        dialog->Show();
        PumpFor(30);
    }
    void SelectPage(int page) { makeset::SelectPage(*dialog, page); }
    // Pages are numbered 1 icon, 2 background, 3 environment and 4 reflection. Page 0, the source,
    // has no history, so its entry is null and must not be asked for.
    const StepHistory& History(int page)
    {
        const StepHistory* histories[] = {nullptr, &dialog->m_iconSteps, &dialog->m_backgroundSteps,
                                          &dialog->m_environmentSteps, &dialog->m_reflectionSteps};
        return *histories[page];
    }
    // A snapshot of the collection as path to bytes, compared before and after to prove that a
    // refusal wrote or removed nothing.
    std::map<wxString, std::string> Disk() const
    {
        return FolderContents(collection);
    }

    BuiltSkin skin;
    PanoramaFolder files;
    wxString collection;
    std::unique_ptr<Collection> collectionGuard;
    ImportDialog* dialog = nullptr;
    std::vector<wxString> messages;

private:
    CollectionFolderChooser m_savedChooser;
};

// One operation to drive. `restore` is the index of the restore button a preview shows, `step` is
// the history line a plain click must record, and `gammaAfter` is the background gamma expected
// afterwards.
struct OperationCase
{
    const char* what;
    int page;
    std::function<void(ImportDialog&)> prepare;
    // A pointer to the dialog member, so one table can name buttons of a dialog that Open() builds
    // anew for each case.
    ApplyButton* ImportDialog::*button;
    int restore;
    const char* step;
    double gammaAfter;
};

// For each operation, an alt press only previews: the pointer, pixels, width, step count, history
// and gamma stay the same, the restore button shows and a preview is pending until the page is
// left. A plain press then replaces the page and records exactly one step.
TEST_F(ImportOperations, AltPreviewsAndAPlainClickAppliesAndRecords)
{
    auto fields = [](const char* w, const char* h) {
        return [=](ImportDialog& d) {
            d.m_widthField->SetValue(w);
            d.m_heightField->SetValue(h);
        };
    };
    auto blur = [](double radius, int mode) {
        return [=](ImportDialog& d) {
            d.m_blurRadiusField->SetValue(FormatCFixed(radius));
            // Each click on the bloom check moves the blur mode on, so it is clicked until the
            // wanted mode is set.
            while (d.m_blurMode != mode)
                Click(d.m_bloomCheck);
        };
    };
    auto tone = [](int op, const char* p3) {
        return [=](ImportDialog& d) {
            Choose(d.m_toneChoice, op);
            d.m_p1Field->SetValue("1.5");
            d.m_p2Field->SetValue("0.5");
            d.m_p3Field->SetValue(p3);
        };
    };
    // Steps record whole numbers: a radius of 5.75 gives "-B 5 1", 30.5 gives "-B 30 2", and tone
    // parameters of 1.5 and 0.5 give "1 0". Only tone operator 4 on the background moves the
    // background gamma, to the p3 value of 1.8. The tone button on the environment page blurs, as
    // "hot spots" shows.
    const OperationCase cases[] = {
        {"scale background", 2, fields("128", "64"), &ImportDialog::m_scaleButton, 4, "-S 128 64", 2.2},
        {"scale reflection", 4, fields("64", "32"), &ImportDialog::m_scaleButton, 4, "-S 64 32", 2.2},
        {"reproject environment", 3, [](ImportDialog& d) { Choose(d.m_projectToChoice, 1); },
         &ImportDialog::m_reprojectButton, 3, "-P 0 1", 2.2},
        {"blur mode 0", 3, blur(5.0, 0), &ImportDialog::m_blurButton, 0, "-B 5 0", 2.2},
        {"blur mode 1", 2, blur(5.75, 1), &ImportDialog::m_blurButton, 0, "-B 5 1", 2.2},
        {"blur mode 2", 4, blur(3.0, 2), &ImportDialog::m_blurButton, 0, "-B 3 2", 2.2},
        {"tone icon", 1, tone(1, "1.8"), &ImportDialog::m_toneButton, 1, "-T 1 1 0", 2.2},
        {"tone background", 2, tone(4, "1.8"), &ImportDialog::m_toneButton, 1, "-T 4 1 0", 1.8},
        {"tone reflection", 4, tone(0, "1.8"), &ImportDialog::m_toneButton, 1, "-T 0 1 0", 2.2},
        {"hot spots", 3, blur(30.5, 2), &ImportDialog::m_toneButton, 1, "-B 30 2", 2.2},
    };
    for (const OperationCase& c : cases)
    {
        Open();
        SelectPage(c.page);
        c.prepare(*dialog);
        ApplyButton* button = dialog->*c.button;
        // The raw pointer lets the test tell "same image object" apart from "replaced by a new
        // one".
        FIBITMAP* page = dialog->m_pageImages[c.page].get();
        FreeImagePtr before(FreeImage_Clone(page));
        const int width = dialog->PageRecord(c.page).width;

        Press(button, true);
        EXPECT_EQ(dialog->m_pageImages[c.page].get(), page) << c.what;
        EXPECT_TRUE(SameImage(page, before.get())) << c.what;
        EXPECT_EQ(dialog->PageRecord(c.page).width, width) << c.what;
        EXPECT_EQ(dialog->PageRecord(c.page).stepCount, 0) << c.what;
        EXPECT_TRUE(History(c.page).steps.empty()) << c.what;
        EXPECT_DOUBLE_EQ(dialog->m_backgroundGamma, 2.2) << c.what;
        EXPECT_TRUE(dialog->m_restoreButtons[c.restore]->IsShown()) << c.what;
        EXPECT_EQ(dialog->m_previewPending, 1) << c.what;
        // Leaving the page drops the preview: nothing stays pending and the restore button hides.
        SelectPage(0);
        EXPECT_EQ(dialog->m_previewPending, 0) << c.what;
        EXPECT_FALSE(dialog->m_restoreButtons[c.restore]->IsShown()) << c.what;
        SelectPage(c.page);
        c.prepare(*dialog);  // the page switch filled the size fields again

        // A plain press swaps in a new image and appends the step.
        Press(button, false);
        EXPECT_NE(dialog->m_pageImages[c.page].get(), page) << c.what;
        EXPECT_EQ(dialog->PageRecord(c.page).stepCount, 1) << c.what;
        ASSERT_EQ(History(c.page).steps.size(), 1u) << c.what;
        EXPECT_EQ(History(c.page).steps[0], c.step) << c.what;
        EXPECT_DOUBLE_EQ(dialog->m_backgroundGamma, c.gammaAfter) << c.what;
    }
}

// Every page operation that may last runs away from the window's thread, whose progress window is asked how to go
// on while it works; Cancel there leaves every page, its record and its steps as they were, and tells nothing.
TEST_F(ImportOperations, CancelLeavesThePagesAsTheyWere)
{
    struct CancelCase
    {
        const char* what;
        int page;
        std::function<void(ImportDialog&)> prepare;
        ApplyButton* ImportDialog::*button;
    };
    const auto none = [](ImportDialog&) {};
    // Reprojecting from page 0 reaches every page. A radius of 99999999 is the widest blur the
    // field accepts.
    const CancelCase cases[] = {
        {"scale", 2, [](ImportDialog& d) { d.m_widthField->SetValue("128"), d.m_heightField->SetValue("64"); },
         &ImportDialog::m_scaleButton},
        {"reproject a page", 3, [](ImportDialog& d) { Choose(d.m_projectToChoice, 1); }, &ImportDialog::m_reprojectButton},
        {"reproject every page", 0, [](ImportDialog& d) { Choose(d.m_projectToChoice, 1); },
         &ImportDialog::m_reprojectButton},
        {"widest blur", 3, [](ImportDialog& d) { d.m_blurRadiusField->SetValue("99999999"); }, &ImportDialog::m_blurButton},
        {"adaptive blur", 4,
         [](ImportDialog& d) {
             d.m_blurRadiusField->SetValue("40");
             while (d.m_blurMode != 2)
                 Click(d.m_bloomCheck);
         },
         &ImportDialog::m_blurButton},
        {"tone", 2, [](ImportDialog& d) { Choose(d.m_toneChoice, 4), d.m_p3Field->SetValue("1.8"); }, &ImportDialog::m_toneButton},
        {"hot spots", 3, none, &ImportDialog::m_toneButton},
        {"generate", 4, none, &ImportDialog::m_generateButton},
    };
    for (const CancelCase& c : cases)
    {
        Open();
        messages.clear();
        int asked = 0;
        wxString doing;
        std::thread::id askedOn;
        // The progress window is replaced by one that counts its questions and notes their thread.
        // Its callback returns false, which is the Cancel described above the test.
        dialog->m_pageProgress = [&](const wxString& text) {
            doing = text;
            return TaskProgress([&](int, int) {
                ++asked;
                askedOn = std::this_thread::get_id();
                return false;
            });
        };
        SelectPage(c.page);
        c.prepare(*dialog);
        // All pages are snapshotted by pointer, pixel copy and record, because a reprojection from
        // the source touches every page, not only the current one.
        FIBITMAP* pages[kImportPageCount];
        std::vector<FreeImagePtr> before;
        std::vector<ImportPage> records;
        for (int page = 0; page < kImportPageCount; ++page)
        {
            pages[page] = dialog->m_pageImages[page].get();
            before.emplace_back(FreeImage_Clone(pages[page]));
            records.push_back(dialog->PageRecord(page));
        }

        Press(dialog->*c.button, false);
        EXPECT_GE(asked, 1) << c.what;
        // The question must be asked on the test's thread, even though the work runs elsewhere.
        EXPECT_EQ(askedOn, std::this_thread::get_id()) << c.what;
        EXPECT_FALSE(doing.empty()) << c.what;
        for (int page = 0; page < kImportPageCount; ++page)
        {
            EXPECT_EQ(dialog->m_pageImages[page].get(), pages[page]) << c.what << ", page " << page;
            EXPECT_TRUE(SameImage(pages[page], before[page].get())) << c.what << ", page " << page;
            EXPECT_EQ(dialog->PageRecord(page).width, records[page].width) << c.what;
            EXPECT_EQ(dialog->PageRecord(page).stepCount, records[page].stepCount) << c.what;
        }
        // Page 0 has no history, so the check starts at 1.
        for (int page = 1; page < kImportPageCount; ++page)
            EXPECT_TRUE(History(page).steps.empty()) << c.what << ", page " << page;
        EXPECT_DOUBLE_EQ(dialog->m_backgroundGamma, 2.2) << c.what;
        EXPECT_TRUE(messages.empty()) << c.what << ": " << (messages.empty() ? wxString() : messages[0]);
    }
}

// Operations that produce no image, or that read no number from a field, leave the page object and
// its step count unchanged, and the background gamma stays at 2.2.
TEST_F(ImportOperations, AnOperationWithoutAResultChangesNothing)
{
    SelectPage(4);
    // A size no memory holds: the rescale comes back empty.
    FIBITMAP* page = dialog->m_pageImages[4].get();
    // A size of 2000000000 x 2000000000 cannot be allocated, so the rescale returns nothing.
    dialog->m_widthField->SetValue("2000000000");
    dialog->m_heightField->SetValue("2000000000");
    Press(dialog->m_scaleButton, false);
    EXPECT_EQ(dialog->m_pageImages[4].get(), page);
    EXPECT_EQ(dialog->m_reflectionPage.stepCount, 0);
    // A page the float operations cannot read.
    dialog->m_pageImages[4] = FreeImagePtr(FreeImage_AllocateT(FIT_COMPLEX, 8, 4));
    page = dialog->m_pageImages[4].get();
    dialog->m_blurRadiusField->SetValue("3");
    for (ApplyButton* button : {dialog->m_toneButton, dialog->m_blurButton})
    {
        Press(button, false);
        EXPECT_EQ(dialog->m_pageImages[4].get(), page);
        EXPECT_EQ(dialog->m_reflectionPage.stepCount, 0);
    }
    // Fields without a number change nothing either.
    SelectPage(2);
    FIBITMAP* background = dialog->m_pageImages[2].get();
    // "abc" and "-5" give no usable width. Width "10" is valid, but p3 "x" then stops the tone
    // operation.
    dialog->m_widthField->SetValue("abc");
    Press(dialog->m_scaleButton, false);
    dialog->m_widthField->SetValue("-5");
    Press(dialog->m_scaleButton, false);
    dialog->m_widthField->SetValue("10");
    dialog->m_p3Field->SetValue("x");
    Press(dialog->m_toneButton, false);
    EXPECT_EQ(dialog->m_pageImages[2].get(), background);
    EXPECT_EQ(dialog->m_backgroundPage.stepCount, 0);
    EXPECT_DOUBLE_EQ(dialog->m_backgroundGamma, 2.2);
}

// The dialog opens on page 0, so the reprojection applies to the source and replaces every output
// page without recording steps. The current page stays 0. When the from and to layouts are both 4,
// nothing changes.
TEST_F(ImportOperations, ReprojectingTheSourceChangesEveryOutputAndNoHistory)
{
    FIBITMAP* before[5];
    for (int page = 1; page < 5; ++page)
        before[page] = dialog->m_pageImages[page].get();
    Choose(dialog->m_projectToChoice, 4);
    Press(dialog->m_reprojectButton, false);
    for (int page = 1; page < 5; ++page)
    {
        EXPECT_NE(dialog->m_pageImages[page].get(), before[page]) << page;
        EXPECT_EQ(dialog->PageRecord(page).stepCount, 0) << page;
    }
    EXPECT_EQ(dialog->m_currentPage, 0);
    // The same layout on both sides does nothing.
    Choose(dialog->m_projectFromChoice, 4);
    FIBITMAP* icon = dialog->m_pageImages[1].get();
    Press(dialog->m_reprojectButton, false);
    EXPECT_EQ(dialog->m_pageImages[1].get(), icon);
}

// On a page other than the icon, a preset only fills the fields and falls back to entry 0: 1/16 of
// 256 x 128 is 16 x 8. On the icon page, 1/4 of the background's 256 sets the crop size to 64
// without cutting again. On a 10 x 5 background, 10/16 and 5/16 fall below one and show as 1.
TEST_F(ImportOperations, PresetsFillTheFieldsOrSetTheIconsCropSize)
{
    SelectPage(2);
    Choose(dialog->m_sizePresetChoice, 5);  // "1/16" of 256 x 128
    EXPECT_EQ(dialog->m_widthField->GetValue(), "16");
    EXPECT_EQ(dialog->m_heightField->GetValue(), "8");
    EXPECT_EQ(dialog->m_sizePresetChoice->m_selection, 0);
    EXPECT_EQ(dialog->m_backgroundPage.width, 256) << "only the fields";

    SelectPage(1);
    FIBITMAP* icon = dialog->m_pageImages[1].get();
    Choose(dialog->m_sizePresetChoice, 3);  // "1/4" of the background's width
    EXPECT_EQ(dialog->m_iconCropSize, 64);
    EXPECT_EQ(dialog->m_iconPage.width, 64);
    EXPECT_EQ(dialog->m_pagePreview->m_cropSize, 64);
    EXPECT_EQ(dialog->m_widthField->GetValue(), "64");
    EXPECT_EQ(dialog->m_pageImages[1].get(), icon) << "cut again only by the next click";

    // A small background: a fraction is still a pixel.
    dialog->m_pageImages[2] = makeset::Panorama(10, 5);
    SelectPage(2);
    Choose(dialog->m_sizePresetChoice, 5);
    EXPECT_EQ(dialog->m_widthField->GetValue(), "1");
    EXPECT_EQ(dialog->m_heightField->GetValue(), "1");
}

TEST_F(ImportOperations, FieldsHoldWhatTheyShowBeforeAnyIsTyped)
{
    // Stored values that the fields shorten: the next commands use the numbers shown.
    AppSettings.kinds[IMAGE_KIND_ENVIRONMENT].Blur = 12.345678;
    AppSettings.Igamma = 2.2346;
    Open();
    // A stored radius of 12.345678 shows as 12.34. The dialog, the slider and the next blur all
    // use 12.34, and the step records 12.
    EXPECT_EQ(dialog->m_blurRadiusField->GetValue(), "12.34");
    EXPECT_DOUBLE_EQ(dialog->m_blurRadius, 12.34);
    EXPECT_DOUBLE_EQ(dialog->m_blurSlider->m_value, 12.34);
    // A stored gamma of 2.2346 shows and is used as 2.235.
    EXPECT_EQ(dialog->m_setGammaField->GetValue(), "2.235");
    EXPECT_DOUBLE_EQ(dialog->m_setGamma, 2.235);

    SelectPage(3);
    FreeImagePtr before(FreeImage_Clone(dialog->m_pageImages[3].get()));
    // The expected result is computed on a copy with exactly the radius shown, so any drift from
    // the stored value would fail the comparison.
    FreeImagePtr expected = dialog->BlurPanorama(before.get(), 12.34);
    Press(dialog->m_blurButton, false);
    EXPECT_TRUE(SameImage(dialog->m_pageImages[3].get(), expected.get())) << "blurred with the radius shown";
    EXPECT_FALSE(SameImage(dialog->m_pageImages[3].get(), before.get()));
    ASSERT_EQ(History(3).steps.size(), 1u);
    EXPECT_EQ(History(3).steps[0], "-B 12 0");
}

TEST_F(ImportOperations, ABlurPastThePageWidthIsTheWidthsAndItsStepSaysSo)
{
    // The eight characters the field takes: without the limit an hour's work on the window's thread.
    SelectPage(3);
    // The environment page's width is both the cap on the radius and the number written into the
    // step.
    const int width = static_cast<int>(FreeImage_GetWidth(dialog->m_pageImages[3].get()));
    FreeImagePtr before(FreeImage_Clone(dialog->m_pageImages[3].get()));
    FreeImagePtr expected = dialog->BlurPanorama(before.get(), width);
    dialog->m_blurRadiusField->SetValue("99999999");
    Press(dialog->m_blurButton, false);
    EXPECT_TRUE(SameImage(dialog->m_pageImages[3].get(), expected.get()));
    ASSERT_EQ(History(3).steps.size(), 1u);
    EXPECT_EQ(History(3).steps[0], "-B " + std::to_string(width) + " 0");
    // Only the applied radius is capped. The field keeps the typed value for pages that may be
    // wider.
    EXPECT_EQ(dialog->m_blurRadiusField->GetValue(), "99999999") << "the next page may be wider";
}

TEST_F(ImportOperations, ASizePastWhatTheProgramReadsIsRefusedWithWhy)
{
    SelectPage(4);
    FIBITMAP* page = dialog->m_pageImages[4].get();
    messages.clear();
    // A width of 16385 with a height of 16384 must be refused with a message naming both numbers,
    // and the page and its steps must stay untouched.
    dialog->m_widthField->SetValue("16385");
    dialog->m_heightField->SetValue("16384");
    Press(dialog->m_scaleButton, false);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].Contains("16385 x 16384")) << messages[0];
    EXPECT_EQ(dialog->m_pageImages[4].get(), page);
    EXPECT_EQ(dialog->m_reflectionPage.stepCount, 0);
}

TEST_F(ImportOperations, TheSliderWritesSixCharactersWhichTheFieldThenKeeps)
{
    SelectPage(3);
    dialog->m_blurSlider->m_value = 30.56789;
    // The slider's value 30.56789 is written as six characters, "30.567", and that becomes the
    // radius.
    Click(dialog->m_blurSlider);
    EXPECT_EQ(dialog->m_blurRadiusField->GetValue(), "30.567");
    EXPECT_DOUBLE_EQ(dialog->m_blurRadius, 30.567);
    // The field takes the leading number of "12.5x" and moves the slider to it. Text with no
    // number, such as "none", keeps the previous radius.
    dialog->m_blurRadiusField->SetValue("12.5x");
    EXPECT_DOUBLE_EQ(dialog->m_blurRadius, 12.5);
    EXPECT_DOUBLE_EQ(dialog->m_blurSlider->m_value, 12.5);
    dialog->m_blurRadiusField->SetValue("none");
    EXPECT_DOUBLE_EQ(dialog->m_blurRadius, 12.5);
}

// A click on the preview cuts a square icon from the source around the preview's centre, with the
// width field as its side. Zero, negative or non-numeric sides and centres beyond the source do
// nothing. Reset cuts again at the stored side.
TEST_F(ImportOperations, AClickOnThePreviewCutsTheIcon)
{
    SelectPage(1);
    // The preview's size is known only after layout, so the events are pumped until it has a
    // width.
    ASSERT_TRUE(PumpUntil([&] { return dialog->m_pagePreview->m_panelWidth > 0; }));
    ASSERT_EQ(dialog->m_pagePreview->m_panelWidth, 256);
    dialog->m_pagePreview->m_centreX = 64;
    dialog->m_pagePreview->m_centreY = 32;
    dialog->m_widthField->SetValue("32");
    Click(dialog->m_pagePreview);
    // The icon is a 32-pixel square centred at (64, 32) in the source.
    FreeImagePtr expected = CropSquarePatch(dialog->m_pageImages[0].get(), 64, 32, 32);
    EXPECT_TRUE(SameImage(dialog->m_pageImages[1].get(), expected.get()));
    EXPECT_EQ(dialog->m_iconCropSize, 32);
    EXPECT_EQ(dialog->m_iconPage.width, 32);
    EXPECT_EQ(dialog->m_iconPage.stepCount, 0);

    FIBITMAP* icon = dialog->m_pageImages[1].get();
    for (const char* width : {"0", "-5", "abc"})
    {
        dialog->m_widthField->SetValue(width);
        Click(dialog->m_pagePreview);
        EXPECT_EQ(dialog->m_pageImages[1].get(), icon) << width;
        EXPECT_EQ(dialog->m_iconCropSize, 32) << width;
        EXPECT_EQ(dialog->m_iconPage.width, 32) << width;
    }
    // Beyond the source: nothing.
    dialog->m_widthField->SetValue("16");
    // X = 256 lies beyond the source's 256 columns, which run from 0 to 255.
    dialog->m_pagePreview->m_centreX = 256;
    Click(dialog->m_pagePreview);
    EXPECT_EQ(dialog->m_pageImages[1].get(), icon);

    // Reset cuts again at the stored size, whatever the field says.
    dialog->m_pagePreview->m_centreX = 64;
    dialog->m_widthField->SetValue("100");
    Click(dialog->m_resetButton);
    EXPECT_NE(dialog->m_pageImages[1].get(), icon);
    EXPECT_TRUE(SameImage(dialog->m_pageImages[1].get(), expected.get()));
    EXPECT_EQ(dialog->m_iconPage.width, 32);
}

// After two scales to 100 x 50, Generate rebuilds the environment page from the source,
// box-filtered to the page's size, and collapses the history to a single "-S 100 50". Reset on the
// reflection page restores the full 256-wide source with no steps.
TEST_F(ImportOperations, ResetGivesTheFullSourceAndGenerateTheSourceAtThePagesSize)
{
    SelectPage(3);
    dialog->m_widthField->SetValue("100");
    dialog->m_heightField->SetValue("50");
    Press(dialog->m_scaleButton, false);
    Press(dialog->m_scaleButton, false);
    ASSERT_EQ(dialog->m_environmentPage.stepCount, 2);
    Click(dialog->m_generateButton);
    FreeImagePtr expected(FreeImage_Rescale(dialog->m_pageImages[0].get(), 100, 50, FILTER_BOX));
    EXPECT_TRUE(SameImage(dialog->m_pageImages[3].get(), expected.get())) << "unblurred source at the page's size";
    EXPECT_EQ(dialog->m_environmentSteps.steps, std::vector<wxString>{"-S 100 50"});
    EXPECT_EQ(dialog->m_environmentPage.stepCount, 1);

    SelectPage(4);
    Press(dialog->m_scaleButton, false);
    Click(dialog->m_resetButton);
    EXPECT_TRUE(SameImage(dialog->m_pageImages[4].get(), dialog->m_pageImages[0].get()));
    EXPECT_EQ(dialog->m_reflectionPage.width, 256);
    EXPECT_EQ(dialog->m_reflectionPage.stepCount, 0);
    EXPECT_TRUE(dialog->m_reflectionSteps.steps.empty());
    EXPECT_EQ(dialog->m_widthField->GetValue(), "256");
}

// Each page keeps its own format index. The HDR drop-down on the reflection page leaves the
// environment page at 0. The name field renames the current output page, but not the source, which
// keeps its path.
TEST_F(ImportOperations, FormatsFollowTheirDropDownsAndNamesTheirField)
{
    SelectPage(2);
    Choose(dialog->m_backgroundFormatChoice, 1);
    EXPECT_EQ(dialog->m_backgroundPage.formatIndex, 1);
    SelectPage(4);
    Choose(dialog->m_hdrFormatChoice, 2);
    EXPECT_EQ(dialog->m_reflectionPage.formatIndex, 2);
    EXPECT_EQ(dialog->m_environmentPage.formatIndex, 0);
    dialog->m_pageNameField->SetValue("shiny");
    EXPECT_EQ(dialog->m_reflectionPage.baseName, "shiny");
    SelectPage(0);
    dialog->m_pageNameField->SetValue("elsewhere");
    EXPECT_EQ(dialog->m_sourcePage.baseName, files.path) << "the source keeps its path";
    // The gamma field takes a leading number such as "1.5abc". Text with no number keeps 1.5.
    dialog->m_setGammaField->SetValue("1.5abc");
    EXPECT_DOUBLE_EQ(dialog->m_setGamma, 1.5);
    dialog->m_setGammaField->SetValue("abc");
    EXPECT_DOUBLE_EQ(dialog->m_setGamma, 1.5);
}

TEST_F(ImportOperations, TheTransferRecolorsTheSourceOnly)
{
    SelectPage(2);
    // A set gamma of 0 before the transfer comes out as 1.0 afterwards.
    dialog->m_setGamma = 0.0;
    FreeImagePtr source(FreeImage_Clone(dialog->m_pageImages[0].get()));
    FIBITMAP* background = dialog->m_pageImages[2].get();
    Click(dialog->m_transferButton);
    EXPECT_DOUBLE_EQ(dialog->m_setGamma, 1.0);
    EXPECT_FALSE(SameImage(dialog->m_pageImages[0].get(), source.get()));
    EXPECT_EQ(dialog->m_pageImages[2].get(), background);
    EXPECT_EQ(dialog->m_backgroundPage.stepCount, 0);
}

// Each spoilt setting must make Make Set refuse with exactly one message, leave the collection
// byte for byte, keep the dialog open and keep every page. Once everything is mended, the set is
// made, the dialog hides and it releases its pages.
TEST_F(ImportOperations, RefusalsSayOnceAndKeepEveryPageThenAValidSetIsMade)
{
    struct Case
    {
        const char* what;
        std::function<void(ImportDialog&)> spoil;
        std::function<void(ImportDialog&)> mend;
    };
    const Case cases[] = {
        {"set name", [](ImportDialog& d) { d.m_setNameField->SetValue("a/b"); },
         [](ImportDialog& d) { d.m_setNameField->SetValue("my set"); }},
        {"page name",
         [this](ImportDialog& d) {
             SelectPage(3);
             d.m_pageNameField->SetValue("..");
         },
         [](ImportDialog& d) { d.m_pageNameField->SetValue("env"); }},
        {"no collection", [](ImportDialog&) { CollectionFolders.clear(); },
         [this](ImportDialog&) { CollectionFolders = {collection}; }},
        {"collection index", [](ImportDialog&) { CollectionIndex = 4; }, [](ImportDialog&) { CollectionIndex = 0; }},
        {"empty collection entry", [](ImportDialog&) { CollectionFolders = {wxString()}; },
         [this](ImportDialog&) { CollectionFolders = {collection}; }},
        {"third file",
         [](ImportDialog& d) {
             // The counter sits behind a shared pointer so that every copy of the function shares
             // one count. The third staged file fails.
             auto seen = std::make_shared<int>(0);
             d.m_stageNewSetFile = [seen](const wxString&) { return ++*seen != 3; };
         },
         [](ImportDialog& d) { d.m_stageNewSetFile = nullptr; }},
        {"description",
         [](ImportDialog& d) { d.m_stageNewSetFile = [](const wxString& path) { return !path.EndsWith(".vxl"); }; },
         [](ImportDialog& d) { d.m_stageNewSetFile = nullptr; }},
    };
    for (const Case& c : cases)
    {
        messages.clear();
        const auto before = Disk();
        c.spoil(*dialog);
        Click(dialog->m_makeSetButton);
        EXPECT_EQ(messages.size(), 1u) << c.what;
        EXPECT_EQ(Disk(), before) << c.what;
        EXPECT_EQ(dialog->m_newSetMade, 0) << c.what;
        EXPECT_TRUE(dialog->IsShown()) << c.what;
        for (int page = 0; page < kImportPageCount; ++page)
            EXPECT_TRUE(dialog->m_pageImages[page]) << c.what << " page " << page;
        c.mend(*dialog);
    }
    // The mends add up: the set name "my set", the environment page name "env" and the restored
    // collection all go into this final set.
    messages.clear();
    Click(dialog->m_makeSetButton);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(dialog->m_newSetMade, 1);
    EXPECT_FALSE(dialog->IsShown());
    for (int page = 0; page < kImportPageCount; ++page)
        EXPECT_FALSE(dialog->m_pageImages[page]) << page;
    const wxString folder = collection + "/my set";
    EXPECT_EQ(dialog->m_newSetFolder, folder);
    EXPECT_EQ(dialog->m_newSetPath, folder + "/my set.vxl");
    // After a successful make, LastImagePath is the reflection page's file, named from the
    // panorama as "my_pano_ü_Ref.hdr".
    EXPECT_EQ(LastImagePath, folder + wxString::FromUTF8("/my_pano_ü_Ref.hdr"));
    EXPECT_TRUE(wxFileName::FileExists(folder + "/env.hdr"));
}

// A user without a collection cannot reach the settings from this modal dialog: OK asks for a collection at once
// and makes the set with everything set up so far, and the next start knows the collection.
TEST_F(ImportOperations, WithoutACollectionOKAsksForOneAndGoesOn)
{
    TempFolder program;
    ::setenv("TESSARO_PROGRAM_DIR", program.Path().utf8_str(), 1);
    const wxString savedCurrent = CurrentCollectionFolder;
    const wxString chosen = files.temp.Path() + "/HDRI Library/Outdoor collections 2026";
    ASSERT_TRUE(wxFileName::Mkdir(chosen, 0777, wxPATH_MKDIR_FULL));
    const wxString name = "Alpine meadow at sunrise, late summer (bracketed 9 EV)";

    struct Case
    {
        const char* what;
        std::vector<wxString> folders;
        int index;
        std::vector<wxString> after;
    };
    // No collection is appended to; an empty entry at the index is replaced by the chosen folder;
    // an index past the list appends the chosen folder and points the index at it.
    const Case cases[] = {
        {"none", {}, 0, {chosen}},
        {"an empty entry", {"/elsewhere", wxString()}, 1, {"/elsewhere", chosen}},
        {"an index past the list", {"/elsewhere"}, 3, {"/elsewhere", chosen}},
    };
    for (const Case& c : cases)
    {
        Open();
        CollectionFolders = c.folders;
        CollectionIndex = c.index;
        CurrentCollectionFolder = c.folders.empty() ? wxString() : c.folders.front();
        collectionAsked.clear();
        messages.clear();
        dialog->m_setNameField->SetValue(name);
        SelectPage(3);
        dialog->m_pageNameField->SetValue("env typed");

        // The first OK has its question cancelled: one message, no set, the collection list
        // unchanged and the typed name kept.
        collectionAnswer.reset();
        Click(dialog->m_makeSetButton);
        EXPECT_EQ(collectionAsked.size(), 1u) << c.what;
        EXPECT_EQ(messages.size(), 1u) << c.what << ": a cancel says that no set was made";
        EXPECT_EQ(dialog->m_newSetMade, 0) << c.what;
        EXPECT_EQ(CollectionFolders, c.folders) << c.what;
        EXPECT_EQ(dialog->m_setNameField->GetValue(), name) << c.what;

        collectionAnswer = chosen;
        messages.clear();
        Click(dialog->m_makeSetButton);
        EXPECT_TRUE(messages.empty()) << c.what << (messages.empty() ? wxString() : messages[0]);
        EXPECT_EQ(dialog->m_newSetMade, 1) << c.what;
        EXPECT_EQ(dialog->m_newSetPath, chosen + "/" + name + "/" + name + ".vxl") << c.what;
        EXPECT_TRUE(wxFileName::FileExists(chosen + "/" + name + "/env typed.hdr")) << c.what;
        EXPECT_EQ(CollectionFolders, c.after) << c.what;
        EXPECT_EQ(CollectionFolders[CollectionIndex], chosen) << c.what;
        if (c.folders.empty())
        {
            EXPECT_EQ(CurrentCollectionFolder, chosen);
        }
        const std::string settings = ReadFileBytes(program.File("tS.ini"));
        EXPECT_NE(settings.find(std::string("VexaDir = ") + chosen.utf8_str().data() + "\r\n"), std::string::npos)
            << c.what;
        // The made set is removed so that the next case can make the same name again without being
        // asked whether to replace it.
        wxFileName::Rmdir(chosen + "/" + name, wxPATH_RMDIR_RECURSIVE);
    }
    ::unsetenv("TESSARO_PROGRAM_DIR");
    CurrentCollectionFolder = savedCurrent;
}

TEST_F(ImportOperations, ASetOfTheSameNameIsReplacedOnlyAfterYes)
{
    // An old set whose file holds lines of its own and names files the new set does not write, and one it does.
    const wxString folder = collection + "/my set";
    wxMkdir(folder);
    // The old description has lines of its own and names two files the new set does not write. The
    // file at sharedName is one the new set does write.
    const std::string oldSet = "[Header]\r\nName = \"my set\"\r\nAuthor = \"me\"\r\n[Background]\r\n"
                               "BGfile = \"old bg.jpg\"\r\n[Plate]\r\nPLATEfile = \"DSC_0001.jpg\"\r\n";
    ASSERT_TRUE(WriteFileSafely(folder + "/my set.vxl", oldSet));
    ASSERT_TRUE(WriteFileSafely(folder + "/old bg.jpg", std::string_view("old background")));
    ASSERT_TRUE(WriteFileSafely(folder + "/DSC_0001.jpg", std::string_view("plate photo")));
    const wxString sharedName = folder + wxString::FromUTF8("/my_pano_ü_Env.hdr");
    ASSERT_TRUE(WriteFileSafely(sharedName, std::string_view("old environment")));
    const auto before = Disk();

    std::vector<wxString> questions;
    bool answer = false;
    const auto ask = [&](const wxString& question) {
        questions.push_back(question);
        return answer;
    };
    // Answering the replace question goes through `answer`. With false (No), the disk must stay
    // byte for byte.
    dialog->m_askReplace = ask;
    dialog->m_setNameField->SetValue("my set");
    Click(dialog->m_makeSetButton);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "A set named \"my set\" exists in this collection. Replace it?");
    EXPECT_EQ(Disk(), before) << "No keeps every file byte for byte";
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(dialog->m_newSetMade, 0);
    EXPECT_TRUE(dialog->IsShown());
    for (int page = 0; page < kImportPageCount; ++page)
        EXPECT_TRUE(dialog->m_pageImages[page]) << page;

    // Another name asks nothing and makes the set; back to the old name, Yes replaces it.
    dialog->m_setNameField->SetValue("my set 2");
    answer = true;
    Click(dialog->m_makeSetButton);
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_EQ(dialog->m_newSetMade, 1);
    EXPECT_TRUE(wxFileName::FileExists(collection + "/my set 2/my set 2.vxl"));

    // A successful make hides the dialog and releases its pages, so a fresh dialog is needed to
    // try the old name again.
    Open();
    dialog->m_askReplace = ask;
    dialog->m_setNameField->SetValue("my set");
    Click(dialog->m_makeSetButton);
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_EQ(dialog->m_newSetMade, 1);
    const auto after = Disk();
    // With Yes, the description is replaced, the files only the old set named are gone, the shared
    // file is written anew, and no temporary file remains.
    EXPECT_NE(after.at(folder + "/my set.vxl"), oldSet);
    // What the replaced set named and the new one does not goes with it, once the new set is whole.
    EXPECT_EQ(after.count(folder + "/old bg.jpg"), 0u);
    EXPECT_EQ(after.count(folder + "/DSC_0001.jpg"), 0u);
    EXPECT_NE(after.at(sharedName), "old environment") << "written anew";
    EXPECT_TRUE(messages.empty());
    for (const auto& [name, bytes] : after)
        EXPECT_EQ(name.Find(".tessaro-"), wxNOT_FOUND) << name;
}

// The whole road: File > New Vexa from HDR, the background tone-mapped with gamma 1.8, OK, and the new set in the
// editor, which Save then writes.
class MakeSetEndToEnd : public mainwindow::StartedEditor
{
protected:
    PanoramaFolder files;
};

TEST_F(MakeSetEndToEnd, ANewSetIsMadeOpenedAndSaved)
{
    const wxString collection = files.temp.Path() + wxString::FromUTF8("/coll ü");
    wxMkdir(collection);
    Collection guard(collection);
    const ImageFileChooser savedChooser = g_imageFileChooser;
    g_imageFileChooser = [&](wxWindow*, const wxString&, const wxString&, const wxString&) { return files.path; };
    wxCommandEvent menu(wxEVT_MENU, ID_NEW_FROM_HDR);
    // The menu command opens the dialog modally. wxTEST_DIALOG answers it by running the lambda:
    // choose the background page, tone-map it with p3 1.8 and press OK.
    wxTEST_DIALOG(frame->ProcessWindowEvent(menu), ImportDialogAnswer([](ImportDialog& dialog) {
                      Click(dialog.m_pageButtons[2]);
                      dialog.m_p3Field->SetValue("1.8");
                      Press(dialog.m_toneButton, false);
                      Click(dialog.m_makeSetButton);
                      EXPECT_EQ(dialog.m_newSetMade, 1);
                  }));
    g_imageFileChooser = savedChooser;

    const wxString folder = collection + wxString::FromUTF8("/my_pano_ü");
    const wxString setPath = folder + wxString::FromUTF8("/my_pano_ü.vxl");
    EXPECT_EQ(frame->m_hasSetPath, 1);
    EXPECT_EQ(frame->m_setPath, setPath);
    EXPECT_EQ(frame->m_setFolder, folder);
    EXPECT_EQ(frame->m_header.name, wxString::FromUTF8("my_pano_ü"));
    // The set opened in the editor carries 1.8 as its environment and reflection gamma.
    EXPECT_FLOAT_EQ(frame->m_environment.gamma, 1.8f);
    EXPECT_FLOAT_EQ(frame->m_reflection.gamma, 1.8f);
    EXPECT_EQ(frame->m_background.present, 1);
    EXPECT_EQ(frame->m_environment.present, 1);
    EXPECT_EQ(frame->m_header.iconPresent, 1);

    // The file as Make Set wrote it is compared with what Save writes, which must differ and
    // contain "EVgamma".
    const std::string written = ReadFileBytes(setPath);
    wxCommandEvent save(wxEVT_MENU, ID_SAVE_SET);
    frame->ProcessWindowEvent(save);
    const std::string saved = ReadFileBytes(setPath);
    EXPECT_NE(saved, written) << "Save writes the new set's own file in the full form";
    EXPECT_NE(saved.find("EVgamma"), std::string::npos);
}

TEST_F(MakeSetEndToEnd, APanoramaThatCannotBeUsedIsToldInTheWindow)
{
    std::vector<wxString> told;
    frame->m_tellUser = [&](const wxString& message) { told.push_back(message); };
    const wxString damaged = files.folder + "/damaged.exr";
    // The file is eight fixed bytes followed by 200 bytes of 0x7f, which the test expects to be
    // reported as damaged.
    WriteFileBytes(damaged, std::string("\x76\x2f\x31\x01\x02\x00\x00\x00", 8) + std::string(200, '\x7f'));
    const wxString text = files.folder + "/notes.hdr";
    WriteFileBytes(text, "not a picture");
    struct Case
    {
        const char* what;
        wxString path;
        const char* reason;  // a part of the one message; empty: no message
        // A limit on decoded bytes. 1000 makes the panorama "too large", and the other cases use
        // 0.
        unsigned long long byteLimit;
    };
    const Case cases[] = {
        {"damaged", damaged, "damaged", 0},
        {"no image", text, "not an image of a known type", 0},
        {"missing", files.folder + "/missing.hdr", "missing", 0},
        {"too large", files.path, "of memory, more than", 1000},
        {"cancelled", wxString(), "", 0},
    };
    const ImageFileChooser savedChooser = g_imageFileChooser;
    for (const Case& c : cases)
        for (const bool fromMenu : {true, false})
        {
            told.clear();
            // The limit is set around the attempt only and put back to 0 right after, so it cannot
            // affect later cases.
            SetDecodedImageByteLimit(c.byteLimit);
            const wxString before = frame->m_setPath;
            if (fromMenu)
            {
                g_imageFileChooser = [&](wxWindow*, const wxString&, const wxString&, const wxString&) {
                    return c.path;
                };
                wxCommandEvent menu(wxEVT_MENU, ID_NEW_FROM_HDR);
                frame->ProcessWindowEvent(menu);
            }
            else if (!c.path.empty())
                frame->NewSetFromHdrFile(c.path);  // as the command line does
            SetDecodedImageByteLimit(0);
            // No failure may open a set: the editor keeps the path it had before.
            EXPECT_EQ(frame->m_setPath, before);
            if (!*c.reason)
            {
                EXPECT_TRUE(told.empty()) << c.what;
                continue;
            }
            ASSERT_EQ(told.size(), 1u) << c.what << (fromMenu ? " from the menu" : " from the command line");
            // The one message must quote the path and contain the case's reason, both from the
            // menu and from the command line.
            EXPECT_NE(told[0].Find("\"" + c.path + "\""), wxNOT_FOUND) << told[0];
            EXPECT_NE(told[0].Find(c.reason), wxNOT_FOUND) << told[0];
        }
    g_imageFileChooser = savedChooser;
}

}  // namespace
