#include "document/MapImages.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "imaging/ExrCodec.h"
#include "imaging/FinitePixels.h"
#include "imaging/HdrCodec.h"
#include "imaging/ImageFile.h"
#include "imaging/PfmCodec.h"
#include "imaging/ToneOperators.h"
#include "platform/ParallelRows.h"
#include "platform/Saturate.h"

std::function<void(const wxString& path)> g_imageDecodeObserver;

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
    // Extremes of R + G + B: times 255 / 3 once at the end, they are the extreme levels.
    double maxSum = -std::numeric_limits<double>::infinity();
    double minSum = std::numeric_limits<double>::infinity();
};

StatisticsSums Combine(const StatisticsSums& a, const StatisticsSums& b)
{
    StatisticsSums sum;
    sum.red = a.red + b.red;
    sum.green = a.green + b.green;
    sum.blue = a.blue + b.blue;
    sum.level = a.level + b.level;
    sum.maxSum = b.maxSum > a.maxSum ? b.maxSum : a.maxSum;
    sum.minSum = b.minSum < a.minSum ? b.minSum : a.minSum;
    return sum;
}

// Two doubles, which the compiler keeps in one vector register on every x86-64 machine.
using Lanes = double __attribute__((vector_size(2 * sizeof(double))));
constexpr int kLanes = 2;

bool AllFinite(double value) { return value - value == 0.0; }
bool AllFinite(Lanes values)
{
    const auto finite = values - values == 0.0;
    return finite[0] && finite[1];
}

// The sums of a block of rows, pixel x of a row in lane x % 2, each lane with sums of its own: neighbouring pixels
// are added side by side rather than one after another, and the lanes are added in lane order at the block's end.
// The blocks do not depend on the thread count, so neither does any sum.
struct LaneSums
{
    Lanes red = {};
    Lanes green = {};
    Lanes blue = {};
    Lanes level = {};
    Lanes maxSum = -std::numeric_limits<double>::infinity() + Lanes{};
    Lanes minSum = std::numeric_limits<double>::infinity() + Lanes{};

    // Pixels into their lanes: T is Lanes for two pixels at once or double for one, with the same arithmetic. A
    // channel that is not finite counts as 0 (v - v is 0 only for a finite v; such a channel makes the sum not
    // finite). A share is its channel times the reciprocal of the pixel's sum, one division a pixel; a pixel whose
    // sum is not above 0 adds no share, and divides 1 so that no lane needs a branch.
    template <class T>
    static void Add(T r, T g, T b, T& red, T& green, T& blue, T& level, T& maxSum, T& minSum)
    {
        T s = r + g + b;
        if (!AllFinite(s))
        {
            r = r - r == 0.0 ? r : 0.0;
            g = g - g == 0.0 ? g : 0.0;
            b = b - b == 0.0 ? b : 0.0;
            s = r + g + b;
        }
        const T reciprocal = s > 0.0 ? 1.0 / (s > 0.0 ? s : 1.0) : 0.0;
        red += r * reciprocal;
        green += g * reciprocal;
        blue += b * reciprocal;
        level += s;
        maxSum = s > maxSum ? s : maxSum;
        minSum = s < minSum ? s : minSum;
    }

    // A row of `width` pixels, read through `pixels` (see FloatPixels), which asks memory ahead of its use.
    template <class Pixels>
    void AddRow(const Pixels& pixels, int width)
    {
        // The loop does too much per pixel for the processor to run far enough ahead of it in memory by itself:
        // without being asked ahead, the pass waits on memory for more than half of its time.
        constexpr int kAhead = 4096 / sizeof(FIRGBF);
        // The sums stay in registers for the row: kept in the members, each addition would wait on the store of
        // the one before it.
        Lanes r = red, g = green, b = blue, l = level, high = maxSum, low = minSum;
        int x = 0;
        for (; x + kLanes <= width; x += kLanes)
        {
            pixels.Ahead(x + kAhead, width);
            const FIRGBF p[kLanes] = {pixels[x], pixels[x + 1]};
            Add<Lanes>(Lanes{p[0].red, p[1].red}, Lanes{p[0].green, p[1].green}, Lanes{p[0].blue, p[1].blue}, r, g,
                       b, l, high, low);
        }
        for (int lane = 0; x < width; ++x, ++lane)
        {
            const FIRGBF p = pixels[x];
            double laneRed = r[lane], laneGreen = g[lane], laneBlue = b[lane], laneLevel = l[lane];
            double laneMax = high[lane], laneMin = low[lane];
            Add<double>(p.red, p.green, p.blue, laneRed, laneGreen, laneBlue, laneLevel, laneMax, laneMin);
            r[lane] = laneRed;
            g[lane] = laneGreen;
            b[lane] = laneBlue;
            l[lane] = laneLevel;
            high[lane] = laneMax;
            low[lane] = laneMin;
        }
        red = r;
        green = g;
        blue = b;
        level = l;
        maxSum = high;
        minSum = low;
    }

    StatisticsSums Total() const
    {
        StatisticsSums total;
        for (int lane = 0; lane < kLanes; ++lane)
            total = Combine(total, StatisticsSums{red[lane], green[lane], blue[lane], level[lane], maxSum[lane],
                                                  minSum[lane]});
        return total;
    }
};

// An image's rows as float RGB, each channel the value ConvertToFloatRgb gives it, without a full-size float copy:
// float RGB rows are read in place; float RGBA, 16-bit and 24- and 32-bit rows are converted one at a time into the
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
        else if (type == FIT_UINT16 || type == FIT_RGB16 || type == FIT_RGBA16)
        {
            m_kind = Kind::Words;
            m_wordStep = type == FIT_UINT16 ? 1 : type == FIT_RGB16 ? 3 : 4;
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

    // Library row y when the rows are read in place, else nullptr.
    const FIRGBF* InPlace(int y) const
    {
        return m_kind == Kind::Floats ? reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(m_image, y)) : nullptr;
    }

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
        if (m_kind == Kind::Words)
        {
            const auto* words = reinterpret_cast<const std::uint16_t*>(bits);
            // Grey's one word is each of its channels.
            const int green = m_wordStep == 1 ? 0 : 1;
            const int blue = m_wordStep == 1 ? 0 : 2;
            for (int x = 0; x < m_width; ++x, words += m_wordStep)
                buffer[static_cast<size_t>(x)] =
                    FIRGBF{static_cast<float>(words[0]) / 65535.0F, static_cast<float>(words[green]) / 65535.0F,
                           static_cast<float>(words[blue]) / 65535.0F};
            return buffer.data();
        }
        const std::array<float, 256>& unit = ByteShares();
        for (int x = 0; x < m_width; ++x, bits += m_byteStep)
            buffer[static_cast<size_t>(x)] =
                FIRGBF{unit[bits[FI_RGBA_RED]], unit[bits[FI_RGBA_GREEN]], unit[bits[FI_RGBA_BLUE]]};
        return buffer.data();
    }

    // Library row y of a 24- or 32-bit image as its bytes, `step` bytes a pixel; nullptr for the other types.
    const BYTE* ByteRow(int y, int& step) const
    {
        step = m_byteStep;
        return m_kind == Kind::Bytes ? FreeImage_GetScanLine(m_image, y) : nullptr;
    }

    // A byte's channel value as the float rows give it.
    static const std::array<float, 256>& ByteShares()
    {
        static const std::array<float, 256> unit = [] {
            std::array<float, 256> table{};
            for (int i = 0; i < 256; ++i)
                table[static_cast<size_t>(i)] = static_cast<float>(i) / 255.0f;
            return table;
        }();
        return unit;
    }

private:
    enum class Kind
    {
        Floats,
        FloatsWithAlpha,
        Bytes,
        Words,
    };
    FreeImagePtr m_converted;
    FIBITMAP* m_image = nullptr;
    Kind m_kind = Kind::Floats;
    int m_byteStep = 0;
    int m_wordStep = 0;
    int m_width = 0;
    int m_height = 0;
};

// A row of float pixels as the statistics read it; `next`, the row read after it (or nullptr), is asked from
// memory ahead of its use.
struct FloatPixels
{
    const FIRGBF* row;
    const FIRGBF* next;
    FIRGBF operator[](int x) const { return row[x]; }
    void Ahead(int ahead, int width) const
    {
        if (ahead < width)
            __builtin_prefetch(row + ahead);
        else if (next)
            __builtin_prefetch(next + (ahead - width));
    }
};

// A 24- or 32-bit row read as the same floats FloatRows gives, a pixel at a time, with no float row made first.
struct BytePixels
{
    const BYTE* row;
    const BYTE* next;
    int step;
    const std::array<float, 256>& unit = FloatRows::ByteShares();
    FIRGBF operator[](int x) const
    {
        const BYTE* pixel = row + static_cast<ptrdiff_t>(x) * step;
        return FIRGBF{unit[pixel[FI_RGBA_RED]], unit[pixel[FI_RGBA_GREEN]], unit[pixel[FI_RGBA_BLUE]]};
    }
    void Ahead(int ahead, int width) const
    {
        if (ahead < width)
            __builtin_prefetch(row + static_cast<ptrdiff_t>(ahead) * step);
        else if (next)
            __builtin_prefetch(next + static_cast<ptrdiff_t>(ahead - width) * step);
    }
};

// The sums of the block of rows [y0, y1), counted from the top, as the picture is read.
StatisticsSums BlockSums(const FloatRows& rows, int y0, int y1)
{
    const int width = rows.Width();
    const int height = rows.Height();
    LaneSums block;
    std::vector<FIRGBF> buffer;
    for (int y = y0; y < y1; ++y)
    {
        const bool last = y + 1 == y1;
        int step = 0;
        if (const BYTE* bytes = rows.ByteRow(height - 1 - y, step))
            block.AddRow(BytePixels{bytes, last ? nullptr : rows.ByteRow(height - 2 - y, step), step}, width);
        else
            block.AddRow(FloatPixels{rows.Row(height - 1 - y, buffer), last ? nullptr : rows.InPlace(height - 2 - y)},
                         width);
    }
    return block.Total();
}

MapStatistics StatisticsFromSums(const StatisticsSums& sums, int width, int height)
{
    MapStatistics stats;
    const double pixels = static_cast<double>(width) * height;
    stats.meanRed = SaturateToFloat(sums.red / pixels);
    stats.meanBlue = SaturateToFloat(sums.blue / pixels);
    stats.meanGreen = SaturateToFloat(sums.green / pixels);
    // The brightest level counts from 0 and the darkest from 1000, as if both started there. A level is
    // (255 R + 255 G + 255 B) / 3; the extreme sums are scaled once, as scaling keeps their order.
    const double maxLevel = 255.0 * sums.maxSum / 3.0;
    const double minLevel = 255.0 * sums.minSum / 3.0;
    stats.maxLevel = SaturateToFloat(maxLevel > 0.0 ? maxLevel : 0.0);
    stats.minLevel = SaturateToFloat(minLevel < 1000.0 ? minLevel : 1000.0);
    stats.meanLevel = SaturateToFloat(sums.level / 3.0 / pixels);
    return stats;
}

MapStatistics StatisticsOf(const FloatRows& rows)
{
    if (!rows.IsOk())
        return MapStatistics{};
    const StatisticsSums sums = ParallelRowsReduce(
        rows.Height(), StatisticsSums{}, [&](int y0, int y1) { return BlockSums(rows, y0, y1); }, Combine);
    return StatisticsFromSums(sums, rows.Width(), rows.Height());
}

// The statistics of a float RGB image gathered while a reader fills it, each block of rows summed as soon as it
// is filled and still in the cache, instead of in a pass of its own over the whole image afterwards. The blocks,
// their sums and the order they are combined in are those of StatisticsOf: the result is the same to the bit.
class StatisticsGatherer
{
public:
    RowsFilled Teller()
    {
        return [this](FIBITMAP* image, int first, int end) { Add(image, first, end); };
    }

    // The statistics of `image` when every block of it was told, and nothing else.
    bool Result(FIBITMAP* image, MapStatistics& stats) const
    {
        if (m_broken || !image || image != m_image ||
            std::find(m_added.begin(), m_added.end(), 0) != m_added.end())
            return false;
        StatisticsSums total;
        for (const StatisticsSums& block : m_blocks)
            total = Combine(total, block);
        stats = StatisticsFromSums(total, static_cast<int>(FreeImage_GetWidth(image)),
                                   static_cast<int>(FreeImage_GetHeight(image)));
        return true;
    }

private:
    void Add(FIBITMAP* image, int first, int end)
    {
        // Only float RGB rows are summed where they lie; the other types would be converted whole.
        const bool inPlace = FreeImage_GetImageType(image) == FIT_RGBF;
        const FloatRows rows(inPlace ? image : nullptr);
        const bool wholeBlock = rows.IsOk() && first >= 0 && first % kRowsPerBlock == 0 &&
                                end == std::min(rows.Height(), first + kRowsPerBlock);
        const StatisticsSums sums = wholeBlock ? BlockSums(rows, first, end) : StatisticsSums{};
        std::lock_guard<std::mutex> hold(m_lock);
        if (!m_image && wholeBlock)
        {
            m_image = image;
            const auto blocks = static_cast<size_t>((rows.Height() + kRowsPerBlock - 1) / kRowsPerBlock);
            m_blocks.assign(blocks, StatisticsSums{});
            m_added.assign(blocks, 0);
        }
        if (!wholeBlock || image != m_image)
        {
            m_broken = true;
            return;
        }
        m_blocks[static_cast<size_t>(first / kRowsPerBlock)] = sums;
        m_added[static_cast<size_t>(first / kRowsPerBlock)] = 1;
    }

    std::mutex m_lock;
    FIBITMAP* m_image = nullptr;
    std::vector<StatisticsSums> m_blocks;
    std::vector<unsigned char> m_added;
    bool m_broken = false;
};

// The channel sums of the blocks of rows [first, end) of a 24- or 32-bit image into `sums` (three a block); false
// for the other types. A byte's float value is a whole multiple of 2^-31 (at least 1/255 > 2^-8, with a 24-bit
// mantissa), and a block of the largest image has fewer than 2^17 pixels, so its sums stay below 2^22: added in
// doubles every partial sum is exact, and whole numbers of 2^-31 added in integers give the same sums to the bit,
// without a float row made first.
bool SumByteBlocks(const FloatRows& rows, int first, int end, const std::vector<int>& columnStart,
                   std::vector<std::uint64_t>& whole, std::vector<double>& sums)
{
    static const std::array<std::uint32_t, 256> scaledShares = [] {
        std::array<std::uint32_t, 256> table{};
        for (size_t i = 0; i < table.size(); ++i)
            table[i] = static_cast<std::uint32_t>(std::ldexp(static_cast<double>(FloatRows::ByteShares()[i]), 31));
        return table;
    }();
    int step = 0;
    if (!rows.ByteRow(first, step))
        return false;
    whole.assign(sums.size(), 0);
    for (int sy = first; sy < end; ++sy)
    {
        const BYTE* bits = rows.ByteRow(sy, step);
        for (size_t x = 0; x + 1 < columnStart.size(); ++x)
        {
            std::uint64_t* sum = whole.data() + x * 3;
            const BYTE* const stop = bits + static_cast<ptrdiff_t>(columnStart[x + 1]) * step;
            for (const BYTE* pixel = bits + static_cast<ptrdiff_t>(columnStart[x]) * step; pixel < stop;
                 pixel += step)
            {
                sum[0] += scaledShares[pixel[FI_RGBA_RED]];
                sum[1] += scaledShares[pixel[FI_RGBA_GREEN]];
                sum[2] += scaledShares[pixel[FI_RGBA_BLUE]];
            }
        }
    }
    for (size_t k = 0; k < whole.size(); ++k)
        sums[k] = std::ldexp(static_cast<double>(whole[k]), -31);
    return true;
}

// One float row added to the channel sums of its blocks; a channel that is not finite counts as 0. Red and green
// are added side by side in one vector register, blue beside them: each channel's sum takes the same values in
// the same order as one at a time would.
void AddRowToBlocks(const FIRGBF* in, const std::vector<int>& columnStart, std::vector<double>& sums)
{
    for (size_t x = 0; x + 1 < columnStart.size(); ++x)
    {
        double* sum = sums.data() + x * 3;
        Lanes redGreen = {sum[0], sum[1]};
        double blue = sum[2];
        for (int sx = columnStart[x]; sx < columnStart[x + 1]; ++sx)
        {
            const Lanes pixel = {in[sx].red, in[sx].green};
            const double b = in[sx].blue;
            redGreen += pixel - pixel == 0.0 ? pixel : Lanes{};
            blue += b - b == 0.0 ? b : 0.0;
        }
        sum[0] = redGreen[0];
        sum[1] = redGreen[1];
        sum[2] = blue;
    }
}

// The same sums for rows of any other type, read as float rows.
void SumFloatBlocks(const FloatRows& rows, int first, int end, const std::vector<int>& columnStart,
                    std::vector<FIRGBF>& buffer, std::vector<double>& sums)
{
    std::fill(sums.begin(), sums.end(), 0.0);
    for (int sy = first; sy < end; ++sy)
        AddRowToBlocks(rows.Row(sy, buffer), columnStart, sums);
}

// Where each block column of a picture `sourceWidth` pixels wide cut into `width` begins, and one more entry
// where the last ends; the blocks cut it into whole pixels, so each pixel counts in exactly one.
std::vector<int> BlockColumnStarts(int sourceWidth, int width)
{
    std::vector<int> columnStart(static_cast<size_t>(width) + 1);
    for (int x = 0; x <= width; ++x)
        columnStart[static_cast<size_t>(x)] = static_cast<int>(static_cast<long long>(x) * sourceWidth / width);
    return columnStart;
}

// The first source row (from the bottom) of block row y of `height`; block row `height` begins past the last.
int BlockRowStart(int y, int sourceHeight, int height)
{
    return static_cast<int>(static_cast<long long>(y) * sourceHeight / height);
}

// Row y of the means from the sums of its blocks, which are `rowCount` rows high.
void WriteBlockMeans(FIBITMAP* means, int y, int rowCount, const std::vector<int>& columnStart,
                     const std::vector<double>& sums)
{
    auto* out = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(means, y));
    for (size_t x = 0; x + 1 < columnStart.size(); ++x)
    {
        const double count = static_cast<double>(rowCount) * (columnStart[x + 1] - columnStart[x]);
        const double* sum = sums.data() + x * 3;
        out[x] = FIRGBF{static_cast<float>(sum[0] / count), static_cast<float>(sum[1] / count),
                        static_cast<float>(sum[2] / count)};
    }
}

// A float RGB image of width x height (no larger than the rows') whose every pixel is the mean of one block of
// the rows' pixels. A channel that is not finite counts as 0: one damaged pixel weighs as one pixel, not as its
// whole block. Each output row sums its own block in a fixed order: the same result for any number of threads.
FreeImagePtr BlockMeans(const FloatRows& rows, int width, int height)
{
    const int sourceHeight = rows.Height();
    FreeImagePtr means(FreeImage_AllocateT(FIT_RGBF, width, height));
    if (!means)
        return nullptr;
    const std::vector<int> columnStart = BlockColumnStarts(rows.Width(), width);
    ParallelRows(height, [&](int y0, int y1) {
        std::vector<double> sums(static_cast<size_t>(width) * 3);
        std::vector<std::uint64_t> whole;
        std::vector<FIRGBF> buffer;
        for (int y = y0; y < y1; ++y)
        {
            const int first = BlockRowStart(y, sourceHeight, height);
            const int end = BlockRowStart(y + 1, sourceHeight, height);
            if (!SumByteBlocks(rows, first, end, columnStart, whole, sums))
                SumFloatBlocks(rows, first, end, columnStart, buffer, sums);
            WriteBlockMeans(means.get(), y, end - first, columnStart, sums);
        }
    });
    return means;
}

// One task's reading of a file's rows: straight from the file, or, for a file decoded a strip of rows at a time,
// through a reader that keeps the strip it decoded last for the task's next rows.
template <class FileRows>
class TaskRows
{
public:
    explicit TaskRows(const FileRows& file) : m_file(file) {}
    void ReadRow(int fromTop, FIRGBF* out) { m_file.ReadRow(fromTop, out); }

private:
    const FileRows& m_file;
};

template <>
class TaskRows<ExrRows> : public ExrRows::Reader
{
public:
    using ExrRows::Reader::Reader;
};

// Runs task(t) for every t in [0, count) on the worker threads; rowsOf(t) gives the rows [first, stop) task t
// reads, counted from the bottom. A file read straight from the disk needs nothing more; a file decoded a strip at
// a time is given the plan, so that each strip is decoded once, ahead of the tasks that read it.
template <class FileRows, class RowsOf>
void RunReadingTasks(FileRows&, int count, long long pixels, RowsOf&&, const std::function<void(int)>& task)
{
    ParallelBlocks(count, pixels, task);
}

template <class RowsOf>
void RunReadingTasks(ExrRows& file, int count, long long, RowsOf&& rowsOf, const std::function<void(int)>& task)
{
    std::vector<ExrRows::Span> spans(static_cast<size_t>(count));
    for (int t = 0; t < count; ++t)
    {
        const auto [first, stop] = rowsOf(t);
        spans[static_cast<size_t>(t)] = ExrRows::Span{file.Height() - stop, file.Height() - first};
    }
    file.ForEachTask(spans, task);
}

// Rows of the means each task of StatisticsAndMeansOfFile sums: those of ParallelRows for a file read straight from
// the disk; for a file decoded a strip at a time few enough that a task holds two or three strips, not a dozen, so
// that the strips a task waits for and the memory they take stay small.
template <class FileRows>
constexpr int kMeansRowsPerTask = kRowsPerBlock;
template <>
constexpr int kMeansRowsPerTask<ExrRows> = 1;

// The statistics (as StatisticsOf) and the block means (as BlockMeans, width x height) of a picture read from
// its file a row at a time (PfmRows, HdrRows, ExrRows) in one pass: each row is read once, added to its block of
// the means, and held with the rows of its block of the statistics until that block is whole, which is then
// summed top row first as StatisticsOf sums it.
// A task owns the statistics blocks whose lowest row is among its rows and reads on past them to finish the last
// one, so a block that straddles two tasks has its upper rows read twice. The blocks, sums and orders are those
// of the two functions: the same bits as from the decoded picture, for any number of threads.
template <class FileRows>
bool StatisticsAndMeansOfFile(FileRows& file, int width, int height, MapStatistics& stats, FreeImagePtr& means)
{
    const int sourceWidth = file.Width();
    const int sourceHeight = file.Height();
    FreeImagePtr result(FreeImage_AllocateT(FIT_RGBF, width, height));
    if (!result)
        return false;
    const std::vector<int> columnStart = BlockColumnStarts(sourceWidth, width);
    // Statistics block b holds the rows lowestRow(b) to topRow(b), counted from the bottom.
    const auto blockOf = [&](int row) { return (sourceHeight - 1 - row) / kRowsPerBlock; };
    const auto lowestRow = [&](int b) { return std::max(0, sourceHeight - (b + 1) * kRowsPerBlock); };
    const auto topRow = [&](int b) { return sourceHeight - 1 - b * kRowsPerBlock; };
    std::vector<StatisticsSums> blockSums(static_cast<size_t>(blockOf(0)) + 1);
    const auto rowWidth = static_cast<size_t>(sourceWidth);
    // The rows [first, end) of a task end at `stop`: past them to the top of its last block of the statistics.
    const auto stopOf = [&](int first, int end) {
        const int lastBlock = blockOf(end - 1);
        return lowestRow(lastBlock) >= first ? topRow(lastBlock) + 1 : end;
    };
    const auto task = [&](int y0, int y1) {
        const int first = BlockRowStart(y0, sourceHeight, height);
        const int end = BlockRowStart(y1, sourceHeight, height);
        const int stop = stopOf(first, end);
        // Slot i holds row lowestRow(b) + i of the block being gathered; the last slot a row whose block another
        // task sums.
        // Not cleared: every slot is read only after a row was read into it, and a reader fills even a row it
        // failed to read. Clearing it cost each task as much as reading a few of its rows.
        const std::unique_ptr<FIRGBF[]> held(new FIRGBF[(kRowsPerBlock + 1) * rowWidth]);
        std::vector<double> sums(static_cast<size_t>(width) * 3, 0.0);
        TaskRows<FileRows> rows(file);
        int y = y0;
        for (int row = first; row < stop; ++row)
        {
            const int b = blockOf(row);
            const bool owned = lowestRow(b) >= first;
            FIRGBF* pixels = held.get() + static_cast<size_t>(owned ? row - lowestRow(b) : kRowsPerBlock) * rowWidth;
            rows.ReadRow(sourceHeight - 1 - row, pixels);
            if (row < end)
            {
                AddRowToBlocks(pixels, columnStart, sums);
                const int blockEnd = BlockRowStart(y + 1, sourceHeight, height);
                if (row + 1 == blockEnd)
                {
                    WriteBlockMeans(result.get(), y, blockEnd - BlockRowStart(y, sourceHeight, height), columnStart,
                                    sums);
                    std::fill(sums.begin(), sums.end(), 0.0);
                    ++y;
                }
            }
            if (owned && row == topRow(b))
            {
                LaneSums lanes;
                for (int k = row; k >= lowestRow(b); --k)
                    lanes.AddRow(FloatPixels{held.get() + static_cast<size_t>(k - lowestRow(b)) * rowWidth, nullptr},
                                 sourceWidth);
                blockSums[static_cast<size_t>(b)] = lanes.Total();
            }
        }
    };
    // Tasks of kMeansRowsPerTask rows of the means each, up the picture.
    const int perTask = kMeansRowsPerTask<FileRows>;
    const int tasks = (height + perTask - 1) / perTask;
    const auto rowsOf = [&](int t) {
        const int first = BlockRowStart(t * perTask, sourceHeight, height);
        return std::make_pair(first, stopOf(first, BlockRowStart(std::min(height, (t + 1) * perTask), sourceHeight,
                                                                  height)));
    };
    RunReadingTasks(file, tasks, static_cast<long long>(sourceWidth) * sourceHeight, rowsOf,
                    [&](int t) { task(t * perTask, std::min(height, (t + 1) * perTask)); });
    StatisticsSums total;
    for (const StatisticsSums& block : blockSums)
        total = Combine(total, block);
    stats = StatisticsFromSums(total, sourceWidth, sourceHeight);
    means = std::move(result);
    return true;
}

DecodedImage DecodeUntold(const wxString& path)
{
    DecodedImage decoded;
    decoded.path = path;
    StatisticsGatherer gatherer;
    decoded.image = LoadImageFile(path, &decoded.failure, nullptr, 0, gatherer.Teller());
    if (decoded.image)
    {
        decoded.result = DecodeResult::Decoded;
        decoded.failure.clear();
        decoded.statisticsGathered = gatherer.Result(decoded.image.get(), decoded.statistics);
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

MapStatistics ComputeMapStatistics(FIBITMAP* image)
{
    return StatisticsOf(FloatRows(image));
}

MapStatistics ComputeMapStatistics(const DecodedImage& decoded)
{
    return decoded.statisticsGathered ? decoded.statistics : ComputeMapStatistics(decoded.image.get());
}

namespace {

// The pictures from a preview-size float copy of the picture, which they keep.
bool PicturesFromCopy(FreeImagePtr preview, int width, int height, const MapStatistics& stats,
                      MapPictures& pictures)
{
    if (!preview)
        return false;
    // The map tools read the copy as it is: none of its pixels may be NaN or infinite, as in the block means.
    ZeroNonFinite(preview.get());
    DisplayPixels previewPixels = MakeDisplayPixels(preview.get(), static_cast<int>(FreeImage_GetWidth(preview.get())),
                                                    static_cast<int>(FreeImage_GetHeight(preview.get())));
    if (!previewPixels.IsOk())
        return false;
    pictures.width = width;
    pictures.height = height;
    pictures.stats = stats;
    pictures.preview = std::move(previewPixels);
    pictures.floatCopy = std::move(preview);
    return true;
}

// The thumbnail of a picture larger than its preview is made from the preview's block means: the library's
// filter, which runs on one thread, then reads 500 x 250 pixels instead of the whole picture.
bool Reduced(const MapPictures& pictures)
{
    return pictures.preview.width < pictures.width || pictures.preview.height < pictures.height;
}

// The pictures of a picture larger than its preview, read from its file a row at a time, for the statistics and
// the preview's block means in one pass: the same pictures as from its decode, to the bit, without the bitmap of
// the whole picture (its memory would have to be owned and cleared only to be filled, read and let go). False
// when the picture is small (its decode is its preview) or the file could not be read to its end.
template <class FileRows>
bool PicturesFromRows(FileRows& file, const wxString& path, LoadedImage& loaded)
{
    const PixelSize fitted = DisplaySize(file.Width(), file.Height(), 0, 0);
    if (fitted.width == file.Width() && fitted.height == file.Height())
        return false;
    MapStatistics stats;
    FreeImagePtr means;
    MapPictures pictures;
    if (!StatisticsAndMeansOfFile(file, fitted.width, fitted.height, stats, means) || file.Failed() ||
        !PicturesFromCopy(std::move(means), file.Width(), file.Height(), stats, pictures))
        return false;
    loaded.decoded.path = path;
    loaded.decoded.result = DecodeResult::Decoded;
    loaded.decoded.statisticsGathered = true;
    loaded.decoded.statistics = pictures.stats;
    loaded.madePictures = true;
    loaded.picturesOk = true;
    loaded.thumbnail = IconThumbnailPixels(pictures.floatCopy.get());
    loaded.pictures = std::move(pictures);
    return true;
}

template <class FileRows>
bool PicturesFromOpenedRows(const wxString& path, LoadedImage& loaded)
{
    FileRows file;
    return file.Open(path) && PicturesFromRows(file, path, loaded);
}

// The pictures of a float map, a Radiance file or an OpenEXR file read a row at a time (see PicturesFromRows),
// its type found from its contents as for its whole decode; false for any other file, and for one of those that is
// refused there: its whole decode then says why.
bool PicturesFromFileRows(const wxString& path, LoadedImage& loaded)
{
    switch (DetectImageFileType(path))
    {
    case FIF_PFM:
        return PicturesFromOpenedRows<PfmRows>(path, loaded);
    case FIF_HDR:
        return PicturesFromOpenedRows<HdrRows>(path, loaded);
    case FIF_EXR:
        return PicturesFromOpenedRows<ExrRows>(path, loaded);
    default:
        return false;
    }
}

LoadedImage LoadUntold(const wxString& path, WholeImage whole)
{
    LoadedImage loaded;
    try
    {
        if (whole == WholeImage::Drop && PicturesFromFileRows(path, loaded))
            return loaded;
        loaded.decoded = DecodeUntold(path);
        MakeLoadedPictures(loaded);
    }
    catch (const std::system_error& error)  // no thread for the work on its pictures: a file not loaded
    {
        loaded = LoadedImage();
        loaded.decoded.path = path;
        loaded.decoded.result = DecodeResult::Failed;
        loaded.decoded.failure = ThreadRefusedFailure(path, error);
        loaded.madePictures = true;
    }
    if (whole == WholeImage::Drop)
        loaded.decoded.image.reset();
    return loaded;
}

}  // namespace

bool MakeMapPictures(FIBITMAP* image, MapPictures& pictures, const MapStatistics* known)
{
    const FloatRows rows(image);
    if (!rows.IsOk())
        return false;
    const int width = rows.Width();
    const int height = rows.Height();
    const PixelSize fitted = DisplaySize(width, height, 0, 0);
    // The float copy outlives the full image, so it is its own bitmap even when no resampling is needed.
    return PicturesFromCopy(fitted.width == width && fitted.height == height
                                ? ConvertToFloatRgb(image)
                                : BlockMeans(rows, fitted.width, fitted.height),
                            width, height, known ? *known : StatisticsOf(rows), pictures);
}

void MakeLoadedPictures(LoadedImage& loaded)
{
    loaded.madePictures = true;
    FIBITMAP* image = loaded.decoded.result == DecodeResult::Decoded ? loaded.decoded.image.get() : nullptr;
    if (!image)
        return;
    loaded.picturesOk = MakeMapPictures(image, loaded.pictures,
                                        loaded.decoded.statisticsGathered ? &loaded.decoded.statistics : nullptr);
    const bool reduced = loaded.picturesOk && Reduced(loaded.pictures);
    loaded.thumbnail = IconThumbnailPixels(reduced ? loaded.pictures.floatCopy.get() : image);
}

std::vector<LoadedImage> LoadImageFiles(const std::vector<wxString>& paths, const std::vector<WholeImage>& whole)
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
        const auto at = static_cast<size_t>(i);
        slot = LoadUntold(wxString::FromUTF8(names[at]), at < whole.size() ? whole[at] : WholeImage::Keep);
    });
    return loaded;
}

