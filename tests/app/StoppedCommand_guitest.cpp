#include <gtest/gtest.h>

#include <new>
#include <system_error>

#include <wx/button.h>
#include <wx/frame.h>

#include "app/MyApp.h"
#include "support/GuiTestSupport.h"

namespace {

// A pixel loop whose threads the system refuses throws out of its command's handler; the editor tells why and goes on.
TEST(StoppedCommand, AnExceptionOutOfAHandlerIsToldAndTheEditorGoesOn)
{
    MessageBoxCatcher boxes;
    bool goesOn = false;
    try
    {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "thread");
    }
    catch (...)
    {
        goesOn = TellStoppedCommand();
    }
    EXPECT_TRUE(goesOn);
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_TRUE(boxes.messages[0].StartsWith("The last command stopped before it finished: thread: "))
        << boxes.messages[0];
    EXPECT_NE(boxes.messages[0].Find(std::make_error_code(std::errc::resource_unavailable_try_again).message()),
              wxNOT_FOUND)
        << boxes.messages[0];
}

// The same through the application's own handler, from a button's handler as a click reaches it: the exception
// ends that command only; the box tells why, and the next click is handled as usual.
TEST(StoppedCommand, TheApplicationTellsAnExceptionOutOfAClickAndHandlesTheNextOne)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Tessaro");
    auto* button = new wxButton(frame, wxID_ANY, "Go");
    frame->Show();
    int clicks = 0;
    button->Bind(wxEVT_BUTTON, [&clicks](wxCommandEvent&) {
        if (++clicks == 1)
            throw std::bad_alloc();
    });
    MessageBoxCatcher boxes;
    for (int click = 1; click <= 2; ++click)
    {
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        EXPECT_NO_THROW(button->HandleWindowEvent(event)) << "click " << click;
    }
    EXPECT_EQ(clicks, 2);
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0], "The last command stopped before it finished: there is not enough memory for it.");
    EXPECT_EQ(boxes.styles[0] & wxICON_MASK, wxICON_ERROR);
    frame->Destroy();
}

}  // namespace
