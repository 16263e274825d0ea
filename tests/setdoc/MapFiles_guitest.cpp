// The editing panel's file buttons in the started editor, their dialogs answered by the test: loading images,
// the preview picture and object files, making the preview picture from the background, and opening the set's
// folder.
#include <vector>

#include <wx/bmpbuttn.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "settings/Settings.h"
#include "controls/ApplyButton.h"
#include "imaging/ImageFile.h"
#include "lights/MyBigFrame.h"
#include "setdoc/ImageReadCounter.h"
#include "skin/MainWindowIds.h"
#include "setdoc/MainWindowTestSupport.h"
#include "support/LinkedSetFolder.h"
#include "support/TestSupport.h"

namespace mainwindow {
namespace {

wxString MakeFolder(const wxString& parent, const wxString& name)
{
    const wxString path = parent + "/" + name;
    EXPECT_TRUE(wxFileName::Mkdir(path));
    return path;
}

FreeImagePtr Gradient(int width, int height)
{
    return MakeFloatImage(width, height, [=](int x, int y) {
        return FloatPixel{static_cast<float>(x) / static_cast<float>(width), static_cast<float>(y % 7) / 7.0f, 0.5f};
    });
}

// What the editor asked the file chooser.
struct Asked
{
    wxString title;
    wxString folder;
    wxString wildcard;
    bool operator==(const Asked& other) const
    {
        return title == other.title && folder == other.folder && wildcard == other.wildcard;
    }
};

class MapFiles : public StartedEditor
{
protected:
    void SetUp() override
    {
        StartedEditor::SetUp();
        frame->m_chooseFile = [this](const wxString& title, const wxString& start, const wxString& wildcard) {
            asked.push_back({title, start, wildcard});
            return answer;
        };
    }

    // Presses a file button and answers its chooser with a path; an empty path cancels.
    void Pick(wxWindow* button, const wxString& path)
    {
        answer = path;
        Click(button);
    }

    // The page title, which every panel refresh writes; a stale text shows whether a refresh ran.
    void MarkStale() { frame->m_pageTitle->SetLabelText("stale"); }
    bool Refreshed() const { return frame->m_pageTitle->GetLabelText() != "stale"; }

    TempFolder folder;
    std::vector<Asked> asked;
    wxString answer;
};

TEST_F(MapFiles, LoadsStoreTheNameAndShowThePictures)
{
    // Chosen from a folder that is not the set's: the set records the name alone.
    const wxString elsewhere = MakeFolder(folder.Path(), "elsewhere");
    const wxString pano = elsewhere + "/Pano.exr";
    ASSERT_TRUE(SaveImage(Gradient(640, 320).get(), pano, FIF_EXR));
    const wxString icon = elsewhere + "/Icon.png";
    ASSERT_TRUE(SaveImage(Gradient(60, 40).get(), icon, FIF_PNG));
    const wxString notes = elsewhere + "/notes";
    WriteFileBytes(notes, "no picture here");
    frame->m_imageFolder = MakeFolder(folder.Path(), "set");

    ReadCounter counter;
    ASSERT_TRUE(LoadImageFile(pano));
    const long long oneDecode = counter.Take();

    Click(frame->m_bgButton);
    Pick(frame->m_loadMapImageButton, pano);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], (Asked{"Load Image", CurrentCollectionFolder, "all files (*)|*"}));
    EXPECT_LT(counter.Take(), oneDecode * 3 / 2) << "the file is decoded once";
    EXPECT_EQ(frame->m_background.file, "Pano.exr");
    EXPECT_EQ(frame->m_background.present, 1);
    EXPECT_EQ(frame->m_background.imageWidth, 640);
    EXPECT_EQ(frame->m_background.imageHeight, 320);
    EXPECT_GT(frame->m_background.stats.meanLevel, 0.0f);
    EXPECT_EQ(frame->m_bgThumb.GetSize(), wxSize(50, 50));
    EXPECT_EQ(frame->m_bgButton->GetBitmapLabel().GetSize(), wxSize(50, 50));
    EXPECT_EQ(frame->m_backgroundDisplay.GetSize(), wxSize(500, 250));
    EXPECT_TRUE(frame->m_bigPreview->IsShown());
    EXPECT_EQ(frame->m_fileText->GetValue(), "Pano.exr");

    // A file that is no image changes nothing of the page, and the user is told which file failed.
    std::vector<wxString> told;
    frame->m_tellUser = [&told](const wxString& message) { told.push_back(message); };
    Click(frame->m_bgButton);
    Pick(frame->m_loadMapImageButton, notes);
    EXPECT_EQ(frame->m_background.file, "Pano.exr");
    EXPECT_EQ(frame->m_background.present, 1);
    EXPECT_EQ(frame->m_background.imageHeight, 320);
    EXPECT_EQ(FirstLines(told), std::vector<wxString>{"\"" + notes + "\" could not be loaded."});
    Click(frame->m_envButton);
    Pick(frame->m_loadMapImageButton, notes);
    EXPECT_EQ(frame->m_environment.file, "");
    EXPECT_EQ(frame->m_environment.present, 0);
    EXPECT_EQ(told.size(), 2u);

    Click(frame->m_iconButton);
    Pick(frame->m_loadMapImageButton, icon);
    EXPECT_EQ(frame->m_header.icoFile, "Icon.png");
    EXPECT_EQ(frame->m_header.iconPresent, 1);
    EXPECT_EQ(frame->m_header.iconWidth, 60);
    EXPECT_EQ(frame->m_header.iconHeight, 40);
    EXPECT_EQ(frame->m_iconButton->GetBitmapLabel().GetSize(), wxSize(50, 50));
    EXPECT_EQ(frame->m_iconDisplay.GetSize(), wxSize(60, 40));

    // A cancelled dialog changes and refreshes nothing.
    MarkStale();
    Pick(frame->m_loadMapImageButton, wxString());
    EXPECT_FALSE(Refreshed());
    EXPECT_EQ(frame->m_header.icoFile, "Icon.png");

    // On the plates page the dialog opens and only the panel is refreshed.
    Click(frame->m_platesButton);
    MarkStale();
    Pick(frame->m_loadMapImageButton, icon);
    EXPECT_TRUE(Refreshed());
    EXPECT_EQ(frame->m_header.icoFile, "Icon.png");
    EXPECT_EQ(frame->m_background.file, "Pano.exr");

    // The preview picture: nothing at all from a map page; on the icon page it is shown at once.
    Click(frame->m_bgButton);
    MarkStale();
    const size_t askedBefore = asked.size();
    Click(frame->m_loadPreviewButton);
    EXPECT_EQ(asked.size(), askedBefore) << "no chooser on a map page";
    EXPECT_FALSE(Refreshed());
    EXPECT_TRUE(frame->m_header.previewFile.empty());
    Click(frame->m_iconButton);
    Pick(frame->m_loadPreviewButton, pano);
    EXPECT_EQ(asked.back(), (Asked{"Load Image", CurrentCollectionFolder, "all files (*)|*"}));
    EXPECT_EQ(frame->m_header.previewFile, "Pano.exr");
    EXPECT_EQ(frame->m_header.previewPresent, 1);
    EXPECT_EQ(frame->m_iconShowsPreview, 1);
    EXPECT_EQ(frame->m_bigPreview->GetBitmapLabel().GetSize(), wxSize(500, 250));
    // A file that is no picture leaves the preview as it was (the user is told, as for a map).
    Pick(frame->m_loadPreviewButton, notes);
    EXPECT_EQ(frame->m_header.previewFile, "Pano.exr");
    EXPECT_EQ(frame->m_header.previewPresent, 1);
    EXPECT_EQ(frame->m_iconShowsPreview, 1);

    // Object files: stored on the map pages, and the panel refreshes even after a cancel.
    const wxString object = elsewhere + "/Dome.obj";
    WriteFileBytes(object, "o dome\n");
    Click(frame->m_refButton);
    Pick(frame->m_loadObjectButton, object);
    EXPECT_EQ(asked.back(), (Asked{"Load Object", frame->m_imageFolder, "Wavefront obj(*.obj)|*.obj"}));
    EXPECT_EQ(frame->m_reflection.objectFile, "Dome.obj");
    EXPECT_EQ(frame->m_background.objectFile, "");
    MarkStale();
    Pick(frame->m_loadObjectButton, wxString());
    EXPECT_TRUE(Refreshed());
    EXPECT_EQ(frame->m_reflection.objectFile, "Dome.obj");
    Click(frame->m_iconButton);
    Pick(frame->m_loadObjectButton, object);
    for (const MapSlot* map : {&frame->m_background, &frame->m_environment})
        EXPECT_EQ(map->objectFile, "");
}

// A set that came with a link at its preview's name: the new preview does not go through one leading out of
// the set's folder, and the editor shows it; one staying inside is written through.
TEST_F(MapFiles, MakePreviewStaysInTheSetFolder)
{
    for (const LinkedSetFolder::Leads leads : {LinkedSetFolder::Leads::Out, LinkedSetFolder::Leads::In})
    {
        SCOPED_TRACE(LeadsName(leads));
        LinkedSetFolder set("base_Prev.jpg", leads);
        ASSERT_TRUE(SaveImage(Gradient(64, 32).get(), set.Folder() + "/base_Bg.hdr", FIF_HDR));
        frame->m_imageFolder = set.Folder();
        frame->m_background.file = "base_Bg.hdr";
        frame->m_background.present = 1;
        frame->m_header.previewPresent = 0;
        Click(frame->m_makePreviewButton);
        EXPECT_TRUE(set.WrittenInside());
        EXPECT_EQ(frame->m_header.previewPresent, 1);
        const wxString shown = leads == LinkedSetFolder::Leads::Out ? set.Link() : set.Kept();
        EXPECT_EQ(DetectImageFileType(shown), FIF_JPEG);
    }
}

TEST_F(MapFiles, MakePreviewWritesIntoTheSetFolderOrKeepsTheOldPreview)
{
    // A blank and a letter beyond ASCII in the set's folder.
    const wxString set = MakeFolder(folder.Path(), wxString::FromUTF8("my sets ü"));
    ASSERT_TRUE(SaveImage(Gradient(800, 400).get(), set + "/Hall_Bg.hdr", FIF_HDR));
    frame->m_imageFolder = set;
    std::vector<wxString> messages;
    frame->m_showWriteFailure = [&](const wxString& message) { messages.push_back(message); };

    // No background: a refresh, and the user is told there is nothing to make the preview from, in a box.
    frame->m_tellUser = nullptr;
    Click(frame->m_bgButton);
    MarkStale();
    {
        const MessageBoxCatcher boxes;
        Click(frame->m_makePreviewButton);
        EXPECT_EQ(boxes.messages.size(), 1u);
    }
    EXPECT_TRUE(Refreshed());
    EXPECT_EQ(frame->m_currentMap, MAP_BACKGROUND);
    EXPECT_FALSE(wxFileName::FileExists(set + "/Hall_Prev.jpg"));

    frame->m_background.file = "Hall_Bg.hdr";
    frame->m_background.present = 1;
    Click(frame->m_makePreviewButton);
    const FreeImagePtr written = LoadImageFile(set + "/Hall_Prev.jpg");
    ASSERT_TRUE(written);
    EXPECT_EQ(FreeImage_GetWidth(written.get()), 600u);
    EXPECT_EQ(FreeImage_GetHeight(written.get()), 300u);
    EXPECT_EQ(frame->m_header.previewFile, "Hall_Prev.jpg");
    EXPECT_EQ(frame->m_header.previewPresent, 1);
    EXPECT_EQ(frame->m_iconShowsPreview, 1);
    EXPECT_EQ(frame->m_currentMap, MAP_ICON);
    EXPECT_EQ(frame->m_previewText->GetValue(), "Hall_Prev.jpg");
    EXPECT_EQ(frame->m_previewDisplay.GetSize(), wxSize(500, 250));
    EXPECT_TRUE(messages.empty());

    // A background named through a sub-folder still gives a preview in the set's own folder.
    const wxString inner = MakeFolder(set, "inner");
    ASSERT_TRUE(SaveImage(Gradient(64, 32).get(), inner + "/x_Bg.hdr", FIF_HDR));
    frame->m_background.file = "inner/x_Bg.hdr";
    Click(frame->m_makePreviewButton);
    EXPECT_TRUE(wxFileName::FileExists(set + "/x_Prev.jpg"));
    EXPECT_FALSE(wxFileName::FileExists(inner + "/x_Prev.jpg"));
    EXPECT_EQ(frame->m_header.previewFile, "x_Prev.jpg");

    // One whose name climbs out of the set's folder is not read: no preview, and the user is told why.
    ASSERT_TRUE(SaveImage(Gradient(64, 32).get(), set + "/y_Bg.hdr", FIF_HDR));
    std::vector<wxString> told;
    frame->m_tellUser = [&told](const wxString& message) { told.push_back(message); };
    frame->m_imageFolder = inner;
    frame->m_background.file = "../y_Bg.hdr";
    Click(frame->m_makePreviewButton);
    EXPECT_FALSE(wxFileName::FileExists(inner + "/y_Prev.jpg"));
    EXPECT_FALSE(wxFileName::FileExists(set + "/y_Prev.jpg"));
    EXPECT_EQ(frame->m_header.previewFile, "x_Prev.jpg");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "The preview picture was not made: the background \"../y_Bg.hdr\" could not be loaded.\n" +
                           OutsideSetFolderReason());

    // A folder where the picture should go: one message, and the set keeps naming and showing its old preview.
    const wxString blocked = MakeFolder(folder.Path(), "blocked");
    ASSERT_TRUE(SaveImage(Gradient(64, 32).get(), blocked + "/Hall_Bg.hdr", FIF_HDR));
    MakeFolder(blocked, "Hall_Prev.jpg");
    WriteFileBytes(blocked + "/Old_Prev.jpg", "old picture");
    frame->m_imageFolder = blocked;
    frame->m_background.file = "Hall_Bg.hdr";
    frame->m_header.previewFile = "Old_Prev.jpg";
    frame->m_header.previewPresent = 1;
    frame->m_iconShowsPreview = 1;
    frame->m_currentMap = MAP_BACKGROUND;
    Click(frame->m_makePreviewButton);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].Find("Hall_Prev.jpg"), wxNOT_FOUND) << messages[0];
    EXPECT_EQ(frame->m_header.previewFile, "Old_Prev.jpg");
    EXPECT_EQ(frame->m_header.previewPresent, 1);
    EXPECT_EQ(frame->m_iconShowsPreview, 1);
    EXPECT_EQ(ReadFileBytes(blocked + "/Old_Prev.jpg"), "old picture");
    EXPECT_TRUE(wxDir::Exists(blocked + "/Hall_Prev.jpg"));
}

// A background that gave no picture when the set was opened: Make Preview says which file and why, in a box, and
// keeps the preview the set had; one that reads by now gives the preview.
TEST_F(MapFiles, MakePreviewSaysWhyTheBackgroundCannotBeRead)
{
    const wxString set = MakeFolder(folder.Path(), "set");
    const wxString inner = MakeFolder(set, "inner");
    WriteFileBytes(inner + "/Text_Bg.hdr", "a note, not a picture");
    ASSERT_TRUE(SaveImage(Gradient(64, 32).get(), set + "/Out_Bg.hdr", FIF_HDR));
    const wxString notMade = "The preview picture was not made: ";
    struct Case
    {
        wxString file;
        wxString said;
    };
    const Case cases[] = {
        {"", notMade + "the set has no background picture to make it from."},
        {"Gone_Bg.hdr", notMade + "the background \"Gone_Bg.hdr\" could not be loaded.\n\"" + inner +
                            "/Gone_Bg.hdr\": no such file."},
        {"../Out_Bg.hdr",
         notMade + "the background \"../Out_Bg.hdr\" could not be loaded.\n" + OutsideSetFolderReason()},
        {"Text_Bg.hdr", notMade + "the background \"Text_Bg.hdr\" could not be loaded.\nCould not load \"" + inner +
                            "/Text_Bg.hdr\": it is not an image of a known type."},
    };
    frame->m_imageFolder = inner;
    frame->m_header.previewFile = "Old_Prev.jpg";
    frame->m_tellUser = nullptr;  // the box itself, answered by the hook
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        frame->m_background.file = c.file;
        frame->m_background.present = 0;
        const MessageBoxCatcher boxes;
        Click(frame->m_makePreviewButton);
        EXPECT_EQ(boxes.messages, std::vector<wxString>{c.said});
        EXPECT_EQ(frame->m_header.previewFile, "Old_Prev.jpg");
    }
    EXPECT_EQ(wxDir(inner).HasFiles("*_Prev.jpg"), false);
    EXPECT_FALSE(wxFileName::FileExists(set + "/Out_Prev.jpg"));

    // Put in place since: read now, and the preview is made.
    ASSERT_TRUE(SaveImage(Gradient(64, 32).get(), inner + "/Gone_Bg.hdr", FIF_HDR));
    frame->m_background.file = "Gone_Bg.hdr";
    const MessageBoxCatcher boxes;
    Click(frame->m_makePreviewButton);
    EXPECT_TRUE(boxes.messages.empty());
    EXPECT_TRUE(wxFileName::FileExists(inner + "/Gone_Prev.jpg"));
    EXPECT_EQ(frame->m_header.previewFile, "Gone_Prev.jpg");
}

}  // namespace
}  // namespace mainwindow
