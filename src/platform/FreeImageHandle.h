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

// Frees the pixel memory of a bitmap made by AllocateImageOnFreshPages once its header is unloaded; any other
// bitmap owns its pixels itself and is left alone.
void ReleaseFreshPixels(FIBITMAP* unloadedBitmap) noexcept;

struct FreeImageUnloader
{
    void operator()(FIBITMAP* bitmap) const noexcept
    {
        if (bitmap)
        {
            FreeImage_Unload(bitmap);
            ReleaseFreshPixels(bitmap);
            g_freeImageUnloadCount.fetch_add(1, std::memory_order_relaxed);
        }
    }
};

using FreeImagePtr = std::unique_ptr<FIBITMAP, FreeImageUnloader>;

// A zeroed bitmap like FreeImage_AllocateT's (same pitch, masks and bottom-up rows) whose pixels lie on fresh
// pages: the library clears a new bitmap in one serial pass, which on a full-size panorama costs more than the
// parallel work that then fills it. For results that the caller overwrites anyway. Its pixels are freed only
// through the holder.
FreeImagePtr AllocateImageOnFreshPages(FREE_IMAGE_TYPE type, int width, int height, int bpp);
