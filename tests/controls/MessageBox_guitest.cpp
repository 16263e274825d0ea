// The program's message box as the user sees it: inside the screen whatever it says, every character of a name
// there to read, and answered through the same hooks as the toolkit's box.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include <wx/display.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>
#include <wx/uiaction.h>

#include "controls/MessageBox.h"
#include "support/GuiTestSupport.h"

namespace {

// Lets every program box show, hands it to `look` once it is on screen, then answers it with `answer`.
AnswerModal<MyMessageDialog> LookAtShownBox(std::function<void(MyMessageDialog&)> look, int answer = wxID_OK)
{
    return AnswerModal<MyMessageDialog>([look = std::move(look), answer](MyMessageDialog& box) {
        PumpUntil([&box] { return box.IsShownOnScreen(); }, 500);
        look(box);
        box.EndModal(answer);
    });
}

// What the box shows of its message, with the breaks it added taken out again.
wxString ShownText(MyMessageDialog& box, bool& scrolls)
{
    if (auto* field = dynamic_cast<wxTextCtrl*>(box.TextWindow()))
    {
        scrolls = true;
        return field->GetValue();
    }
    scrolls = false;
    auto* label = dynamic_cast<wxStaticText*>(box.TextWindow());
    return label ? label->GetLabelText() : wxString();
}

wxString Unbroken(wxString text)
{
    text.Replace("\n", "");
    return text;
}

TEST(MessageBoxShown, StaysOnTheScreenWithEveryCharacterOfALongName)
{
    const wxString hugeName = wxString('n', 10240) + ".hdr";  // 10 kB, no blank, no separator
    const wxString longName = "maps/" + wxString('m', 300) + "_Bg.hdr";
    struct Case
    {
        const char* what;
        wxString message;
        bool scrolls;
        int rows;  // at least
    };
    const Case cases[] = {
        {"a sentence", "The preview picture was not made: the set has no background picture.", false, 1},
        {"a name wider than the screen", "The picture \"" + longName + "\" was not copied:\nno such file.", false, 5},
        {"a name of 10 kB", "The picture \"" + hugeName + "\" was not copied:\nno such file.", true, 40},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        wxRect box;
        wxRect screen;
        wxString shown;
        bool scrolls = false;
        auto look = LookAtShownBox([&](MyMessageDialog& dialog) {
            box = dialog.GetScreenRect();
            screen = wxDisplay(static_cast<unsigned>(std::max(0, wxDisplay::GetFromWindow(&dialog)))).GetClientArea();
            shown = ShownText(dialog, scrolls);
        });
        EXPECT_EQ(ShowMessageBox(nullptr, c.message), wxOK);
        ASSERT_EQ(look.m_shown, 1);
        EXPECT_TRUE(screen.Contains(box)) << "box " << box.x << "," << box.y << " " << box.width << "x" << box.height;
        EXPECT_LE(box.width, screen.width);
        EXPECT_EQ(scrolls, c.scrolls);
        EXPECT_EQ(Unbroken(shown), Unbroken(c.message));
        EXPECT_GE(static_cast<int>(shown.Freq('\n')) + 1, c.rows);
    }
}

// On a screen narrower than the box's usual rows the rows are narrowed to it, so the box and its buttons stay on
// the screen, and every word is still there. Run by CTest on a 480-pixel screen (MessageBoxShown.OnANarrowScreen);
// on a wide screen there is nothing to narrow.
TEST(MessageBoxShown, ANarrowScreenBoundsItsWidth)
{
    const wxRect screen = wxDisplay(0u).GetClientArea();
    auto probe = std::make_unique<wxFrame>(nullptr, wxID_ANY, "probe");
    const int usualRow = probe->GetCharWidth() * kMessageRowChars;
    probe.reset();
    if (screen.width > usualRow)
        GTEST_SKIP() << "the screen (" << screen.width << " pixels) holds the box's usual rows of " << usualRow;
    wxString words;
    for (int i = 0; i < 40; ++i)
        words << "word" << i << " ";
    const wxString messages[] = {"The set was not written: " + words + "end.",
                                 "Could not load \"/sets/" + wxString('n', 200) + ".hdr\": permission denied."};
    for (const wxString& message : messages)
    {
        wxRect box;
        wxRect text;
        int widestRow = 0;
        wxString shown;
        bool scrolls = false;
        auto look = LookAtShownBox([&](MyMessageDialog& dialog) {
            box = dialog.GetScreenRect();
            text = dialog.TextWindow()->GetScreenRect();
            shown = ShownText(dialog, scrolls);
            wxStringTokenizer rows(shown, "\n");
            while (rows.HasMoreTokens())
                widestRow = std::max(widestRow, dialog.TextWindow()->GetTextExtent(rows.GetNextToken()).x);
        });
        EXPECT_EQ(ShowMessageBox(nullptr, message), wxOK);
        ASSERT_EQ(look.m_shown, 1);
        EXPECT_LE(box.width, screen.width);
        EXPECT_TRUE(screen.Contains(box)) << "box " << box.x << "," << box.y << " " << box.width << "x" << box.height
                                          << " on a screen " << screen.width << " wide";
        // The toolkit keeps a box inside the screen by itself and squeezes the text into it, cutting off the ends
        // of its rows: every row must fit the text's width.
        EXPECT_FALSE(scrolls);
        EXPECT_TRUE(box.Contains(text));
        EXPECT_LE(widestRow, text.width) << "rows cut off";
        EXPECT_EQ(Unbroken(shown), Unbroken(message));
    }
}

TEST(MessageBoxShown, AnswersAsTheToolkitsBoxDoes)
{
    struct Case
    {
        long style;
        int answer;  // the button pressed
        int result;  // what ShowMessageBox gives
    };
    const Case cases[] = {
        {wxOK | wxICON_ERROR, wxID_OK, wxOK},
        {wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, wxID_YES, wxYES},
        {wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, wxID_NO, wxNO},
        {wxYES_NO | wxCANCEL, wxID_CANCEL, wxCANCEL},
    };
    for (const Case& c : cases)
    {
        auto look = LookAtShownBox([](MyMessageDialog&) {}, c.answer);
        EXPECT_EQ(ShowMessageBox(nullptr, "Replace it?", "Tessaro", c.style), c.result) << c.answer;
    }
    // The hooks the tests answer the toolkit's boxes with take this one too.
    MessageBoxCatcher catcher;
    EXPECT_EQ(ShowMessageBox(nullptr, "Said once."), wxOK);
    EXPECT_EQ(catcher.messages, std::vector<wxString>{"Said once."});
}

// A box that comes unasked while the user types into a field (the opener's failure, seconds after its command):
// the keys typed before it showed stay with the field, and none typed while the typing goes on answers it (a blank
// or a Return would press its OK before its message was read); Return after a pause does.
TEST(MessageBoxShown, AnUnaskedBoxTakesNoKeyUntilTheTypingRests)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Tessaro", wxDefaultPosition, wxSize(400, 200));
    auto* field = new wxTextCtrl(frame, wxID_ANY);
    frame->Show();
    ASSERT_TRUE(PumpUntil([frame] { return frame->IsShownOnScreen(); }));
    field->SetFocus();
    wxUIActionSimulator sim;
    // With no window manager the keyboard goes where the pointer is.
    sim.MouseMove(field->GetScreenRect().GetPosition() + wxPoint(10, 5));
    PumpFor(300);

    bool done = false;
    bool upWhileTyping = false;
    bool answeredByReturn = false;
    AnswerModal<MyMessageDialog> typist([&](MyMessageDialog& box) {
        PumpUntil([&box] { return box.IsShownOnScreen(); }, 2000);
        wxUIActionSimulator keys;
        for (int key : {int('d'), int('s'), int(' '), int('d'), int(WXK_RETURN), int(' '), int('x')})
        {
            keys.Char(key);
            PumpFor(80);
        }
        PumpFor(100);
        upWhileTyping = box.IsModal();
        PumpFor(kUnaskedBoxQuietMs + 200);
        if (box.IsModal())
        {
            keys.Char(WXK_RETURN);
            answeredByReturn = PumpUntil([&box] { return !box.IsModal(); }, 2000);
        }
        if (box.IsModal())
            box.EndModal(wxID_OK);
        done = true;
    });
    // Typed before the box shows, a blank among them.
    sim.Text("a b");
    ShowMessageBoxLater(frame, "The page could not be opened.");
    ASSERT_TRUE(PumpUntil([&done] { return done; }, 10000));
    EXPECT_EQ(typist.m_shown, 1);
    EXPECT_TRUE(upWhileTyping) << "a key typed while the box showed answered it";
    EXPECT_TRUE(answeredByReturn) << "Return after a pause did not answer it";
    EXPECT_EQ(field->GetValue(), "a b");
    frame->Destroy();
    PumpFor(50);
}

}  // namespace
