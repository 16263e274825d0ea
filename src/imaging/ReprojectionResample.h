// The image library's box resampling of float RGB images, taken apart so that the reprojection can read and
// write its square working grids without ever holding one: the same weights, the same pass order and the same
// double-precision sums as FreeImage_Rescale with FILTER_BOX.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/FreeImageHandle.h"

// Which source samples make each destination sample along one axis, and with what weights: the library's box
// filter, or its Lanczos-3 filter where made by Lanczos3.
class BoxResampleTable
{
public:
    BoxResampleTable(int destinationSize, int sourceSize);
    static BoxResampleTable Lanczos3(int destinationSize, int sourceSize);

    int DestinationSize() const { return static_cast<int>(m_left.size()); }
    int Left(int d) const { return m_left[static_cast<size_t>(d)]; }
    int Count(int d) const { return m_count[static_cast<size_t>(d)]; }
    int End(int d) const { return Left(d) + Count(d); }
    const double* Weights(int d) const { return &m_weights[m_offset[static_cast<size_t>(d)]]; }
    // Enlarging picks one source sample per destination sample; its index for each.
    std::vector<int> SingleSourceIndexes() const;

    // destination[d] = sum of weight * source[Left + i], three floats per sample, summed in double.
    void Apply(const float* source, float* destination) const;

private:
    BoxResampleTable(int destinationSize, int sourceSize, double filterWidth, double (*filter)(double));

    std::vector<int> m_left, m_count;
    std::vector<size_t> m_offset;
    std::vector<double> m_weights;
    bool m_identity = true;  // every destination sample is its own source sample with weight 1
};

// Box-resamples a source of sourceWidth x sourceHeight float RGB samples, produced row by row on demand, into
// a float RGB image, a band of destination rows at a time. Bands may be folded in parallel. A band holds one
// double-precision sum per destination value and a few source rows at a time, never the whole source, so
// however many source rows fall on one destination row, the memory stays small.
class BoxFold
{
public:
    // Filters first along whichever axis costs fewer multiplications.
    BoxFold(int sourceWidth, int sourceHeight, int destinationWidth, int destinationHeight);

    // One past the highest source row that destination row y reads.
    int SourceRowsEnd(int y) const { return m_vertical.End(y); }

    // Writes destination rows [firstRow, endRow) of `destination` (a float RGB image of the destination size);
    // makeRows(low, high, out) fills source rows [low, high), 3 * sourceWidth floats each, one after the other.
    // A source row shared by two bands is made by both.
    template <class MakeRows>
    void FoldRows(int firstRow, int endRow, FIBITMAP* destination, MakeRows&& makeRows) const
    {
        // Source rows made at once: neighbouring rows read neighbouring source pixels.
        constexpr int kBatchRows = 16;
        Band band(*this, firstRow, endRow);
        const int low = m_vertical.Left(firstRow);
        const int high = m_vertical.End(endRow - 1);
        const size_t rowFloats = 3 * static_cast<size_t>(m_sourceWidth);
        // Buffers stay with their thread from band to band: fresh ones of this size would be fresh pages from
        // the system, and their first touch costs more than the work done in them.
        thread_local std::vector<float> rows;
        for (int first = low; first < high; first += kBatchRows)
        {
            const int end = std::min(high, first + kBatchRows);
            rows.resize(static_cast<size_t>(end - first) * rowFloats);
            makeRows(first, end, rows.data());
            for (int r = first; r < end; ++r)
                band.Add(r, &rows[static_cast<size_t>(r - first) * rowFloats]);
        }
        band.Finish(destination);
    }

private:
    // The sums of a band of destination rows, in the order the library sums them: along the axis it filters
    // first, then along the other.
    class Band
    {
    public:
        Band(const BoxFold& fold, int firstRow, int endRow);
        void Add(int sourceRow, const float* row);
        void Finish(FIBITMAP* destination);

    private:
        const BoxFold& m_fold;
        int m_firstRow, m_endRow;
        size_t m_floats;  // per sum row: destination width when narrowed first, else source width
        // The thread's buffers, kept from band to band like the source rows.
        std::vector<double>& m_sums;
        std::vector<float>& m_narrow;
        std::vector<float>& m_tall;
    };

    int m_sourceWidth;
    BoxResampleTable m_horizontal, m_vertical;
    bool m_horizontalFirst;
};

// FreeImage_Rescale(image, width, height, FILTER_BOX) with destination rows made in parallel for float RGB, float
// RGBA and 24- and 32-bit images: the same weights, pass order, sums and rounding, so the same pixels, and the
// library's resolution and metadata on the result. Other types, and sizes below 1, are left to the library.
FreeImagePtr RescaleBox(FIBITMAP* image, int width, int height);

// FreeImage_Rescale(image, width, height, FILTER_LANCZOS3), in parallel for the same types and with the same
// results as RescaleBox (values beyond the byte range clamped as the library clamps them).
FreeImagePtr RescaleLanczos3(FIBITMAP* image, int width, int height);
