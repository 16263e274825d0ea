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

void ZeroNonFinite(FIBITMAP* image)
{
    // Only damaged channels are written, so the pages of a sound image stay as they are.
    ForEachFloatRow(image, [](float* row, size_t count) {
        for (size_t i = 0; i < count; ++i)
            if (!std::isfinite(row[i]))
                row[i] = 0.0f;
    });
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
