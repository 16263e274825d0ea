/*
 * Builds level histograms by sampling every tenth row on worker threads. Each pixel's channel mean
 * (for float maps, after the gamma and multiply) is truncated to a whole level and counted if in
 * range. The workers' bin arrays are then summed, and the largest counted bin becomes the bar
 * scale.
 */
#include "imaging/Histogram.h"

#include <algorithm>
#include <cmath>

#include "imaging/ImageFile.h"
#include "platform/ParallelRows.h"
#include "platform/Saturate.h"

namespace {

constexpr int kRowStep = 10;

// Counts level into bins when it lies in [lowest, kHistogramLevels - 1]. The range is tested on the float, so
// values no int can hold, and values that are not a number, are never converted.
void Count(LevelBins& bins, float mean, int lowest)
{
    // Truncation toward zero: a mean of 350.9 counts at level 350, while 351.0 is dropped.
    const float level = std::trunc(mean);
    if (level >= static_cast<float>(lowest) && level <= static_cast<float>(kHistogramLevels - 1))
        ++bins[static_cast<size_t>(SaturateToInt(level, 0, kHistogramLevels - 1))];
}

// Sums the bins of sampled rows s = 0, 1, ... (image rows 0, 10, ...) in parallel; counts add up exactly in
// any order.
template <class SampleRow>
LevelBins CountRows(int height, SampleRow&& sampleRow)
{
    // Rounded up so a final partial block still has its first row sampled: height 25 gives 3
    // sampled rows, image rows 0, 10 and 20.
    const int sampled = (height + kRowStep - 1) / kRowStep;
    return ParallelRowsReduce(
        sampled, LevelBins{},
        [&](int first, int end) {
            // Each worker fills its own bins, so no counter is shared between threads.
            LevelBins bins{};
            for (int s = first; s < end; ++s)
                sampleRow(s * kRowStep, bins);
            return bins;
        },
        [](LevelBins total, const LevelBins& part) {
            for (size_t k = 0; k < total.size(); ++k)
                total[k] += part[k];
            return total;
        });
}

float LargestBin(const LevelBins& bins, int endLevel)
{
    // Only bins below endLevel can set the scale.
    return static_cast<float>(*std::max_element(bins.begin(), bins.begin() + endLevel));
}

}  // namespace

LevelHistogram ByteMapLevels(const unsigned char* rgb, int width, int height)
{
    LevelHistogram histogram;
    if (!rgb || width <= 0 || height <= 0)
        return histogram;
    histogram.bins = CountRows(height, [&](int y, LevelBins& bins) {
        // Rows are packed top first at 3 * width bytes each, with no padding.
        const unsigned char* p = rgb + 3 * static_cast<size_t>(width) * static_cast<size_t>(y);
        for (int x = 0; x < width; ++x, p += 3)
            Count(bins, static_cast<float>(p[0] + p[1] + p[2]) / 3.0f, 0);
    });
    histogram.maxCount = LargestBin(histogram.bins, kHistogramLevels);
    return histogram;
}

LevelHistogram FloatMapLevels(FIBITMAP* image, float gamma, float multiply, bool reflection)
{
    LevelHistogram histogram;
    FreeImagePtr converted;
    image = AsFloatRgb(image, converted);
    // The negated test catches a NaN gamma as well as zero.
    if (!image || !(gamma != 0.0f))
        return histogram;
    const int width = static_cast<int>(FreeImage_GetWidth(image));
    const int height = static_cast<int>(FreeImage_GetHeight(image));
    const float exponent = 1.0f / gamma;
    // The reflection never counts level 0, so its bin 0 stays empty.
    const int lowest = reflection ? 1 : 0;
    histogram.bins = CountRows(height, [&](int y, LevelBins& bins) {
        const auto* p = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(image, y));
        for (int x = 0; x < width; ++x, ++p)
        {
            const float r = std::pow(p->red, exponent) * 255.0f * multiply;
            const float g = std::pow(p->green, exponent) * 255.0f * multiply;
            const float b = std::pow(p->blue, exponent) * 255.0f * multiply;
            Count(bins, (r + g + b) / 3.0f, lowest);
        }
    });
    // For the reflection, bins 0 to 349 set the scale, so a crowded bin 350 does not shrink the
    // other bars.
    histogram.maxCount = LargestBin(histogram.bins, reflection ? kHistogramLevels - 1 : kHistogramLevels);
    return histogram;
}
