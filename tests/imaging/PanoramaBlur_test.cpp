#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "imaging/PanoramaBlur.h"
#include "imaging/PanoramaTestSupport.h"

namespace {

// A black image with one bright pixel.
FreeImagePtr Delta(int width, int height, int x0, int y0)
{
    return MakeFloatImage(width, height, [&](int x, int y) {
        const float v = x == x0 && y == y0 ? 1000.0f : 0.0f;
        return FloatPixel{v, v, v};
    });
}

TEST(PanoramaBlur, RowTapCountsWidenTowardsThePoles)
{
    struct Case
    {
        int width, height;
        float radius;
        int i, taps;
    };
    // Worked out independently in single precision: m = ceil(W / r) = 34 for the first block.
    const Case cases[] = {
        {1000, 500, 30, 0, 1000}, {1000, 500, 30, 1, 998}, {1000, 500, 30, 10, 816}, {1000, 500, 30, 40, 63},
        {1000, 500, 30, 250, 30}, {1000, 500, 30, 499, 998},
        // H / 2 is not an integer division: one, two and three rows work
        {100, 1, 5, 0, 100}, {100, 2, 5, 0, 100}, {100, 2, 5, 1, 5}, {100, 3, 5, 1, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LatitudeTapCount(c.width, c.height, c.radius, c.i), c.taps)
            << c.width << " x " << c.height << " r " << c.radius << " row " << c.i;
}

TEST(PanoramaBlur, AdaptiveTapCountsSaturate)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        int mode;
        float a, taps;
        int n, count;
    };
    const Case cases[] = {
        {1, 0.5f, 10, 10, 5},       {1, 1.0f, 10, 10, 1},        {1, 2.0f, 10, 10, 1},   {1, nan, 10, 10, 1},
        {1, -inf, 10, 10, INT_MAX}, {1, 0.5f, 1000, 30, 985},    {2, 1.0f, 10, 10, 20},  {2, 0.5f, 1000, 30, 1500},
        {2, nan, 10, 10, 1},        {2, inf, 10, 10, INT_MAX},   {2, -5.0f, 10, 10, 1},  {2, 3e9f, 10, 10, INT_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AdaptiveTapCount(c.mode, c.a, c.taps, c.n), c.count)
            << "mode " << c.mode << " a " << c.a << " taps " << c.taps;
}

TEST(PanoramaBlur, KernelWeighsTheCentreTwiceAndNormalises)
{
    const RaisedCosineKernel kernel = MakeRaisedCosineKernel(30);
    ASSERT_EQ(kernel.weights.size(), 30u);
    EXPECT_EQ(kernel.weights[0], 2.0f);
    for (size_t t = 1; t < 30; ++t)
        EXPECT_LT(kernel.weights[t], kernel.weights[t - 1]);
    EXPECT_GT(kernel.weights[29], 0.0f);
    // The weights of a raised cosine over half a period sum to n + 1, so the divisor is 2n.
    EXPECT_NEAR(kernel.divisor, 60.0f, 1e-4f);
}

// A bright pixel in the middle row of 1000 x 500 with radius 30 spreads over 30 taps both ways: to distances
// 0 to 29 in its column and its row, not beyond.
TEST(PanoramaBlur, PlainBlurReachesThirtyTapsAtTheEquator)
{
    const int width = 1000, height = 500, x0 = 500, y0 = 249;  // stored row 249 is row i = 250 from the top
    FreeImagePtr delta = Delta(width, height, x0, y0);
    FreeImagePtr blurred = BlurPanoramaRaisedCosine(delta.get(), 30.0);
    ASSERT_TRUE(blurred);
    for (int d : {1, 29})
    {
        EXPECT_GT(GetFloatPixel(blurred.get(), x0, y0 + d).g, 0.0f) << d;
        EXPECT_GT(GetFloatPixel(blurred.get(), x0, y0 - d).g, 0.0f) << d;
        EXPECT_GT(GetFloatPixel(blurred.get(), x0 + d, y0).g, 0.0f) << d;
        EXPECT_GT(GetFloatPixel(blurred.get(), x0 - d, y0).g, 0.0f) << d;
    }
    EXPECT_EQ(GetFloatPixel(blurred.get(), x0, y0 + 30).g, 0.0f);
    EXPECT_EQ(GetFloatPixel(blurred.get(), x0, y0 - 30).g, 0.0f);
    EXPECT_EQ(GetFloatPixel(blurred.get(), x0 + 30, y0).g, 0.0f);
    EXPECT_EQ(GetFloatPixel(blurred.get(), x0 - 30, y0).g, 0.0f);
    // The centre keeps its share of both kernels: 2/60 twice.
    EXPECT_NEAR(GetFloatPixel(blurred.get(), x0, y0).g, 1000.0f * (2.0f / 60) * (2.0f / 60), 1e-3f);
}

TEST(PanoramaBlur, TheHighestRowWrapsAllTheWayRoundButNothingCrossesTheTopOrBottom)
{
    const int width = 1000, height = 500;
    FreeImagePtr top = Delta(width, height, 500, height - 1);
    FreeImagePtr blurred = BlurPanoramaRaisedCosine(top.get(), 30.0);
    ASSERT_TRUE(blurred);
    for (int x = 0; x < width; ++x)
    {
        ASSERT_GT(GetFloatPixel(blurred.get(), x, height - 1).r, 0.0f) << x;
        ASSERT_EQ(GetFloatPixel(blurred.get(), x, height - 31).r, 0.0f) << x;
        ASSERT_EQ(GetFloatPixel(blurred.get(), x, 0).r, 0.0f) << x;
    }

    // Near the left edge of the middle row: across the seam to the right edge, 29 columns round and no more.
    FreeImagePtr left = Delta(width, height, 2, 249);
    blurred = BlurPanoramaRaisedCosine(left.get(), 30.0);
    EXPECT_GT(GetFloatPixel(blurred.get(), width - 1, 249).b, 0.0f);
    EXPECT_GT(GetFloatPixel(blurred.get(), width - 27, 249).b, 0.0f);
    EXPECT_EQ(GetFloatPixel(blurred.get(), width - 28, 249).b, 0.0f);
}

TEST(PanoramaBlur, ConstantImagesStayConstant)
{
    struct Size
    {
        int width, height;
    };
    for (Size size : {Size{64, 32}, Size{16, 1}, Size{16, 2}, Size{16, 3}})
    {
        FreeImagePtr flat = MakeFloatImage(size.width, size.height, [](int, int) { return FloatPixel{0.7f, 0.7f, 0.7f}; });
        struct Blurred
        {
            std::string name;
            FreeImagePtr image;
        };
        Blurred results[] = {
            {"plain r 5", BlurPanoramaRaisedCosine(flat.get(), 5.0)},
            {"plain r 100", BlurPanoramaRaisedCosine(flat.get(), 100.0)},
            {"adaptive mode 1", BlurPanoramaLatitude(flat.get(), 10.0, 1)},
            {"adaptive mode 2", BlurPanoramaLatitude(flat.get(), 10.0, 2)},
        };
        for (const Blurred& result : results)
        {
            ASSERT_TRUE(result.image) << result.name;
            for (int y = 0; y < size.height; ++y)
                for (int x = 0; x < size.width; ++x)
                    ASSERT_NEAR(GetFloatPixel(result.image.get(), x, y).r, 0.7f, 1e-5f)
                        << result.name << " " << size.width << " x " << size.height << " at " << x << ", " << y;
        }
        FreeImagePtr unspotted = AntiSpotFilter(flat.get());
        ASSERT_TRUE(unspotted);
        EXPECT_TRUE(SamePixels(unspotted.get(), flat.get())) << size.width << " x " << size.height;
    }
}

// Rows of equal pixels: the horizontal pass leaves them as the vertical pass made them.
TEST(PanoramaBlur, BrightPixelsGetOneVerticalTapInModeOne)
{
    const int y0 = 16;
    FreeImagePtr rows = MakeFloatImage(64, 32, [&](int, int y) {
        const float v = y == y0 ? 2.0f : 0.5f;
        return FloatPixel{v, v, v};
    });
    FreeImagePtr shorter = BlurPanoramaLatitude(rows.get(), 10.0, 1);
    FreeImagePtr longer = BlurPanoramaLatitude(rows.get(), 10.0, 2);
    ASSERT_TRUE(shorter && longer);
    EXPECT_FLOAT_EQ(GetFloatPixel(shorter.get(), 20, y0).r, 2.0f);
    EXPECT_GT(GetFloatPixel(shorter.get(), 20, y0 + 1).r, 0.5f);
    EXPECT_GT(GetFloatPixel(shorter.get(), 20, y0 - 4).r, 0.5f);
    EXPECT_FLOAT_EQ(GetFloatPixel(shorter.get(), 20, y0 - 5).r, 0.5f);  // a = 0.5 reaches 5 taps: distances 0..4
    EXPECT_LT(GetFloatPixel(longer.get(), 20, y0).r, 1.0f);
}

// A radius typed far past the page's width blurs as the width does, in about its time: radius 1e5 took seconds
// on a small page and 99999999 hours, on the window's thread.
TEST(PanoramaBlur, ARadiusPastTheWidthIsTheWidth)
{
    const int width = 48, height = 24;
    FreeImagePtr source = NoiseImage(width, height);
    for (int mode : {0, 1, 2})
    {
        auto blur = [&](double radius) {
            return mode == 0 ? BlurPanoramaRaisedCosine(source.get(), radius)
                             : BlurPanoramaLatitude(source.get(), radius, mode);
        };
        FreeImagePtr atWidth = blur(width);
        ASSERT_TRUE(atWidth);
        // Just past the width already blurs differently without the limit (one more tap, other weights).
        for (double radius : {width + 0.5, 1e5, 99999999.0, 1e300, std::numeric_limits<double>::infinity()})
        {
            const auto start = std::chrono::steady_clock::now();
            FreeImagePtr blurred = blur(radius);
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            ASSERT_TRUE(blurred);
            EXPECT_TRUE(SamePixels(blurred.get(), atWidth.get())) << "mode " << mode << " radius " << radius;
            EXPECT_LT(seconds, 2.0) << "mode " << mode << " radius " << radius;
        }
    }
    EXPECT_DOUBLE_EQ(UsefulBlurRadius(12.5, width), 12.5);
    EXPECT_DOUBLE_EQ(UsefulBlurRadius(-3.0, width), -3.0);
    EXPECT_TRUE(std::isnan(UsefulBlurRadius(std::nan(""), width)));
}

TEST(PanoramaBlur, NoRadiusMeansACopyAndNoProgress)
{
    struct Recorder : ProgressSink
    {
        int calls = 0;
        void Begin() override { ++calls; }
        void Progress(double) override { ++calls; }
        void End() override { ++calls; }
    } progress;
    FreeImagePtr source = NoiseImage(32, 16);
    for (double radius : {0.0, -3.0, std::nan("")})
    {
        FreeImagePtr plain = BlurPanoramaRaisedCosine(source.get(), radius, &progress);
        FreeImagePtr adaptive = BlurPanoramaLatitude(source.get(), radius, 2, &progress);
        ASSERT_TRUE(plain && adaptive);
        EXPECT_NE(plain.get(), source.get());
        EXPECT_TRUE(SamePixels(plain.get(), source.get())) << radius;
        EXPECT_TRUE(SamePixels(adaptive.get(), source.get())) << radius;
    }
    EXPECT_EQ(progress.calls, 0);

    FreeImagePtr bytes(FreeImage_Allocate(8, 4, 24));
    FreeImagePtr floats = BlurPanoramaRaisedCosine(bytes.get(), 2.0);
    ASSERT_TRUE(floats);
    EXPECT_EQ(FreeImage_GetImageType(floats.get()), FIT_RGBF);
    EXPECT_FALSE(BlurPanoramaRaisedCosine(nullptr, 2.0));
    EXPECT_FALSE(AntiSpotFilter(nullptr));
}

TEST(PanoramaBlur, ProgressRunsToFiftyThenToAHundredAndEndsWithZero)
{
    ThreadCount threads(2);
    struct Recorder : ProgressSink
    {
        std::vector<std::string> calls;
        std::vector<double> values;
        bool offThread = false;
        std::thread::id owner = std::this_thread::get_id();
        void Note(const char* call)
        {
            calls.push_back(call);
            offThread = offThread || std::this_thread::get_id() != owner;
        }
        void Begin() override { Note("begin"); }
        void Progress(double percent) override
        {
            Note("progress");
            values.push_back(percent);
        }
        void End() override { Note("end"); }
    };
    const int width = 512, height = 256;
    FreeImagePtr source = NoiseImage(width, height);
    for (int mode : {0, 1})
    {
        Recorder progress;
        FreeImagePtr result = mode == 0 ? BlurPanoramaRaisedCosine(source.get(), 6.0, &progress)
                                        : BlurPanoramaLatitude(source.get(), 6.0, mode, &progress);
        ASSERT_TRUE(result);
        EXPECT_FALSE(progress.offThread);
        ASSERT_GE(progress.values.size(), 5u);
        EXPECT_EQ(progress.calls.front(), "begin");
        EXPECT_EQ(progress.calls.back(), "end");
        const std::vector<double>& v = progress.values;
        EXPECT_EQ(v.front(), 0.0);
        EXPECT_EQ(v.back(), 0.0);
        const auto firstOfSecondPass = std::find(v.begin(), v.end(), 50.0);
        ASSERT_NE(firstOfSecondPass, v.end());
        EXPECT_DOUBLE_EQ(*(firstOfSecondPass - 1), 50.0 * (width - 1) / width);
        EXPECT_DOUBLE_EQ(v[v.size() - 2], 50.0 + 50.0 * (height - 1) / height);
        for (size_t i = 1; i + 1 < v.size(); ++i)
            EXPECT_GE(v[i], v[i - 1]);
    }
}

TEST(PanoramaBlur, IdenticalForAnyThreadCount)
{
    FreeImagePtr source = NoiseImage(256, 128);
    auto runAll = [&] {
        std::vector<FreeImagePtr> results;
        results.push_back(BlurPanoramaRaisedCosine(source.get(), 7.0));
        results.push_back(BlurPanoramaRaisedCosine(source.get(), 90.0));
        results.push_back(BlurPanoramaRaisedCosine(source.get(), 256.0));
        results.push_back(BlurPanoramaLatitude(source.get(), 7.0, 1));
        results.push_back(BlurPanoramaLatitude(source.get(), 7.0, 2));
        results.push_back(AntiSpotFilter(source.get()));
        return results;
    };
    std::vector<FreeImagePtr> one, many;
    {
        ThreadCount threads(1);
        one = runAll();
    }
    {
        ThreadCount threads(6);
        many = runAll();
    }
    for (size_t i = 0; i < one.size(); ++i)
    {
        ASSERT_TRUE(one[i] && many[i]);
        EXPECT_TRUE(SamePixels(one[i].get(), many[i].get())) << "operation " << i;
    }
}

// Turning the panorama by one column turns the blurred panorama by one column, to the bit: every pixel is
// computed the same way wherever it falls among the pixels worked on side by side.
TEST(PanoramaBlur, TurningThePanoramaTurnsTheResult)
{
    const int width = 63, height = 24;
    FreeImagePtr source = NoiseImage(width, height, 2.0f);
    FreeImagePtr turned = MakeFloatImage(width, height, [&](int x, int y) {
        return GetFloatPixel(source.get(), (x + width - 1) % width, y);
    });
    for (int mode : {0, 1, 2})
    {
        FreeImagePtr a = mode == 0 ? BlurPanoramaRaisedCosine(source.get(), 6.0) : BlurPanoramaLatitude(source.get(), 6.0, mode);
        FreeImagePtr b = mode == 0 ? BlurPanoramaRaisedCosine(turned.get(), 6.0) : BlurPanoramaLatitude(turned.get(), 6.0, mode);
        ASSERT_TRUE(a && b);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const FloatPixel p = GetFloatPixel(a.get(), (x + width - 1) % width, y);
                const FloatPixel q = GetFloatPixel(b.get(), x, y);
                ASSERT_EQ(std::memcmp(&p, &q, sizeof p), 0) << "mode " << mode << " at " << x << ", " << y;
            }
    }
}

// The plain blur worked out tap by tap in double precision, as its definition reads: the vertical pass clamps to
// the edge rows and reduces a distance modulo the height from the height on, the horizontal one wraps round.
std::vector<double> DirectBlur(FIBITMAP* image, double radius)
{
    const int width = static_cast<int>(FreeImage_GetWidth(image));
    const int height = static_cast<int>(FreeImage_GetHeight(image));
    const float r = static_cast<float>(radius);
    auto weight = [](int t, int taps) { return std::cos(3.14159265f * static_cast<double>(t) / taps) + 1.0; };
    auto at = [&](std::vector<double>& plane, int x, int y) -> double* { return &plane[3 * (static_cast<size_t>(y) * width + x)]; };
    std::vector<double> source(3 * static_cast<size_t>(width) * height), vertical(source.size()), result(source.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const FloatPixel p = GetFloatPixel(image, x, y);
            double* s = at(source, x, y);
            s[0] = p.r, s[1] = p.g, s[2] = p.b;
        }
    const int n = static_cast<int>(std::ceil(r));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            double sum[3] = {}, divisor = 0.0;
            for (int j = 0; j < n; ++j)
            {
                const int t = j >= height ? j % height : j;
                const double w = weight(j, n);
                const double* lower = at(source, x, std::max(y - t, 0));
                const double* upper = at(source, x, std::min(y + t, height - 1));
                for (int k = 0; k < 3; ++k)
                    sum[k] += j == 0 ? w * lower[k] : w * (lower[k] + upper[k]);
                divisor += j == 0 ? w : 2 * w;
            }
            for (int k = 0; k < 3; ++k)
                at(vertical, x, y)[k] = sum[k] / divisor;
        }
    for (int y = 0; y < height; ++y)
    {
        const int taps = LatitudeTapCount(width, height, r, height - 1 - y);
        for (int x = 0; x < width; ++x)
        {
            double sum[3] = {}, divisor = 0.0;
            for (int j = 0; j < taps; ++j)
            {
                const int t = j > width ? j % width : j;
                const double w = weight(j, taps);
                const double* left = at(vertical, ((x - t) % width + width) % width, y);
                const double* right = at(vertical, (x + t) % width, y);
                for (int k = 0; k < 3; ++k)
                    sum[k] += j == 0 ? w * left[k] : w * (left[k] + right[k]);
                divisor += j == 0 ? w : 2 * w;
            }
            for (int k = 0; k < 3; ++k)
                at(result, x, y)[k] = sum[k] / divisor;
        }
    }
    return result;
}

// However wide the reach, the result is the filter's to a hundred-thousandth of each value: radii below and past
// the height (where the vertical taps fold back onto the same rows), up to the whole width, on a panorama with
// a sun a hundred thousand times brighter than the sky, whose sums must not spoil the dark pixels beside it.
TEST(PanoramaBlur, EveryRadiusGivesTheFilterTapByTap)
{
    struct Case
    {
        int width, height;
        double radius;
    };
    const Case cases[] = {{96, 48, 8.0}, {96, 48, 25.0}, {96, 48, 47.5}, {96, 48, 48.0}, {96, 48, 70.0},
                          {96, 48, 96.0}, {61, 7, 61.0}, {40, 1, 33.0}, {300, 150, 120.0}};
    for (const Case& c : cases)
    {
        FreeImagePtr source = MakeFloatImage(c.width, c.height, [&](int x, int y) {
            if (x == c.width / 3 && y == c.height / 2)
                return FloatPixel{1e4f, 5e3f, 2e3f};
            const float v = 0.05f + 0.1f * static_cast<float>((x * 31 + y * 17) % 23) / 23.0f;
            return FloatPixel{v, 0.5f * v, 2.0f * v};
        });
        for (int threads : {1, 3})
        {
            ThreadCount count(threads);
            FreeImagePtr blurred = BlurPanoramaRaisedCosine(source.get(), c.radius);
            ASSERT_TRUE(blurred);
            const std::vector<double> expected = DirectBlur(source.get(), c.radius);
            double worst = 0.0;
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                {
                    const FloatPixel p = GetFloatPixel(blurred.get(), x, y);
                    const float got[3] = {p.r, p.g, p.b};
                    for (int k = 0; k < 3; ++k)
                    {
                        const double want = expected[3 * (static_cast<size_t>(y) * c.width + x) + k];
                        worst = std::max(worst, std::fabs(got[k] - want) / want);
                    }
                }
            EXPECT_LT(worst, 1e-5) << c.width << " x " << c.height << " radius " << c.radius << ", " << threads
                                   << " threads";
        }
    }
}

// Cancel reaches a blur through its progress: a receiver that throws stops it at once, on any path, and the blur
// after it is whole.
TEST(PanoramaBlur, AProgressReceiverThatThrowsStopsTheBlur)
{
    struct Stop
    {
    };
    struct Stopper : ProgressSink
    {
        int reports = 0;
        void Begin() override {}
        void Progress(double) override
        {
            if (++reports == 3)
                throw Stop();
        }
        void End() override {}
    };
    ThreadCount threads(3);
    FreeImagePtr source = NoiseImage(400, 200);
    for (int mode : {0, 1, 2})
        for (double radius : {6.0, 150.0})
        {
            Stopper stopper;
            EXPECT_THROW(mode == 0 ? BlurPanoramaRaisedCosine(source.get(), radius, &stopper)
                                   : BlurPanoramaLatitude(source.get(), radius, mode, &stopper),
                         Stop)
                << "mode " << mode << " radius " << radius;
            EXPECT_EQ(stopper.reports, 3);
        }
    FreeImagePtr again = BlurPanoramaRaisedCosine(source.get(), 150.0);
    ASSERT_TRUE(again);
    const std::vector<double> expected = DirectBlur(source.get(), 150.0);
    EXPECT_NEAR(GetFloatPixel(again.get(), 7, 100).g, expected[3 * (100 * 400 + 7) + 1], 1e-5);
}

TEST(AntiSpotFilter, DarkensOnlyBrightPixelsAndByAtMostHalfTheirSpot)
{
    const int width = 128, height = 64;
    FreeImagePtr source = MakeFloatImage(width, height, [](int x, int y) {
        const float base = 0.2f + 0.1f * static_cast<float>((x * 7 + y * 13) % 10) / 10.0f;
        if ((x == 30 && y == 20) || (x == 90 && y == 40) || (x == 91 && y == 40))
            return FloatPixel{50.0f, 40.0f, 30.0f};
        return FloatPixel{base, base * 0.9f, base * 1.1f};
    });
    FreeImagePtr result = AntiSpotFilter(source.get());
    FreeImagePtr plain = BlurPanoramaRaisedCosine(source.get(), width * 0.03125);
    FreeImagePtr adaptive = BlurPanoramaLatitude(source.get(), 10.0, 1);
    ASSERT_TRUE(result && plain && adaptive);

    double sum = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const FloatPixel s = GetFloatPixel(source.get(), x, y);
            sum += std::max({s.r, s.g, s.b});
        }
    const double mean = sum / (width * height);

    int darkened = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const FloatPixel s = GetFloatPixel(source.get(), x, y);
            const FloatPixel r = GetFloatPixel(result.get(), x, y);
            const FloatPixel c = GetFloatPixel(adaptive.get(), x, y);
            const FloatPixel b = GetFloatPixel(plain.get(), x, y);
            ASSERT_LE(r.r, s.r);
            ASSERT_LE(r.g, s.g);
            ASSERT_LE(r.b, s.b);
            if (std::max({s.r, s.g, s.b}) < mean)
            {
                ASSERT_EQ(std::memcmp(&r, &s, sizeof r), 0) << x << ", " << y;
                continue;
            }
            EXPECT_LE(s.r - r.r, 0.5f * std::max(0.0f, c.r - b.r) + 1e-5f) << x << ", " << y;
            EXPECT_LE(s.b - r.b, 0.5f * std::max(0.0f, c.b - b.b) + 1e-5f) << x << ", " << y;
            darkened += r.r < s.r;
        }
    EXPECT_GT(darkened, 0);
}

// Under the sanitizers: no undefined behaviour from values a tap count or a mean cannot hold.
TEST(PanoramaBlur, ExtremePixelsFinish)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    FreeImagePtr wild = MakeFloatImage(24, 12, [&](int x, int y) {
        if (x == 3 && y == 3)
            return FloatPixel{inf, 1, 1};
        if (x == 10 && y == 6)
            return FloatPixel{nan, nan, nan};
        if (x == 20 && y == 9)
            return FloatPixel{3e38f, 3e38f, -3e38f};
        return FloatPixel{0.5f, 0.25f, 2.0f};
    });
    EXPECT_TRUE(BlurPanoramaRaisedCosine(wild.get(), 5.0));
    EXPECT_TRUE(BlurPanoramaLatitude(wild.get(), 10.0, 1));
    EXPECT_TRUE(AntiSpotFilter(wild.get()));
    // Mode 2 lengthens with brightness and has no cap below the largest int: one pixel of a = 300 reaches
    // 3010 taps, far more than the 12 rows, which it goes round again and again.
    FreeImagePtr notANumber = MakeFloatImage(24, 12, [&](int x, int y) {
        const float v = x == 10 && y == 6 ? nan : 0.5f;
        return FloatPixel{v, v, v};
    });
    EXPECT_TRUE(BlurPanoramaLatitude(notANumber.get(), 10.0, 2));
    FreeImagePtr bright = MakeFloatImage(24, 12, [&](int x, int y) {
        const float v = x == 3 && y == 3 ? 300.0f : 0.5f;
        return FloatPixel{v, v, v};
    });
    FreeImagePtr longer = BlurPanoramaLatitude(bright.get(), 10.0, 2);
    ASSERT_TRUE(longer);
    EXPECT_LT(GetFloatPixel(longer.get(), 3, 3).r, 300.0f);
}

}  // namespace

// An image handed over is blurred in its own pixels, a strip of columns at a time, and must come out as the blur
// that reads a separate source: widths that are no multiple of the strip, the adaptive blurs, other pixel types.
TEST(PanoramaBlur, BlurringInPlaceGivesTheBlurOfASeparateSource)
{
    const FreeImagePtr noise = NoiseImage(301, 131, 3.0f);
    FreeImagePtr rgba(FreeImage_AllocateT(FIT_RGBAF, 301, 131));
    ASSERT_TRUE(rgba);
    for (int y = 0; y < 131; ++y)
    {
        const FIRGBF* from = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(noise.get(), y));
        FIRGBAF* to = reinterpret_cast<FIRGBAF*>(FreeImage_GetScanLine(rgba.get(), y));
        for (int x = 0; x < 301; ++x)
            to[x] = FIRGBAF{from[x].red, from[x].green, from[x].blue, 0.5f};
    }
    for (int threads : {1, 6})
    {
        ThreadCount count(threads);
        for (double radius : {0.0, 3.0, 40.0})
        {
            FreeImagePtr handed(FreeImage_Clone(noise.get()));
            FIBITMAP* const pixels = handed.get();
            FreeImagePtr inPlace = BlurPanoramaRaisedCosineInPlace(std::move(handed), radius);
            FreeImagePtr separate = BlurPanoramaRaisedCosine(noise.get(), radius);
            ASSERT_TRUE(inPlace && separate);
            EXPECT_EQ(inPlace.get(), pixels) << "a float image is blurred in its own pixels";
            EXPECT_TRUE(SamePixels(inPlace.get(), separate.get())) << threads << " threads, radius " << radius;

            FreeImagePtr fromRgba = BlurPanoramaRaisedCosineInPlace(FreeImagePtr(FreeImage_Clone(rgba.get())), radius);
            ASSERT_TRUE(fromRgba);
            EXPECT_TRUE(SamePixels(fromRgba.get(), separate.get())) << "RGBA, radius " << radius;
        }
        // A conversion is blurred in place too; a float source is read into a separate result.
        for (int mode : {1, 2})
        {
            FreeImagePtr converted = BlurPanoramaLatitude(rgba.get(), 9.0, mode);
            FreeImagePtr separate = BlurPanoramaLatitude(noise.get(), 9.0, mode);
            ASSERT_TRUE(converted && separate);
            EXPECT_TRUE(SamePixels(converted.get(), separate.get())) << threads << " threads, mode " << mode;
        }
    }
}

// One NaN or infinite channel (a damaged camera file) must not spread over the kernel's reach, which near the
// poles is every column: it blurs as a 0 would, in every blur, whether the image is handed over or only read.
TEST(PanoramaBlur, NonFiniteChannelsBlurAsZeros)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const FreeImagePtr zeroed = NoiseImage(120, 60, 2.0f);
    FreeImagePtr damaged(FreeImage_Clone(zeroed.get()));
    const struct
    {
        int x, y, channel;
        float value;
    } hits[] = {{10, 2, 0, nan}, {60, 30, 1, inf}, {119, 59, 2, -inf}};
    for (const auto& hit : hits)
    {
        reinterpret_cast<float*>(FreeImage_GetScanLine(damaged.get(), hit.y))[3 * hit.x + hit.channel] = hit.value;
        reinterpret_cast<float*>(FreeImage_GetScanLine(zeroed.get(), hit.y))[3 * hit.x + hit.channel] = 0.0f;
    }
    for (int mode : {0, 1, 2})
    {
        FreeImagePtr expected = mode == 0 ? BlurPanoramaRaisedCosine(zeroed.get(), 9.0)
                                          : BlurPanoramaLatitude(zeroed.get(), 9.0, mode);
        FreeImagePtr read = mode == 0 ? BlurPanoramaRaisedCosine(damaged.get(), 9.0)
                                      : BlurPanoramaLatitude(damaged.get(), 9.0, mode);
        ASSERT_TRUE(expected && read);
        EXPECT_TRUE(SamePixels(read.get(), expected.get())) << "mode " << mode;
    }
    FreeImagePtr handed = BlurPanoramaRaisedCosineInPlace(FreeImagePtr(FreeImage_Clone(damaged.get())), 9.0);
    ASSERT_TRUE(handed);
    EXPECT_TRUE(SamePixels(handed.get(), BlurPanoramaRaisedCosine(zeroed.get(), 9.0).get()));
}
