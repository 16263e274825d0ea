// Every dialog answers the keyboard: Escape cancels (or closes a viewer), Return accepts where there is an OK. The
// keys are pressed for real, through the X server, with the pointer over the dialog.
#include <gtest/gtest.h>

#include <functional>

#include <wx/bmpbuttn.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "app/MyAboutDialog.h"
#include "app/MyConfigDialog.h"
#include "controls/MyPopup.h"
#include "controls/MyPopupDialog.h"
#include "browser/MyBD.h"
#include "browser/SetFolderDialogs.h"
#include "controls/MyFullDiag.h"
#include "geo/MyDegreeDiag.h"
#include "geo/MyWorldDialog.h"
#include "imaging/SharedFloatImage.h"
#include "lights/MyAddMultibleLightsDialog.h"
#include "makeset/ImportDialogTestSupport.h"
#include "objexport/MyObjectDialog.h"
#include "plates/MyPlateImportDialog.h"
#include "plates/PlateFixtures.h"
#include "preview/MyGLDiag.h"
#include "settings/Settings.h"
#include "skin/Skin.h"
#include "platform/Paths.h"

namespace {

constexpr long kFramed = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX;

// One dialog as its opener builds it, and what tells that it was accepted (none for a dialog without OK).
struct DialogCase
{
    const char* name;
    std::function<wxDialog*()> open;
    std::function<bool(wxDialog&)> accepted;
    bool returnAccepts = true;  // false for a question whose OK must be pressed itself (Delete)
};

template <class Dialog, class Member, class Owner>
std::function<bool(wxDialog&)> Flag(Member Owner::*member)
{
    return [member](wxDialog& dialog) { return static_cast<Dialog&>(dialog).*member == 1; };
}

FreeImagePtr SmallMap()
{
    return MakeFloatImage(64, 32, [](int x, int y) { return FloatPixel{x / 64.0f, y / 32.0f, 0.5f}; });
}

class DialogKeys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedSettings = AppSettings;
        m_savedFolders = CollectionFolders;
        collection = temp.File("collection");
        wxMkdir(collection);
        CollectionFolders = {collection};
        CurrentCollectionFolder = collection;
        InitImageLibrary();
        photo = temp.File("view.png");
        platefixtures::WritePhoto(photo, 400, 200, 0, FIF_PNG);
    }
    void TearDown() override
    {
        SharedFloatImage.reset();
        AppSettings = m_savedSettings;
        CollectionFolders = m_savedFolders;
        CurrentCollectionFolder = CollectionFolders.empty() ? wxString() : CollectionFolders.front();
    }

    // Shows the dialog, presses the key over it and reports whether it closed and whether it was accepted.
    void Press(const DialogCase& c, int key, bool expectAccepted)
    {
        SCOPED_TRACE(std::string(c.name) + (key == WXK_ESCAPE ? " / Escape" : " / Return"));
        wxDialog* dialog = c.open();
        ASSERT_NE(dialog, nullptr);
        dialog->Show();
        dialog->Raise();
        ASSERT_TRUE(PumpUntil([&] { return dialog->IsShownOnScreen(); }));
        PumpFor(100);
        wxUIActionSimulator sim;
        // With no window manager the keyboard goes where the pointer is.
        sim.MouseMove(dialog->GetScreenRect().GetLeftTop() + wxPoint(10, dialog->GetSize().y / 2));
        PumpFor(50);
        sim.Char(key);
        EXPECT_TRUE(PumpUntil([&] { return !dialog->IsShown(); }, 2000)) << "still open";
        if (c.accepted)
        {
            EXPECT_EQ(c.accepted(*dialog), expectAccepted);
        }
        dialog->Destroy();
        PumpFor(20);
    }

    mainwindow::BuiltSkin skin;
    makeset::PanoramaFolder panorama;
    TempFolder temp;
    wxString collection;
    wxString photo;

private:
    AppSettingsBlock m_savedSettings;
    std::vector<wxString> m_savedFolders;
};

TEST_F(DialogKeys, EscapeCancelsAndReturnAccepts)
{
    const DialogCase cases[] = {
        {"Config",
         [] {
             return new MyConfigDialog(nullptr, wxID_ANY, "Tessaro Config", wxDefaultPosition, wxSize(320, 580),
                                       wxCAPTION | wxBORDER_NONE | wxCLOSE_BOX | wxSYSTEM_MENU, "ConfigDialog");
         },
         Flag<MyConfigDialog>(&MyConfigDialog::m_result)},
        {"About",
         [] {
             return new MyAboutDialog(nullptr, wxID_ANY, "About Tessaro", wxDefaultPosition,
                                      wxSize(kAboutWidth, kAboutHeight), wxSTAY_ON_TOP, "About");
         },
         nullptr},
        {"Add Multible Lights",
         [] {
             return new MyAddMultibleLightsDialog(nullptr, wxID_ANY, "Add Multible Lights", wxDefaultPosition,
                                                  wxSize(520, 80), wxDEFAULT_DIALOG_STYLE, wxString());
         },
         Flag<MyAddMultibleLightsDialog>(&MyAddMultibleLightsDialog::m_result)},
        {"Browse",
         [] {
             auto* browser = new MyBD(nullptr, wxID_ANY, "Browse", wxDefaultPosition, wxSize(640, 600), kFramed,
                                      "dialogBox");
             browser->m_showMessage = [](const wxString& message) { ADD_FAILURE() << message; };
             return browser;
         },
         nullptr},
        {"Delete", [] { return new MyDelDiag(nullptr, wxID_ANY, "Delete"); }, Flag<MyDelDiag>(&MyDelDiag::m_result),
         false},
        {"Duplicate", [] { return new MyDupliDialog(nullptr, wxID_ANY, "Duplicate"); },
         Flag<MyDupliDialog>(&MyDupliDialog::m_result)},
        {"Import Plate",
         [this] {
             return platefixtures::OpenImportDialog(nullptr, photo, collection);
         },
         Flag<MyPlateImportDialog>(&MyPlateImportDialog::m_done)},
        {"Degree",
         [] {
             return new MyDegreeDiag(nullptr, wxID_ANY, 46.8, 7.1, "Degree calculation and kml import",
                                     wxDefaultPosition, wxSize(520, 170), kFramed, wxEmptyString);
         },
         Flag<MyDegreeDiag>(&MyDegreeDiag::m_dialogResult)},
        {"World map",
         [] {
             return new MyWorldDialog(nullptr, wxID_ANY, JoinPath(SkinFolder(), "earthmap.jpg"), "Location",
                                      wxDefaultPosition, wxSize(600, 300), kFramed | wxRESIZE_BORDER, "Location",
                                      0.25f, 0.5f);
         },
         Flag<MyWorldDialog>(&MyWorldDialog::m_result)},
        {"View 3D",
         [] {
             SharedFloatImage = SmallMap();
             return new MyGLDiag(nullptr, wxID_ANY, "View 3D", wxDefaultPosition, wxSize(500, 500),
                                 wxDEFAULT_DIALOG_STYLE, "View Pano");
         },
         nullptr},
        {"View Flat",
         [] {
             SharedFloatImage = SmallMap();
             auto* viewer = new MyFullDiag(nullptr, wxID_ANY, "View Flat", wxDefaultPosition, wxSize(500, 500),
                                           wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxRESIZE_BORDER, "View Pano");
             SharedFloatImage.reset();
             return viewer;
         },
         nullptr},
        {"Object Map",
         [this] {
             auto* dialog = new MyObjectDialog(nullptr, wxID_ANY, "Object Map");
             dialog->m_folder = temp.Path();
             dialog->m_imageName = "room_Env.hdr";
             dialog->m_objectNameField->SetValue("dome");
             dialog->m_showWriteFailure = [](const wxString& message) { ADD_FAILURE() << message; };
             return dialog;
         },
         Flag<MyObjectDialog>(&MyObjectDialog::m_result)},
        {"HDR to Vexa",
         [this] {
             auto* dialog = new ImportDialog(nullptr, wxID_ANY, panorama.path, "HDR to Vexa", wxDefaultPosition,
                                             wxSize(540, 600), wxDEFAULT_DIALOG_STYLE, "MAKE Vexa");
             dialog->m_showMessage = [](const wxString& message) { ADD_FAILURE() << message; };
             return dialog;
         },
         Flag<ImportDialog>(&ImportDialog::m_newSetMade)},
    };
    for (const DialogCase& c : cases)
    {
        Press(c, WXK_ESCAPE, false);
        if (c.accepted)
            Press(c, WXK_RETURN, c.returnAccepts);
    }
}

// An open drop-down list is what Escape closes first; the next Escape then cancels the dialog. A window without
// Escape of its own (the main window) closes its list as well. The key is handed to the window as the desktop
// hands it to the window that has the keyboard: the list itself never has it.
TEST_F(DialogKeys, EscapeClosesAnOpenDropDownListFirst)
{
    auto* dialog = new MyConfigDialog(nullptr, wxID_ANY, "Tessaro Config", wxDefaultPosition, wxSize(320, 580),
                                      wxCAPTION | wxBORDER_NONE | wxCLOSE_BOX | wxSYSTEM_MENU, "ConfigDialog");
    dialog->Show();
    ASSERT_TRUE(PumpUntil([&] { return dialog->IsShownOnScreen(); }));
    PumpFor(100);
    MyPopup* popup = dialog->m_presetChoice;
    const auto open = [&] {
        wxMouseEvent press(wxEVT_LEFT_DOWN);
        press.SetPosition(wxPoint(5, 5));
        press.SetEventObject(popup);
        popup->GetEventHandler()->ProcessEvent(press);
        return popup->m_list->IsShown();
    };
    const auto escapeToWindow = [](wxWindow* window) {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_ESCAPE;
        key.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(key);
    };

    ASSERT_TRUE(open());
    escapeToWindow(dialog);
    EXPECT_FALSE(popup->m_list->IsShown());
    EXPECT_TRUE(dialog->IsShown()) << "the first Escape only closes the list";

    escapeToWindow(dialog);
    EXPECT_TRUE(PumpUntil([&] { return !dialog->IsShown(); }, 2000)) << "the second Escape cancels";
    dialog->Destroy();
    PumpFor(20);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "Tessaro");
    const wxString items[] = {"one", "two"};
    popup = new MyPopup(frame, wxID_ANY, wxNullBitmap, 8, 2, items, wxPoint(10, 10), wxSize(120, 15));
    frame->Show();
    ASSERT_TRUE(PumpUntil([&] { return frame->IsShownOnScreen(); }));
    ASSERT_TRUE(open());
    escapeToWindow(frame);
    EXPECT_FALSE(popup->m_list->IsShown());
    frame->Destroy();
    PumpFor(20);
}

// Without a window manager the X server gives the keyboard to the window under the pointer: over an open list
// that is the list's own window, and Escape pressed there closes the list too.
TEST_F(DialogKeys, EscapeOverTheOpenListClosesIt)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Tessaro", wxPoint(0, 0), wxSize(300, 200));
    const wxString items[] = {"one", "two", "three"};
    auto* popup = new MyPopup(frame, wxID_ANY, wxNullBitmap, 8, 3, items, wxPoint(10, 10), wxSize(120, 15));
    frame->Show();
    ASSERT_TRUE(PumpUntil([&] { return frame->IsShownOnScreen(); }));
    PumpFor(100);
    wxUIActionSimulator sim;
    sim.MouseMove(popup->GetScreenPosition() + wxPoint(5, 5));
    PumpFor(50);
    sim.MouseClick();
    ASSERT_TRUE(PumpUntil([&] { return popup->m_list->IsShownOnScreen(); }, 2000));
    // Over the list's last row, inside its window.
    const wxRect list = popup->m_list->GetScreenRect();
    sim.MouseMove(wxPoint(list.x + 10, list.GetBottom() - 8));
    PumpFor(100);
    ASSERT_TRUE(popup->m_list->IsShown());
    sim.Char(WXK_ESCAPE);
    EXPECT_TRUE(PumpUntil([&] { return !popup->m_list->IsShown(); }, 2000)) << "the list stays open";
    frame->Destroy();
    PumpFor(20);
}

}  // namespace
