#include "setdoc/MapImages.h"

#include <algorithm>
#include <cmath>

#include "imaging/ImageFile.h"
#include "imaging/ToneOperators.h"
#include "platform/ParallelRows.h"
#include "platform/Saturate.h"

std::function<void(const wxString& path)> g_imageDecodeObserver;

DecodedImage DecodeImageFile(const wxString& path)
{
    if (g_imageDecodeObserver)
        g_imageDecodeObserver(path);
    DecodedImage decoded;
    decoded.path = path;
    decoded.image = LoadImageFile(path);
    if (decoded.image)
        decoded.result = DecodeResult::Decoded;
    // Only the failure path looks at the type again: it tells a damaged file of a known kind (which still makes
    // a black thumbnail) from one that is no image at all.
    else if (DetectImageFileType(path) != FIF_UNKNOWN)
        decoded.result = DecodeResult::Failed;
    return decoded;
}

namespace {

struct StatisticsSums
{
    double red = 0.0;  // sums of the channel shares
    double green = 0.0;
    double blue = 0.0;
    double level = 0.0;  // sum of R + G + B
    double maxLevel = 0.0;
    double minLevel = 1000.0;
};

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

bool MakeMapPictures(FIBITMAP* image, MapPictures& pictures)
{
    if (!image)
        return false;
    const int width = static_cast<int>(FreeImage_GetWidth(image));
    const int height = static_cast<int>(FreeImage_GetHeight(image));
    if (width <= 0 || height <= 0)
        return false;

    FreeImagePtr converted;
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
    pictures.stats = ComputeMapStatistics(floats);
    pictures.preview = std::move(previewPixels);
    pictures.floatCopy = std::move(preview);
    return true;
}

