#include <gtest/gtest.h>

#include <system_error>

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

}  // namespace
