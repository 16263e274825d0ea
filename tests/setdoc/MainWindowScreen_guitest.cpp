// The main window as the program starts it, on screen: shortcuts through the real keyboard, what its own paint
// draws, typing into fields, and closing it.
#include <map>

#include <wx/frame.h>
#include <wx/log.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "setdoc/MyFrameShutdown.h"
#include "skin/MainWindowIds.h"
#include "setdoc/MainWindowTestSupport.h"

namespace mainwindow {
namespace {

class MainWindowScreen : public StartedEditor
{
protected:
    // Gives the window the keyboard with the pointer over its own background, then focuses a field.
    void FocusField(wxTextCtrl* field)
    {
        sim.MouseMove(frame->ClientToScreen(wxPoint(450, 150)));
        PumpFor(50);
        sim.MouseClick();
        PumpFor(100);
        field->SetFocus();
        PumpUntil([field] { return wxWindow::FindFocus() == field; }, 2000);
    }

    wxUIActionSimulator sim;
};

TEST_F(MainWindowScreen, EveryShortcutSendsItsCommandOnceAndAltONoMenu)
{
    std::map<int, int> commands;
    int total = 0, menusOpened = 0;
    frame->Bind(wxEVT_MENU, [&](wxCommandEvent& event) {
        ++commands[event.GetId()];
        ++total;
    });
    frame->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
        ++menusOpened;
        event.Skip();
    });
    FocusField(frame->m_nameText);

    struct Shortcut
    {
        int key;
        int modifiers;
        int id;
        const char* name;
    };
    const Shortcut shortcuts[] = {
        {'N', wxMOD_ALT, ID_NEW_FROM_HDR, "Alt-N"},
        {'B', wxMOD_ALT, ID_BROWSE, "Alt-B"},
        {'O', wxMOD_ALT, ID_OPEN_SET, "Alt-O"},
        {'S', wxMOD_ALT, ID_SAVE_SET, "Alt-S"},
        {'S', wxMOD_CONTROL, ID_SAVE_SET_AS, "Ctrl-S"},
        {'X', wxMOD_ALT, wxID_EXIT, "Alt-X"},
        {'C', wxMOD_ALT, ID_CONFIG, "Alt-C"},
        {'A', wxMOD_ALT, ID_EXPORT_AREA_LIGHTS, "Alt-A"},
        {'L', wxMOD_ALT, ID_ADD_LIGHTS, "Alt-L"},
        {WXK_F1, wxMOD_NONE, wxID_ABOUT, "F1"},
        {WXK_F2, wxMOD_NONE, ID_VISIT_UPDATES, "F2"},
        {WXK_F3, wxMOD_NONE, ID_VISIT_FORUM, "F3"},
    };
    for (const Shortcut& s : shortcuts)
    {
        commands.clear();
        total = 0;
        menusOpened = 0;
        sim.Char(s.key, s.modifiers);
        PumpUntil([&] { return total > 0; }, 2000);
        PumpFor(150);
        EXPECT_EQ(commands[s.id], 1) << s.name;
        EXPECT_EQ(total, 1) << s.name;
        EXPECT_EQ(menusOpened, 0) << s.name << " opened a menu";
    }
    // The keys went to the window, not into the field.
    EXPECT_EQ(frame->m_nameText->GetValue(), "");
}

// Only the frame's own surface: the band, its edge, the rule and the captions, clear of the child windows.
TEST_F(MainWindowScreen, PaintDrawsTheBandTheRuleAndTheCaptions)
{
    const wxImage shot = Capture(frame);
    const wxSize size = frame->GetClientSize();
    ASSERT_EQ(size, wxSize(shot.GetWidth(), shot.GetHeight()));
    const wxColour grey = wxMEDIUM_GREY_PEN->GetColour();
    const SkinColours& c = g_skinColours;

    EXPECT_EQ(At(shot, 5, 300), c.CE1bg);
    EXPECT_EQ(At(shot, 77, 300), c.CE1bg);
    EXPECT_EQ(At(shot, 78, 300), grey);
    EXPECT_EQ(At(shot, 79, 300), c.Cbg);
    EXPECT_EQ(At(shot, 78, size.y - 1), grey);
    EXPECT_EQ(At(shot, 99, 300), c.Cbg);
    // The toolkit smooths the line's two end pixels.
    for (int x : {101, 300, size.x - 202})
        EXPECT_EQ(At(shot, x, 300), grey) << x;
    EXPECT_EQ(At(shot, size.x - 199, 300), c.Cbg);
    EXPECT_EQ(At(shot, 300, 299), c.Cbg);
    EXPECT_EQ(At(shot, 300, 301), c.Cbg);
    EXPECT_EQ(At(shot, 700, 560), c.Cbg);

    // Each caption puts some text on the band above its button.
    for (int y : {55, 135, 215, 295, 375})
    {
        int inked = 0;
        for (int yy = y; yy < y + 12; ++yy)
            for (int x = 10; x < 50; ++x)
                inked += At(shot, x, yy) != c.CE1bg;
        EXPECT_GT(inked, 10) << "caption at y " << y;
    }
}

TEST_F(MainWindowScreen, TypedNameSurvivesAnUncoveringRepaintAndPaintingStops)
{
    int paints = 0;
    frame->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
        ++paints;
        event.Skip();
    });
    FocusField(frame->m_nameText);
    sim.Text("Alps");
    PumpUntil([this] { return frame->m_nameText->GetValue() == "Alps"; }, 2000);
    EXPECT_EQ(frame->m_nameText->GetValue(), "Alps");

    // Another window over the name field and the band, then gone.
    auto* cover = new wxFrame(nullptr, wxID_ANY, "cover", frame->ClientToScreen(wxPoint(0, 0)), wxSize(600, 120),
                              wxBORDER_NONE);
    cover->Show();
    PumpUntil([cover] { return cover->IsShownOnScreen(); }, 2000);
    PumpFor(100);
    paints = 0;
    cover->Destroy();
    PumpUntil([&] { return paints > 0; }, 2000);
    PumpFor(100);
    EXPECT_GT(paints, 0);
    EXPECT_EQ(frame->m_nameText->GetValue(), "Alps");
    EXPECT_EQ(frame->m_header.name, "Alps");

    // Left alone, the window stops painting: the name written back by each paint changes nothing on screen.
    // (A blinking caret may ask for a few more.)
    PumpFor(300);
    paints = 0;
    PumpFor(2000);
    EXPECT_LT(paints, 20);
}

TEST_F(MainWindowScreen, DayAndSecondFieldsTakeTwoCharactersOthersMore)
{
    struct Case
    {
        wxTextCtrl* field;
        const char* typed;
        const char* kept;
    };
    const Case cases[] = {
        {frame->m_dayText, "123", "12"},
        {frame->m_secondText, "456", "45"},
        {frame->m_yearText, "123", "123"},  // month, hour and minute hand a third character on instead
        {frame->m_linkText, "some text", "some text"},
    };
    for (const Case& c : cases)
    {
        FocusField(c.field);
        c.field->SelectAll();
        sim.Text(c.typed);
        PumpFor(150);
        EXPECT_EQ(c.field->GetValue(), c.kept) << c.typed;
    }
}

// The program's start as it stands: the window comes up with the skin's colours and closes by its close box.
TEST(MainWindowStart, StartsShowsAndClosesCleanly)
{
    class CountingLog : public wxLog
    {
    public:
        int problems = 0;

    protected:
        void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override
        {
            if (level <= wxLOG_Warning)
                ++problems;
            wxLog::DoLogRecord(level, msg, info);
        }
    };
    auto* log = new CountingLog;
    wxLog* previous = wxLog::SetActiveTarget(log);

    BuiltSkin skin;
    const size_t windowsBefore = wxTopLevelWindows.GetCount();
    MyFrame* frame = StartEditor();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(PumpUntil([frame] { return frame->IsShownOnScreen(); }, 5000));
    EXPECT_EQ(frame->GetTitle(), "Tessaro");
    EXPECT_EQ(frame->GetSize(), wxSize(800, 600));
    EXPECT_EQ(frame->GetBackgroundStyle(), wxBG_STYLE_PAINT);
    EXPECT_EQ(frame->GetBackgroundColour(), g_skinColours.Cbg);
    EXPECT_EQ(frame->m_iconThumb.GetSize(), wxSize(50, 50));
    EXPECT_EQ(frame->m_previewBitmap.GetSize(), wxSize(500, 250));
    EXPECT_EQ(frame->m_background.gamma, 2.2);
    EXPECT_EQ(frame->m_environment.gamma, 1.0);
    EXPECT_EQ(frame->m_reflection.projection, 1);
    PumpFor(300);

    // The close box: answered Yes, the close event ends the window.
    const QuitQuestion previousQuestion = g_askReallyQuit;
    g_askReallyQuit = [](wxWindow*) { return int(wxID_YES); };
    bool destroyed = false;
    frame->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == frame)
            destroyed = true;
        event.Skip();
    });
    EXPECT_TRUE(frame->Close());
    PumpUntil([&] { return destroyed && wxTopLevelWindows.GetCount() == windowsBefore; }, 3000);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(wxTopLevelWindows.GetCount(), windowsBefore);
    g_askReallyQuit = previousQuestion;

    wxLog::SetActiveTarget(previous);
    EXPECT_EQ(log->problems, 0);
    delete log;
}

}  // namespace
}  // namespace mainwindow
