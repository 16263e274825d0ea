#include "imaging/ReprojectionResample.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "imaging/ImageFile.h"
#include "platform/ParallelRows.h"
#include "platform/Saturate.h"

namespace {

// The box filter of half-width 0.5, as the library evaluates it.
double BoxFilter(double x)
{
    return std::fabs(x) <= 0.5 ? 1.0 : 0.0;
}

constexpr double kLanczosWidth = 3.0;

double Sinc(double x)
{
    if (x == 0.0)
        return 1.0;
    x *= 3.1415926535897932384626433832795;
    return std::sin(x) / x;
}

// The Lanczos filter of half-width 3, as the library evaluates it.
double Lanczos3Filter(double x)
{
    return std::fabs(x) < kLanczosWidth ? Sinc(x) * Sinc(x / kLanczosWidth) : 0.0;
}

// A buffer of the calling thread, one per tag.
template <class T, int Tag>
std::vector<T>& ThreadBuffer()
{
    thread_local std::vector<T> buffer;
    return buffer;
}

// A filtered sample as the library stores it: bytes rounded half up and kept in range, floats as they come.
BYTE StoreSample(double value, BYTE)
{
    return static_cast<BYTE>(SaturateToInt(value + 0.5, 0, 255));
}

float StoreSample(double value, float)
{
    return static_cast<float>(value);
}

// A source row's share of the destination rows [firstRow, endRow) that read it, added to their sums (`count`
// per row) in source row order, as the library sums a column.
template <class Sample>
void AddToBandSums(const BoxResampleTable& vertical, int sourceRow, const Sample* values, int firstRow, int endRow,
                   double* sums, size_t count)
{
    for (int y = firstRow; y < endRow; ++y)
    {
        if (sourceRow < vertical.Left(y) || sourceRow >= vertical.End(y))
            continue;
        const double weight = vertical.Weights(y)[sourceRow - vertical.Left(y)];
        double* sum = sums + static_cast<size_t>(y - firstRow) * count;
        for (size_t k = 0; k < count; ++k)
            sum[k] += weight * static_cast<double>(values[k]);
    }
}

// One row filtered along the table, every channel of a pixel summed on its own in the library's order.
template <class Sample, int Channels>
void FilterRow(const BoxResampleTable& table, const Sample* in, Sample* out)
{
    for (int d = 0, size = table.DestinationSize(); d < size; ++d)
    {
        const double* weights = table.Weights(d);
        const Sample* pixel = in + static_cast<size_t>(table.Left(d)) * Channels;
        double sums[Channels] = {};
        for (int i = 0, n = table.Count(d); i < n; ++i, pixel += Channels)
            for (int c = 0; c < Channels; ++c)
                sums[c] += weights[i] * static_cast<double>(pixel[c]);
        for (int c = 0; c < Channels; ++c)
            out[static_cast<size_t>(d) * Channels + c] = StoreSample(sums[c], Sample{});
    }
}

// The library's rescale of an image of Channels samples per pixel. As the library does, it filters along the
// rows first unless it enlarges them, and stores the first pass's values as samples of the image's type; the
// second pass sums into a band of destination rows that streams its source rows, so its memory does not grow with
// how many fall on one destination row.
template <class Sample, int Channels>
void RescaleSamples(FIBITMAP* image, FIBITMAP* result, const BoxResampleTable& horizontal,
                    const BoxResampleTable& vertical)
{
    const int sourceWidth = static_cast<int>(FreeImage_GetWidth(image));
    const int width = horizontal.DestinationSize();
    const int height = vertical.DestinationSize();
    const bool acrossFirst = width <= sourceWidth;
    const size_t sumSamples = static_cast<size_t>(acrossFirst ? width : sourceWidth) * Channels;
    ParallelRows(height, [&](int first, int end) {
        thread_local std::vector<double> sums;
        thread_local std::vector<Sample> narrow;
        sums.assign(static_cast<size_t>(end - first) * sumSamples, 0.0);
        narrow.resize(sumSamples);
        for (int r = vertical.Left(first), high = vertical.End(end - 1); r < high; ++r)
        {
            const auto* values = reinterpret_cast<const Sample*>(FreeImage_GetScanLine(image, r));
            if (acrossFirst)
            {
                FilterRow<Sample, Channels>(horizontal, values, narrow.data());
                values = narrow.data();
            }
            AddToBandSums(vertical, r, values, first, end, sums.data(), sumSamples);
        }
        for (int y = first; y < end; ++y)
        {
            const double* sum = &sums[static_cast<size_t>(y - first) * sumSamples];
            auto* out = reinterpret_cast<Sample*>(FreeImage_GetScanLine(result, y));
            Sample* stored = acrossFirst ? out : narrow.data();
            for (size_t k = 0; k < sumSamples; ++k)
                stored[k] = StoreSample(sum[k], Sample{});
            if (!acrossFirst)
                FilterRow<Sample, Channels>(horizontal, narrow.data(), out);
        }
    }, width);
}

}  // namespace

BoxResampleTable::BoxResampleTable(int destinationSize, int sourceSize)
    : BoxResampleTable(destinationSize, sourceSize, 0.5, BoxFilter)
{
}

BoxResampleTable BoxResampleTable::Lanczos3(int destinationSize, int sourceSize)
{
    // The library leaves an axis of unchanged size unfiltered; the box table copies it as it is.
    if (destinationSize == sourceSize)
        return BoxResampleTable(destinationSize, sourceSize);
    return BoxResampleTable(destinationSize, sourceSize, kLanczosWidth, Lanczos3Filter);
}

BoxResampleTable::BoxResampleTable(int destinationSize, int sourceSize, double filterWidth, double (*filter)(double))
{
    const double scale = static_cast<double>(destinationSize) / static_cast<double>(sourceSize);
    const double width = scale < 1.0 ? filterWidth / scale : filterWidth;
    const double filterScale = scale < 1.0 ? scale : 1.0;
    const double offset = 0.5 / scale;
    m_left.resize(static_cast<size_t>(destinationSize));
    m_count.resize(static_cast<size_t>(destinationSize));
    m_offset.resize(static_cast<size_t>(destinationSize));
    for (int d = 0; d < destinationSize; ++d)
    {
        const double center = static_cast<double>(d) / scale + offset;
        const int left = std::max(0, SaturateToInt(center - width + 0.5));
        int right = std::min(SaturateToInt(center + width + 0.5), sourceSize);
        const size_t first = m_weights.size();
        double total = 0.0;
        for (int i = left; i < right; ++i)
        {
            const double weight = filterScale * filter(filterScale * (static_cast<double>(i) + 0.5 - center));
            m_weights.push_back(weight);
            total += weight;
        }
        if (total > 0.0 && total != 1.0)
            for (size_t k = first; k < m_weights.size(); ++k)
                m_weights[k] /= total;
        // Zero weights at the right end are dropped; those at the left stay and are summed like the others.
        while (right > left && m_weights.back() == 0.0)
        {
            m_weights.pop_back();
            --right;
        }
        m_left[static_cast<size_t>(d)] = left;
        m_count[static_cast<size_t>(d)] = right - left;
        m_offset[static_cast<size_t>(d)] = first;
        if (left != d || right != d + 1 || m_weights[first] != 1.0)
            m_identity = false;
    }
    if (destinationSize != sourceSize)
        m_identity = false;
}

std::vector<int> BoxResampleTable::SingleSourceIndexes() const
{
    return m_left;
}

void BoxResampleTable::Apply(const float* source, float* destination) const
{
    if (m_identity)
    {
        std::memcpy(destination, source, 3 * m_left.size() * sizeof(float));
        return;
    }
    FilterRow<float, 3>(*this, source, destination);
}

BoxFold::BoxFold(int sourceWidth, int sourceHeight, int destinationWidth, int destinationHeight)
    : m_sourceWidth(sourceWidth),
      m_horizontal(destinationWidth, sourceWidth),
      m_vertical(destinationHeight, sourceHeight),
      m_horizontalFirst(static_cast<long long>(destinationWidth) * sourceHeight <=
                        static_cast<long long>(destinationHeight) * sourceWidth)
{
}

BoxFold::Band::Band(const BoxFold& fold, int firstRow, int endRow)
    : m_fold(fold),
      m_firstRow(firstRow),
      m_endRow(endRow),
      m_floats(3 * static_cast<size_t>(fold.m_horizontalFirst ? fold.m_horizontal.DestinationSize()
                                                               : fold.m_sourceWidth)),
      m_sums(ThreadBuffer<double, 0>()),
      m_narrow(ThreadBuffer<float, 1>()),
      m_tall(ThreadBuffer<float, 2>())
{
    m_sums.assign(static_cast<size_t>(endRow - firstRow) * m_floats, 0.0);
    m_narrow.resize(fold.m_horizontalFirst ? m_floats : 0);
    m_tall.resize(fold.m_horizontalFirst ? 0 : m_floats);
}

void BoxFold::Band::Add(int sourceRow, const float* row)
{
    const BoxResampleTable& vertical = m_fold.m_vertical;
    const float* values = row;
    if (m_fold.m_horizontalFirst)
    {
        m_fold.m_horizontal.Apply(row, m_narrow.data());
        values = m_narrow.data();
    }
    AddToBandSums(vertical, sourceRow, values, m_firstRow, m_endRow, m_sums.data(), m_floats);
}

void BoxFold::Band::Finish(FIBITMAP* destination)
{
    for (int y = m_firstRow; y < m_endRow; ++y)
    {
        const double* sum = &m_sums[static_cast<size_t>(y - m_firstRow) * m_floats];
        auto* out = reinterpret_cast<float*>(FreeImage_GetScanLine(destination, y));
        float* narrowed = m_fold.m_horizontalFirst ? out : m_tall.data();
        for (size_t k = 0; k < m_floats; ++k)
            narrowed[k] = static_cast<float>(sum[k]);
        if (!m_fold.m_horizontalFirst)
            m_fold.m_horizontal.Apply(m_tall.data(), out);
    }
}

namespace {

// The library's rescale of a type RunsInParallel takes, with tables made by makeTable(destination, source) for
// each axis. The image is allocated first: a size no memory holds fails there, before tables of that size are
// built.
template <class MakeTable>
FreeImagePtr RescaleInParallel(FIBITMAP* image, int width, int height, MakeTable&& makeTable)
{
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(image);
    const unsigned bpp = FreeImage_GetBPP(image);
    FreeImagePtr result = AllocateImageOnFreshPages(type, width, height, static_cast<int>(bpp));
    if (!result)
        return nullptr;
    const BoxResampleTable horizontal = makeTable(width, static_cast<int>(FreeImage_GetWidth(image)));
    const BoxResampleTable vertical = makeTable(height, static_cast<int>(FreeImage_GetHeight(image)));
    if (type == FIT_RGBF)
        RescaleSamples<float, 3>(image, result.get(), horizontal, vertical);
    else if (type == FIT_RGBAF)
        RescaleSamples<float, 4>(image, result.get(), horizontal, vertical);
    else if (bpp == 24)
        RescaleSamples<BYTE, 3>(image, result.get(), horizontal, vertical);
    else
        RescaleSamples<BYTE, 4>(image, result.get(), horizontal, vertical);
    return result;
}

BoxResampleTable BoxTable(int destinationSize, int sourceSize)
{
    return BoxResampleTable(destinationSize, sourceSize);
}

bool RunsInParallel(FIBITMAP* image)
{
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(image);
    const unsigned bpp = FreeImage_GetBPP(image);
    return type == FIT_RGBF || type == FIT_RGBAF || (type == FIT_BITMAP && (bpp == 24 || bpp == 32));
}

// FreeImage_Rescale with `filter`, in parallel for the types RunsInParallel takes, with the tables makeTable
// gives for that filter; the library's own call for any other type and for sizes below 1.
template <class MakeTable>
FreeImagePtr RescaleLikeLibrary(FIBITMAP* image, int width, int height, FREE_IMAGE_FILTER filter,
                                MakeTable&& makeTable)
{
    if (!image || width < 1 || height < 1 || !RunsInParallel(image))
        return FreeImagePtr(image ? FreeImage_Rescale(image, width, height, filter) : nullptr);
    FreeImagePtr result = RescaleInParallel(image, width, height, makeTable);
    if (result)
        CopyResolutionAndMetadata(image, result.get());
    return result;
}

}  // namespace

FreeImagePtr RescaleBox(FIBITMAP* image, int width, int height)
{
    return RescaleLikeLibrary(image, width, height, FILTER_BOX, BoxTable);
}

FreeImagePtr RescaleLanczos3(FIBITMAP* image, int width, int height)
{
    return RescaleLikeLibrary(image, width, height, FILTER_LANCZOS3, BoxResampleTable::Lanczos3);
}
