// Headless tests: no display, no GUI initialisation; wx base types only.
#include <gtest/gtest.h>

#include <wx/init.h>

#include "imaging/ImageFile.h"
#include "support/TestSupport.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    SetTestEnvironment();
    wxInitializer wx;
    InstallWxTestHandlers();
    InitImageLibrary();
    return RUN_ALL_TESTS();
}
