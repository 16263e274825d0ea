// The settings dialog over its working copy: what it shows at start, what its fields and drop-downs store, the
// colour presets, the folder picker, and what OK and Close leave in the settings.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>

#include <wx/filename.h>
#include <wx/stattext.h>

#include "app/ConfigDialogAnswer.h"
#include "settings/SettingsFile.h"
#include "controls/ApplySwitchButton.h"
#include "controls/MyCheckbox.h"
#include "controls/MyColorButton.h"
#include "controls/MyTxtCanvas.h"
#include "platform/Paths.h"
#include "support/TestSupport.h"

namespace {

// The fixture saves the whole settings state and the folder-chooser hook. It then resets settings
// and skin colours to their defaults, with two collections and a plug-in folder. It also loads the
// skin bitmaps from the build tree, so the drawn controls have images. TearDown puts everything
// back, so one test leaves nothing behind for the next.
class ConfigDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = CurrentSettingsValues();
        // g_folderChooser is a global hook that tests replace, so it is saved here and restored in
        // TearDown.
        m_savedChooser = g_folderChooser;
        SetSettingsDefaults();
        SetSkinColourDefaults(g_skinColours);
        CollectionFolders = {"/sets/one", "/sets/two"};
        CurrentCollectionFolder = "/sets/one";
        PluginFolder = "/plugins";
        LoadSkinBitmaps(g_skinBitmaps, JoinPath(JoinPath(TESSARO_BUILD_DIR, "img"), ""));
    }
    void TearDown() override
    {
        // The dialog is destroyed before the globals it was built from are restored.
        m_dialog.reset();
        g_folderChooser = m_savedChooser;
        StoreSettingsValues(m_saved);
        // The bitmaps loaded in SetUp are dropped.
        g_skinBitmaps = SkinBitmaps();
    }

    // The dialog as the settings commands open it, built from the settings as they are now.
    MyConfigDialog& Open()
    {
        // Resetting m_dialog destroys any earlier dialog first. Each Open thus builds from the
        // settings as they are at that moment, so cases set the globals before opening.
        m_dialog.reset(new MyConfigDialog(nullptr, wxID_ANY, "Tessaro Config", wxDefaultPosition, wxSize(320, 580),
                                          wxCAPTION | wxBORDER_NONE | wxCLOSE_BOX | wxSYSTEM_MENU, "ConfigDialog"));
        m_dialog->SetBackgroundColour(g_skinColours.Cbg);
        m_dialog->SetForegroundColour(g_skinColours.Cfg);
        return *m_dialog;
    }

    // The unique_ptr deleter ends the window with wxWindow::Destroy instead of delete.
    struct Destroy
    {
        void operator()(wxWindow* window) const { window->Destroy(); }
    };
    std::unique_ptr<MyConfigDialog, Destroy> m_dialog;

private:
    // The complete settings state taken in SetUp, stored back in TearDown.
    SettingsValues m_saved;
    FolderChooser m_savedChooser;
};

// What each control shows for a setting the dialog starts from.
TEST_F(ConfigDialogTest, StartState)
{
    // References into AppSettings. Their fields are reset before each case by SetSettingsDefaults.
    ImageKindSettings& background = AppSettings.kinds[IMAGE_KIND_BACKGROUND];
    ImageKindSettings& environment = AppSettings.kinds[IMAGE_KIND_ENVIRONMENT];
    struct Case
    {
        const char* what;
        std::function<void()> set;
        std::function<void(MyConfigDialog&)> check;
    };
    // Builds a case for one SizX, expecting the named scale item and both size fields empty, since
    // a scale value is no pixel size.
    auto scale = [](int sizX, const char* shown) {
        return Case{shown, [=] { AppSettings.kinds[IMAGE_KIND_BACKGROUND].SizX = sizX; },
                    [=](MyConfigDialog& d) {
                        EXPECT_EQ(d.m_scaleChoices[IMAGE_KIND_BACKGROUND]->GetString(99), shown);
                        EXPECT_EQ(d.m_widthTexts[IMAGE_KIND_BACKGROUND]->GetValue(), "");
                        EXPECT_EQ(d.m_heightTexts[IMAGE_KIND_BACKGROUND]->GetValue(), "");
                    }};
    };
    // Builds a case for one stored ProjFrom of the environment kind and the layout item it must
    // show.
    auto layout = [](int projFrom, const char* shown) {
        return Case{shown, [=] { AppSettings.kinds[IMAGE_KIND_ENVIRONMENT].ProjFrom = projFrom; },
                    [=](MyConfigDialog& d) {
                        EXPECT_EQ(d.m_layoutFromChoices[IMAGE_KIND_ENVIRONMENT]->GetString(99), shown);
                    }};
    };
    // The layout cases repeat LayoutItemOf in the dialog: 3 shows "C_VCross" and 4 falls back to
    // "none". The layout-to drop-down opens at "none" whatever ProjTo holds.
    const std::vector<Case> cases = {
        {"a pixel size",
         [&] {
             background.SizX = 2048;
             background.SizY = 1024;
         },
         [](MyConfigDialog& d) {
             EXPECT_EQ(d.m_widthTexts[IMAGE_KIND_BACKGROUND]->GetValue(), "2048");
             EXPECT_EQ(d.m_heightTexts[IMAGE_KIND_BACKGROUND]->GetValue(), "1024");
             // A pixel size leaves the scale drop-down on its empty entry.
             EXPECT_EQ(d.m_scaleChoices[IMAGE_KIND_BACKGROUND]->m_selection, 0);
             EXPECT_EQ(d.m_kinds[IMAGE_KIND_BACKGROUND].SizX, 2048) << "the constructor's texts store nothing";
         }},
        scale(0, "full"),
        scale(-3, "1/8"),
        scale(-10, "256x128"),
        scale(-11, ""),
        scale(INT_MIN, ""),
        layout(-1, "none"),
        layout(0, "Long/Lat"),
        layout(3, "C_VCross"),
        layout(4, "none"),
        {"layout to always opens at none", [&] { environment.ProjTo = 2; },
         [](MyConfigDialog& d) { EXPECT_EQ(d.m_layoutToChoices[IMAGE_KIND_ENVIRONMENT]->m_selection, 0); }},
        {"gamma and blur texts",
         [&] {
             AppSettings.Igamma = 2.2;
             environment.Blur = 30;
         },
         [](MyConfigDialog& d) {
             // Gamma, tone and lights-max texts show four decimals; blur shows six.
             EXPECT_EQ(d.m_gammaText->GetValue(), "2.2000");
             EXPECT_EQ(d.m_blurText->GetValue(), "30.000000");
             EXPECT_EQ(d.m_lightsMaxText->GetValue(), "1.0000");
         }},
        {"the tone values are what their texts read back as", [&] { background.Tone1Val = 0.123456; },
         [](MyConfigDialog& d) {
             EXPECT_EQ(d.m_toneTexts[0]->GetValue(), "0.1235");
             // The copy holds the value its text reads back as, 0.1235, rather than the stored
             // 0.123456. OK without edits therefore stores the rounded value, as a later test
             // expects.
             EXPECT_EQ(d.m_kinds[IMAGE_KIND_BACKGROUND].Tone1Val, 0.1235);
         }},
        {"thumbnail and formats",
         [&] {
             // Format is an index into each kind's own format list, hence the different item
             // texts.
             AppSettings.kinds[IMAGE_KIND_ICON].Format = 1;
             background.Format = 3;
             environment.Format = 7;
         },
         [](MyConfigDialog& d) {
             EXPECT_EQ(d.m_thumbnailWidth->GetValue(), "128");
             EXPECT_EQ(d.m_thumbnailHeight->GetValue(), "128");
             EXPECT_EQ(d.m_formatChoices[IMAGE_KIND_ICON]->GetString(99), "Portable Network Graphics (png)");
             EXPECT_EQ(d.m_formatChoices[IMAGE_KIND_BACKGROUND]->GetString(99),
                       "Tagged Image File Format (tif,tiff)");
             EXPECT_EQ(d.m_formatChoices[IMAGE_KIND_ENVIRONMENT]->GetString(99), "High Dynamic Range Image (hdr)");
         }},
        {"check boxes, folders and swatches",
         [] {
             AppSettings.LasSun = 0;
             g_skinColours.Cbut = wxColour(1, 2, 3);
         },
         [](MyConfigDialog& d) {
             // Bstart's default shows as state 1 and LasSun 0 as state 0. Swatches 9 and 10 are
             // Cbut and COk in the swatch order listed in the core test.
             EXPECT_EQ(d.m_browserAtStartupBox->m_state, 1);
             EXPECT_EQ(d.m_firstLightAsSunBox->m_state, 0);
             EXPECT_EQ(d.m_folderList->m_rows, CollectionFolders);
             EXPECT_EQ(d.m_pluginFolderText->GetValue(), "/plugins");
             EXPECT_EQ(d.m_swatches[9]->m_colour, wxColour(1, 2, 3));
             EXPECT_EQ(d.m_swatches[10]->m_colour, g_skinColours.COk);
             EXPECT_EQ(d.m_presetChoice->GetString(99), "Current");
         }},
    };
    // Each case starts from the defaults, so no case's setting reaches the next one.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetSettingsDefaults();
        SetSkinColourDefaults(g_skinColours);
        c.set();
        c.check(Open());
    }
}

// The dialog opens on the general page. Each page switch hides one page's controls and shows the
// other's, while the title, both switches, OK and Close stay visible on both pages.
TEST_F(ConfigDialogTest, PagesAndButtons)
{
    MyConfigDialog& d = Open();
    std::vector<wxWindow*> general = {d.m_folderList, d.m_pluginFolderText, d.m_swatches[0], d.m_presetChoice};
    std::vector<wxWindow*> output = {d.m_thumbnailWidth, d.m_thumbnailHeight, d.m_blurText,
                                     d.m_layoutToChoices[IMAGE_KIND_REFLECTION], d.m_toneChoice};
    auto expectShown = [](const std::vector<wxWindow*>& windows, bool shown) {
        for (wxWindow* window : windows)
            EXPECT_EQ(window->IsShown(), shown) << window->GetId();
    };
    expectShown(general, true);
    expectShown(output, false);
    PressButton(d.m_outputPageSwitch);
    expectShown(general, false);
    expectShown(output, true);
    expectShown({d.m_title, d.m_generalPageSwitch, d.m_okButton, d.m_closeButton}, true);
    PressButton(d.m_generalPageSwitch);
    expectShown(general, true);
    expectShown(output, false);

    // The buttons sit on the client area: the caption height is unknown here.
    EXPECT_EQ(d.m_okButton->GetPosition(), wxPoint(282, d.GetClientSize().y - 28));
    EXPECT_EQ(d.m_closeButton->GetPosition(), wxPoint(230, d.GetClientSize().y - 28));
}

// One field or drop-down change each, and what the working copy holds afterwards.
TEST_F(ConfigDialogTest, FieldsAndDropDownsStoreIntoTheCopy)
{
    // The environment size lets a scale choice show that SizY is kept. The background size lets
    // the last check see that nothing reached AppSettings.
    AppSettings.kinds[IMAGE_KIND_ENVIRONMENT].SizX = 300;
    AppSettings.kinds[IMAGE_KIND_ENVIRONMENT].SizY = 150;
    AppSettings.kinds[IMAGE_KIND_BACKGROUND].SizX = 2048;
    AppSettings.kinds[IMAGE_KIND_BACKGROUND].SizY = 1024;
    // Each case resets AppSettings to this snapshot before opening the dialog.
    const AppSettingsBlock start = AppSettings;
    using Kinds = std::array<ImageKindSettings, IMAGE_KIND_COUNT>;
    struct Case
    {
        const char* what;
        std::function<void(MyConfigDialog&)> act;
        std::function<void(MyConfigDialog&, const Kinds&)> check;
    };
    // SetValue on a wxTextCtrl sends a text event, so the dialog's handlers run as they would for
    // typing.
    const std::vector<Case> cases = {
        {"gamma takes the leading number", [](MyConfigDialog& d) { d.m_gammaText->SetValue("12abc"); },
         [](MyConfigDialog& d, const Kinds&) { EXPECT_EQ(d.m_gamma, 12.0); }},
        {"an empty or wordy gamma keeps it",
         [](MyConfigDialog& d) {
             // Both texts are set, so the store after "" and after "abc" must both keep 2.2.
             d.m_gammaText->SetValue("");
             d.m_gammaText->SetValue("abc");
         },
         [](MyConfigDialog& d, const Kinds&) { EXPECT_EQ(d.m_gamma, 2.2); }},
        {"lights max", [](MyConfigDialog& d) { d.m_lightsMaxText->SetValue("0.75"); },
         [](MyConfigDialog&, const Kinds& k) { EXPECT_EQ(k[IMAGE_KIND_ICON].SunMax, 0.75); }},
        {"an empty lights max keeps it", [](MyConfigDialog& d) { d.m_lightsMaxText->SetValue(""); },
         [](MyConfigDialog&, const Kinds& k) { EXPECT_EQ(k[IMAGE_KIND_ICON].SunMax, 1.0); }},
        {"a width is truncated", [](MyConfigDialog& d) { d.m_widthTexts[IMAGE_KIND_BACKGROUND]->SetValue("99.9"); },
         [](MyConfigDialog& d, const Kinds& k) {
             // "99.9" is cut to 99, as LeadingInteger does.
             EXPECT_EQ(k[IMAGE_KIND_BACKGROUND].SizX, 99);
             EXPECT_EQ(d.m_scaleChoices[IMAGE_KIND_BACKGROUND]->m_selection, 0) << "the scale shows no change";
         }},
        {"a negative width", [](MyConfigDialog& d) { d.m_widthTexts[IMAGE_KIND_REFLECTION]->SetValue("-2"); },
         [](MyConfigDialog&, const Kinds& k) { EXPECT_EQ(k[IMAGE_KIND_REFLECTION].SizX, -2); }},
        {"a huge height saturates",
         [](MyConfigDialog& d) { d.m_heightTexts[IMAGE_KIND_ENVIRONMENT]->SetValue("1e300"); },
         [](MyConfigDialog&, const Kinds& k) { EXPECT_EQ(k[IMAGE_KIND_ENVIRONMENT].SizY, INT_MAX); }},
        {"a scale choice empties the size fields",
         [](MyConfigDialog& d) { PickItem(d.m_scaleChoices[IMAGE_KIND_ENVIRONMENT], 2); },
         [](MyConfigDialog& d, const Kinds& k) {
             // Item 2 stores SizX -1 and leaves SizY alone, and both fields are emptied.
             EXPECT_EQ(k[IMAGE_KIND_ENVIRONMENT].SizX, -1);
             EXPECT_EQ(k[IMAGE_KIND_ENVIRONMENT].SizY, 150);
             EXPECT_EQ(d.m_widthTexts[IMAGE_KIND_ENVIRONMENT]->GetValue(), "");
             EXPECT_EQ(d.m_heightTexts[IMAGE_KIND_ENVIRONMENT]->GetValue(), "");
         }},
        {"the empty scale entry changes nothing",
         [](MyConfigDialog& d) { PickItem(d.m_scaleChoices[IMAGE_KIND_BACKGROUND], 0); },
         [](MyConfigDialog& d, const Kinds& k) {
             EXPECT_EQ(k[IMAGE_KIND_BACKGROUND].SizX, 2048);
             EXPECT_EQ(d.m_widthTexts[IMAGE_KIND_BACKGROUND]->GetValue(), "2048");
             EXPECT_EQ(d.m_heightTexts[IMAGE_KIND_BACKGROUND]->GetValue(), "1024");
         }},
        {"the thumbnail is square", [](MyConfigDialog& d) { d.m_thumbnailWidth->SetValue("256"); },
         [](MyConfigDialog& d, const Kinds& k) {
             // A thumbnail width sets both icon sizes and is copied into the height field.
             EXPECT_EQ(k[IMAGE_KIND_ICON].SizX, 256);
             EXPECT_EQ(k[IMAGE_KIND_ICON].SizY, 256);
             EXPECT_EQ(d.m_thumbnailHeight->GetValue(), "256");
         }},
        {"the second thumbnail field follows the first",
         [](MyConfigDialog& d) {
             d.m_thumbnailWidth->SetValue("256");
             // Typing into the height field is overwritten again by the width's value.
             d.m_thumbnailHeight->SetValue("77");
         },
         [](MyConfigDialog& d, const Kinds& k) {
             EXPECT_EQ(d.m_thumbnailHeight->GetValue(), "256");
             EXPECT_EQ(k[IMAGE_KIND_ICON].SizY, 256);
         }},
        {"a format item", [](MyConfigDialog& d) { PickItem(d.m_formatChoices[IMAGE_KIND_BACKGROUND], 1); },
         [](MyConfigDialog&, const Kinds& k) { EXPECT_EQ(k[IMAGE_KIND_BACKGROUND].Format, 1); }},
        {"a tone operator", [](MyConfigDialog& d) { PickItem(d.m_toneChoice, 7); },
         [](MyConfigDialog&, const Kinds& k) { EXPECT_EQ(k[IMAGE_KIND_BACKGROUND].ToneTMO, 7); }},
        {"a tone value keeps its text", [](MyConfigDialog& d) { d.m_toneTexts[1]->SetValue("0.5x"); },
         [](MyConfigDialog& d, const Kinds& k) {
             // The copy takes the leading number 0.5, while the field keeps the text as typed.
             EXPECT_EQ(k[IMAGE_KIND_BACKGROUND].Tone2Val, 0.5);
             EXPECT_EQ(d.m_toneTexts[1]->GetValue(), "0.5x");
         }},
        {"the check boxes flip",
         [](MyConfigDialog& d) {
             // Each press flips both the box and the copy's flag. Bstart starts on and ends off;
             // LasSun starts on and, after two presses, ends on again.
             PressButton(d.m_browserAtStartupBox);
             PressButton(d.m_firstLightAsSunBox);
             PressButton(d.m_firstLightAsSunBox);
         },
         [](MyConfigDialog& d, const Kinds&) {
             EXPECT_EQ(d.m_browserAtStartup, 0);
             EXPECT_EQ(d.m_browserAtStartupBox->m_state, 0);
             EXPECT_EQ(d.m_firstLightAsSun, 1);
             EXPECT_EQ(d.m_firstLightAsSunBox->m_state, 1);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AppSettings = start;
        MyConfigDialog& d = Open();
        c.act(d);
        c.check(d, d.m_kinds);
        // A result of 0 means OK has not committed; OK sets it to 1.
        EXPECT_EQ(d.m_result, 0);
        EXPECT_EQ(AppSettings.kinds[IMAGE_KIND_BACKGROUND].SizX, 2048) << "nothing reaches the settings before OK";
    }
}

// Picking a preset changes only the swatches. Close discards them, while OK writes them into
// g_skinColours.
TEST_F(ConfigDialogTest, PresetsReachTheSkinOnlyThroughOk)
{
    const SkinColours before = g_skinColours;
    {
        MyConfigDialog& d = Open();
        PickItem(d.m_presetChoice, 2);
        // Preset 2 sets swatch 1, which is Cbg, to black.
        EXPECT_EQ(d.m_swatches[1]->m_colour, wxColour(0, 0, 0));
        EXPECT_EQ(g_skinColours.Cbg, before.Cbg);
        PressButton(d.m_closeButton);
        EXPECT_EQ(d.m_result, 0);
        EXPECT_EQ(SwatchColoursOf(g_skinColours), SwatchColoursOf(before)) << "Close leaves the skin";
    }
    {
        MyConfigDialog& d = Open();
        PickItem(d.m_presetChoice, 3);
        // Picking "Current" after another preset brings the skin's own colours back.
        PickItem(d.m_presetChoice, 0);
        EXPECT_EQ(d.CurrentSwatchColours(), SwatchColoursOf(g_skinColours)) << "Current restores the swatches";
    }
    {
        MyConfigDialog& d = Open();
        PickItem(d.m_presetChoice, 2);
        PressButton(d.m_okButton);
        EXPECT_EQ(d.m_result, 1);
        EXPECT_EQ(g_skinColours.Cbg, wxColour(0, 0, 0));
        EXPECT_EQ(g_skinColours.Cinputbg, wxColour(29, 29, 29));
    }
}

// The settings are set to values the dialog cannot show exactly: ProjFrom 5 is past the layouts,
// ProjTo 2 opens at "none", and gamma has eight decimals. OK must give them back unchanged, apart
// from two expected changes.
TEST_F(ConfigDialogTest, OkWithoutChangesKeepsTheSettings)
{
    ImageKindSettings& background = AppSettings.kinds[IMAGE_KIND_BACKGROUND];
    background.Tone1Val = 0.123456;
    background.ProjTo = 2;
    AppSettings.kinds[IMAGE_KIND_ENVIRONMENT].ProjFrom = 5;
    AppSettings.kinds[IMAGE_KIND_REFLECTION].SizX = 640;
    AppSettings.kinds[IMAGE_KIND_REFLECTION].SizY = 320;
    AppSettings.Igamma = 1.23456789;
    AppSettings.Bstart = false;
    // A snapshot of the settings, collection folders and colours before the dialog opens.
    const SettingsValues before = CurrentSettingsValues();

    MyConfigDialog& d = Open();
    // The layouts and the blur field store nothing: OK gives back what the dialog started with.
    d.ShowOutputPage();
    PickItem(d.m_layoutFromChoices[IMAGE_KIND_BACKGROUND], 2);
    PickItem(d.m_layoutToChoices[IMAGE_KIND_ENVIRONMENT], 3);
    d.m_blurText->SetValue("5");
    PressButton(d.m_okButton);

    AppSettingsBlock expected = before.settings;
    // The two expected changes: the tone value rounded to four decimals by its text, and every
    // SunMax copied from the icon record by Commit.
    expected.kinds[IMAGE_KIND_BACKGROUND].Tone1Val = 0.1235;
    for (ImageKindSettings& kind : expected.kinds)
        kind.SunMax = expected.kinds[IMAGE_KIND_ICON].SunMax;
    const AppSettingsBlock& after = AppSettings;
    // Gamma keeps full precision although its text shows four decimals, because an unedited text
    // is not read back into it.
    EXPECT_EQ(after.Igamma, 1.23456789);
    EXPECT_EQ(after.Bstart, false);
    for (int kind = 0; kind < IMAGE_KIND_COUNT; ++kind)
    {
        const ImageKindSettings& a = after.kinds[kind];
        const ImageKindSettings& e = expected.kinds[kind];
        SCOPED_TRACE(kind);
        EXPECT_EQ(a.Format, e.Format);
        EXPECT_EQ(a.SizX, e.SizX);
        EXPECT_EQ(a.SizY, e.SizY);
        EXPECT_EQ(a.ToneTMO, e.ToneTMO);
        EXPECT_EQ(a.Tone1Val, e.Tone1Val);
        EXPECT_EQ(a.Tone2Val, e.Tone2Val);
        EXPECT_EQ(a.ToneGVal, e.ToneGVal);
        EXPECT_EQ(a.Filter, e.Filter);
        EXPECT_EQ(a.ProjFrom, e.ProjFrom);
        EXPECT_EQ(a.ProjTo, e.ProjTo);
        EXPECT_EQ(a.Blur, e.Blur);
        EXPECT_EQ(a.SunMax, e.SunMax);
    }
    EXPECT_EQ(CollectionFolders, before.collectionFolders);
    EXPECT_EQ(SwatchColoursOf(g_skinColours), SwatchColoursOf(before.colours));
    EXPECT_EQ(d.m_pluginFolder, "/plugins");
    EXPECT_EQ(PluginFolder, "/plugins") << "the caller stores the plug-in folder";
}

// An emptied row names no collection.
TEST_F(ConfigDialogTest, OkCopiesEveryFolderRow)
{
    // Rows with an empty one lose it on OK. An empty list leaves no collection folders.
    for (const std::vector<wxString>& rows : {std::vector<wxString>{"/a", "", "/b"}, std::vector<wxString>{}})
    {
        MyConfigDialog& d = Open();
        // Rows are written straight into the list control before OK is pressed.
        d.m_folderList->m_rows = rows;
        PressButton(d.m_okButton);
        EXPECT_EQ(CollectionFolders, rows.empty() ? rows : (std::vector<wxString>{"/a", "/b"}));
    }
}

// A row removed by its minus mark before the collection in use leaves new sets going into the same folder.
TEST_F(ConfigDialogTest, RemovingAnEarlierRowKeepsTheCollectionInUse)
{
    // CollectionIndex is saved and put back by hand here.
    const int savedIndex = CollectionIndex;
    CollectionFolders = {"/sets/one", "/sets/two", "/sets/three"};
    CollectionIndex = 1;
    MyConfigDialog& d = Open();
    // Pressing the minus mark of row 0 removes "/sets/one", so index 1 ("/sets/two") must move to
    // 0.
    d.m_folderList->PressStop(FolderListRows::StopOf(0, FolderListRows::Mark::Minus));
    PressButton(d.m_okButton);
    EXPECT_EQ(CollectionFolders, (std::vector<wxString>{"/sets/two", "/sets/three"}));
    // NewSetCollectionFolder reads the updated list and index together.
    EXPECT_EQ(NewSetCollectionFolder(), "/sets/two");
    CollectionIndex = savedIndex;
}

// Without a collection no set can be made, so the dialog offers one in the user's data folder and makes it on OK
// while the list still holds it; a folder that cannot be made is said and keeps the dialog open.
TEST_F(ConfigDialogTest, WithoutACollectionOneIsOfferedAndMadeOnOk)
{
    // XDG_DATA_HOME points at an empty temporary folder, so the offered collection is
    // "tessaro/Collection" inside it. The old value is restored at the end.
    TempFolder data;
    const char* before = std::getenv("XDG_DATA_HOME");
    const std::string saved = before ? before : "";
    ::setenv("XDG_DATA_HOME", data.Path().utf8_str(), 1);
    const wxString offered = data.File("tessaro/Collection");
    std::vector<wxString> messages;
    const ConfigDialogMessage savedMessage = g_configMessage;
    // Messages are recorded instead of shown, so the failure case can be checked.
    g_configMessage = [&](wxWindow*, const wxString& message) { messages.push_back(message); };

    struct Case
    {
        const char* what;
        std::vector<wxString> folders;
        std::function<void(MyConfigDialog&)> edit;
        std::vector<wxString> rows;   // offered at the start
        std::vector<wxString> after;  // the collection folders after OK
        bool made;
    };
    // A configured list opens unchanged and nothing is made. With no rows, or only empty ones, the
    // offer is put first. Its folder is made only while its row is still in the list at OK.
    const Case cases[] = {
        {"configured", {"/sets/one"}, {}, {"/sets/one"}, {"/sets/one"}, false},
        {"none", {}, {}, {offered}, {offered}, true},
        {"only an empty row", {""}, {}, {offered, ""}, {offered}, true},
        {"offer removed", {}, [](MyConfigDialog& d) { d.m_folderList->m_rows = {"/mine"}; }, {offered}, {"/mine"},
         false},
        {"another row added", {}, [](MyConfigDialog& d) { d.m_folderList->m_rows.push_back("/mine"); }, {offered},
         {offered, "/mine"}, true},
    };
    for (const Case& c : cases)
    {
        // The folder from the previous case is removed, so "made" reflects this case alone.
        wxFileName::Rmdir(data.File("tessaro"), wxPATH_RMDIR_RECURSIVE);
        CollectionFolders = c.folders;
        MyConfigDialog& d = Open();
        EXPECT_EQ(d.m_folderList->m_rows, c.rows) << c.what;
        if (c.edit)
            c.edit(d);
        PressButton(d.m_okButton);
        EXPECT_EQ(d.m_result, 1) << c.what;
        EXPECT_EQ(CollectionFolders, c.after) << c.what;
        EXPECT_EQ(wxFileName::DirExists(offered), c.made) << c.what;
    }
    EXPECT_TRUE(messages.empty());

    // A file where the folder would go.
    wxFileName::Rmdir(data.File("tessaro"), wxPATH_RMDIR_RECURSIVE);
    // A file sits where the "tessaro" folder must go, so the collection folder cannot be made. OK
    // then shows one message naming it and leaves the result at 0, so the dialog stays open.
    WriteFileBytes(data.File("tessaro"), "in the way");
    CollectionFolders.clear();
    MyConfigDialog& d = Open();
    PressButton(d.m_okButton);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].Find(offered), wxNOT_FOUND) << messages[0];
    EXPECT_EQ(d.m_result, 0);
    EXPECT_TRUE(CollectionFolders.empty()) << "nothing reaches the settings";

    // The message hook and the environment variable are put back as they were before the test.
    g_configMessage = savedMessage;
    if (before)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

TEST_F(ConfigDialogTest, PluginFolderPicker)
{
    std::vector<wxString> asked;
    std::optional<wxString> answer;
    MyConfigDialog& d = Open();
    // The hook checks the parent window and records the start folder it is given.
    g_folderChooser = [&](wxWindow* parent, const wxString& start) {
        EXPECT_EQ(parent, &d);
        asked.push_back(start);
        return answer;
    };
    answer = wxString("/chosen");
    // A chosen folder fills both the field and the stored plug-in folder.
    PressButton(d.m_pickPluginFolder);
    EXPECT_EQ(d.m_pluginFolderText->GetValue(), "/chosen");
    EXPECT_EQ(d.m_pluginFolder, "/chosen");

    d.m_pluginFolderText->SetValue("/typed");
    // A null answer is a cancel: the field reverts to the stored folder.
    answer.reset();
    PressButton(d.m_pickPluginFolder);
    EXPECT_EQ(d.m_pluginFolderText->GetValue(), "/chosen") << "a cancelled picker discards the typed path";

    answer = wxString();
    PressButton(d.m_pickPluginFolder);
    EXPECT_EQ(d.m_pluginFolder, "/chosen") << "an empty choice is none";
    // Each press starts from the stored folder, not the field text; the second press sees
    // "/chosen" although "/typed" was in the field.
    EXPECT_EQ(asked, (std::vector<wxString>{"/plugins", "/chosen", "/chosen"}));

    // On OK, the field text as typed becomes the plug-in folder.
    d.m_pluginFolderText->SetValue("/typed at last");
    PressButton(d.m_okButton);
    EXPECT_EQ(d.m_pluginFolder, "/typed at last");
}

}  // namespace
