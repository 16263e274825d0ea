// The main window's plate commands in the started editor: list and view kept in step, the Apply commands and
// Import Plate from the file button to the textured plate in the view.
#include <GL/gl.h>

#include <functional>

#include <wx/bmpbuttn.h>
#include <wx/dcclient.h>
#include <wx/filefn.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "controls/ApplyButton.h"
#include "controls/MyCheckbox.h"
#include "lights/MyBigFrame.h"
#include "platform/CNumbers.h"
#include "plates/MyPlateCanvas.h"
#include "plates/MyPlateImportDialog.h"
#include "plates/PlateFixtures.h"
#include "plates/PlateListRules.h"
#include "preview/GLCanvasPlate.h"
#include "document/SetFileTestSupport.h"
#include "setdoc/MainWindowTestSupport.h"
#include "skin/MainWindowIds.h"
#include "skin/SkinFonts.h"
#include "support/OpenWatch.h"

namespace mainwindow {
namespace {

// Answers the import dialog as the user would, through its controls.
class PlateImportAnswer : public wxExpectModalBase<MyPlateImportDialog, PlateImportAnswer>
{
public:
    // Keeps the action that stands for what the user does in the open dialog.
    explicit PlateImportAnswer(std::function<void(MyPlateImportDialog&)> act) : m_act(std::move(act)) {}

protected:
    int OnInvoked(MyPlateImportDialog* dialog) const override
    {
        // The action runs while the dialog is modal, so its clicks go through the dialog's own
        // handlers.
        m_act(*dialog);
        return wxID_CANCEL;  // the dialog closes itself; the command judges by m_done
    }

private:
    std::function<void(MyPlateImportDialog&)> m_act;
};

// Presses the dialog's OK button as the user would.
void Ok(MyPlateImportDialog& dialog)
{
    Click(dialog.m_okButton);
}

// Gives each test a set folder and a photographs folder, shows the plates page, and answers every
// file chooser with `answer`, recording its title, its start folder and whether the plate view was
// shown at that moment; an empty answer acts as a cancelled chooser, as the cases below use it.
class PlateCommands : public StartedEditor
{
protected:
    void SetUp() override
    {
        StartedEditor::SetUp();
        InitImageLibrary();
        setFolder = root.File("set");
        photoFolder = root.File("photos");
        ASSERT_TRUE(wxMkdir(setFolder));
        ASSERT_TRUE(wxMkdir(photoFolder));
        // Set and image folder start the same, so names kept in the set resolve in `setFolder`.
        frame->m_setFolder = setFolder;
        frame->m_imageFolder = setFolder;
        frame->m_showWriteFailure = [this](const wxString& message) { messages.push_back(message); };
        frame->m_chooseFile = [this](const wxString& title, const wxString& folder, const wxString&) {
            titles.push_back(title);
            startFolders.push_back(folder);
            viewShownWhileChoosing.push_back(frame->m_plateView->IsShown());
            return answer;
        };
        // The plates page is shown and the loop pumped for 50 ms so its windows exist and are laid
        // out before a test runs.
        Click(frame->m_platesButton);
        PumpFor(50);
    }

    // A plate in the list and its view entry, as the set reader makes them.
    void AddPlate(const wxString& file, double u, double v)
    {
        // The numbers after the names are roll 5, u, v and field of view 30, as the tests below
        // read them back; the view entry takes the same place.
        frame->m_plateCanvas->AddPlate(file, "old_pthumb.jpg", "old_ppreview.jpg", 5.0, u, v, 30.0, 2.0, "");
        frame->m_plateView->AddDefaultPlate();
        frame->m_plateView->SetPlate(frame->m_plateCanvas->m_currentPlate, u, v, 5.0, 30.0, 1.0, 1.0, 0.5);
        // Handles what adding queued before the test goes on.
        wxTheApp->ProcessPendingEvents();
    }

    void Command(int id)
    {
        // A button event with the plate list as its source, processed by the frame's own handlers.
        wxCommandEvent command(wxEVT_BUTTON, id);
        command.SetEventObject(frame->m_plateCanvas);
        frame->ProcessWindowEvent(command);
    }

    // Import Plate with the dialog answered by `act`.
    void Import(const std::function<void(MyPlateImportDialog&)>& act)
    {
        wxCommandEvent import(wxEVT_BUTTON, ID_IMPORT_PLATE);
        // The import must open exactly one modal plate import dialog, answered by `act`; any other
        // dialog, or none, fails the test.
        wxTEST_DIALOG(frame->ProcessWindowEvent(import), PlateImportAnswer(act));
    }

    // Whether the panel was refreshed since the last call.
    bool Refreshed()
    {
        // A refresh writes the current map into the preview's shown map; spoiling it afterwards
        // makes the next call report only a later refresh.
        const bool refreshed = frame->m_bigPreview->m_shownMap == frame->m_currentMap;
        frame->m_bigPreview->m_shownMap = -7;
        return refreshed;
    }

    TempFolder root;
    wxString setFolder;
    wxString photoFolder;
    wxString answer;
    std::vector<wxString> titles;
    std::vector<wxString> startFolders;
    std::vector<bool> viewShownWhileChoosing;
    std::vector<wxString> messages;
};

TEST_F(PlateCommands, AcceptedImportFillsThePlateSelectedAtTheStartAndShowsItTextured)
{
    AddPlate("old.jpg", 0.5, 0.5);
    AddPlate("other.jpg", 0.2, 0.2);
    const wxBitmap oldThumb(128, 128);
    // A marked thumbnail on plate 1, so the import can be shown to leave other plates alone.
    frame->m_plateCanvas->m_thumbBitmaps[1] = oldThumb;
    frame->m_plateCanvas->m_selectedPlate = 0;
    answer = photoFolder + "/view.jpg";
    platefixtures::WritePhoto(answer, 400, 200, 50, FIF_JPEG, 255, 0, 0);

    Import([&](MyPlateImportDialog& dialog) {
        EXPECT_EQ(dialog.m_setFolder, setFolder);
        EXPECT_EQ(dialog.m_loadResult, 1);
        EXPECT_FALSE(frame->m_plateView->IsShown()) << "the view stays hidden while the dialogs are open";
        // The plate that was selected when the command started is the one filled.
        frame->m_plateCanvas->m_selectedPlate = 1;  // whatever happens to the selection meanwhile
        Ok(dialog);
    });

    EXPECT_EQ(titles, std::vector<wxString>{"Load Plate"});
    EXPECT_EQ(startFolders, std::vector<wxString>{setFolder}) << "with no plate picked yet, the image folder";
    EXPECT_EQ(viewShownWhileChoosing, std::vector<bool>{false});
    EXPECT_TRUE(messages.empty());
    const PlateList& plates = *frame->m_plateCanvas;
    EXPECT_EQ(plates.m_currentPlate, 0);
    // The selection is -1 after the command, whatever it was in the dialog.
    EXPECT_EQ(plates.m_selectedPlate, -1) << "the panel's refresh leaves no plate selected";
    EXPECT_EQ(plates.plateFile[0], "view.jpg");
    EXPECT_EQ(plates.plateWidth[0], 400);
    EXPECT_EQ(plates.plateHeight[0], 200);
    EXPECT_EQ(plates.plateDistance[0], 0.0);
    EXPECT_EQ(plates.plateThumb[0], "view_pthumb.jpg");
    // A 128 by 128 thumbnail made from the new photograph.
    EXPECT_EQ(frame->m_plateCanvas->m_thumbBitmaps[0].GetSize(), wxSize(128, 128));
    EXPECT_EQ(plates.platePreview[0], "view_ppreview.jpg");
    EXPECT_NEAR(plates.plateHfov[0], 39.597755, 1e-9);
    EXPECT_EQ(plates.plateRealHfov[0], plates.plateHfov[0]);
    EXPECT_EQ(plates.plateRoll[0], 5.0) << "what the import does not set stays";
    EXPECT_EQ(plates.plateFile[1], "other.jpg");
    EXPECT_TRUE(frame->m_plateCanvas->m_thumbBitmaps[1].IsSameAs(oldThumb));
    // The photograph was copied into the set folder, where the plate's bare name points.
    EXPECT_TRUE(wxFileExists(setFolder + "/view.jpg"));

    // The view: the entry's field of view and texture, shown again over the list.
    GLCanvasPlate* view = frame->m_plateView;
    EXPECT_EQ(view->glPlateHfov[0], plates.plateHfov[0]);
    EXPECT_EQ(view->glPlateTextured[0], 1);
    // The aspect is height over width: 200 / 400 = 0.5.
    EXPECT_EQ(view->glPlateAspect[0], 0.5);
    EXPECT_EQ(frame->m_imageFolder, setFolder);
    // The image folder stays the set's; only the folder photographs are picked from moves.
    EXPECT_EQ(frame->m_plateFolder, photoFolder);
    // The view must be on screen before it can be drawn and read back.
    ASSERT_TRUE(PumpUntil([&] { return view->IsShownOnScreen(); }, 3000));
    view->Render();
    // Reading from the back buffer after the second render takes the frame just drawn there.
    glReadBuffer(GL_BACK);
    view->Render();
    unsigned char rgb[3] = {};
    glReadPixels(250, 125, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    // The red plate at 0.2 over the white of a view without background.
    EXPECT_NEAR(rgb[0], 255, 6);
    EXPECT_NEAR(rgb[1], 204, 8);
    EXPECT_NEAR(rgb[2], 204, 8);

    // The next Load Plate starts where this photograph came from.
    frame->m_plateCanvas->m_selectedPlate = 0;
    // An empty answer cancels at once; only the start folder offered is checked.
    answer.clear();
    Command(ID_IMPORT_PLATE);
    EXPECT_EQ(startFolders.back(), photoFolder);
    EXPECT_EQ(frame->m_imageFolder, setFolder);
}

TEST_F(PlateCommands, ImportsThatEndEarlyLeaveThePlate)
{
    AddPlate("old.jpg", 0.5, 0.5);
    frame->m_plateCanvas->m_selectedPlate = 0;
    const wxString photo = photoFolder + "/view.jpg";
    platefixtures::WritePhoto(photo, 400, 200, 50);
    const wxString sliver = photoFolder + "/sliver.png";
    platefixtures::WritePhoto(sliver, 1, 50, 0, FIF_PNG);

    struct Case
    {
        const char* name;
        wxString picked;
        std::function<void(MyPlateImportDialog&)> act;  // empty: no dialog may open
    };
    const Case cases[] = {
        {"file dialog cancelled", "", {}},
        {"import dialog closed", photo, [](MyPlateImportDialog& d) { Click(d.m_closeButton); }},
        {"one pixel wide", sliver, Ok},
    };
    // Each case starts from the plate as AddPlate left it, since no case may change it.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        answer = c.picked;
        // Without an action no import dialog may open, so the command is sent without the dialog
        // expectation.
        if (c.act)
            Import(c.act);
        else
            Command(ID_IMPORT_PLATE);
        EXPECT_EQ(frame->m_plateCanvas->plateFile[0], "old.jpg");
        EXPECT_EQ(frame->m_plateCanvas->plateWidth[0], 1);
        EXPECT_EQ(frame->m_plateCanvas->plateHfov[0], 30.0);
        EXPECT_EQ(frame->m_plateCanvas->plateThumb[0], "old_pthumb.jpg");
        // The plate stays untextured and the hidden view is shown again in every case.
        EXPECT_EQ(frame->m_plateView->glPlateTextured[0], 0);
        EXPECT_TRUE(frame->m_plateView->IsShown()) << "the view comes back";
        EXPECT_EQ(frame->m_imageFolder, setFolder);
    }
    // The photographs folder is remembered once a file was picked, even when the import then ends.
    EXPECT_EQ(frame->m_plateFolder, photoFolder) << "a picked file's folder is kept even when cancelled";
    EXPECT_TRUE(messages.empty());
}

TEST_F(PlateCommands, UntickedOrUnwritableCompanionsKeepTheOldNames)
{
    AddPlate("old.jpg", 0.5, 0.5);
    frame->m_plateCanvas->m_selectedPlate = 0;
    const wxBitmap oldThumb(128, 128);
    frame->m_plateCanvas->m_thumbBitmaps[0] = oldThumb;
    answer = photoFolder + "/view.jpg";
    platefixtures::WritePhoto(answer, 400, 200, 24);

    Import([](MyPlateImportDialog& dialog) {
        // Both companion boxes are clicked to untick them, so neither a thumbnail nor a preview
        // may be made.
        Click(dialog.m_thumbCheck);
        Click(dialog.m_previewCheck);
        Ok(dialog);
    });
    const PlateList& plates = *frame->m_plateCanvas;
    EXPECT_EQ(plates.plateFile[0], "view.jpg");
    EXPECT_NEAR(plates.plateHfov[0], 73.739795, 5e-6);
    EXPECT_EQ(plates.plateThumb[0], "old_pthumb.jpg");
    EXPECT_EQ(plates.platePreview[0], "old_ppreview.jpg");
    // The unticked thumbnail keeps both its name and its bitmap.
    EXPECT_TRUE(frame->m_plateCanvas->m_thumbBitmaps[0].IsSameAs(oldThumb));
    EXPECT_FALSE(wxFileExists(setFolder + "/view_pthumb.jpg"));

    // Companions that cannot be written are told once and not named; the photograph is in the set folder
    // already, so the plate takes it.
    frame->m_plateCanvas->m_selectedPlate = 0;
    Import([](MyPlateImportDialog& dialog) {
        // The limit lives only while OK is handled, so what the import writes is limited and later
        // checks are not.
        FileSizeLimit full(16);
        Ok(dialog);
    });
    // One message for the companions that could not be written.
    EXPECT_EQ(messages.size(), 1u);
    // view.jpg is in the set folder from the first import, so nothing needs copying and the plate
    // takes the name.
    EXPECT_EQ(plates.plateFile[0], "view.jpg");
    EXPECT_EQ(plates.plateThumb[0], "old_pthumb.jpg");
    EXPECT_TRUE(frame->m_plateCanvas->m_thumbBitmaps[0].IsSameAs(oldThumb));
    EXPECT_EQ(plates.platePreview[0], "old_ppreview.jpg");

    // A photograph that cannot be copied: one message, and the plate keeps every value it had.
    const wxString other = photoFolder + "/other.jpg";
    platefixtures::WritePhoto(other, 300, 300, 35);
    const double hfovBefore = plates.plateHfov[0];
    answer = other;
    frame->m_plateCanvas->m_selectedPlate = 0;
    Import([](MyPlateImportDialog& dialog) {
        FileSizeLimit full(16);
        Ok(dialog);
    });
    // A second message; the plate keeps file, width and field of view, and no copy lands in the
    // set.
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_EQ(plates.plateFile[0], "view.jpg");
    EXPECT_EQ(plates.plateWidth[0], 400);
    EXPECT_EQ(plates.plateHfov[0], hfovBefore);
    EXPECT_FALSE(wxFileExists(setFolder + "/other.jpg"));
}

TEST_F(PlateCommands, NoPlateOrNoSetFolderOpensNoDialog)
{
    AddPlate("old.jpg", 0.5, 0.5);
    answer = photoFolder + "/view.jpg";
    platefixtures::WritePhoto(answer, 40, 20);
    // -1 is no selection and 1 is past the only plate; neither opens a chooser or says anything.
    frame->m_plateCanvas->m_selectedPlate = -1;
    Command(ID_IMPORT_PLATE);
    frame->m_plateCanvas->m_selectedPlate = 1;
    Command(ID_IMPORT_PLATE);
    EXPECT_TRUE(titles.empty());
    EXPECT_TRUE(messages.empty());

    frame->m_plateCanvas->m_selectedPlate = 0;
    // With no set folder the user is told once and no chooser opens.
    frame->m_setFolder.clear();
    Command(ID_IMPORT_PLATE);
    EXPECT_TRUE(titles.empty());
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(frame->m_plateCanvas->plateFile[0], "old.jpg");
}

TEST_F(PlateCommands, ListChangesReachTheViewWithTheImageAspect)
{
    struct Plate
    {
        int width, height;
        double aspect;
    };
    // Aspect is height over width: 1000 / 2000 = 0.5 and 900 / 300 = 3; a width of 0 gives 0.5 and
    // a height of 0 gives 0.
    const Plate sizes[] = {{0, 100, 0.5}, {1, 0, 0.0}, {2000, 1000, 0.5}, {300, 900, 3.0}};
    for (int i = 0; i < 4; ++i)
    {
        frame->m_plateCanvas->AddPlate("p.jpg", "", "", 10.0 * i, 0.1 * i, 0.2, 40.0 + i, 0.0, "");
        frame->m_plateCanvas->plateWidth[static_cast<size_t>(i)] = sizes[i].width;
        frame->m_plateCanvas->plateHeight[static_cast<size_t>(i)] = sizes[i].height;
        frame->m_plateCanvas->plateMulti[static_cast<size_t>(i)] = 1.5;
        frame->m_plateCanvas->plateGamma[static_cast<size_t>(i)] = 2.2;
        if (i < 3)  // the last plate has no view entry: the view skips it
            frame->m_plateView->AddDefaultPlate();
    }
    // Clears any earlier refresh so the next check sees only the list change's.
    Refreshed();
    Command(ID_PLATES_CHANGED);
    EXPECT_TRUE(Refreshed());
    const GLCanvasPlate* view = frame->m_plateView;
    // Four plates in the list but three view entries: the view keeps its three.
    ASSERT_EQ(view->glPlateU.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(view->glPlateAspect[i], sizes[i].aspect) << i;
        EXPECT_EQ(view->glPlateU[i], 0.1 * static_cast<double>(i)) << i;
        EXPECT_EQ(view->glPlateV[i], 0.2) << i;
        EXPECT_EQ(view->glPlateRoll[i], 10.0 * static_cast<double>(i)) << i;
        EXPECT_EQ(view->glPlateHfov[i], 40.0 + static_cast<double>(i)) << i;
        EXPECT_EQ(view->glPlateMulti[i], 1.5) << i;
        EXPECT_EQ(view->glPlateGamma[i], 2.2) << i;
    }
}

TEST_F(PlateCommands, TypingAPlateNameKeepsItsEditorAndItsKeys)
{
    AddPlate("old.jpg", 0.5, 0.5);
    MyPlateCanvas* list = frame->m_plateCanvas;
    // Hovering the row selects the plate and shows its editors.
    wxMouseEvent hover(wxEVT_MOTION);
    hover.SetEventObject(list);
    hover.SetPosition(wxPoint(100, 100));
    list->GetEventHandler()->ProcessEvent(hover);
    ASSERT_EQ(list->m_selectedPlate, 0);
    ASSERT_TRUE(list->m_fileText->IsShown());
    list->m_fileText->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == list->m_fileText; }, 2000));
    for (const char* typed : {"n", "ne", "new.jpg"})
    {
        // Each change of text is handled before the checks, so every partial name is a list change
        // that must not hide or unfocus the editor.
        list->m_fileText->SetValue(typed);
        wxTheApp->ProcessPendingEvents();
        EXPECT_TRUE(list->m_fileText->IsShown()) << typed;
        EXPECT_EQ(wxWindow::FindFocus(), list->m_fileText) << typed;
    }
    EXPECT_EQ(list->plateFile[0], "new.jpg");
    EXPECT_EQ(list->m_selectedPlate, 0);

    // A list change while the user is elsewhere refreshes the panel.
    frame->m_nameText->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == frame->m_nameText; }, 2000));
    Refreshed();
    Command(ID_PLATES_CHANGED);
    EXPECT_TRUE(Refreshed());
}

TEST_F(PlateCommands, TabGoesRoundThePlateEditorsAndNeverIntoTheSetFields)
{
    AddPlate("old.jpg", 0.5, 0.5);
    MyPlateCanvas* list = frame->m_plateCanvas;
    frame->Raise();
    PumpFor(100);
    // The pointer rests on the plate's row, as the user's does while typing there.
    wxUIActionSimulator sim;
    // A real pointer move, since the row's editors follow what the pointer is over.
    sim.MouseMove(list->ClientToScreen(wxPoint(100, 100)));
    ASSERT_TRUE(PumpUntil([&] { return list->m_selectedPlate == 0; }, 2000));
    const wxString nameBefore = frame->m_nameText->GetValue();

    // The order Tab must follow through the row's editors.
    const std::vector<wxTextCtrl*> order = {
        list->m_fileText,     list->m_thumbText,     list->m_previewText, list->m_commentText, list->m_uText,
        list->m_vText,        list->m_rollText,      list->m_hfovText,    list->m_realHfovText,
        list->m_camHeightText, list->m_multiText,    list->m_gammaText,   list->m_distanceText};
    list->m_fileText->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == list->m_fileText; }, 2000));
    // Forward round the row and back to its first field, then Shift-Tab back to its last.
    for (size_t step = 1; step <= order.size(); ++step)
    {
        sim.Char(WXK_TAB);
        // After 13 presses, step 13 % 13 = 0 brings the focus back to the first editor.
        wxTextCtrl* expected = order[step % order.size()];
        EXPECT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == expected; }, 1000))
            << step << " " << (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetId() : -1);
    }
    // Shift-Tab from the first editor goes back to the last, the distance.
    sim.Char(WXK_TAB, wxMOD_SHIFT);
    EXPECT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == list->m_distanceText; }, 1000));
    sim.Text("7");
    PumpFor(100);
    EXPECT_EQ(list->plateDistance[0], 7.0) << "the typed value went to the plate";
    // The typed 7 went to the plate and none of it to the set's name.
    EXPECT_EQ(frame->m_nameText->GetValue(), nameBefore);
}

TEST_F(PlateCommands, OpeningThePlatesPageLeavesTheSetNameAlone)
{
    AddPlate("old.jpg", 0.5, 0.5);
    Click(frame->m_envButton);
    PumpFor(50);
    frame->Raise();
    // Clicked as the user does, so the toolkit moves the focus as it would.
    wxUIActionSimulator sim;
    // The pointer is placed 8 pixels inside the plates button so the simulated click lands on it.
    sim.MouseMove(frame->m_platesButton->GetScreenPosition() + wxPoint(8, 8));
    PumpFor(50);
    sim.MouseClick();
    PumpFor(300);
    EXPECT_NE(wxWindow::FindFocus(), frame->m_nameText);
    long from = 0, to = 0;
    frame->m_nameText->GetSelection(&from, &to);
    // An empty selection: start and end equal.
    EXPECT_EQ(from, to) << "nothing of the name is selected";
}

TEST_F(PlateCommands, APlateDraggedInTheViewIsSavedWhereItWasDropped)
{
    AddPlate("p.jpg", 0.2, 0.5);
    frame->m_plateCanvas->plateRealHfov[0] = 33.0;
    GLCanvasPlate* view = frame->m_plateView;
    ASSERT_TRUE(PumpUntil([&] { return view->IsShownOnScreen(); }, 3000));
    // Move mode with plate 0 active, so the drag moves the plate.
    view->m_moveMode = 1;
    view->m_activePlate = 0;
    auto mouse = [&](wxEventType type, int x, bool left) {
        wxMouseEvent event(type);
        event.SetEventObject(view);
        event.SetPosition(wxPoint(x, 125));
        event.SetLeftDown(left);
        view->GetEventHandler()->ProcessEvent(event);
    };
    // A drag from x 100 to x 200 at y 125 moves u from 0.2 to 0.4, in the view and in the list.
    mouse(wxEVT_LEFT_DOWN, 100, true);
    mouse(wxEVT_MOTION, 150, true);
    mouse(wxEVT_LEFT_UP, 200, false);
    wxTheApp->ProcessPendingEvents();
    EXPECT_DOUBLE_EQ(view->glPlateU[0], 0.4);
    EXPECT_DOUBLE_EQ(frame->m_plateCanvas->plateU[0], 0.4);
    // The list's real field of view is not taken from the view.
    EXPECT_EQ(frame->m_plateCanvas->plateRealHfov[0], 33.0) << "the camera's field of view is not the view's";

    TempFolder scratch;
    ASSERT_TRUE(frame->WriteSetFile(scratch.File("x.vxl")).ok);
    const std::string saved = ReadFileBytes(scratch.File("x.vxl"));
    const size_t key = saved.find("PLATEu = ");
    ASSERT_NE(key, std::string::npos);
    // 9 is the length of "PLATEu = "; the next 20 characters hold the saved number.
    EXPECT_DOUBLE_EQ(ParseCDouble(std::string_view(saved).substr(key + 9, 20)), 0.4);

    // The roll and field of view come back too; no entry, or one past the list, only refreshes.
    view->glPlateRoll[0] = 12.5;
    view->glPlateHfov[0] = 61.0;
    Refreshed();
    // The view's roll and field of view are copied into the list and the panel is refreshed.
    Command(ID_PLATE_VIEW_CHANGED);
    EXPECT_EQ(frame->m_plateCanvas->plateRoll[0], 12.5);
    EXPECT_EQ(frame->m_plateCanvas->plateHfov[0], 61.0);
    EXPECT_TRUE(Refreshed());
    // A view value the list must not take while no valid entry is active.
    view->glPlateU[0] = 0.9;
    for (int entry : {-1, 1})
    {
        // -1 is no entry and 1 is past the single plate: the list keeps u 0.4, yet the panel still
        // refreshes.
        view->m_activePlate = entry;
        Command(ID_PLATE_VIEW_CHANGED);
        EXPECT_TRUE(Refreshed()) << entry;
        EXPECT_DOUBLE_EQ(frame->m_plateCanvas->plateU[0], 0.4) << entry;
    }
    view->m_activePlate = 0;
    // A drag released outside the view, left or right button: the list takes what the view shows.
    struct Release
    {
        wxEventType down, up;
        int releaseX;
    };
    // Releases far right and left of the view, and one with the right button.
    for (const Release& r : {Release{wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, 9000}, Release{wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, -40},
                             Release{wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, 9000}})
    {
        SCOPED_TRACE(r.releaseX);
        const bool left = r.down == wxEVT_LEFT_DOWN;
        auto button = [&](wxEventType type, int x, bool down) {
            wxMouseEvent event(type);
            event.SetEventObject(view);
            event.SetPosition(wxPoint(x, 125));
            event.SetLeftDown(left && down);
            event.SetRightDown(!left && down);
            view->GetEventHandler()->ProcessEvent(event);
        };
        const double uBefore = view->glPlateU[0];
        const double hfovBefore = view->glPlateHfov[0];
        button(r.down, 100, true);
        button(wxEVT_MOTION, 130, true);
        button(wxEVT_MOTION, r.releaseX, true);
        button(r.up, r.releaseX, false);
        wxTheApp->ProcessPendingEvents();
        // The drag must have moved something, or the checks below would hold without any copy.
        EXPECT_TRUE(view->glPlateU[0] != uBefore || view->glPlateHfov[0] != hfovBefore) << "the drag moved it";
        EXPECT_EQ(frame->m_plateCanvas->plateU[0], view->glPlateU[0]);
        EXPECT_EQ(frame->m_plateCanvas->plateHfov[0], view->glPlateHfov[0]);
        EXPECT_EQ(frame->m_plateCanvas->plateRoll[0], view->glPlateRoll[0]);
    }
}

TEST_F(PlateCommands, APlateAddedInTheListGetsAViewEntry)
{
    MyPlateCanvas* list = frame->m_plateCanvas;
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    press.SetEventObject(list);
    // A press near the top of the empty list, on its add row, adds the first plate.
    press.SetPosition(wxPoint(50, 10));
    press.SetLeftDown(true);
    list->GetEventHandler()->ProcessEvent(press);
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(list->m_plateCount, 1);
    const GLCanvasPlate* view = frame->m_plateView;
    ASSERT_EQ(view->glPlateU.size(), 1u);
    EXPECT_EQ(view->glPlateU[0], 0.0);
    EXPECT_EQ(view->glPlateV[0], 0.0);
    EXPECT_EQ(view->glPlateRoll[0], 0.0);
    EXPECT_EQ(view->glPlateHfov[0], 0.0);
    EXPECT_EQ(view->glPlateMulti[0], 1.0);
    EXPECT_EQ(view->glPlateGamma[0], 1.0);
    // With no picture measured yet the new entry's aspect is 0.5 and it has no texture.
    EXPECT_EQ(view->glPlateAspect[0], 0.5);
    EXPECT_EQ(view->glPlateTextured[0], 0);
}

// The add row's words add a plate as its button does, and the new plate's Filename button asks for the photograph
// straight away: nothing has to pass over or click the row first.
TEST_F(PlateCommands, TheAddLabelAddsAPlateWhoseFilenameButtonWorksAtOnce)
{
    MyPlateCanvas* list = frame->m_plateCanvas;
    for (int plates = 1; plates <= 2; ++plates)
    {
        wxClientDC dc(list);
        dc.SetFont(ListFont());
        const wxSize words = dc.GetTextExtent(kPlateAddLabel);
        // The centre of the add label, 4 pixels below the top of the row after the last plate,
        // turned into window coordinates as the scrolled list receives them.
        const wxPoint onWords = list->CalcScrolledPosition(
            wxPoint(kPlateAddLabelX + words.x / 2, kPlateRowHeight * list->m_plateCount + 4 + words.y / 2));
        wxMouseEvent press(wxEVT_LEFT_DOWN);
        press.SetEventObject(list);
        press.SetPosition(onWords);
        press.SetLeftDown(true);
        list->GetEventHandler()->ProcessEvent(press);
        wxTheApp->ProcessPendingEvents();
        ASSERT_EQ(list->m_plateCount, plates);
        EXPECT_EQ(frame->m_plateView->glPlateU.size(), static_cast<size_t>(plates));

        EXPECT_EQ(list->m_selectedPlate, plates - 1);
        ASSERT_TRUE(list->m_importButton->IsShown());
        // The Filename button sits 25 pixels below the top of the new plate's row.
        EXPECT_EQ(list->CalcUnscrolledPosition(list->m_importButton->GetPosition()).y,
                  kPlateRowHeight * (plates - 1) + 25);
        // A press and a release on the button, as the pointer gives them.
        for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP})
        {
            wxMouseEvent mouse(type);
            mouse.SetEventObject(list->m_importButton);
            mouse.SetPosition(wxPoint(7, 7));
            list->m_importButton->GetEventHandler()->ProcessEvent(mouse);
        }
        wxTheApp->ProcessPendingEvents();
        // Each round adds exactly one Load Plate chooser.
        EXPECT_EQ(titles, std::vector<wxString>(static_cast<size_t>(plates), "Load Plate"));
    }
}

// A plate list of one uniform plate with a uniform reflection map in the set folder, from which
// the Apply commands measure.
class PlateApply : public PlateCommands
{
protected:
    void SetUp() override
    {
        PlateCommands::SetUp();
        AddPlate("plate.pfm", 0.5, 0.5);
        Arrange();
    }

    // Uniform map and plate, and the values the tests start from.
    void Arrange()
    {
        // Largest channel 2 for the map and 1 for the plate, which gives the numbers the tests
        // check.
        SaveUniform("refl.pfm", {0.5f, 0.25f, 2.0f});
        SaveUniform("plate.pfm", {1.0f, 0.5f, 0.25f});
        frame->m_reflection.file = "refl.pfm";
        frame->m_reflection.gamma = 1.0f;
        frame->m_reflection.multiply = 3.0f;
        frame->m_environment.gamma = 2.2;
        frame->m_environment.multiply = 5.0f;
        frame->m_plateCanvas->plateFile[0] = "plate.pfm";
        frame->m_plateCanvas->plateHfov[0] = 40.0;
        frame->m_plateCanvas->plateMulti[0] = 1.0;
        frame->m_plateCanvas->plateGamma[0] = 1.0;
        frame->m_plateCanvas->m_selectedPlate = 0;
        Refreshed();
    }

    // The panel's refresh after each command leaves no plate selected: the user picks it again.
    void Apply(int command)
    {
        // Selects plate 0 again before each command, since the refresh after the last one cleared
        // it.
        frame->m_plateCanvas->m_selectedPlate = 0;
        Command(command);
    }

    // A 32 by 16 PFM of one colour in the set folder; a failed save ends only this helper.
    void SaveUniform(const char* name, FloatPixel pixel)
    {
        FreeImagePtr image = MakeFloatImage(32, 16, [&](int, int) { return pixel; });
        ASSERT_TRUE(SaveImage(image.get(), setFolder + "/" + name, FIF_PFM));
    }
};

TEST_F(PlateApply, MapsFollowThePlateAndThePlateFollowsTheMaps)
{
    // Footprint 2 (the map's largest channel), plate 1: the maps' multiply becomes 1/2.
    Apply(ID_PLATE_APPLY_TO_MAPS);
    EXPECT_TRUE(Refreshed());
    EXPECT_EQ(frame->m_reflection.multiply, 0.5);
    EXPECT_EQ(frame->m_environment.multiply, 0.5);
    EXPECT_EQ(frame->m_environment.gamma, 1.0) << "the environment takes the reflection's gamma";

    // With the plate multiplier 2, the maps get 2 × 0.5 = 1.0.
    frame->m_plateCanvas->plateMulti[0] = 2.0;
    Apply(ID_PLATE_APPLY_TO_MAPS);
    EXPECT_EQ(frame->m_reflection.multiply, 1.0) << "twice the plate, twice the maps";

    // The plate follows the maps back to the multiplier it had.
    frame->m_plateCanvas->plateMulti[0] = 7.0;
    // Map footprint 2 × 1.0 against plate 1 gives back a plate multiplier of 2, whatever the 7
    // was.
    Apply(ID_PLATE_APPLY_TO_PLATE);
    EXPECT_TRUE(Refreshed());
    EXPECT_NEAR(frame->m_plateCanvas->plateMulti[0], 2.0, 1e-6);
    EXPECT_EQ(frame->m_reflection.multiply, 1.0);
    EXPECT_EQ(frame->m_plateView->glPlateMulti[0], 1.0) << "the view takes it with the next list change";

    // The plate's gamma: its pixels count through 1 / gamma (a quarter becomes a half).
    SaveUniform("plate.pfm", {0.25f, 0.1f, 0.1f});
    frame->m_plateCanvas->plateMulti[0] = 1.0;
    frame->m_plateCanvas->plateGamma[0] = 2.0;
    // Gamma 2 turns the plate's 0.25 into 0.5, against the map's 2: multiply 0.5 / 2 = 0.25.
    Apply(ID_PLATE_APPLY_TO_MAPS);
    EXPECT_NEAR(frame->m_reflection.multiply, 0.25f, 1e-6);
}

// What cannot be measured changes nothing. The reflection map and the plate are read from inside the set's
// folder only: a name that climbs out with "..", or a full path, measures nothing even where a picture that would
// measure lies outside, and nothing there is opened.
TEST_F(PlateApply, WhatCannotBeMeasuredChangesNothing)
{
    // Copies outside the set that would measure, so a name escaping the folder would find a
    // picture.
    for (const char* name : {"refl.pfm", "plate.pfm"})
        ASSERT_TRUE(wxCopyFile(JoinPath(setFolder, name), JoinPath(photoFolder, name)));
    const wxString outside = photoFolder + "/";
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"reflection climbs out", [&] { frame->m_reflection.file = "../photos/refl.pfm"; }},
        {"plate climbs out", [&] { frame->m_plateCanvas->plateFile[0] = "../photos/plate.pfm"; }},
        {"reflection climbs out of a sub-folder", [&] { frame->m_reflection.file = "sub/../../photos/refl.pfm"; }},
        {"plate climbs out from here", [&] { frame->m_plateCanvas->plateFile[0] = "./../photos/plate.pfm"; }},
        {"reflection by full path", [&] { frame->m_reflection.file = outside + "refl.pfm"; }},
        {"plate by full path", [&] { frame->m_plateCanvas->plateFile[0] = outside + "plate.pfm"; }},
        {"black map", [&] { SaveUniform("refl.pfm", {0, 0, 0}); }},
        {"black plate", [&] { SaveUniform("plate.pfm", {0, 0, 0}); }},
        {"no reflection file", [&] { frame->m_reflection.file = "missing.pfm"; }},
        {"reflection not named", [&] { frame->m_reflection.file.clear(); }},
        {"plate is no picture", [&] { WriteFileBytes(setFolder + "/plate.pfm", "text"); }},
        {"plate of a known type that does not decode", [&] { WriteFileBytes(setFolder + "/plate.pfm", "PF\n"); }},
        {"no plate selected", [&] { frame->m_plateCanvas->m_selectedPlate = -1; }},
    };
    // Records every file opened in the photographs folder while the cases run.
    OpenWatch watch({photoFolder});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Rewrites both pictures and every value, undoing what the case before changed.
        Arrange();
        c.arrange();
        for (int command : {ID_PLATE_APPLY_TO_MAPS, ID_PLATE_APPLY_TO_PLATE})
        {
            Command(command);
            // Neither command refreshes or changes any multiplier or gamma in any case.
            EXPECT_FALSE(Refreshed());
            EXPECT_EQ(frame->m_reflection.multiply, 3.0);
            EXPECT_EQ(frame->m_environment.multiply, 5.0);
            EXPECT_EQ(frame->m_environment.gamma, 2.2);
            EXPECT_EQ(frame->m_plateCanvas->plateMulti[0], 1.0);
        }
    }
    EXPECT_TRUE(watch.Opened().empty());
}

TEST_F(PlateApply, AReflectionOfAKnownTypeThatDoesNotDecodeMeasuresOne)
{
    WriteFileBytes(setFolder + "/refl.pfm", "PF\n");
    // "PF\n" is enough to be detected as a PFM file, yet gives no picture.
    ASSERT_EQ(DetectImageFileType(setFolder + "/refl.pfm"), FIF_PFM);
    Apply(ID_PLATE_APPLY_TO_MAPS);
    EXPECT_TRUE(Refreshed());
    // The reflection that does not decode counts as 1, and against the plate's 1 the maps'
    // multiply becomes 1.0.
    EXPECT_EQ(frame->m_reflection.multiply, 1.0);
}

}  // namespace
}  // namespace mainwindow
