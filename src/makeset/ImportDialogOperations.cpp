// The page operations of the set creation dialog: size, reprojection, blur, tone mapping and hot spots, the
// hue/saturation transfer, formats, the icon crop, reset and generate; and the writer's handlers.
#include <array>
#include <chrono>
#include <cmath>
#include <vector>

#include <unistd.h>

#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "controls/ApplyButton.h"
#include "controls/DelayedProgress.h"
#include "controls/MessageBox.h"
#include "controls/WaitButton.h"
#include "controls/DrawnControlRules.h"
#include "controls/MyPopup.h"
#include "controls/PausedWindows.h"
#include "controls/MySlider.h"
#include "controls/MyThumbFrame.h"
#include "controls/WholeText.h"
#include "document/SetFileCreation.h"
#include "imaging/FinitePixels.h"
#include "imaging/ImageFile.h"
#include "imaging/PanoramaBlur.h"
#include "imaging/Reprojection.h"
#include "imaging/ReprojectionResample.h"
#include "imaging/ToneOperators.h"
#include "makeset/AskImageFile.h"
#include "makeset/ImportDialog.h"
#include "makeset/ImportRules.h"
#include "makeset/NewSetWriterCore.h"
#include "makeset/PageOperationRules.h"
#include "makeset/PluginRules.h"
#include "platform/CNumbers.h"
#include "platform/ProcessRunner.h"
#include "platform/Saturate.h"
#include "platform/Paths.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"
#include "skin/DisplayBitmapWx.h"

namespace {

// Indices into m_restoreButtons. RunPageOperation and OnReproject show the row matching the
// operation whose button was alt-clicked.
enum RestoreRow
{
    RESTORE_BLUR = 0,
    RESTORE_TONE = 1,
    RESTORE_PLUGIN = 2,
    RESTORE_REPROJECT = 3,
    RESTORE_SCALE = 4,
};

// A null image gives the default-built PixelSize, so callers can pass the owner's get() of a page
// that has no picture. FreeImage's unsigned sizes are cast to int.
PixelSize SizeOf(FIBITMAP* image)
{
    if (!image)
        return PixelSize{};
    return PixelSize{static_cast<int>(FreeImage_GetWidth(image)), static_cast<int>(FreeImage_GetHeight(image))};
}

// The whole operator table, so that an index found by LastNameContainedIn is the operator number
// that ApplyToneOperator takes.
std::vector<wxString> ToneNames()
{
    return std::vector<wxString>(kToneOperatorNames, kToneOperatorNames + kToneOperatorCount);
}

// Only the first five layout names. A match's index is the layout number that ReprojectPanorama
// receives as from or to.
std::vector<wxString> ReprojectionNames()
{
    return std::vector<wxString>(kPanoramaLayoutNames, kPanoramaLayoutNames + 5);
}

// A field's leading number truncated to an int; none without a number.
std::optional<int> FieldInt(const wxTextCtrl* field)
{
    // No number in the text means no value, so callers leave their state alone instead of acting
    // on a zero.
    const std::optional<double> value = ReadFieldNumber(field->GetValue());
    if (!value)
        return std::nullopt;
    return SaturateToInt(*value);
}

}  // namespace

StepHistory& ImportDialog::HistoryOf(int page)
{
    // Each of the three output pages has its own history. Every other page number, the icon's
    // included, falls to m_iconSteps.
    switch (page)
    {
    case PAGE_BACKGROUND:
        return m_backgroundSteps;
    case PAGE_ENVIRONMENT:
        return m_environmentSteps;
    case PAGE_REFLECTION:
        return m_reflectionSteps;
    default:
        return m_iconSteps;
    }
}

void ImportDialog::ShowMessage(const wxString& message)
{
    // An injected callback takes the place of the message box when one is set, so that message
    // text can be caught without a modal window.
    if (m_showMessage)
        m_showMessage(message);
    else
        ShowMessageBox(this, message, "HDR to Vexa");
}

bool ImportDialog::AskReplace(const wxString& question)
{
    // The default answer is No, so a stray Enter keeps the old files. An injected m_askReplace
    // answers instead when it is set.
    if (m_askReplace)
        return m_askReplace(question);
    return ShowMessageBox(this, question, "HDR to Vexa", wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION) == wxYES;
}

void ImportDialog::ShowPreviewResult(FIBITMAP* result)
{
    // The icon is drawn into its own 128 x 128 bitmap and its page button is repainted. Other
    // pages go to their preview bitmap. Nothing is shown when the conversion fails.
    if (m_currentPage == PAGE_ICON)
    {
        if (FreeImageToBitmap(result, m_iconBitmap, 128, 128))
        {
            ShowIconPicture();
            m_pageButtons[PAGE_ICON]->Refresh();
        }
        return;
    }
    wxBitmap* preview = PreviewBitmapOf(m_currentPage);
    if (FreeImageToBitmap(result, *preview, 0, 0))
    {
        ShowOnPreview(*preview);
        m_pagePreview->Update();
    }
}

bool ImportDialog::RunPageWork(const wxString& doing, const std::function<void(ProgressSink*)>& work)
{
    // An injected m_pageProgress replaces the delayed progress window. Either one returns the
    // callable that reports progress and decides whether the work goes on.
    const TaskProgress window =
        m_pageProgress ? m_pageProgress(doing) : DelayedProgressWindow(this, "HDR to Vexa", doing);
    // The wait bar follows the work too, from this thread: the work's own thread touches no window.
    m_progress.Begin();
    const WorkEnd end = RunOffWindowThread(
        [&](WorkWatch& watch) {
            // The work's progress reaches the watch, and RunOffWindowThread relays it to the
            // second lambda below.
            WatchProgress progress(watch);
            work(&progress);
        },
        [&](int done, int total) {
            // Only reports with a known total move the wait bar. The window still gets every
            // report, and its answer is returned as the go-on result.
            if (total > 0)
                m_progress.Progress(done);
            return window(done, total);
        });
    m_progress.End();
    // The page is replaced only by the caller after a finished run, so the sentence about the page
    // being unchanged holds on every error.
    if (end.error)
        ShowMessage(doing + " failed: " + TextOfError(end.error) + ". The page is as it was before.");
    // False after a cancel or an error, and callers then keep their page as it was.
    return end.finished;
}

void ImportDialog::RunPageOperation(ApplyButton* button, int restoreIndex, const PageOperation& operation,
                                    const wxString& step, bool refreshPreviewFirst, const std::function<void()>& applied,
                                    const wxString& doing)
{
    const int page = m_currentPage;
    // Only the pages from the icon to the reflection have an image to work on. Any other current
    // page makes the click do nothing.
    if (page < PAGE_ICON || page > PAGE_REFLECTION)
        return;
    // Borrowed from the page's owner, which is not replaced until run has returned, so the pointer
    // stays valid for the whole operation.
    FIBITMAP* image = m_pageImages[page].get();
    // Away from the window's thread when it says what it is doing; Cancel leaves no result.
    auto run = [&]() -> FreeImagePtr {
        if (!image)
            return nullptr;
        // Without a text for the progress window, the operation runs on this thread with no
        // progress sink.
        if (doing.empty())
            return operation(image, nullptr);
        FreeImagePtr made;
        // made is written by the work's thread and read only after RunPageWork has returned, that
        // is, after the work has ended.
        if (!RunPageWork(doing, [&](ProgressSink* progress) { made = operation(image, progress); }))
            return nullptr;
        return made;
    };
    // Alt-click previews only: the page image, its history and its record stay untouched, and the
    // restore row becomes visible. A result that is missing or cancelled shows nothing.
    if (button->m_altDown)
    {
        m_restoreButtons[restoreIndex]->Show();
        m_previewPending = 1;
        FreeImagePtr result = run();
        if (result)
            ShowPreviewResult(result.get());
        return;
    }
    // The page stays until there is a result: an operation that makes none, or is cancelled, loses nothing.
    FreeImagePtr result = run();
    if (!result)
        return;
    // Ownership of the result moves into the page. Only now is the step recorded and the applied
    // callback run, so a preview never reaches them.
    m_pageImages[page] = std::move(result);
    AppendStep(PageRecord(page), HistoryOf(page), step);
    if (applied)
        applied();
    // Blur and hot-spot reduction ask for the preview to be redrawn before the page buttons are.
    if (refreshPreviewFirst)
        RefreshPreview();
    RefreshPages();
}

void ImportDialog::OnScale(wxCommandEvent&)
{
    const std::optional<int> width = FieldInt(m_widthField);
    const std::optional<int> height = FieldInt(m_heightField);
    // Empty, non-numeric, zero or negative sizes are ignored, for example a width of "abc" or -5.
    if (!width || !height || *width <= 0 || *height <= 0)
        return;
    // The icon is cut to a square rather than scaled, so this leaves the icon page out as well as
    // any page numbered below the background.
    if (m_currentPage < PAGE_BACKGROUND)
        return;
    const int w = *width, h = *height;
    // The work and the memory grow with the typed size: a page the program could not read back is not made.
    if (static_cast<long long>(w) * h > kMaxImagePixels)
    {
        ShowMessage(wxString::Format("A page of %d x %d pixels is larger than a picture the program reads (%lld "
                                     "pixels at most, 16384 x 16384): the page stays as it is.",
                                     w, h, kMaxImagePixels));
        return;
    }
    RunPageOperation(
        m_scaleButton, RESTORE_SCALE, [w, h](FIBITMAP* image, ProgressSink*) { return RescaleBox(image, w, h); },
        ScaleStepText(w, h), false, {}, "Scaling the page");
}

void ImportDialog::OnSizePresetChosen(wxCommandEvent&)
{
    // The chosen text is read first, because the selection is set back to the first entry below.
    const wxString text = m_sizePresetChoice->GetString(m_sizePresetChoice->m_selection);
    const int page = m_currentPage;
    PixelSize reference;
    // The icon has no size of its own to scale from, so presets on it are worked out from the
    // background page.
    if (page <= PAGE_ICON)
    {
        reference = SizeOf(m_pageImages[PAGE_BACKGROUND].get());
        m_sizePresetChoice->SetSelection(0);
    }
    else
        reference = SizeOf(m_pageImages[page].get());
    // The first popup entry is left out of the search, and match + 1 turns the index back into the
    // popup's numbering for PresetSize.
    const std::vector<wxString> presets(m_sizePresetNames.begin() + 1, m_sizePresetNames.end());
    const int match = LastNameContainedIn(text, presets);
    // When nothing matches on a page other than the icon, the popup keeps the chosen entry. Only a
    // used preset resets it.
    if (match < 0)
        return;
    const std::optional<PixelSize> size = PresetSize(match + 1, reference);
    if (!size)
        return;
    m_widthField->SetValue(FormatCInt(size->width));
    m_heightField->SetValue(FormatCInt(size->height));
    m_sizePresetChoice->SetSelection(0);
    // A preset on the icon page only changes the crop square, and its side is the preset's width.
    if (page == PAGE_ICON)
    {
        // Only the crop size: the icon is cut again by the next click, reset or generate.
        m_iconCropSize = size->width;
        m_iconPage.width = m_iconPage.height = size->width;
        m_pagePreview->m_cropSize = size->width;
        RefreshPages();
    }
}

void ImportDialog::OnReproject(wxCommandEvent&)
{
    const std::vector<wxString> names = ReprojectionNames();
    const int from = LastNameContainedIn(m_projectFromChoice->GetString(m_projectFromChoice->m_selection), names);
    const int to = LastNameContainedIn(m_projectToChoice->GetString(m_projectToChoice->m_selection), names);
    // An unknown layout name, or reprojecting a layout onto itself, does nothing.
    if (from < 0 || to < 0 || from == to)
        return;
    if (m_currentPage == PAGE_SOURCE)
    {
        // On the source page an alt-click makes no preview, because no one output page would be
        // the one to show.
        if (m_reprojectButton->m_altDown)
        {
            // Nothing to show for the source: the button only marks the row.
            m_restoreButtons[RESTORE_REPROJECT]->Show();
            m_previewPending = 1;
            return;
        }
        // Every page or none: Cancel leaves them all as they were.
        std::array<FreeImagePtr, kImportPageCount> results;
        const bool finished = RunPageWork("Reprojecting the pages", [&](ProgressSink* progress) {
            for (int page = PAGE_ICON; page <= PAGE_REFLECTION; ++page)
                if (m_pageImages[page])
                    results[page] = ReprojectPanorama(m_pageImages[page].get(), from, to, progress);
        });
        if (!finished)
            return;
        // No step is added to any history here, unlike the single-page reprojection below.
        for (int page = PAGE_ICON; page <= PAGE_REFLECTION; ++page)
            if (results[page])
                m_pageImages[page] = std::move(results[page]);
        RefreshOutputPages();
        return;
    }
    RunPageOperation(
        m_reprojectButton, RESTORE_REPROJECT,
        [from, to](FIBITMAP* image, ProgressSink* progress) { return ReprojectPanorama(image, from, to, progress); },
        ReprojectStepText(from, to), false, {}, "Reprojecting the page");
}

void ImportDialog::OnBlurRadiusText(wxCommandEvent& event)
{
    // Text that is not a number is left in the field but changes neither the radius nor the
    // slider.
    const std::optional<double> radius = ReadFieldNumber(event.GetString());
    if (!radius)
        return;
    m_blurRadius = *radius;
    if (m_blurSlider)
    {
        m_blurSlider->m_value = m_blurRadius;
        m_blurSlider->Refresh();
    }
}

void ImportDialog::OnSlider(wxCommandEvent&)
{
    m_blurRadius = m_blurSlider->m_value;
    // Six characters of "%f": the field's handler then keeps the shortened value.
    m_blurRadiusField->SetValue(FormatCFixed(m_blurRadius).Left(6));
}

void ImportDialog::OnBlur(wxCommandEvent&)
{
    const int mode = m_blurMode;
    // The step records the radius the blur takes, which is the page's width for any radius past it.
    const int page = m_currentPage;
    // A width of 0 goes with pages that have no image to blur, and RunPageOperation then returns
    // without acting.
    const int width = page >= PAGE_ICON && page <= PAGE_REFLECTION ? SizeOf(m_pageImages[page].get()).width : 0;
    const double radius = UsefulBlurRadius(m_blurRadius, width);
    RunPageOperation(
        m_blurButton, RESTORE_BLUR,
        [radius, mode](FIBITMAP* image, ProgressSink* progress) {
            // A positive mode selects the latitude blur and passes the mode on; zero or a negative
            // mode selects the raised-cosine blur.
            return mode > 0 ? BlurPanoramaLatitude(image, radius, mode, progress)
                            : BlurPanoramaRaisedCosine(image, radius, progress);
        },
        BlurStepText(radius, mode), true, {}, "Blurring the page");
}

void ImportDialog::OnToneMap(wxCommandEvent&)
{
    const int page = m_currentPage;
    // On the environment page the tone button reduces hot spots instead of tone mapping.
    if (page == PAGE_ENVIRONMENT)
    {
        ApplyAntiSpot();
        return;
    }
    if (page == PAGE_SOURCE)
        return;
    const std::optional<double> p1 = ReadFieldNumber(m_p1Field->GetValue());
    const std::optional<double> p2 = ReadFieldNumber(m_p2Field->GetValue());
    const std::optional<double> p3 = ReadFieldNumber(m_p3Field->GetValue());
    // All three parameters must parse. Otherwise nothing runs and the page's operator is left as
    // it was.
    if (!p1 || !p2 || !p3)
        return;
    ImportPage& record = PageRecord(page);
    record.toneOperator =
        LastNameContainedIn(m_toneChoice->GetString(m_toneChoice->m_selection), ToneNames(), record.toneOperator);
    const int op = record.toneOperator;
    const double a = *p1, b = *p2, gamma = *p3;
    RunPageOperation(
        m_toneButton, RESTORE_TONE,
        [op, a, b, gamma](FIBITMAP* image, ProgressSink*) { return ApplyToneOperator(image, op, a, b, gamma); },
        ToneStepText(op, a, b), false,
        [this, page, gamma] {
            if (page == PAGE_BACKGROUND)
                m_backgroundGamma = gamma;
        },
        "Tone mapping the page");
}

void ImportDialog::OnToneOperatorChosen(wxCommandEvent&)
{
    if (m_currentPage == PAGE_SOURCE)
        return;
    ImportPage& record = PageRecord(m_currentPage);
    // The same lookup as in OnToneMap, but it only stores the choice in the page's record and runs
    // nothing.
    record.toneOperator =
        LastNameContainedIn(m_toneChoice->GetString(m_toneChoice->m_selection), ToneNames(), record.toneOperator);
}

void ImportDialog::ApplyAntiSpot()
{
    if (m_currentPage != PAGE_ENVIRONMENT)
        return;
    // The tone button's alt state and the tone restore row apply to this filter. The preview is
    // redrawn before the page buttons.
    RunPageOperation(
        m_toneButton, RESTORE_TONE, [](FIBITMAP* image, ProgressSink*) { return AntiSpotFilter(image); },
        BlurStepText(m_blurRadius, m_blurMode), true, {}, "Reducing the hot spots");
}

void ImportDialog::OnFormatChosen(wxCommandEvent&)
{
    const int page = m_currentPage;
    MyPopup* choice = nullptr;
    std::vector<wxString> names;
    // Each page searches only the first names of its table: the first two LDR names for the icon,
    // four for the background, and three HDR names for the environment and reflection pages.
    if (page == PAGE_ICON)
    {
        choice = m_iconFormatChoice;
        names.assign(m_ldrFormatNames.begin(), m_ldrFormatNames.begin() + 2);
    }
    else if (page == PAGE_BACKGROUND)
    {
        choice = m_backgroundFormatChoice;
        names.assign(m_ldrFormatNames.begin(), m_ldrFormatNames.begin() + 4);
    }
    else if (page == PAGE_ENVIRONMENT || page == PAGE_REFLECTION)
    {
        choice = m_hdrFormatChoice;
        names.assign(m_hdrFormatNames.begin(), m_hdrFormatNames.begin() + 3);
    }
    // On any other page no popup applies, and nothing is stored.
    if (!choice)
        return;
    ImportPage& record = PageRecord(page);
    // A name that matches nothing keeps the page's previous format index.
    record.formatIndex = LastNameContainedIn(choice->GetString(choice->m_selection), names, record.formatIndex);
}

void ImportDialog::OnTransferHueSaturation(wxCommandEvent&)
{
    // A gamma of zero is treated as 1.0, and the field's value is overwritten with it.
    if (m_setGamma == 0.0)
        m_setGamma = 1.0;
    // The source's owner itself is handed over, while the background is only read. When the
    // transfer fails, the source thumbnail is left unchanged.
    if (!TransferHueSaturation(m_pageImages[PAGE_SOURCE], m_pageImages[PAGE_BACKGROUND].get(), m_setGamma,
                               m_useLdrHue == 1, m_useLdrSaturation == 1))
        return;
    MakeThumbAndPreview(PAGE_SOURCE);
    m_pageButtons[PAGE_SOURCE]->SetBitmapLabel(m_sourceThumb);
    m_pageButtons[PAGE_SOURCE]->Refresh();
    m_pageButtons[PAGE_SOURCE]->Update();
}

bool ImportDialog::CropIconAt(int n)
{
    // Maps the preview's crop centre, given in panel pixels, to a pixel of the source image.
    const std::optional<CropPixel> pixel =
        CropPixelAt(m_pagePreview->m_centreX, m_pagePreview->m_centreY,
                    PixelSize{m_pagePreview->m_panelWidth, m_pagePreview->m_panelHeight},
                    SizeOf(m_pageImages[PAGE_SOURCE].get()));
    // Fails when the centre falls outside the source, when there is no source, or when the side is
    // zero or negative.
    if (!pixel || n <= 0)
        return false;
    FreeImagePtr icon = CropSquarePatch(m_pageImages[PAGE_SOURCE].get(), pixel->x, pixel->y, n);
    if (!icon)
        return false;
    // The preview's scale and crop size change only after the patch was actually cut, so a failed
    // crop leaves the preview's marker as it was.
    m_pagePreview->m_scaleX = pixel->scaleX;
    m_pagePreview->m_scaleY = pixel->scaleY;
    m_pagePreview->m_cropSize = n;
    m_pageImages[PAGE_ICON] = std::move(icon);
    return true;
}

void ImportDialog::OnCropIcon(wxCommandEvent&)
{
    if (m_currentPage != PAGE_ICON)
        return;
    // The width field gives the side of the square icon, and the height field is not read.
    const std::optional<int> n = FieldInt(m_widthField);
    if (!n || *n <= 0)
        return;
    // The crop size is stored only when the cut succeeded, so a later reset recuts at the last
    // size that worked.
    if (!CropIconAt(*n))
        return;
    m_iconCropSize = *n;
    m_iconPage.width = m_iconPage.height = *n;
    MakeThumbAndPreview(PAGE_ICON);
    PlacePageButton(PAGE_ICON);
    ShowIconPicture();
    ShowOnPreview(m_sourcePreview);
}

void ImportDialog::OnResetPage(wxCommandEvent&)
{
    const int page = m_currentPage;
    // The icon is cut again around the preview's current centre, at the stored crop size.
    if (page == PAGE_ICON)
    {
        m_iconPage.stepCount = 0;
        m_iconSteps.steps.clear();
        if (!CropIconAt(m_iconCropSize))
            return;
    }
    else if (page >= PAGE_BACKGROUND && page <= PAGE_REFLECTION)
    {
        // Other pages restart from a full-size copy of the source. Their record takes the copy's
        // size and their history is emptied.
        FreeImagePtr copy = CopyImage(m_pageImages[PAGE_SOURCE].get());
        if (!copy)
            return;
        m_pageImages[page] = std::move(copy);
        ImportPage& record = PageRecord(page);
        const PixelSize size = SizeOf(m_pageImages[page].get());
        record.width = size.width;
        record.height = size.height;
        record.stepCount = 0;
        HistoryOf(page).steps.clear();
    }
    RefreshPages();
}

void ImportDialog::OnGeneratePage(wxCommandEvent& event)
{
    const int page = m_currentPage;
    // On the source page this reloads the source from LastImagePath. A failed read shows the
    // reason and keeps the current source.
    if (page == PAGE_SOURCE)
    {
        wxString failure;
        FreeImagePtr loaded = LoadImageFile(LastImagePath, &failure);
        if (!loaded)
        {
            ShowMessage(failure);
            return;
        }
        TakeSource(std::move(loaded));
        const PixelSize size = SizeOf(m_pageImages[PAGE_SOURCE].get());
        m_sourcePage.width = size.width;
        m_sourcePage.height = size.height;
        MakeThumbAndPreview(PAGE_SOURCE);
        PlacePageButton(PAGE_SOURCE);
        ShowOnPreview(m_sourcePreview);
        ShowSourceNote();
        ShowPageControls();
        return;
    }
    if (page == PAGE_ICON)
    {
        // Generating the icon is the same as resetting it: a new cut from the source.
        OnResetPage(event);
        return;
    }
    ImportPage& record = PageRecord(page);
    FreeImagePtr scaled;
    // With no source, or with no recorded size, no work is started, scaled stays empty, and the
    // check below returns.
    if (m_pageImages[PAGE_SOURCE] && record.width > 0 && record.height > 0 &&
        !RunPageWork("Making the page again", [&](ProgressSink*) {
            scaled = RescaleBox(m_pageImages[PAGE_SOURCE].get(), record.width, record.height);
        }))
        return;
    if (!scaled)
        return;
    m_pageImages[page] = std::move(scaled);
    const PixelSize size = SizeOf(m_pageImages[page].get());
    // The history is replaced by a single scale step to the size that was actually made.
    record.width = size.width;
    record.height = size.height;
    record.stepCount = 0;
    HistoryOf(page).steps.clear();
    AppendStep(record, HistoryOf(page), ScaleStepText(size.width, size.height));
    RefreshPages();
}

void ImportDialog::OnPageNameText(wxCommandEvent& event)
{
    // The name is stored only for pages from the icon to the reflection, but the field's tip is
    // updated on every page.
    if (m_currentPage >= PAGE_ICON && m_currentPage <= PAGE_REFLECTION)
        PageRecord(m_currentPage).baseName = event.GetString();
    if (m_pageNameField)
        TipWholeFieldText(*m_pageNameField);
}

void ImportDialog::OnSetGammaText(wxCommandEvent& event)
{
    // Text that is not a number keeps the previous gamma.
    if (const std::optional<double> gamma = ReadFieldNumber(event.GetString()))
        m_setGamma = *gamma;
}

void ImportDialog::OnMakeSet(wxCommandEvent&)
{
    m_setName = m_setNameField->GetValue();
    // An empty set name becomes "none", both for the writer and for the replace question.
    if (m_setName.empty())
        m_setName = "none";
    // Without a collection the user is asked for one at once: this modal dialog keeps the settings out of reach,
    // and closing it would lose every page as it stands.
    if (NewSetCollectionFolder().empty() && !ChooseCollectionForNewSet())
        return;
    NewSetInput input;
    for (int page = 0; page < kImportPageCount; ++page)
    {
        // The writer borrows the page images. Their owners stay in m_pageImages until
        // ReleasePages, which comes after the write.
        input.images[page] = m_pageImages[page].get();
        input.pages[page] = PageRecord(page);
    }
    input.setName = m_setName;
    input.previewName = m_previewName;
    input.backgroundGamma = m_backgroundGamma;
    input.collectionFolder = NewSetCollectionFolder();
    // No keeps every file of the old set and the dialog open, so that the name can be changed.
    const wxString question = NewSetReplaceQuestion(input.collectionFolder, m_setName);
    // An empty question means no set by that name is in the way, so nothing is asked.
    if (!question.empty() && !AskReplace(question))
        return;
    const NewSetResult result = WriteNewSet(input, m_stageNewSetFile);
    // On failure the dialog stays open with every page intact, so the user can try again.
    if (!result.written)
    {
        ShowMessage(result.written.message);
        return;
    }
    if (!result.notice.empty())
        ShowMessage(result.notice);
    m_newSetPath = result.setPath;
    m_newSetFolder = result.setFolder;
    LastImagePath = result.lastImagePath;
    // The pages are released and m_newSetMade is set only after a successful write, just before
    // the dialog closes.
    ReleasePages();
    m_newSetMade = 1;
    Close(true);
}

bool ImportDialog::ChooseCollectionForNewSet()
{
    const std::optional<wxString> folder = AskCollectionFolder(this);
    // A cancelled chooser and an empty folder are treated the same way: no set is made.
    if (!folder || folder->empty())
    {
        ShowMessage("The set was not made: no collection folder is chosen. Press OK again to choose one.");
        return false;
    }
    AdoptCollectionFolder(*folder);
    // Kept for the next start and for the browser; the set is made whether or not the file can be written.
    const WriteResult saved = SaveSettings(ProgramFolder());
    if (!saved)
        ShowMessage("The collection folder " + *folder + " is used until the program ends, but the settings "
                    "could not be saved: " + saved.message);
    return true;
}

void ImportDialog::OnPluginChosen(wxCommandEvent&)
{
    // The choice is read when the run button is pressed.
}

void ImportDialog::OnRunPlugin(wxCommandEvent&)
{
    if (m_pluginCount <= 0 || !m_pluginChoice)
        return;
    // The selected entry itself: matching names inside the text would run "ur" for "blur".
    const int chosen = m_pluginChoice->m_selection;
    if (chosen < 0 || chosen >= m_pluginCount)
        return;
    if (m_currentPage < PAGE_ICON || m_currentPage > PAGE_REFLECTION)
        return;
    const wxString name = m_pluginNames[chosen];
    const wxString pluginPath = PluginFolder + "/" + name;
    // An injected test wins. Otherwise POSIX access checks whether the folder can be written.
    const std::function<bool(const wxString&)> writable = m_pluginFolderWritable
                              ? m_pluginFolderWritable
                              : [](const wxString& folder) { return access(folder.fn_str(), W_OK) == 0; };
    const wxString exchange = PluginExchangeFolder(PluginFolder, writable);
    wxString failure;
    bool cancelled = false;
    size_t nonFinitePixels = 0;
    RunPageOperation(
        m_pluginButton, RESTORE_PLUGIN,
        [&](FIBITMAP* image, ProgressSink*) {
            PluginRun run = RunPlugin(image, pluginPath, exchange, [&](const std::vector<wxString>& argv) {
                return RunPluginProcess(name, argv);
            });
            if (!run.failure.empty())
                failure = PluginFailureMessage(name, run);
            cancelled = run.cancelled;
            nonFinitePixels = run.nonFinitePixels;
            return std::move(run.image);
        },
        PluginCommandText(pluginPath, exchange), false);
    // At most one message is shown, in this order: cancelled, then failure, then non-finite
    // pixels.
    if (cancelled)
        ShowMessage("The run of the plug-in " + name + " was cancelled: the page is as it was before.");
    else if (!failure.empty())
        ShowMessage(failure);
    else if (nonFinitePixels > 0)
        ShowMessage("In the result of the plug-in " + name + ": " + NonFiniteNote(nonFinitePixels));
}

ProcessOutcome ImportDialog::RunPluginProcess(const wxString& name, const std::vector<wxString>& argv)
{
    // A notice with a Cancel button, shown while g_processRunner waits for the plug-in.
    auto* notice = new wxDialog(this, wxID_ANY, "HDR to Vexa", wxDefaultPosition, wxDefaultSize,
                                wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "plug-in running");
    auto* text = new wxStaticText(notice, wxID_ANY, wxEmptyString);
    text->SetLabelText("Running the plug-in " + name + " ...");
    auto* cancel = new wxButton(notice, wxID_CANCEL, "Cancel");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(text, 0, wxALL, 12);
    sizer->Add(cancel, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 12);
    notice->SetSizerAndFit(sizer);
    notice->CentreOnParent();
    bool cancelled = false;
    // Escape and the close box come as the cancel button's click or as a close request.
    cancel->Bind(wxEVT_BUTTON, [&cancelled](wxCommandEvent&) { cancelled = true; });
    // This handler does not call Skip, so wxWidgets' default close handling does not run and the
    // notice lives until the Destroy below.
    notice->Bind(wxEVT_CLOSE_WINDOW, [&cancelled](wxCloseEvent&) { cancelled = true; });
    ProcessOutcome outcome;
    {
        // Made before the notice takes the keyboard, so that it goes back where it was after the run.
        const PausedWindows onlyTheNotice(notice);
        notice->Show();
        cancel->SetFocus();
        const auto started = std::chrono::steady_clock::now();
        // The bar runs across once a second while nobody knows how far the plug-in has come. It is driven here, not
        // through the progress sink, whose own yields would disable the notice for a moment each time.
        m_waitButton->Start();
        // g_processRunner calls this poll repeatedly while the plug-in runs, and a false return
        // stops the run.
        outcome = g_processRunner(argv, [&] {
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            // The bar position is the fraction of the current second: at 2.35 seconds it shows 35
            // percent.
            m_waitButton->StepPercent(std::fmod(seconds, 1.0) * 100.0);
            // Yielding lets the Cancel click and the close request arrive while the process runs.
            if (wxTheApp)
                wxTheApp->Yield(true);
            if (s_pluginWaiting)
                s_pluginWaiting(notice);
            return !cancelled;
        });
        m_waitButton->Finish();
        // The bar is cleared so that the next wait starts from empty.
        m_waitButton->m_progress = 0.0;
        // Gone before the windows come back, so that the keyboard goes back to the window that had it.
        notice->Hide();
    }
    notice->Destroy();
    return outcome;
}

void ImportDialog::OnLoadImage(wxCommandEvent&)
{
    // LastImagePath takes the chosen file even on pages that cannot receive it, and even if
    // reading it later fails.
    const wxString path = g_imageFileChooser(this, "Load single Image", LoadImageFolder, "all files (*)|*");
    if (path.empty())
        return;
    LastImagePath = path;
    const int page = m_currentPage;
    // Images are loaded only into the background, environment and reflection pages.
    if (page < PAGE_BACKGROUND || page > PAGE_REFLECTION)
        return;
    wxString failure;
    FreeImagePtr loaded;
    // Cancelling the read leaves the page as it was, and shows no message.
    if (!RunPageWork("Reading " + path, [&](ProgressSink*) { loaded = LoadImageFile(path, &failure); }))
        return;
    if (!loaded)
    {
        ShowMessage(failure);
        return;
    }
    // As loaded but for its non-finite channels, which count as 0 as in the pages made from the panorama: the set
    // writer converts it to the page's output format later.
    const size_t nonFinite = ZeroNonFinite(loaded.get());
    m_pageImages[page] = std::move(loaded);
    const PixelSize size = SizeOf(m_pageImages[page].get());
    ImportPage& record = PageRecord(page);
    // The record takes the loaded size, while the page's step history is left as it was.
    record.width = size.width;
    record.height = size.height;
    RefreshPages();
    if (nonFinite > 0)
        ShowMessage("In " + path + ": " + NonFiniteNote(nonFinite));
}

void ImportDialog::OnExportImage(wxCommandEvent& event)
{
    const int page = m_currentPage;
    if (page < PAGE_ICON || page > PAGE_REFLECTION || !m_pageImages[page])
        return;
    // The format index is first read from the page's popup, so the export uses what is on screen.
    OnFormatChosen(event);
    const int formatIndex = PageRecord(page).formatIndex;
    // The icon and the background are written in LDR formats. The environment and reflection pages
    // use HDR formats.
    const bool ldr = page <= PAGE_BACKGROUND;
    const wxString extension = ldr ? LdrFormatExtension(formatIndex) : HdrFormatExtension(formatIndex);
    // With the extension png, for example, the filter is "png (*.png)|*.png".
    const wxString filter = wxString::Format("%s (*.%s)|*.%s", extension, extension, extension);
    const wxString path = g_imageSaveChooser(this, "Export single Image", LoadImageFolder, filter);
    if (path.empty())
        return;
    const FREE_IMAGE_FORMAT format =
        FreeImage_GetFIFFromFormat(ldr ? LdrFormatName(formatIndex) : HdrFormatName(formatIndex));
    wxString error;
    if (!SaveImage(m_pageImages[page].get(), ChosenByUser(path), format, &error))
    {
        ShowMessage("The page was not exported to " + path + (error.empty() ? wxString() : ": " + error));
        return;
    }
    // Only a successful export becomes the last image path.
    LastImagePath = path;
}
