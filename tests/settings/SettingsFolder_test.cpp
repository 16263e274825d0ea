// Where the settings file lives: beside the program when it may write there, else in the user's config folder.
#include <gtest/gtest.h>

#include <cstdlib>

#include <wx/filename.h>

#include "settings/SettingsFile.h"
#include "settings/SettingsFolder.h"
#include "support/TestSupport.h"

namespace {

// Each case runs PickSettingsFolder for a program in /opt/tessaro. A writable program folder wins
// over any environment. Otherwise an absolute config base gets tessaro appended, then home's
// .config/tessaro is used, and with neither the program folder is kept.
TEST(SettingsFolder, FallsBackToTheUsersConfigFolder)
{
    struct Case
    {
        bool writable;
        const char* xdg;
        const char* home;
        const char* folder;
    };
    const Case cases[] = {
        {true, "/xdg", "/home/me", "/opt/tessaro"},
        {false, "/xdg", "/home/me", "/xdg/tessaro"},
        {false, "", "/home/me", "/home/me/.config/tessaro"},
        {false, "relative", "/home/me", "/home/me/.config/tessaro"},  // not absolute: ignored
        {false, "", "", "/opt/tessaro"},
    };
    // The streamed values name the failing case, since the loop runs under no trace.
    for (const Case& c : cases)
        EXPECT_EQ(PickSettingsFolder("/opt/tessaro", c.writable, c.xdg, c.home), c.folder)
            << c.writable << " '" << c.xdg << "' '" << c.home << "'";
}

TEST(SettingsFolder, TheChoiceMovesTheSettingsFileAndMakesItsFolder)
{
    // Both folders are temporary. XDG_CONFIG_HOME points at one of them for this test, and its
    // earlier value or its absence is kept in before and saved so it can be put back at the end.
    TempFolder program, config;
    const char* before = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = before ? before : "";
    ::setenv("XDG_CONFIG_HOME", config.Path().utf8_str(), 1);

    EXPECT_EQ(SettingsFilePath(program.Path()), program.File("tS.ini"));
    // The lambda answers no to writability, so the choice goes to the config folder, which
    // ChooseSettingsFolder creates (checked at 46).
    const wxString chosen = ChooseSettingsFolder(program.Path(), [](const wxString&) { return false; });
    EXPECT_EQ(chosen, config.File("tessaro"));
    EXPECT_TRUE(wxFileName::DirExists(chosen));
    // The remembered choice applies to this program folder only: another program folder still gets
    // its file beside it.
    EXPECT_EQ(SettingsFilePath(program.Path()), config.File("tessaro/tS.ini"));
    EXPECT_EQ(SettingsFilePath("/another/program"), "/another/program/tS.ini");

    // Forgetting the choice puts the file back beside the program, and with a writable folder the
    // program folder itself is chosen.
    ForgetSettingsFolderChoice();
    EXPECT_EQ(SettingsFilePath(program.Path()), program.File("tS.ini"));
    EXPECT_EQ(ChooseSettingsFolder(program.Path(), [](const wxString&) { return true; }), program.Path());
    // The choice is forgotten again and the variable restored so later tests start from the same
    // state. Every check above is an EXPECT, so a failed one still reaches this point.
    ForgetSettingsFolderChoice();
    if (before)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

// The same order under the data base: an absolute base, then home's .local/share, each with
// tessaro/Collection appended, and with neither an empty path.
TEST(SettingsFolder, TheOfferedCollectionLiesInTheUsersDataFolder)
{
    struct Case
    {
        const char* xdg;
        const char* home;
        const char* folder;
    };
    const Case cases[] = {
        {"/data", "/home/me", "/data/tessaro/Collection"},
        {"", "/home/me", "/home/me/.local/share/tessaro/Collection"},
        {"relative", "/home/me", "/home/me/.local/share/tessaro/Collection"},  // not absolute: ignored
        {"", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PickDefaultCollectionFolder(c.xdg, c.home), c.folder) << "'" << c.xdg << "' '" << c.home << "'";
}

TEST(SettingsFolder, MakingAFolderSaysWhyItFailed)
{
    // MakeFolderWithParents returns an empty text on success and a reason otherwise. The path has
    // spaces and a non-ASCII letter and needs two missing parents made.
    TempFolder temp;
    const wxString deep = temp.File("a b/c ü/Collection");
    EXPECT_EQ(MakeFolderWithParents(deep), "");
    EXPECT_TRUE(wxFileName::DirExists(deep));
    EXPECT_EQ(MakeFolderWithParents(deep), "") << "an existing folder is no failure";

    WriteFileBytes(temp.File("file"), "x");
    EXPECT_EQ(MakeFolderWithParents(temp.File("file")), "a file of that name is in the way");
    // No folder can be made below a file, and only that some reason comes back is checked.
    EXPECT_FALSE(MakeFolderWithParents(temp.File("file/below")).empty());
}

}  // namespace
