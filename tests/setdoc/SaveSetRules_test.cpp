#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "platform/Paths.h"
#include "setdoc/MyFrameSave.h"
#include "support/TestSupport.h"

namespace {

TEST(SaveSetRules, ABareNameGetsTheSetExtension)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/sets/Alps", "/sets/Alps.vxl"},
        {"/sets/Alps.vxl", "/sets/Alps.vxl"},
        {"/sets/Alps.VXL", "/sets/Alps.VXL"},
        {"/sets/Alps.txt", "/sets/Alps.txt"},  // the user's own choice of extension stays
        {"/my.sets/Alps", "/my.sets/Alps.vxl"},
        {"/sets/.alps", "/sets/.alps.vxl"},
        {"/sets/Alps.", "/sets/Alps.vxl"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(WithSetExtension(path), expected) << path;
}

// What a description saved elsewhere would no longer show: the pictures that lie beside the set now and not in
// the new folder. A name that leads out of a folder, or that names no file here, loses nothing.
TEST(SaveSetRules, PicturesLeftBehindAreThoseBesideTheSetAndNotInTheNewFolder)
{
    TempFolder root;
    const wxString set = root.File("set");
    const wxString away = root.File("away");
    MakeFolders(JoinPath(set, "maps"));
    MakeFolders(away);
    for (const char* name : {"icon.jpg", "maps/bg.hdr", "both.jpg"})
        WriteFileBytes(JoinPath(set, name), "picture");
    WriteFileBytes(JoinPath(away, "both.jpg"), "picture");
    WriteFileBytes(root.File("outside.jpg"), "picture");
    const std::vector<wxString> named = {"icon.jpg", "maps/bg.hdr", "both.jpg", "missing.jpg", "../outside.jpg"};

    EXPECT_EQ(PicturesLeftBehind(named, set, away), (std::vector<wxString>{"icon.jpg", "maps/bg.hdr"}));
    EXPECT_TRUE(PicturesLeftBehind(named, set, set).empty());
    EXPECT_TRUE(PicturesLeftBehind({}, set, away).empty());
    EXPECT_TRUE(PicturesLeftBehind(named, wxString(), away).empty()) << "a set without a folder has no pictures";
}

// The read-only question names the file whole and says what the write leaves read-only: a file replaced in place
// keeps its mode; a link leading out of the set's folder is replaced by a file of its own, and where it led stays.
TEST(SaveSetRules, TheReadOnlyQuestionSaysWhatStaysReadOnly)
{
    TempFolder root;
    const wxString set = root.File("set");
    MakeFolders(set);
    const wxString plain = JoinPath(set, "s.vxl");
    WriteFileBytes(plain, "[Header]");
    ASSERT_EQ(::chmod(plain.utf8_str(), 0444), 0);
    const wxString inner = JoinPath(set, "inner.vxl");
    ASSERT_EQ(::symlink("s.vxl", inner.utf8_str()), 0);
    const wxString outside = root.File("outside.vxl");
    WriteFileBytes(outside, "[Header]");
    ASSERT_EQ(::chmod(outside.utf8_str(), 0444), 0);
    const wxString out = JoinPath(set, "out.vxl");
    ASSERT_EQ(::symlink(outside.utf8_str(), out.utf8_str()), 0);
    const wxString others = JoinPath(set, "others.vxl");
    WriteFileBytes(others, "[Header]");
    ASSERT_EQ(::chmod(others.utf8_str(), 0644), 0);  // writable by its owner: the new file's owner is the user

    const std::pair<wxString, wxString> cases[] = {
        {plain, "\"" + plain + "\" is read-only.\nReplace it with the set shown here? It stays read-only."},
        {inner, "\"" + inner + "\" leads to the read-only file \"" + plain +
                    "\".\nReplace it with the set shown here? It stays read-only."},
        {out, "\"" + out + "\" is a link to the read-only file \"" + ComparablePath(outside) +
                  "\", outside the set's folder.\nReplace the link with a file of its own holding the set shown here? \"" +
                  ComparablePath(outside) + "\" stays as it is; the new file is not read-only."},
        {others, "\"" + others +
                     "\" is read-only.\nReplace it with the set shown here? The new file will be yours, and not "
                     "read-only."},
    };
    for (const auto& [path, message] : cases)
        EXPECT_EQ(ReadOnlyReplaceMessage(path), message) << path;
}

}  // namespace
