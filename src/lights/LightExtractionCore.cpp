/*
 * Places lights on a floating-point map by median cut. MedianCutRegions keeps a heap of rectangles
 * by area and hands the largest to MedianCutSplit, which sums R + G + B per column or row and cuts
 * at the half. The rectangle keeps its first part and the second part is appended.
 * PlaceLightInRegion reads each rectangle's brightest pixel through FindBrightestInRegion and
 * turns it into gamma-corrected colour bytes and a position. PlaceLightsOnMap writes these into
 * the list through the preview's shift, and NormaliseLightIntensities rescales the list's
 * intensities as a separate step.
 */
#include "lights/LightExtractionCore.h"

#include <algorithm>
#include <cmath>
#include <queue>
#include <utility>

#include "document/LightList.h"
#include "platform/ParallelRows.h"
#include "platform/Saturate.h"

namespace {

double Brightness(const FIRGBF& p)
{
    return static_cast<double>(p.red) + static_cast<double>(p.green) + static_cast<double>(p.blue);
}

// Rows summed by one task when a region is cut.
constexpr int kCutRowsPerBlock = 32;
// A region of fewer pixels is cut on the calling thread.
constexpr long long kThreadedCutPixels = 256 * 1024;

double Luminance(const FIRGBF& p)
{
    return 0.1215 * p.red + 0.7154 * p.green + 0.0721 * p.blue;
}

}  // namespace

RegionCut MedianCutSplit(const FloatMapRows& map, const LightRegion& region)
{
    RegionCut cut;
    // A square region is cut between rows.
    const bool byColumns = region.height < region.width;
    cut.axis = byColumns ? 0 : 1;
    const int w = std::max(region.width, 0);
    const int h = std::max(region.height, 0);

    // Rows are summed in blocks on their own, each row in column order, and the blocks' figures are added up in
    // block order: the same figures for any number of threads. Cut between columns, a block keeps a sum per
    // column.
    std::vector<double> lineSums(static_cast<size_t>(byColumns ? w : h), 0.0);
    const int blocks = (h + kCutRowsPerBlock - 1) / kCutRowsPerBlock;
    std::vector<double> blockColumnSums(byColumns ? static_cast<size_t>(blocks) * static_cast<size_t>(w) : 0u, 0.0);
    // Each block writes only its own slice of blockColumnSums or its own rows of lineSums, so the
    // tasks share no written cell and need no lock.
    const auto sumBlock = [&](int block) {
        const int first = block * kCutRowsPerBlock;
        const int end = std::min(h, first + kCutRowsPerBlock);
        double* columnSums =
            byColumns ? &blockColumnSums[static_cast<size_t>(block) * static_cast<size_t>(w)] : nullptr;
        for (int r = first; r < end; ++r)
        {
            const FIRGBF* row = map.TopRow(region.y + r) + region.x;
            if (byColumns)
                for (int c = 0; c < w; ++c)
                    columnSums[c] += Brightness(FinitePixel(row[c]));
            else
            {
                double rowSum = 0.0;
                for (int c = 0; c < w; ++c)
                    rowSum += Brightness(FinitePixel(row[c]));
                lineSums[static_cast<size_t>(r)] = rowSum;
            }
        }
    };
    // An empty map or a region without columns leaves every line sum at 0, which gives a mean of 0
    // and a cut at the first line.
    if (!map.Empty() && w > 0)
    {
        // Most of a thousand cuts are too small to pay for starting the threads.
        if (static_cast<long long>(w) * h < kThreadedCutPixels)
            for (int block = 0; block < blocks; ++block)
                sumBlock(block);
        else
            ParallelForEach(blocks, sumBlock);
        for (int block = 0; byColumns && block < blocks; ++block)
            for (int c = 0; c < w; ++c)
                lineSums[static_cast<size_t>(c)] +=
                    blockColumnSums[static_cast<size_t>(block) * static_cast<size_t>(w) + static_cast<size_t>(c)];
    }
    double total = 0.0;
    for (const double lineSum : lineSums)
        total += lineSum;
    const long long area = region.Area();
    cut.mean = area > 0 ? total / static_cast<double>(area) : 0.0;

    const double half = total * 0.5;
    double running = 0.0;
    int added = 0;
    const int lines = static_cast<int>(lineSums.size());
    // Lines are added while the running sum is below half. With row sums 1, 5, 2, 2 (total 10),
    // the sum is 1 after row 0 and 6 after row 1, so added is 2 and second starts two rows down. A
    // zero total adds nothing.
    while (added < lines && running < half)
    {
        running += lineSums[static_cast<size_t>(added)];
        ++added;
    }
    if (byColumns)
        cut.second = {region.x + added, region.y, region.width - added, region.height};
    else
        cut.second = {region.x, region.y + added, region.width, region.height - added};
    return cut;
}

BrightestPixel FindBrightestInRegion(const FloatMapRows& map, int mode, const LightRegion& region)
{
    BrightestPixel result;
    double best = 0.0;
    double ratio = 0.0;
    double largest = 0.0;
    double luminanceSum = 0.0;
    FIRGBF kept{0.0f, 0.0f, 0.0f};
    if (!map.Empty())
        for (int r = 0; r < region.height; ++r)
        {
            const FIRGBF* row = map.TopRow(region.y + r);
            // Columns run in map coordinates here, so the row pointer is not offset by region.x.
            for (int c = region.x; c < region.x + region.width; ++c)
            {
                const FIRGBF p = FinitePixel(row[c]);
                const double s = Brightness(p);
                const double luminance = Luminance(p);
                luminanceSum += luminance;
                // The comparison is strictly greater, so the first pixel wins a tie, and because
                // best starts at 0, pixels whose sum is 0 or below are skipped.
                if (s > best)
                {
                    best = s;
                    result.column = c;
                    result.row = region.y + r;
                    kept = p;
                    ratio = luminance > 0.0 ? s / luminance : 0.0;
                    largest = std::max({static_cast<double>(p.red), static_cast<double>(p.green),
                                        static_cast<double>(p.blue)});
                }
            }
        }
    // A found pixel has R + G + B above 0, so its largest channel is above 0 and the divisions
    // below are by a positive value.
    if (best == 0.0)
        return result;
    result.found = true;
    result.red = kept.red / largest;
    result.green = kept.green / largest;
    result.blue = kept.blue / largest;
    if (mode != 0)
        result.intensity = largest;
    else
    {
        const long long area = region.Area();
        const double meanLuminance = area > 0 ? luminanceSum / static_cast<double>(area) : 0.0;
        // For the pixel (2, 1, 1), L = 1.0305 and the ratio is 4 / 1.0305 ≈ 3.88; with a mean L of
        // 0.88 the intensity is 1.0.
        result.intensity = (ratio - meanLuminance) / 3.0;
    }
    return result;
}

std::vector<LightRegion> MedianCutRegions(const FloatMapRows& map, int count)
{
    if (count <= 0)
        return {};
    std::vector<LightRegion> regions(static_cast<size_t>(count));
    regions[0] = {0, 0, map.width, map.height};
    // The largest region first, the lowest number on ties: a heap, as a light list read from a file can hold a
    // hundred thousand lights, and looking through all regions for each cut took seconds per thousand.
    using Entry = std::pair<long long, long long>;  // area, minus the region's number
    // Entries order by area and then by minus the index, so among equal areas the lower region
    // number comes out on top: (50, 0) beats (50, -2).
    std::priority_queue<Entry> largest;
    largest.push({regions[0].Area(), 0});
    for (int i = 0; i + 1 < count; ++i)
    {
        const auto picked = static_cast<size_t>(-largest.top().second);
        largest.pop();
        // The reference into regions stays valid because the vector was sized to count up front
        // and never grows.
        LightRegion& kept = regions[picked];
        const RegionCut cut = MedianCutSplit(map, kept);
        regions[static_cast<size_t>(i) + 1] = cut.second;
        // The kept region shrinks to the part before the cut: its width (height) becomes the
        // number of columns (rows) added.
        if (cut.axis == 0)
            kept.width = cut.second.x - kept.x;
        else
            kept.height = cut.second.y - kept.y;
        largest.push({kept.Area(), -static_cast<long long>(picked)});
        largest.push({cut.second.Area(), -(static_cast<long long>(i) + 1)});
    }
    return regions;
}

double ExtractionGamma(double mapGamma)
{
    return std::isfinite(mapGamma) && mapGamma > 0.0 ? mapGamma : 1.0;
}

PlacedLight PlaceLightInRegion(const FloatMapRows& map, const LightRegion& region, int mode, double gamma)
{
    PlacedLight light;
    const BrightestPixel brightest = FindBrightestInRegion(map, mode, region);
    if (!brightest.found)
        return light;
    const double exponent = 1.0 / gamma;
    // Red 0.5 with gamma 2.2 gives 0.5^0.4545 ≈ 0.73, and times 255 that is ≈ 186.
    light.colour.red = SaturateToInt(std::pow(brightest.red, exponent) * 255.0, 0, 255);
    light.colour.green = SaturateToInt(std::pow(brightest.green, exponent) * 255.0, 0, 255);
    light.colour.blue = SaturateToInt(std::pow(brightest.blue, exponent) * 255.0, 0, 255);
    light.u = static_cast<double>(brightest.column) / map.width;
    light.v = static_cast<double>(brightest.row) / map.height;
    light.intensity = brightest.intensity;
    return light;
}

void NormaliseIntensities(std::vector<double>& intensities, int mode, double target)
{
    if (mode <= 0)
    {
        // Because smallest starts at 0, only a negative value triggers the lift: -2 and 1 become
        // 0.1 and 3.1.
        double smallest = 0.0;
        for (double m : intensities)
            smallest = std::min(smallest, m);
        if (smallest < 0.0)
            for (double& m : intensities)
                m -= smallest - 0.1;
        return;
    }
    double sum = 0.0;
    double largest = 0.0;
    for (double m : intensities)
    {
        sum += m;
        largest = std::max(largest, m);
    }
    // This also returns on a NaN sum. A positive sum means some value is positive, so largest is
    // above 0 in mode 2.
    if (!(sum > 0.0))
        return;
    // Any mode above 0 other than 2 scales to the sum: 1 and 3 with target 8 become 2 and 6, while
    // mode 2 gives 2.67 and 8.
    const double factor = mode == 2 ? target / largest : target / sum;
    for (double& m : intensities)
        m *= factor;
}

std::vector<LightRegion> PlaceLightsOnMap(const FloatMapRows& map, LightList& lights, int mode, double gamma,
                                          const MapViewShift& shift)
{
    // The list's arrays must hold at least m_lightCount entries; each light i takes region i.
    const int count = std::max(lights.m_lightCount, 0);
    std::vector<LightRegion> regions = MedianCutRegions(map, count);
    for (int i = 0; i < count; ++i)
    {
        const auto k = static_cast<size_t>(i);
        const PlacedLight placed = PlaceLightInRegion(map, regions[k], mode, gamma);
        lights.lightRed[k] = placed.colour.red;
        lights.lightGreen[k] = placed.colour.green;
        lights.lightBlue[k] = placed.colour.blue;
        const UnitPoint shown = MapToView({placed.u, placed.v}, shift);
        lights.lightU[k] = shown.u;
        lights.lightV[k] = shown.v;
        lights.lightMulti[k] = placed.intensity;
    }
    return regions;
}

void NormaliseLightIntensities(LightList& lights, int mode, double target)
{
    // Only the first m_lightCount intensities are normalised and written back; entries past that
    // count stay as they were.
    std::vector<double> intensities(lights.lightMulti.begin(),
                                    lights.lightMulti.begin() + std::max(lights.m_lightCount, 0));
    NormaliseIntensities(intensities, mode, target);
    std::copy(intensities.begin(), intensities.end(), lights.lightMulti.begin());
}
