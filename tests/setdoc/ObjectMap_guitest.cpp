// The map-as-object command and "Apply to Light" in the main window: the texture handed to the dialog, the
// dialog's presets, what an export or a cancel leaves in the set, and the lights moved by the map's shift.
#include <gtest/gtest.h>

#include <functional>

#include <wx/filename.h>
#include <wx/modalhook.h>
#include <wx/textctrl.h>

#include "controls/MyCheckbox.h"
#include "controls/ReplaceFilesBox.h"
#include "controls/MySlider.h"
#include "imaging/ImageFile.h"
#include "imaging/SharedFloatImage.h"
#include "lights/MyLightCanvas.h"
#include "objexport/MyObjectDialog.h"
#include "preview/GLOBJCanvas.h"
#include "setdoc/MainWindowTestSupport.h"
#include "skin/MainWindowIds.h"
#include "support/ObjTokenReader.h"
#include "support/TestSupport.h"

namespace {

using mainwindow::BuiltSkin;

// Once the Object Map dialog's modal loop runs: looks at the dialog (and the texture it was handed), then
// presses export or cancel as the user would.
class ObjectDialogAnswer : public wxModalDialogHook
{
public:
    using Look = std::function<void(MyObjectDialog&)>;
    ObjectDialogAnswer(int button, Look look = {}) : m_button(button), m_look(std::move(look)) { Register(); }
    ~ObjectDialogAnswer() override { Unregister(); }

    int m_shown = 0;
    int m_textureSide = 0;  // side of the square in SharedFloatImage while the dialog is up

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* object = dynamic_cast<MyObjectDialog*>(dialog);
        if (!object)
            return wxID_NONE;
        ++m_shown;
        if (SharedFloatImage && FreeImage_GetWidth(SharedFloatImage.get()) == FreeImage_GetHeight(SharedFloatImage.get()))
            m_textureSide = static_cast<int>(FreeImage_GetWidth(SharedFloatImage.get()));
        object->CallAfter([this, object] {
            if (m_look)
                m_look(*object);
            wxCommandEvent press(wxEVT_BUTTON, m_button);
            press.SetEventObject(object);
            object->GetEventHandler()->ProcessEvent(press);
            // An export that wrote nothing leaves the dialog up: the user then cancels.
            if (object->IsModal())
            {
                wxCommandEvent cancel(wxEVT_BUTTON, 605);
                cancel.SetEventObject(object);
                object->GetEventHandler()->ProcessEvent(cancel);
            }
        });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    int m_button;
    Look m_look;
};

class ObjectMap : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitImageLibrary();
        frame = new MyFrame("Tessaro");
        frame->m_imageFolder = folder.Path();
        frame->m_currentMap = MAP_BACKGROUND;
        frame->m_showWriteFailure = [this](const wxString& message) { messages.push_back(message); };
        ASSERT_TRUE(wxFileName::Mkdir(folder.File("maps")));
    }
    void TearDown() override
    {
        g_askReplaceFiles = AskReplaceFilesWithBox;
        frame->Destroy();
        PumpFor(30);
        SharedFloatImage.reset();
    }

    void Map(const wxString& name, int width, int height)
    {
        FreeImagePtr image = MakeFloatImage(width, height, [](int x, int) { return FloatPixel{x % 2 * 2.0f, 0.5f, 0}; });
        ASSERT_TRUE(SaveImage(image.get(), folder.File(name), FIF_HDR));
        frame->m_background.file = name;
    }
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(event);
    }

    BuiltSkin skin;
    TempFolder folder;
    MyFrame* frame = nullptr;
    std::vector<wxString> messages;
};

}  // namespace

TEST_F(ObjectMap, TheDialogGetsAPowerOfTwoSquareOfTheMap)
{
    const struct
    {
        int width, height, side;
    } cases[] = {{4097, 2, 4096}, {3000, 1500, 2048}, {600, 300, 512}, {200, 100, 128}, {3, 1024, 512}};
    for (const auto& c : cases)
    {
        Map("maps/room_Env.hdr", c.width, c.height);
        ObjectDialogAnswer answer(605);
        Command(ID_OBJECT_MAP);
        EXPECT_EQ(answer.m_shown, 1);
        EXPECT_EQ(answer.m_textureSide, c.side) << c.width << " x " << c.height;
        EXPECT_FALSE(SharedFloatImage) << "the square is released after the dialog";
    }
}

TEST_F(ObjectMap, PresetsNamesAndTheExportedObjectFile)
{
    Map("maps/room_Env.hdr", 64, 32);
    frame->m_header.height = 1.7;
    frame->m_background.objectFile = "old.obj";
    ObjectDialogAnswer answer(604, [](MyObjectDialog& dialog) {
        EXPECT_EQ(dialog.GetTitle(), "Object Map");
        EXPECT_EQ(dialog.GetName(), "Obj");
        EXPECT_EQ(dialog.m_objectNameField->GetValue(), "room_Env_OBJ.obj");
        EXPECT_EQ(dialog.m_imageName, "maps/room_Env.hdr");
        EXPECT_EQ(dialog.m_slideHorizonField->GetValue(), "0.50");
        EXPECT_EQ(dialog.m_bulgeGroundField->GetValue(), "0.0");
        EXPECT_EQ(dialog.m_perspScaleField->GetValue(), "0.0");
        EXPECT_EQ(dialog.m_objectView->m_slideHorizon, 0.5);
        EXPECT_EQ(dialog.m_slideHorizonSlider->m_value, 0.5);
        EXPECT_EQ(dialog.m_objectView->m_bulgeGround, 0.0);
        EXPECT_DOUBLE_EQ(dialog.m_objectView->m_viewHeight, 1.7);
        EXPECT_EQ(dialog.m_result, 0);
    });
    Command(ID_OBJECT_MAP);
    ASSERT_EQ(answer.m_shown, 1);
    EXPECT_TRUE(messages.empty());
    // Beside the set's images, naming the map relative to the object.
    EXPECT_TRUE(wxFileName::FileExists(folder.File("room_Env_OBJ.obj")));
    EXPECT_NE(ReadFileBytes(folder.File("room_Env_OBJ.mtl")).find("map_Ka ./maps/room_Env.hdr\n"), std::string::npos);
    EXPECT_EQ(frame->m_background.objectFile, "room_Env_OBJ.obj");
    EXPECT_EQ(frame->m_objectText->GetValue(), "room_Env_OBJ.obj");
    EXPECT_FALSE(SharedFloatImage);
}

TEST_F(ObjectMap, ViewHeightShowsTheHeightUsedOnTheDome)
{
    Map("room.hdr", 16, 8);
    // An altitude of 1034 m would put the eye far above the 15-unit dome, 12.75 up its wall past the horizon and
    // 0 on the ground itself: these open at a standing person's eye instead.
    const std::pair<double, const char*> cases[] = {{0.0, "1.70"},    {2.0, "2.00"},     {-1.5, "1.70"},
                                                    {12.75, "1.70"},  {1034.0, "1.70"},  {15000.0, "1.70"}};
    for (const auto& [height, text] : cases)
    {
        frame->m_header.height = height;
        wxString shown;
        double kept = -99;
        ObjectDialogAnswer answer(605, [&](MyObjectDialog& dialog) {
            shown = dialog.m_viewHeightField->GetValue();
            kept = dialog.m_objectView->m_viewHeight;
        });
        Command(ID_OBJECT_MAP);
        EXPECT_EQ(shown, text);
        EXPECT_DOUBLE_EQ(kept, std::stod(text)) << "the view holds the number shown";
    }
}

TEST_F(ObjectMap, CancelKeepsTheObjectFileAndAnUnreadableMapOpensNothing)
{
    Map("room.hdr", 16, 8);
    frame->m_background.objectFile = "old.obj";
    {
        ObjectDialogAnswer answer(605);
        Command(ID_OBJECT_MAP);
        EXPECT_EQ(answer.m_shown, 1);
    }
    EXPECT_EQ(frame->m_background.objectFile, "old.obj");
    EXPECT_FALSE(wxFileName::FileExists(folder.File("room_OBJ.obj")));

    WriteFileBytes(folder.File("broken.hdr"), "not a picture");
    for (const char* name : {"broken.hdr", "missing.hdr", ""})
    {
        frame->m_background.file = name;
        ObjectDialogAnswer answer(605);
        Command(ID_OBJECT_MAP);
        EXPECT_EQ(answer.m_shown, 0) << name;
        EXPECT_FALSE(SharedFloatImage);
    }
    // The icon page has no map.
    Map("room.hdr", 16, 8);
    frame->m_currentMap = MAP_ICON;
    ObjectDialogAnswer answer(605);
    Command(ID_OBJECT_MAP);
    EXPECT_EQ(answer.m_shown, 0);
}

// Typed into the name field: the set's own files are refused by name, files that stand are asked about, and
// nothing changes unless the user says replace.
TEST_F(ObjectMap, NothingIsReplacedUnasked)
{
    Map("sunset.hdr", 16, 8);
    const std::string picture = ReadFileBytes(folder.File("sunset.hdr"));
    frame->m_setFolder = folder.Path();
    frame->m_setPath = folder.File("myset.vxl");
    frame->m_hasSetPath = 1;
    WriteFileBytes(folder.File("myset.vxl"), "the set");
    WriteFileBytes(folder.File("older.vxl"), "an older set");
    WriteFileBytes(folder.File("sunset_OBJ.obj"), "earlier object");
    WriteFileBytes(folder.File("sunset_OBJ.mtl"), "earlier materials");
    WriteFileBytes(folder.File("lone.mtl"), "materials of another object");
    frame->m_background.objectFile = "old.obj";
    std::vector<wxString> questions;
    bool replace = false;
    g_askReplaceFiles = [&](wxWindow*, const wxString& title, const wxString& question) {
        EXPECT_EQ(title, "Object Map");
        questions.push_back(question);
        return replace;
    };
    auto exportAs = [&](const wxString& name) {
        ObjectDialogAnswer answer(604, [&](MyObjectDialog& dialog) { dialog.m_objectNameField->SetValue(name); });
        Command(ID_OBJECT_MAP);
        EXPECT_EQ(answer.m_shown, 1);
    };
    auto unchanged = [&](const char* what) {
        EXPECT_EQ(ReadFileBytes(folder.File("sunset.hdr")), picture) << what;
        EXPECT_EQ(ReadFileBytes(folder.File("myset.vxl")), "the set") << what;
        EXPECT_EQ(ReadFileBytes(folder.File("older.vxl")), "an older set") << what;
        EXPECT_EQ(ReadFileBytes(folder.File("sunset_OBJ.obj")), "earlier object") << what;
        EXPECT_EQ(ReadFileBytes(folder.File("sunset_OBJ.mtl")), "earlier materials") << what;
        EXPECT_EQ(ReadFileBytes(folder.File("lone.mtl")), "materials of another object") << what;
        EXPECT_EQ(frame->m_background.objectFile, "old.obj") << what;
    };

    // Refused, the file named, nothing asked: the map picture, the set's description, another set's, and a
    // name whose MTL would be the picture's.
    const std::pair<const char*, const char*> refused[] = {
        {"sunset.hdr", "sunset.hdr"}, {"myset.vxl", "myset.vxl"}, {"./older.vxl", "older.vxl"}};
    for (const auto& [typed, named] : refused)
    {
        messages.clear();
        exportAs(typed);
        ASSERT_EQ(messages.size(), 1u) << typed;
        EXPECT_TRUE(messages[0].Contains("\"" + wxString(named) + "\"")) << messages[0];
        EXPECT_TRUE(questions.empty()) << typed;
        unchanged(typed);
    }

    // An earlier export: both files named in one question; no writes nothing.
    messages.clear();
    exportAs("sunset_OBJ.obj");
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_TRUE(questions[0].Contains(folder.Path())) << questions[0];
    EXPECT_TRUE(questions[0].EndsWith("\nsunset_OBJ.obj\nsunset_OBJ.mtl")) << questions[0];
    EXPECT_TRUE(messages.empty());
    unchanged("declined");
    // Only the MTL stands: asked about alone.
    exportAs("lone.obj");
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_TRUE(questions[1].EndsWith("\nlone.mtl")) << questions[1];
    EXPECT_FALSE(wxFileName::Exists(folder.File("lone.obj")));
    unchanged("declined");

    replace = true;
    exportAs("sunset_OBJ.obj");
    EXPECT_EQ(questions.size(), 3u);
    EXPECT_EQ(ReadFileBytes(folder.File("sunset_OBJ.obj")).rfind("# Tessaro 1.2: export map as object\n", 0), 0u);
    EXPECT_NE(ReadFileBytes(folder.File("sunset_OBJ.mtl")).find("map_Ka ./sunset.hdr\n"), std::string::npos);
    EXPECT_EQ(frame->m_background.objectFile, "sunset_OBJ.obj");
    EXPECT_EQ(ReadFileBytes(folder.File("sunset.hdr")), picture);
    // A new name is not asked about.
    exportAs("fresh.obj");
    EXPECT_EQ(questions.size(), 3u);
    EXPECT_TRUE(wxFileName::FileExists(folder.File("fresh.mtl")));
}

// Other programs split the OBJ file's names at blanks: the name proposed for a map with blanks has none, a typed
// one with a blank is refused, and every file the written object names is there for such a reader.
TEST_F(ObjectMap, EveryFileTheObjectNamesIsFoundByAReaderThatSplitsAtBlanks)
{
    ASSERT_TRUE(wxFileName::Mkdir(folder.File("my maps")));
    Map("my maps/my map.hdr", 16, 8);
    wxString proposed;
    {
        ObjectDialogAnswer answer(604, [&](MyObjectDialog& dialog) { proposed = dialog.m_objectNameField->GetValue(); });
        Command(ID_OBJECT_MAP);
    }
    EXPECT_EQ(proposed, "my_map_OBJ.obj");
    EXPECT_TRUE(messages.empty());
    const objtokens::ObjReferences found = objtokens::ReadObjReferences(folder.File("my_map_OBJ.obj"));
    EXPECT_EQ(found.materialFiles, 1);
    EXPECT_EQ(found.textures, 2);
    EXPECT_TRUE(found.missing.empty()) << found.missing.front();
    // The user's picture is named as it is, the last thing on its line.
    EXPECT_EQ(found.files.back(), "./my maps/my map.hdr");

    for (const char* typed : {"my object.obj", "tab\tobject.obj", "object.obj "})
    {
        messages.clear();
        ObjectDialogAnswer answer(604, [&](MyObjectDialog& dialog) { dialog.m_objectNameField->SetValue(typed); });
        Command(ID_OBJECT_MAP);
        ASSERT_EQ(messages.size(), 1u) << typed;
        EXPECT_TRUE(messages[0].Contains("blank")) << messages[0];
        EXPECT_EQ(frame->m_background.objectFile, "my_map_OBJ.obj") << typed;
    }
    EXPECT_FALSE(wxFileName::Exists(folder.File("my object.obj")));
    EXPECT_FALSE(wxFileName::Exists(folder.File("my object.mtl")));
    EXPECT_FALSE(wxFileName::Exists(folder.File("object.obj ")));
}

TEST_F(ObjectMap, ApplyToLightMovesEveryLightByTheCurrentMapsShift)
{
    MyLightCanvas* lights = frame->m_lightCanvas;
    lights->AddLight("Sun", 255, 255, 255, 1.0, 0.9, 0.2, "");
    lights->AddLight("Light", 255, 255, 255, 1.0, 0.1, 0.5, "");
    frame->m_currentMap = MAP_ENVIRONMENT;
    frame->m_environment.u = 0.3f;
    frame->m_environment.v = -0.4f;
    frame->m_header.north = 90.0;
    const int checked = frame->m_applyToLightBox->m_state;
    Command(ID_APPLY_TO_LIGHT);
    EXPECT_NEAR(lights->lightU[0], 0.7, 1e-6);  // 0.9 + 0.3 + a half turn
    EXPECT_NEAR(lights->lightV[0], 0.8, 1e-6);
    EXPECT_NEAR(lights->lightU[1], 0.9, 1e-6);
    EXPECT_NEAR(lights->lightV[1], 0.1, 1e-6);
    EXPECT_EQ(frame->m_applyToLightBox->m_state, checked) << "each click shifts once; the box stays";
    // Each click shifts again; on the icon page nothing moves.
    frame->m_currentMap = MAP_ICON;
    Command(ID_APPLY_TO_LIGHT);
    EXPECT_NEAR(lights->lightU[0], 0.7, 1e-6);
}
