/*
 * Implements the set creation dialog. It loads the source panorama and generates the four output
 * pages once through GenerateFirstPages, while a small notice window lists each stage. It then
 * builds its labels, drop-downs, check boxes, buttons and fields from row tables of member
 * pointers. Page images live in m_pageImages indexed by page, and each page has one ImportPage
 * record reached through PageRecord. Thumbnails and previews are bitmaps made from those images.
 * When the user cancels the file dialog, or the file fails to load, the constructor returns before
 * any control exists.
 */
#include "makeset/ImportDialog.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/dcclient.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "controls/CanvasDrawing.h"
#include "controls/ClientFoot.h"
#include "controls/DialogKeys.h"
#include "controls/FirstField.h"
#include "controls/ApplyButton.h"
#include "controls/MyCheckbox.h"
#include "controls/MyPopup.h"
#include "controls/MyPopupDialog.h"
#include "controls/WholeText.h"
#include "controls/MySlider.h"
#include "controls/MyThumbFrame.h"
#include "controls/WaitButton.h"
#include "imaging/FinitePixels.h"
#include "imaging/ImageFile.h"
#include "imaging/PanoramaBlur.h"
#include "imaging/Reprojection.h"
#include "imaging/ToneOperators.h"
#include "makeset/AskImageFile.h"
#include "makeset/FirstGenerationCore.h"
#include "makeset/ImportRules.h"
#include "makeset/PluginRules.h"
#include "platform/CNumbers.h"
#include "settings/Settings.h"
#include "skin/DisplayBitmapWx.h"
#include "skin/Skin.h"
#include "skin/SkinFonts.h"

// The order of the rows is the dialog's own; plug-ins and single-page load and export add theirs as they come.
wxBEGIN_EVENT_TABLE(ImportDialog, wxDialog)
    EVT_TEXT(ID_IMPORT_PAGE_NAME, ImportDialog::OnPageNameText)
    EVT_TEXT(ID_IMPORT_SET_GAMMA, ImportDialog::OnSetGammaText)
    EVT_BUTTON(ID_IMPORT_PAGE_SOURCE, ImportDialog::OnSelectPage)
    EVT_BUTTON(ID_IMPORT_PAGE_ICON, ImportDialog::OnSelectPage)
    EVT_BUTTON(ID_IMPORT_PAGE_BACKGROUND, ImportDialog::OnSelectPage)
    EVT_BUTTON(ID_IMPORT_PAGE_ENVIRONMENT, ImportDialog::OnSelectPage)
    EVT_BUTTON(ID_IMPORT_PAGE_REFLECTION, ImportDialog::OnSelectPage)
    EVT_BUTTON(ID_IMPORT_ICON_PICTURE, ImportDialog::OnIconPicture)
    EVT_BUTTON(ID_IMPORT_PREVIEW, ImportDialog::OnCropIcon)
    EVT_COMBOBOX(ID_IMPORT_BACKGROUND_FORMAT, ImportDialog::OnFormatChosen)
    EVT_COMBOBOX(ID_IMPORT_FORMAT, ImportDialog::OnFormatChosen)
    EVT_COMBOBOX(ID_IMPORT_PLUGIN_CHOICE, ImportDialog::OnPluginChosen)
    EVT_COMBOBOX(ID_IMPORT_SIZE_CHOICE, ImportDialog::OnSizePresetChosen)
    EVT_COMBOBOX(ID_IMPORT_TONE_CHOICE, ImportDialog::OnToneOperatorChosen)
    EVT_BUTTON(ID_IMPORT_RESET, ImportDialog::OnResetPage)
    EVT_BUTTON(ID_IMPORT_GENERATE, ImportDialog::OnGeneratePage)
    EVT_BUTTON(ID_IMPORT_SCALE, ImportDialog::OnScale)
    EVT_BUTTON(ID_IMPORT_TONEMAP, ImportDialog::OnToneMap)
    EVT_BUTTON(ID_IMPORT_PLUGIN, ImportDialog::OnRunPlugin)
    EVT_BUTTON(ID_IMPORT_MAKE_SET, ImportDialog::OnMakeSet)
    EVT_BUTTON(ID_IMPORT_CLOSE, ImportDialog::OnClose)
    EVT_BUTTON(ID_IMPORT_REPROJECT, ImportDialog::OnReproject)
    EVT_BUTTON(ID_IMPORT_BLUR_SLIDER, ImportDialog::OnSlider)
    EVT_BUTTON(ID_IMPORT_BLUR, ImportDialog::OnBlur)
    EVT_BUTTON(ID_IMPORT_TRANSFER, ImportDialog::OnTransferHueSaturation)
    EVT_BUTTON(ID_IMPORT_BLOOM, ImportDialog::OnCycleBloom)
    EVT_BUTTON(ID_IMPORT_HUE, ImportDialog::OnToggleHue)
    EVT_BUTTON(ID_IMPORT_SATURATION, ImportDialog::OnToggleSaturation)
    EVT_TEXT(ID_IMPORT_BLUR_RADIUS, ImportDialog::OnBlurRadiusText)
    EVT_BUTTON(ID_IMPORT_EXPORT_PAGE, ImportDialog::OnTogglePageEnabled)
    EVT_BUTTON(ID_IMPORT_RESTORE_BLUR, ImportDialog::OnPreviewOption)
    EVT_BUTTON(ID_IMPORT_RESTORE_TONE, ImportDialog::OnPreviewOption)
    EVT_BUTTON(ID_IMPORT_RESTORE_PLUGIN, ImportDialog::OnPreviewOption)
    EVT_BUTTON(ID_IMPORT_RESTORE_REPROJECT, ImportDialog::OnPreviewOption)
    EVT_BUTTON(ID_IMPORT_RESTORE_SCALE, ImportDialog::OnPreviewOption)
    EVT_BUTTON(ID_IMPORT_LOAD_IMAGE, ImportDialog::OnLoadImage)
    EVT_BUTTON(ID_IMPORT_EXPORT_IMAGE, ImportDialog::OnExportImage)
    EVT_PAINT(ImportDialog::OnPaint)
wxEND_EVENT_TABLE()

std::function<void(wxDialog*)> ImportDialog::s_noticeShown;
// s_noticeShown, when set, is called with a notice window each time a line has been painted on it
// (see ShowNoticeText).
std::function<void(wxDialog*)> ImportDialog::s_pluginWaiting;

namespace {

// "%s (%s)": the library's description and extension list of a format looked up by name.
wxString FormatChoiceLabel(const char* formatName)
{
    // An unknown name gives FIF_UNKNOWN, and the label then falls back to the name in both places,
    // as in "pfm (pfm)".
    const FREE_IMAGE_FORMAT format = FreeImage_GetFIFFromFormat(formatName);
    const char* description = format == FIF_UNKNOWN ? nullptr : FreeImage_GetFIFDescription(format);
    const char* extensions = format == FIF_UNKNOWN ? nullptr : FreeImage_GetFIFExtensionList(format);
    return wxString::Format("%s (%s)", wxString(description ? description : formatName),
                            wxString(extensions ? extensions : formatName));
}

// A static text sized for its font: the toolkit sizes a label when its text is set, not when its font changes.
wxStaticText* MakeLabel(wxWindow* parent, const wxString& text, const wxPoint& pos, int points,
                        const wxColour& foreground, const wxColour& background)
{
    auto* label = new wxStaticText(parent, wxID_ANY, wxEmptyString, pos, wxDefaultSize, wxBORDER_NONE);
    label->SetFont(SkinFont(points));
    label->SetForegroundColour(foreground);
    label->SetBackgroundColour(background);
    label->SetLabelText(text);
    // GTK measures a label with the font it had when it was made; the text's extent in the new font holds.
    label->SetSize(label->GetTextExtent(text));
    return label;
}

wxBitmap FilledBitmap(int width, int height, const wxColour& colour)
{
    // Every pixel gets the colour; this is the plain fill a page shows until, or unless, its
    // picture is drawn into it.
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
    return wxBitmap(image);
}

}  // namespace

ImportDialog::ImportDialog(wxWindow* parent, wxWindowID id, const wxString& path, const wxString& title,
                           const wxPoint& pos, const wxSize& size, long style, const wxString& name)
    : wxDialog(parent, id, title, pos, size, style, name)
{
    AnswerEscapeAndReturn(*this, ID_IMPORT_CLOSE, ID_IMPORT_MAKE_SET);
    m_setGamma = AppSettings.Igamma;
    // The name arrays must be filled before CreateDropDowns, which hands their storage to the
    // drop-downs.
    FillChoiceLists();
    // Listed once: the drop-down does not follow later changes of the folder.
    const std::vector<wxString> plugins = ListPlugins(PluginFolder);
    // At most kMaxPlugins names are kept; any further plug-ins are left out of the list.
    m_pluginCount = std::min(static_cast<int>(plugins.size()), kMaxPlugins);
    for (int index = 0; index < m_pluginCount; ++index)
        m_pluginNames[index] = plugins[index];

    // An empty path asks the user. A cancel leaves m_sourcePath empty, and the dialog then has no
    // controls.
    m_sourcePath = path.empty() ? AskImageFile(parent) : path;
    if (m_sourcePath.empty())
        return;

    // The notice is a separate window on the parent, shown only while the pages are generated.
    auto* notice = new wxDialog(parent, wxID_ANY, "importing", wxDefaultPosition, wxSize(250, 170),
                                wxDEFAULT_DIALOG_STYLE, "dialog");
    notice->SetBackgroundColour(g_skinColours.Cbg);
    ShowNoticeText(notice, "importing....", wxPoint(10, 0), 14);
    ShowNoticeText(notice, "Load Original", wxPoint(30, 40), 10);

    LastImagePath = m_sourcePath;
    // One decode: the type comes from the header alone, the pixels from the one load.
    const FREE_IMAGE_FORMAT type = DetectImageFileType(m_sourcePath);
    // On failure, m_sourceFailure receives the reason, and the notice is taken down before
    // returning.
    m_pageImages[PAGE_SOURCE] = LoadImageFile(m_sourcePath, &m_sourceFailure);
    if (!m_pageImages[PAGE_SOURCE])
    {
        // Records that no set was made, since the dialog returns without controls.
        m_newSetMade = 0;
        notice->Hide();
        notice->Destroy();
        return;
    }
    m_hasSource = true;
    // TakeSource moves the image out and back into the same slot, mending non-finite pixels on the
    // way.
    TakeSource(std::move(m_pageImages[PAGE_SOURCE]));

    // The wait button is the progress bar that m_progress drives during the blur and the
    // reprojections.
    m_waitButton = new WaitButton(this, wxID_ANY, wxNullBitmap, wxPoint(120, 6), wxSize(200, 8), wxBORDER_NONE,
                                  wxDefaultValidator, "button");
    m_waitButton->SetBackgroundColour(wxColour(74, 103, 121));
    m_waitButton->m_progress = 0.0;
    m_progress.SetBar(m_waitButton);

    const wxPoint stagePositions[] = {{30, 70}, {30, 85}, {30, 100}, {30, 115}};
    const char* const stageTexts[] = {"Generate Thumb", "Generate Background", "Generate Enviroment",
                                      "Generate Reflection"};
    FirstGeneration generated = GenerateFirstPages(
        m_pageImages[PAGE_SOURCE].get(), type, m_sourcePath, AppSettings.kinds, &m_progress,
        [&](GenerationStage stage) {
            // Stages run from 1 to 4, hence the -1 that indexes the texts and positions.
            ShowNoticeText(notice, stageTexts[stage - 1], stagePositions[stage - 1], 10);
        });
    // Hidden at once: a top-level window is deleted only when the event loop idles.
    notice->Hide();
    notice->Destroy();

    // The source stays the dialog's own image; only pages 1 to 4 are taken from the result.
    for (int page = PAGE_ICON; page < kImportPageCount; ++page)
        m_pageImages[page] = std::move(generated.images[page]);
    // All five records are copied, the source's included, because StartPageRecords filled in its
    // size and format.
    for (int page = 0; page < kImportPageCount; ++page)
        PageRecord(page) = generated.pages[page];
    m_backgroundGamma = generated.backgroundGamma;
    m_setName = generated.setName;
    m_previewName = generated.previewName;

    // Order matters here. CreateControls makes m_nonFiniteLabel, without which ShowSourceNote does
    // nothing. MakePagePictures fills the bitmaps that CreatePictures puts on its buttons and
    // preview.
    CreateControls();
    ShowSourceNote();
    MakePagePictures();
    CreatePictures();
    ShowPageControls();
    if (!generated.problem.empty())
        ShowMessage(generated.problem);
}

void ImportDialog::TakeSource(FreeImagePtr image)
{
    m_pageImages[PAGE_SOURCE] = std::move(image);
    // Mended where it stands: every page is made from it, and a NaN would spread through each one's filters.
    m_sourceNonFinite = ZeroNonFinite(m_pageImages[PAGE_SOURCE].get());
}

void ImportDialog::ShowSourceNote()
{
    if (!m_nonFiniteLabel)
        return;
    // Resized to the note's own extent, for the same reason as in MakeLabel.
    const wxString note = NonFiniteNote(m_sourceNonFinite);
    m_nonFiniteLabel->SetLabelText(note);
    m_nonFiniteLabel->SetSize(m_nonFiniteLabel->GetTextExtent(note));
}

ImportDialog::~ImportDialog()
{
    ReleasePages();
}

void ImportDialog::ReleasePages()
{
    for (FreeImagePtr& image : m_pageImages)
        image.reset();
}

ImportPage& ImportDialog::PageRecord(int page)
{
    // Any index that is not 1 to 4, PAGE_SOURCE included, gives the source record.
    switch (page)
    {
    case PAGE_ICON:
        return m_iconPage;
    case PAGE_BACKGROUND:
        return m_backgroundPage;
    case PAGE_ENVIRONMENT:
        return m_environmentPage;
    case PAGE_REFLECTION:
        return m_reflectionPage;
    default:
        return m_sourcePage;
    }
}

void ImportDialog::FillChoiceLists()
{
    // The background offers all four LDR formats, while the icon offers only the first two, jpeg
    // and png.
    const char* const ldr[] = {"jpeg", "png", "TARGA", "tiff"};
    for (int i = 0; i < 4; ++i)
        m_ldrFormatNames[i] = FormatChoiceLabel(ldr[i]);
    for (int i = 0; i < 2; ++i)
        m_iconFormatNames[i] = FormatChoiceLabel(ldr[i]);
    const char* const hdr[] = {"hdr", "exr", "pfm"};
    for (int i = 0; i < 3; ++i)
        m_hdrFormatNames[i] = FormatChoiceLabel(hdr[i]);
    // Entry 0 is an empty string, so the preset list has twelve entries with the first one blank.
    const char* const presets[] = {"",          "full",      "1/2",      "1/4",     "1/8",     "1/16",
                                   "4096x2048", "2048x1024", "1024x512", "512x256", "360x180", "256x128"};
    for (int i = 0; i < 12; ++i)
        m_sizePresetNames[i] = presets[i];
}

void ImportDialog::ShowNoticeText(wxDialog* notice, const wxString& text, const wxPoint& pos, int points)
{
    // Each call adds one more label, so the notice keeps every line shown before it.
    MakeLabel(notice, text, pos, points, g_skinColours.Cfg, g_skinColours.Cbg);
    // The event loop does not run during construction: a new window gets its first paint only from a yield,
    // and only paints (no input) are let through.
    notice->Show();
    notice->Refresh();
    notice->Update();
    // Without an application object there is no event loop to yield to, and the yield is skipped.
    if (wxTheApp)
        wxTheApp->SafeYieldFor(nullptr, wxEVT_CATEGORY_UI);
    if (s_noticeShown)
        s_noticeShown(notice);
}

void ImportDialog::CreateControls()
{
    CreateLabels();
    // x0, the column of the drop-downs and fields, sits 180 pixels right of the ToneMapping
    // label's width, so CreateLabels must run first.
    const int x0 = 180 + m_toneMappingLabel->GetSize().x;
    CreateDropDowns(x0);
    CreateCheckBoxes();
    // x1, the Apply buttons' column, lies 155 pixels past the Bloom check box. x2, 53 pixels
    // further, holds the preview-eye restore buttons.
    const int x1 = x0 + m_bloomCheck->GetSize().x + 155;
    const int x2 = x1 + 53;
    CreateButtons(x1, x2);
    CreateFields(x0);
    ShowPageName(m_sourcePath);

    m_blurSlider = new MySlider(this, ID_IMPORT_BLUR_SLIDER, wxNullBitmap, wxPoint(292, 486), wxSize(100, 15),
                                wxBORDER_NONE, wxDefaultValidator, "button");
    m_blurSlider->SetBackgroundColour(g_skinColours.Cinputbg);
    m_blurSlider->m_min = 0.0;
    m_blurSlider->m_range = 200.0;
    m_blurSlider->m_barRed = 110;
    m_blurSlider->m_barGreen = 60;
    m_blurSlider->m_barBlue = 60;
    m_blurSlider->m_linkedText = m_blurRadiusField;
    // The fields were filled without their text events: the numbers the next commands use are the ones shown.
    if (const std::optional<double> radius = ReadFieldNumber(m_blurRadiusField->GetValue()))
        m_blurRadius = *radius;
    if (const std::optional<double> gamma = ReadFieldNumber(m_setGammaField->GetValue()))
        m_setGamma = *gamma;
    // The slider starts at the radius as read back from its field.
    m_blurSlider->m_value = m_blurRadius;

    // The source type label is placed at X0 as well.
    const char* extensions = FreeImage_GetFIFExtensionList(static_cast<FREE_IMAGE_FORMAT>(m_sourcePage.formatIndex));
    // The source record's formatIndex holds the detected file type, which is cast back to get its
    // extension list; with no list, the label is empty.
    m_sourceTypeLabel = MakeLabel(this, extensions ? extensions : "", wxPoint(x0, 399), 8, g_skinColours.CE1fg,
                                  g_skinColours.CE1bg);
}

void ImportDialog::CreateLabels()
{
    struct LabelRow
    {
        wxStaticText* ImportDialog::*member;
        const char* text;
        wxPoint pos;
        int points;
        bool accent;  // CE1 colours; else the dialog's own
        bool shown;
    };
    // Several labels share a spot: ToneMapping, AntiSpot and the note sit at 170,468, and Filter
    // and Vexa Gamma at 170,450. Only the shown flag decides which one starts visible.
    const LabelRow rows[] = {
        {&ImportDialog::m_toneMappingLabel, "ToneMapping", {170, 468}, 8, true, true},
        {&ImportDialog::m_antiSpotLabel, "AntiSpot", {170, 468}, 8, true, false},
        {&ImportDialog::m_nonFiniteLabel, "", {170, 468}, 8, true, false},
        {&ImportDialog::m_reprojectLabel, "Reproject", {170, 432}, 8, true, true},
        {&ImportDialog::m_reprojectToLabel, "to", {340, 432}, 8, true, true},
        {&ImportDialog::m_titleLabel, "Import", {10, 0}, 14, false, true},
        {&ImportDialog::m_fileNameLabel, "Filename", {170, 380}, 8, true, true},
        {&ImportDialog::m_formatLabel, "Format", {170, 399}, 8, true, true},
        {&ImportDialog::m_sizeLabel, "Size", {170, 416}, 8, true, true},
        {&ImportDialog::m_filterLabel, "Filter", {170, 450}, 8, true, true},
        {&ImportDialog::m_setGammaLabel, "Vexa Gamma", {170, 450}, 8, true, true},
        {&ImportDialog::m_blurLabel, "Blur", {170, 486}, 8, true, true},
        {&ImportDialog::m_toneHdrLabel, "ToneHDR", {170, 504}, 8, true, true},
    };
    for (const LabelRow& row : rows)
    {
        wxStaticText* label =
            MakeLabel(this, row.text, row.pos, row.points, row.accent ? g_skinColours.CE1fg : g_skinColours.Cfg,
                      row.accent ? g_skinColours.CE1bg : g_skinColours.Cbg);
        label->Show(row.shown);
        // The member pointer writes each label into its own field, so a new label needs only a row
        // and a member.
        this->*row.member = label;
    }
    const char* const pageTexts[kImportPageCount] = {"Original", "Icon", "Background", "Enviroment", "Reflection"};
    for (int page = 0; page < kImportPageCount; ++page)
    {
        // Each page's caption sits above its thumbnail button, at the same kPageButtonX column.
        m_pageLabels[page] = MakeLabel(this, pageTexts[page], wxPoint(kPageButtonX[page], 78), 7, g_skinColours.Cfg,
                                       g_skinColours.Cbg);
    }
}

void ImportDialog::CreateDropDowns(int x0)
{
    wxString toneNames[kToneOperatorCount];
    for (int i = 0; i < kToneOperatorCount; ++i)
        toneNames[i] = kToneOperatorNames[i];
    // The reprojection rows offer the first five layouts.
    wxString layoutNames[5];
    for (int i = 0; i < 5; ++i)
        layoutNames[i] = kPanoramaLayoutNames[i];
    struct DropDownRow
    {
        MyPopup* ImportDialog::*member;
        int id;
        const wxString* items;
        int count;
        wxPoint pos;
        wxSize size;
        int points;
    };
    // The icon and HDR format drop-downs share the id ID_IMPORT_FORMAT and the background's
    // position. The event table sends both format ids to OnFormatChosen.
    const DropDownRow rows[] = {
        {&ImportDialog::m_backgroundFormatChoice, ID_IMPORT_BACKGROUND_FORMAT, m_ldrFormatNames.data(), 4,
         {x0, 396}, {254, 15}, 8},
        {&ImportDialog::m_iconFormatChoice, ID_IMPORT_FORMAT, m_iconFormatNames.data(), 2, {x0, 396}, {254, 15}, 8},
        {&ImportDialog::m_hdrFormatChoice, ID_IMPORT_FORMAT, m_hdrFormatNames.data(), 3, {x0, 396}, {254, 15}, 8},
        {&ImportDialog::m_sizePresetChoice, ID_IMPORT_SIZE_CHOICE, m_sizePresetNames.data(), 12, {360, 414},
         {86, 15}, 7},
        {&ImportDialog::m_projectFromChoice, ID_IMPORT_PROJECT_FROM, layoutNames, 5, {x0, 432}, {86, 15}, 7},
        {&ImportDialog::m_projectToChoice, ID_IMPORT_PROJECT_TO, layoutNames, 5, {360, 432}, {86, 15}, 7},
        {&ImportDialog::m_pluginChoice, ID_IMPORT_PLUGIN_CHOICE, m_pluginNames.data(), m_pluginCount, {x0, 450},
         {202, 15}, 7},
        {&ImportDialog::m_toneChoice, ID_IMPORT_TONE_CHOICE, toneNames, kToneOperatorCount, {x0, 468}, {115, 15}, 7},
    };
    for (const DropDownRow& row : rows)
    {
        auto* dropDown = new MyPopup(this, row.id, wxNullBitmap, row.points, row.count, row.items, row.pos, row.size,
                                     wxBORDER_NONE | wxBU_LEFT, wxDefaultValidator, "");
        dropDown->UseInputColours();
        this->*row.member = dropDown;
    }
    // The tone drop-down starts on the background kind's operator, the same one GenerateFirstPages
    // applied.
    m_toneChoice->SetSelection(EffectiveToneOperator(AppSettings.kinds[IMAGE_KIND_BACKGROUND].ToneTMO));
}

void ImportDialog::CreateCheckBoxes()
{
    struct CheckRow
    {
        MyCheckbox* ImportDialog::*member;
        int id;
        const char* label;
        wxPoint pos;
        int style;
        int state;
    };
    // Bloom starts in m_blurMode's state, Hue and Saturation start checked, and Export starts
    // unchecked.
    const CheckRow rows[] = {
        {&ImportDialog::m_bloomCheck, ID_IMPORT_BLOOM, "Bloom", {395, 486}, 1, m_blurMode},
        {&ImportDialog::m_saturationCheck, ID_IMPORT_SATURATION, "Saturation", {355, 504}, 0, 1},
        {&ImportDialog::m_hueCheck, ID_IMPORT_HUE, "Hue", {292, 504}, 0, 1},
        {&ImportDialog::m_exportCheck, ID_IMPORT_EXPORT_PAGE, "Export ", {15, 360}, 0, 0},
    };
    for (const CheckRow& row : rows)
    {
        auto* box = new MyCheckbox(this, row.id, wxNullBitmap, row.label, row.pos, wxSize(-1, 15),
                                   wxBORDER_NONE | wxBU_LEFT, wxDefaultValidator, "button");
        box->m_style = row.style;
        box->m_state = row.state;
        box->SetForegroundColour(g_skinColours.CE1fg);
        box->SetBackgroundColour(g_skinColours.CE1bg);
        box->m_captionColour = g_skinColours.CE1fg;
        box->m_captionBackground = g_skinColours.CE1bg;
        box->m_caption->SetForegroundColour(g_skinColours.CE1fg);
        box->m_caption->SetBackgroundColour(g_skinColours.CE1bg);
        this->*row.member = box;
    }
}

void ImportDialog::CreateButtons(int x1, int x2)
{
    const SkinBitmaps& skin = g_skinBitmaps;
    // The Make Set and Close buttons sit 28 pixels above the client area's bottom edge.
    const int bottom = GetClientSize().y - 28;
    struct ButtonRow
    {
        ApplyButton* ImportDialog::*member;
        int restore;  // index into m_restoreButtons, or -1
        int id;
        const wxBitmap* normal;
        const wxBitmap* hover;
        int mode;
        wxPoint pos;
        const wxColour* background;
        bool shown;
    };
    const ButtonRow rows[] = {
        {&ImportDialog::m_toneButton, -1, ID_IMPORT_TONEMAP, &skin.apply, &skin.apply_mo, 1, {x1, 468},
         &g_skinColours.CE1bg, true},
        {&ImportDialog::m_pluginButton, -1, ID_IMPORT_PLUGIN, &skin.apply, &skin.apply_mo, 1, {x1, 450},
         &g_skinColours.CE1bg, true},
        {&ImportDialog::m_generateButton, -1, ID_IMPORT_GENERATE, &skin.butreload, &skin.butreload_mo, 0,
         {157, 360}, &g_skinColours.CE1bg, true},
        {&ImportDialog::m_resetButton, -1, ID_IMPORT_RESET, &skin.butreset, &skin.butreset_mo, 0, {230, 360},
         &g_skinColours.CE1bg, true},
        {&ImportDialog::m_makeSetButton, -1, ID_IMPORT_MAKE_SET, &skin.butok, &skin.butok_mo, 0, {505, bottom},
         &g_skinColours.COk, true},
        {&ImportDialog::m_closeButton, -1, ID_IMPORT_CLOSE, &skin.butcancel, &skin.butcancel_mo, 0, {480, bottom},
         &g_skinColours.COk, true},
        {&ImportDialog::m_reprojectButton, -1, ID_IMPORT_REPROJECT, &skin.apply, &skin.apply_mo, 1, {x1, 432},
         &g_skinColours.CE1bg, true},
        {&ImportDialog::m_blurButton, -1, ID_IMPORT_BLUR, &skin.apply, &skin.apply_mo, 1, {x1, 486},
         &g_skinColours.CE1bg, true},
        {&ImportDialog::m_scaleButton, -1, ID_IMPORT_SCALE, &skin.apply, &skin.apply_mo, 1, {x1, 414},
         &g_skinColours.CE1bg, true},
        {&ImportDialog::m_transferButton, -1, ID_IMPORT_TRANSFER, &skin.apply, &skin.apply_mo, 0, {x1, 504},
         &g_skinColours.CE1bg, true},
        {&ImportDialog::m_exportImageButton, -1, ID_IMPORT_EXPORT_IMAGE, &skin.butsave, &skin.butsave_mo, 0,
         {x1, 360}, &g_skinColours.CE1bg, false},
        {&ImportDialog::m_loadImageButton, -1, ID_IMPORT_LOAD_IMAGE, &skin.butimport, &skin.butimport_mo, 0,
         {x1, 378}, &g_skinColours.CE1bg, false},
        {nullptr, 0, ID_IMPORT_RESTORE_BLUR, &skin.preveye, &skin.preveye_mo, 0, {x2, 486}, &g_skinColours.Cbg,
         false},
        {nullptr, 1, ID_IMPORT_RESTORE_TONE, &skin.preveye, &skin.preveye_mo, 0, {x2, 468}, &g_skinColours.Cbg,
         false},
        {nullptr, 2, ID_IMPORT_RESTORE_PLUGIN, &skin.preveye, &skin.preveye_mo, 0, {x2, 450}, &g_skinColours.Cbg,
         false},
        {nullptr, 3, ID_IMPORT_RESTORE_REPROJECT, &skin.preveye, &skin.preveye_mo, 0, {x2, 432},
         &g_skinColours.Cbg, false},
        {nullptr, 4, ID_IMPORT_RESTORE_SCALE, &skin.preveye, &skin.preveye_mo, 0, {x2, 414}, &g_skinColours.Cbg,
         false},
    };
    for (const ButtonRow& row : rows)
    {
        auto* button = new ApplyButton(this, row.id, *row.normal, *row.hover, row.mode, row.pos, wxDefaultSize,
                                       wxBORDER_NONE, wxDefaultValidator, "");
        button->SetBackgroundColour(*row.background);
        button->SetForegroundColour(g_skinColours.Cinputfg);
        button->Show(row.shown);
        // Rows without a member are the five preview-eye buttons, stored in m_restoreButtons by
        // their restore index, 0 to 4.
        if (row.member)
            this->*row.member = button;
        else
            m_restoreButtons[row.restore] = button;
    }
    KeepToClientFoot(*this, {m_makeSetButton, m_closeButton}, FootRule::MoveWithRight);
}

void ImportDialog::CreateFields(int x0)
{
    const ImageKindSettings& background = AppSettings.kinds[IMAGE_KIND_BACKGROUND];
    const ImageKindSettings& environment = AppSettings.kinds[IMAGE_KIND_ENVIRONMENT];
    // The set name field sits 31 pixels above the bottom edge, 3 higher than the buttons beside
    // it.
    const int bottom = GetClientSize().y - 31;
    struct FieldRow
    {
        wxTextCtrl* ImportDialog::*member;
        int id;
        wxPoint pos;
        wxSize size;
        int points;
        wxString text;
    };
    const FieldRow rows[] = {
        {&ImportDialog::m_setGammaField, ID_IMPORT_SET_GAMMA, {x0, 450}, {40, 15}, 8, FormatCFixed(m_setGamma, 3)},
        {&ImportDialog::m_pageNameField, ID_IMPORT_PAGE_NAME, {x0, 378}, {200, 15}, 8, m_sourcePath},
        {&ImportDialog::m_setNameField, ID_IMPORT_SET_NAME, {160, bottom}, {300, 25}, 12, m_setName},
        {&ImportDialog::m_widthField, wxID_ANY, {x0, 414}, {51, 15}, 8, FormatCInt(m_sourcePage.width)},
        {&ImportDialog::m_heightField, wxID_ANY, {306, 414}, {51, 15}, 8, FormatCInt(m_sourcePage.height)},
        {&ImportDialog::m_p1Field, wxID_ANY, {365, 468}, {20, 15}, 7, FormatCFixed(background.Tone1Val, 3)},
        {&ImportDialog::m_p2Field, wxID_ANY, {390, 468}, {20, 15}, 7, FormatCFixed(background.Tone2Val, 3)},
        {&ImportDialog::m_p3Field, wxID_ANY, {415, 468}, {20, 15}, 7, FormatCFixed(background.ToneGVal, 3)},
        // The radius as a single-precision number, cut to five characters: 30 shows as "30.00".
        {&ImportDialog::m_blurRadiusField, ID_IMPORT_BLUR_RADIUS, {x0, 486}, {40, 15}, 8,
         FormatCFixed(static_cast<float>(environment.Blur)).Left(5)},
    };
    for (const FieldRow& row : rows)
    {
        auto* field = new wxTextCtrl(this, row.id, row.text, row.pos, row.size, wxBORDER_NONE | wxTE_PROCESS_ENTER);
        // Only the set name field is bold and drawn on the OK colour.
        const bool setName = row.member == &ImportDialog::m_setNameField;
        field->SetFont(SkinFont(row.points, setName ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL));
        field->SetForegroundColour(g_skinColours.Cinputfg);
        field->SetBackgroundColour(setName ? g_skinColours.COk : g_skinColours.Cinputbg);
        this->*row.member = field;
    }
    KeepToClientFoot(*this, {m_setNameField}, FootRule::MoveWithRight);
    // A set name wider than its field has itself as tooltip, as it is typed too.
    TipWholeFieldText(*m_setNameField);
    TypeFirstInto(*m_setNameField);
    // event.Skip() keeps the text event going to any other handler after the tooltip is updated.
    m_setNameField->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
        TipWholeFieldText(*m_setNameField);
        event.Skip();
    });
}

void ImportDialog::MakePagePictures()
{
    const wxColour dark(30, 30, 30);
    // Every picture first gets a plain fill at its full size, so a page whose image is missing
    // still has a bitmap of the right size.
    for (wxBitmap* thumb : {&m_sourceThumb, &m_iconThumb, &m_backgroundThumb, &m_environmentThumb, &m_reflectionThumb})
        *thumb = FilledBitmap(50, 50, dark);
    for (wxBitmap* preview : {&m_sourcePreview, &m_backgroundPreview, &m_environmentPreview, &m_reflectionPreview})
        *preview = FilledBitmap(500, 250, *wxBLACK);
    m_iconBitmap = FilledBitmap(128, 128, *wxBLACK);
    for (int page = 0; page < kImportPageCount; ++page)
        MakeThumbAndPreview(page);
}

void ImportDialog::MakeThumbAndPreview(int page)
{
    FIBITMAP* image = m_pageImages[page].get();
    if (!image)
        return;
    const bool icon = page == PAGE_ICON;
    // The icon is fitted to exactly 128 x 128; every other page passes 0, 0 and is fitted into 500
    // x 250.
    const PagePictureImages pictures = MakePagePictureImages(image, icon ? 128 : 0, icon ? 128 : 0);
    FreeImageToBitmap(pictures.thumb.get(), *ThumbOf(page), 50, 50);
    FreeImageToBitmap(pictures.fitted.get(), icon ? m_iconBitmap : *PreviewBitmapOf(page), 0, 0);
}

void ImportDialog::CreatePictures()
{
    for (int page = 0; page < kImportPageCount; ++page)
    {
        // The ids are ID_IMPORT_PAGE_SOURCE plus the page, matching the five table entries routed
        // to OnSelectPage, so the page ids must stay consecutive in page order.
        auto* button = new wxBitmapButton(this, ID_IMPORT_PAGE_SOURCE + page, *ThumbOf(page),
                                          wxPoint(kPageButtonX[page], kPageButtonY), wxSize(50, 50), wxBORDER_NONE);
        button->SetBackgroundColour(g_skinColours.Cbut);
        m_pageButtons[page] = button;
    }
    m_iconPicture = new wxBitmapButton(this, ID_IMPORT_ICON_PICTURE, m_iconBitmap, wxPoint(20, 390),
                                       wxSize(128, 128), wxBORDER_NONE);
    m_iconPicture->Hide();
    // The band around a picture button shows whether it has the keyboard (see OnPaint).
    for (wxWindow* button : PictureButtons())
        MarkKeyboardAroundPicture(*button);

    m_pagePreview = new MyThumbFrame(this, ID_IMPORT_PREVIEW, m_sourcePreview, wxPoint(20, 100),
                                     m_sourcePreview.GetSize(), wxBORDER_NONE, wxDefaultValidator, "button");
    m_pagePreview->m_cropSize = 128;
    m_pagePreview->m_locked = 1;
    // The scales map background pixels to preview pixels. A 2048 x 1024 background in a 500 x 250
    // preview gives 500/2048 and 250/1024, both about 0.244. A zero-sized background skips this,
    // so there is no division by zero.
    if (m_backgroundPage.width != 0 && m_backgroundPage.height != 0)
    {
        m_pagePreview->m_scaleX = static_cast<double>(m_backgroundPreview.GetWidth()) / m_backgroundPage.width;
        m_pagePreview->m_scaleY = static_cast<double>(m_backgroundPreview.GetHeight()) / m_backgroundPage.height;
        m_pagePreview->m_centreX = m_backgroundPreview.GetWidth() / 2.0;
        m_pagePreview->m_centreY = m_backgroundPreview.GetHeight() / 2.0;
    }
    ShowOnPreview(m_sourcePreview);
}

void ImportDialog::GenerateEnvironment()
{
    // Uses the target size already stored in the environment record and the current Blur setting;
    // unlike the first generation, no reprojection follows.
    m_pageImages[PAGE_ENVIRONMENT] =
        GenerateEnvironmentImage(m_pageImages[PAGE_SOURCE].get(), m_environmentPage,
                                 static_cast<float>(AppSettings.kinds[IMAGE_KIND_ENVIRONMENT].Blur), &m_progress);
}

FreeImagePtr ImportDialog::BlurPanorama(FIBITMAP* image, double radius)
{
    // Reports through the dialog's progress bar, as the first generation did.
    return BlurPanoramaRaisedCosine(image, radius, &m_progress);
}

FreeImagePtr ImportDialog::BlurPanoramaAdaptive(FIBITMAP* image, double radius, int mode)
{
    // The mode and the radius go to the latitude-dependent blur, which also reports to the
    // dialog's progress bar.
    return BlurPanoramaLatitude(image, radius, mode, &m_progress);
}
