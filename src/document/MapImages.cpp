#include "document/MapImages.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "imaging/FinitePixels.h"
#include "imaging/ImageFile.h"
#include "imaging/ToneOperators.h"
#include "platform/ParallelRows.h"
#include "platform/Saturate.h"

std::function<void(const wxString& path)> g_imageDecodeObserver;

namespace {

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

wxString OutsideSetFolderReason()
{
    return "A name that leads out of the set's folder (a full path, or one that climbs out with \"..\") is not "
           "opened: a set's pictures are read from inside its folder only.";
}

namespace {

struct StatisticsSums
{
    double red = 0.0;  // sums of the channel shares
    double green = 0.0;
    double blue = 0.0;
    double level = 0.0;  // sum of R + G + B
    // Extremes of 255 R + 255 G + 255 B, the level times 3: dividing rounds monotonically, so the extreme levels
    // are these divided once at the end, not a division per pixel.
    double maxTriple = -std::numeric_limits<double>::infinity();
    double minTriple = std::numeric_limits<double>::infinity();
};

StatisticsSums Combine(const StatisticsSums& a, const StatisticsSums& b)
{
    StatisticsSums sum;
    sum.red = a.red + b.red;
    sum.green = a.green + b.green;
    sum.blue = a.blue + b.blue;
    sum.level = a.level + b.level;
    sum.maxTriple = b.maxTriple > a.maxTriple ? b.maxTriple : a.maxTriple;
    sum.minTriple = b.minTriple < a.minTriple ? b.minTriple : a.minTriple;
    return sum;
}

// An image's rows as float RGB, each channel the value ConvertToFloatRgb gives it, without a full-size float copy:
// float RGB rows are read in place; float RGBA and 24- and 32-bit rows are converted one at a time into the
// reader's buffer. Any other type is converted once in full.
class FloatRows
{
public:
    explicit FloatRows(FIBITMAP* image)
    {
        if (!image)
            return;
        const FREE_IMAGE_TYPE type = FreeImage_GetImageType(image);
        const unsigned bpp = FreeImage_GetBPP(image);
        if (type == FIT_RGBF)
            m_kind = Kind::Floats;
        else if (type == FIT_RGBAF)
            m_kind = Kind::FloatsWithAlpha;
        else if (type == FIT_BITMAP && (bpp == 24 || bpp == 32))
        {
            m_kind = Kind::Bytes;
            m_byteStep = static_cast<int>(bpp / 8);
        }
        else
        {
            m_converted = ConvertToFloatRgb(image);
            image = m_converted.get();
            m_kind = Kind::Floats;
        }
        m_image = image;
        if (m_image)
        {
            m_width = static_cast<int>(FreeImage_GetWidth(m_image));
            m_height = static_cast<int>(FreeImage_GetHeight(m_image));
        }
    }

    bool IsOk() const { return m_image != nullptr && m_width > 0 && m_height > 0; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // Library row y (0 is the bottom); `buffer` holds a converted row and is sized here.
    const FIRGBF* Row(int y, std::vector<FIRGBF>& buffer) const
    {
        const BYTE* bits = FreeImage_GetScanLine(m_image, y);
        if (m_kind == Kind::Floats)
            return reinterpret_cast<const FIRGBF*>(bits);
        buffer.resize(static_cast<size_t>(m_width));
        if (m_kind == Kind::FloatsWithAlpha)
        {
            const auto* in = reinterpret_cast<const FIRGBAF*>(bits);
            for (int x = 0; x < m_width; ++x)
                buffer[static_cast<size_t>(x)] = FIRGBF{in[x].red, in[x].green, in[x].blue};
            return buffer.data();
        }
        static const std::array<float, 256> unit = [] {
            std::array<float, 256> table{};
            for (int i = 0; i < 256; ++i)
                table[static_cast<size_t>(i)] = static_cast<float>(i) / 255.0f;
            return table;
        }();
        for (int x = 0; x < m_width; ++x, bits += m_byteStep)
            buffer[static_cast<size_t>(x)] =
                FIRGBF{unit[bits[FI_RGBA_RED]], unit[bits[FI_RGBA_GREEN]], unit[bits[FI_RGBA_BLUE]]};
        return buffer.data();
    }

private:
    enum class Kind
    {
        Floats,
        FloatsWithAlpha,
        Bytes,
    };
    FreeImagePtr m_converted;
    FIBITMAP* m_image = nullptr;
    Kind m_kind = Kind::Floats;
    int m_byteStep = 0;
    int m_width = 0;
    int m_height = 0;
};

MapStatistics StatisticsOf(const FloatRows& rows)
{
    MapStatistics stats;
    if (!rows.IsOk())
        return stats;
    const int width = rows.Width();
    const int height = rows.Height();

    const StatisticsSums sums = ParallelRowsReduce(
        height, StatisticsSums{},
        [&](int y0, int y1) {
            StatisticsSums block;
            std::vector<FIRGBF> buffer;
            for (int y = y0; y < y1; ++y)
            {
                // Top row first, as the picture is read.
                const FIRGBF* row = rows.Row(height - 1 - y, buffer);
                for (int x = 0; x < width; ++x)
                {
                    const double r = FiniteOrZero(row[x].red);
                    const double g = FiniteOrZero(row[x].green);
                    const double b = FiniteOrZero(row[x].blue);
                    const double s = r + g + b;
                    if (s > 0.0)
                    {
                        block.red += r / s;
                        block.green += g / s;
                        block.blue += b / s;
                    }
                    const double triple = 255.0 * r + 255.0 * g + 255.0 * b;
                    if (triple > block.maxTriple)
                        block.maxTriple = triple;
                    if (triple < block.minTriple)
                        block.minTriple = triple;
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
    // The brightest level counts from 0 and the darkest from 1000, as if both started there.
    const double maxLevel = sums.maxTriple / 3.0;
    const double minLevel = sums.minTriple / 3.0;
    stats.maxLevel = SaturateToFloat(maxLevel > 0.0 ? maxLevel : 0.0);
    stats.minLevel = SaturateToFloat(minLevel < 1000.0 ? minLevel : 1000.0);
    stats.meanLevel = SaturateToFloat(sums.level / 3.0 / pixels);
    return stats;
}

// A float RGB image of width x height (no larger than the rows') whose every pixel is the mean of one block of
// the rows' pixels; the blocks cut the picture into whole pixels, so each pixel counts in exactly one. A channel
// that is not finite counts as 0: one damaged pixel weighs as one pixel, not as its whole block. Each output
// row sums its own block in a fixed order: the same result for any number of threads.
FreeImagePtr BlockMeans(const FloatRows& rows, int width, int height)
{
    const int sourceWidth = rows.Width();
    const int sourceHeight = rows.Height();
    FreeImagePtr means(FreeImage_AllocateT(FIT_RGBF, width, height));
    if (!means)
        return nullptr;
    std::vector<int> columnStart(static_cast<size_t>(width) + 1);
    for (int x = 0; x <= width; ++x)
        columnStart[static_cast<size_t>(x)] = static_cast<int>(static_cast<long long>(x) * sourceWidth / width);
    ParallelRows(height, [&](int y0, int y1) {
        std::vector<double> sums(static_cast<size_t>(width) * 3);
        std::vector<FIRGBF> buffer;
        for (int y = y0; y < y1; ++y)
        {
            const int first = static_cast<int>(static_cast<long long>(y) * sourceHeight / height);
            const int end = static_cast<int>(static_cast<long long>(y + 1) * sourceHeight / height);
            std::fill(sums.begin(), sums.end(), 0.0);
            for (int sy = first; sy < end; ++sy)
            {
                const FIRGBF* in = rows.Row(sy, buffer);
                for (int x = 0; x < width; ++x)
                {
                    double* sum = sums.data() + static_cast<size_t>(x) * 3;
                    for (int sx = columnStart[static_cast<size_t>(x)]; sx < columnStart[static_cast<size_t>(x) + 1];
                         ++sx)
                    {
                        sum[0] += FiniteOrZero(in[sx].red);
                        sum[1] += FiniteOrZero(in[sx].green);
                        sum[2] += FiniteOrZero(in[sx].blue);
                    }
                }
            }
            auto* out = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(means.get(), y));
            for (int x = 0; x < width; ++x)
            {
                const double count = static_cast<double>(end - first) *
                                     (columnStart[static_cast<size_t>(x) + 1] - columnStart[static_cast<size_t>(x)]);
                const double* sum = sums.data() + static_cast<size_t>(x) * 3;
                out[x] = FIRGBF{static_cast<float>(sum[0] / count), static_cast<float>(sum[1] / count),
                                static_cast<float>(sum[2] / count)};
            }
        }
    });
    return means;
}

}  // namespace

MapStatistics ComputeMapStatistics(FIBITMAP* image)
{
    return StatisticsOf(FloatRows(image));
}

bool MakeMapPictures(FIBITMAP* image, MapPictures& pictures)
{
    const FloatRows rows(image);
    if (!rows.IsOk())
        return false;
    const int width = rows.Width();
    const int height = rows.Height();

    const PixelSize fitted = DisplaySize(width, height, 0, 0);
    // The float copy outlives the full image, so it is its own bitmap even when no resampling is needed.
    FreeImagePtr preview(fitted.width == width && fitted.height == height
                             ? ConvertToFloatRgb(image)
                             : BlockMeans(rows, fitted.width, fitted.height));
    if (!preview)
        return false;
    // The map tools read the copy as it is: none of its pixels may be NaN or infinite, as in the block means.
    ZeroNonFinite(preview.get());
    DisplayPixels previewPixels = MakeDisplayPixels(preview.get(), fitted.width, fitted.height);
    if (!previewPixels.IsOk())
        return false;

    pictures.width = width;
    pictures.height = height;
    pictures.stats = StatisticsOf(rows);
    pictures.preview = std::move(previewPixels);
    pictures.floatCopy = std::move(preview);
    return true;
}

void MakeLoadedPictures(LoadedImage& loaded)
{
    loaded.madePictures = true;
    FIBITMAP* image = loaded.decoded.result == DecodeResult::Decoded ? loaded.decoded.image.get() : nullptr;
    if (!image)
        return;
    loaded.picturesOk = MakeMapPictures(image, loaded.pictures);
    // A picture larger than its preview takes its thumbnail from the preview's block means: the library's filter,
    // which runs on one thread, then reads 500 x 250 pixels instead of the whole picture.
    const MapPictures& pictures = loaded.pictures;
    const bool reduced = loaded.picturesOk && (pictures.preview.width < pictures.width ||
                                                pictures.preview.height < pictures.height);
    loaded.thumbnail = IconThumbnailPixels(reduced ? pictures.floatCopy.get() : image);
}

std::vector<LoadedImage> LoadImageFiles(const std::vector<wxString>& paths)
{
    if (g_imageDecodeObserver)
        for (const wxString& path : paths)
            g_imageDecodeObserver(path);
    std::vector<LoadedImage> loaded(paths.size());
    // Each task owns its path's string and result slot; wxString copies are not shared across threads.
    std::vector<std::string> names;
    for (const wxString& path : paths)
        names.push_back(path.utf8_string());
    ParallelForEach(static_cast<int>(paths.size()), [&](int i) {
        LoadedImage& slot = loaded[static_cast<size_t>(i)];
        slot.decoded = DecodeUntold(wxString::FromUTF8(names[static_cast<size_t>(i)]));
        MakeLoadedPictures(slot);
    });
    return loaded;
}

