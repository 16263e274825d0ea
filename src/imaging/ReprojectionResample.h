// The image library's box resampling of float RGB images, taken apart so that the reprojection can read and
// write its square working grids without ever holding one: the same weights, the same pass order and the same
// double-precision sums as FreeImage_Rescale with FILTER_BOX.
#pragma once

#include <vector>

#include "platform/FreeImageHandle.h"

// Which source samples make each destination sample along one axis, and with what weights.
class BoxResampleTable
{
public:
    BoxResampleTable(int destinationSize, int sourceSize);

    int DestinationSize() const { return static_cast<int>(m_left.size()); }
    int SourceSize() const { return m_sourceSize; }
    int Left(int d) const { return m_left[static_cast<size_t>(d)]; }
    int Count(int d) const { return m_count[static_cast<size_t>(d)]; }
    int End(int d) const { return Left(d) + Count(d); }
    const double* Weights(int d) const { return &m_weights[m_offset[static_cast<size_t>(d)]]; }
    // True when every destination sample is its own source sample with weight 1.
    bool IsIdentity() const { return m_identity; }
    // Enlarging picks one source sample per destination sample; its index for each.
    std::vector<int> SingleSourceIndexes() const;

    // destination[d] = sum of weight * source[Left + i], three floats per sample, summed in double.
    void Apply(const float* source, float* destination) const;

private:
    int m_sourceSize;
    std::vector<int> m_left, m_count;
    std::vector<size_t> m_offset;
    std::vector<double> m_weights;
    bool m_identity = true;
};

// Box-resamples a source of sourceWidth x sourceHeight float RGB samples, produced row by row on demand, into
// a float RGB image, a band of destination rows at a time. Bands may be folded in parallel.
class BoxFold
{
public:
    BoxFold(int sourceWidth, int sourceHeight, int destinationWidth, int destinationHeight);

    // One past the highest source row that destination row y reads.
    int SourceRowsEnd(int y) const { return m_vertical.End(y); }

    // Writes destination rows [firstRow, endRow) of `destination` (a float RGB image of the destination size);
    // makeRows(low, high, out) fills source rows [low, high), 3 * sourceWidth floats each, one after the other.
    template <class MakeRows>
    void FoldRows(int firstRow, int endRow, FIBITMAP* destination, MakeRows&& makeRows) const
    {
        const int low = m_vertical.Left(firstRow);
        const int high = m_vertical.End(endRow - 1);
        const size_t rowFloats = 3 * static_cast<size_t>(m_sourceWidth);
        std::vector<float> rows(static_cast<size_t>(high - low) * rowFloats);
        makeRows(low, high, rows.data());
        Fold(firstRow, endRow, low, rows, destination);
    }

private:
    void Fold(int firstRow, int endRow, int low, std::vector<float>& rows, FIBITMAP* destination) const;

    int m_sourceWidth;
    BoxResampleTable m_horizontal, m_vertical;
    bool m_horizontalFirst;
};
