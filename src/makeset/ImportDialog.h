// "HDR to Vexa": the modal dialog that turns one high-dynamic-range panorama into the icon, background,
// environment and reflection pages of a new set. It is built for one use by the main window's entries, shown
// modally, read (m_newSetMade, m_newSetPath, m_newSetFolder) and destroyed.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include <wx/bitmap.h>
#include <wx/dialog.h>

#include "controls/DelayedProgress.h"
#include "makeset/ImportPageState.h"
#include "makeset/WaitBarProgress.h"
#include "platform/FreeImageHandle.h"
#include "platform/ProcessRunner.h"

class ApplyButton;
class MyCheckbox;
class MyPopup;
class MySlider;
class MyThumbFrame;
class WaitButton;
class wxBitmapButton;
class wxStaticText;
class wxTextCtrl;

// Ids of the dialog's controls.
enum ImportDialogId
{
    ID_IMPORT_PAGE_SOURCE = 241,
    ID_IMPORT_PAGE_ICON = 242,
    ID_IMPORT_PAGE_BACKGROUND = 243,
    ID_IMPORT_PAGE_ENVIRONMENT = 244,
    ID_IMPORT_PAGE_REFLECTION = 245,
    ID_IMPORT_ICON_PICTURE = 246,
    ID_IMPORT_PREVIEW = 247,
    ID_IMPORT_PAGE_NAME = 248,
    ID_IMPORT_TONE_CHOICE = 249,
    ID_IMPORT_BACKGROUND_FORMAT = 250,
    ID_IMPORT_PLUGIN_CHOICE = 251,
    ID_IMPORT_SIZE_CHOICE = 252,
    ID_IMPORT_SCALE = 253,
    ID_IMPORT_TONEMAP = 254,
    ID_IMPORT_PLUGIN = 255,
    ID_IMPORT_RESET = 256,
    ID_IMPORT_MAKE_SET = 257,
    ID_IMPORT_CLOSE = 258,
    ID_IMPORT_REPROJECT = 259,
    ID_IMPORT_PROJECT_FROM = 260,
    ID_IMPORT_PROJECT_TO = 261,
    ID_IMPORT_BLUR_RADIUS = 262,
    ID_IMPORT_BLUR_SLIDER = 263,
    ID_IMPORT_BLUR = 264,
    ID_IMPORT_BLOOM = 265,
    ID_IMPORT_EXPORT_PAGE = 266,
    ID_IMPORT_GENERATE = 267,
    ID_IMPORT_RESTORE_BLUR = 268,
    ID_IMPORT_RESTORE_TONE = 269,
    ID_IMPORT_RESTORE_PLUGIN = 270,
    ID_IMPORT_RESTORE_REPROJECT = 271,
    ID_IMPORT_RESTORE_SCALE = 272,
    ID_IMPORT_SET_NAME = 273,
    ID_IMPORT_FORMAT = 274,  // shared by the icon and the environment/reflection format drop-downs
    ID_IMPORT_EXPORT_IMAGE = 275,
    ID_IMPORT_LOAD_IMAGE = 276,
    ID_IMPORT_SATURATION = 277,
    ID_IMPORT_HUE = 278,
    ID_IMPORT_TRANSFER = 279,
    ID_IMPORT_SET_GAMMA = 280,
};

// Where the page buttons (and the page labels under them, at y 78) stand.
inline constexpr int kPageButtonX[kImportPageCount] = {20, 100, 160, 220, 280};
inline constexpr int kPageButtonY = 28;

class ImportDialog : public wxDialog
{
public:
    // An empty path asks for the panorama. When there is none in the end (cancelled, not an image), the dialog
    // is left without controls: HasSource() tells the caller not to show it.
    ImportDialog(wxWindow* parent, wxWindowID id, const wxString& path, const wxString& title,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                 long style = wxDEFAULT_DIALOG_STYLE, const wxString& name = wxDialogNameStr);
    ~ImportDialog() override;

    bool HasSource() const { return m_hasSource; }
    // Why the panorama could not be used (one sentence naming the file); empty when it was, or when none was
    // chosen.
    wxString m_sourceFailure;
    // Pixels of the panorama that were not finite; their channels were set to 0 as it was loaded, so no page
    // made from it holds NaN or infinity. The source page says how many (m_nonFiniteLabel).
    size_t m_sourceNonFinite = 0;

    // Pages and their pictures.
    void ShowPageControls();
    void RefreshPages();
    void RefreshOutputPages();
    void RefreshPreview();
    // The page preview's background, bands and corner box on any DC of the given size.
    static void PaintBackground(wxDC& dc, const wxSize& size);

    // The environment page made again from the source with the environment record's blur.
    void GenerateEnvironment();
    // The plain and the brightness-dependent blur, showing their progress on the wait bar.
    FreeImagePtr BlurPanorama(FIBITMAP* image, double radius);
    FreeImagePtr BlurPanoramaAdaptive(FIBITMAP* image, double radius, int mode);
    ProgressSink* Progress() { return &m_progress; }

    ImportPage& PageRecord(int page);

    double m_blurRadius = 0.0;
    double m_setGamma = 0.0;
    double m_backgroundGamma = 0.0;
    std::array<wxString, 20> m_ldrFormatNames;
    std::array<wxString, 20> m_iconFormatNames;
    std::array<wxString, 20> m_hdrFormatNames;
    std::array<wxString, 100> m_pluginNames;
    StepHistory m_iconSteps;
    StepHistory m_backgroundSteps;
    StepHistory m_environmentSteps;
    StepHistory m_reflectionSteps;
    wxString m_previewName;
    int m_pluginCount = 0;
    std::array<wxString, 12> m_sizePresetNames;
    wxString m_setName;
    ImportPage m_sourcePage;
    ImportPage m_iconPage;
    ImportPage m_environmentPage;
    ImportPage m_reflectionPage;
    ImportPage m_backgroundPage;
    int m_newSetMade = 0;
    int m_previewPending = 0;
    wxString m_newSetPath;
    wxString m_newSetFolder;
    wxString m_sourcePath;
    wxStaticText* m_titleLabel = nullptr;
    wxStaticText* m_fileNameLabel = nullptr;
    wxStaticText* m_formatLabel = nullptr;
    wxStaticText* m_sizeLabel = nullptr;
    wxStaticText* m_toneMappingLabel = nullptr;
    wxStaticText* m_filterLabel = nullptr;
    std::array<wxStaticText*, kImportPageCount> m_pageLabels{};
    wxStaticText* m_sourceTypeLabel = nullptr;
    wxStaticText* m_reprojectLabel = nullptr;
    wxStaticText* m_reprojectToLabel = nullptr;
    wxStaticText* m_blurLabel = nullptr;
    wxStaticText* m_toneHdrLabel = nullptr;
    wxStaticText* m_setGammaLabel = nullptr;
    wxStaticText* m_antiSpotLabel = nullptr;
    wxStaticText* m_nonFiniteLabel = nullptr;
    MyThumbFrame* m_pagePreview = nullptr;
    int m_iconCropSize = 128;
    WaitButton* m_waitButton = nullptr;
    std::array<wxBitmapButton*, kImportPageCount> m_pageButtons{};
    wxBitmapButton* m_iconPicture = nullptr;
    ApplyButton* m_exportImageButton = nullptr;
    ApplyButton* m_loadImageButton = nullptr;
    MyCheckbox* m_bloomCheck = nullptr;
    MyCheckbox* m_exportCheck = nullptr;
    MyCheckbox* m_hueCheck = nullptr;
    MyCheckbox* m_saturationCheck = nullptr;
    int m_blurMode = 0;
    int m_useLdrSaturation = 1;
    int m_useLdrHue = 1;
    ApplyButton* m_makeSetButton = nullptr;
    ApplyButton* m_closeButton = nullptr;
    ApplyButton* m_generateButton = nullptr;
    ApplyButton* m_resetButton = nullptr;
    std::array<ApplyButton*, 5> m_restoreButtons{};  // blur, tone mapping, plug-in, reprojection, size
    ApplyButton* m_scaleButton = nullptr;
    ApplyButton* m_blurButton = nullptr;
    ApplyButton* m_transferButton = nullptr;
    ApplyButton* m_toneButton = nullptr;
    ApplyButton* m_pluginButton = nullptr;
    ApplyButton* m_reprojectButton = nullptr;
    wxBitmap m_sourceThumb;
    wxBitmap m_backgroundThumb;
    wxBitmap m_environmentThumb;
    wxBitmap m_reflectionThumb;
    wxBitmap m_iconThumb;
    wxBitmap m_sourcePreview;
    wxBitmap m_backgroundPreview;
    wxBitmap m_environmentPreview;
    wxBitmap m_reflectionPreview;
    wxBitmap m_iconBitmap;
    MySlider* m_blurSlider = nullptr;
    std::array<FreeImagePtr, kImportPageCount> m_pageImages;
    int m_currentPage = 0;
    wxTextCtrl* m_pageNameField = nullptr;
    wxTextCtrl* m_widthField = nullptr;
    wxTextCtrl* m_heightField = nullptr;
    wxTextCtrl* m_p1Field = nullptr;
    wxTextCtrl* m_p2Field = nullptr;
    wxTextCtrl* m_p3Field = nullptr;
    wxTextCtrl* m_blurRadiusField = nullptr;
    wxTextCtrl* m_setNameField = nullptr;
    wxTextCtrl* m_setGammaField = nullptr;
    MyPopup* m_sizePresetChoice = nullptr;
    MyPopup* m_toneChoice = nullptr;
    MyPopup* m_backgroundFormatChoice = nullptr;
    MyPopup* m_iconFormatChoice = nullptr;
    MyPopup* m_hdrFormatChoice = nullptr;
    MyPopup* m_pluginChoice = nullptr;
    MyPopup* m_projectFromChoice = nullptr;
    MyPopup* m_projectToChoice = nullptr;

    // Called with the progress notice after each of its texts was painted (tests look at it).
    static std::function<void(wxDialog* notice)> s_noticeShown;
    // Called at each look at a running plug-in with the window that offers to cancel it (tests press it here).
    static std::function<void(wxDialog* notice)> s_pluginWaiting;
    // Tells the user why the set was not made; when empty, a message box.
    std::function<void(const wxString& message)> m_showMessage;
    // Asks whether a set of the same name (or a folder with files) may be replaced: true for yes; when empty, a
    // Yes / No box with No as the default.
    std::function<bool(const wxString& question)> m_askReplace;
    // Tests make a file of the new set fail here (see WriteNewSet).
    std::function<bool(const wxString& path)> m_stageNewSetFile;
    // The progress window of a page operation that runs away from the window's thread, told what it is doing;
    // when empty, one that shows after a moment (tests answer it here).
    std::function<TaskProgress(const wxString& doing)> m_pageProgress;
    // Whether the plug-in folder takes the exchange files (tests run as root, where every folder is writable).
    std::function<bool(const wxString& folder)> m_pluginFolderWritable;

    // The hot-spot reduction of the environment page (the tone row's button there).
    void ApplyAntiSpot();

private:
    void FillChoiceLists();
    void ShowNoticeText(wxDialog* notice, const wxString& text, const wxPoint& pos, int points);
    void CreateControls();
    void CreateLabels();
    void CreateDropDowns(int x0);
    void CreateCheckBoxes();
    void CreateButtons(int x1, int x2);
    void CreateFields(int x0);
    void CreatePictures();
    void MakePagePictures();
    // The panorama as the dialog works on it: its non-finite channels set to 0, and the note saying how many.
    void TakeSource(FreeImagePtr image);
    void ShowSourceNote();

    // The page's fitted preview bitmap (none for the icon page, which shows the source's), its thumb and its
    // format drop-down (none for the source).
    wxBitmap* PreviewBitmapOf(int page);
    wxBitmap* ThumbOf(int page);
    MyPopup* FormatChoiceOf(int page);
    // Rebuilds a page's thumb and fitted preview from its image (one float view for both).
    void MakeThumbAndPreview(int page);
    void ShowOnPreview(const wxBitmap& picture);
    void PlacePageButton(int page);
    void ShowIconPicture();
    // Puts a text into the Filename field. A text longer than the field (the panorama's path on the source page)
    // shows its end, which names the file, and is whole in the field's tooltip.
    void ShowPageName(const wxString& text);
    void ShowTransferRowBySize();
    void ReleasePages();

    StepHistory& HistoryOf(int page);
    void ShowMessage(const wxString& message);
    bool AskReplace(const wxString& question);
    // Runs a plug-in's process while a small window says so and offers to cancel it; the wait bar moves
    // meanwhile, and only that window takes input.
    ProcessOutcome RunPluginProcess(const wxString& name, const std::vector<wxString>& argv);
    // Runs work on a thread of its own while the dialog repaints and its wait bar (and, when the work lasts, a
    // progress window saying `doing`, with Cancel) shows how far it has come. False when it was cancelled or
    // failed (the failure is told): whatever it made is then to be left unused.
    bool RunPageWork(const wxString& doing, const std::function<void(ProgressSink*)>& work);
    // Runs an operation on the current page: with Alt held on the button it only shows the result in the page's
    // picture and the row's restore button; otherwise the result becomes the page, the step is recorded and
    // `applied` runs. An operation without a result, or cancelled, changes nothing. With `doing` it runs through
    // RunPageWork; without, here (the plug-in, which has a window of its own).
    using PageOperation = std::function<FreeImagePtr(FIBITMAP* image, ProgressSink* progress)>;
    void RunPageOperation(ApplyButton* button, int restoreIndex, const PageOperation& operation, const wxString& step,
                          bool refreshPreviewFirst, const std::function<void()>& applied = {},
                          const wxString& doing = wxString());
    void ShowPreviewResult(FIBITMAP* result);
    // Cuts the icon at a click point with side n; false when the point or a size does not allow it.
    bool CropIconAt(int n);

    void OnPageNameText(wxCommandEvent& event);
    void OnSetGammaText(wxCommandEvent& event);
    void OnCropIcon(wxCommandEvent& event);
    void OnFormatChosen(wxCommandEvent& event);
    void OnSizePresetChosen(wxCommandEvent& event);
    void OnToneOperatorChosen(wxCommandEvent& event);
    void OnResetPage(wxCommandEvent& event);
    void OnGeneratePage(wxCommandEvent& event);
    void OnScale(wxCommandEvent& event);
    void OnToneMap(wxCommandEvent& event);
    void OnMakeSet(wxCommandEvent& event);
    // Asks for the collection of a user who has none, keeps it in the settings; false when none was chosen.
    bool ChooseCollectionForNewSet();
    void OnReproject(wxCommandEvent& event);
    void OnSlider(wxCommandEvent& event);
    void OnBlur(wxCommandEvent& event);
    void OnTransferHueSaturation(wxCommandEvent& event);
    void OnBlurRadiusText(wxCommandEvent& event);
    void OnSelectPage(wxCommandEvent& event);
    void OnIconPicture(wxCommandEvent& event);
    void OnClose(wxCommandEvent& event);
    void OnCycleBloom(wxCommandEvent& event);
    void OnToggleHue(wxCommandEvent& event);
    void OnToggleSaturation(wxCommandEvent& event);
    void OnTogglePageEnabled(wxCommandEvent& event);
    void OnPreviewOption(wxCommandEvent& event);
    void OnRunPlugin(wxCommandEvent& event);
    void OnPluginChosen(wxCommandEvent& event);
    void OnLoadImage(wxCommandEvent& event);
    void OnExportImage(wxCommandEvent& event);
    void OnPaint(wxPaintEvent& event);
    // The picture buttons Tab reaches: the page buttons and the icon picture.
    std::vector<wxWindow*> PictureButtons() const;

    bool m_hasSource = false;
    WaitBarProgress m_progress;

    wxDECLARE_EVENT_TABLE();
};
