#include "browser/MyBD.h"

#include <algorithm>

#include <wx/bmpbuttn.h>
#include <wx/dcclient.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "controls/ClientFoot.h"
#include "controls/DelayedProgress.h"
#include "controls/DialogKeys.h"
#include "controls/FirstField.h"
#include "controls/MessageBox.h"
#include "browser/MyBrowseCanvas.h"
#include "browser/SetFolderDialogs.h"
#include "controls/ApplyButton.h"
#include "controls/MyCheckbox.h"
#include "controls/MyIcns.h"
#include "controls/MyPopup.h"
#include "controls/MyPopupDialog.h"
#include "document/SetFolderOperations.h"
#include "platform/FirstShow.h"
#include "settings/Settings.h"
#include "skin/PlateThumbnail.h"
#include "skin/SkinFonts.h"
#include "skin/Skin.h"

wxBEGIN_EVENT_TABLE(MyBD, wxDialog)
    EVT_MOUSE_EVENTS(MyBD::OnMouse)
    EVT_BUTTON(ID_BD_OK, MyBD::OnEdit)
    EVT_COMBOBOX(ID_BD_COLLECTION, MyBD::OnCollectionChosen)
    EVT_BUTTON(ID_BD_EDIT, MyBD::OnEdit)
    EVT_BUTTON(ID_BD_CANCEL, MyBD::OnCancel)
    EVT_BUTTON(ID_BD_BACKGROUND, MyBD::OnShowBackground)
    EVT_BUTTON(ID_BD_ICON, MyBD::OnShowIcon)
    EVT_BUTTON(ID_BD_PREVIEW, MyBD::OnShowPreview)
    EVT_BUTTON(ID_BD_ENVIRONMENT, MyBD::OnShowEnvironment)
    EVT_BUTTON(ID_BD_REFLECTION, MyBD::OnShowReflection)
    EVT_BUTTON(ID_BD_EARTH, MyBD::OnShowEarthMap)
    EVT_BUTTON(ID_BD_NEW, MyBD::OnNew)
    EVT_BUTTON(ID_BD_DUPLICATE, MyBD::OnDuplicateSet)
    EVT_BUTTON(ID_BD_DELETE, MyBD::OnRemoveSet)
    EVT_BUTTON(ID_BD_VIEW_3D, MyBD::OnView3D)
    EVT_BUTTON(ID_BD_VIEW_FLAT, MyBD::OnViewFlat)
    EVT_BUTTON(ID_BD_CONTACT_SHEET, MyBD::OnContactSheet)
    EVT_BUTTON(ID_BD_CONTENT_SHEET, MyBD::OnContentSheet)
    EVT_BUTTON(ID_BD_NAME_FILTER, MyBD::OnToggleNameFilter)
    EVT_BUTTON(ID_BD_COMMENT_FILTER, MyBD::OnToggleCommentFilter)
    EVT_TEXT(ID_BD_FILTER_TEXT, MyBD::OnFilterText)
    EVT_PAINT(MyBD::OnPaint)
wxEND_EVENT_TABLE()

BrowserProgressMaker g_browserProgress = DelayedProgressWindow;

namespace {

wxSize SizeOf(const wxBitmap& bitmap)
{
    return bitmap.IsOk() ? bitmap.GetSize() : wxSize(0, 0);
}

}  // namespace

MyBD::MyBD(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
           long style, const wxString& name, const wxString& openSet)
    : wxDialog(parent, id, title, pos, size, style, name), openSetFile(openSet)
{
    CreateControls();
    grid->openSetFile = openSetFile;
    AnswerEscapeAndReturn(*this, ID_BD_CANCEL, ID_BD_OK);
    m_recoveredNoteWait.SetOwner(this);
    Bind(
        wxEVT_TIMER,
        [this](wxTimerEvent&) {
            wxString none;
            TellRecovered(none);
        },
        m_recoveredNoteWait.GetId());
    // A stopped first scan means the user would rather not wait for this collection: the browser is not shown.
    scanStopped = !ScanCollection();
}

MyBD::~MyBD()
{
    StopFilling();
}

ApplyButton* MyBD::AddButton(int id, const wxBitmap& normal, const wxBitmap& hover, int mode, const wxPoint& pos,
                             const wxSize& size, const wxColour& background)
{
    auto* button = new ApplyButton(this, id, normal, hover, mode, pos, size, wxBORDER_NONE, wxDefaultValidator, "");
    button->SetBackgroundColour(background);
    return button;
}

MyIcns* MyBD::AddIcon(int id, const wxBitmap& bitmap, const wxString& caption, const wxPoint& pos, int extraWidth)
{
    auto* icon = new MyIcns(this, id, bitmap, caption, pos, wxSize(SizeOf(bitmap).x + extraWidth, 17));
    icon->SetBackgroundColour(g_skinColours.Cinputbg);
    return icon;
}

wxStaticText* MyBD::AddText(const wxString& text, const wxPoint& pos, int points, bool bold)
{
    auto* label = new wxStaticText(this, wxID_ANY, wxString(), pos, wxDefaultSize, wxBORDER_NONE, "staticText");
    label->SetFont(SkinFont(points, bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL));
    label->SetForegroundColour(g_skinColours.Cfg);
    label->SetBackgroundColour(g_skinColours.Cbg);
    label->SetLabelText(text);
    FitToText(label);
    return label;
}

void MyBD::CreateControls()
{
    CreateCollectionChoice();
    CreateImageView();
    CreateOkAndCancel();
    CreatePictureButtons();
    CreateCommandIcons();
    CreateFilterRow();
    HidePictureButtons();
    CreateInfoTexts();
    CreateViewerButtons();
    CreateIconView();
    CreateGrid();
    // Tab goes down the dialog as the eye does: the filter row, the collection beside it, then the sets.
    collectionPopup->MoveAfterInTabOrder(commentCheck);
    grid->MoveAfterInTabOrder(collectionPopup);
}

void MyBD::CreateCollectionChoice()
{
    const wxString firstChoice[] = {wxString()};
    collectionPopup = new MyPopup(this, ID_BD_COLLECTION, imageBitmap, 8, 1, firstChoice, wxPoint(400, 20),
                                  wxSize(200, 15), wxBORDER_NONE | wxBU_LEFT, wxDefaultValidator, "");
    collectionPopup->UseInputColours();
    collectionPopup->m_list->m_items = CollectionFolders;
    const int folders = static_cast<int>(CollectionFolders.size());
    collectionPopup->m_itemCount = folders;
    collectionPopup->SetSelection(CollectionIndex >= 0 && CollectionIndex < folders ? CollectionIndex : 0);
    collectionPopup->SetWindowStyle(wxBU_LEFT);
}

void MyBD::CreateImageView()
{
    imageView = new wxBitmapButton(this, ID_BD_IMAGE_VIEW, imageBitmap, wxPoint(356, 395), wxSize(256, 128),
                                   wxBORDER_NONE);
    imageView->SetBackgroundColour(g_skinColours.CE1bg);
    // Only a picture: nothing for Tab to stop at.
    imageView->DisableFocusFromKeyboard();
}

void MyBD::CreateOkAndCancel()
{
    const SkinBitmaps& skin = g_skinBitmaps;
    // The corner box is drawn from the client size: the title bar's height is not known on every desktop, and a
    // window manager's frame may take its room only after construction.
    const wxSize client = GetClientSize();
    okButton = AddButton(ID_BD_OK, skin.butok, skin.butok_mo, 0, wxPoint(client.x - 35, client.y - 28),
                         SizeOf(skin.butok), g_skinColours.COk);
    cancelButton = AddButton(ID_BD_CANCEL, skin.butcancel, skin.butcancel_mo, 0,
                             wxPoint(client.x - 60, client.y - 28), SizeOf(skin.butcancel), g_skinColours.COk);
    KeepToClientFoot(*this, {okButton, cancelButton}, FootRule::MoveWithRight);
}

void MyBD::CreatePictureButtons()
{
    const SkinBitmaps& skin = g_skinBitmaps;
    const wxColour& background = g_skinColours.Cbg;
    iconButton = AddButton(ID_BD_ICON, skin.thmbg, skin.thmbg_mo, 3, wxPoint(356, 355), SizeOf(skin.thmbg),
                           background);
    previewButton = AddButton(ID_BD_PREVIEW, skin.prvbg, skin.prvbg_mo, 3, wxPoint(386, 355), SizeOf(skin.thmbg),
                              background);
    backgroundButton = AddButton(ID_BD_BACKGROUND, skin.bgbg, skin.bgbg_mo, 3, wxPoint(416, 355),
                                 SizeOf(skin.bgbg), background);
    environmentButton = AddButton(ID_BD_ENVIRONMENT, skin.envbg, skin.envbg_mo, 3, wxPoint(446, 355),
                                  SizeOf(skin.envbg), background);
    reflectionButton = AddButton(ID_BD_REFLECTION, skin.refbg, skin.refbg_mo, 3, wxPoint(476, 355),
                                 SizeOf(skin.refbg), background);
    earthButton = AddButton(ID_BD_EARTH, skin.geobg, skin.geobg_mo, 0, wxPoint(506, 355), SizeOf(skin.refbg),
                            background);
    for (ApplyButton* button : {iconButton, previewButton, backgroundButton, environmentButton, reflectionButton,
                                earthButton})
        button->m_overlayIcon = 0;
}

void MyBD::CreateCommandIcons()
{
    const SkinBitmaps& skin = g_skinBitmaps;
    newIcon = AddIcon(ID_BD_NEW, skin.bnew, "New", wxPoint(5, 535), 50);
    editIcon = AddIcon(ID_BD_EDIT, skin.bedit, "Edit", wxPoint(80, 535), 50);
    duplicateIcon = AddIcon(ID_BD_DUPLICATE, skin.bdub, "Duplicate", wxPoint(155, 535), 70);
    deleteIcon = AddIcon(ID_BD_DELETE, skin.bdel, "Delete", wxPoint(250, 535), 50);
    contentSheetIcon = AddIcon(ID_BD_CONTENT_SHEET, skin.bhtml, "Content Sheet", wxPoint(325, 535), 150);
    // Each icon is as wide as its caption: "Content Sheet" runs past x 425, where the other sheet icon would start.
    const int contactLeft = std::max(425, contentSheetIcon->GetRect().GetRight() + 6);
    contactSheetIcon = AddIcon(ID_BD_CONTACT_SHEET, skin.bhtml, "Contact Sheet", wxPoint(contactLeft, 535), 150);
    // These need a chosen set; a press on one shows them.
    for (MyIcns* icon : {contentSheetIcon, deleteIcon, duplicateIcon, editIcon})
        icon->Hide();
}

void MyBD::CreateFilterRow()
{
    filterField = new wxTextCtrl(this, ID_BD_FILTER_TEXT, wxString(), wxPoint(10, 22), wxSize(200, 15),
                                 wxTE_PROCESS_ENTER | wxBORDER_NONE);
    filterField->SetFont(SkinFont(8));
    filterField->SetForegroundColour(g_skinColours.Cinputfg);
    filterField->SetBackgroundColour(g_skinColours.Cinputbg);

    nameCheck = new MyCheckbox(this, ID_BD_NAME_FILTER, wxNullBitmap, "Name", wxPoint(220, 22), wxSize(80, 15));
    commentCheck =
        new MyCheckbox(this, ID_BD_COMMENT_FILTER, wxNullBitmap, "Comment", wxPoint(280, 22), wxSize(80, 15));
    nameCheck->m_state = nameFilterOn;
    commentCheck->m_state = commentFilterOn;
    // Typing in the browser filters the collection; Return and Escape still answer the dialog.
    TypeFirstInto(*filterField);
}

void MyBD::CreateInfoTexts()
{
    titleText = AddText("Browse Vexa-collection", wxPoint(10, 1), 12, true);
    nameText = AddText(wxString(), wxPoint(350, 40), 12, true);
    authorCaption = AddText("Author", wxPoint(350, 220), 8, false);
    locationCaption = AddText("Location", wxPoint(350, 260), 8, false);
    commentCaption = AddText("Comment", wxPoint(350, 300), 8, false);
    authorText = AddText(wxString(), wxPoint(380, 235), 8, false);
    locationText = AddText(wxString(), wxPoint(380, 275), 8, false);
    commentText = AddText(wxString(), wxPoint(380, 315), 8, false);
}

void MyBD::CreateViewerButtons()
{
    const SkinBitmaps& skin = g_skinBitmaps;
    view3dButton = AddButton(ID_BD_VIEW_3D, skin.map_sphere, skin.map_sphere_mo, 0, wxPoint(593, 368),
                             SizeOf(skin.map_sphere), g_skinColours.Cbg);
    view3dButton->Hide();
    viewFlatButton = AddButton(ID_BD_VIEW_FLAT, skin.map_rect, skin.map_rect_mo, 0, wxPoint(568, 368),
                               SizeOf(skin.map_rect), g_skinColours.Cbg);
    viewFlatButton->Hide();
}

void MyBD::CreateIconView()
{
    iconBitmap = wxBitmap();
    iconView = new wxBitmapButton(this, wxID_ANY, iconBitmap, wxPoint(380, 66), wxSize(128, 128), wxBORDER_NONE);
    iconView->SetBackgroundColour(g_skinColours.CE1bg);
    iconView->DisableFocusFromKeyboard();
}

void MyBD::CreateGrid()
{
    grid = new MyBrowseCanvas(this, wxID_ANY, wxPoint(0, 40), wxSize(335, 483));
    grid->SetScrollRate(0, 20);
    grid->SetThemeEnabled(false);
    grid->SetForegroundColour(g_skinColours.Cfg);
    grid->SetBackgroundColour(g_skinColours.Cbg);
    grid->filterByName = 1;
    grid->filterByComment = 1;
    grid->selectedEntry = -1;
    grid->onKeyChoice = [this](int k) { ChooseEntry(k); };
    // One line for the whole scan, kept up as rows scrolled into view try their icons.
    // Beside the title, in the row above the collection list (y 20), which its text passes over at x 400.
    thumbnailNote = AddText(wxString(), wxPoint(230, 2), 8, false);
    grid->onThumbnailFailures = [this](int failures) {
        thumbnailNote->SetLabelText(ThumbnailFailureNotice(failures));
        thumbnailNote->SetSize(thumbnailNote->GetBestSize());
    };
    // Below the command icons, where no set's texts or pictures ever reach.
    fillNote = AddText(wxString(), wxPoint(8, std::max(555, GetClientSize().y - 17)), 8, false);
    KeepToClientFoot(*this, {fillNote}, FootRule::Move);
}

void MyBD::HidePictureButtons()
{
    for (ApplyButton* button : {iconButton, previewButton, backgroundButton, environmentButton, reflectionButton,
                                earthButton})
        button->Hide();
}

void MyBD::TellRecovered(wxString& recovered)
{
    if (!recovered.empty())
        m_recoveredNote += (m_recoveredNote.empty() ? "" : "\n\n") + recovered;
    recovered.clear();
    // The first scan is made before the browser is shown: a box shown then would stand behind it.
    if (!m_recoveredNote.empty() && IsShown())
        CallAfter([this] {
            // Under a window manager the browser's first showing waits for its answer; a box mapped before it
            // would stand beneath the browser, which keeps the keys, so that a Return meant for the box closes it.
            if (!IsMappedOnScreen(GetHandle()))
            {
                m_recoveredNoteWait.StartOnce(50);
                return;
            }
            const wxString note = std::move(m_recoveredNote);
            m_recoveredNote.clear();
            if (!note.empty())
                // Nothing failed now: the change was made whole (or put back), which the box says.
                ShowMessage(note, wxICON_WARNING);
        });
}

void MyBD::ShowMessage(const wxString& message, long icon)
{
    // The hook tells what failed; a notice that nothing went wrong is a box over the browser with its own sign.
    if (m_showMessage && icon == wxICON_ERROR)
        m_showMessage(message);
    else
        ShowMessageBox(this, message, "Tessaro", wxOK | icon);
}

wxBitmap MyBD::LoadThumbnailBitmap(const wxString& path, int size)
{
    result = BROWSE_NONE;
    return LoadPlateThumbnail(path, size);
}

int MyBD::ShowModal()
{
    if (scanStopped)
        return wxID_CANCEL;
    // At start the main window is not shown yet, and a window manager placing the browser by it put the browser's
    // lower half, with its buttons, below a 1024-pixel screen.
    if (GetParent() && !GetParent()->IsShown())
        CentreOnScreen();
    // What the first scan did, told over the browser once it shows.
    CallAfter([this] {
        wxString none;
        TellRecovered(none);
    });
    return wxDialog::ShowModal();
}

bool MyBD::ReadCollection()
{
    wxBusyCursor busy;
    // Before the browser is shown its progress window stands over the main window.
    const TaskProgress progress =
        g_browserProgress(IsShown() ? this : GetParent(), "Reading the collection",
                          "Reading the sets of " + CurrentCollectionFolder);
    StopFilling();
    return ScanCollectionFolder(CurrentCollectionFolder, *grid, progress, kFoldersBeforeFirstRows);
}

void MyBD::ShowScannedCollection()
{
    TellRecovered(grid->recovered);
    grid->ClearThumbnails();
    grid->FitVirtualSizeToEntries();
    // The rows in sight at once; the others as they are scrolled into view.
    const RowRange rows = grid->RowsInView();
    grid->MakeThumbnails(rows.first, rows.end);
    if (grid->entryCount > 0)
        result = BROWSE_NONE;  // a collection with a set in it is no reason to reopen
    ++scanCount;
    if (IsPartialScan(*grid))
        StartFilling();
}

void MyBD::StartFilling()
{
    StopFilling();
    m_stopFill = false;
    m_filling = std::make_unique<CollectionModel>();
    m_filling->openSetFile = grid->openSetFile;
    const int fill = ++m_fill;
    ShowFillProgress(fill, grid->foldersRead, grid->foldersListed);
    m_fillThread = std::thread([this, fill, folder = CurrentCollectionFolder, model = m_filling.get()] {
        const bool complete = ScanCollectionFolder(folder, *model, [this, fill](int done, int total) {
            if (m_stopFill)
                return false;
            CallAfter([this, fill, done, total] { ShowFillProgress(fill, done, total); });
            return true;
        });
        CallAfter([this, fill, complete] { TakeFilledCollection(fill, complete); });
    });
}

void MyBD::StopFilling()
{
    ++m_fill;  // what the stopped thread has queued is ignored
    m_stopFill = true;
    if (m_fillThread.joinable())
        m_fillThread.join();
    m_filling.reset();
    if (fillNote)
        fillNote->SetLabelText(wxString());
}

void MyBD::ShowFillProgress(int fill, int done, int total)
{
    if (fill != m_fill || !m_filling)
        return;
    // The thread starts over from the first folder; the folders already shown count as read.
    m_fillDone = std::max(done, grid->foldersRead);
    m_fillTotal = total;
    fillNote->SetLabelText(wxString::Format("Reading the sets: %d of %d folders", m_fillDone, m_fillTotal));
    FitToText(fillNote);
}

void MyBD::TakeFilledCollection(int fill, bool complete)
{
    if (fill != m_fill || !m_filling)
        return;
    if (m_fillThread.joinable())
        m_fillThread.join();
    const std::unique_ptr<CollectionModel> filled = std::move(m_filling);
    fillNote->SetLabelText(wxString());
    TellRecovered(filled->recovered);
    if (!complete)
        return;
    grid->TakeFilledSets(std::move(*filled));
    // The chosen set stays chosen wherever the whole listing put it.
    if (chosenEntry >= 0)
    {
        chosenEntry = grid->selectedEntry;
        chosenListing = chosenEntry >= 0 ? grid->ListingOf(chosenEntry) : -1;
    }
    if (grid->entryCount > 0)
        result = BROWSE_NONE;
    const RowRange rows = grid->RowsInView();
    grid->MakeThumbnails(rows.first, rows.end);
    grid->Refresh();
}

bool MyBD::ScanCollection()
{
    if (!ReadCollection())
        return false;
    ShowScannedCollection();
    return true;
}

void MyBD::ItemAt(int& listing, int& entry) const
{
    entry = ::HitTest(*grid, grid->clickY);
    listing = entry >= 0 ? grid->ListingOf(entry) : -1;
}

void MyBD::CloseSteps()
{
    StopFilling();
    grid->entryThumb.clear();
    iconBitmap = wxBitmap();
    scratchImage = wxImage();
    if (iconView)
    {
        iconView->Destroy();
        iconView = nullptr;
    }
    // The grid may be the window whose event is running (a double click on it): it is put out of sight here and
    // destroyed with the dialog.
    grid->Hide();
    Close(true);
}

void MyBD::OnPaint(wxPaintEvent& /*event*/)
{
    wxPaintDC dc(this);
    const wxSize client = GetClientSize();
    dc.SetPen(wxPen(g_skinColours.COk, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(g_skinColours.COk, wxBRUSHSTYLE_SOLID));
    dc.DrawRoundedRectangle(client.x - 90, client.y - 30, 120, 60, 10);
    dc.SetPen(wxPen(g_skinColours.CE2bg, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(g_skinColours.CE2bg, wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(330, 60, 400, 140);
    dc.DrawLine(0, 39, client.x, 39);
    dc.DrawLine(0, 523, client.x, 523);
}

void MyBD::OnMouse(wxMouseEvent& event)
{
    if (!grid || !grid->IsShown())
        return;
    const int rotation = event.GetWheelRotation();
    if (rotation != 0)
    {
        int x = 0;
        int y = 0;
        grid->GetViewStart(&x, &y);
        grid->Scroll(x, rotation < 0 ? y + 4 : y - 4);
        grid->Refresh();
    }

    // A press on the dialog's own surface reuses the grid's last click.
    if (event.LeftDown() && grid->clickX > 0 && grid->clickY > 0)
    {
        int i = -1;
        int k = -1;
        ItemAt(i, k);
        if (k >= 0)
            ChooseEntry(k);
    }

    if (event.ButtonDClick() && grid->clickX > 0 && grid->clickY > 0)
    {
        int i = -1;
        int k = -1;
        ItemAt(i, k);
        if (k >= 0)
        {
            chosenSetFile = grid->entrySetFile[static_cast<size_t>(i)];
            chosenSetFolder = grid->entryFolder[static_cast<size_t>(i)];
            if (!chosenSetFile.empty())
                result = BROWSE_EDIT;
            CloseSteps();
        }
    }
}

void MyBD::ChooseEntry(int k)
{
    const int i = grid->ListingOf(k);
    iconBitmap = LoadThumbnailBitmap(grid->entryIconFile[static_cast<size_t>(k)], 128);
    if (iconView)
        iconView->SetBitmapLabel(iconBitmap.IsOk() ? iconBitmap : wxBitmap(wxImage(1, 1, true)));
    grid->selectedEntry = k;
    chosenSetFile = grid->entrySetFile[static_cast<size_t>(i)];
    chosenSetFolder = grid->entryFolder[static_cast<size_t>(i)];
    chosenEntry = k;
    chosenListing = i;
    for (MyIcns* icon : {contentSheetIcon, deleteIcon, duplicateIcon, editIcon})
        icon->Show();
    viewFlatButton->Hide();
    view3dButton->Hide();
    ShowSetInfo(k);
    grid->Refresh();
}

void MyBD::OnEdit(wxCommandEvent& /*event*/)
{
    if (!chosenSetFile.empty())
        result = BROWSE_EDIT;
    CloseSteps();
}

void MyBD::OnNew(wxCommandEvent& /*event*/)
{
    result = BROWSE_NEW;
    CloseSteps();
}

void MyBD::OnCancel(wxCommandEvent& /*event*/)
{
    CloseSteps();
}

void MyBD::OnCollectionChosen(wxCommandEvent& /*event*/)
{
    const wxString shownFolder = CurrentCollectionFolder;
    const int shownIndex = CollectionIndex;
    if (!ChooseCollection(collectionPopup->m_selection))
        return;
    if (!ReadCollection())
    {
        // Stopped: the browser stays on the collection it shows, and so does the choice.
        CurrentCollectionFolder = shownFolder;
        CollectionIndex = shownIndex;
        const int folders = static_cast<int>(CollectionFolders.size());
        collectionPopup->SetSelection(shownIndex >= 0 && shownIndex < folders ? shownIndex : 0);
        collectionPopup->Refresh();
        // The scan stopped the reading of the rest of the shown collection; it goes on.
        if (IsPartialScan(*grid))
            StartFilling();
        return;
    }
    // Stays only when the new collection holds no set: the scan's thumbnails put it back to none.
    result = BROWSE_REOPEN;
    grid->entryThumb.clear();
    grid->filterByName = 1;
    grid->filterByComment = 1;
    grid->selectedEntry = -1;
    chosenEntry = -1;
    chosenListing = -1;
    nameFilterOn = 1;
    commentFilterOn = 1;
    nameCheck->m_state = nameFilterOn;
    commentCheck->m_state = commentFilterOn;
    nameCheck->Refresh();
    commentCheck->Refresh();
    HidePictureButtons();
    ShowScannedCollection();
    grid->Refresh();
}

void MyBD::OnToggleNameFilter(wxCommandEvent& /*event*/)
{
    nameFilterOn = nameCheck->m_state == 0 ? 1 : 0;
    nameCheck->m_state = nameFilterOn;
    nameCheck->Refresh();
    grid->filterByName = nameFilterOn;
    grid->FitVirtualSizeToEntries();
    grid->Refresh();
}

void MyBD::OnToggleCommentFilter(wxCommandEvent& /*event*/)
{
    commentFilterOn = commentCheck->m_state == 0 ? 1 : 0;
    commentCheck->m_state = commentFilterOn;
    commentCheck->Refresh();
    grid->filterByComment = commentFilterOn;
    grid->FitVirtualSizeToEntries();
    grid->Refresh();
}

void MyBD::OnFilterText(wxCommandEvent& /*event*/)
{
    grid->filterText = filterField->GetValue();
    grid->FitVirtualSizeToEntries();
    grid->Refresh();
}

void MyBD::OnRemoveSet(wxCommandEvent& /*event*/)
{
    if (chosenListing < 0 || chosenListing >= grid->entryCount)
        return;
    const wxString folder =
        wxFileName(grid->entrySetFile[static_cast<size_t>(chosenListing)]).GetPath(wxPATH_GET_VOLUME);
    {
        MyDelDiag question(this, wxID_ANY, "Delete");
        const bool chosen = chosenEntry >= 0 && chosenEntry < static_cast<int>(grid->entryName.size());
        wxString setName = chosen ? grid->entryName[static_cast<size_t>(chosenEntry)] : wxString();
        setName.Trim(true).Trim(false);
        question.ShowSet(setName.empty() ? wxFileName(folder).GetFullName() : setName, folder);
        const SetFolderRemoval plan = PlanSetFolderRemoval(folder);
        // The chosen set is named above; any other description in its folder would go unseen with it.
        if (plan.descriptions.size() > 1)
            question.ShowDescriptions(DescribeEntries(folder, plan.descriptions), plan.descriptions.size());
        // A link is all that goes; the user is told what stays.
        const wxString linkTarget = SetFolderLinkTarget(folder);
        const bool removesOpenSet = RemovesOpenSet(openSetFile, folder, !linkTarget.empty());
        if (removesOpenSet)
            question.ShowOpenInEditor(openSetHasEdits);
        if (!linkTarget.empty())
            question.ShowLinkTarget(linkTarget);
        else if (!plan.kept.empty())
            question.ShowKept(DescribeEntries(folder, plan.kept));
        question.m_result = 0;
        question.ShowModal();
        if (question.m_result == 1)
        {
            RemoveGuards guards;
            guards.homeFolder = wxGetHomeDir();
            guards.collectionFolders = CollectionFolders;
            guards.collectionFolders.push_back(CurrentCollectionFolder);
            const RemoveResult removed = RemoveSetFiles(folder, guards);
            // What failed is a failure; a folder left holding what the question named is told as it stands.
            if (!removed.message.empty())
                ShowMessage(removed.message + (removed.keptNote.empty() ? "" : "\n\n" + removed.keptNote));
            else if (!removed.keptNote.empty())
                ShowMessage(removed.keptNote, wxICON_INFORMATION);
            // Only a set whose file went is closed: one whose file could not be deleted stays open and savable.
            openSetRemoved = removesOpenSet && !wxFileName::Exists(openSetFile);
        }
    }
    // Answered either way, the browser reopens on the collection as it now is.
    result = BROWSE_REOPEN;
    CloseSteps();
}

void MyBD::OnDuplicateSet(wxCommandEvent& /*event*/)
{
    if (chosenListing < 0 || chosenListing >= grid->entryCount)
        return;
    const size_t i = static_cast<size_t>(chosenListing);
    DuplicateResult copied;
    wxString destination;
    {
        MyDupliDialog question(this, wxID_ANY, "Duplicate");
        question.SetBackgroundColour(g_skinColours.Cbg);
        question.SetForegroundColour(g_skinColours.Cfg);
        question.ShowSource(grid->entrySetFile[i]);
        // A new folder of its own, so that the collection lists the copy and no other set is written into.
        question.SetDestination(FreeCopyFolder(CurrentCollectionFolder, grid->entryFolder[i]));
        question.m_sourceText->Refresh();
        std::vector<wxString> collections = CollectionFolders;
        collections.push_back(CurrentCollectionFolder);
        question.m_refusal = [&](const wxString& typed) {
            return DuplicateRefusal(grid->entrySetFile[i], grid->entryFolder[i],
                                    DuplicateDestination(typed, CurrentCollectionFolder), collections);
        };
        question.m_result = 0;
        question.ShowModal();
        if (question.m_result != 1)
            return;
        destination = DuplicateDestination(question.Destination(), CurrentCollectionFolder);
        copied = DuplicateSet(grid->entrySetFile[i], grid->entryFolder[i], destination, collections);
    }
    // What failed and what was left out, in one message after the copy: a copy without its pictures must not
    // look complete. Every name whole, with its reason.
    wxString message = copied.message;
    if (!copied.setFileCopy.empty() && !copied.skippedFiles.empty())
    {
        message << (message.empty() ? "" : "\n\n") << "The copy in \"" << destination
                << "\" was made without these files the set names:";
        for (size_t k = 0; k < copied.skippedFiles.size(); ++k)
            message << "\n\"" << copied.skippedFiles[k] << "\": "
                    << (k < copied.skipReasons.size() ? copied.skipReasons[k] : wxString("not copied")) << ".";
    }
    // A copy made without some files is a warning; a copy refused or taken back, a failure.
    if (!message.empty())
        ShowMessage(message, copied.setFileCopy.empty() ? wxICON_ERROR : wxICON_WARNING);
    // Nothing written: the browser stays as it is.
    if (copied.refused)
        return;
    result = BROWSE_REOPEN;
    CloseSteps();
}
