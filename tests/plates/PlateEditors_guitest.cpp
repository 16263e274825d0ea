// The plate list's editors and mouse: numbers typed into fields, row hover, the add and delete areas.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include "controls/MyCheckbox.h"
#include "controls/MySlider.h"
#include "plates/MyPlateCanvas.h"
#include "preview/GLCanvasPlate.h"
#include "setdoc/MainWindowIds.h"
#include "support/GuiTestSupport.h"

namespace {

class PlateEditors : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "plates", wxPoint(0, 0), wxSize(1000, 700));
        canvas = new MyPlateCanvas(frame, wxID_ANY, wxPoint(0, 0), wxSize(450, 600), wxBORDER_NONE);
        view = new GLCanvasPlate(frame, wxID_ANY, wxPoint(460, 0), wxSize(500, 250), 0, "3DView");
        canvas->m_plateViewLink = view;
        frame->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { queued.push_back(event.GetId()); });
        for (int i = 0; i < 3; ++i)
        {
            canvas->AddPlate("p.jpg", "", "", 0, 0.5, 0.5, 40, 1, "");
            view->AddDefaultPlate();
        }
        wxTheApp->ProcessPendingEvents();
        queued.clear();
    }
    void TearDown() override
    {
        frame->Destroy();
        wxTheApp->ProcessPendingEvents();
    }
    void Mouse(wxEventType type, int x, int y)
    {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, y));
        event.SetEventObject(canvas);
        canvas->GetEventHandler()->ProcessEvent(event);
    }
    std::vector<int> Queued()
    {
        wxTheApp->ProcessPendingEvents();
        std::vector<int> ids;
        ids.swap(queued);
        return ids;
    }

    wxFrame* frame = nullptr;
    MyPlateCanvas* canvas = nullptr;
    GLCanvasPlate* view = nullptr;
    std::vector<int> queued;
};

}  // namespace

TEST_F(PlateEditors, ANumberTypedInFullReachesTheListAndTheView)
{
    canvas->m_selectedPlate = 2;
    canvas->m_uText->SetValue("0.25");
    EXPECT_EQ(canvas->plateU[2], 0.25);
    EXPECT_EQ(view->glPlateU[2], 0.25);
    EXPECT_EQ(view->m_activePlate, 2);
    for (const char* text : {"0.25x", "", "abc", "1e999"})
    {
        canvas->m_uText->SetValue(text);
        EXPECT_EQ(canvas->plateU[2], 0.25) << text;
    }
    canvas->m_realHfovText->SetValue("77");
    canvas->m_distanceText->SetValue("12");
    canvas->m_camHeightText->SetValue("3");
    EXPECT_EQ(canvas->plateRealHfov[2], 77.0);
    EXPECT_EQ(canvas->plateDistance[2], 12.0);
    EXPECT_EQ(canvas->plateCamHeight[2], 3.0);
    EXPECT_EQ(view->glPlateHfov[2], 0.0);
    EXPECT_TRUE(Queued().empty());

    canvas->m_fileText->SetValue("a");
    canvas->m_fileText->SetValue("ab");
    canvas->m_commentText->SetValue("note");
    EXPECT_EQ(Queued(), (std::vector<int>{ID_PLATES_CHANGED, ID_PLATES_CHANGED}));
    EXPECT_EQ(canvas->plateFile[2], "ab");
    EXPECT_EQ(canvas->plateComment[2], "note");

    // With no plate left every handler does nothing.
    for (int i = 0; i < 3; ++i)
        canvas->DeletePlate(0);
    canvas->m_selectedPlate = 0;
    canvas->m_uText->SetValue("0.5");
    canvas->m_fileText->SetValue("x");
    EXPECT_EQ(canvas->m_plateCount, 0);
    EXPECT_EQ(view->glPlateU.size(), 0u);
}

TEST_F(PlateEditors, HoverMovesTheEditorsToTheRowWithoutChangingThePlate)
{
    canvas->plateU[1] = 0.75;
    Mouse(wxEVT_MOTION, 300, 100);
    EXPECT_EQ(canvas->m_selectedPlate, 0);
    const wxPoint first = canvas->m_uText->GetPosition();
    Mouse(wxEVT_MOTION, 300, 293 + 100);
    EXPECT_EQ(canvas->m_selectedPlate, 1);
    EXPECT_EQ(canvas->m_uText->GetPosition().y - first.y, 293);
    EXPECT_EQ(canvas->m_uText->GetValue(), "0.750000");
    EXPECT_EQ(canvas->m_uSlider->m_value, 0.75);
    EXPECT_TRUE(canvas->m_uText->IsShown());
    EXPECT_TRUE(Queued().empty());
}

TEST_F(PlateEditors, TheAddAndDeleteAreas)
{
    Mouse(wxEVT_LEFT_DOWN, 11, 293 * 3 + 25);
    EXPECT_EQ(canvas->m_plateCount, 4);
    EXPECT_EQ(Queued(), (std::vector<int>{ID_PLATES_CHANGED, ID_PLATE_ADDED}));

    canvas->Scroll(0, 0);
    Mouse(wxEVT_MOTION, 300, 293 + 100);  // hover plate 1
    Mouse(wxEVT_LEFT_DOWN, 20, 293 + 10);
    EXPECT_EQ(canvas->m_plateCount, 3);
    EXPECT_EQ(canvas->plateU.size(), 3u);
    EXPECT_EQ(Queued(), (std::vector<int>{ID_PLATES_CHANGED, ID_LIGHTS_CHANGED}));

    // In move mode the delete area deletes nothing.
    canvas->m_plateMoveMode = 1;
    Mouse(wxEVT_LEFT_DOWN, 20, 10);
    EXPECT_EQ(canvas->m_plateCount, 3);
}

TEST_F(PlateEditors, LayoutFillsTheFirstPlateQuietlyAndHidesEverything)
{
    canvas->plateU[0] = 0.125;
    canvas->LayoutPlateControls();
    EXPECT_EQ(canvas->m_uText->GetValue(), "0.125000");
    EXPECT_FALSE(canvas->m_uText->IsShown());
    EXPECT_FALSE(canvas->m_applyToMapsBox->IsShown());
    EXPECT_FALSE(canvas->m_gammaSlider->IsShown());
    EXPECT_TRUE(Queued().empty());
}

TEST_F(PlateEditors, PlaceToggleHandsThePlateToTheViewAndPassesTheCommandOn)
{
    canvas->m_selectedPlate = 1;
    wxCommandEvent toggle(wxEVT_BUTTON, ID_SUN_PLACE);
    toggle.SetEventObject(canvas);
    canvas->GetEventHandler()->ProcessEvent(toggle);
    EXPECT_EQ(canvas->m_plateMoveMode, 1);
    EXPECT_EQ(view->m_moveMode, 1);
    EXPECT_EQ(view->m_activePlate, 1);
    EXPECT_EQ(canvas->m_selectedPlate, -1);
    EXPECT_EQ(queued, std::vector<int>{ID_SUN_PLACE});

    view->glPlateU[2] = 0.9;  // the current plate is the last one added
    canvas->GetEventHandler()->ProcessEvent(toggle);
    EXPECT_EQ(canvas->m_plateMoveMode, 0);
    EXPECT_EQ(view->m_moveMode, -1);
    EXPECT_EQ(view->m_activePlate, -1);
    EXPECT_EQ(canvas->plateU[2], 0.9);
}
