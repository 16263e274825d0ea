// The main window's own table in the started editor: page buttons, shift fields, the collection drop-down, the
// refresh the child windows ask for, commands whose handlers come later, and resizing.
#include <vector>

#include <wx/bmpbuttn.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "settings/Settings.h"
#include "controls/ApplyButton.h"
#include "controls/ApplySwitchButton.h"
#include "controls/MyCheckbox.h"
#include "controls/MyPopup.h"
#include "controls/MySlider.h"
#include "lights/MyBigFrame.h"
#include "lights/MyLightCanvas.h"
#include "platform/CNumbers.h"
#include "platform/WebLauncher.h"
#include "plates/MyPlateCanvas.h"
#include "preview/GLCanvasPlate.h"
#include "skin/MainWindowIds.h"
#include "setdoc/MainWindowTestSupport.h"

namespace mainwindow {
namespace {

void Queue(wxWindow* sender, int id)
{
    auto* command = new wxCommandEvent(wxEVT_BUTTON, id);
    command->SetEventObject(sender);
    sender->GetEventHandler()->QueueEvent(command);
}

class MainWindowEvents : public StartedEditor
{
protected:
    void TearDown() override
    {
        CollectionFolders = savedFolders;
        CurrentCollectionFolder = savedCurrent;
        CollectionIndex = savedIndex;
        StartedEditor::TearDown();
    }

    const std::vector<wxString> savedFolders = CollectionFolders;
    const wxString savedCurrent = CurrentCollectionFolder;
    const int savedIndex = CollectionIndex;
};

TEST_F(MainWindowEvents, EachBoundRowReachesItsHandler)
{
    struct PageCase
    {
        wxWindow* button;
        int page;
    };
    const PageCase pages[] = {
        {frame->m_bgButton, MAP_BACKGROUND},    {frame->m_envButton, MAP_ENVIRONMENT},
        {frame->m_refButton, MAP_REFLECTION},   {frame->m_platesButton, MAP_PLATES},
        {frame->m_iconButton, MAP_ICON},
    };
    for (const PageCase& c : pages)
    {
        SCOPED_TRACE(c.button->GetId());
        Click(c.button);
        EXPECT_EQ(frame->m_currentMap, c.page);
        EXPECT_EQ(frame->m_bigPreview->m_shownMap, c.page) << "the panel shows the page";
    }

    // The shift fields store into the page's map.
    Click(frame->m_envButton);
    frame->m_shiftUText->SetValue("0.25");
    frame->m_shiftVText->SetValue("-0.5");
    EXPECT_EQ(frame->m_environment.u, 0.25);
    EXPECT_EQ(frame->m_environment.v, -0.5);
    EXPECT_EQ(frame->m_background.u, 0.0);

    // The collection drop-down makes its choice the current collection, and only a new one moves the index, to
    // the choice, so that the next browser names the collection it lists.
    CollectionFolders = {"/sets/a", "/sets/b"};
    CurrentCollectionFolder = "/sets/a";
    auto choose = [&](int selection) {
        frame->m_collectionPopup->m_selection = selection;
        wxCommandEvent chosen(wxEVT_COMBOBOX, ID_COLLECTION_POPUP);
        chosen.SetEventObject(frame->m_collectionPopup);
        frame->m_collectionPopup->GetEventHandler()->ProcessEvent(chosen);
    };
    CollectionIndex = 3;
    choose(0);
    EXPECT_EQ(CurrentCollectionFolder, "/sets/a");
    EXPECT_EQ(CollectionIndex, 3);
    choose(1);
    EXPECT_EQ(CurrentCollectionFolder, "/sets/b");
    EXPECT_EQ(CollectionIndex, 1);
    CollectionIndex = 3;
    choose(2);
    choose(-1);
    EXPECT_EQ(CurrentCollectionFolder, "/sets/b");
    EXPECT_EQ(CollectionIndex, 3);

    // Commands the child windows queue arrive once each, after the sender has returned; a refresh request
    // refreshes the panel; without a plate the plate commands change nothing but the added plate's view entry.
    std::vector<int> arrived;
    frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) {
        arrived.push_back(event.GetId());
        event.Skip();
    });
    frame->m_currentMap = MAP_REFLECTION;
    frame->m_bigPreview->m_shownMap = MAP_ICON;
    const std::vector<int> queued = {ID_REFRESH_PANEL, ID_PLATES_CHANGED, ID_IMPORT_PLATE, ID_PLATE_APPLY_TO_MAPS,
                                     ID_PLATE_APPLY_TO_PLATE, ID_PLATE_ADDED, ID_PLATE_VIEW_CHANGED};
    for (int id : queued)
        Queue(frame->m_plateCanvas, id);
    Queue(frame->m_lightCanvas, ID_LIGHTS_CHANGED);
    EXPECT_TRUE(arrived.empty());
    EXPECT_EQ(frame->m_bigPreview->m_shownMap, MAP_ICON);
    wxTheApp->ProcessPendingEvents();
    std::vector<int> expected = queued;
    expected.push_back(ID_LIGHTS_CHANGED);
    EXPECT_EQ(arrived, expected);
    EXPECT_EQ(frame->m_bigPreview->m_shownMap, MAP_REFLECTION);
    EXPECT_EQ(frame->m_currentMap, MAP_REFLECTION);
    EXPECT_EQ(frame->m_plateCanvas->m_plateCount, 0);
    EXPECT_EQ(frame->m_plateView->glPlateU.size(), 1u);

    // Open Folder hands the set's folder over whole, and nothing when there is none.
    std::vector<wxString> launched;
    frame->m_openFolderLauncher = [&](const wxString& folder) { launched.push_back(folder); };
    frame->m_setFolder = wxString::FromUTF8("/tmp/my sets/Hällo");
    Click(frame->m_openFolderButton);
    frame->m_setFolder.clear();
    Click(frame->m_openFolderButton);
    EXPECT_EQ(launched, std::vector<wxString>{wxString::FromUTF8("/tmp/my sets/Hällo")});
}

// A folder the desktop cannot show is told in a box over the window, with the folder and the opener's words.
TEST_F(MainWindowEvents, AFolderTheDesktopCannotShowIsToldInTheWindow)
{
    const std::vector<wxString> savedOpener = g_desktopOpener;
    g_desktopOpener = {"/bin/sh", "-c", "echo \"gio: $0: Operation not supported\" >&2; exit 4"};
    MessageBoxCatcher boxes;
    frame->m_setFolder = wxString::FromUTF8("/tmp/my sets/Hällo");
    Click(frame->m_openFolderButton);
    const bool told = PumpUntil([&] { return !boxes.messages.empty(); }, 10000);
    g_desktopOpener = savedOpener;
    ASSERT_TRUE(told);
    EXPECT_EQ(boxes.messages[0], wxString::FromUTF8("\"/tmp/my sets/Hällo\" could not be opened: sh ended with exit "
                                                    "status 4.\n\ngio: /tmp/my sets/Hällo: Operation not supported"));
}

TEST_F(MainWindowEvents, ResizingLaysOutTheRightColumnAndTheLists)
{
    frame->m_lightCanvas->m_relayoutEditors = 0;
    frame->m_plateCanvas->m_relayoutPending = 0;
    frame->SetSize(1000, 800);
    ASSERT_TRUE(PumpUntil([&] { return frame->m_lightCanvas->GetPosition() == wxPoint(810, 200); }, 3000));
    // The lists end by the client area's bottom, which the menu bar makes lower than the window's.
    const int clientHeight = frame->GetClientSize().y;
    ASSERT_LT(clientHeight, 800);
    EXPECT_EQ(frame->m_lightCanvas->GetSize(), wxSize(180, clientHeight - 280));
    EXPECT_EQ(frame->m_sunOnOffSwitch->GetPosition(), wxPoint(820, clientHeight - 76));
    EXPECT_EQ(frame->m_sunPlaceSwitch->GetPosition(), wxPoint(868, clientHeight - 76));
    EXPECT_EQ(frame->m_plateCanvas->GetPosition(), wxPoint(120, 350));
    EXPECT_EQ(frame->m_plateCanvas->GetSize(), wxSize(450, clientHeight - 400));
    EXPECT_LE(frame->m_plateCanvas->GetRect().GetBottom(), clientHeight);
    EXPECT_EQ(frame->m_lightCanvas->m_relayoutEditors, 1);
    EXPECT_EQ(frame->m_plateCanvas->m_relayoutPending, 1);
    EXPECT_EQ(frame->m_infoTitle->GetPosition(), wxPoint(810, 10));
    EXPECT_EQ(frame->m_colourLabel->GetPosition(), wxPoint(810, 125));
    EXPECT_EQ(frame->m_midValue->GetPosition(), wxPoint(890, 108));
    EXPECT_EQ(frame->m_colourBar->GetPosition(), wxPoint(810, 145));
    EXPECT_EQ(frame->m_lightTitle->GetPosition(), wxPoint(810, 170));
    EXPECT_EQ(frame->m_generateLightsButton->GetPosition(), wxPoint(860, 170));
    EXPECT_EQ(frame->m_sunMultiText->GetPosition(), wxPoint(890, 172));

    // The window keeps its minimum, and a smaller size that gets through is laid out as the minimum.
    frame->SetSize(700, 500);
    PumpFor(100);
    EXPECT_GE(frame->GetSize().x, 790);
    EXPECT_GE(frame->GetSize().y, 580);
    wxSizeEvent small(wxSize(700, 500), frame->GetId());
    small.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(small);
    EXPECT_EQ(frame->m_lightCanvas->GetPosition(), wxPoint(600, 200));
    EXPECT_EQ(frame->m_lightCanvas->GetSize(), wxSize(180, 300));
    EXPECT_EQ(frame->m_sunOnOffSwitch->GetPosition(), wxPoint(610, 504));
    EXPECT_EQ(frame->m_plateCanvas->GetSize(), wxSize(450, 180));
    EXPECT_EQ(frame->m_infoTitle->GetPosition(), wxPoint(600, 10));
}

TEST_F(MainWindowEvents, ShiftsMoveTheMapsAndTheSunFromWhereItStood)
{
    // "Apply to Light": the sun follows the typed shift from where it stood when the page was chosen.
    frame->m_applyToLightBox->m_state = 1;
    frame->m_sunU = 0.2f;
    frame->m_sunV = 0.4f;
    Click(frame->m_bgButton);
    EXPECT_EQ(frame->m_savedSunU, 0.2f);
    frame->m_shiftUText->SetValue("0.1");
    frame->m_shiftUText->SetValue("0.3");
    EXPECT_FLOAT_EQ(frame->m_sunU, 0.5f);
    EXPECT_EQ(frame->m_sunUText->GetValue(), "0.500000");
    EXPECT_EQ(frame->m_background.u, 0.3);
    EXPECT_EQ(frame->m_bigPreview->m_shiftU, 0.3f);
    EXPECT_FLOAT_EQ(static_cast<float>(frame->m_bigPreview->m_sunU), 0.5f);
    EXPECT_DOUBLE_EQ(frame->m_sliderU->m_value, 0.3);
    frame->m_shiftVText->SetValue("0.25");
    EXPECT_FLOAT_EQ(frame->m_sunV, 0.65f);
    EXPECT_FLOAT_EQ(frame->m_sunU, 0.5f) << "Shift V leaves the sun's u";
    EXPECT_EQ(frame->m_sunVText->GetValue(), "0.650000");
    frame->m_applyToLightBox->m_state = 0;

    // Not a number: a shift of 0.
    frame->m_shiftUText->SetValue("abc");
    EXPECT_EQ(frame->m_background.u, 0.0);
    EXPECT_FLOAT_EQ(frame->m_sunU, 0.5f) << "the sun stays once the box is off";

    // An Alt drag reaches all three maps, and so does every typed value until a drag without Alt.
    Click(frame->m_envButton);
    MySlider* slider = frame->m_sliderU;
    Drag(slider, 12, 12 + (slider->GetSize().x - 24) * 3 / 4, true);
    const double dragged = frame->m_environment.u;
    EXPECT_GT(dragged, 0.0);
    EXPECT_EQ(frame->m_background.u, dragged);
    EXPECT_EQ(frame->m_reflection.u, dragged);
    frame->m_shiftUText->SetValue("0.125");
    for (const MapSlot* map : {&frame->m_background, &frame->m_environment, &frame->m_reflection})
        EXPECT_EQ(map->u, 0.125f);
    Drag(slider, 12, 12, false);
    EXPECT_EQ(frame->m_environment.u, -1.0);
    frame->m_shiftUText->SetValue("0.75");
    EXPECT_EQ(frame->m_environment.u, 0.75);
    EXPECT_EQ(frame->m_background.u, 0.125);
    EXPECT_EQ(frame->m_reflection.u, 0.125);

    // "Apply to All Maps": a map page's refresh copies its shifts into the other two maps.
    frame->m_background.u = 0.0f;
    frame->m_reflection.v = 0.0f;
    frame->m_environment.v = 0.375f;
    frame->m_applyAllMapsBox->m_state = 1;
    Click(frame->m_envButton);
    for (const MapSlot* map : {&frame->m_background, &frame->m_environment, &frame->m_reflection})
    {
        EXPECT_EQ(map->u, 0.75f);
        EXPECT_EQ(map->v, 0.375f);
    }
}

TEST_F(MainWindowEvents, PageButtonsToggleThePreviewAndPrepareThePlateList)
{
    // The icon button on the icon page switches to the preview only when there is one.
    Click(frame->m_iconButton);
    frame->m_header.previewPresent = 0;
    frame->m_iconShowsPreview = 0;
    Click(frame->m_iconButton);
    EXPECT_EQ(frame->m_iconShowsPreview, 0);
    frame->m_header.previewPresent = 1;
    Click(frame->m_iconButton);
    EXPECT_EQ(frame->m_iconShowsPreview, 1);
    Click(frame->m_iconButton);
    EXPECT_EQ(frame->m_iconShowsPreview, 0);
    Click(frame->m_iconButton);
    EXPECT_EQ(frame->m_iconShowsPreview, 1);
    // From another page it only changes the page.
    Click(frame->m_bgButton);
    Click(frame->m_iconButton);
    EXPECT_EQ(frame->m_currentMap, MAP_ICON);
    EXPECT_EQ(frame->m_iconShowsPreview, 1);

    // No plates: the list is left as it was.
    MyPlateCanvas* plates = frame->m_plateCanvas;
    plates->SetVirtualSize(450, 999);
    plates->m_fileText->Move(5, 700);
    Click(frame->m_platesButton);
    EXPECT_EQ(frame->m_currentMap, MAP_PLATES);
    EXPECT_EQ(plates->GetVirtualSize().y, 999);
    EXPECT_EQ(plates->m_fileText->GetPosition(), wxPoint(5, 700));

    // With plates: the list scrolls over all rows, its editors sit on the first row with its values, hidden,
    // and no plate is selected.
    plates->AddPlate("first.jpg", "", "", 0, 0.25, 0.5, 40, 1, "");
    plates->AddPlate("second.jpg", "", "", 0, 0.75, 0.5, 40, 1, "");
    plates->m_selectedPlate = 1;
    plates->SetVirtualSize(450, 999);
    Click(frame->m_bgButton);
    Click(frame->m_platesButton);
    EXPECT_EQ(plates->GetVirtualSize().y, 2 * 293 + 30);
    EXPECT_EQ(plates->m_selectedPlate, -1);
    EXPECT_EQ(plates->m_fileText->GetValue(), "first.jpg");
    EXPECT_LT(plates->m_fileText->GetPosition().y, 293);
    for (wxWindow* editor : std::vector<wxWindow*>{plates->m_fileText, plates->m_uText, plates->m_importButton,
                                                    plates->m_uSlider})
        EXPECT_FALSE(editor->IsShown()) << editor->GetId();
}

}  // namespace
}  // namespace mainwindow
