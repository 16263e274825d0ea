// The collection browser: a modal dialog over the sets of one collection. The grid lists them (filtered by the
// field and the Name/Comment boxes), a press selects one and fills the info panel, and the bottom row's
// commands end the run with a BrowseResult in `result` for the caller to act on.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/timer.h>

#include "browser/BrowseResult.h"
#include "browser/CollectionScan.h"
#include "controls/DelayedProgress.h"

class ApplyButton;
class MyBrowseCanvas;
class MyCheckbox;
class MyIcns;
class MyPopup;
class wxBitmapButton;
class wxStaticText;
class wxTextCtrl;
class WritePlace;

// The browser's control ids.
inline constexpr int ID_BD_OK = 401;
inline constexpr int ID_BD_CANCEL = 402;
inline constexpr int ID_BD_ICON = 403;
inline constexpr int ID_BD_BACKGROUND = 404;
inline constexpr int ID_BD_ENVIRONMENT = 405;
inline constexpr int ID_BD_REFLECTION = 406;
inline constexpr int ID_BD_IMAGE_VIEW = 407;
inline constexpr int ID_BD_NEW = 408;
inline constexpr int ID_BD_EDIT = 409;
inline constexpr int ID_BD_DUPLICATE = 410;
inline constexpr int ID_BD_CONTENT_SHEET = 411;
inline constexpr int ID_BD_DELETE = 412;
inline constexpr int ID_BD_VIEW_3D = 413;
inline constexpr int ID_BD_VIEW_FLAT = 414;
inline constexpr int ID_BD_EARTH = 415;
inline constexpr int ID_BD_FILTER_TEXT = 417;
inline constexpr int ID_BD_NAME_FILTER = 418;
inline constexpr int ID_BD_COMMENT_FILTER = 419;
inline constexpr int ID_BD_CONTACT_SHEET = 420;
inline constexpr int ID_BD_COLLECTION = 422;
inline constexpr int ID_BD_PREVIEW = 423;

// Asks for the path of an HTML page to write (message, start folder, proposed file name): the path, or nothing
// when the user cancelled. The page need not exist, and an existing one is replaced without a question.
using SheetPathChooser = std::function<std::optional<wxString>(wxWindow* parent, const wxString& message,
                                                               const wxString& folder, const wxString& name)>;
std::optional<wxString> ChooseSheetPathWithDialog(wxWindow* parent, const wxString& message, const wxString& folder,
                                                  const wxString& name);
// What the sheet commands ask; tests put their own answer here.
extern SheetPathChooser g_sheetPathChooser;

// How the browser shows a long task (a collection scan, a contact sheet): told how far the task has come (done of
// total), it answers false once the user asked to stop. The one the browser uses shows a progress window with a
// Cancel button when the task has lasted a moment; tests put their own maker here.
using BrowserProgressMaker =
    std::function<TaskProgress(wxWindow* parent, const wxString& title, const wxString& message)>;
extern BrowserProgressMaker g_browserProgress;

class MyBD : public wxDialog
{
public:
    // Builds the whole dialog and scans CurrentCollectionFolder; `openSet` is the set file open in the editor
    // (openSetFile).
    MyBD(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
         const wxSize& size = wxSize(640, 600), long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX,
         const wxString& name = "dialogBox", const wxString& openSet = wxString());
    ~MyBD() override;

    // A browser whose first scan was stopped is not shown: the run ends at once with no action.
    int ShowModal() override;

    // Rebuilds the grid's model and thumbnails from CurrentCollectionFolder; false when the user stopped the
    // scan, which leaves the grid as it was.
    bool ScanCollection();
    // True when the scan at construction was stopped.
    bool scanStopped = false;
    // The set under the grid's last click: listing and entry index, both -1 for none.
    void ItemAt(int& listing, int& entry) const;
    // Shows entry k as the chosen set, as a click on its row does: its icon, its information and the commands on
    // a set.
    void ChooseEntry(int k);
    // A size x size thumbnail of the image file; an invalid bitmap when it gives none. Leaves result at 0.
    wxBitmap LoadThumbnailBitmap(const wxString& path, int size);

    // Tells the user what a command could not do; the caller sets it (tests replace it). When empty, a message
    // box.
    std::function<void(const wxString& message)> m_showMessage;

    // The set file open in the editor (empty for none), listed for its folder, and whether it holds unsaved edits,
    // set by the caller: Delete says so when it removes that set, and then sets openSetRemoved for the editor to
    // close it.
    wxString openSetFile;
    bool openSetHasEdits = false;
    bool openSetRemoved = false;

    MyPopup* collectionPopup = nullptr;
    int nameFilterOn = 1;
    int commentFilterOn = 1;
    wxImage scratchImage;
    MyCheckbox* nameCheck = nullptr;
    MyCheckbox* commentCheck = nullptr;
    wxBitmap scratchBitmap;
    wxBitmapButton* iconView = nullptr;
    wxBitmap iconBitmap;
    wxBitmap imageBitmap;
    wxBitmapButton* imageView = nullptr;
    ApplyButton* okButton = nullptr;
    ApplyButton* cancelButton = nullptr;
    int chosenListing = -1;
    int chosenEntry = -1;
    int mapShown = 0;  // 1 background, 2 environment, 3 reflection, 4 earth map, 5 preview
    wxTextCtrl* filterField = nullptr;
    MyIcns* newIcon = nullptr;
    MyIcns* editIcon = nullptr;
    MyIcns* duplicateIcon = nullptr;
    MyIcns* contentSheetIcon = nullptr;
    MyIcns* contactSheetIcon = nullptr;
    MyIcns* deleteIcon = nullptr;
    ApplyButton* iconButton = nullptr;
    ApplyButton* previewButton = nullptr;
    ApplyButton* backgroundButton = nullptr;
    ApplyButton* environmentButton = nullptr;
    ApplyButton* reflectionButton = nullptr;
    ApplyButton* earthButton = nullptr;
    ApplyButton* view3dButton = nullptr;
    ApplyButton* viewFlatButton = nullptr;
    int result = BROWSE_NONE;
    wxString chosenSetFile;
    wxString chosenSetFolder;
    MyBrowseCanvas* grid = nullptr;
    wxStaticText* titleText = nullptr;
    wxStaticText* thumbnailNote = nullptr;  // how many thumbnails of this scan did not load; empty when all did
    wxStaticText* nameText = nullptr;
    wxStaticText* locationCaption = nullptr;
    wxStaticText* authorCaption = nullptr;
    wxStaticText* commentCaption = nullptr;
    wxStaticText* locationText = nullptr;
    wxStaticText* authorText = nullptr;
    wxStaticText* commentText = nullptr;

    // Counts the scans, so that tests can tell a rescan from none.
    int scanCount = 0;
    // Says how far the rest of a large collection has been read; empty once it is all shown.
    wxStaticText* fillNote = nullptr;
    // Whether the rest of the collection is still being read.
    bool IsFilling() const { return m_filling != nullptr; }

    // The picture of an image file fitted into 256 x 128 (never enlarged); an invalid bitmap when the file gives
    // none. LastImagePath names the file afterwards, whether it loaded or not.
    wxBitmap LoadPreviewBitmap(const wxString& path);
    // The 256 x 128 window of the skin's world map around a location, marked in red; an invalid bitmap when the
    // map does not load.
    wxBitmap MakeEarthMapBitmap(float latitude, float longitude);
    // Writes the content page of a set (its icon and map thumbnails beside the page's name) and says whether the
    // page was written; what failed is added to `failures`.
    bool WriteSetHtml(const wxString& setFile, const WritePlace& page, const wxString& setFolder,
                      std::vector<wxString>& failures);

private:
    void CreateControls();
    // The parts of CreateControls, in the order the controls are made.
    void CreateCollectionChoice();
    void CreateImageView();
    void CreateOkAndCancel();
    void CreatePictureButtons();
    void CreateCommandIcons();
    void CreateFilterRow();
    void CreateInfoTexts();
    void CreateViewerButtons();
    void CreateIconView();
    void CreateGrid();
    // The two halves of a scan: the model read from the collection (the part that can be stopped), then the
    // grid fitted to it with the thumbnails of the rows in sight.
    bool ReadCollection();
    void ShowScannedCollection();
    // The rest of a partly read collection, read on a thread of its own while the browser is in use; its sets
    // replace the shown ones when it is done. Stopping waits for the thread and forgets what it read.
    void StartFilling();
    void StopFilling();
    void ShowFillProgress(int fill, int done, int total);
    void TakeFilledCollection(int fill, bool complete);
    ApplyButton* AddButton(int id, const wxBitmap& normal, const wxBitmap& hover, int mode, const wxPoint& pos,
                           const wxSize& size, const wxColour& background);
    MyIcns* AddIcon(int id, const wxBitmap& bitmap, const wxString& caption, const wxPoint& pos, int extraWidth);
    wxStaticText* AddText(const wxString& text, const wxPoint& pos, int points, bool bold);
    void HidePictureButtons();
    // A failure by default, told through m_showMessage when set; a notice that nothing went wrong passes
    // wxICON_INFORMATION (or wxICON_WARNING) and is a box of its own over the browser.
    void ShowMessage(const wxString& message, long icon = wxICON_ERROR);
    // Tells what the scan did to changes of a set's files it found cut off, and forgets it.
    void TellRecovered(wxString& recovered);
    wxString m_recoveredNote;  // what the scans did that is not told yet
    wxTimer m_recoveredNoteWait;  // asks again until the browser itself is on the screen

    // What a press on a set fills in beside the selection: texts, picture buttons, the image view.
    void ShowSetInfo(int entry);
    // Ends the run: thumbnails released, the grid and icon view out of use, the dialog closed with force.
    void CloseSteps();

    // The file of the map the image view shows (background, environment or reflection); empty for any other
    // picture or while no set is chosen.
    wxString ShownMapPath() const;
    // The same for the viewers; a map the set names with no path (empty, or leading out of its folder) is told.
    wxString MapToView();
    void ShowPicture(const wxString& path);
    // The chosen set's picture of one kind in the image view; `present` (a map's flag) shows the viewer buttons,
    // `shown` (when not 0) becomes mapShown.
    void ShowEntryPicture(std::vector<wxString> CollectionModel::*path, std::vector<int> CollectionModel::*present,
                          int shown);
    void ReportSheetFailures(const std::vector<wxString>& failures, long icon = wxICON_ERROR);
    // Opens a written sheet in the web browser; when none shows it, the user is told where it is.
    void ShowWrittenSheet(const wxString& sheet, const wxString& pagePath);

    void OnShowBackground(wxCommandEvent& event);
    void OnShowIcon(wxCommandEvent& event);
    void OnShowPreview(wxCommandEvent& event);
    void OnShowEnvironment(wxCommandEvent& event);
    void OnShowReflection(wxCommandEvent& event);
    void OnShowEarthMap(wxCommandEvent& event);
    void OnView3D(wxCommandEvent& event);
    void OnViewFlat(wxCommandEvent& event);
    void OnContactSheet(wxCommandEvent& event);
    void OnContentSheet(wxCommandEvent& event);

    void OnMouse(wxMouseEvent& event);
    void OnEdit(wxCommandEvent& event);
    void OnCollectionChosen(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnNew(wxCommandEvent& event);
    void OnDuplicateSet(wxCommandEvent& event);
    void OnRemoveSet(wxCommandEvent& event);
    void OnToggleNameFilter(wxCommandEvent& event);
    void OnToggleCommentFilter(wxCommandEvent& event);
    void OnFilterText(wxCommandEvent& event);
    void OnPaint(wxPaintEvent& event);

    std::unique_ptr<CollectionModel> m_filling;  // written by the filling thread only, until it is done
    std::thread m_fillThread;
    std::atomic<bool> m_stopFill{false};
    int m_fill = 0;  // counts the fills started, so that a report of a stopped one is told apart
    int m_fillDone = 0;  // the folders read of how many, as last reported
    int m_fillTotal = 0;

    wxDECLARE_EVENT_TABLE();
};
