// The unsaved mark's comparison: what Save would write now against what it wrote (or read) last, without writing
// the whole set.
#include <gtest/gtest.h>

#include <functional>

#include "document/SavedSet.h"
#include "document/SetFileTestSupport.h"
#include "document/SetFileWriter.h"

namespace {

// what labels the case in SCOPED_TRACE, edit runs after the snapshot is taken, and differs is what
// Differs must return.
struct SavedSetCase
{
    const char* what;
    std::function<void(SetFixture&)> edit;
    bool differs;
};

TEST(SavedSet, DiffersExactlyWhenSaveWouldWriteOtherLines)
{
    // An edit must count as a change only if it changes the written text; undone edits, and
    // changes that the writer renders identically (a line break for a blank, a quote for an
    // apostrophe, the default name of light 2), must not count.
    const SavedSetCase cases[] = {
        {"nothing", [](SetFixture&) {}, false},
        {"the name", [](SetFixture& f) { f.set.m_header.name += "!"; }, true},
        {"the comment", [](SetFixture& f) { f.set.m_header.comment += "x"; }, true},
        {"the author and back", [](SetFixture& f) { f.set.m_header.author += "x"; f.set.m_header.author.RemoveLast(); },
         false},
        {"a line break in the comment where a blank was, written alike",
         [](SetFixture& f) { f.set.m_header.comment.Replace(" ", "\n"); }, false},
        {"the link emptied, so its line goes", [](SetFixture& f) { f.set.m_header.link.clear(); }, true},
        {"a map's shift", [](SetFixture& f) { f.set.m_environment.u += 0.5; }, true},
        {"a light's place", [](SetFixture& f) { f.lights.lightU[1] += 0.25; }, true},
        {"a light's place and back", [](SetFixture& f) { f.lights.lightU[1] += 0.25; f.lights.lightU[1] -= 0.25; },
         false},
        // Below "%f"'s six decimals: the file holds the digits a number needs, so Save would write another line.
        {"a light's place below six decimals", [](SetFixture& f) { f.lights.lightU[1] += 1e-9; }, true},
        {"a light's colour", [](SetFixture& f) { f.lights.lightBlue[0] = 7; }, true},
        {"a light's name", [](SetFixture& f) { f.lights.lightName[1] = "Fill"; }, true},
        {"a quote for an apostrophe in a light's name, written alike",
         [](SetFixture& f) { f.lights.lightName[1].Replace("'", "\""); }, false},
        {"an unnamed light given the name Save writes for it",
         [](SetFixture& f) { f.lights.lightName[2] = "Light 2"; }, false},
        {"a light more", [](SetFixture& f) { f.lights.AddLight("Rim", 1, 1, 1, 1.0, 0.5, 0.5, ""); }, true},
        {"a light less", [](SetFixture& f) { f.lights.DeleteLight(1); }, true},
        {"a plate's comment", [](SetFixture& f) { f.plates.plateComment[0] = "moved"; }, true},
        {"a plate's width", [](SetFixture& f) { f.plates.plateWidth[0] += 1; }, true},
        {"a plate less", [](SetFixture& f) { f.plates.DeletePlate(0); }, true},
    };
    for (const SavedSetCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetFixture f;
        MakeFullSet(f.set, f.lights, f.plates);
        // The apostrophe, the blank in the comment and the non-empty link give the apostrophe,
        // line-break and emptied-link cases something to act on.
        f.lights.lightName[1] = "Key 'A'";
        f.set.m_header.comment = "two words";
        f.set.m_header.link = "https://example.org/a";
        SavedSet saved;
        // Take and Differs get the same last argument, 1, so only the edit can make the output
        // differ.
        saved.Take(f.set, &f.lights, &f.plates, 1);
        c.edit(f);
        // The header after the edit, kept so the loop below can check that Differs puts every text
        // back.
        const SetHeader edited = f.set.m_header;
        EXPECT_EQ(saved.Differs(f.set, &f.lights, &f.plates, 1), c.differs);
        // The comparison puts marks in place of the header's texts for a while; every one must come back.
        for (wxString SetHeader::*text : {&SetHeader::icoFile, &SetHeader::name, &SetHeader::author,
                                          &SetHeader::location, &SetHeader::comment, &SetHeader::previewFile,
                                          &SetHeader::link})
            EXPECT_EQ(f.set.m_header.*text, edited.*text);
    }
}

TEST(SavedSet, TheSunSettingCountsOnlyWithLightsAndLookingChangesNothing)
{
    SetFixture f;
    MakeFullSet(f.set, f.lights, f.plates);
    ASSERT_EQ(f.set.m_background.projection, 0);
    SavedSet saved;
    saved.Take(f.set, &f.lights, &f.plates, 1);
    // Take may have the writer treat the projection differently, but that must stay inside the
    // comparison and never reach the set itself.
    EXPECT_EQ(f.set.m_background.projection, 0) << "the writer's 0-to-1 must not reach the set";
    EXPECT_FALSE(saved.Differs(f.set, &f.lights, &f.plates, 1));
    EXPECT_EQ(f.set.m_background.projection, 0);
    // Changing only the last argument from 1 to 0 changes the first light's section line, so the
    // same set now differs.
    EXPECT_TRUE(saved.Differs(f.set, &f.lights, &f.plates, 0)) << "the first light's section line changes";

    SetFixture empty;
    MakeClearedSet(empty.set, empty.lights, empty.plates);
    saved.Take(empty.set, &empty.lights, &empty.plates, 1);
    // The cleared set has no light whose section line could change, so the last argument no longer
    // matters.
    EXPECT_FALSE(saved.Differs(empty.set, &empty.lights, &empty.plates, 0));
    EXPECT_FALSE(saved.Differs(empty.set, nullptr, nullptr, 1)) << "missing lists count as empty";
}

}  // namespace
