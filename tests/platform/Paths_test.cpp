#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/Paths.h"
#include "support/TestSupport.h"

namespace {

// The rule is on the name alone: what lies on disk (a link, a missing folder) changes nothing.
TEST(NameInsideFolder, ResolvesDotsByNameAndRefusesWhatClimbsOut)
{
    const struct
    {
        const char* name;
        const char* inside;  // "" for refused
    } cases[] = {
        {"bg.jpg", "bg.jpg"},
        {"maps/ref.hdr", "maps/ref.hdr"},
        {"sub/../bg.jpg", "bg.jpg"},
        {"./maps//ref.hdr", "maps/ref.hdr"},
        {"a/b/../../c.jpg", "c.jpg"},
        {"..bg.jpg", "..bg.jpg"},
        {"bg..jpg", "bg..jpg"},
        {"maps/", "maps"},
        {"", ""},
        {"/etc/hostname", ""},
        {"//etc/hostname", ""},
        {"../bg.jpg", ""},
        {"../../../../../../etc/hostname", ""},
        {"maps/../../bg.jpg", ""},
        {"sub/../..", ""},
        {"..", ""},
        {".", ""},
        {"sub/..", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NameInsideFolder(wxString::FromUTF8(c.name)), wxString::FromUTF8(c.inside));
        EXPECT_EQ(PathInsideFolder("/sets/Alps", wxString::FromUTF8(c.name)),
                  *c.inside ? "/sets/Alps/" + wxString::FromUTF8(c.inside) : wxString());
    }
}

// A ".." behind a linked sub-folder would climb out of the link's target if the path were handed to the system
// as written: the path given is the name resolved, inside the folder.
TEST(PathInsideFolder, DotsBehindALinkStayInTheFolder)
{
    TempFolder root;
    MakeFolders(root.File("set"));
    MakeFolders(root.File("elsewhere/deep"));
    WriteFileBytes(root.File("elsewhere/secret.jpg"), "outside");
    WriteFileBytes(root.File("set/secret.jpg"), "inside");
    ASSERT_EQ(::symlink(root.File("elsewhere/deep").utf8_str(), root.File("set/sub").utf8_str()), 0);
    const wxString path = PathInsideFolder(root.File("set"), "sub/../secret.jpg");
    EXPECT_EQ(path, root.File("set/secret.jpg"));
    EXPECT_EQ(ReadFileBytes(path), "inside");
}

}  // namespace
