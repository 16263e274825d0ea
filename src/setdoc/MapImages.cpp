/*
 * Decodes image files one at a time, or as a batch on parallel tasks, and first tells an optional
 * observer each path. MakeMapPictures converts a decoded map to float RGB and fits a preview to
 * DisplaySize. It then fills a MapPictures with the preview's display pixels, the float preview
 * bitmap, and statistics measured over the whole float image. ComputeMapStatistics sums colour
 * shares and levels over blocks of rows in parallel and merges the blocks with Combine.
 * ScaledPicture averages whole blocks first when the source is at least eight times too large,
 * then resamples.
 */
#include "setdoc/MapImages.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

#include "imaging/ImageFile.h"
#include "imaging/ToneOperators.h"
#include "platform/ParallelRows.h"
#include "platform/Saturate.h"

// When set, it is called on the calling thread with each path before that path is decoded. A batch
// reports all its paths before any decoding starts.
std::function<void(const wxString& path)> g_imageDecodeObserver;

namespace {

// On success the result is Decoded and the failure text is cleared, even if the loader wrote one.
// On failure the loader's message stays. The result becomes Failed only when the file's type is
// recognised; otherwise it keeps DecodedImage's default.
DecodedImage DecodeUntold(const wxString& path)
{
    DecodedImage decoded;
    decoded.path = path;
    decoded.image = LoadImageFile(path, &decoded.failure);
    if (decoded.image)
    {
        decoded.result = DecodeResult::Decoded;
        decoded.failure.clear();
    }
    // Only the failure path looks at the type again: it tells a damaged file of a known kind (which still makes
    // a black thumbnail) from one that is no image at all.
    else if (DetectImageFileType(path) != FIF_UNKNOWN)
        decoded.result = DecodeResult::Failed;
    return decoded;
}

}  // namespace

DecodedImage DecodeImageFile(const wxString& path)
{
    if (g_imageDecodeObserver)
        g_imageDecodeObserver(path);
    return DecodeUntold(path);
}

// Results come back in the order of paths, and each slot is written only by the task with that
// index.
std::vector<DecodedImage> DecodeImageFiles(const std::vector<wxString>& paths)
{
    if (g_imageDecodeObserver)
        for (const wxString& path : paths)
            g_imageDecodeObserver(path);
    std::vector<DecodedImage> decoded(paths.size());
    // Each task owns its path's string and result slot; wxString copies are not shared across threads.
    std::vector<std::string> names;
    for (const wxString& path : paths)
        names.push_back(path.utf8_string());
    ParallelForEach(static_cast<int>(paths.size()), [&](int i) {
        const auto k = static_cast<size_t>(i);
        decoded[k] = DecodeUntold(wxString::FromUTF8(names[k]));
    });
    return decoded;
}

namespace {

// The default-constructed value is the start of every block and of the reduction: zero sums, a
// maximum of 0 and a minimum of 1000.
struct StatisticsSums
{
    double red = 0.0;  // sums of the channel shares
    double green = 0.0;
    double blue = 0.0;
    double level = 0.0;  // sum of R + G + B
    double maxLevel = 0.0;
    double minLevel = 1000.0;
};

// Order doesn't matter: sums add, and the extremes keep the larger maximum and the smaller
// minimum.
StatisticsSums Combine(const StatisticsSums& a, const StatisticsSums& b)
{
    StatisticsSums sum;
    sum.red = a.red + b.red;
    sum.green = a.green + b.green;
    sum.blue = a.blue + b.blue;
    sum.level = a.level + b.level;
    sum.maxLevel = b.maxLevel > a.maxLevel ? b.maxLevel : a.maxLevel;
    sum.minLevel = b.minLevel < a.minLevel ? b.minLevel : a.minLevel;
    return sum;
}

}  // namespace

// Null, non-float-RGB or empty input gives default statistics. For a single pixel (1, 1, 2): s =
// 4, the shares are 0.25, 0.25 and 0.5, the maximum and minimum level are 255 * 4 / 3 = 340, and
// meanLevel is 4 / 3.
MapStatistics ComputeMapStatistics(FIBITMAP* floatRgb)
{
    MapStatistics stats;
    if (!floatRgb || FreeImage_GetImageType(floatRgb) != FIT_RGBF)
        return stats;
    const int width = static_cast<int>(FreeImage_GetWidth(floatRgb));
    const int height = static_cast<int>(FreeImage_GetHeight(floatRgb));
    if (width <= 0 || height <= 0)
        return stats;

    const StatisticsSums sums = ParallelRowsReduce(
        height, StatisticsSums{},
        [&](int y0, int y1) {
            StatisticsSums block;
            for (int y = y0; y < y1; ++y)
            {
                // Top row first, as the picture is read.
                const auto* row = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(floatRgb, height - 1 - y));
                for (int x = 0; x < width; ++x)
                {
                    const double r = row[x].red;
                    const double g = row[x].green;
                    const double b = row[x].blue;
                    const double s = r + g + b;
                    // A pixel whose sum is not positive adds no shares but still counts in the
                    // pixel total, so it pulls the mean shares down.
                    if (s > 0.0)
                    {
                        block.red += r / s;
                        block.green += g / s;
                        block.blue += b / s;
                    }
                    const double level = (255.0 * r + 255.0 * g + 255.0 * b) / 3.0;
                    if (level > block.maxLevel)
                        block.maxLevel = level;
                    if (level < block.minLevel)
                        block.minLevel = level;
                    block.level += s;
                }
            }
            return block;
        },
        Combine);

    const double pixels = static_cast<double>(width) * height;
    stats.meanRed = SaturateToFloat(sums.red / pixels);
    stats.meanBlue = SaturateToFloat(sums.blue / pixels);
    stats.meanGreen = SaturateToFloat(sums.green / pixels);
    stats.maxLevel = SaturateToFloat(sums.maxLevel);
    stats.minLevel = SaturateToFloat(sums.minLevel);
    stats.meanLevel = SaturateToFloat(sums.level / 3.0 / pixels);
    return stats;
}

// pictures is written only at the end, so any false return leaves it as it was.
bool MakeMapPictures(FIBITMAP* image, MapPictures& pictures)
{
    if (!image)
        return false;
    const int width = static_cast<int>(FreeImage_GetWidth(image));
    const int height = static_cast<int>(FreeImage_GetHeight(image));
    if (width <= 0 || height <= 0)
        return false;

    FreeImagePtr converted;
    // converted owns a converted copy when one is needed; floats is either that copy or image
    // itself, and both stay alive to the end.
    FIBITMAP* floats = AsFloatRgb(image, converted);
    if (!floats)
        return false;

    const PixelSize fitted = DisplaySize(width, height, 0, 0);
    // The float copy outlives the full image, so it is its own bitmap even when no resampling is needed.
    FreeImagePtr preview(fitted.width == width && fitted.height == height
                             ? FreeImage_Clone(floats)
                             : FreeImage_Rescale(floats, fitted.width, fitted.height, FILTER_BOX));
    if (!preview)
        return false;
    DisplayPixels previewPixels = MakeDisplayPixels(preview.get(), fitted.width, fitted.height);
    if (!previewPixels.IsOk())
        return false;

    pictures.width = width;
    pictures.height = height;
    // The statistics read the full-resolution float image, not the preview.
    pictures.stats = ComputeMapStatistics(floats);
    pictures.preview = std::move(previewPixels);
    pictures.floatCopy = std::move(preview);
    return true;
}

namespace {

// The mean of each factor x factor block of a 24- or 32-bit or float RGB image, one output row per task.
template <class Sample>
FreeImagePtr AverageBlocks(FIBITMAP* image, int factor, int channels)
{
    // Sizes round down, so leftover columns and rows are skipped. At factor 4, a width of 1003
    // gives 250 and ignores the last three columns.
    const int width = static_cast<int>(FreeImage_GetWidth(image)) / factor;
    const int height = static_cast<int>(FreeImage_GetHeight(image)) / factor;
    FreeImagePtr small(FreeImage_AllocateT(FreeImage_GetImageType(image), width, height,
                                           static_cast<int>(FreeImage_GetBPP(image))));
    if (!small)
        return nullptr;
    const double area = static_cast<double>(factor) * factor;
    // Each task keeps its own sums buffer and zeroes it for every output row it writes.
    ParallelRows(height, [&](int y0, int y1) {
        std::vector<double> sums(static_cast<size_t>(width) * channels);
        for (int y = y0; y < y1; ++y)
        {
            std::fill(sums.begin(), sums.end(), 0.0);
            for (int dy = 0; dy < factor; ++dy)
            {
                // Output row y is fed by input rows y * factor up to y * factor + factor - 1. Both
                // count in FreeImage's stored row order, so the picture keeps its orientation.
                const auto* in = reinterpret_cast<const Sample*>(FreeImage_GetScanLine(image, y * factor + dy));
                for (int x = 0; x < width; ++x)
                    for (int dx = 0; dx < factor; ++dx)
                        for (int c = 0; c < channels; ++c)
                            sums[static_cast<size_t>(x) * channels + c] +=
                                in[(static_cast<size_t>(x) * factor + dx) * channels + c];
            }
            auto* out = reinterpret_cast<Sample*>(FreeImage_GetScanLine(small.get(), y));
            for (size_t i = 0; i < sums.size(); ++i)
            {
                // Byte samples round to nearest, by adding 0.5 before saturating; float samples
                // are stored as computed.
                const double mean = sums[i] / area;
                if constexpr (std::is_same_v<Sample, float>)
                    out[i] = static_cast<float>(mean);
                else
                    out[i] = SaturateToByte(static_cast<float>(mean + 0.5));
            }
        }
    });
    return small;
}

}  // namespace

FreeImagePtr ScaledPicture(FIBITMAP* image, int width, int height)
{
    if (!image || width <= 0 || height <= 0)
        return nullptr;
    const int sourceWidth = static_cast<int>(FreeImage_GetWidth(image));
    const int sourceHeight = static_cast<int>(FreeImage_GetHeight(image));
    // For 4000 x 2000 shrunk to 250 x 125: min(4000 / 1000, 2000 / 500) = 4. The 4 x 4 blocks give
    // a 1000 x 500 image, and Lanczos takes that to 250 x 125.
    const int factor = std::min(sourceWidth / (4 * width), sourceHeight / (4 * height));
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(image);
    const unsigned bpp = FreeImage_GetBPP(image);
    FreeImagePtr averaged;
    if (factor >= 2)
    {
        // Only 24- and 32-bit bitmaps and float RGB are averaged, and a 32-bit fourth channel is
        // averaged like the others. Other types, or a failed allocation, go straight to Lanczos.
        if (type == FIT_BITMAP && (bpp == 24 || bpp == 32))
            averaged = AverageBlocks<BYTE>(image, factor, static_cast<int>(bpp / 8));
        else if (type == FIT_RGBF)
            averaged = AverageBlocks<float>(image, factor, 3);
    }
    FIBITMAP* source = averaged ? averaged.get() : image;
    return FreeImagePtr(FreeImage_Rescale(source, width, height, FILTER_LANCZOS3));
}
