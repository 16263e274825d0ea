/*
 * Gives bitmaps pixels from AllocateFreshPages. AllocateImageOnFreshPages builds a library header
 * over the fresh block and records the block and its size in a table keyed by the header, under a
 * lock. ReleaseFreshPixels runs after FreeImage_Unload, takes the entry out and frees the block.
 */
#include "platform/FreeImageHandle.h"

#include <mutex>
#include <unordered_map>

#include "platform/FreshPages.h"

namespace {

struct FreshPixels
{
    void* block;
    std::size_t bytes;
};

// Bitmaps whose pixels the library does not own, keyed by their header. Few live at once, and the lookup is
// one hash per unload.
std::mutex g_freshPixelsLock;
std::unordered_map<FIBITMAP*, FreshPixels>& FreshPixelsByBitmap()
{
    static std::unordered_map<FIBITMAP*, FreshPixels> table;
    return table;
}

}  // namespace

void ReleaseFreshPixels(FIBITMAP* unloadedBitmap) noexcept
{
    FreshPixels pixels{nullptr, 0};
    {
        std::lock_guard<std::mutex> hold(g_freshPixelsLock);
        auto& table = FreshPixelsByBitmap();
        const auto entry = table.find(unloadedBitmap);
        if (entry == table.end())
            return;
        pixels = entry->second;
        table.erase(entry);
    }
    // Freed after the lock is let go, so unloads on other threads do not wait on a large
    // unmapping.
    FreeFreshPages(pixels.block, pixels.bytes);
}

FreeImagePtr AllocateImageOnFreshPages(FREE_IMAGE_TYPE type, int width, int height, int bpp)
{
    if (width <= 0 || height <= 0 || bpp <= 0)
        return nullptr;
    // The library's own rule: rows padded to whole 32-bit words.
    const unsigned long long pitch = (static_cast<unsigned long long>(width) * static_cast<unsigned>(bpp) + 31) / 32 * 4;
    const unsigned long long bytes = pitch * static_cast<unsigned long long>(height);
    // The pitch must fit the int the library call takes.
    if (pitch > 0x7fffffffULL)
        return nullptr;
    void* block = AllocateFreshPages(static_cast<std::size_t>(bytes));
    if (!block)
        return nullptr;
    // Colour masks are given only to a 32-bit standard bitmap; every other type gets zeros.
    const bool isBitmap32 = type == FIT_BITMAP && bpp == 32;
    FIBITMAP* bitmap = FreeImage_ConvertFromRawBitsEx(
        FALSE, static_cast<BYTE*>(block), type, width, height, static_cast<int>(pitch), static_cast<unsigned>(bpp),
        isBitmap32 ? FI_RGBA_RED_MASK : 0, isBitmap32 ? FI_RGBA_GREEN_MASK : 0, isBitmap32 ? FI_RGBA_BLUE_MASK : 0,
        FALSE);
    if (!bitmap)
    {
        // No header took the block and no entry names it, so it is freed here.
        FreeFreshPages(block, static_cast<std::size_t>(bytes));
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> hold(g_freshPixelsLock);
        // Keyed by the header's address, the same pointer the holder later passes to
        // ReleaseFreshPixels.
        FreshPixelsByBitmap()[bitmap] = FreshPixels{block, static_cast<std::size_t>(bytes)};
    }
    return FreeImagePtr(bitmap);
}
