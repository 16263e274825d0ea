#include <gtest/gtest.h>

#include <cstdlib>

#include "app/ConfigDialogAnswer.h"
#include "app/MyFrameSettingsCommands.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"
#include "setdoc/MyFrame.h"
#include "support/TestSupport.h"

namespace {

// Points the program folder at a temporary one and restores the settings afterwards.
class SettingsLoadConfig : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_saved = CurrentSettingsValues();
        ::setenv("TESSARO_PROGRAM_DIR", m_folder.Path().utf8_str(), 1);
        SetSettingsDefaults();
        CollectionFolders = {"from the first-run dialog"};
        CurrentCollectionFolder.clear();
        m_frame = new MyFrame("Tessaro");
        m_frame->m_sunMulti = 1.4f;
    }
    void TearDown() override
    {
        m_frame->Destroy();
        ::unsetenv("TESSARO_PROGRAM_DIR");
        StoreSettingsValues(m_saved);
    }

    TempFolder m_folder;
    SettingsValues m_saved;
    MyFrame* m_frame = nullptr;
};

TEST_F(SettingsLoadConfig, ReadsTheFileOfTheProgramFolder)
{
    WriteFileBytes(m_folder.File("tS.ini"), "VexaDir = /sets/one\r\nVexaDir = /sets/two\r\nSunMax = 2.5\r\n"
                                            "Cbg = 0,0,80\r\nEVBlur = 12.5\r\n");
    EXPECT_TRUE(LoadConfig(*m_frame));
    EXPECT_EQ(m_frame->m_programFolder, m_folder.Path());
    EXPECT_EQ(CollectionFolders, (std::vector<wxString>{"/sets/one", "/sets/two"}));
    EXPECT_EQ(CurrentCollectionFolder, "/sets/one");
    EXPECT_EQ(m_frame->m_sunMulti, 2.5f);
    EXPECT_EQ(AppSettings.kinds[IMAGE_KIND_ICON].SunMax, 2.5);
    EXPECT_EQ(AppSettings.kinds[IMAGE_KIND_ENVIRONMENT].Blur, 12.5);
    EXPECT_EQ(g_skinColours.Cbg.Blue(), 80);
}

TEST_F(SettingsLoadConfig, WithoutSunMaxTheWindowKeepsItsValue)
{
    WriteFileBytes(m_folder.File("tS.ini"), "LasSun = 0\r\n");
    EXPECT_TRUE(LoadConfig(*m_frame));
    EXPECT_EQ(m_frame->m_sunMulti, 1.4f);
    EXPECT_EQ(AppSettings.LasSun, 0);
    EXPECT_TRUE(CollectionFolders.empty()) << "a file without VexaDir lines leaves no collection";
}

// Until the user accepts a first settings dialog, the program runs on the defaults.
TEST_F(SettingsLoadConfig, WithoutAFileTheDefaultsStay)
{
    SetSkinColourDefaults(g_skinColours);  // the first-run dialog shows them
    ConfigDialogAnswer close(ID_CONFIG_CLOSE);
    EXPECT_TRUE(LoadConfig(*m_frame));
    EXPECT_EQ(m_frame->m_programFolder, m_folder.Path());
    EXPECT_EQ(CollectionFolders, std::vector<wxString>{"from the first-run dialog"});
    EXPECT_EQ(AppSettings.Igamma, 2.2);
    EXPECT_EQ(m_frame->m_sunMulti, 1.4f);
}

// A file far too large for settings is told in the window and left as it is, and no first-run dialog offers to
// write over it: the editor runs on the defaults.
TEST_F(SettingsLoadConfig, AnOversizedFileIsToldAndLeftAsItIs)
{
    const std::string bytes = "VexaDir = /sets/huge\r\nSunMax = 9\r\n" +
                              std::string(static_cast<size_t>(kMaxSettingsFileBytes), ' ');
    WriteFileBytes(m_folder.File("tS.ini"), bytes);
    std::vector<wxString> told;
    m_frame->m_tellUser = [&told](const wxString& message) { told.push_back(message); };
    ConfigDialogAnswer close(ID_CONFIG_CLOSE);
    EXPECT_TRUE(LoadConfig(*m_frame));
    EXPECT_EQ(close.m_shown, 0);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].Contains("tS.ini")) << told[0];
    EXPECT_EQ(CollectionFolders, std::vector<wxString>{"from the first-run dialog"});
    EXPECT_EQ(m_frame->m_sunMulti, 1.4f);
    EXPECT_EQ(ReadFileBytes(m_folder.File("tS.ini")), bytes);
}

}  // namespace
