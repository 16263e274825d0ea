// The image library as the program includes it, and ownership of its bitmaps: every FIBITMAP the program
// creates lives in a FreeImagePtr, so each is unloaded exactly once, on every path.
// Include this header, never <FreeImage.h> directly.
#pragma once

#include <atomic>
#include <memory>

#include <FreeImage.h>
// FreeImage.h defines windows.h's include guard on every platform, which makes wx headers included after it
// look for Windows-only files.
#undef _WINDOWS_

// Counts the bitmaps unloaded through the holder, so tests can see that each is released exactly once.
inline std::atomic<long> g_freeImageUnloadCount{0};

struct FreeImageUnloader
{
    void operator()(FIBITMAP* bitmap) const noexcept
    {
        if (bitmap)
        {
            FreeImage_Unload(bitmap);
            g_freeImageUnloadCount.fetch_add(1, std::memory_order_relaxed);
        }
    }
};

using FreeImagePtr = std::unique_ptr<FIBITMAP, FreeImageUnloader>;

inline FreeImagePtr MakeFreeImagePtr(FIBITMAP* bitmap) { return FreeImagePtr(bitmap); }
