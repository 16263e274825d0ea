#include "imaging/FinitePixels.h"

#include <atomic>

#include "platform/ParallelRows.h"

namespace {

// Floats per pixel of the float types a copy is made of; 0 for any other type.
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

}  // namespace

FreeImagePtr FiniteCopy(FIBITMAP* image)
{
    if (!image)
        return nullptr;
    const int channels = FloatsPerPixel(image);
    if (channels == 0)
        return nullptr;
    const int width = static_cast<int>(FreeImage_GetWidth(image));
    const int height = static_cast<int>(FreeImage_GetHeight(image));
    const size_t count = static_cast<size_t>(width) * channels;
    std::atomic<bool> damaged{false};
    ParallelRows(height, [&](int y0, int y1) {
        for (int y = y0; y < y1 && !damaged.load(std::memory_order_relaxed); ++y)
        {
            const auto* row = reinterpret_cast<const float*>(FreeImage_GetScanLine(image, y));
            for (size_t i = 0; i < count; ++i)
                if (!std::isfinite(row[i]))
                {
                    damaged.store(true, std::memory_order_relaxed);
                    break;
                }
        }
    }, width);
    if (!damaged.load())
        return nullptr;
    FreeImagePtr copy(FreeImage_Clone(image));
    if (!copy)
        return nullptr;
    ParallelRows(height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
        {
            auto* row = reinterpret_cast<float*>(FreeImage_GetScanLine(copy.get(), y));
            for (size_t i = 0; i < count; ++i)
                row[i] = FiniteOrZero(row[i]);
        }
    }, width);
    return copy;
}

FIBITMAP* FiniteView(FIBITMAP* image, FreeImagePtr& holder)
{
    holder = FiniteCopy(image);
    return holder ? holder.get() : image;
}
