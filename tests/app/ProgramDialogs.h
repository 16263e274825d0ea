// Every dialog of the program as its opener builds it, not shown, for the tests that hold a rule of all of them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/MyAboutDialog.h"
#include "app/MyConfigDialog.h"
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
#include "support/GuiTestSupport.h"
#include "support/TestSupport.h"

namespace dialogtest {

// Gives a title bar with its system menu and close box. The Browse and Degree cases use it as it
// is, and the World map case adds a resize border.
constexpr long kFramed = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX;

// One dialog as its opener builds it, and what tells that it was accepted (none for a dialog without OK).
struct DialogCase
{
    const char* name;
    // Each call returns a new dialog that has not been shown, and the caller is left to destroy
    // it.
    std::function<wxDialog*()> open;
    // Null in the About, Browse, View 3D and View Flat cases, which have no OK to press.
    std::function<bool(wxDialog&)> accepted;
    bool returnAccepts = true;  // false for a question whose OK must be pressed itself (Delete)
};

// Dialog must be named explicitly, while Member and Owner are deduced from the pointer. Only a
// value of exactly 1 counts as accepted, so 0, 2 or -1 all read as not accepted.
// Flag<MyDelDiag>(&MyDelDiag::m_result) gives a test that is true only when that dialog's m_result
// is 1.
template <class Dialog, class Member, class Owner>
std::function<bool(wxDialog&)> Flag(Member Owner::*member)
{
    // The cast is unchecked, so the dialog passed must be one built by the same case's open.
    return [member](wxDialog& dialog) { return static_cast<Dialog&>(dialog).*member == 1; };
}

inline FreeImagePtr SmallMap()
{
    // Red runs from 0 to 63/64 across and green from 0 to 31/32 down, with blue fixed at 0.5. For
    // example, pixel (32, 16) is {0.5, 0.5, 0.5}.
    return MakeFloatImage(64, 32, [](int x, int y) { return FloatPixel{x / 64.0f, y / 32.0f, 0.5f}; });
}

class ProgramDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings and folders are saved before they are pointed at a new, empty collection
        // folder inside the temporary folder; TearDown puts them back.
        m_savedSettings = AppSettings;
        m_savedFolders = CollectionFolders;
        collection = temp.File("collection");
        wxMkdir(collection);
        CollectionFolders = {collection};
        CurrentCollectionFolder = collection;
        InitImageLibrary();
        photo = temp.File("view.png");
        // The 400 by 200 photo is what the Import Plate case opens.
        platefixtures::WritePhoto(photo, 400, 200, 0, FIF_PNG);
    }
    void TearDown() override
    {
        // The View 3D case leaves the shared image set, so it is cleared here rather than in the
        // case.
        SharedFloatImage.reset();
        AppSettings = m_savedSettings;
        CollectionFolders = m_savedFolders;
        // The current folder is restored as the first saved folder, or as empty when none were
        // saved, not as its own earlier value.
        CurrentCollectionFolder = CollectionFolders.empty() ? wxString() : CollectionFolders.front();
    }

    // Each call builds new ones.
    std::vector<DialogCase> Dialogs()
    {
        return {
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
                 // A message the browser would show to the user becomes a test failure instead.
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
                 // Captures this because it uses the photo and collection folder set up in SetUp.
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
                 // Set before the viewer is built and left set afterwards; TearDown resets it.
                 SharedFloatImage = SmallMap();
                 return new MyGLDiag(nullptr, wxID_ANY, "View 3D", wxDefaultPosition, wxSize(500, 500),
                                     wxDEFAULT_DIALOG_STYLE, "View Pano");
             },
             nullptr},
            {"View Flat",
             [] {
                 // Unlike View 3D, the image is set only while this viewer is being built and is
                 // cleared right after.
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
                 // The folder, image name and object name are filled in before the dialog is
                 // returned, and any write failure it reports fails the test.
                 dialog->m_folder = temp.Path();
                 dialog->m_imageName = "room_Env.hdr";
                 dialog->m_objectNameField->SetValue("dome");
                 dialog->m_showWriteFailure = [](const wxString& message) { ADD_FAILURE() << message; };
                 return dialog;
             },
             Flag<MyObjectDialog>(&MyObjectDialog::m_result)},
            {"HDR to Vexa",
             [this] {
                 // Opens the panorama held by the fixture member, which is why this lambda
                 // captures this.
                 auto* dialog = new ImportDialog(nullptr, wxID_ANY, panorama.path, "HDR to Vexa", wxDefaultPosition,
                                                 wxSize(540, 600), wxDEFAULT_DIALOG_STYLE, "MAKE Vexa");
                 dialog->m_showMessage = [](const wxString& message) { ADD_FAILURE() << message; };
                 return dialog;
             },
             Flag<ImportDialog>(&ImportDialog::m_newSetMade)},
        };
    }

    mainwindow::BuiltSkin skin;
    makeset::PanoramaFolder panorama;
    TempFolder temp;
    wxString collection;
    wxString photo;

private:
    // Copies taken in SetUp and written back in TearDown, so the cases do not change the settings
    // seen by later tests.
    AppSettingsBlock m_savedSettings;
    std::vector<wxString> m_savedFolders;
};


}  // namespace dialogtest
