// GUI tests: wx is started for real (under Xvfb in CTest), events are pumped by the tests themselves.
#include <gtest/gtest.h>

#include <cstring>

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
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
