// The Object Map dialog: which handler each of its commands reaches, how the fields, sliders and preview agree,
// and what the export writes, names and refuses.
#include <gtest/gtest.h>

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include "controls/ApplyButton.h"
#include "controls/MySlider.h"
#include "controls/ReplaceFilesBox.h"
#include "imaging/SharedFloatImage.h"
#include "objexport/MyObjectDialog.h"
#include "preview/GLOBJCanvas.h"
#include "skin/Skin.h"
#include "support/GuiTestSupport.h"
#include "support/LinkedSetFolder.h"
#include "support/TestSupport.h"

namespace {

// Fixture that builds a fresh frame and dialog for each test, points the dialog at an empty
// temporary folder holding the image name "room_Env.hdr", gathers write-failure messages instead
// of showing them, and answers every replace question with yes while counting the questions.
class ObjectDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The global skin colours go back to their defaults before the dialog is built, so every
        // test starts from the same colours.
        SetSkinColourDefaults(g_skinColours);
        parent = new wxFrame(nullptr, wxID_ANY, "Tessaro");
        dialog = new MyObjectDialog(parent, wxID_ANY, "Object Map");
        dialog->m_folder = folder.Path();
        dialog->m_imageName = "room_Env.hdr";
        // Failures land in messages, so a test can count them and no message box opens.
        dialog->m_showWriteFailure = [this](const wxString& message) { messages.push_back(message); };
        // Files in the way are asked about first (its own tests answer otherwise): here the user says replace.
        g_askReplaceFiles = [this](wxWindow*, const wxString&, const wxString&) {
            ++replaceQuestions;
            return true;
        };
    }
    void TearDown() override
    {
        // Puts the real replace prompt back, so no later test inherits the always-yes answer.
        g_askReplaceFiles = AskReplaceFilesWithBox;
        dialog->Destroy();
        parent->Destroy();
        // Destroy on top-level windows only schedules deletion; pumping lets it happen before the
        // next test builds its own.
        PumpFor(20);
    }

    // Sends a button command with the given id straight to the dialog's handler, as a click would,
    // with nothing on screen.
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(dialog);
        dialog->GetEventHandler()->ProcessEvent(event);
    }
    bool Exists(const wxString& name) const { return wxFileName::FileExists(folder.File(name)); }

    TempFolder folder;
    wxFrame* parent = nullptr;
    MyObjectDialog* dialog = nullptr;
    std::vector<wxString> messages;
    int replaceQuestions = 0;
};

}  // namespace

TEST_F(ObjectDialog, ControlsAndPresetsOfAFreshDialog)
{
    EXPECT_EQ(dialog->m_result, 0);
    EXPECT_EQ(dialog->m_objectView->GetName(), "3DView");
    EXPECT_EQ(dialog->m_objectView->GetPosition(), wxPoint(20, 20));
    EXPECT_EQ(dialog->m_objectView->GetSize(), wxSize(500, 250));
    EXPECT_EQ(dialog->m_objectView->m_segments, 64.0);
    EXPECT_EQ(dialog->m_viewHeightSlider->GetSize(), wxSize(138, 15));
    EXPECT_EQ(dialog->m_viewHeightSlider->m_style, 1);
    EXPECT_EQ(dialog->m_slideHorizonSlider->m_style, 0);
    EXPECT_EQ(dialog->m_slideHorizonSlider->m_min, 0.001);
    EXPECT_EQ(dialog->m_viewHeightSlider->m_range, 15.0);
    EXPECT_EQ(dialog->m_slideHorizonField->GetValue(), "0.0");
    EXPECT_TRUE(dialog->m_objectNameField->HasFlag(wxTE_PROCESS_ENTER)) << "Enter stays in the name field";
    // Buttons and name field sit in the corner box of the client area.
    const wxSize client = dialog->GetClientSize();
    // Export sits 40 left of and 28 above the client area's bottom-right corner, and Cancel 50
    // further left.
    EXPECT_EQ(dialog->m_exportButton->GetPosition(), wxPoint(client.x - 40, client.y - 28));
    EXPECT_EQ(dialog->m_cancelButton->GetPosition(), wxPoint(client.x - 90, client.y - 28));
}

TEST_F(ObjectDialog, NumberFieldsDriveParameterAndSliderAndRefuseNonNumbers)
{
    struct Row
    {
        wxTextCtrl* field;
        MySlider* slider;
        // A pointer to member lets one loop check each row against its own field of the preview.
        double GLOBJCanvas::*parameter;
    };
    const Row rows[] = {
        {dialog->m_slideHorizonField, dialog->m_slideHorizonSlider, &GLOBJCanvas::m_slideHorizon},
        {dialog->m_bulgeGroundField, dialog->m_bulgeGroundSlider, &GLOBJCanvas::m_bulgeGround},
        {dialog->m_viewHeightField, dialog->m_viewHeightSlider, &GLOBJCanvas::m_viewHeight},
        {dialog->m_perspScaleField, dialog->m_perspScaleSlider, &GLOBJCanvas::m_perspScale},
    };
    for (const Row& row : rows)
    {
        // A number at the start of the text is taken: "0.75x" sets both the preview parameter and
        // the slider to 0.75.
        row.field->SetValue("0.75x");
        EXPECT_EQ(dialog->m_objectView->*row.parameter, 0.75) << row.field->GetId();
        EXPECT_EQ(row.slider->m_value, 0.75);
        // Still being typed, or no number a double holds: everything stays.
        for (const char* text : {"", "-", "abc", "nan", "1e999", "inf"})
        {
            // Empty or partial input, text with no number, and values a double cannot hold
            // ("1e999", "nan", "inf") leave the last good 0.75 in place.
            row.field->SetValue(text);
            EXPECT_EQ(dialog->m_objectView->*row.parameter, 0.75) << text;
            EXPECT_EQ(row.slider->m_value, 0.75) << text;
        }
    }
    // The name field updates m_objectName on every change, with no export involved.
    dialog->m_objectNameField->SetValue("typed.obj");
    EXPECT_EQ(dialog->m_objectName, "typed.obj");
}

TEST_F(ObjectDialog, ReleasedSlidersWriteTheirCutValueBack)
{
    dialog->m_viewHeightSlider->m_value = 12.75;
    // Id 610 is the view-height slider's release. It cuts 12.75 to the field text "12.7", and that
    // cut number, not the slider's own value, then goes back into the preview and the slider.
    Command(610);
    EXPECT_EQ(dialog->m_viewHeightField->GetValue(), "12.7");
    EXPECT_DOUBLE_EQ(dialog->m_objectView->m_viewHeight, 12.7);
    EXPECT_DOUBLE_EQ(dialog->m_viewHeightSlider->m_value, 12.7);

    // The other three sliders keep eight characters of text: 0.123456789 becomes "0.123457", and
    // the preview takes that shortened value.
    const struct
    {
        MySlider* slider;
        int id;
        wxTextCtrl* field;
        double GLOBJCanvas::*parameter;
    } eightCharacters[] = {
        {dialog->m_slideHorizonSlider, 606, dialog->m_slideHorizonField, &GLOBJCanvas::m_slideHorizon},
        {dialog->m_bulgeGroundSlider, 608, dialog->m_bulgeGroundField, &GLOBJCanvas::m_bulgeGround},
        {dialog->m_perspScaleSlider, 614, dialog->m_perspScaleField, &GLOBJCanvas::m_perspScale},
    };
    for (const auto& row : eightCharacters)
    {
        row.slider->m_value = 0.123456789;
        Command(row.id);
        EXPECT_EQ(row.field->GetValue(), "0.123457") << row.id;
        EXPECT_DOUBLE_EQ(dialog->m_objectView->*row.parameter, 0.123457);
    }
}

TEST_F(ObjectDialog, CancelAndTheExitIdCloseWithoutWriting)
{
    // Id 605 and wxID_EXIT both cancel. Each sets the result to 0, hides the dialog and writes no
    // file.
    for (int id : {605, int(wxID_EXIT)})
    {
        dialog->Show();
        // A result of 7 makes sure the cancel really writes 0 rather than merely leaving the value
        // alone.
        dialog->m_result = 7;
        dialog->m_objectName = "dome.obj";
        Command(id);
        EXPECT_EQ(dialog->m_result, 0) << id;
        EXPECT_FALSE(dialog->IsShown()) << id;
        EXPECT_FALSE(Exists("dome.obj"));
    }
}

TEST_F(ObjectDialog, ExportAndTheOkIdWriteBothFilesAndClose)
{
    // Id 604 and wxID_OK both export. Each sets the result to 1, hides the dialog, and writes an
    // .obj file and an .mtl file with the same stem.
    for (int id : {604, int(wxID_OK)})
    {
        const wxString name = wxString::Format("dome%d.obj", id);
        dialog->Show();
        dialog->m_result = 0;
        dialog->m_objectNameField->SetValue(name);
        Command(id);
        EXPECT_EQ(dialog->m_result, 1) << id;
        EXPECT_FALSE(dialog->IsShown());
        EXPECT_TRUE(Exists(name));
        EXPECT_TRUE(Exists(wxString::Format("dome%d.mtl", id)));
    }
    EXPECT_TRUE(messages.empty());
    const std::string obj = ReadFileBytes(folder.File("dome604.obj"));
    // rfind with position 0 tests for a prefix: the object file opens with its header line and an
    // mtllib line naming its own material file.
    EXPECT_EQ(obj.rfind("# Tessaro 1.2: export map as object\nmtllib dome604.mtl\n", 0), 0u);
    // The material refers to the map through "./" followed by m_imageName.
    EXPECT_NE(ReadFileBytes(folder.File("dome604.mtl")).find("map_Ka ./room_Env.hdr\n"), std::string::npos);
}

TEST_F(ObjectDialog, TypedNamesWriteOnlyInsideTheFolder)
{
    struct Case
    {
        const char* typed;
        const char* objectFile;
        const char* mtlFile;
    };
    // The object file keeps the typed name, whatever its extension, even when it has none
    // ("dome3d"), but loses any folder part ("../up.obj" becomes "up.obj"). The material file is
    // the stem plus ".mtl", as in "X.OBJ" giving "X.mtl".
    const Case cases[] = {
        {"room_Env_OBJ.obj", "room_Env_OBJ.obj", "room_Env_OBJ.mtl"},
        {"dome3d", "dome3d", "dome3d.mtl"},
        {"X.OBJ", "X.OBJ", "X.mtl"},
        {"../up.obj", "up.obj", "up.mtl"},
        {"Z\xC3\xBCrich.obj", "Z\xC3\xBCrich.obj", "Z\xC3\xBCrich.mtl"},
    };
    // A non-ASCII image name checks that UTF-8 survives into the map_Ka line.
    dialog->m_imageName = wxString::FromUTF8("Z\xC3\xBCrich.hdr");
    for (const Case& c : cases)
    {
        dialog->m_result = 0;
        dialog->m_objectNameField->SetValue(wxString::FromUTF8(c.typed));
        Command(604);
        EXPECT_EQ(dialog->m_result, 1) << c.typed;
        EXPECT_TRUE(Exists(wxString::FromUTF8(c.objectFile))) << c.typed;
        EXPECT_TRUE(Exists(wxString::FromUTF8(c.mtlFile))) << c.typed;
        // The map records the name written.
        EXPECT_EQ(dialog->m_objectName, wxString::FromUTF8(c.objectFile));
        const std::string obj = ReadFileBytes(folder.File(wxString::FromUTF8(c.objectFile)));
        EXPECT_NE(obj.find(std::string("mtllib ") + c.mtlFile + "\n"), std::string::npos) << c.typed;
    }
    // The parent of the temporary folder must not hold the pair that "../up.obj" would have
    // written there.
    EXPECT_FALSE(wxFileName::FileExists(wxFileName(folder.Path(), "").GetPath() + "/../up.obj") &&
                 wxFileName::FileExists(folder.Path() + "/../up.mtl"));
    EXPECT_NE(ReadFileBytes(folder.File(wxString::FromUTF8("Z\xC3\xBCrich.mtl"))).find("map_Ka ./Z\xC3\xBCrich.hdr\n"),
              std::string::npos);

    // No name: a message, nothing written, the dialog stays.
    dialog->Show();
    // With an empty name, the export sets no result, sends one message and leaves the dialog
    // shown.
    dialog->m_result = 0;
    dialog->m_objectNameField->SetValue("");
    Command(604);
    EXPECT_EQ(dialog->m_result, 0);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_TRUE(dialog->IsShown());
}

// A set folder that came with a link at the object's or the material's name: nothing goes through one leading
// out of the folder; one staying inside is written through.
TEST_F(ObjectDialog, TheExportStaysInTheSetFolder)
{
    // Each of the two file names is tried with one link leading out of the set folder and one
    // leading in.
    for (const char* name : {"room_Env_OBJ.obj", "room_Env_OBJ.mtl"})
        for (const LinkedSetFolder::Leads leads : {LinkedSetFolder::Leads::Out, LinkedSetFolder::Leads::In})
        {
            SCOPED_TRACE(std::string(name) + ", " + LeadsName(leads));
            LinkedSetFolder set(name, leads);
            dialog->m_folder = set.Folder();
            dialog->m_result = 0;
            dialog->m_objectNameField->SetValue("room_Env_OBJ.obj");
            Command(604);
            // In every one of the four cases the export succeeds. The helper's WrittenInside
            // judges where the bytes went, and no message is raised.
            EXPECT_EQ(dialog->m_result, 1);
            EXPECT_TRUE(set.WrittenInside());
        }
    EXPECT_TRUE(messages.empty());
}

TEST_F(ObjectDialog, AFailedWriteKeepsTheOldFilesAndTheDialog)
{
    // Old content is put at the object's name to see whether a failed export keeps it.
    WriteFileBytes(folder.File("dome.obj"), "old object\n");
    // A folder where the MTL goes: no write can replace it, whoever runs the test.
    ASSERT_TRUE(wxFileName::Mkdir(folder.File("dome.mtl")));
    dialog->Show();
    dialog->m_objectNameField->SetValue("dome.obj");
    Command(604);
    EXPECT_EQ(dialog->m_result, 0);
    // Only the .obj file in the way raises a replace question; the folder standing at the .mtl
    // name does not.
    EXPECT_EQ(replaceQuestions, 1) << "the object file in the way is asked about";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_FALSE(messages[0].empty());
    EXPECT_TRUE(dialog->IsShown());
    // When the material fails, the object file still holds its old bytes, so nothing was replaced.
    EXPECT_EQ(ReadFileBytes(folder.File("dome.obj")), "old object\n");
    EXPECT_TRUE(wxFileName::DirExists(folder.File("dome.mtl")));
    // No temporary left behind.
    wxDir dir(folder.Path());
    int entries = 0;
    wxString name;
    for (bool more = dir.GetFirst(&name); more; more = dir.GetNext(&name))
        ++entries;
    // Two entries are left: the old dome.obj and the dome.mtl folder. Any temporary file left
    // behind would make a third.
    EXPECT_EQ(entries, 2);
}
