#include <gtest/gtest.h>

#include "settings/Settings.h"
#include "lights/MyLightCanvas.h"
#include "plates/MyPlateCanvas.h"
#include "setdoc/MyFrame.h"
#include "document/SetFileTestSupport.h"
#include "support/TestSupport.h"

namespace {

// The main window writes its own set, with the light and plate lists of its child windows and the settings'
// choice of the first light as the sun.
TEST(SetFileMyFrame, WritesTheSetOfTheWindowAndItsLists)
{
    MyFrame* frame = new MyFrame("Tessaro");
    frame->m_lightCanvas = new MyLightCanvas(frame, wxID_ANY, wxPoint(610, 200), wxSize(180, 200), wxBORDER_NONE);
    frame->m_plateCanvas = new MyPlateCanvas(frame, wxID_ANY, wxPoint(120, 350), wxSize(450, 200), wxBORDER_NONE);
    MakeFullSet(*frame, *frame->m_lightCanvas, *frame->m_plateCanvas);
    const int savedLasSun = AppSettings.LasSun;
    AppSettings.LasSun = 1;

    TempFolder folder;
    const wxString path = folder.File("Alpine.vxl");
    const WriteResult result = frame->WriteSetFile(path);
    AppSettings.LasSun = savedLasSun;
    EXPECT_TRUE(result.ok) << result.message;
    EXPECT_EQ(ReadFileBytes(path), ReadFileBytes(SourceTestFile("document/golden/full.vxl")));
    EXPECT_EQ(frame->m_background.projection, 1);

    EXPECT_FALSE(frame->WriteSetFile(folder.File("no/such/folder/Alpine.vxl")).ok);

    frame->ParseColourTriple("SUNcolor = 255,128");
    EXPECT_EQ(frame->m_sunColour.red, 255);
    EXPECT_EQ(frame->m_sunColour.green, 128);
    EXPECT_EQ(frame->m_sunColour.blue, 128);
    frame->Destroy();
}

}  // namespace
