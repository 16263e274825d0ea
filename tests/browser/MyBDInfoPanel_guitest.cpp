// The browser's info panel, picture buttons, earth map, flat viewer and HTML sheet commands.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <optional>

#include <wx/bmpbuttn.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "browser/BrowserTestSupport.h"
#include "browser/InfoPanelCore.h"
#include "controls/ApplyButton.h"
#include "controls/MyFullDiag.h"
#include "controls/MyIcns.h"
#include "preview/GLCanvas.h"
#include "preview/MyGLDiag.h"
#include "document/MapImages.h"
#include "document/SetFileTestSupport.h"
#include "imaging/ImageFile.h"
#include "imaging/SharedFloatImage.h"
#include "platform/WebLauncher.h"
#include <wx/tooltip.h>
#include "support/GlReadback.h"
#include "support/OpenWatch.h"

namespace {

using namespace browsertest;

// Writes the UTF-8 bytes of `text`, with nothing added before them.
void WriteText(const wxString& path, const wxString& text)
{
    const wxScopedCharBuffer bytes = text.utf8_str();
    WriteFileBytes(path, std::string(bytes.data(), bytes.length()));
}

// Encodes `image` in a memory stream and copies its bytes into the file; the copy must come before
// `FreeImage_CloseMemory`, which frees the buffer `data` points into. A failed save stops only
// this helper.
void WriteFloatImage(const wxString& path, FIBITMAP* image, FREE_IMAGE_FORMAT format)
{
    FIMEMORY* memory = FreeImage_OpenMemory();
    ASSERT_TRUE(FreeImage_SaveToMemory(format, image, memory, 0));
    BYTE* data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(memory, &data, &size);
    WriteFileBytes(path, std::string(reinterpret_cast<char*>(data), size));
    FreeImage_CloseMemory(memory);
}

// Builds a collection of three sets whose rows the tests press as 0, 1 and 2: a_long, b_cube and
// c_plain, in folder-name order; a set added later by a test lands at row 3 or is found by name.
class InfoPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        collection = JoinPath(folder.Path(), "sets");
        const wxString longName = wxString::FromUTF8("Ünïcode name that is longer than forty chars");
        MakeFolders(JoinPath(collection, "a_long"));
        // a_long: a name too long for one line, an author that is a single blank, a comment with
        // printf-like codes and an ampersand, a preview naming the background file itself, and a
        // cylindrical background.
        WriteText(JoinPath(collection, "a_long/a.vxl"),
                  "[Header]\r\nICOfile = \"icon.png\"\r\nName = \"" + longName +
                      "\"\r\nAuthor = \" \"\r\nComment = \"%s %d & more\"\r\nPREVIEWfile = \"bg.pfm\"\r\n"
                      "GEOlat = 0\r\nGEOlong = 10\r\n[Background]\r\nBGfile = \"bg.pfm\"\r\nBGmap = 2\r\n");
        // A 64 x 64 all-green icon.
        WriteTwoColourPng(JoinPath(collection, "a_long/icon.png"), 64, 64, *wxGREEN, *wxGREEN);
        // The background: 512 x 256 floats, the top half -0.5 / NaN / 2.0, the bottom half mid grey.
        const float nan = std::numeric_limits<float>::quiet_NaN();
        // FreeImage stores rows bottom-up, so stored rows 128 and up are the top half of the
        // picture; the out-of-range values there test saturation.
        WriteFloatImage(JoinPath(collection, "a_long/bg.pfm"),
                        MakeFloatImage(512, 256, [&](int, int storedRow) {
                            return storedRow >= 128 ? FloatPixel{-0.5f, nan, 2.0f} : FloatPixel{0.5f, 0.5f, 0.5f};
                        }).get(),
                        FIF_PFM);
        MakeFolders(JoinPath(collection, "b_cube"));
        // b_cube: empty author and comment, a location, a cubic background whose file is never
        // written, and environment and reflection files that are never written either.
        WriteText(JoinPath(collection, "b_cube/b.vxl"),
                  "[Header]\r\nName = \"Cube\"\r\nAuthor = \"\"\r\nLocation = \"Rome & Co\"\r\nComment = \"\"\r\n"
                  "GEOlat = 45\r\nGEOlong = 0\r\n[Background]\r\nBGfile = \"missing.hdr\"\r\nBGmap = 5\r\n"
                  "[Enviroment]\r\nEVfile = \"env.hdr\"\r\nEVmap = 1\r\n[Reflection]\r\nREFfile = \"r.hdr\"\r\n"
                  "REFmap = 4\r\n");
        MakeFolders(JoinPath(collection, "c_plain"));
        // c_plain has a latitude but no longitude line.
        WriteText(JoinPath(collection, "c_plain/c.vxl"), "[Header]\r\nName = \"Plain\"\r\nGEOlat = 0\r\n");
        // The collection globals point at the new folder before the browser is created.
        CollectionFolders = {collection};
        CurrentCollectionFolder = collection;
        CollectionIndex = 0;
        browser = new MyBD(nullptr, wxID_ANY, "Browse");
        // Failures land in `messages` instead of a dialog, so tests can count them.
        browser->m_showMessage = [this](const wxString& message) { messages.push_back(message); };
        browser->Show();
        // Runs pending events so the new window can lay out before any test acts on it.
        PumpFor(50);
    }
    void TearDown() override
    {
        // Pumping after `Destroy` lets the delayed deletion run, and the shared map is dropped so
        // it cannot carry over into the next test.
        browser->Destroy();
        PumpFor(20);
        SharedFloatImage.reset();
    }

    mainwindow::BuiltSkin skin;
    SavedCollections saved;
    TempFolder folder;
    wxString collection;
    MyBD* browser = nullptr;
    std::vector<wxString> messages;
};

TEST_F(InfoPanel, APressFillsTextsAndPictureButtons)
{
    // Row 0 is a_long.
    PressRow(*browser, 0);
    // Broken at a blank, never inside a word, and nothing left out.
    wxString shownName = browser->nameText->GetLabelText();
    // The name is longer than forty characters, so it must be broken across lines.
    EXPECT_NE(shownName.Find('\n'), wxNOT_FOUND) << shownName;
    shownName.Replace("\n", " ");
    EXPECT_EQ(shownName, wxString::FromUTF8("Ünïcode name that is longer than forty chars"));
    EXPECT_TRUE(browser->nameText->IsShown());
    // A blank author still counts as an author, so the caption stays.
    EXPECT_TRUE(browser->authorCaption->IsShown()) << "a blank author keeps its caption";
    EXPECT_EQ(browser->authorText->GetLabelText(), " ");
    // With no Location line the text hides while its caption stays.
    EXPECT_FALSE(browser->locationText->IsShown());
    EXPECT_TRUE(browser->locationCaption->IsShown());
    EXPECT_EQ(browser->commentText->GetLabelText(), "%s %d & more");
    EXPECT_TRUE(browser->commentCaption->IsShown());
    // Overlay numbers follow `OverlayForMapNumber`: BGmap 2 gives 1, the cylinder; the preview,
    // which names the background file, shows the same overlay.
    EXPECT_EQ(browser->iconButton->m_overlayIcon, 3);
    EXPECT_EQ(browser->backgroundButton->m_overlayIcon, 1) << "cylindrical";
    EXPECT_EQ(browser->previewButton->m_overlayIcon, 1);
    EXPECT_TRUE(browser->iconButton->IsShown());
    EXPECT_TRUE(browser->previewButton->IsShown());
    EXPECT_TRUE(browser->backgroundButton->IsShown());
    EXPECT_FALSE(browser->environmentButton->IsShown());
    EXPECT_FALSE(browser->reflectionButton->IsShown());
    // The earth button needs a longitude line; latitude alone is not enough.
    EXPECT_TRUE(browser->earthButton->IsShown()) << "longitude 10";
    EXPECT_FALSE(browser->imageView->IsShown());
    // The icon view's picture: the icon's 128-pixel thumbnail.
    EXPECT_EQ(browser->iconBitmap.GetSize(), wxSize(128, 128));
    EXPECT_EQ(mainwindow::At(browser->iconBitmap.ConvertToImage(), 10, 10), *wxGREEN);

    // Row 1 is b_cube: empty author and comment hide both captions.
    PressRow(*browser, 1);
    EXPECT_EQ(browser->nameText->GetLabelText(), "Cube");
    EXPECT_FALSE(browser->authorCaption->IsShown());
    EXPECT_FALSE(browser->commentCaption->IsShown());
    EXPECT_TRUE(browser->locationText->IsShown());
    EXPECT_EQ(browser->locationText->GetLabelText(), "Rome & Co");
    // BGmap 5 gives -1, EVmap 1 gives 0 and REFmap 4 gives 3, as in `OverlayForMapNumber`.
    EXPECT_EQ(browser->backgroundButton->m_overlayIcon, -1) << "cubic strip has no icon";
    EXPECT_EQ(browser->environmentButton->m_overlayIcon, 0);
    EXPECT_EQ(browser->reflectionButton->m_overlayIcon, 3);
    // b_cube names no icon file, so its button hides.
    EXPECT_FALSE(browser->iconButton->IsShown());
    EXPECT_TRUE(browser->environmentButton->IsShown());
    EXPECT_TRUE(browser->earthButton->IsShown());

    // With no longitude line the earth button hides even though a latitude is given.
    PressRow(*browser, 2);  // latitude 0, no longitude line
    EXPECT_FALSE(browser->earthButton->IsShown());
    EXPECT_FALSE(browser->environmentButton->IsShown());
    // A set with no Author line also shows a single blank.
    EXPECT_EQ(browser->authorText->GetLabelText(), " ");
}

// With a set chosen all six command icons stand in one row: each shows its whole caption, none covers another.
// A long name, author and comment show whole inside the panel: broken at blanks, the icon below the name; a text
// too long even for its lines keeps both ends and is whole in its tooltip.
TEST_F(InfoPanel, LongTextsShowWholeWithinThePanel)
{
    // A name too long for one line, but short enough to show whole once broken.
    const wxString name = "Alpine meadow at sunrise, late summer (bracketed 9 EV)";
    const wxString author = "Photographed and assembled by the Outdoor collections 2026 team of the HDRI Library";
    wxString comment;
    // Twelve copies of a 39-character sentence: 468 characters, too long for the comment's lines,
    // so it must be shortened.
    for (int i = 0; i < 12; ++i)
        comment += "Taken from the ridge above the meadow. ";
    MakeFolders(JoinPath(collection, "d_alpine"));
    WriteText(JoinPath(collection, "d_alpine/d.vxl"), "[Header]\r\nName = \"" + name + "\"\r\nAuthor = \"" + author +
                                                         "\"\r\nComment = \"" + comment + "\"\r\n");
    // A rescan picks up the new folder; its row is found by name, and `EntryOf` maps a grid row to
    // its entry index.
    browser->ScanCollection();
    int row = -1;
    for (int i = 0; i < browser->grid->entryCount; ++i)
        if (browser->grid->entryName[static_cast<size_t>(browser->grid->EntryOf(i))] == name)
            row = i;
    ASSERT_GE(row, 0);
    PressRow(*browser, row);
    PumpFor(50);

    wxString shownName = browser->nameText->GetLabelText();
    EXPECT_NE(shownName.Find('\n'), wxNOT_FOUND);
    shownName.Replace("\n", " ");
    EXPECT_EQ(shownName, name);
    // A text shown whole gets no tooltip.
    EXPECT_EQ(browser->nameText->GetToolTip(), nullptr) << "shown whole: no tooltip needed";
    wxString shownAuthor = browser->authorText->GetLabelText();
    shownAuthor.Replace("\n", " ");
    EXPECT_EQ(shownAuthor, author);
    const wxString shownComment = browser->commentText->GetLabelText();
    // The shortened comment holds the character the panel puts where text was cut, and its tooltip
    // holds the whole comment.
    EXPECT_NE(shownComment.Find(wxString::FromUTF8("\xE2\x80\xA6")), wxNOT_FOUND);
    ASSERT_NE(browser->commentText->GetToolTip(), nullptr);
    EXPECT_EQ(browser->commentText->GetToolTip()->GetTip(),
              browser->grid->entryComment[static_cast<size_t>(browser->grid->EntryOf(row))]);
    // Every text's right edge stays inside the browser's client area.
    for (wxStaticText* text : {browser->nameText, browser->authorText, browser->commentText})
        EXPECT_LE(text->GetRect().GetRight(), browser->GetClientSize().x) << text->GetLabelText();
    // A two-line name pushes the icon view down, yet it stays above the author caption, and the
    // comment ends above the picture buttons.
    EXPECT_GT(browser->iconView->GetRect().GetTop(), browser->nameText->GetRect().GetBottom());
    EXPECT_LT(browser->iconView->GetRect().GetBottom(), browser->authorCaption->GetRect().GetTop());
    EXPECT_LT(browser->commentText->GetRect().GetBottom(), browser->iconButton->GetPosition().y);

    PressRow(*browser, 1);
    // After a one-line name the icon view is back at y = 66.
    EXPECT_EQ(browser->iconView->GetPosition().y, 66) << "a one-line name leaves the icon in its place";
}

TEST_F(InfoPanel, TheCommandIconsOfAChosenSetDoNotOverlap)
{
    PressRow(*browser, 0);
    PumpFor(50);
    // All six command icons shown once a set is chosen.
    MyIcns* const icons[] = {browser->newIcon,    browser->editIcon,         browser->duplicateIcon,
                             browser->deleteIcon, browser->contentSheetIcon, browser->contactSheetIcon};
    for (size_t a = 0; a < std::size(icons); ++a)
    {
        ASSERT_TRUE(icons[a]->IsShown()) << a;
        // Each caption ends inside its own icon's client width.
        EXPECT_LE(icons[a]->m_caption->GetRect().GetRight(), icons[a]->GetClientSize().x) << a;
        // Starting `b` at `a + 1` checks each pair once.
        for (size_t b = a + 1; b < std::size(icons); ++b)
            EXPECT_FALSE(icons[a]->GetRect().Intersects(icons[b]->GetRect()))
                << icons[a]->m_caption->GetLabelText() << " / " << icons[b]->m_caption->GetLabelText();
    }
    // The last icon ends inside the panel.
    EXPECT_LE(browser->contactSheetIcon->GetRect().GetRight(), browser->GetClientSize().x);
}

TEST_F(InfoPanel, PicturesFitTheImageViewAndSaturate)
{
    PressRow(*browser, 0);
    // The background, 512 x 256, is fitted to 256 x 128.
    ClickId(*browser, ID_BD_BACKGROUND);
    ASSERT_TRUE(browser->imageBitmap.IsOk());
    EXPECT_EQ(browser->imageBitmap.GetSize(), wxSize(256, 128));
    EXPECT_TRUE(browser->imageView->IsShown());
    // `mapShown` holds 1 here, 5 after the preview and 4 for the earth map; it stays 0 while no
    // set is chosen.
    EXPECT_EQ(browser->mapShown, 1);
    EXPECT_TRUE(browser->viewFlatButton->IsShown());
    EXPECT_TRUE(browser->view3dButton->IsShown());
    // The path of the picture loaded last.
    EXPECT_EQ(LastImagePath, JoinPath(collection, "a_long/bg.pfm"));
    const wxImage picture = browser->imageBitmap.ConvertToImage();
    // Pixel (100, 10) lies in the top half: -0.5 and NaN become 0, 2.0 becomes 255.
    EXPECT_EQ(mainwindow::At(picture, 100, 10), wxColour(0, 0, 255)) << "-0.5, NaN and 2.0, at the top";
    // 0.5 gives 127, give or take 1.
    const wxColour grey = mainwindow::At(picture, 100, 120);
    EXPECT_NEAR(grey.Red(), 127, 1);

    ClickId(*browser, ID_BD_PREVIEW);
    EXPECT_EQ(browser->mapShown, 5);
    EXPECT_FALSE(browser->viewFlatButton->IsShown());
    // The icon shows at its own 64 x 64 and leaves `mapShown` at 5, but the 3D button hides.
    ClickId(*browser, ID_BD_ICON);
    EXPECT_EQ(browser->mapShown, 5) << "the icon leaves it";
    EXPECT_EQ(browser->imageBitmap.GetSize(), wxSize(64, 64));
    EXPECT_FALSE(browser->view3dButton->IsShown());

    // A map file that does not load: nothing shown, but its path is the last image all the same.
    PressRow(*browser, 1);
    // b_cube's background file does not exist.
    ClickId(*browser, ID_BD_BACKGROUND);
    EXPECT_FALSE(browser->imageBitmap.IsOk());
    EXPECT_FALSE(browser->imageView->IsShown());
    EXPECT_EQ(LastImagePath, JoinPath(collection, "b_cube/missing.hdr"));
    // The flat button follows what the set names, not whether its file loads.
    EXPECT_TRUE(browser->viewFlatButton->IsShown()) << "the set names a background";
}

TEST_F(InfoPanel, EarthMapShowsTheLocation)
{
    // Nothing while no set is chosen.
    ClickId(*browser, ID_BD_EARTH);
    // With no set chosen, the earth button leaves `mapShown` at 0 and shows nothing.
    EXPECT_EQ(browser->mapShown, 0);
    EXPECT_FALSE(browser->imageBitmap.IsOk());

    PressRow(*browser, 1);  // latitude 45, longitude 0
    // The background is shown first, so the earth click has to replace it.
    ClickId(*browser, ID_BD_BACKGROUND);
    ClickId(*browser, ID_BD_EARTH);
    ASSERT_TRUE(browser->imageBitmap.IsOk()) << "the installed world map";
    EXPECT_EQ(browser->imageBitmap.GetSize(), wxSize(256, 128));
    EXPECT_TRUE(browser->imageView->IsShown());
    EXPECT_EQ(browser->mapShown, 4);
    EXPECT_FALSE(browser->viewFlatButton->IsShown());
    EXPECT_FALSE(browser->view3dButton->IsShown());
    // The red mark sits at the window's centre, (127, 63) of 256 x 128.
    EXPECT_EQ(mainwindow::At(browser->imageBitmap.ConvertToImage(), 127, 63), wxColour(255, 0, 0));

    // Without a world map the picture is empty.
    TempFolder empty;
    ::setenv("TESSARO_PROGRAM_DIR", empty.Path().utf8_str(), 1);
    // With the program folder pointing at an empty folder no world map is found; a failed `EXPECT`
    // does not return, so the variable is always restored on the next line.
    EXPECT_FALSE(browser->MakeEarthMapBitmap(45.0f, 0.0f).IsOk());
    ::setenv("TESSARO_PROGRAM_DIR", TESSARO_BUILD_DIR, 1);
}

// Answers the flat viewer: notes what it was built with and closes it.
class ViewerAnswer : public wxModalDialogHook
{
public:
    // A modal dialog hook: registered for this object's lifetime, it answers each modal dialog in
    // place of the user.
    ViewerAnswer() { Register(); }
    ~ViewerAnswer() override { Unregister(); }
    int viewers = 0;
    wxSize picture;
    // Whether the shared map slot held a map when the viewer opened; true until a viewer is seen.
    bool slotHeld = true;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (auto* viewer = dynamic_cast<MyFullDiag*>(dialog))
        {
            ++viewers;
            // The size of the picture the viewer's canvas was built with.
            picture = viewer->m_canvas->m_bitmap.GetSize();
            slotHeld = static_cast<bool>(SharedFloatImage);
        }
        // Any value but `wxID_NONE` makes `ShowModal` return it without showing the dialog, so
        // every modal dialog is cancelled while this hook lives, the flat viewer included.
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

TEST_F(InfoPanel, FlatViewerOpensTheMapShown)
{
    ViewerAnswer answer;
    // With no set chosen no viewer opens.
    ClickId(*browser, ID_BD_VIEW_FLAT);  // nothing chosen
    EXPECT_EQ(answer.viewers, 0);

    PressRow(*browser, 0);
    ClickId(*browser, ID_BD_BACKGROUND);
    ClickId(*browser, ID_BD_VIEW_FLAT);
    EXPECT_EQ(answer.viewers, 1);
    // The viewer gets the full 512 x 256 map, not the 256 x 128 thumbnail.
    EXPECT_EQ(answer.picture, wxSize(512, 256)) << "full size";
    EXPECT_FALSE(SharedFloatImage) << "the slot is empty afterwards";

    // The preview is not a map, so no viewer opens.
    ClickId(*browser, ID_BD_PREVIEW);  // not a map: no viewer
    ClickId(*browser, ID_BD_VIEW_FLAT);
    EXPECT_EQ(answer.viewers, 1);
    PressRow(*browser, 1);
    ClickId(*browser, ID_BD_BACKGROUND);  // the file is missing
    ClickId(*browser, ID_BD_VIEW_FLAT);
    // A missing file opens no viewer and leaves the slot empty.
    EXPECT_EQ(answer.viewers, 1);
    EXPECT_FALSE(SharedFloatImage);
}

// Answers the sphere viewer: notes the map it was handed and, when asked, shows it and reads back the centre of
// what it drew before closing it; otherwise it closes before its first paint.
class SphereViewerAnswer : public wxModalDialogHook
{
public:
    // Registered for this object's lifetime; only the sphere viewer is answered.
    SphereViewerAnswer() { Register(); }
    ~SphereViewerAnswer() override { Unregister(); }
    int viewers = 0;
    wxSize map;
    bool paint = false;
    std::optional<Rgb> centre;

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* viewer = dynamic_cast<MyGLDiag*>(dialog);
        // `wxID_NONE` lets any other dialog show as usual.
        if (!viewer)
            return wxID_NONE;
        ++viewers;
        // The size of the shared map when the viewer opens, or an empty size when the slot is
        // empty.
        map = SharedFloatImage ? wxSize(static_cast<int>(FreeImage_GetWidth(SharedFloatImage.get())),
                                        static_cast<int>(FreeImage_GetHeight(SharedFloatImage.get())))
                               : wxSize();
        if (paint)
        {
            // Shown only when `paint` is set; `centre` stays empty if the view never reaches the
            // screen.
            viewer->Show();
            if (WaitUntilOnScreen(viewer->m_view))
            {
                const wxSize size = viewer->m_view->GetClientSize();
                viewer->m_view->Render();
                // Draws one frame and reads back its centre pixel.
                centre = RenderedFrame(size.x, size.y).At(size.x / 2, size.y / 2);
            }
            viewer->Hide();
        }
        // The viewer closes at once, drawn or not.
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

// The sphere viewer gets the shown map as a power-of-two square of 128 to 1024 texels, for its whole run only.
TEST_F(InfoPanel, SphereViewerOpensTheMapShownAsASquareTexture)
{
    const wxString sizes = JoinPath(collection, "d_sizes");
    MakeFolders(sizes);
    WriteText(JoinPath(sizes, "d.vxl"), "[Header]\r\nName = \"Sizes\"\r\n[Background]\r\nBGfile = \"bg.png\"\r\n"
                                        "BGmap = 1\r\n[Enviroment]\r\nEVfile = \"env.png\"\r\nEVmap = 1\r\n"
                                        "[Reflection]\r\nREFfile = \"ref.pfm\"\r\nREFmap = 1\r\n");
    // 4000 x 2000 gives 1024, the largest side allowed; 1024 x 512 gives 512 and 256 x 128 gives
    // 128.
    WriteTwoColourPng(JoinPath(sizes, "bg.png"), 4000, 2000, *wxRED, *wxRED);
    WriteTwoColourPng(JoinPath(sizes, "env.png"), 1024, 512, *wxRED, *wxRED);
    WriteFloatImage(JoinPath(sizes, "ref.pfm"),
                    MakeFloatImage(256, 128, [](int, int) { return FloatPixel{0.5f, 0.5f, 0.5f}; }).get(), FIF_PFM);
    browser->ScanCollection();
    PumpFor(50);

    SphereViewerAnswer answer;
    ClickId(*browser, ID_BD_VIEW_3D);  // nothing chosen
    EXPECT_EQ(answer.viewers, 0);

    // Row 3 is d_sizes, after the fixture's three sets.
    PressRow(*browser, 3);
    struct Case
    {
        int button;
        int side;
    };
    const Case cases[] = {{ID_BD_BACKGROUND, 1024}, {ID_BD_ENVIRONMENT, 512}, {ID_BD_REFLECTION, 128}};
    for (const Case& c : cases)
    {
        ClickId(*browser, c.button);
        ClickId(*browser, ID_BD_VIEW_3D);
        EXPECT_EQ(answer.map, wxSize(c.side, c.side)) << c.button;
        // The slot is emptied even when the viewer closed before its first paint.
        EXPECT_FALSE(SharedFloatImage) << "emptied after a viewer closed before its first paint";
    }
    EXPECT_EQ(answer.viewers, 3);

    // Shown and drawn: the one-colour map fills the middle of the sphere view.
    answer.paint = true;
    // The reflection map, a flat 0.5 grey, was the last one shown, so the centre reads 127 in each
    // channel.
    ClickId(*browser, ID_BD_VIEW_3D);
    ASSERT_TRUE(answer.centre.has_value()) << "the viewer never came on screen";
    EXPECT_EQ(answer.centre->r, 127);
    EXPECT_EQ(answer.centre->g, 127);
    EXPECT_EQ(answer.centre->b, 127);
    EXPECT_FALSE(SharedFloatImage) << "emptied after a viewer that drew";

    PressRow(*browser, 1);
    ClickId(*browser, ID_BD_BACKGROUND);  // the file is missing
    ClickId(*browser, ID_BD_VIEW_3D);
    // The drawn run made four viewers; the missing background adds none.
    EXPECT_EQ(answer.viewers, 4);
}

// Swaps the save-path chooser and the browser launcher for recorders, and puts the saved ones back
// in `TearDown`.
class Sheets : public InfoPanel
{
protected:
    void SetUp() override
    {
        InfoPanel::SetUp();
        savedChooser = g_sheetPathChooser;
        savedLauncher = g_launchBrowser;
        g_sheetPathChooser = [this](wxWindow*, const wxString& message, const wxString& start,
                                    const wxString& name) -> std::optional<wxString> {
            // Each question is recorded as "message|start|name"; `answer` empty means the user
            // cancelled.
            asked.push_back(message + "|" + start + "|" + name);
            return answer;
        };
        g_launchBrowser = [this](const wxString& address, const OpenerWatch& watch) {
            launched.push_back(address);
            // The launcher reports at once that the browser ended with nothing to report.
            watch.ended(std::nullopt);
        };
        // A folder name with a blank and a '#', so the launched URL must escape both.
        out = JoinPath(folder.Path(), "out dir #1");
        MakeFolders(out);
    }
    void TearDown() override
    {
        g_sheetPathChooser = savedChooser;
        g_launchBrowser = savedLauncher;
        InfoPanel::TearDown();
    }

    SheetPathChooser savedChooser;
    BrowserLauncher savedLauncher;
    std::optional<wxString> answer;
    std::vector<wxString> asked;
    std::vector<wxString> launched;
    wxString out;
};

TEST_F(Sheets, ContentSheetWritesThePageAndOpensIt)
{
    PressRow(*browser, 0);
    // `answer` is still empty, so the dialog is cancelled; it starts in the collection folder with
    // the set file's name and an .html ending.
    ClickId(*browser, ID_BD_CONTENT_SHEET);  // cancelled
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Save the content sheet as|" + collection + "|a.html");
    EXPECT_TRUE(launched.empty());
    wxArrayString written;
    EXPECT_EQ(wxDir::GetAllFiles(out, &written), 0u);

    // The '%' in the name must become %25 in the URL, just as the blank becomes %20 and the '#'
    // becomes %23.
    const wxString page = JoinPath(out, "a%b.html");
    answer = page;
    ClickId(*browser, ID_BD_CONTENT_SHEET);
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], wxFileName::FileNameToURL(wxFileName(page)));
    EXPECT_TRUE(launched[0].Contains("out%20dir%20%231/a%25b.html")) << launched[0];
    const std::string html = ReadFileBytes(page);
    // Thumbnails are named after the map and the picture's stem: the icon icon.png gives
    // html_icon_icon.jpg, the background bg.pfm gives html_bg_bg.jpg.
    EXPECT_NE(html.find("<img src=\"html_icon_icon.jpg\">"), std::string::npos);
    EXPECT_NE(html.find("Filename: " + std::string(JoinPath(collection, "a_long/a.vxl").utf8_str())),
              std::string::npos);
    EXPECT_TRUE(IsRegularFile(JoinPath(out, "html_icon_icon.jpg")));
    EXPECT_TRUE(IsRegularFile(JoinPath(out, "html_bg_bg.jpg")));
    EXPECT_TRUE(messages.empty());

    // A page that cannot be written: one message, the page left as it was, nothing opened.
    const std::string before = ReadFileBytes(page);
    {
        // The limit holds only inside this block, so later steps write as usual.
        FileSizeLimit full(200);
        ClickId(*browser, ID_BD_CONTENT_SHEET);
    }
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(launched.size(), 1u);
    EXPECT_EQ(ReadFileBytes(page), before);
}

// The page the user chose is theirs, a link to it included: written through it. The thumbnails beside it are the
// sheet's own names: a link standing at one that leads out of the folder is replaced, its file outside untouched.
TEST_F(Sheets, APageChosenThroughALinkIsWrittenThereAndItsPicturesStayInItsFolder)
{
    // A folder outside `out`, holding a file that must stay untouched.
    const wxString elsewhere = JoinPath(folder.Path(), "elsewhere");
    MakeFolders(elsewhere);
    WriteFileBytes(JoinPath(elsewhere, "victim.jpg"), "the user's own file");
    // Links at the thumbnail names both sheets write, leading out of `out`.
    for (const char* name : {"html_icon_icon.jpg", "html_icon0.jpg"})
        ASSERT_EQ(::symlink("../elsewhere/victim.jpg", JoinPath(out, name).utf8_str()), 0);
    const struct
    {
        int command;
        const char* page;
        const char* picture;
    } cases[] = {{ID_BD_CONTENT_SHEET, "content.html", "html_icon_icon.jpg"},
                 {ID_BD_CONTACT_SHEET, "index.html", "html_icon0.jpg"}};
    PressRow(*browser, 0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.page);
        const wxString page = JoinPath(out, c.page);
        // The chosen page is itself a link to a file not yet written in `elsewhere`.
        ASSERT_EQ(::symlink(JoinPath(elsewhere, c.page).utf8_str(), page.utf8_str()), 0);
        answer = page;
        ClickId(*browser, c.command);
        struct stat info {};
        ASSERT_EQ(::lstat(page.utf8_str(), &info), 0);
        // The page is written through the link into its target, and the link stays.
        EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link the user chose stays";
        EXPECT_NE(ReadFileBytes(JoinPath(elsewhere, c.page)).find("<HTML>"), std::string::npos);
        ASSERT_EQ(::lstat(JoinPath(out, c.picture).utf8_str(), &info), 0);
        // The thumbnail's link has been replaced by a regular file.
        EXPECT_TRUE(S_ISREG(info.st_mode)) << c.picture;
        EXPECT_EQ(ReadFileBytes(JoinPath(elsewhere, "victim.jpg")), "the user's own file");
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(Sheets, ContactSheetCoversEverySetWhateverTheFilter)
{
    // The filter shows only Cube, yet the sheet must list every set.
    browser->filterField->SetValue("Cube");
    // The contact sheet's "Filename:" line shows `LastImagePath`.
    LastImagePath = "/last/one.hdr";
    answer = JoinPath(out, "index.html");
    ClickId(*browser, ID_BD_CONTACT_SHEET);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Save the contact sheet as|" + collection + "|index.html");
    ASSERT_EQ(launched.size(), 1u);
    const std::string html = ReadFileBytes(JoinPath(out, "index.html"));
    EXPECT_NE(html.find("Filename: /last/one.hdr"), std::string::npos);
    EXPECT_NE(html.find("<b>Cube</b>"), std::string::npos);
    EXPECT_NE(html.find(std::string(wxString::FromUTF8("<b>Ünïcode").utf8_str())), std::string::npos);
    EXPECT_NE(html.find("<img src=\"html_icon0.jpg\">"), std::string::npos);
    EXPECT_TRUE(IsRegularFile(JoinPath(out, "html_icon0.jpg")));
    // Thumbnails are numbered by set position: set 1, b_cube, names no icon, so no html_icon1.jpg
    // appears.
    EXPECT_FALSE(IsRegularFile(JoinPath(out, "html_icon1.jpg"))) << "the second set has no icon";
    EXPECT_NE(html.find("<b>Plain</b>"), std::string::npos);
    EXPECT_TRUE(messages.empty());
}

// A contact sheet written whole but for the icons of sets whose icon is missing is no failure: the box warns, over
// the browser, and does not go where failures are told.
TEST_F(Sheets, IconsLeftOutOfAContactSheetAreAWarningOverTheBrowser)
{
    // A set naming an icon file that does not exist.
    MakeFolders(JoinPath(collection, "d_gone"));
    WriteText(JoinPath(collection, "d_gone/d.vxl"), "[Header]\r\nICOfile = \"gone.png\"\r\nName = \"Gone\"\r\n");
    browser->ScanCollection();
    answer = JoinPath(out, "index.html");
    MessageBoxCatcher boxes;
    ClickId(*browser, ID_BD_CONTACT_SHEET);
    EXPECT_TRUE(IsRegularFile(*answer));
    // The message after `<<` is built only when the check fails, that is only when `messages` is
    // not empty.
    EXPECT_TRUE(messages.empty()) << messages[0];
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_TRUE(boxes.messages[0].StartsWith("The contact sheet shows no icon for 1 set")) << boxes.messages[0];
    // Only the icon bits of the style are compared.
    EXPECT_EQ(boxes.styles[0] & wxICON_MASK, wxICON_WARNING);
    EXPECT_EQ(boxes.parents[0], browser);
}

// A set whose picture names lead out of its folder: the grid's thumbnail, the picture buttons and both sheets
// read nothing outside the folder and copy nothing from there; the pictures show as missing.
TEST_F(Sheets, NamesLeadingOutOfTheSetFolderAreNeitherShownNorCopied)
{
    const wxString outside = JoinPath(folder.Path(), "outside");
    MakeFolders(outside);
    // A red picture outside the collection that no view or sheet may read.
    WriteTwoColourPng(JoinPath(outside, "secret.png"), 64, 32, *wxRED, *wxRED);
    const wxString absolute = JoinPath(outside, "secret.png");
    MakeFolders(JoinPath(collection, "d_out"));
    // Four ways out of the set folder: a relative icon path, an absolute preview, a long run of
    // `..` followed by the absolute path, and an absolute environment file.
    WriteText(JoinPath(collection, "d_out/d.vxl"),
              "[Header]\r\nICOfile = \"../../outside/secret.png\"\r\nName = \"Out\"\r\nPREVIEWfile = \"" +
                  absolute + "\"\r\n[Background]\r\nBGfile = \"../../../../../../../../../.." + absolute +
                  "\"\r\nBGmap = 1\r\n[Enviroment]\r\nEVfile = \"" + absolute + "\"\r\n");
    OpenWatch watch({outside});
    browser->ScanCollection();
    // A repaint with pumping, so the grid tries to draw the set's thumbnail.
    browser->grid->Refresh();
    PumpFor(100);
    int row = -1;
    for (int i = 0; i < browser->grid->entryCount; ++i)
        if (browser->grid->entryName[static_cast<size_t>(browser->grid->EntryOf(i))] == "Out")
            row = i;
    ASSERT_GE(row, 0);
    PressRow(*browser, row);
    PumpFor(50);
    EXPECT_FALSE(browser->iconBitmap.IsOk());
    for (int button : {ID_BD_ICON, ID_BD_PREVIEW, ID_BD_BACKGROUND, ID_BD_ENVIRONMENT})
    {
        ClickId(*browser, button);
        EXPECT_FALSE(browser->imageView->IsShown()) << button;
    }
    answer = JoinPath(out, "d.html");
    ClickId(*browser, ID_BD_CONTENT_SHEET);
    // The content sheet holds no picture at all.
    EXPECT_EQ(ReadFileBytes(JoinPath(out, "d.html")).find("<img"), std::string::npos);
    answer = JoinPath(out, "index.html");
    browser->filterField->SetValue("Out");
    MessageBoxCatcher boxes;  // an icon left out is told in a warning of its own
    ClickId(*browser, ID_BD_CONTACT_SHEET);
    wxArrayString written;
    wxDir::GetAllFiles(out, &written);
    std::vector<wxString> files(written.begin(), written.end());
    std::sort(files.begin(), files.end());
    // The contact sheet covers every set: the first set's icon is there, this set's is left out and said so.
    EXPECT_EQ(files, (std::vector<wxString>{JoinPath(out, "d.html"), JoinPath(out, "html_icon0.jpg"),
                                            JoinPath(out, "index.html")}));
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_TRUE(boxes.messages[0].StartsWith("The contact sheet shows no icon for 1 set")) << boxes.messages[0];
    // Nothing under `outside` was opened at any step.
    EXPECT_TRUE(watch.Opened().empty());
}

TEST_F(Sheets, AStoppedContactSheetWritesNothingAndOpensNothing)
{
    answer = JoinPath(out, "index.html");
    {
        // Stopped after the first set: no page and not even that set's thumbnail stay written.
        StopBrowserTasks stop(1);  // after the first set
        ClickId(*browser, ID_BD_CONTACT_SHEET);
        EXPECT_EQ(stop.reports, 2);
    }
    wxArrayString written;
    EXPECT_EQ(wxDir::GetAllFiles(out, &written), 0u);
    EXPECT_TRUE(launched.empty());
    EXPECT_TRUE(messages.empty());
}

}  // namespace

namespace {

// A contact sheet with no set to list says so before it asks for a path, and writes nothing. Nothing failed: the
// box carries the information sign, not the error sign.
TEST_F(Sheets, AContactSheetWithNothingToListSaysSoAndWritesNothing)
{
    // Catches the message boxes so none waits for a click.
    const MessageBoxCatcher boxes;
    const wxString none = JoinPath(folder.Path(), "no sets");
    MakeFolders(none);
    answer = JoinPath(out, "index.html");
    // Two collections with nothing to list: an empty folder, and none chosen at all.
    struct Case
    {
        wxString collection;  // empty: none chosen
        const char* says;
    };
    const Case cases[] = {
        {none, "The collection \"%s\" holds no set: a contact sheet would list none, so none was written."},
        {"", "No collection is chosen: a contact sheet would list no set, so none was written."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.says);
        const size_t before = boxes.messages.size();
        // Switches the collection globals and rescans, so the grid is empty in both cases.
        CollectionFolders = c.collection.empty() ? std::vector<wxString>{} : std::vector<wxString>{c.collection};
        CurrentCollectionFolder = c.collection;
        browser->ScanCollection();
        PumpFor(50);
        ASSERT_EQ(browser->grid->entryCount, 0);
        ClickId(*browser, ID_BD_CONTACT_SHEET);
        ASSERT_EQ(boxes.messages.size(), before + 1);
        EXPECT_EQ(boxes.messages.back(), wxString::Format(c.says, c.collection));
        // The style is masked to its three icon bits, so only the information sign matches.
        EXPECT_EQ(boxes.styles.back() & (wxICON_ERROR | wxICON_WARNING | wxICON_INFORMATION), wxICON_INFORMATION);
        EXPECT_EQ(boxes.parents.back(), browser);
        EXPECT_TRUE(messages.empty()) << "not told as a failure";
        EXPECT_TRUE(asked.empty()) << "no path is asked for";
        EXPECT_TRUE(launched.empty());
        wxArrayString written;
        EXPECT_EQ(wxDir::GetAllFiles(out, &written), 0u);
    }
}

// A map the viewers cannot read is told in the window with the loader's reason, once a click, and no viewer opens.
TEST_F(InfoPanel, ViewersTellWhyAMapDoesNotOpen)
{
    // An environment map cut short, and a background named out of the set's folder.
    MakeFolders(JoinPath(collection, "d_cut"));
    // d_cut names a background in another set's folder and a cut-short environment map.
    WriteText(JoinPath(collection, "d_cut/d.vxl"),
              "[Header]\r\nName = \"Cut\"\r\n[Background]\r\nBGfile = \"../a_long/bg.pfm\"\r\nBGmap = 1\r\n"
              "[Enviroment]\r\nEVfile = \"env.pfm\"\r\nEVmap = 1\r\n");
    WriteFloatImage(JoinPath(collection, "d_cut/env.pfm"),
                    MakeFloatImage(64, 32, [](int, int) { return FloatPixel{0.5f, 0.5f, 0.5f}; }).get(), FIF_PFM);
    const std::string whole = ReadFileBytes(JoinPath(collection, "d_cut/env.pfm"));
    // Half the file is kept, so loading it fails.
    WriteFileBytes(JoinPath(collection, "d_cut/env.pfm"), whole.substr(0, whole.size() / 2));
    browser->ScanCollection();
    PumpFor(50);
    auto rowOf = [&](const wxString& name) {
        for (int i = 0; i < browser->grid->entryCount; ++i)
            if (browser->grid->entryName[static_cast<size_t>(browser->grid->EntryOf(i))] == name)
                return i;
        return -1;
    };
    wxString cutReason;
    // The expected text is taken from the loader itself, whatever reason it gives for this file.
    LoadImageFile(JoinPath(collection, "d_cut/env.pfm"), &cutReason);
    ASSERT_TRUE(cutReason.StartsWith("Could not load \"" + JoinPath(collection, "d_cut/env.pfm") + "\": "))
        << cutReason;

    struct Case
    {
        const char* set;
        int button;
        wxString told;
    };
    const Case cases[] = {
        {"Cube", ID_BD_BACKGROUND,
         "Could not load \"" + JoinPath(collection, "b_cube/missing.hdr") +
             "\": the file cannot be opened (no such file or directory)."},
        {"Cut", ID_BD_ENVIRONMENT, cutReason},
        {"Cut", ID_BD_BACKGROUND,
         "The set names no picture inside its folder for this map. " + OutsideSetFolderReason()},
    };
    // Both hooks stay registered, so any viewer that opened would be counted.
    ViewerAnswer flat;
    SphereViewerAnswer sphere;
    for (const Case& c : cases)
    {
        for (const int viewer : {ID_BD_VIEW_FLAT, ID_BD_VIEW_3D})
        {
            SCOPED_TRACE(std::string(c.set) + " " + std::to_string(c.button) + " " + std::to_string(viewer));
            const int row = rowOf(c.set);
            ASSERT_GE(row, 0);
            PressRow(*browser, row);
            ClickId(*browser, c.button);
            // Emptied before each viewer click, so exactly one message per click must follow.
            messages.clear();
            ClickId(*browser, viewer);
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], c.told);
        }
    }
    EXPECT_EQ(flat.viewers, 0);
    EXPECT_EQ(sphere.viewers, 0);
    EXPECT_FALSE(SharedFloatImage);
}

}  // namespace
