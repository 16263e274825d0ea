#include "imaging/PanoramaBlur.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "imaging/FinitePixels.h"
#include "imaging/ImageFile.h"
#include "platform/ParallelRows.h"
#include "platform/Saturate.h"

namespace {

constexpr float kPiF = 3.14159265f;
constexpr float kHalfPiF = 1.57079633f;

// Columns one vertical-pass task handles at a time: a band of rows of this width stays in the fast caches
// while the kernel runs up and down it.
constexpr int kStripPixels = 256;

int Width(FIBITMAP* image)
{
    return static_cast<int>(FreeImage_GetWidth(image));
}

int Height(FIBITMAP* image)
{
    return static_cast<int>(FreeImage_GetHeight(image));
}

float* FloatRow(FIBITMAP* image, int y)
{
    return reinterpret_cast<float*>(FreeImage_GetScanLine(image, y));
}


float RaisedCosineWeight(int t, int taps)
{
    const float angle = kPiF * static_cast<float>(t) / static_cast<float>(taps);
    return static_cast<float>(std::cos(static_cast<double>(angle))) + 1.0f;
}

// The divisor of a filtered value: the centre weight plus twice the sum of the others, summed in tap order.
template <class Weight>
float KernelDivisor(int taps, Weight&& weight)
{
    float others = 0.0f;
    for (int t = 1; t < taps; ++t)
        others += weight(t);
    return weight(0) + 2.0f * others;
}

// A kernel as the loops use it: weights from a table, or worked out tap by tap where no table fits in memory
// (a radius or a brightness so large that the tap count runs into the millions).
struct KernelView
{
    const float* table = nullptr;
    int taps = 0;
    float divisor = 0.0f;

    float Weight(int j) const { return table ? table[j] : RaisedCosineWeight(j, taps); }
};

// Kernels by tap count, each made once per blur and shared by all threads. Counts up to `slots` sit in a
// table of their own that threads read without waiting; larger ones are rare and sit in a locked map. Both are
// made outside any lock. Once the tables reach their memory limit, further counts get weights worked out tap by
// tap: the same values, much slower.
class KernelCache
{
public:
    KernelCache(size_t slots, long long floatLimit) : m_slots(slots), m_floatsLeft(floatLimit)
    {
    }
    ~KernelCache()
    {
        for (auto& slot : m_slots)
            delete slot.load();
    }
    KernelCache(const KernelCache&) = delete;
    KernelCache& operator=(const KernelCache&) = delete;

    KernelView Get(int taps)
    {
        if (static_cast<size_t>(taps) < m_slots.size())
        {
            std::atomic<RaisedCosineKernel*>& slot = m_slots[static_cast<size_t>(taps)];
            if (const RaisedCosineKernel* kernel = slot.load(std::memory_order_acquire))
                return View(*kernel);
            if (Reserve(taps))
            {
                auto made = std::make_unique<RaisedCosineKernel>(MakeRaisedCosineKernel(taps));
                RaisedCosineKernel* expected = nullptr;
                if (slot.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel))
                    return View(*made.release());
                m_floatsLeft += taps;
                return View(*expected);
            }
            return Computed(taps);
        }
        {
            std::lock_guard<std::mutex> hold(m_lock);
            auto found = m_large.find(taps);
            if (found != m_large.end())
                return View(*found->second);
        }
        if (!Reserve(taps))
            return Computed(taps);
        auto made = std::make_unique<RaisedCosineKernel>(MakeRaisedCosineKernel(taps));
        std::lock_guard<std::mutex> hold(m_lock);
        auto inserted = m_large.emplace(taps, std::move(made));
        if (!inserted.second)
            m_floatsLeft += taps;
        return View(*inserted.first->second);
    }

private:
    static KernelView View(const RaisedCosineKernel& kernel)
    {
        return KernelView{kernel.weights.data(), static_cast<int>(kernel.weights.size()), kernel.divisor};
    }

    KernelView Computed(int taps)
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            auto found = m_divisors.find(taps);
            if (found != m_divisors.end())
                return KernelView{nullptr, taps, found->second};
        }
        const float divisor = KernelDivisor(taps, [taps](int t) { return RaisedCosineWeight(t, taps); });
        std::lock_guard<std::mutex> hold(m_lock);
        m_divisors.emplace(taps, divisor);
        return KernelView{nullptr, taps, divisor};
    }

    bool Reserve(int taps)
    {
        if (m_floatsLeft.fetch_sub(taps) >= taps)
            return true;
        m_floatsLeft += taps;
        return false;
    }

    std::vector<std::atomic<RaisedCosineKernel*>> m_slots;
    std::atomic<long long> m_floatsLeft;
    std::mutex m_lock;
    std::map<int, std::unique_ptr<RaisedCosineKernel>> m_large;
    std::map<int, float> m_divisors;
};

// Tap index j (0 .. taps - 1) to the distance of its two samples: the vertical pass reduces distances modulo H
// from H on, the horizontal one modulo W only beyond W.
struct TapDistance
{
    int period;
    bool reduceAtPeriod;
    int operator()(int j) const
    {
        if (reduceAtPeriod ? j >= period : j > period)
            return j % period;
        return j;
    }
};

// One pixel's three filtered channels: the centre and the sample pairs that pair(t) points at (left or lower
// sample, right or upper sample, `offset` floats on), weighted tap by tap in tap order.
template <class Pair>
void FilterPixel(const KernelView& kernel, const TapDistance& distance, const float* centre, Pair&& pair,
                 size_t offset, float* out)
{
    auto run = [&](auto weight) {
        const float w0 = weight(0);
        float r = w0 * centre[0], g = w0 * centre[1], b = w0 * centre[2];
        for (int j = 1; j < kernel.taps; ++j)
        {
            const float* lower;
            const float* upper;
            pair(distance(j), lower, upper);
            lower += offset;
            upper += offset;
            const float w = weight(j);
            r += w * (lower[0] + upper[0]);
            g += w * (lower[1] + upper[1]);
            b += w * (lower[2] + upper[2]);
        }
        out[0] = r / kernel.divisor;
        out[1] = g / kernel.divisor;
        out[2] = b / kernel.divisor;
    };
    if (kernel.table)
        run([table = kernel.table](int j) { return table[j]; });
    else
        run([taps = kernel.taps](int j) { return RaisedCosineWeight(j, taps); });
}

// Four floats that the compiler keeps in one vector register; arithmetic on them is lane by lane, the same
// single-precision operations as on four separate floats.
typedef float Float4 __attribute__((vector_size(16)));

Float4 Load4(const float* p)
{
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void Store4(float* p, Float4 v)
{
    std::memcpy(p, &v, sizeof v);
}

Float4 Splat4(float x)
{
    return Float4{x, x, x, x};
}

typedef int Int4 __attribute__((vector_size(16)));

// Four neighbouring pixels (twelve floats, three vectors), each with its own kernel, filtered side by side.
// Every lane does what FilterPixel does for its channel: it adds its taps in order and stops at its own count
// (later taps leave it as it is). False, with nothing written, when a kernel has no table of weights.
template <class Pair>
bool FilterFour(const KernelView (&kernels)[4], const TapDistance& distance, const float* centre, Pair&& pair,
                size_t offset, float* out)
{
    int fewest = kernels[0].taps;
    int most = kernels[0].taps;
    for (const KernelView& kernel : kernels)
    {
        if (!kernel.table)
            return false;
        fewest = std::min(fewest, kernel.taps);
        most = std::max(most, kernel.taps);
    }
    const float* t0 = kernels[0].table;
    const float* t1 = kernels[1].table;
    const float* t2 = kernels[2].table;
    const float* t3 = kernels[3].table;
    // Lanes: pixel 0 r g b, pixel 1 r | pixel 1 g b, pixel 2 r g | pixel 2 b, pixel 3 r g b.
    Float4 a = Float4{t0[0], t0[0], t0[0], t1[0]} * Load4(centre);
    Float4 b = Float4{t1[0], t1[0], t2[0], t2[0]} * Load4(centre + 4);
    Float4 c = Float4{t2[0], t3[0], t3[0], t3[0]} * Load4(centre + 8);
    int j = 1;
    for (; j < fewest; ++j)
    {
        const float* lower;
        const float* upper;
        pair(distance(j), lower, upper);
        lower += offset;
        upper += offset;
        const float w0 = t0[j], w1 = t1[j], w2 = t2[j], w3 = t3[j];
        a += Float4{w0, w0, w0, w1} * (Load4(lower) + Load4(upper));
        b += Float4{w1, w1, w2, w2} * (Load4(lower + 4) + Load4(upper + 4));
        c += Float4{w2, w3, w3, w3} * (Load4(lower + 8) + Load4(upper + 8));
    }
    for (; j < most; ++j)
    {
        const float* lower;
        const float* upper;
        pair(distance(j), lower, upper);
        lower += offset;
        upper += offset;
        const int on0 = j < kernels[0].taps ? -1 : 0, on1 = j < kernels[1].taps ? -1 : 0;
        const int on2 = j < kernels[2].taps ? -1 : 0, on3 = j < kernels[3].taps ? -1 : 0;
        const float w0 = on0 ? t0[j] : 0.0f, w1 = on1 ? t1[j] : 0.0f;
        const float w2 = on2 ? t2[j] : 0.0f, w3 = on3 ? t3[j] : 0.0f;
        a = Int4{on0, on0, on0, on1} ? a + Float4{w0, w0, w0, w1} * (Load4(lower) + Load4(upper)) : a;
        b = Int4{on1, on1, on2, on2} ? b + Float4{w1, w1, w2, w2} * (Load4(lower + 4) + Load4(upper + 4)) : b;
        c = Int4{on2, on3, on3, on3} ? c + Float4{w2, w3, w3, w3} * (Load4(lower + 8) + Load4(upper + 8)) : c;
    }
    const float d0 = kernels[0].divisor, d1 = kernels[1].divisor, d2 = kernels[2].divisor, d3 = kernels[3].divisor;
    Store4(out, a / Float4{d0, d0, d0, d1});
    Store4(out + 4, b / Float4{d1, d1, d2, d2});
    Store4(out + 8, c / Float4{d2, d3, d3, d3});
    return true;
}

// Pixels 0 .. count - 1 of a run, pixel i with kernel kernelOf(i): out from centre and the pairs of pair(t),
// which point at the run's first pixel. Four at a time where the kernels allow, one at a time otherwise; the
// results are the same either way.
template <class KernelOf, class Pair>
void FilterPixels(int count, KernelOf&& kernelOf, const TapDistance& distance, const float* centre, Pair&& pair,
                  float* out)
{
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const KernelView kernels[4] = {kernelOf(i), kernelOf(i + 1), kernelOf(i + 2), kernelOf(i + 3)};
        const size_t offset = 3 * static_cast<size_t>(i);
        if (FilterFour(kernels, distance, centre + offset, pair, offset, out + offset))
            continue;
        for (int q = 0; q < 4; ++q)
            FilterPixel(kernels[q], distance, centre + offset + 3 * q, pair, offset + 3 * q, out + offset + 3 * q);
    }
    for (; i < count; ++i)
    {
        const size_t offset = 3 * static_cast<size_t>(i);
        FilterPixel(kernelOf(i), distance, centre + offset, pair, offset, out + offset);
    }
}

// `floats` values at once, all with the same kernel: out[k] from centre[k] and the pairs of rows or row
// positions that pair(t) points at (pointers that line up with centre). Each value sums its taps in tap order,
// as FilterPixel does; blocks of values keep their sums in registers while all the taps pass over them.
template <class Pair>
void FilterRun(const KernelView& kernel, const TapDistance& distance, const float* centre, size_t floats,
               Pair&& pair, float* out)
{
    constexpr size_t kVectors = 8;
    constexpr size_t kBlock = 4 * kVectors;
    const float w0 = kernel.Weight(0);
    size_t start = 0;
    for (; start + kBlock <= floats; start += kBlock)
    {
        Float4 sum[kVectors];
        for (size_t v = 0; v < kVectors; ++v)
            sum[v] = Splat4(w0) * Load4(centre + start + 4 * v);
        for (int j = 1; j < kernel.taps; ++j)
        {
            const float* lower;
            const float* upper;
            pair(distance(j), lower, upper);
            const Float4 w = Splat4(kernel.Weight(j));
            for (size_t v = 0; v < kVectors; ++v)
                sum[v] += w * (Load4(lower + start + 4 * v) + Load4(upper + start + 4 * v));
        }
        const Float4 divisor = Splat4(kernel.divisor);
        for (size_t v = 0; v < kVectors; ++v)
            Store4(out + start + 4 * v, sum[v] / divisor);
    }
    for (size_t k = start; k < floats; ++k)
    {
        float sum = w0 * centre[k];
        for (int j = 1; j < kernel.taps; ++j)
        {
            const float* lower;
            const float* upper;
            pair(distance(j), lower, upper);
            sum += kernel.Weight(j) * (lower[k] + upper[k]);
        }
        out[k] = sum / kernel.divisor;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The wide kernel by running sums. The weight 1 + cos(theta t) of tap distance t splits into a box and a cosine,
// and the cosine of a distance into cosines and sines of the two positions, so every filtered value follows from
// sums over the window of e(u), e(u) cos(theta u) and e(u) sin(theta u), which slide along with one sample in
// and one out per step: a constant cost per value whatever the radius. The sums are in double and start afresh
// at every block of values, so that neither rounding nor a bright sample long past carries far; blocks begin at
// fixed positions, so a value does not depend on how the work is cut among threads. The results agree with the
// tap-by-tap filter to far better than a millionth of the window's brightness.

// Tap counts up to this are filtered tap by tap, which is quicker there and keeps their results to the bit.
constexpr int kTapByTapMost = 24;

// One group of taps with distances 0 .. half - 1 and the weights 1 + cos(alpha + theta d) for the pair at d,
// kept as the factors of the three pair sums: sum, sum times cos(theta d), sum times sin(theta d).
struct SlidingWindow
{
    int half = 0;
    double box = 0.0;
    double cosine = 0.0;
    double sine = 0.0;
};

struct SlidingKernel
{
    double theta = 0.0;
    double centre = 0.0;   // weight of the centre sample
    double divisor = 0.0;  // sum of all the weights
    SlidingWindow windows[2];
    int windowCount = 0;
    int block = 0;  // values filtered from one fresh start of the sums
    std::vector<double> cosines;  // cos(theta o) and sin(theta o) for offsets o from a block's start
    std::vector<double> sines;
};

// The sum of the weights of taps 0 .. n - 1, the centre once and the others twice: 2n - 1 plus the Dirichlet sum.
double SlidingDivisor(int n, double theta)
{
    return 2.0 * n - 1.0 + std::sin((n - 0.5) * theta) / std::sin(0.5 * theta);
}

// The table of cosines and sines, rotated step by step from an exact value every 256 entries.
void FillCosSinTable(double theta, size_t count, std::vector<double>& cosines, std::vector<double>& sines)
{
    cosines.resize(count);
    sines.resize(count);
    const double stepCos = std::cos(theta);
    const double stepSin = std::sin(theta);
    for (size_t o = 0; o < count; ++o)
    {
        if (o % 256 == 0)
        {
            cosines[o] = std::cos(theta * static_cast<double>(o));
            sines[o] = std::sin(theta * static_cast<double>(o));
            continue;
        }
        cosines[o] = cosines[o - 1] * stepCos - sines[o - 1] * stepSin;
        sines[o] = sines[o - 1] * stepCos + cosines[o - 1] * stepSin;
    }
}

// The kernel of n taps whose distances are reduced modulo `period` from the period on (the vertical pass; 0 for
// none): tap j = m period + d falls on distance d, so the taps form groups m of the same distances, each a
// window with a weight shifted by alpha = theta m period. Whole groups share one window, the rest has its own.
SlidingKernel MakeSlidingKernel(int n, int period)
{
    SlidingKernel kernel;
    kernel.theta = static_cast<double>(kPiF) / n;
    kernel.divisor = SlidingDivisor(n, kernel.theta);
    const int groupTaps = period > 0 ? period : n;
    const int whole = n / groupTaps;
    const int rest = n - whole * groupTaps;
    auto centreOf = [&](int m) {
        const double alpha = kernel.theta * m * static_cast<double>(groupTaps);
        return m == 0 ? 2.0 : 2.0 * (1.0 + std::cos(alpha));
    };
    if (whole > 0)
    {
        SlidingWindow& window = kernel.windows[kernel.windowCount++];
        window.half = groupTaps;
        window.box = whole;
        for (int m = 0; m < whole; ++m)
        {
            const double alpha = kernel.theta * m * static_cast<double>(groupTaps);
            window.cosine += std::cos(alpha);
            window.sine -= std::sin(alpha);
            kernel.centre += centreOf(m);
        }
    }
    if (rest > 0)
    {
        const double alpha = kernel.theta * whole * static_cast<double>(groupTaps);
        SlidingWindow& window = kernel.windows[kernel.windowCount++];
        window.half = rest;
        window.box = 1.0;
        window.cosine = std::cos(alpha);
        window.sine = -std::sin(alpha);
        kernel.centre += centreOf(whole);
    }
    int widest = 1;
    for (int w = 0; w < kernel.windowCount; ++w)
        widest = std::max(widest, kernel.windows[w].half);
    kernel.block = std::max(2 * widest, 64);
    FillCosSinTable(kernel.theta, static_cast<size_t>(kernel.block) + static_cast<size_t>(widest), kernel.cosines,
                    kernel.sines);
    return kernel;
}

// Values `first` .. `end` - 1 of a run of `lanes` floats side by side (a strip of columns, a row's three
// channels): at(u) points at the lanes of position u, wherever u lies (the caller clamps or wraps), and out(y)
// at where value y goes. `first` must be the start of a block.
template <class SampleAt, class OutAt>
void SlidingFilter(const SlidingKernel& kernel, int first, int end, size_t lanes, SampleAt&& at, OutAt&& out,
                   std::vector<double>& scratch)
{
    const double* cosines = kernel.cosines.data();
    const double* sines = kernel.sines.data();
    // Offsets below 0 from the symmetric table.
    auto cosAt = [cosines](int o) { return cosines[o < 0 ? -o : o]; };
    auto sinAt = [sines](int o) { return o < 0 ? -sines[-o] : sines[o]; };
    // Per window: the right half's sums of e, e cos and e sin, then the left half's.
    scratch.assign(6 * static_cast<size_t>(kernel.windowCount) * lanes, 0.0);
    auto sums = [&](int window, int which) { return scratch.data() + (6 * static_cast<size_t>(window) + which) * lanes; };
    auto add = [lanes](double* s0, double* sc, double* ss, const float* e, double c, double s, double sign) {
        for (size_t k = 0; k < lanes; ++k)
        {
            const double v = sign * static_cast<double>(e[k]);
            s0[k] += v;
            sc[k] += v * c;
            ss[k] += v * s;
        }
    };
    std::vector<double> total(lanes);
    for (int start = first; start < end; start += kernel.block)
    {
        const int stop = std::min(end, start + kernel.block);
        for (int w = 0; w < kernel.windowCount; ++w)
        {
            for (int which = 0; which < 6; ++which)
                std::fill(sums(w, which), sums(w, which) + lanes, 0.0);
            for (int d = 1; d < kernel.windows[w].half; ++d)
            {
                add(sums(w, 0), sums(w, 1), sums(w, 2), at(start + d), cosAt(d), sinAt(d), 1.0);
                add(sums(w, 3), sums(w, 4), sums(w, 5), at(start - d), cosAt(-d), sinAt(-d), 1.0);
            }
        }
        for (int y = start; y < stop; ++y)
        {
            const int delta = y - start;
            const double c = cosAt(delta), s = sinAt(delta);
            const float* centre = at(y);
            for (size_t k = 0; k < lanes; ++k)
                total[k] = kernel.centre * static_cast<double>(centre[k]);
            for (int w = 0; w < kernel.windowCount; ++w)
            {
                const SlidingWindow& window = kernel.windows[w];
                if (window.half < 2)
                    continue;
                const double* r0 = sums(w, 0);
                const double* rc = sums(w, 1);
                const double* rs = sums(w, 2);
                const double* l0 = sums(w, 3);
                const double* lc = sums(w, 4);
                const double* ls = sums(w, 5);
                for (size_t k = 0; k < lanes; ++k)
                {
                    // Sums of e(u) cos and sin of theta (u - y) over each half, the left half's distances y - u.
                    const double rightCos = c * rc[k] + s * rs[k];
                    const double rightSin = c * rs[k] - s * rc[k];
                    const double leftCos = c * lc[k] + s * ls[k];
                    const double leftSin = s * lc[k] - c * ls[k];
                    total[k] += window.box * (r0[k] + l0[k]) + window.cosine * (rightCos + leftCos) +
                                window.sine * (rightSin + leftSin);
                }
            }
            float* target = out(y);
            for (size_t k = 0; k < lanes; ++k)
                target[k] = static_cast<float>(total[k] / kernel.divisor);
            if (y + 1 == stop)
                break;
            for (int w = 0; w < kernel.windowCount; ++w)
            {
                const int half = kernel.windows[w].half;
                if (half < 2)
                    continue;
                // The right half gives its nearest sample to the centre and takes one at its far end; the left
                // half takes the old centre and gives up its far end.
                add(sums(w, 0), sums(w, 1), sums(w, 2), at(y + 1), cosAt(delta + 1), sinAt(delta + 1), -1.0);
                add(sums(w, 0), sums(w, 1), sums(w, 2), at(y + half), cosAt(delta + half), sinAt(delta + half), 1.0);
                add(sums(w, 3), sums(w, 4), sums(w, 5), centre, c, s, 1.0);
                add(sums(w, 3), sums(w, 4), sums(w, 5), at(y - half + 1), cosAt(delta - half + 1),
                    sinAt(delta - half + 1), -1.0);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Vertical pass: out(x, y) from the column through (x, y) of `source`, rows past the edges replaced by the edge
// rows. Each row of a strip of columns is worked through in memory order, every pixel with its taps in order.

struct VerticalTaps
{
    bool adaptive = false;
    KernelView plain;  // the kernel of every pixel when not adaptive
    const SlidingKernel* sliding = nullptr;  // instead of `plain` when its taps are many
    int mode = 0;
    int n = 0;
    KernelCache* cache = nullptr;
};

// Rows of the source by index, so that the taps do not ask the library for each.
using RowTable = std::vector<const float*>;

// Filters `count` pixels of row y, from column `offset / 3` of the rows in `rows`, into `target`.
void VerticalStrip(const RowTable& rows, size_t offset, int y, int count, float* target, const VerticalTaps& taps)
{
    const int height = static_cast<int>(rows.size());
    const TapDistance distance{height, true};
    const float* centre = rows[static_cast<size_t>(y)] + offset;
    const auto pair = [&](int t, const float*& lower, const float*& upper) {
        lower = rows[static_cast<size_t>(std::max(y - t, 0))] + offset;
        upper = rows[static_cast<size_t>(std::min(y + t, height - 1))] + offset;
    };
    if (!taps.adaptive)
    {
        FilterRun(taps.plain, distance, centre, 3 * static_cast<size_t>(count), pair, target);
        return;
    }
    FilterPixels(
        count,
        [&](int i) {
            const float* c = centre + 3 * static_cast<size_t>(i);
            return taps.cache->Get(
                AdaptiveTapCount(taps.mode, (c[0] + c[1] + c[2]) / 3.0f, static_cast<float>(taps.n), taps.n));
        },
        distance, centre, pair, target);
}

// A blur asked to stop leaves the rest of its pixels, from any thread: its next report then throws.
bool Stopping(const ProgressSink* progress)
{
    return progress && progress->Stopping();
}

// Progress goes column by column: the columns are cut into chunks that run one after the other, each chunk's
// strips of `stripPixels` columns, times `parts` tasks per strip, in parallel.
template <typename Strip>
void ForEachColumnStrip(int width, int stripPixels, int parts, ProgressSink* progress, Strip&& strip)
{
    int chunkColumns = width;
    if (progress)
        chunkColumns = std::max(stripPixels, (width + 49) / 50);
    for (int first = 0; first < width; first += chunkColumns)
    {
        const int end = std::min(width, first + chunkColumns);
        if (progress)
            progress->Progress(50.0 * first / width);
        const int strips = (end - first + stripPixels - 1) / stripPixels;
        ParallelForEach(strips * parts, [&](int task) {
            const int x0 = first + (task / parts) * stripPixels;
            strip(x0, std::min(end, x0 + stripPixels), task % parts);
        });
    }
    if (progress)
        progress->Progress(50.0 * (width - 1) / width);
}

// Rows first .. end - 1 of a strip of `count` columns by running sums: out(y) points at where row y's values go.
template <class OutAt>
void VerticalSliding(const RowTable& rows, size_t offset, int count, int first, int end, const SlidingKernel& kernel,
                     OutAt&& out)
{
    thread_local std::vector<double> scratch;
    const int height = static_cast<int>(rows.size());
    SlidingFilter(
        kernel, first, end, 3 * static_cast<size_t>(count),
        [&](int u) { return rows[static_cast<size_t>(std::clamp(u, 0, height - 1))] + offset; }, out, scratch);
}

// From the source into a separate result. Within a strip of columns the rows are worked through in bands, so
// that a band's rows and the rows its taps reach stay in the second-level cache; with running sums a band is one
// of their blocks.
void VerticalPass(FIBITMAP* source, FIBITMAP* out, const VerticalTaps& taps, ProgressSink* progress)
{
    const int height = Height(source);
    RowTable rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[static_cast<size_t>(y)] = FloatRow(source, y);
    const int bandRows = taps.sliding ? taps.sliding->block : 64;
    const int bands = (height + bandRows - 1) / bandRows;
    ForEachColumnStrip(Width(source), kStripPixels, bands, progress, [&](int x0, int x1, int band) {
        const size_t offset = 3 * static_cast<size_t>(x0);
        const int first = band * bandRows;
        const int end = std::min(height, first + bandRows);
        if (taps.sliding)
        {
            VerticalSliding(rows, offset, x1 - x0, first, end, *taps.sliding,
                            [&](int y) { return FloatRow(out, y) + offset; });
            return;
        }
        for (int y = first; y < end && !Stopping(progress); ++y)
            VerticalStrip(rows, offset, y, x1 - x0, FloatRow(out, y) + offset, taps);
    });
}

// In place: each strip of columns is first copied aside whole, so the taps read the unfiltered values while the
// image's own rows take the results. The narrow strip keeps the copies small beside the image.
void VerticalPassInPlace(FIBITMAP* image, const VerticalTaps& taps, ProgressSink* progress)
{
    constexpr int kInPlaceStripPixels = 32;
    const int height = Height(image);
    ForEachColumnStrip(Width(image), kInPlaceStripPixels, 1, progress, [&](int x0, int x1, int) {
        const size_t offset = 3 * static_cast<size_t>(x0);
        const size_t stripFloats = 3 * static_cast<size_t>(x1 - x0);
        // Kept by the thread from strip to strip: fresh buffers would be fresh pages each time.
        thread_local std::vector<float> block;
        thread_local RowTable rows;
        block.resize(stripFloats * static_cast<size_t>(height));
        rows.resize(static_cast<size_t>(height));
        for (int y = 0; y < height; ++y)
        {
            float* copy = block.data() + stripFloats * static_cast<size_t>(y);
            std::memcpy(copy, FloatRow(image, y) + offset, stripFloats * sizeof(float));
            rows[static_cast<size_t>(y)] = copy;
        }
        if (taps.sliding)
        {
            VerticalSliding(rows, 0, x1 - x0, 0, height, *taps.sliding,
                            [&](int y) { return FloatRow(image, y) + offset; });
            return;
        }
        for (int y = 0; y < height && !Stopping(progress); ++y)
            VerticalStrip(rows, 0, y, x1 - x0, FloatRow(image, y) + offset, taps);
    });
}

// ---------------------------------------------------------------------------------------------------------------
// Horizontal pass, in place on the vertical pass's result: each row is copied into a buffer that continues it
// past both ends (the wrap), then written back filtered.

struct HorizontalTaps
{
    float radius = 0.0f;
    bool adaptive = false;
    int mode = 0;
    int n = 0;
    KernelCache* cache = nullptr;
};

struct RowScratch
{
    std::vector<float> wrapped;
    std::vector<int> counts;
    SlidingKernel sliding;  // of the last row that needed one: the rows of a block mostly share their tap count
    int slidingTaps = 0;
    std::vector<double> sums;
};

void HorizontalRow(float* row, int width, int height, int i, const HorizontalTaps& taps, RowScratch& scratch)
{
    float reach = 0.0f;
    const int rowTaps = LatitudeTapCount(width, height, taps.radius, i, &reach);
    const TapDistance distance{width, false};

    int largest = rowTaps;
    if (taps.adaptive)
    {
        const float ceilReach = std::ceil(reach);
        scratch.counts.resize(static_cast<size_t>(width));
        largest = 1;
        for (int x = 0; x < width; ++x)
        {
            const float* p = row + 3 * static_cast<size_t>(x);
            const int count = AdaptiveTapCount(taps.mode, (p[0] + p[1] + p[2]) / 3.0f, ceilReach, taps.n);
            scratch.counts[static_cast<size_t>(x)] = count;
            largest = std::max(largest, count);
        }
    }
    // Distances never exceed the width, so the row continued by that much on each side is enough.
    const int pad = std::min(largest - 1, width);
    const size_t rowFloats = 3 * static_cast<size_t>(width);
    scratch.wrapped.resize(rowFloats + 6 * static_cast<size_t>(pad));
    float* middle = scratch.wrapped.data() + 3 * static_cast<size_t>(pad);
    std::memcpy(middle, row, rowFloats * sizeof(float));
    for (int p = 1; p <= pad; ++p)
    {
        const size_t before = 3 * static_cast<size_t>((width - p % width) % width);
        const size_t after = 3 * static_cast<size_t>((p - 1) % width);
        std::memcpy(middle - 3 * static_cast<ptrdiff_t>(p), row + before, 3 * sizeof(float));
        std::memcpy(middle + rowFloats + 3 * static_cast<size_t>(p - 1), row + after, 3 * sizeof(float));
    }

    if (!taps.adaptive && rowTaps > kTapByTapMost)
    {
        if (scratch.slidingTaps != rowTaps)
        {
            scratch.sliding = MakeSlidingKernel(rowTaps, 0);
            scratch.slidingTaps = rowTaps;
        }
        SlidingFilter(
            scratch.sliding, 0, width, 3,
            [&](int u) {
                if (u < -pad || u >= width + pad)
                    u = (u % width + width) % width;
                return middle + 3 * static_cast<ptrdiff_t>(u);
            },
            [&](int x) { return row + 3 * static_cast<size_t>(x); }, scratch.sums);
        return;
    }
    if (!taps.adaptive)
    {
        FilterRun(
            taps.cache->Get(rowTaps), distance, middle, rowFloats,
            [&](int t, const float*& lower, const float*& upper) {
                lower = middle - 3 * static_cast<ptrdiff_t>(t);
                upper = middle + 3 * static_cast<ptrdiff_t>(t);
            },
            row);
        return;
    }
    FilterPixels(
        width, [&](int x) { return taps.cache->Get(scratch.counts[static_cast<size_t>(x)]); }, distance, middle,
        [&](int t, const float*& lower, const float*& upper) {
            lower = middle - 3 * static_cast<ptrdiff_t>(t);
            upper = middle + 3 * static_cast<ptrdiff_t>(t);
        },
        row);
}

void HorizontalPass(FIBITMAP* image, const HorizontalTaps& taps, ProgressSink* progress)
{
    const int width = Width(image);
    const int height = Height(image);
    ParallelChunks(
        height, progress, [&](int i) { progress->Progress(50.0 + 50.0 * i / height); },
        [&](int first, int end) {
            // Kept by the thread from row block to row block: fresh buffers would be fresh pages each time.
            thread_local RowScratch scratch;
            for (int i = first; i < end && !Stopping(progress); ++i)
                HorizontalRow(FloatRow(image, height - 1 - i), width, height, i, taps, scratch);
        });
    if (progress)
        progress->Progress(50.0 + 50.0 * (height - 1) / height);
}

// Both blurs: mode 0 is the plain one. `owned`, when set, holds `image` and may be overwritten.
FreeImagePtr Blur(FIBITMAP* image, FreeImagePtr owned, double radius, int mode, ProgressSink* progress)
{
    if (!image)
        return nullptr;
    const auto r = static_cast<float>(UsefulBlurRadius(radius, Width(image)));
    const bool floatRgb = FreeImage_GetImageType(image) == FIT_RGBF;
    if (!(r > 0.0f))
        return owned && floatRgb ? std::move(owned) : FloatRgbCopy(image);
    FreeImagePtr converted;
    FIBITMAP* source = AsFloatRgb(image, converted);
    if (!source)
        return nullptr;
    // A conversion is ours to overwrite, as is a float image handed over: the blur then needs no second image.
    FreeImagePtr result = converted ? std::move(converted) : floatRgb ? std::move(owned) : nullptr;
    owned.reset();
    // A NaN or infinite channel would spread over the kernel's whole reach, up to every column near the poles: it
    // counts as 0, as wherever an image is reduced. An image of our own is mended where it stands; a caller's is
    // copied, and the copy is then blurred in place.
    if (result)
        ZeroNonFinite(result.get());
    else
        result = FiniteCopy(source);
    if (result)
        source = result.get();
    const bool inPlace = result != nullptr;
    const int width = Width(source);
    const int height = Height(source);
    if (!inPlace)
        result = AllocateImageOnFreshPages(FIT_RGBF, width, height, 96);
    if (!result)
        return nullptr;

    const int n = std::max(1, SaturateToInt(std::ceil(r)));
    // Tap counts reach the width at the poles; the adaptive blur's longer reach goes a few widths beyond, and
    // further only for extreme brightness. Near the poles nearly every pixel of the longer reach has a count of
    // its own, thousands of tables of thousands of weights: they may take as much memory as the image.
    const int side = std::max(width, height);
    const long long imageFloats = 3LL * width * height;
    KernelCache cache(4 * static_cast<size_t>(side) + 2, std::max(32LL << 20, imageFloats));
    VerticalTaps vertical;
    vertical.adaptive = mode != 0;
    SlidingKernel sliding;
    if (!vertical.adaptive && n > kTapByTapMost)
    {
        sliding = MakeSlidingKernel(n, height);
        vertical.sliding = &sliding;
    }
    else if (!vertical.adaptive)
        vertical.plain = cache.Get(n);
    vertical.mode = mode;
    vertical.n = n;
    vertical.cache = &cache;
    HorizontalTaps horizontal;
    horizontal.radius = r;
    horizontal.adaptive = mode != 0;
    horizontal.mode = mode;
    horizontal.n = n;
    horizontal.cache = &cache;

    if (progress)
        progress->Begin();
    if (inPlace)
        VerticalPassInPlace(result.get(), vertical, progress);
    else
        VerticalPass(source, result.get(), vertical, progress);
    HorizontalPass(result.get(), horizontal, progress);
    if (progress)
    {
        progress->Progress(0.0);
        progress->End();
    }
    return result;
}

}  // namespace

double UsefulBlurRadius(double radius, int width)
{
    const double widest = std::max(1, width);
    return radius > widest ? widest : radius;
}

RaisedCosineKernel MakeRaisedCosineKernel(int taps)
{
    RaisedCosineKernel kernel;
    if (taps <= 0)
        return kernel;
    kernel.weights.resize(static_cast<size_t>(taps));
    for (int t = 0; t < taps; ++t)
        kernel.weights[static_cast<size_t>(t)] = RaisedCosineWeight(t, taps);
    kernel.divisor = KernelDivisor(taps, [&](int t) { return kernel.weights[static_cast<size_t>(t)]; });
    return kernel;
}

int LatitudeTapCount(int width, int height, float radius, int i, float* reach)
{
    const float m = std::ceil(static_cast<float>(width) / radius);
    const float angle = kHalfPiF * static_cast<float>(i) / (static_cast<float>(height) / 2.0f);
    const auto f = static_cast<float>(
        std::pow(std::fabs(std::cos(static_cast<double>(angle))), static_cast<double>(kPiF * m)));
    const float w = (1.0f - f) * radius + f * static_cast<float>(width);
    if (reach)
        *reach = w;
    return std::max(1, SaturateToInt(std::ceil(w)));
}

int AdaptiveTapCount(int mode, float a, float taps, int n)
{
    const auto plain = static_cast<float>(n);
    const float count = mode == 1 ? taps - a * plain : a * taps + taps;
    return std::max(1, SaturateToInt(count));
}

FreeImagePtr BlurPanoramaRaisedCosine(FIBITMAP* image, double radius, ProgressSink* progress)
{
    return Blur(image, nullptr, radius, 0, progress);
}

FreeImagePtr BlurPanoramaRaisedCosineInPlace(FreeImagePtr image, double radius, ProgressSink* progress)
{
    FIBITMAP* pixels = image.get();
    return Blur(pixels, std::move(image), radius, 0, progress);
}

FreeImagePtr BlurPanoramaLatitude(FIBITMAP* image, double radius, int mode, ProgressSink* progress)
{
    // Mode 0 would select the plain blur inside; here every mode other than 1 lengthens the reach.
    return Blur(image, nullptr, radius, mode == 1 ? 1 : 2, progress);
}

FreeImagePtr AntiSpotFilter(FIBITMAP* image)
{
    if (!image)
        return nullptr;
    FreeImagePtr converted;
    FIBITMAP* source = AsFloatRgb(image, converted);
    if (!source)
        return nullptr;
    const int width = Width(source);
    const int height = Height(source);
    FreeImagePtr blurred = Blur(source, nullptr, std::max(width, height) * 0.03125, 0, nullptr);
    // The adaptive blur's image becomes the result, pixel by pixel, once its value has been used.
    FreeImagePtr result = Blur(source, nullptr, 10.0, 1, nullptr);
    if (!blurred || !result)
        return nullptr;

    auto largest = [](const float* p) {
        float m = p[0];
        if (p[1] > m)
            m = p[1];
        if (p[2] > m)
            m = p[2];
        return m;
    };
    struct Brightness
    {
        double sum;
        float max;
    };
    const Brightness total = ParallelRowsReduce(
        height, Brightness{0.0, 0.0f},
        [&](int y0, int y1) {
            Brightness part{0.0, 0.0f};
            for (int y = y0; y < y1; ++y)
            {
                const float* p = FloatRow(source, y);
                for (int x = 0; x < width; ++x, p += 3)
                {
                    const float m = largest(p);
                    part.sum += m;
                    if (m > part.max)
                        part.max = m;
                }
            }
            return part;
        },
        [](Brightness a, Brightness b) { return Brightness{a.sum + b.sum, b.max > a.max ? b.max : a.max}; });
    const double mean = total.sum / (static_cast<double>(width) * static_cast<double>(height));
    const double max = total.max;

    ParallelRows(height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
        {
            const float* s = FloatRow(source, y);
            const float* b = FloatRow(blurred.get(), y);
            float* c = FloatRow(result.get(), y);
            for (int x = 0; x < width; ++x, s += 3, b += 3, c += 3)
            {
                const float m = largest(s);
                float spot[3] = {0.0f, 0.0f, 0.0f};
                if (!(m < mean))
                {
                    // Where every pixel is as bright as the brightest, u is not a number and so is the spot:
                    // the comparison below then keeps the pixel.
                    double u = 0.5 * (m - mean) / (max - mean);
                    if (u > 1.0)
                        u = 1.0;
                    const auto factor = static_cast<float>(u);
                    for (int k = 0; k < 3; ++k)
                    {
                        spot[k] = (c[k] - b[k]) * factor;
                        if (spot[k] < 0.0f)
                            spot[k] = 0.0f;
                    }
                }
                float darker[3];
                for (int k = 0; k < 3; ++k)
                {
                    darker[k] = s[k] - spot[k];
                    if (darker[k] < 0.0f)
                        darker[k] = 0.0f;
                }
                const bool replace = s[0] + s[1] + s[2] > darker[0] + darker[1] + darker[2];
                for (int k = 0; k < 3; ++k)
                    c[k] = replace ? darker[k] : s[k];
            }
        }
    });
    return result;
}
