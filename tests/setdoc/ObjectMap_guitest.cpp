// The map-as-object command and "Apply to Light" in the main window: the texture handed to the dialog, the
// dialog's presets, what an export or a cancel leaves in the set, and the lights moved by the map's shift.
#include <gtest/gtest.h>

#include <functional>

#include <wx/filename.h>
#include <wx/modalhook.h>
#include <wx/textctrl.h>

#include "controls/MyCheckbox.h"
#include "controls/MySlider.h"
#include "imaging/ImageFile.h"
#include "imaging/SharedFloatImage.h"
#include "lights/MyLightCanvas.h"
#include "objexport/MyObjectDialog.h"
#include "preview/GLOBJCanvas.h"
#include "setdoc/MainWindowTestSupport.h"
#include "skin/MainWindowIds.h"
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
