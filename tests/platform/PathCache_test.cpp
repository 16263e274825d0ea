#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/PathCache.h"
#include "support/TestSupport.h"

namespace {

// Names that lead to one file share one value while the cache is open; closed, every ask makes the value again.
TEST(PathCache, OneValuePerRealFileWhileOpen)
{
    TempFolder folder;
    WriteFileBytes(folder.File("a.jpg"), "a");
    ASSERT_EQ(::symlink("a.jpg", folder.File("link.jpg").utf8_str()), 0);
    int made = 0;
    const auto make = [&made] { return ++made; };
    PathCache<int> cache;

    EXPECT_EQ(cache.Get(folder.File("a.jpg"), make), 1);
    EXPECT_EQ(cache.Get(folder.File("a.jpg"), make), 2) << "closed: nothing is kept";

    cache.Open();
    EXPECT_EQ(cache.Get(folder.File("a.jpg"), make), 3);
    EXPECT_EQ(cache.Get(folder.File("link.jpg"), make), 3);
    EXPECT_EQ(cache.Get(folder.Path() + "/./a.jpg", make), 3);
    EXPECT_EQ(cache.Get(folder.File("missing.jpg"), make), 4) << "a failure is kept too";
    EXPECT_EQ(cache.Get(folder.File("missing.jpg"), make), 4);
    cache.Open();
    cache.Close();
    EXPECT_EQ(cache.Size(), 2u) << "openings nest";
    cache.Close();
    EXPECT_EQ(cache.Size(), 0u);
    EXPECT_EQ(cache.Get(folder.File("a.jpg"), make), 5);
}

}  // namespace
