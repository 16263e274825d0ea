// GUI tests: wx is started for real (under Xvfb in CTest), events are pumped by the tests themselves.
#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <wx/app.h>
#include <wx/init.h>

#include "app/MyApp.h"
#include "imaging/ImageFile.h"
#include "support/TestSupport.h"

namespace {

// The program's own application object without its start: what an exception out of an event handler meets in a
// test is what it meets in the editor.
class TestApp : public MyApp
{
public:
    bool OnInit() override { return true; }
};

bool OnlyListing(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            return true;
    return false;
}

// Where each thread of this process waits, as the system says, then each one's stack as the debugger reads it
// where one is installed.
void TellWhereThreadsWait()
{
    std::fprintf(stderr, "The test process did not end after its tests; its threads wait in:\n");
    std::error_code ignored;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ignored))
    {
        std::string name, channel;
        std::getline(std::ifstream(task.path() / "comm"), name);
        std::getline(std::ifstream(task.path() / "wchan"), channel);
        std::fprintf(stderr, "  thread %s (%s): %s\n", task.path().filename().c_str(), name.c_str(),
                     channel.c_str());
    }
    std::fflush(stderr);
    ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY);
    const std::string pid = std::to_string(::getpid());
    if (::fork() == 0)
    {
        ::dup2(STDERR_FILENO, STDOUT_FILENO);
        ::execlp("gdb", "gdb", "-p", pid.c_str(), "-batch", "-nx", "-ex", "thread apply all bt 40",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::this_thread::sleep_for(std::chrono::seconds(60));
}

// Once the tests have run, the process must end: the toolkit's clean-up, the program's destructors and the
// libraries' exit handlers are the editor's own way out, so a wait there that never ends is a fault to find, not a
// test to time out. After two minutes the process says where it waits and aborts.
void EndOrTellWhy()
{
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::minutes(2));
        TellWhereThreadsWait();
        std::abort();
    }).detach();
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    SetTestEnvironment();
    if (OnlyListing(argc, argv))
        return RUN_ALL_TESTS();  // test discovery needs no display

    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
    {
        fprintf(stderr, "cannot start the GUI (is there a display?)\n");
        return 1;
    }
    InstallWxTestHandlers();
    InitImageLibrary();
    const int result = RUN_ALL_TESTS();
    EndOrTellWhy();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
