// What the main window tells the user when a load fails: one message in the window, naming the file and the
// reason, with the set left as it was.
#include "skin/MainWindowIds.h"
#include "setdoc/MainWindowTestSupport.h"
#include "support/TestSupport.h"

namespace mainwindow {
namespace {

class MainWindowMessages : public StartedEditor
{
protected:
    void SetUp() override
    {
        StartedEditor::SetUp();
        frame->m_tellUser = [this](const wxString& message) { told.push_back(message); };
        frame->m_showWriteFailure = [this](const wxString& message) { told.push_back(message); };
        frame->m_chooseFile = [this](const wxString&, const wxString&, const wxString&) { return chosen; };
    }
    void Press(int id)
    {
        wxCommandEvent press(wxEVT_BUTTON, id);
        frame->GetEventHandler()->ProcessEvent(press);
    }

    TempFolder folder;
    wxString chosen;
    std::vector<wxString> told;
};

// A plate whose photo is missing or no picture is named in the one message of the opening, with its reason.
TEST_F(MainWindowMessages, MissingPlatePhotosJoinTheOpenMessage)
{
    WriteFileBytes(folder.File("notes.jpg"), "no picture");
    const wxString set = folder.File("set.vxl");
    WriteFileBytes(set, "[Header]\r\nName = \"Plates\"\r\n\r\n[Enviroment]\r\nEVfile = \"missing.exr\"\r\n\r\n"
                        "[Plate1]\r\nPLATEfile = \"gone.jpg\"\r\n\r\n[Plate2]\r\nPLATEfile = \"notes.jpg\"\r\n\r\n"
                        "[Plate3]\r\nPLATEfile = \"gone.jpg\"\r\n");
    ASSERT_TRUE(frame->ReadSetFile(set, folder.Path()));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(FirstLines(told)[0], "\"missing.exr\", \"gone.jpg\", \"notes.jpg\" could not be loaded.");
    EXPECT_TRUE(told[0].Contains(folder.File("gone.jpg"))) << told[0];
    EXPECT_TRUE(told[0].Contains(folder.File("notes.jpg"))) << told[0];
}

// Loading a preview picture that is none, and making a preview from a background that is gone: each says so
// once, and the set keeps the preview it had.
TEST_F(MainWindowMessages, FailedPreviewLoadsAreToldAndChangeNothing)
{
    frame->m_imageFolder = folder.Path();
    frame->m_header.previewFile = "old.jpg";
    WriteFileBytes(folder.File("notes.txt"), "no picture");
    chosen = folder.File("notes.txt");
    Press(ID_LOAD_PREVIEW);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].StartsWith("\"" + chosen + "\" could not be loaded.")) << told[0];
    EXPECT_EQ(frame->m_header.previewFile, "old.jpg");

    told.clear();
    frame->m_background.present = 1;
    frame->m_background.file = "bg.png";
    const auto before = FolderContents(folder.Path());
    Press(ID_MAKE_PREVIEW);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].Contains("\"bg.png\" could not be loaded")) << told[0];
    EXPECT_TRUE(told[0].Contains(folder.File("bg.png"))) << told[0];
    EXPECT_EQ(frame->m_header.previewFile, "old.jpg");
    EXPECT_EQ(FolderContents(folder.Path()), before);
}

}  // namespace
}  // namespace mainwindow
