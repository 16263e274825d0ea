#include <gtest/gtest.h>

#include <cstring>

#include "platform/FreeImageHandle.h"
#include "platform/FreshPages.h"
#include "support/RefusedWorkers.h"
#include "platform/ParallelRows.h"

namespace {

struct FreshCase
{
    FREE_IMAGE_TYPE type;
    int bpp;
};

class FreshImage : public testing::TestWithParam<FreshCase>
{
};

// A result on fresh pages must be indistinguishable from the library's own: the savers, converters and scanline
// loops read its layout from the header.
TEST_P(FreshImage, LooksLikeTheLibrarysOwnAndIsZeroed)
{
    const FreshCase c = GetParam();
    const int width = 37;  // rows that need padding to whole words
    const int height = 5;
    FreeImagePtr fresh = AllocateImageOnFreshPages(c.type, width, height, c.bpp);
    FreeImagePtr own(FreeImage_AllocateT(c.type, width, height, c.bpp));
    ASSERT_TRUE(fresh);
    ASSERT_TRUE(own);
    EXPECT_EQ(FreeImage_GetImageType(fresh.get()), c.type);
    EXPECT_EQ(FreeImage_GetWidth(fresh.get()), FreeImage_GetWidth(own.get()));
    EXPECT_EQ(FreeImage_GetHeight(fresh.get()), FreeImage_GetHeight(own.get()));
    EXPECT_EQ(FreeImage_GetBPP(fresh.get()), FreeImage_GetBPP(own.get()));
    EXPECT_EQ(FreeImage_GetPitch(fresh.get()), FreeImage_GetPitch(own.get()));
    EXPECT_EQ(FreeImage_GetRedMask(fresh.get()), FreeImage_GetRedMask(own.get()));
    EXPECT_EQ(FreeImage_GetBlueMask(fresh.get()), FreeImage_GetBlueMask(own.get()));
    EXPECT_EQ(FreeImage_GetScanLine(fresh.get(), 1) - FreeImage_GetScanLine(fresh.get(), 0),
              static_cast<long>(FreeImage_GetPitch(fresh.get())));

    const unsigned bytes = FreeImage_GetPitch(fresh.get()) * height;
    const BYTE* bits = FreeImage_GetBits(fresh.get());
    bool allZero = true;
    for (unsigned i = 0; i < bytes; ++i)
        allZero = allZero && bits[i] == 0;
    EXPECT_TRUE(allZero);

    // A copy owns its pixels: it survives the original and is unloaded like any other bitmap.
    std::memset(FreeImage_GetScanLine(fresh.get(), height - 1), 0x5a, FreeImage_GetLine(fresh.get()));
    FreeImagePtr copy(FreeImage_Clone(fresh.get()));
    ASSERT_TRUE(copy);
    const long unloadsBefore = g_freeImageUnloadCount.load();
    fresh.reset();
    EXPECT_EQ(g_freeImageUnloadCount.load() - unloadsBefore, 1);
    EXPECT_EQ(FreeImage_GetScanLine(copy.get(), height - 1)[0], 0x5a);
}

INSTANTIATE_TEST_SUITE_P(Layouts, FreshImage,
                         testing::Values(FreshCase{FIT_BITMAP, 32}, FreshCase{FIT_BITMAP, 24},
                                         FreshCase{FIT_RGBF, 96}, FreshCase{FIT_FLOAT, 32}));

TEST(FreshImage, RefusesEmptySizes)
{
    EXPECT_FALSE(AllocateImageOnFreshPages(FIT_RGBF, 0, 4, 96));
    EXPECT_FALSE(AllocateImageOnFreshPages(FIT_RGBF, 4, 0, 96));
    EXPECT_FALSE(AllocateImageOnFreshPages(FIT_RGBF, -3, 4, 96));
}

// A block over several huge pages, not starting on one, is touched ahead on the worker threads: every byte of it
// still reads 0 and takes a value, for one thread and for many.
TEST(FreshPages, BlocksOverSeveralHugePagesAreZeroedAndWhole)
{
    const std::size_t bytes = (std::size_t{9} << 20) + 12345;
    for (const int threads : {1, 4})
    {
        SetParallelThreadCount(threads);
        FreshBlock block(bytes);
        SetParallelThreadCount(0);
        ASSERT_TRUE(block);
        std::size_t nonZero = 0;
        for (std::size_t i = 0; i < bytes; ++i)
            nonZero += block.Data()[i] != 0;
        EXPECT_EQ(nonZero, 0u) << threads << " threads";
        std::memset(block.Data(), 0xa5, bytes);
        EXPECT_EQ(block.Data()[bytes - 1], 0xa5);
    }
}

// A large block is let go of on all threads, slice by slice: nothing beyond its end goes with it, not even the
// block mapped right next to it.
TEST(FreshPages, FreeingALargeBlockLeavesItsNeighbourAlone)
{
    const std::size_t bytes = (std::size_t{70} << 20) + 4096 * 3 + 17;
    SetParallelThreadCount(4);
    FreshBlock neighbour(std::size_t{4} << 20);
    ASSERT_TRUE(neighbour);
    std::memset(neighbour.Data(), 0x5a, std::size_t{4} << 20);
    {
        FreshBlock large(bytes);
        ASSERT_TRUE(large);
        std::memset(large.Data(), 0xa5, bytes);
    }
    SetParallelThreadCount(0);
    std::size_t changed = 0;
    for (std::size_t i = 0; i < (std::size_t{4} << 20); ++i)
        changed += neighbour.Data()[i] != 0x5a;
    EXPECT_EQ(changed, 0u);
}

// The block is the caller's whatever becomes of the touching ahead: with no thread to be had it still comes, zeroed
// and whole, and nothing is thrown at a caller that looks for an empty block. Memory the system refuses is the
// empty block, and so is an empty request.
TEST(FreshPages, NoThreadStillGivesTheBlockAndRefusedMemoryGivesNone)
{
    const std::size_t bytes = (std::size_t{9} << 20) + 12345;
    SetParallelThreadCount(4);
    for (const int refused : {1, 3})
    {
        const RefusedWorkers system(refused);
        void* block = nullptr;
        EXPECT_NO_THROW(block = AllocateFreshPages(bytes)) << "worker " << refused << " refused";
        ASSERT_NE(block, nullptr);
        const auto* bytesOf = static_cast<const std::uint8_t*>(block);
        std::size_t nonZero = 0;
        for (std::size_t i = 0; i < bytes; ++i)
            nonZero += bytesOf[i] != 0;
        EXPECT_EQ(nonZero, 0u);
        std::memset(block, 0xa5, bytes);
        FreeFreshPages(block, bytes);
    }
    SetParallelThreadCount(0);
    EXPECT_EQ(AllocateFreshPages(std::size_t{1} << 62), nullptr);
    EXPECT_EQ(AllocateFreshPages(0), nullptr);
}

}  // namespace
