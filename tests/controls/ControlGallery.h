// The test gallery: one frame holding every drawn control with its own id, a linked field for each slider and
// a recording handler on the parent, plus the helpers that drive it with the real pointer under Xvfb.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "skin/Skin.h"
#include "controls/ApplyButton.h"
#include "controls/ApplySwitchButton.h"
#include "controls/MyCheckbox.h"
#include "controls/MyIcns.h"
#include "controls/MyPopup.h"
#include "controls/MyPopupDialog.h"
#include "controls/MySlider.h"
#include "controls/WaitButton.h"
#include "platform/Paths.h"
#include "support/GuiTestSupport.h"

namespace gallery {

enum Id
{
    ID_BUTTON0 = 6001,
    ID_BUTTON1,
    ID_BUTTON3,
    ID_SWITCH,
    ID_ICNS,
    ID_WAIT,
    ID_CHECK0,
    ID_CHECK1,
    ID_CHECK2,
    ID_SLIDER0,
    ID_SLIDER1,
    ID_FIELD0,
    ID_FIELD1,
    ID_POPUP8,
    ID_POPUP7,
};

// One command event that reached the parent, with what its handler saw.
struct Record
{
    wxEventType type;
    int id;
};

using ::PumpFor;
using ::PumpUntil;

inline wxPoint ScreenCentre(wxWindow* window)
{
    const wxRect rect = window->GetScreenRect();
    return rect.GetPosition() + wxSize(rect.width / 2, rect.height / 2);
}

// The real pointer, through the X server. Each step is followed by pumping so that the toolkit has seen it.
class Pointer
{
public:
    void MoveTo(const wxPoint& screen)
    {
        m_sim.MouseMove(screen);
        PumpFor(60);
    }
    void Press(int button = wxMOUSE_BTN_LEFT)
    {
        // Two presses close together in time and place make a double click, which is no press to a
        // drop-down; tests that press again mean a new press.
        const wxLongLong sinceLast = wxGetLocalTimeMillis() - m_lastPress;
        if (sinceLast < kDoubleClickMs)
            PumpFor(static_cast<int>(kDoubleClickMs - sinceLast.ToLong()));
        m_sim.MouseDown(button);
        m_lastPress = wxGetLocalTimeMillis();
        PumpFor(60);
    }
    void Release(int button = wxMOUSE_BTN_LEFT)
    {
        m_sim.MouseUp(button);
        PumpFor(60);
    }
    void Click(int button = wxMOUSE_BTN_LEFT)
    {
        Press(button);
        Release(button);
    }
    void HoldAlt(bool down)
    {
        if (down)
            m_sim.KeyDown(WXK_ALT);
        else
            m_sim.KeyUp(WXK_ALT);
        PumpFor(60);
    }

private:
    static constexpr int kDoubleClickMs = 600;
    wxUIActionSimulator m_sim;
    wxLongLong m_lastPress = 0;
};

// The skin the build made, beside the program.
inline wxString BuiltSkinFolder()
{
    return JoinPath(JoinPath(TESSARO_BUILD_DIR, "img"), "");
}

class GalleryFrame : public wxFrame
{
public:
    GalleryFrame() : wxFrame(nullptr, wxID_ANY, "Drawn controls", wxPoint(0, 0), wxSize(620, 330))
    {
        const SkinBitmaps& skin = g_skinBitmaps;
        panel = new wxPanel(this, wxID_ANY);
        panel->SetBackgroundColour(g_skinColours.Cbg);

        button0 = new ApplyButton(panel, ID_BUTTON0, skin.butok, skin.butok_mo, 0, wxPoint(10, 10));
        button1 = new ApplyButton(panel, ID_BUTTON1, skin.butcancel, skin.butcancel_mo, 1, wxPoint(110, 10));
        button3 = new ApplyButton(panel, ID_BUTTON3, skin.bgbg, skin.bgbg_mo, 3, wxPoint(210, 10));
        button3->m_overlayIcon = 1;
        switchButton = new ApplySwitchButton(panel, ID_SWITCH, skin.no1, skin.no1_mo, 0, wxPoint(310, 10));
        icns = new MyIcns(panel, ID_ICNS, skin.bnew, "New set", wxPoint(410, 10));

        wait = new WaitButton(panel, ID_WAIT, wxNullBitmap, wxPoint(120, 96), wxSize(200, 8));
        wait->SetBackgroundColour(wxColour(74, 103, 121));

        for (int style = 0; style < 3; ++style)
        {
            checks[style] = new MyCheckbox(panel, ID_CHECK0 + style, skin.cboxoff,
                                           wxString::Format("Check style %d", style),
                                           wxPoint(10 + 150 * style, 120));
            checks[style]->m_style = style;
            checks[style]->SetBackgroundColour(g_skinColours.Cinputbg);
        }
        checks[0]->m_state = 1;
        checks[1]->m_state = 2;

        for (int style = 0; style < 2; ++style)
        {
            sliders[style] = new MySlider(panel, ID_SLIDER0 + style, wxNullBitmap, wxPoint(10, 150 + 30 * style),
                                          wxSize(250, 15));
            fields[style] = new wxTextCtrl(panel, ID_FIELD0 + style, "", wxPoint(270, 146 + 30 * style),
                                           wxSize(120, -1));
            MySlider* slider = sliders[style];
            slider->SetBackgroundColour(g_skinColours.Cinputbg);
            slider->m_linkedText = fields[style];
            slider->m_style = style;
            slider->m_barRed = 60;
            slider->m_barGreen = 110;
            slider->m_barBlue = 60;
            slider->m_value = 0.25 + 0.5 * style;
        }

        static const wxString formats[] = {"JPEG", "PNG", "TARGA", "TIFF", "none of these"};
        popup8 = new MyPopup(panel, ID_POPUP8, wxNullBitmap, 8, 5, formats, wxPoint(10, 220), wxSize(150, 15));
        static const wxString sizes[] = {"full", "8192x4096", "4096x2048", "2048x1024", "1024x512", "512x256",
                                         "256x128", "128x64", "64x32", "32x16", "16x8", "8x4"};
        popup7 = new MyPopup(panel, ID_POPUP7, wxNullBitmap, 7, 12, sizes, wxPoint(200, 220), wxSize(150, 15));

        panel->Bind(wxEVT_BUTTON, &GalleryFrame::OnCommand, this);
        panel->Bind(wxEVT_COMBOBOX, &GalleryFrame::OnCommand, this);
        panel->Bind(wxEVT_TEXT, &GalleryFrame::OnCommand, this);
    }

    // Every control that clicks, with the window a click may land on (a caption counts as its control).
    struct Target
    {
        const char* what;
        wxWindow* window;
        int id;
    };
    std::vector<Target> ClickTargets() const
    {
        return {
            {"button mode 0", button0, ID_BUTTON0},
            {"button mode 1", button1, ID_BUTTON1},
            {"button mode 3", button3, ID_BUTTON3},
            {"switch", switchButton, ID_SWITCH},
            {"icon button", icns, ID_ICNS},
            {"icon button caption", icns->m_caption, ID_ICNS},
            {"progress bar", wait, ID_WAIT},
            {"check box style 0", checks[0], ID_CHECK0},
            {"check box style 1", checks[1], ID_CHECK1},
            {"check box style 2", checks[2], ID_CHECK2},
            {"check box caption", checks[1]->m_caption, ID_CHECK1},
            {"slider style 0", sliders[0], ID_SLIDER0},
            {"slider style 1", sliders[1], ID_SLIDER1},
        };
    }

    int Count(wxEventType type, int id) const
    {
        int n = 0;
        for (const Record& r : records)
            if (r.type == type && r.id == id)
                ++n;
        return n;
    }
    int Count(wxEventType type) const
    {
        int n = 0;
        for (const Record& r : records)
            if (r.type == type)
                ++n;
        return n;
    }

    wxPanel* panel;
    ApplyButton* button0;
    ApplyButton* button1;
    ApplyButton* button3;
    ApplySwitchButton* switchButton;
    MyIcns* icns;
    WaitButton* wait;
    MyCheckbox* checks[3];
    MySlider* sliders[2];
    wxTextCtrl* fields[2];
    MyPopup* popup8;
    MyPopup* popup7;

    std::vector<Record> records;
    // Runs inside the parent's handler, before the event is recorded.
    std::function<void(wxCommandEvent&)> onCommand;

private:
    void OnCommand(wxCommandEvent& event)
    {
        if (onCommand)
            onCommand(event);
        records.push_back({event.GetEventType(), event.GetId()});
    }
};

// A shown gallery on the real display, with the built skin; destroyed at the end of the test.
class GalleryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetSkinColourDefaults(g_skinColours);
        LoadSkinBitmaps(g_skinBitmaps, BuiltSkinFolder());
        frame = new GalleryFrame;
        frame->Show();
        frame->Raise();
        PumpFor(300);
        frame->records.clear();
    }
    void TearDown() override
    {
        frame->Destroy();
        PumpFor(50);
        g_skinBitmaps = SkinBitmaps();
    }

    GalleryFrame* frame = nullptr;
    Pointer pointer;
};

}  // namespace gallery
