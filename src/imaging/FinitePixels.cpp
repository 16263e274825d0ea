#include "imaging/FinitePixels.h"

#include <atomic>

#include "platform/ParallelRows.h"

namespace {

// Floats per pixel of the float image types; 0 for any other type.
int FloatsPerPixel(FIBITMAP* image)
{
    switch (FreeImage_GetImageType(image))
    {
    case FIT_FLOAT:
        return 1;
    case FIT_RGBF:
        return 3;
    case FIT_RGBAF:
        return 4;
    default:
        return 0;
    }
}

// Runs visit(row, count) over the float rows of an image of a type FloatsPerPixel knows, in parallel; nothing for
// any other type.
template <class Visit>
void ForEachFloatRow(FIBITMAP* image, Visit&& visit)
{
    const int channels = image ? FloatsPerPixel(image) : 0;
    if (channels == 0)
        return;
    const int width = static_cast<int>(FreeImage_GetWidth(image));
    const int height = static_cast<int>(FreeImage_GetHeight(image));
    const size_t count = static_cast<size_t>(width) * channels;
    ParallelRows(height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            visit(reinterpret_cast<float*>(FreeImage_GetScanLine(image, y)), count);
    }, width);
}

bool HoldsNonFinite(FIBITMAP* image)
{
    std::atomic<bool> damaged{false};
    ForEachFloatRow(image, [&](const float* row, size_t count) {
        if (damaged.load(std::memory_order_relaxed))
            return;
        for (size_t i = 0; i < count; ++i)
            if (!std::isfinite(row[i]))
            {
                damaged.store(true, std::memory_order_relaxed);
                return;
            }
    });
    return damaged.load();
}

}  // namespace

size_t ZeroNonFinite(FIBITMAP* image)
{
    const int channels = image ? FloatsPerPixel(image) : 0;
    if (channels == 0)
        return 0;
    const int width = static_cast<int>(FreeImage_GetWidth(image));
    const int height = static_cast<int>(FreeImage_GetHeight(image));
    // Only damaged channels are written, so the pages of a sound image stay as they are. Whole counts add up the
    // same in any order.
    return ParallelRowsReduce(
        height, size_t{0},
        [&](int y0, int y1) {
            size_t damaged = 0;
            for (int y = y0; y < y1; ++y)
            {
                float* pixel = reinterpret_cast<float*>(FreeImage_GetScanLine(image, y));
                for (int x = 0; x < width; ++x, pixel += channels)
                {
                    bool zeroed = false;
                    for (int c = 0; c < channels; ++c)
                        if (!std::isfinite(pixel[c]))
                        {
                            pixel[c] = 0.0f;
                            zeroed = true;
                        }
                    damaged += zeroed ? 1 : 0;
                }
            }
            return damaged;
        },
        [](size_t a, size_t b) { return a + b; });
}

FreeImagePtr FiniteCopy(FIBITMAP* image)
{
    if (!HoldsNonFinite(image))
        return nullptr;
    FreeImagePtr copy(FreeImage_Clone(image));
    if (copy)
        ZeroNonFinite(copy.get());
    return copy;
}

FIBITMAP* FiniteView(FIBITMAP* image, FreeImagePtr& holder)
{
    holder = FiniteCopy(image);
    return holder ? holder.get() : image;
}
