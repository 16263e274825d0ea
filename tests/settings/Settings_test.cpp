// The collection in use, as the browser's and the main window's drop-downs switch it.
#include <gtest/gtest.h>

#include "settings/Settings.h"

namespace {

TEST(Settings, ChoosingACollectionSwitchesOnlyToAnotherListedOne)
{
    struct Case
    {
        int index;
        bool changed;
        const char* current;
        int shownIndex;
    };
    // The list names "/sets/a" twice: the second entry is the collection already in use.
    const Case cases[] = {
        {1, true, "/sets/b", 1},   {0, false, "/sets/a", 0},  {2, false, "/sets/a", 0},
        {-1, false, "/sets/a", 0}, {3, false, "/sets/a", 0},  {99, false, "/sets/a", 0},
    };
    const std::vector<wxString> savedFolders = CollectionFolders;
    const wxString savedCurrent = CurrentCollectionFolder;
    const int savedIndex = CollectionIndex;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        CollectionFolders = {"/sets/a", "/sets/b", "/sets/a"};
        CurrentCollectionFolder = "/sets/a";
        CollectionIndex = 0;
        EXPECT_EQ(ChooseCollection(c.index), c.changed);
        EXPECT_EQ(CurrentCollectionFolder, c.current);
        EXPECT_EQ(CollectionIndex, c.shownIndex);
    }
    CollectionFolders = savedFolders;
    CurrentCollectionFolder = savedCurrent;
    CollectionIndex = savedIndex;
}

}  // namespace
