// The collection browser: its grid and thumbnails, filters, collection switch, the commands that end it, and
// the browse loop of the main window, each run answered by a script as a user would.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <optional>

#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "browser/BrowserTestSupport.h"
#include "controls/ApplyButton.h"
#include "controls/MyCheckbox.h"
#include "controls/MyIcns.h"
#include "controls/MyPopup.h"
#include "platform/FolderListing.h"
#include "setdoc/MyFrameSave.h"
#include "setdoc/UnsavedEditsAnswer.h"
#include "skin/MainWindowIds.h"

namespace {

using namespace browsertest;

class Browser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = folder.Path();
        collection = JoinPath(root, "sets");
        WriteCollection(collection, {{"alps", "Alps"}, {"beach", "Beach"}, {"city", "City"}});
        CollectionFolders = {collection, JoinPath(root, "other"), JoinPath(root, "empty")};
        CurrentCollectionFolder = collection;
        CollectionIndex = 0;
        WriteCollection(JoinPath(root, "other"), {{"desert", "Desert"}, {"forest", "Forest"}});
        MakeFolders(JoinPath(root, "empty"));
    }

    // A browser as the main window makes it, not shown.
    MyBD* NewBrowser() { return new MyBD(nullptr, wxID_ANY, "Browse"); }

    mainwindow::BuiltSkin skin;
    SavedCollections saved;
    TempFolder folder;
    wxString root;
    wxString collection;
};

TEST_F(Browser, ScanMakesTheGridAndItsThumbnails)
{
    // A set whose icon is missing, one with none at all.
    WriteCollection(collection, {{"dusk", "Dusk", "", "ICOfile = \"gone.png\"\r\n", false},
                                 {"empty", "Empty", "", "", false}});
    MyBD* browser = NewBrowser();
    MyBrowseCanvas* grid = browser->grid;
    ASSERT_EQ(grid->entryCount, 5);
    EXPECT_EQ(grid->thumbCount, 5);
    EXPECT_EQ(browser->result, BROWSE_NONE);
    // The scrolled height follows the rows (the window is made lower so that they do not fit).
    grid->SetSize(335, 100);
    EXPECT_EQ(grid->GetVirtualSize().y, 5 * kGridRowHeight);
    // Listing: alps, beach, city, dusk, empty; entry 0 is the last listed.
    EXPECT_EQ(grid->entryName[0], "Empty");
    EXPECT_EQ(grid->entryName[4], "Alps");
    const wxImage alps = grid->entryThumb[4].ConvertToImage();
    ASSERT_EQ(alps.GetSize(), wxSize(50, 50));
    // 64 x 32, red over blue, comes out 50 x 25 at the top left, upright, on black.
    EXPECT_EQ(mainwindow::At(alps, 10, 3), *wxRED);
    EXPECT_EQ(mainwindow::At(alps, 10, 20), *wxBLUE);
    EXPECT_EQ(mainwindow::At(alps, 10, 30), *wxBLACK);
    EXPECT_FALSE(grid->entryThumb[1].IsOk());  // dusk: the icon file is missing
    EXPECT_FALSE(grid->entryThumb[0].IsOk());

    // Whatever the result was, a scan that finds sets leaves none.
    browser->result = BROWSE_REOPEN;
    browser->ScanCollection();
    EXPECT_EQ(browser->result, BROWSE_NONE);
    EXPECT_EQ(browser->scanCount, 2);

    CurrentCollectionFolder = JoinPath(root, "missing");
    browser->result = BROWSE_REOPEN;
    browser->ScanCollection();
    EXPECT_EQ(grid->entryCount, 0);
    EXPECT_TRUE(grid->entryThumb.empty());
    EXPECT_EQ(grid->GetVirtualSize().y, grid->GetClientSize().y) << "nothing to scroll";
    EXPECT_EQ(browser->result, BROWSE_REOPEN) << "no set, no thumbnail";
    browser->Destroy();
}

TEST_F(Browser, ThumbnailsThatDoNotLoadAreCrossedOutAndCountedInOneLine)
{
    // A missing icon, a damaged one, a set without an icon line, and a binary ".vxl" that is no set.
    WriteCollection(collection, {{"dusk", "Dusk", "", "ICOfile = \"gone.png\"\r\n", false},
                                 {"empty", "Empty", "", "", false},
                                 {"fog", "Fog", "", "ICOfile = \"cut.png\"\r\n", false}});
    WriteFileBytes(JoinPath(collection, "fog/cut.png"), std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    MakeFolders(JoinPath(collection, "zip"));
    WriteFileBytes(JoinPath(collection, "zip/archive.vxl"), std::string("PK\x03\x04\0\0\x08\0binary", 14));
    MyBD* browser = NewBrowser();
    MyBrowseCanvas* grid = browser->grid;
    grid->SetSize(335, 10 * kGridRowHeight);
    browser->ScanCollection();
    ASSERT_EQ(grid->entryCount, 7);
    EXPECT_EQ(grid->thumbFailures, 2);
    EXPECT_EQ(browser->thumbnailNote->GetLabelText(),
              "2 thumbnails could not be loaded (crossed out in the list).");
    // The note runs past x 400, over the collection list's row: it keeps to the row above it.
    EXPECT_FALSE(browser->thumbnailNote->GetRect().Intersects(browser->collectionPopup->GetRect()));
    const int dusk = grid->EntryOf(3);
    const int fog = grid->EntryOf(5);
    for (int k = 0; k < grid->entryCount; ++k)
        EXPECT_EQ(grid->thumbFailed[static_cast<size_t>(k)] != 0, k == dusk || k == fog) << grid->entryName[k];
    EXPECT_EQ(grid->entryName[static_cast<size_t>(grid->EntryOf(6))], wxString::FromUTF8("\u26A0 archive.vxl"));

    // The crossed-out square against a square left empty (no icon line) and a loaded icon.
    wxBitmap bitmap(350, 7 * kGridRowHeight);
    {
        wxMemoryDC dc(bitmap);
        DrawCollectionGrid(dc, *grid, grid->entryThumb, 0, 7 * kGridRowHeight, &grid->thumbFailed);
    }
    const wxImage image = bitmap.ConvertToImage();
    const wxColour square = g_skinColours.CE1bg;
    EXPECT_NE(mainwindow::At(image, 35, 3 * kGridRowHeight + 35), square) << "dusk crossed out";
    EXPECT_NE(mainwindow::At(image, 35, 5 * kGridRowHeight + 35), square) << "fog crossed out";
    EXPECT_EQ(mainwindow::At(image, 35, 4 * kGridRowHeight + 35), square) << "empty has no icon to load";

    // A new scan counts afresh: with the icons mended, the line goes.
    WriteTwoColourPng(JoinPath(collection, "fog/cut.png"), 8, 8, *wxRED, *wxBLUE);
    WriteTwoColourPng(JoinPath(collection, "dusk/gone.png"), 8, 8, *wxRED, *wxBLUE);
    browser->ScanCollection();
    EXPECT_EQ(grid->thumbFailures, 0);
    EXPECT_EQ(browser->thumbnailNote->GetLabelText(), "");
    browser->Destroy();
}

TEST_F(Browser, LayoutAndStateAtConstruction)
{
    CollectionIndex = 5;  // beyond the three folders
    MyBD* browser = NewBrowser();
    const wxSize client = browser->GetClientSize();
    EXPECT_EQ(browser->okButton->GetPosition(), wxPoint(605, client.y - 28));
    EXPECT_EQ(browser->cancelButton->GetPosition(), wxPoint(580, client.y - 28));
    EXPECT_EQ(browser->collectionPopup->m_selection, 0);
    EXPECT_EQ(browser->collectionPopup->GetString(99), collection);
    EXPECT_EQ(browser->collectionPopup->m_itemCount, 3);
    EXPECT_EQ(browser->nameCheck->m_state, 1);
    EXPECT_EQ(browser->commentCheck->m_state, 1);
    EXPECT_TRUE(browser->newIcon->IsShown());
    EXPECT_TRUE(browser->contactSheetIcon->IsShown());
    for (wxWindow* hidden : std::initializer_list<wxWindow*>{
             browser->editIcon, browser->duplicateIcon, browser->deleteIcon, browser->contentSheetIcon,
             browser->iconButton, browser->previewButton, browser->backgroundButton, browser->environmentButton,
             browser->reflectionButton, browser->earthButton, browser->view3dButton, browser->viewFlatButton})
        EXPECT_FALSE(hidden->IsShown()) << hidden->GetId();
    EXPECT_EQ(browser->chosenEntry, -1);
    EXPECT_EQ(browser->chosenListing, -1);
    EXPECT_EQ(browser->result, BROWSE_NONE);
    browser->Destroy();
}

TEST_F(Browser, APressSelectsTheSetDrawnInThatRow)
{
    MyBD* browser = NewBrowser();
    browser->Show();
    PumpFor(50);
    PressRow(*browser, 0);  // the first listed: alps, entry 2
    EXPECT_EQ(browser->chosenListing, 0);
    EXPECT_EQ(browser->chosenEntry, 2);
    EXPECT_EQ(browser->grid->selectedEntry, 2);
    EXPECT_EQ(browser->chosenSetFile, JoinPath(collection, "alps/alps.vxl"));
    EXPECT_EQ(browser->chosenSetFolder, JoinPath(collection, "alps"));
    EXPECT_EQ(browser->iconBitmap.GetWidth(), 128);
    EXPECT_TRUE(browser->editIcon->IsShown());
    EXPECT_TRUE(browser->deleteIcon->IsShown());
    EXPECT_TRUE(browser->duplicateIcon->IsShown());
    EXPECT_TRUE(browser->contentSheetIcon->IsShown());

    // Filtered to one set, the rows below it are empty: a press there selects nothing, and Delete then asks
    // nothing about a set the user cannot see.
    browser->filterField->SetValue("c");
    EXPECT_EQ(browser->grid->filterText, "c");
    PressRow(*browser, 0);
    EXPECT_EQ(browser->chosenSetFile, JoinPath(collection, "city/city.vxl"));
    browser->chosenListing = -1;
    browser->chosenEntry = -1;
    PressRow(*browser, 2);
    EXPECT_EQ(browser->chosenListing, -1);
    {
        BrowserScript script({});
        ClickId(*browser, ID_BD_DELETE);
        EXPECT_EQ(script.removeQuestions, 0);
    }
    EXPECT_TRUE(wxDirExists(JoinPath(collection, "alps")));

    // A press at x or y 0 is none.
    browser->grid->clickX = 0;
    browser->grid->clickY = 10;
    SendMouse(browser, wxEVT_LEFT_DOWN, 400, 300);
    EXPECT_EQ(browser->chosenListing, -1);
    browser->Destroy();
}

// The keyboard alone chooses and opens a set: Tab reaches the grid, the arrows, Page keys, Home and End move the
// choice over the drawn rows (scrolled into view), the row with the keyboard is marked, and Return opens it.
TEST_F(Browser, TheKeyboardReachesTheGridChoosesASetAndOpensIt)
{
    std::vector<SetOnDisk> many;
    for (int i = 0; i < 12; ++i)
        many.push_back({wxString::Format("set%02d", i), wxString::Format("Set %02d", i)});
    WriteCollection(collection, many);  // alps, beach, city, then set00 to set11: 15 rows, 7 in view
    MyBD* browser = NewBrowser();
    browser->Show();
    ASSERT_TRUE(PumpUntil([&] { return browser->IsShownOnScreen(); }));
    wxUIActionSimulator sim;
    // With no window manager the keyboard goes where the pointer is.
    sim.MouseMove(browser->GetScreenRect().GetLeftTop() + wxPoint(600, 300));
    PumpFor(50);
    browser->filterField->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == browser->filterField; }, 2000));
    MyBrowseCanvas* grid = browser->grid;
    const wxImage unfocused = Capture(grid);
    std::vector<wxWindow*> visited;
    for (int tabs = 0; tabs < 30 && wxWindow::FindFocus() != grid; ++tabs)
    {
        sim.Char(WXK_TAB);
        PumpFor(30);
        visited.push_back(wxWindow::FindFocus());
    }
    ASSERT_EQ(wxWindow::FindFocus(), grid) << "Tab never reached the grid";
    EXPECT_EQ(visited, (std::vector<wxWindow*>{browser->nameCheck, browser->commentCheck, browser->collectionPopup,
                                               grid}))
        << "Tab goes down the dialog: the filter row, the collection, then the sets";
    PumpFor(50);
    EXPECT_FALSE(SamePixels(Capture(grid), unfocused)) << "nothing shows that the grid has the keyboard";

    const auto chosen = [&] { return wxFileName(browser->chosenSetFile).GetName(); };
    const auto press = [&](int key) {
        sim.Char(key);
        PumpFor(60);
    };
    press(WXK_DOWN);
    EXPECT_EQ(chosen(), "alps") << "the first move chooses the first row";
    EXPECT_TRUE(browser->editIcon->IsShown()) << "chosen as a click chooses";
    press(WXK_DOWN);
    EXPECT_EQ(chosen(), "beach");
    press(WXK_UP);
    press(WXK_UP);
    EXPECT_EQ(chosen(), "alps") << "held at the first row";
    press(WXK_END);
    EXPECT_EQ(chosen(), "set11");
    int x = 0;
    int y = 0;
    grid->GetViewStart(&x, &y);
    const int top = y * 20;
    EXPECT_LE(14 * kGridRowHeight + kGridRowHeight, top + grid->GetClientSize().y) << "the last row is out of view";
    EXPECT_GE(14 * kGridRowHeight, top);
    press(WXK_PAGEUP);
    EXPECT_LT(grid->RowsInView().first, 14) << "Page Up scrolled nowhere";
    EXPECT_EQ(RowOfEntry(*grid, grid->selectedEntry), 14 - (grid->GetClientSize().y / kGridRowHeight - 1));
    press(WXK_HOME);
    EXPECT_EQ(chosen(), "alps");
    grid->GetViewStart(&x, &y);
    EXPECT_EQ(y, 0);
    // A filter that draws fewer rows: the moves go over those only.
    browser->filterField->ChangeValue("Set 1");
    grid->filterText = "set 1";
    grid->SetFocus();
    PumpFor(50);
    press(WXK_DOWN);
    EXPECT_EQ(chosen(), "set10") << "a choice filtered away starts at the first drawn row";
    press(WXK_DOWN);
    EXPECT_EQ(chosen(), "set11");

    press(WXK_RETURN);
    EXPECT_TRUE(PumpUntil([&] { return !browser->IsShown() || browser->result == BROWSE_EDIT; }, 2000));
    EXPECT_EQ(browser->result, BROWSE_EDIT) << "Return did not open the chosen set";
    EXPECT_EQ(chosen(), "set11");
    browser->Destroy();
    PumpFor(20);
}

TEST_F(Browser, APressOnTheSurfaceReselectsUnderTheLastClickAndTheWheelScrolls)
{
    std::vector<SetOnDisk> many;
    for (int i = 0; i < 20; ++i)
        many.push_back({wxString::Format("set%02d", i), wxString::Format("Set %02d", i)});
    WriteCollection(collection, many);
    MyBD* browser = NewBrowser();
    browser->Show();
    PumpFor(50);
    PressRow(*browser, 1);  // beach
    EXPECT_EQ(browser->chosenSetFile, JoinPath(collection, "beach/beach.vxl"));
    // The filter now puts another set in that row; a press on the dialog's own surface takes it.
    browser->filterField->SetValue("Set");
    SendMouse(browser, wxEVT_LEFT_DOWN, 600, 250);
    EXPECT_EQ(browser->chosenSetFile, JoinPath(collection, "set01/set01.vxl"));

    int x = -1;
    int y = -1;
    browser->grid->GetViewStart(&x, &y);
    EXPECT_EQ(y, 0);
    SendMouse(browser, wxEVT_MOUSEWHEEL, 600, 250, -120);
    browser->grid->GetViewStart(&x, &y);
    EXPECT_EQ(y * 20, 80) << "one wheel step down moves the grid 80 pixels";
    SendMouse(browser, wxEVT_MOUSEWHEEL, 600, 250, 120);
    SendMouse(browser, wxEVT_MOUSEWHEEL, 600, 250, 120);
    browser->grid->GetViewStart(&x, &y);
    EXPECT_EQ(y, 0) << "and stops at the top";

    // Clicks on a scrolled grid are kept in scrolled coordinates.
    browser->filterField->SetValue("");
    browser->grid->Scroll(0, 7);  // 140 pixels: row 2 at the top
    PressRow(*browser, 0);
    EXPECT_EQ(browser->grid->clickY, 140 + 30);
    EXPECT_EQ(browser->chosenSetFile, JoinPath(collection, "city/city.vxl"));
    browser->Destroy();
}

TEST_F(Browser, TheWheelReachesTheLastRowAndTheFilterNarrowsTheScrollRange)
{
    std::vector<SetOnDisk> many;
    for (int i = 0; i < 60; ++i)
        many.push_back({wxString::Format("set%02d", i), wxString::Format("Set %02d", i), "x", wxString(), i < 2});
    WriteCollection(collection, many);
    MyBD* browser = NewBrowser();
    browser->Show();
    PumpFor(50);
    MyBrowseCanvas* grid = browser->grid;
    const int rows = 63;
    EXPECT_EQ(grid->GetVirtualSize().y, rows * kGridRowHeight);
    // Only the rows in sight had their icons decoded.
    EXPECT_LT(grid->thumbCount, 10);

    // Wheel steps on the grid itself, down past the end: the last row comes into view, and no further.
    for (int step = 0; step < 200; ++step)
        SendMouse(grid, wxEVT_MOUSEWHEEL, 100, 100, -120);
    int x = 0;
    int top = 0;
    grid->CalcUnscrolledPosition(0, 0, &x, &top);
    const int bottom = top + grid->GetClientSize().y;
    EXPECT_GE(bottom, rows * kGridRowHeight);
    EXPECT_LT(top, rows * kGridRowHeight);
    // A press there selects the set drawn there: the last one listed.
    SendMouse(grid, wxEVT_LEFT_DOWN, 100, rows * kGridRowHeight - 5 - top);
    EXPECT_EQ(browser->chosenSetFile, JoinPath(collection, "set59/set59.vxl"));
    EXPECT_EQ(grid->RowsInView().end, rows);

    // Filtered to the ten sets of "Set 1x", the range is theirs and the view is back within it.
    browser->filterField->SetValue("Set 1");
    EXPECT_EQ(grid->GetVirtualSize().y, 10 * kGridRowHeight);
    grid->CalcUnscrolledPosition(0, 0, &x, &top);
    EXPECT_LT(top, 10 * kGridRowHeight - grid->GetClientSize().y + 20);
    SendMouse(grid, wxEVT_LEFT_DOWN, 100, 9 * kGridRowHeight + 5 - top);
    EXPECT_EQ(browser->chosenSetFile, JoinPath(collection, "set19/set19.vxl"));
    browser->Destroy();
}

TEST_F(Browser, ALargeCollectionShowsItsFirstRowsAtOnceAndFillsInTheRest)
{
    // More folders than are read before the browser shows; the first set's icon is missing.
    std::vector<SetOnDisk> many = {{"aaa", "First", "", "ICOfile = \"gone.png\"\r\n", false}};
    for (int i = 0; i < kFoldersBeforeFirstRows + 40; ++i)
        many.push_back({wxString::Format("s%04d", i), wxString::Format("Set %04d", i), "x", wxString(), false});
    WriteCollection(collection, many);
    const int total = static_cast<int>(many.size()) + 3;

    MyBD* browser = NewBrowser();
    MyBrowseCanvas* grid = browser->grid;
    ASSERT_TRUE(browser->IsFilling());
    EXPECT_EQ(grid->entryCount, kFoldersBeforeFirstRows);
    EXPECT_EQ(grid->entrySetFile[0], JoinPath(collection, "aaa/aaa.vxl"));
    const wxString note = browser->fillNote->GetLabelText();
    EXPECT_TRUE(note.StartsWith("Reading the sets: ")) << note;
    EXPECT_EQ(grid->thumbFailures, 1);
    PressRow(*browser, 1);
    ASSERT_EQ(browser->chosenSetFile, JoinPath(collection, "alps/alps.vxl"));
    // A contact sheet of the sets read so far would leave out the rest without a word; nothing failed, so the box
    // carries the information sign.
    const MessageBoxCatcher boxes;
    int asked = 0;
    const SheetPathChooser savedChooser = g_sheetPathChooser;
    g_sheetPathChooser = [&](wxWindow*, const wxString&, const wxString&, const wxString&) {
        ++asked;
        return std::optional<wxString>();
    };
    ClickId(*browser, ID_BD_CONTACT_SHEET);
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_TRUE(boxes.messages[0].StartsWith("The collection is still being read")) << boxes.messages[0];
    EXPECT_EQ(boxes.styles[0] & (wxICON_ERROR | wxICON_WARNING | wxICON_INFORMATION), wxICON_INFORMATION);
    EXPECT_EQ(asked, 0);

    ASSERT_TRUE(PumpUntil([&] { return !browser->IsFilling(); }, 20000));
    EXPECT_EQ(grid->entryCount, total);
    EXPECT_EQ(grid->GetVirtualSize().y, total * kGridRowHeight);
    EXPECT_EQ(browser->fillNote->GetLabelText(), "");
    // The chosen set, its row and the failure line are the same over the whole collection.
    EXPECT_EQ(browser->chosenListing, 1);
    EXPECT_EQ(browser->chosenEntry, grid->EntryOf(1));
    EXPECT_EQ(grid->selectedEntry, grid->EntryOf(1));
    EXPECT_EQ(grid->thumbFailures, 1);
    EXPECT_EQ(grid->thumbFailed[static_cast<size_t>(grid->EntryOf(0))], 1);
    EXPECT_EQ(browser->thumbnailNote->GetLabelText(), "1 thumbnail could not be loaded (crossed out in the list).");
    EXPECT_EQ(browser->scanCount, 1);
    ClickId(*browser, ID_BD_CONTACT_SHEET);
    EXPECT_EQ(asked, 1);
    g_sheetPathChooser = savedChooser;
    browser->Destroy();

    // Closed, or destroyed, while the rest is read: the reading stops with it.
    browser = NewBrowser();
    ASSERT_TRUE(browser->IsFilling());
    ClickId(*browser, ID_BD_CANCEL);
    EXPECT_FALSE(browser->IsFilling());
    browser->Destroy();
    delete NewBrowser();
}

TEST_F(Browser, AStoppedScanClosesANewBrowserAndKeepsTheCollectionShown)
{
    {
        // Stopped while the browser is being built: it is not shown, and nothing is done.
        StopBrowserTasks stop(0);
        MyBD* browser = NewBrowser();
        EXPECT_TRUE(browser->scanStopped);
        EXPECT_EQ(browser->ShowModal(), wxID_CANCEL);
        EXPECT_EQ(browser->result, BROWSE_NONE);
        browser->Destroy();
    }

    MyBD* browser = NewBrowser();
    ASSERT_FALSE(browser->scanStopped);
    const int scans = browser->scanCount;
    browser->collectionPopup->m_selection = 1;
    {
        // Stopped in the middle of switching to another collection: the browser stays on the one it shows.
        StopBrowserTasks stop(1);
        wxCommandEvent event(wxEVT_COMBOBOX, ID_BD_COLLECTION);
        event.SetEventObject(browser->collectionPopup);
        browser->collectionPopup->GetEventHandler()->ProcessEvent(event);
    }
    EXPECT_EQ(CurrentCollectionFolder, collection);
    EXPECT_EQ(CollectionIndex, 0);
    EXPECT_EQ(browser->collectionPopup->m_selection, 0);
    EXPECT_EQ(browser->scanCount, scans);
    EXPECT_EQ(browser->grid->entryCount, 3);
    EXPECT_EQ(browser->grid->entrySetFile[0], JoinPath(collection, "alps/alps.vxl"));
    EXPECT_EQ(browser->result, BROWSE_NONE);
    browser->Destroy();
}

TEST_F(Browser, FiltersNarrowTheListWithoutRescanning)
{
    WriteCollection(collection, {{"nm", "Zebra", "north"}});
    MyBD* browser = NewBrowser();
    const int scans = browser->scanCount;
    browser->filterField->SetValue("n");
    EXPECT_EQ(DrawnEntries(*browser->grid).size(), 1u);  // the comment "north"
    ClickId(*browser, ID_BD_COMMENT_FILTER);
    EXPECT_EQ(browser->commentCheck->m_state, 0);
    EXPECT_EQ(browser->grid->filterByComment, 0);
    EXPECT_TRUE(DrawnEntries(*browser->grid).empty());
    browser->filterField->SetValue("z");
    EXPECT_EQ(DrawnEntries(*browser->grid).size(), 1u);
    ClickId(*browser, ID_BD_NAME_FILTER);
    EXPECT_EQ(browser->nameCheck->m_state, 0);
    EXPECT_TRUE(DrawnEntries(*browser->grid).empty());
    ClickId(*browser, ID_BD_NAME_FILTER);
    EXPECT_EQ(browser->grid->filterByName, 1);
    EXPECT_EQ(browser->scanCount, scans);
    browser->Destroy();
}

TEST_F(Browser, SwitchingCollectionsRescansAndResetsTheChoice)
{
    MyBD* browser = NewBrowser();
    browser->Show();
    PumpFor(50);
    PressRow(*browser, 2);
    const wxString chosen = browser->chosenSetFile;
    browser->filterField->SetValue("");
    ClickId(*browser, ID_BD_NAME_FILTER);  // unticked
    const auto choose = [&](int selection) {
        browser->collectionPopup->m_selection = selection;
        wxCommandEvent event(wxEVT_COMBOBOX, ID_BD_COLLECTION);
        event.SetEventObject(browser->collectionPopup);
        browser->collectionPopup->GetEventHandler()->ProcessEvent(event);
    };

    const int scans = browser->scanCount;
    choose(0);  // the current collection: nothing happens
    choose(7);  // no such folder
    EXPECT_EQ(browser->scanCount, scans);
    EXPECT_EQ(browser->chosenEntry, 0);

    browser->filterField->SetValue("D");
    choose(1);
    EXPECT_EQ(browser->scanCount, scans + 1);
    EXPECT_EQ(CurrentCollectionFolder, JoinPath(root, "other"));
    EXPECT_EQ(CollectionIndex, 1);
    EXPECT_EQ(browser->grid->entryCount, 2);
    EXPECT_EQ(browser->result, BROWSE_NONE);
    EXPECT_EQ(browser->filterField->GetValue(), "D");
    EXPECT_EQ(browser->grid->filterText, "D");
    EXPECT_EQ(browser->nameCheck->m_state, 1);
    EXPECT_EQ(browser->grid->filterByName, 1);
    EXPECT_EQ(browser->chosenEntry, -1);
    EXPECT_EQ(browser->chosenListing, -1);
    EXPECT_EQ(browser->grid->selectedEntry, -1);
    EXPECT_EQ(browser->chosenSetFile, chosen) << "OK still opens the set chosen before";
    EXPECT_FALSE(browser->iconButton->IsShown());

    choose(2);  // a collection without sets asks to be reopened
    EXPECT_EQ(browser->grid->entryCount, 0);
    EXPECT_EQ(browser->result, BROWSE_REOPEN);
    browser->Destroy();
}

TEST_F(Browser, AMissingCollectionShowsItsNoticeInsteadOfAnEmptyGrid)
{
    CurrentCollectionFolder = JoinPath(root, "moved away");
    MyBD* browser = NewBrowser();
    EXPECT_EQ(browser->grid->entryCount, 0);
    EXPECT_TRUE(browser->grid->notice.Contains(CurrentCollectionFolder)) << browser->grid->notice;

    // Drawn as text lines in the grid's place, a long path shortened to the width of the rows.
    const wxColour ground(0, 0, 0);
    g_skinColours.Cfg = wxColour(255, 255, 255);
    browser->grid->notice += "\n" + wxString('x', 400);
    wxBitmap bitmap(350, 200);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(ground));
        dc.Clear();
        DrawCollectionGrid(dc, *browser->grid, {});
    }
    const wxImage image = bitmap.ConvertToImage();
    int ink = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 350; ++x)
            ink += mainwindow::At(image, x, y) != ground;
    EXPECT_GT(ink, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 330; x < 350; ++x)
            EXPECT_EQ(mainwindow::At(image, x, y), ground) << x << "," << y;
    SetSkinColourDefaults(g_skinColours);
    browser->Destroy();
}

TEST_F(Browser, ALongNameIsCutInItsMiddleAndTheRowsTooltipHoldsItWhole)
{
    const wxString name = "Alpine meadow at sunrise, late summer (bracketed 9 EV)";
    WriteCollection(collection, {{"alpine", name}});
    MyBD* browser = NewBrowser();
    MyBrowseCanvas* grid = browser->grid;
    ASSERT_EQ(grid->entryName[static_cast<size_t>(grid->EntryOf(0))], name);

    // Drawn up to a right edge: the end of the name shows before it, nothing of it beyond.
    const auto draw = [&](int right) {
        wxBitmap bitmap(350, kGridRowHeight);
        {
            wxMemoryDC dc(bitmap);
            DrawCollectionGrid(dc, *grid, {}, 0, kGridRowHeight, nullptr, right);
        }
        return bitmap.ConvertToImage();
    };
    const auto inkIn = [&](const wxImage& image, int left, int right) {
        int ink = 0;
        for (int y = 2; y < 18; ++y)
            for (int x = left; x < right; ++x)
                ink += mainwindow::At(image, x, y) != g_skinColours.CE1bg;
        return ink;
    };
    ASSERT_GT(inkIn(draw(1000), 252, 350), 0) << "the whole name runs past x 250";
    const wxImage cut = draw(250);
    EXPECT_EQ(inkIn(cut, 252, 350), 0);
    EXPECT_GT(inkIn(cut, 200, 250), 0);

    // Over that row the tooltip holds the whole name (and author); over a row shown whole, none.
    grid->SetSize(150, 4 * kGridRowHeight);
    EXPECT_EQ(grid->RowToolTip(grid->EntryOf(0)), name + "\nSomeone");
    EXPECT_EQ(grid->RowToolTip(grid->EntryOf(1)), "");
    SendMouse(grid, wxEVT_MOTION, 100, 30);
    EXPECT_EQ(grid->GetToolTipText(), name + "\nSomeone");
    SendMouse(grid, wxEVT_MOTION, 100, kGridRowHeight + 30);
    EXPECT_EQ(grid->GetToolTipText(), "");
    browser->Destroy();
}

TEST_F(Browser, GridDrawsRowsAlternatingOverDrawnRows)
{
    g_skinColours.CE1bg = wxColour(10, 20, 30);
    g_skinColours.CE2bg = wxColour(40, 50, 60);
    g_skinColours.Cinputsel = wxColour(200, 100, 0);
    g_skinColours.Cinputfg = wxColour(255, 255, 255);
    CollectionModel model;
    // Listing: A, hidden, B, C (comment of 46 characters), D (45).
    const std::vector<std::pair<wxString, wxString>> listed = {
        {"A", "x"}, {"", ""}, {"B", "x"}, {"C", wxString('w', 46)}, {"D", wxString('w', 45)}};
    model.entryCount = static_cast<int>(listed.size());
    for (auto it = listed.rbegin(); it != listed.rend(); ++it)
    {
        model.entryName.push_back(it->first);
        model.entryComment.push_back(it->second);
        model.entryAuthor.push_back(" ");
    }
    model.selectedEntry = model.EntryOf(2);  // B
    wxBitmap bitmap(350, 4 * kGridRowHeight);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        DrawCollectionGrid(dc, model, {});
    }
    const wxImage image = bitmap.ConvertToImage();
    const wxColour rows[] = {g_skinColours.CE1bg, g_skinColours.Cinputsel, g_skinColours.CE1bg,
                             g_skinColours.CE2bg};
    for (int r = 0; r < 4; ++r)
    {
        EXPECT_EQ(mainwindow::At(image, 300, r * kGridRowHeight + 5), rows[r]) << r;
        EXPECT_EQ(mainwindow::At(image, 30, r * kGridRowHeight + 30), g_skinColours.CE1bg) << "thumbnail square";
    }
    // The second comment line: drawn for 46 characters (row 2), not for 45 (row 3).
    const auto inkIn = [&](int row) {
        int ink = 0;
        for (int y = row * kGridRowHeight + 50; y < row * kGridRowHeight + 66; ++y)
            for (int x = 80; x < 100; ++x)
                ink += mainwindow::At(image, x, y) != rows[row];
        return ink;
    };
    EXPECT_GT(inkIn(2), 0);
    EXPECT_EQ(inkIn(3), 0);
    SetSkinColourDefaults(g_skinColours);
}

// The browse loop, driven through the main window.
class BrowseLoop : public Browser
{
protected:
    void SetUp() override
    {
        Browser::SetUp();
        frame = new MyFrame("Tessaro");
        frame->m_showWriteFailure = [this](const wxString& message) { messages.push_back(message); };
        savedChooser = g_saveSetChooser;
        g_saveSetChooser = [this](wxWindow*, const wxString&, const wxString&) -> std::optional<wxString> {
            ++saveQuestions;
            return std::nullopt;
        };
    }
    void TearDown() override
    {
        g_saveSetChooser = savedChooser;
        frame->Destroy();
        PumpFor(20);
    }
    void Browse()
    {
        wxCommandEvent menu(wxEVT_MENU, ID_BROWSE);
        frame->GetEventHandler()->ProcessEvent(menu);
    }

    MyFrame* frame = nullptr;
    std::vector<wxString> messages;
    SaveSetChooser savedChooser;
    int saveQuestions = 0;
};

TEST_F(BrowseLoop, EndingWithoutAChoiceChangesNothing)
{
    struct Case
    {
        const char* what;
        BrowserScript::Step step;
    };
    const Case cases[] = {
        {"Cancel", [](MyBD& b) { ClickId(b, ID_BD_CANCEL); }},
        {"close box", [](MyBD& b) { b.Close(); }},
        {"OK with no set chosen", [](MyBD& b) { ClickId(b, ID_BD_OK); }},
        {"Edit with no set chosen", [](MyBD& b) { ClickId(b, ID_BD_EDIT); }},
        {"a switch to sets, then Cancel",
         [](MyBD& b) {
             b.collectionPopup->m_selection = 1;
             wxCommandEvent event(wxEVT_COMBOBOX, ID_BD_COLLECTION);
             b.GetEventHandler()->ProcessEvent(event);
             ClickId(b, ID_BD_CANCEL);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CurrentCollectionFolder = collection;
        frame->m_nameText->SetValue("Kept");
        BrowserScript script({c.step});
        Browse();
        EXPECT_EQ(script.browsersRun, 1);
        EXPECT_EQ(frame->m_header.name, "Kept");
        EXPECT_EQ(frame->m_hasSetPath, 0);
        EXPECT_EQ(frame->m_setPath, "");
    }
}

TEST_F(BrowseLoop, AnEmptyCollectionThenCancelOpensOneMoreBrowser)
{
    BrowserScript script({[](MyBD& b) {
        b.collectionPopup->m_selection = 2;
        wxCommandEvent event(wxEVT_COMBOBOX, ID_BD_COLLECTION);
        b.GetEventHandler()->ProcessEvent(event);
        ClickId(b, ID_BD_CANCEL);
    }});
    Browse();
    EXPECT_EQ(script.browsersRun, 2);
    EXPECT_EQ(CurrentCollectionFolder, JoinPath(root, "empty"));
}

TEST_F(BrowseLoop, NewClearsTheEditor)
{
    frame->m_nameText->SetValue("Old");
    frame->m_hasSetPath = 1;
    BrowserScript script({[](MyBD& b) { ClickId(b, ID_BD_NEW); }});
    const UnsavedEditsAnswer discard(wxID_NO);
    EXPECT_EQ(frame->RunBrowser(), BROWSE_NEW);
    EXPECT_EQ(discard.asked.size(), 1u) << "the edit is not dropped unasked";
    EXPECT_EQ(frame->m_header.name, "");
    EXPECT_EQ(frame->m_hasSetPath, 0);
}

TEST_F(BrowseLoop, DoubleClickEditAndOkOpenTheSet)
{
    struct Case
    {
        const char* what;
        BrowserScript::Step step;
        wxString name, folder;
    };
    const Case cases[] = {
        {"double click", [](MyBD& b) { DoubleClickRow(b, 1); }, "Beach", "beach"},
        {"press, Edit", [](MyBD& b) { PressRow(b, 2); ClickId(b, ID_BD_EDIT); }, "City", "city"},
        {"press, OK", [](MyBD& b) { PressRow(b, 0); ClickId(b, ID_BD_OK); }, "Alps", "alps"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        BrowserScript script({c.step});
        EXPECT_EQ(frame->RunBrowser(), BROWSE_EDIT);
        EXPECT_EQ(frame->m_header.name, c.name);
        EXPECT_EQ(frame->m_setPath, JoinPath(collection, c.folder + "/" + c.folder + ".vxl"));
        EXPECT_EQ(frame->m_setFolder, JoinPath(collection, c.folder));
        EXPECT_EQ(frame->m_hasSetPath, 1);
    }
}

// The read is refused before anything of the open set is touched, so the set keeps the file it is saved to.
TEST_F(BrowseLoop, ASetThatFailsToReadLeavesTheOpenSetWithItsFile)
{
    frame->m_setPath = "/somewhere/old.vxl";
    frame->m_hasSetPath = 1;
    const wxString file = JoinPath(collection, "beach/beach.vxl");
    BrowserScript script({[&](MyBD& b) {
        PressRow(b, 1);
        wxRemoveFile(file);  // gone between the scan and the opening
        ClickId(b, ID_BD_OK);
    }});
    EXPECT_EQ(frame->RunBrowser(), BROWSE_EDIT);
    EXPECT_EQ(frame->m_hasSetPath, 1);
    EXPECT_EQ(frame->m_setPath, "/somewhere/old.vxl");
    EXPECT_FALSE(wxFileExists(file));
}

TEST_F(BrowseLoop, TheMainWindowsCollectionChoiceIsWhatTheNextBrowserShows)
{
    frame->m_collectionPopup->m_selection = 1;
    wxCommandEvent chosen(wxEVT_COMBOBOX, ID_COLLECTION_POPUP);
    chosen.SetEventObject(frame->m_collectionPopup);
    frame->m_collectionPopup->GetEventHandler()->ProcessEvent(chosen);

    wxString shown;
    int entries = -1;
    BrowserScript script({[&](MyBD& b) {
        shown = b.collectionPopup->GetString(99);
        entries = b.grid->entryCount;
    }});
    frame->RunBrowser();
    EXPECT_EQ(shown, JoinPath(root, "other"));
    EXPECT_EQ(entries, 2);
}

TEST_F(BrowseLoop, DuplicateCopiesTheChosenSetAndReopens)
{
    const wxString copyFolder = JoinPath(collection, "copy");
    MakeFolders(copyFolder);
    BrowserScript script({[](MyBD& b) {
        PressRow(b, 0);  // alps: listing 0, entry 2
        EXPECT_EQ(b.chosenEntry, 2);
        ClickId(b, ID_BD_DUPLICATE);
    }});
    script.duplicateTo = copyFolder;
    EXPECT_EQ(frame->RunBrowser(), BROWSE_REOPEN);
    EXPECT_EQ(script.duplicateQuestions, 1);
    EXPECT_TRUE(wxFileExists(JoinPath(copyFolder, "alps.vxl")));
    EXPECT_EQ(ReadFileBytes(JoinPath(copyFolder, "icon.png")),
              ReadFileBytes(JoinPath(collection, "alps/icon.png")));
    EXPECT_TRUE(messages.empty());

    // Cancelled: nothing copied, the browser stays open (the script then cancels it).
    BrowserScript cancelled({[](MyBD& b) {
        PressRow(b, 1);
        ClickId(b, ID_BD_DUPLICATE);
        EXPECT_TRUE(b.IsModal());
    }});
    cancelled.duplicateAnswer = 0;
    EXPECT_EQ(frame->RunBrowser(), BROWSE_NONE);
    EXPECT_FALSE(wxFileExists(JoinPath(copyFolder, "beach.vxl")));

    // Refused (into the set's own folder): one message, the browser stays open.
    BrowserScript refused({[](MyBD& b) {
        PressRow(b, 1);
        ClickId(b, ID_BD_DUPLICATE);
        EXPECT_TRUE(b.IsModal());
    }});
    refused.duplicateTo = JoinPath(collection, "beach");
    EXPECT_EQ(frame->RunBrowser(), BROWSE_NONE);
    EXPECT_EQ(messages.size(), 1u);

    // Into another set's folder: refused, and that set stays byte for byte.
    const std::string beach = ReadFileBytes(JoinPath(collection, "city/city.vxl"));
    BrowserScript intoOther({[](MyBD& b) {
        PressRow(b, 1);
        ClickId(b, ID_BD_DUPLICATE);
    }});
    intoOther.duplicateTo = "city";
    EXPECT_EQ(frame->RunBrowser(), BROWSE_NONE);
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(ReadFileBytes(JoinPath(collection, "city/city.vxl")), beach);
    EXPECT_FALSE(wxFileExists(JoinPath(collection, "city/beach.vxl")));
}

// A set whose picture names the copy cannot follow: the copy is made, and one box after it names each file left
// out whole, with why.
TEST_F(BrowseLoop, DuplicateNamesEveryFileItLeftOutAndWhy)
{
    const wxString huge = wxString('h', 10240) + "_Bg.hdr";  // a 10 kB name, no such file
    WriteFileBytes(root + "/outside.hdr", "not the set's");
    WriteCollection(collection, {{"dusk", "Dusk", "", "[Background]\r\nBGfile = \"../../outside.hdr\"\r\n"
                                                      "[Enviroment]\r\nEVfile = \"" + huge + "\"\r\n"
                                                      "[Reflection]\r\nREFfile = \"/etc/hostname\"\r\n", false}});
    frame->m_showWriteFailure = nullptr;  // the box itself, answered below
    BrowserScript script({[](MyBD& b) {
        PressRow(b, 3);  // alps, beach, city, dusk
        ClickId(b, ID_BD_DUPLICATE);
    }});
    script.duplicateTo = "dusk copy";
    const MessageBoxCatcher boxes;
    EXPECT_EQ(frame->RunBrowser(), BROWSE_REOPEN);
    const wxString copy = JoinPath(collection, "dusk copy");
    EXPECT_TRUE(wxFileExists(JoinPath(copy, "dusk.vxl")));
    EXPECT_EQ(ListFolder(copy, FolderEntryKind::Files), std::vector<wxString>{"dusk.vxl"});
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.styles[0] & (wxICON_ERROR | wxICON_WARNING | wxICON_INFORMATION), wxICON_WARNING);
    EXPECT_EQ(boxes.messages[0], "The copy in \"" + copy + "\" was made without these files the set names:\n"
                                 "\"../../outside.hdr\": its name leads out of the set's folder.\n"
                                 "\"" + huge + "\": no such file in the set's folder.\n"
                                 "\"/etc/hostname\": its name leads out of the set's folder.");
    EXPECT_EQ(script.otherModals, 0);

    // A set whose files all came along says nothing.
    BrowserScript whole({[](MyBD& b) {
        PressRow(b, 0);
        ClickId(b, ID_BD_DUPLICATE);
    }});
    whole.duplicateTo = "alps copy";
    EXPECT_EQ(frame->RunBrowser(), BROWSE_REOPEN);
    EXPECT_TRUE(wxFileExists(JoinPath(collection, "alps copy/icon.png")));
    EXPECT_EQ(boxes.messages.size(), 1u);
}

// A name the copy cannot take is refused on OK while the question stays open with the text as typed, so that the
// user mends it rather than types it again; the box over the question says why, a link leading out as a link.
TEST_F(BrowseLoop, ARefusedNameKeepsTheDuplicateQuestionOpenWithTheTextAsTyped)
{
    const wxString outside = JoinPath(root, "outside");
    MakeFolders(outside);
    ASSERT_EQ(::symlink(outside.utf8_str(), JoinPath(collection, "far").utf8_str()), 0);
    BrowserScript script({[](MyBD& b) {
        PressRow(b, 0);  // alps
        ClickId(b, ID_BD_DUPLICATE);
    }});
    const MessageBoxCatcher boxes;
    const wxWindow* question = nullptr;
    script.duplicateSteps = [&](MyDupliDialog& d) {
        question = &d;
        for (const wxString& typed : {wxString("beach"), wxString("far ")})
        {
            d.m_destField->SetValue(typed);
            wxCommandEvent ok(wxEVT_BUTTON, ID_DIALOG_OK);
            d.GetEventHandler()->ProcessEvent(ok);
            EXPECT_TRUE(d.IsModal()) << typed;
            EXPECT_EQ(d.Destination(), typed);
        }
        d.m_destField->SetValue("alps again");
        wxCommandEvent ok(wxEVT_BUTTON, ID_DIALOG_OK);
        d.GetEventHandler()->ProcessEvent(ok);
        EXPECT_FALSE(d.IsModal());
    };
    EXPECT_EQ(frame->RunBrowser(), BROWSE_REOPEN);
    EXPECT_EQ(script.duplicateQuestions, 1);
    ASSERT_EQ(boxes.messages.size(), 2u);
    EXPECT_EQ(boxes.messages[0], "\"" + JoinPath(collection, "beach") +
                                     "\" exists and holds files already: the copy needs a new or empty folder. "
                                     "Nothing was copied.");
    EXPECT_EQ(boxes.messages[1], "\"" + JoinPath(collection, "far") +
                                     "\" is a link leading out of the collection folder, to \"" + outside +
                                     "\": the copy is not written through it, as the browser would not list it "
                                     "there. Choose a new folder in the collection. Nothing was copied.");
    EXPECT_EQ(boxes.parents, (std::vector<wxWindow*>{const_cast<wxWindow*>(question), const_cast<wxWindow*>(question)}));
    EXPECT_TRUE(wxFileExists(JoinPath(collection, "alps again/alps.vxl")));
    EXPECT_TRUE(ListFolder(outside, FolderEntryKind::Files).empty());
    EXPECT_EQ(ListFolder(JoinPath(collection, "beach"), FolderEntryKind::Files),
              (std::vector<wxString>{"beach.vxl", "icon.png"}));
}

// A copy whose description cannot be written is no set: what it had copied goes again, the box says why and that
// nothing is left, and it claims no copy; the browser stays on the collection as it was.
TEST_F(BrowseLoop, ADuplicateWhoseDescriptionCannotBeWrittenLeavesNothingAndSaysSo)
{
    // A set of the older kind whose plate lies in a folder named as the copy's description will be: the copy
    // makes that folder first, and the description then cannot take its name.
    const wxString dusk = JoinPath(collection, "dusk");
    MakeFolders(JoinPath(dusk, "dusk.vxl"));
    WriteFileBytes(JoinPath(dusk, "dusk.vxl/plate.jpg"), "plate");
    WriteFileBytes(JoinPath(dusk, "dusk.vxk"), "[Header]\r\nName = \"Dusk\"\r\nICOfile = \"gone.png\"\r\n"
                                                "[Plate0]\r\nPLATEfile = \"dusk.vxl/plate.jpg\"\r\n");
    frame->m_showWriteFailure = nullptr;  // the box itself, read below
    BrowserScript script({[](MyBD& b) {
        PressRow(b, 3);  // alps, beach, city, dusk
        EXPECT_EQ(b.chosenSetFolder.AfterLast('/'), "dusk");
        ClickId(b, ID_BD_DUPLICATE);
        EXPECT_TRUE(b.IsModal());
    }});
    script.duplicateTo = "dusk copy";
    const MessageBoxCatcher boxes;
    EXPECT_EQ(frame->RunBrowser(), BROWSE_NONE);
    ASSERT_EQ(boxes.messages.size(), 1u);
    const wxString told = boxes.messages[0];
    const wxString copy = JoinPath(collection, "dusk copy");
    EXPECT_TRUE(told.StartsWith("The set was not duplicated: its description could not be written. Could not "
                                "write \"" + copy + "/dusk.vxl\"")) << told;
    EXPECT_TRUE(told.EndsWith("The file copied before was removed again: nothing of the copy is left.")) << told;
    EXPECT_FALSE(told.Contains("was made")) << told;
    EXPECT_FALSE(wxFileName::Exists(copy, wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW));
    std::vector<std::string> hidden;
    ListFolder(collection, FolderEntryKind::Folders, &hidden);
    EXPECT_TRUE(hidden.empty()) << hidden.front();
    EXPECT_EQ(ReadFileBytes(JoinPath(dusk, "dusk.vxl/plate.jpg")), "plate");
}

TEST_F(BrowseLoop, ADuplicateGoesIntoANewFolderTheNextBrowserLists)
{
    // As proposed, then under a typed name with a blank and a quote.
    std::vector<wxString> names;
    BrowserScript script({[](MyBD& b) {
                              PressRow(b, 0);  // alps
                              ClickId(b, ID_BD_DUPLICATE);
                          },
                          [&](MyBD& b) {
                              for (int k = 0; k < b.grid->entryCount; ++k)
                                  names.push_back(b.grid->entryName[static_cast<size_t>(k)]);
                          }});
    Browse();
    EXPECT_EQ(script.duplicateProposed, JoinPath(collection, "alps_copy"));
    EXPECT_EQ(ReadFileBytes(JoinPath(collection, "alps_copy/icon.png")),
              ReadFileBytes(JoinPath(collection, "alps/icon.png")));
    EXPECT_EQ(names.size(), 4u);
    EXPECT_NE(std::find(names.begin(), names.end(), "alps_copy"), names.end());
    EXPECT_TRUE(messages.empty());

    BrowserScript typed({[](MyBD& b) {
        PressRow(b, 3);  // alps, alps_copy, beach, city
        ClickId(b, ID_BD_DUPLICATE);
    }});
    typed.duplicateTo = "City \"night\"";
    EXPECT_EQ(frame->RunBrowser(), BROWSE_REOPEN);
    EXPECT_EQ(typed.duplicateProposed, JoinPath(collection, "city_copy"));
    EXPECT_TRUE(wxFileExists(JoinPath(collection, "City \"night\"/city.vxl")));
    EXPECT_TRUE(wxFileExists(JoinPath(collection, "City \"night\"/icon.png")));
}

TEST_F(BrowseLoop, DeleteRemovesTheChosenSetAndReopens)
{
    BrowserScript script({[](MyBD& b) {
        PressRow(b, 0);
        ClickId(b, ID_BD_DELETE);
    }});
    EXPECT_EQ(frame->RunBrowser(), BROWSE_REOPEN);
    EXPECT_EQ(script.removeQuestions, 1);
    EXPECT_FALSE(wxDirExists(JoinPath(collection, "alps")));
    EXPECT_TRUE(wxDirExists(JoinPath(collection, "beach")));
    EXPECT_TRUE(messages.empty());

    // Answered no: nothing removed, reopened all the same.
    BrowserScript kept({[](MyBD& b) {
        PressRow(b, 0);
        ClickId(b, ID_BD_DELETE);
    }});
    kept.removeAnswer = 0;
    EXPECT_EQ(frame->RunBrowser(), BROWSE_REOPEN);
    EXPECT_TRUE(wxDirExists(JoinPath(collection, "beach")));

    // A folder that is a collection itself is refused: one message, still reopened.
    CollectionFolders.push_back(JoinPath(collection, "beach"));
    BrowserScript refused({[](MyBD& b) {
        PressRow(b, 0);
        ClickId(b, ID_BD_DELETE);
    }});
    EXPECT_EQ(frame->RunBrowser(), BROWSE_REOPEN);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_TRUE(wxFileExists(JoinPath(collection, "beach/beach.vxl")));

    // Through the menu the loop runs a fresh browser after each reopen, each on the collection as it now is.
    std::vector<int> counts;
    BrowserScript loop({[&](MyBD& b) {
                            counts.push_back(b.grid->entryCount);
                            PressRow(b, 1);
                            ClickId(b, ID_BD_DELETE);
                        },
                        [&](MyBD& b) { counts.push_back(b.grid->entryCount); }});
    CollectionFolders.pop_back();
    Browse();
    EXPECT_EQ(loop.browsersRun, 2);
    EXPECT_EQ(counts, (std::vector<int>{2, 1}));
}

TEST_F(BrowseLoop, DeleteThroughALinkRemovesTheLinkAndKeepsWhereItLeads)
{
    const wxString outside = JoinPath(root, "outside");
    WriteCollection(outside, {{"far", "Far"}});
    const wxString farFolder = JoinPath(outside, "far");
    const wxString link = JoinPath(collection, "far");
    ASSERT_TRUE(wxFileName::Exists(farFolder));
    ASSERT_EQ(::symlink(farFolder.utf8_str(), link.utf8_str()), 0);
    const std::string before = ReadFileBytes(JoinPath(farFolder, "far.vxl"));

    BrowserScript script({[](MyBD& b) {
        PressRow(b, 3);  // alps, beach, city, far
        EXPECT_EQ(b.chosenSetFolder.AfterLast('/'), "far");
        ClickId(b, ID_BD_DELETE);
    }});
    EXPECT_EQ(frame->RunBrowser(), BROWSE_REOPEN);
    EXPECT_EQ(script.removeQuestions, 1);
    EXPECT_NE(script.removeLinkText.find(farFolder), wxString::npos) << script.removeLinkText;
    EXPECT_NE(script.removeLinkText.find("Only the link is removed"), wxString::npos) << script.removeLinkText;
    EXPECT_FALSE(wxFileName::Exists(link, wxFILE_EXISTS_SYMLINK | wxFILE_EXISTS_NO_FOLLOW));
    EXPECT_EQ(ReadFileBytes(JoinPath(farFolder, "far.vxl")), before);
    EXPECT_TRUE(wxFileExists(JoinPath(farFolder, "icon.png")));
    EXPECT_TRUE(messages.empty());
}

// Deleting the set open in the editor says so, and the editor closes it: nothing is left that Save could write
// it to. Another set's removal leaves the open one as it is.
TEST_F(BrowseLoop, DeletingTheOpenSetSaysSoAndTheEditorClosesIt)
{
    const wxString alps = JoinPath(collection, "alps/alps.vxl");
    BrowserScript open({[](MyBD& b) {
        PressRow(b, 0);
        ClickId(b, ID_BD_OK);
    }});
    ASSERT_EQ(frame->RunBrowser(), BROWSE_EDIT);
    ASSERT_EQ(frame->m_setPath, alps);
    frame->m_authorText->SetValue("Edited");

    BrowserScript other({[](MyBD& b) {
        PressRow(b, 1);  // beach
        ClickId(b, ID_BD_DELETE);
    }});
    EXPECT_EQ(frame->RunBrowser(), BROWSE_REOPEN);
    EXPECT_EQ(other.removeTexts.Find("open in the editor"), wxNOT_FOUND) << other.removeTexts;
    EXPECT_EQ(frame->m_setPath, alps);
    EXPECT_EQ(frame->m_header.author, "Edited");

    BrowserScript no({[](MyBD& b) {
        PressRow(b, 0);
        ClickId(b, ID_BD_DELETE);
    }});
    no.removeAnswer = 0;
    EXPECT_EQ(frame->RunBrowser(), BROWSE_REOPEN);
    // Wrapped to the dialog's width.
    for (const char* said : {"It is open in the editor, with unsaved edits:", "the edits are lost.\nAre you sure ?"})
        EXPECT_NE(no.removeTexts.Find(said), wxNOT_FOUND) << no.removeTexts;
    EXPECT_EQ(frame->m_hasSetPath, 1);
    EXPECT_EQ(frame->m_header.author, "Edited");

    BrowserScript yes({[](MyBD& b) {
        PressRow(b, 0);
        ClickId(b, ID_BD_DELETE);
    }});
    EXPECT_EQ(frame->RunBrowser(), BROWSE_REOPEN);
    EXPECT_FALSE(wxDirExists(JoinPath(collection, "alps")));
    EXPECT_EQ(frame->m_hasSetPath, 0);
    EXPECT_EQ(frame->m_setPath, "");
    EXPECT_EQ(frame->m_header.name, "");
    EXPECT_EQ(frame->GetTitle(), "Tessaro");
    // The next Save asks for a file instead of failing on the folder that is gone.
    wxCommandEvent save(wxEVT_MENU, ID_SAVE_SET);
    frame->GetEventHandler()->ProcessEvent(save);
    EXPECT_EQ(saveQuestions, 1);
    EXPECT_TRUE(messages.empty()) << messages.front();
}

// Deleting the open set whose folder holds a link to a folder says before that the folder stays with the link, and
// after that it stayed and what it holds; Save then does not start in that leftover.
TEST_F(BrowseLoop, ADeleteThatLeavesTheFolderSaysSoBeforeAndAfter)
{
    const wxString alps = JoinPath(collection, "alps");
    const wxString outside = JoinPath(root, "outside");
    MakeFolders(outside);
    WriteFileBytes(JoinPath(outside, "mine.txt"), "mine");
    ASSERT_EQ(::symlink(outside.utf8_str(), JoinPath(alps, "photos").utf8_str()), 0);
    BrowserScript open({[](MyBD& b) {
        PressRow(b, 0);
        ClickId(b, ID_BD_OK);
    }});
    ASSERT_EQ(frame->RunBrowser(), BROWSE_EDIT);

    std::vector<wxString> starts;
    g_saveSetChooser = [&](wxWindow*, const wxString& start, const wxString&) -> std::optional<wxString> {
        starts.push_back(start);
        return std::nullopt;
    };
    BrowserScript remove({[](MyBD& b) {
        PressRow(b, 0);
        ClickId(b, ID_BD_DELETE);
    }});
    frame->m_showWriteFailure = nullptr;  // the box itself, read below
    const MessageBoxCatcher boxes;
    EXPECT_EQ(frame->RunBrowser(), BROWSE_REOPEN);
    const wxString kept = "\"photos\" (a link to \"" + outside + "\")";
    EXPECT_NE(remove.removeTexts.Find("and the files of its folder"), wxNOT_FOUND) << remove.removeTexts;
    EXPECT_EQ(remove.removeTexts.Find("every file"), wxNOT_FOUND) << remove.removeTexts;
    EXPECT_NE(remove.removeTexts.Find("It is open in the editor"), wxNOT_FOUND) << remove.removeTexts;
    EXPECT_NE(remove.removeLinkText.Find("Its folder stays"), wxNOT_FOUND) << remove.removeLinkText;
    EXPECT_NE(remove.removeLinkText.Find("\"photos\""), wxNOT_FOUND) << remove.removeLinkText;
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0], "The folder \"" + alps + "\" was not deleted: it still holds " + kept + ".");
    EXPECT_EQ(boxes.styles[0] & (wxICON_ERROR | wxICON_WARNING | wxICON_INFORMATION), wxICON_INFORMATION);
    EXPECT_FALSE(wxFileExists(JoinPath(alps, "alps.vxl")));
    EXPECT_EQ(ReadFileBytes(JoinPath(outside, "mine.txt")), "mine");
    EXPECT_EQ(frame->m_hasSetPath, 0);

    wxCommandEvent save(wxEVT_MENU, ID_SAVE_SET);
    frame->GetEventHandler()->ProcessEvent(save);
    EXPECT_EQ(starts, std::vector<wxString>{collection});
}

// Saved as another file beside its pictures, the open set is the row the browser shows for its folder, with what
// Save wrote last.
TEST_F(BrowseLoop, TheBrowserShowsTheFileSaveWrites)
{
    BrowserScript open({[](MyBD& b) {
        PressRow(b, 0);
        ClickId(b, ID_BD_OK);
    }});
    ASSERT_EQ(frame->RunBrowser(), BROWSE_EDIT);
    const wxString other = JoinPath(collection, "alps/zz.vxl");
    g_saveSetChooser = [&](wxWindow*, const wxString&, const wxString&) -> std::optional<wxString> { return other; };
    // Told first that the browser lists the folder's first description once another set is open.
    std::vector<wxString> besides;
    const SetFilesQuestion savedQuestion = g_askSaveBesideOtherSet;
    g_askSaveBesideOtherSet = [&](wxWindow*, const wxString&, const std::vector<wxString>& others) {
        besides = others;
        return true;
    };
    wxCommandEvent saveAs(wxEVT_MENU, ID_SAVE_SET_AS);
    frame->GetEventHandler()->ProcessEvent(saveAs);
    g_askSaveBesideOtherSet = savedQuestion;
    EXPECT_EQ(besides, std::vector<wxString>{"alps.vxl"});
    ASSERT_EQ(frame->m_setPath, other);
    frame->m_authorText->SetValue("Edited");
    wxCommandEvent save(wxEVT_MENU, ID_SAVE_SET);
    frame->GetEventHandler()->ProcessEvent(save);

    wxString listed, author;
    BrowserScript look({[&](MyBD& b) {
        PressRow(b, 0);
        listed = b.chosenSetFile;
        author = b.authorText->GetLabelText();
    }});
    frame->RunBrowser();
    EXPECT_EQ(listed, other);
    EXPECT_EQ(author, "Edited");
    EXPECT_TRUE(messages.empty());
}

}  // namespace
