/*
 * Checks the tone operators that turn float pictures into 8-bit ones: exact bytes for the
 * operators the program carries out itself, the part played by P1, P2 and the gamma, non-finite
 * and huge input, unknown codes, and identical bytes for any thread count. Drago is also compared
 * with FreeImage_TmoDrago03, where a differing byte passes only if a tone-mapped value within 1e-5
 * of ours, relative to its pixel's brightest channel, would round to the library's byte. The
 * fixture restores the built-in film table before and after each test, because one test overwrites
 * entries of FilmLut and others change the parallel thread count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <limits>
#include <string>
#include <vector>

#include "imaging/FilmLut.h"
#include "imaging/FinitePixels.h"
#include "imaging/ImageFile.h"
#include "imaging/ToneOperators.h"
#include "platform/ParallelRows.h"
#include "support/TestSupport.h"

namespace {


// Every code except TONE_REINHARD; the loops over this list check alpha, non-finite input,
// thread-count independence and non-float sources for these eight.
const int kOwnCodes[] = {TONE_STRAIGHT, TONE_DRAGO,     TONE_STRAIGHT_L, TONE_HABLE,
                         TONE_HEJL,     TONE_ACC_HABLE, TONE_DUIKER,     TONE_ACC_CH5};

// The lambda captures pixels by reference and is used only inside MakeFloatImage, while the vector
// still lives.
FreeImagePtr Row(const std::vector<FloatPixel>& pixels)
{
    return MakeFloatImage(static_cast<int>(pixels.size()), 1, [&](int x, int) { return pixels[x]; });
}

// Rows outer, columns inner, so two results of the same size line up pixel for pixel in SameBytes.
std::vector<BytePixel> BytesOf(FIBITMAP* image)
{
    std::vector<BytePixel> bytes;
    for (unsigned y = 0; y < FreeImage_GetHeight(image); ++y)
        for (unsigned x = 0; x < FreeImage_GetWidth(image); ++x)
            bytes.push_back(GetBytePixel(image, static_cast<int>(x), static_cast<int>(y)));
    return bytes;
}

// Formats each pixel as "(r,g,b,a) " for failure messages.
std::string Show(const std::vector<BytePixel>& bytes)
{
    std::string text;
    for (const BytePixel& p : bytes)
        text += "(" + std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + "," +
                std::to_string(p.a) + ") ";
    return text;
}

// Alpha is compared too, and vectors of different lengths never match, so a wrongly sized result
// fails instead of being compared on a common prefix.
bool SameBytes(const std::vector<BytePixel>& a, const std::vector<BytePixel>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b || a[i].a != b[i].a)
            return false;
    return true;
}

// Every test leaves the film table as start-up would: the built-in curve.
class ToneOperatorsTest : public ::testing::Test
{
protected:
    void SetUp() override { FillDefaultFilmLut(); }
    // Putting the table back here keeps a test that wrote into FilmLut from changing the bytes of
    // later tests; the thread count goes back to 0 for the same reason.
    void TearDown() override
    {
        FillDefaultFilmLut();
        SetParallelThreadCount(0);
    }
};

TEST_F(ToneOperatorsTest, NamesFollowTheCodeOrder)
{
    const std::vector<std::string> expected = {"straight", "Drago",     "Reinhard", "straight L", "Hable",
                                               "Heil/Burgess-Dawson", "Acc Hable", "Duiker", "Acc ch5"};
    // The assertion stops the test before the loop could index past the end of expected when the
    // count changes.
    ASSERT_EQ(kToneOperatorCount, 9);
    for (int code = 0; code < kToneOperatorCount; ++code)
        EXPECT_EQ(kToneOperatorNames[code], expected[code]) << code;
}

// One row of float pixels in and the bytes expected out; p1, p2 and gamma go to ApplyToneOperator
// as they stand.
struct ToneCase
{
    const char* what;
    int code;
    double p1, p2, gamma;
    std::vector<FloatPixel> in;
    std::vector<BytePixel> out;
};

TEST_F(ToneOperatorsTest, OwnOperatorsGiveExactBytes)
{
    const FloatPixel black{0, 0, 0};
    const std::vector<FloatPixel> unequal = {{4, 1, 0.25f}, {0.5f, 0.5f, 0.5f}};
    // Worked for the straight cases: 0.5 × 255 = 127.5 cuts to 127 and 0.999 × 255 = 254.745 to
    // 254, while 2 and -0.5 are held at 255 and 0. P1 0 or 1 applies no gamma, so 2.2 there
    // changes nothing; with P1 2, 0.5^(1/2.2) ≈ 0.730 gives 186 and 0.25^(1/2.2) ≈ 0.533 gives
    // 135. P2 0.25 lifts 0.25 to 0.5, giving 127, and 0.5 to 0.75, giving 191. Every expected
    // pixel has alpha 255.
    const ToneCase cases[] = {
        {"straight, the saver's values: value x 255 cut toward zero", TONE_STRAIGHT, 1, 0, 1,
         {{0.5f, 1, 2}, {0.1f, -0.5f, 0.999f}}, {{127, 255, 255, 255}, {25, 0, 254, 255}}},
        {"straight, P1 0 leaves the values as P1 1 does", TONE_STRAIGHT, 0, 0, 2.2,
         {{0.5f, 1, 2}}, {{127, 255, 255, 255}}},
        {"straight, P1 2 raises each channel to 1/gamma", TONE_STRAIGHT, 2, 0, 2.2,
         {{0.5f, 0.25f, 0}}, {{186, 135, 0, 255}}},
        {"straight, P2 is added before the gamma", TONE_STRAIGHT, 1, 0.25, 2.2,
         {{0.25f, 0.5f, 0.75f}}, {{127, 191, 255, 255}}},
        {"straight L keeps black black", TONE_STRAIGHT_L, 1, 0, 1, {black}, {{0, 0, 0, 255}}},
        {"straight L with gamma keeps black black", TONE_STRAIGHT_L, 2, 0, 2.2, {black}, {{0, 0, 0, 255}}},
        {"Hable, all black, gamma 1", TONE_HABLE, 1, 0, 1, {black, black}, {{255, 255, 255, 255}, {255, 255, 255, 255}}},
        {"Hable, all black, gamma 2.2", TONE_HABLE, 1, 0, 2.2, {black}, {{2, 2, 2, 255}}},
        {"Acc Hable, all black, gamma 1", TONE_ACC_HABLE, 1, 0, 1, {black}, {{255, 255, 255, 255}}},
        {"Acc Hable, all black, gamma 2.2", TONE_ACC_HABLE, 1, 0, 2.2, {black}, {{255, 255, 255, 255}}},
        {"Acc ch5, all black", TONE_ACC_CH5, 1, 0, 2.2, {black}, {{0, 0, 0, 255}}},
        {"Hable divides by the largest of the three maxima", TONE_HABLE, 1, 0, 1, unequal,
         {{255, 108, 32, 255}, {61, 61, 61, 255}}},
        {"Hable raises by the gamma twice", TONE_HABLE, 1, 0, 2.2, unequal,
         {{216, 147, 85, 255}, {113, 113, 113, 255}}},
        // Blue's maximum is the second pixel's; x * (1/x) falls just short of 1 there under Acc Hable.
        {"Acc Hable divides each channel by its own maximum", TONE_ACC_HABLE, 1, 0, 1, unequal,
         {{255, 255, 135, 255}, {61, 144, 254, 255}}},
        {"Acc ch5 divides each channel by its own maximum", TONE_ACC_CH5, 1, 0, 1, unequal,
         {{255, 255, 110, 255}, {98, 144, 255, 255}}},
        {"Heil/Burgess-Dawson: up to 0.004 gives 0, P1 and gamma unused", TONE_HEJL, 7, 0, 3,
         {{0.004f, 0.003f, -1}, {1e30f, 0, 0}}, {{0, 0, 0, 255}, {255, 0, 0, 255}}},
        {"Heil/Burgess-Dawson: P2 is the exposure", TONE_HEJL, 1, 1, 1,
         {{0.002f, 0.5f, 0}}, {{0, 214, 0, 255}}},
        {"Duiker: black, negative and NaN take the first entry", TONE_DUIKER, 0, 0, 2.2,
         {{0, -1, kNaN}, {-0.0f, -1e30f, 0}}, {{2, 2, 2, 255}, {2, 2, 2, 255}}},
        {"Duiker: the brightest byte is 254", TONE_DUIKER, 0, 0, 2.2,
         {{1e30f, 1e6f, 1000}}, {{254, 254, 254, 255}}},
        {"Duiker: mid-grey lands in the middle of the curve", TONE_DUIKER, 0, 0, 2.2,
         {{0.18f, 0.18f, 0.18f}}, {{129, 129, 129, 255}}},
    };
    // Each case becomes its own one-row image, so operators that scale by maxima see only that
    // case's pixels.
    for (const ToneCase& c : cases)
    {
        FreeImagePtr source = Row(c.in);
        FreeImagePtr result = ApplyToneOperator(source.get(), c.code, c.p1, c.p2, c.gamma);
        // The assertion stops the loop before BytesOf would read a null image.
        ASSERT_TRUE(result) << c.what;
        EXPECT_EQ(FreeImage_GetBPP(result.get()), 32u) << c.what;
        const std::vector<BytePixel> bytes = BytesOf(result.get());
        EXPECT_TRUE(SameBytes(bytes, c.out)) << c.what << ": got " << Show(bytes) << " want " << Show(c.out);
    }
}

// With P1 1 and gamma 1, the luminance-based straight L must reproduce each channel of plain
// straight to within one byte, for colours whose channels differ widely.
TEST_F(ToneOperatorsTest, StraightLReproducesColoursWithoutGamma)
{
    const std::vector<FloatPixel> colours = {{0.5f, 0.25f, 0.75f}, {0.9f, 0.1f, 0.2f}, {0.3f, 0.6f, 0.05f}};
    FreeImagePtr source = Row(colours);
    const std::vector<BytePixel> channel = BytesOf(ApplyToneOperator(source.get(), TONE_STRAIGHT, 1, 0, 1).get());
    const std::vector<BytePixel> luminance =
        BytesOf(ApplyToneOperator(source.get(), TONE_STRAIGHT_L, 1, 0, 1).get());
    ASSERT_EQ(channel.size(), luminance.size());
    for (size_t i = 0; i < channel.size(); ++i)
    {
        EXPECT_NEAR(luminance[i].r, channel[i].r, 1) << i;
        EXPECT_NEAR(luminance[i].g, channel[i].g, 1) << i;
        EXPECT_NEAR(luminance[i].b, channel[i].b, 1) << i;
    }
}

TEST_F(ToneOperatorsTest, GammaZeroActsAsGammaOneForTheFilmicCurves)
{
    FreeImagePtr source = MakeFloatImage(16, 3, [](int x, int y) {
        // Red runs from 0 at (0,0) to 0.05 × 227 = 11.35 at (15,2), green at half and blue at
        // twice that, so the curves are tried well above 1.
        const float v = 0.05f * static_cast<float>(x * x + y);
        return FloatPixel{v, 0.5f * v, 2.0f * v};
    });
    for (int code : {TONE_HABLE, TONE_ACC_HABLE, TONE_DUIKER, TONE_ACC_CH5})
    {
        const std::vector<BytePixel> zero = BytesOf(ApplyToneOperator(source.get(), code, 1.5, 0.2, 0).get());
        const std::vector<BytePixel> one = BytesOf(ApplyToneOperator(source.get(), code, 1.5, 0.2, 1).get());
        const std::vector<BytePixel> other = BytesOf(ApplyToneOperator(source.get(), code, 1.5, 0.2, 2.2).get());
        EXPECT_TRUE(SameBytes(zero, one)) << kToneOperatorNames[code];
        // Without this check the test would also pass if the gamma had no effect at all.
        EXPECT_FALSE(SameBytes(zero, other)) << kToneOperatorNames[code] << " should depend on the gamma";
    }
}

// With P1 0, Duiker must give the same bytes for gamma 1 and 4, over channels up to 0.3, 4.5 and
// 75 at x = 15.
TEST_F(ToneOperatorsTest, DuikerWithReferenceZeroIgnoresTheGamma)
{
    FreeImagePtr source = MakeFloatImage(16, 1, [](int x, int) { return FloatPixel{0.02f * x, 0.3f * x, 5.0f * x}; });
    const std::vector<BytePixel> flat = BytesOf(ApplyToneOperator(source.get(), TONE_DUIKER, 0, 0, 1).get());
    const std::vector<BytePixel> steep = BytesOf(ApplyToneOperator(source.get(), TONE_DUIKER, 0, 0, 4).get());
    EXPECT_TRUE(SameBytes(flat, steep));
}

// Only this test writes into FilmLut; the fixture's TearDown restores the built-in curve
// afterwards.
TEST_F(ToneOperatorsTest, DuikerInterpolatesRedOneEntryFurtherThanGreenAndBlue)
{
    // Distinct last entries show which of them each channel reads for a film code between 254 and 255.
    for (auto* table : {&FilmLut.red, &FilmLut.green, &FilmLut.blue})
    {
        (*table)[253] = 100;
        (*table)[254] = 100;
        (*table)[255] = 200;
    }
    FreeImagePtr source = Row({{168.5f, 168.5f, 168.5f}});  // film code about 254.5 with the built-in reference
    const std::vector<BytePixel> bytes = BytesOf(ApplyToneOperator(source.get(), TONE_DUIKER, 0, 0, 2.2).get());
    ASSERT_EQ(bytes.size(), 1u);
    EXPECT_EQ(bytes[0].r, 149);  // halfway between entries 254 and 255, over 256
    EXPECT_EQ(bytes[0].g, 199);  // entry 255 alone
    EXPECT_EQ(bytes[0].b, 199);
}

TEST_F(ToneOperatorsTest, UnknownCodesAndMissingSourcesGiveNoImage)
{
    FreeImagePtr source = Row({{0.5f, 0.5f, 0.5f}});
    // 9 equals kToneOperatorCount, one past the last code, and -1 lies below the first; both, like
    // a null source, must give an empty pointer.
    EXPECT_FALSE(ApplyToneOperator(source.get(), 9, 1, 0, 2.2));
    EXPECT_FALSE(ApplyToneOperator(source.get(), -1, 1, 0, 2.2));
    EXPECT_FALSE(ApplyToneOperator(nullptr, TONE_HABLE, 1, 0, 2.2));
}

TEST_F(ToneOperatorsTest, EveryCodeGivesAnImageOfTheSourceSize)
{
    FreeImagePtr source = MakeFloatImage(5, 3, [](int x, int y) { return FloatPixel{0.1f * x, 0.2f * y, 0.7f}; });
    for (int code = 0; code < kToneOperatorCount; ++code)
    {
        FreeImagePtr result = ApplyToneOperator(source.get(), code, 1, 0, 2.2);
        ASSERT_TRUE(result) << kToneOperatorNames[code];
        EXPECT_EQ(FreeImage_GetWidth(result.get()), 5u);
        EXPECT_EQ(FreeImage_GetHeight(result.get()), 3u);
        // Drago and Reinhard results come as 24-bit images, the rest as 32-bit; the alpha check
        // expects 255 from both as GetBytePixel reads them.
        const bool library = code == TONE_DRAGO || code == TONE_REINHARD;
        EXPECT_EQ(FreeImage_GetBPP(result.get()), library ? 24u : 32u) << kToneOperatorNames[code];
        for (const BytePixel& p : BytesOf(result.get()))
            EXPECT_EQ(p.a, 255) << kToneOperatorNames[code];
    }
}

TEST_F(ToneOperatorsTest, RowsKeepTheSourceOrder)
{
    // One value per row: 0, 0.4 and 0.8 times 255 cut to 0, 102 and 204, so a row filled from the
    // wrong source row would show.
    FreeImagePtr source = MakeFloatImage(2, 3, [](int, int y) { return FloatPixel{y * 0.4f, 0, 0}; });
    FreeImagePtr result = ToneMapStraight(source.get(), 1, 0, 0, 1);
    EXPECT_EQ(GetBytePixel(result.get(), 1, 0).r, 0);
    EXPECT_EQ(GetBytePixel(result.get(), 1, 1).r, 102);
    EXPECT_EQ(GetBytePixel(result.get(), 1, 2).r, 204);
}

TEST_F(ToneOperatorsTest, NonFiniteAndHugePixelsGiveDefinedBytes)
{
    const std::vector<FloatPixel> wild = {
        {kNaN, kInf, -kInf}, {1e30f, -1e30f, 3.4e38f}, {1e-45f, -0.0f, 1e-38f}, {0.5f, kNaN, 2}};
    FreeImagePtr source = Row(wild);
    struct Params
    {
        double p1, p2, gamma;
    };
    // Includes the corners: P1 0 (0/0 under Acc ch5), negative values and a gamma of 0 or below.
    const Params params[] = {{1, 0, 2.2}, {0, 0, 0}, {2, 0.5, 2.2}, {-1, -2, -1}, {1e30, 1e30, 1e-30}};
    // Here only an image with alpha 255 is required, for every own code and every parameter set;
    // the bytes themselves are pinned for straight below.
    for (int code : kOwnCodes)
        for (const Params& p : params)
        {
            FreeImagePtr result = ApplyToneOperator(source.get(), code, p.p1, p.p2, p.gamma);
            ASSERT_TRUE(result) << kToneOperatorNames[code];
            for (const BytePixel& b : BytesOf(result.get()))
                EXPECT_EQ(b.a, 255);
        }

    // NaN and -inf give 0; +inf, 1e30 and 3.4e38 give 255; the tiny values, -0 and -1e30 give 0;
    // 0.5 gives 127 and 2 gives 255.
    const std::vector<BytePixel> straight = BytesOf(ToneMapStraight(source.get(), 1, 0, 0, 1).get());
    EXPECT_TRUE(SameBytes(straight, {{0, 0, 0, 255}, {255, 0, 255, 255}, {0, 0, 0, 255}, {127, 0, 255, 255}}))
        << Show(straight);
}

TEST_F(ToneOperatorsTest, OwnOperatorsGiveTheSameBytesForAnyThreadCount)
{
    // Odd sizes leave a short last block of rows; the sun makes the maxima come from one block only.
    FreeImagePtr source = MakeFloatImage(37, 29, [](int x, int y) {
        // An integer mix of x and y, taken modulo 1000 and divided by 250, spreads values over 0
        // to 3.996 the same way on each run; blue at 1.3v − 0.1 starts at -0.1, so negative
        // channels are included.
        const unsigned h = (static_cast<unsigned>(x) * 2654435761u) ^ (static_cast<unsigned>(y) * 40503u);
        const float v = static_cast<float>(h % 1000u) / 250.0f;
        if (x == 30 && y == 21)
            return FloatPixel{5000, 4000, 3000};
        return FloatPixel{v, 0.6f * v, 1.3f * v - 0.1f};
    });
    for (int code : kOwnCodes)
    {
        // One thread, then five, on the same source; the bytes must be identical, not just close.
        SetParallelThreadCount(1);
        const std::vector<BytePixel> single = BytesOf(ApplyToneOperator(source.get(), code, 2, 0.3, 2.2).get());
        SetParallelThreadCount(5);
        const std::vector<BytePixel> several = BytesOf(ApplyToneOperator(source.get(), code, 2, 0.3, 2.2).get());
        EXPECT_TRUE(SameBytes(single, several)) << kToneOperatorNames[code];
    }
}

TEST_F(ToneOperatorsTest, ConvertsSourcesThatAreNotFloat)
{
    // A 4 by 2 image of white 24-bit pixels, so each own code must convert a non-float source, and
    // straight must give 255 at (3,1).
    FreeImagePtr bytes(FreeImage_Allocate(4, 2, 24));
    for (int y = 0; y < 2; ++y)
    {
        BYTE* p = FreeImage_GetScanLine(bytes.get(), y);
        for (int x = 0; x < 4; ++x, p += 3)
            p[FI_RGBA_RED] = p[FI_RGBA_GREEN] = p[FI_RGBA_BLUE] = 255;
    }
    for (int code : kOwnCodes)
    {
        FreeImagePtr result = ApplyToneOperator(bytes.get(), code, 1, 0, 2.2);
        ASSERT_TRUE(result) << kToneOperatorNames[code];
        EXPECT_EQ(FreeImage_GetWidth(result.get()), 4u);
    }
    EXPECT_EQ(GetBytePixel(ToneMapStraight(bytes.get(), 1, 0, 0, 1).get(), 3, 1).r, 255);
}

// Drago against the library's operator. Both give bytes, so "the same" means: every byte of ours is the
// library's, except where a tone-mapped value within 1e-5 of ours, relative to the brightest channel of its pixel,
// would round to the library's byte (a neighbouring one). The library keeps the colour conversion in single
// precision, so a channel far darker than its pixel's brightest is only as exact as that one (measured: up to
// 1.2e-5 of the dark channel itself, 1e-7 of the bright one).
struct DragoComparison
{
    // Channels compared; pixels left out by skip are not counted.
    long channels = 0;
    // Channels whose bytes differ at all, including those within tolerance.
    long differing = 0;
    long beyondTolerance = 0;  // differing by more than a rounding of a value within 1e-5 relative
    // Text of the first channel beyond tolerance, for the failure message.
    std::string firstFault;
};

// Compares ToneMapDrago with FreeImage_TmoDrago03 on `source`; pixels for which skip(pixel) holds are left out.
DragoComparison CompareDragoWithLibrary(FIBITMAP* source, double gamma, double exposure,
                                        const std::function<bool(const FIRGBF&)>& skip = nullptr)
{
    DragoComparison comparison;
    FreeImagePtr library(FreeImage_TmoDrago03(source, gamma, exposure));
    FreeImagePtr ours = ToneMapDrago(source, gamma, exposure);
    FreeImagePtr converted;
    FIBITMAP* floats = AsFloatRgb(source, converted);
    // A missing image counts as one fault, so a caller expecting beyondTolerance 0 fails and
    // prints "no image".
    if (!library || !ours || !floats)
    {
        comparison.beyondTolerance = 1;
        comparison.firstFault = "no image";
        return comparison;
    }
    // Built from the same float pixels, gamma and exposure, it gives each pixel's tone-mapped
    // linear values and their display mapping, used below to bound the bytes a nearby value could
    // round to.
    const DragoCurve curve(floats, gamma, exposure);
    const int width = static_cast<int>(FreeImage_GetWidth(floats));
    const int height = static_cast<int>(FreeImage_GetHeight(floats));
    for (int y = 0; y < height; ++y)
    {
        const auto* in = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(floats, y));
        for (int x = 0; x < width; ++x)
        {
            if (skip && skip(in[x]))
                continue;
            const BytePixel theirs = GetBytePixel(library.get(), x, y);
            const BytePixel mine = GetBytePixel(ours.get(), x, y);
            const std::array<double, 3> linear = curve.Linear(in[x]);
            // Example: linear values (0.8, 0.2, 0.01) give a tolerance of 8e-6 for all three
            // channels, which is 8e-4 of the darkest one's own value.
            const double tolerance = 1e-5 * std::max({linear[0], linear[1], linear[2]});
            const int theirBytes[3] = {theirs.r, theirs.g, theirs.b};
            const int myBytes[3] = {mine.r, mine.g, mine.b};
            for (int c = 0; c < 3; ++c)
            {
                ++comparison.channels;
                if (theirBytes[c] == myBytes[c])
                    continue;
                ++comparison.differing;
                const int low = DragoByte(curve.Display(linear[c] - tolerance));
                const int high = DragoByte(curve.Display(linear[c] + tolerance));
                // The library's byte passes only between the bytes of linear − tolerance and
                // linear + tolerance, both included.
                if (theirBytes[c] < low || theirBytes[c] > high)
                {
                    // Only the first fault's text is kept; later ones are just counted.
                    if (++comparison.beyondTolerance == 1)
                        comparison.firstFault = "pixel (" + std::to_string(x) + "," + std::to_string(y) +
                                                ") channel " + std::to_string(c) + ": library " +
                                                std::to_string(theirBytes[c]) + ", ours " +
                                                std::to_string(myBytes[c]) + " from " + std::to_string(linear[c]);
                }
            }
        }
    }
    return comparison;
}

FreeImagePtr RandomImage(int width, int height, unsigned seed, const std::function<FloatPixel(float, float, float)>& f)
{
    // A fixed seed gives the same image on each run, so a failure can be reproduced.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    return MakeFloatImage(width, height, [&](int, int) {
        const float a = unit(random), b = unit(random), c = unit(random);
        return f(a, b, c);
    });
}

TEST_F(ToneOperatorsTest, DragoMatchesTheLibraryOperator)
{
    struct Case
    {
        const char* what;
        FreeImagePtr image;
    };
    std::vector<Case> cases;
    // x / 1000 runs from 0 to 1.999 along a single row.
    cases.push_back({"grey gradient from black", MakeFloatImage(2000, 1, [](int x, int) {
                         const float v = x / 1000.0f;
                         return FloatPixel{v, v, v};
                     })});
    cases.push_back({"colour gradients", MakeFloatImage(300, 200, [](int x, int y) {
                         return FloatPixel{x / 100.0f, y / 150.0f, (x + y) / 400.0f};
                     })});
    cases.push_back({"colours over twenty stops", RandomImage(256, 128, 1, [](float a, float b, float c) {
                         return FloatPixel{std::exp(20 * a - 10), std::exp(20 * b - 10), std::exp(20 * c - 10)};
                     })});
    cases.push_back({"a very bright sun", MakeFloatImage(256, 128, [](int x, int y) {
                         if (x < 4 && y < 4)
                             return FloatPixel{50000, 40000, 30000};
                         return FloatPixel{0.2f + x / 512.0f, 0.3f + y / 256.0f, 0.6f};
                     })});
    cases.push_back({"tiny values, below the log-average's offset",
                     RandomImage(128, 64, 2, [](float a, float b, float c) {
                         return FloatPixel{1e-6f * a, 1e-7f * b, 1e-8f * c};
                     })});
    cases.push_back({"a third of the pixels black, one channel always 0", MakeFloatImage(128, 64, [](int x, int y) {
                         if ((x + y) % 3 == 0)
                             return FloatPixel{0, 0, 0};
                         return FloatPixel{x / 128.0f, 0, y / 64.0f};
                     })});
    cases.push_back({"all black", MakeFloatImage(16, 8, [](int, int) { return FloatPixel{0, 0, 0}; })});
    cases.push_back({"one grey", MakeFloatImage(16, 8, [](int, int) { return FloatPixel{0.3f, 0.3f, 0.3f}; })});
    struct Parameters
    {
        double gamma, exposure;
    };
    // 2.2 is the default; 1 skips the gamma curve; 1.95 lies in the band of the plain Rec. 709 curve; 3 and 1.5
    // move its linear foot either way; the exposures reach far beyond the maximum and below the average.
    const Parameters parameters[] = {{2.2, 0}, {1, 0}, {1.95, 0}, {3, 4}, {1.5, -2}, {1, 8}, {2.2, -8}};
    // Eight images under seven parameter pairs make 56 comparisons.
    for (const Case& c : cases)
        for (const Parameters& p : parameters)
        {
            const DragoComparison comparison = CompareDragoWithLibrary(c.image.get(), p.gamma, p.exposure);
            EXPECT_EQ(comparison.beyondTolerance, 0)
                << c.what << ", gamma " << p.gamma << ", exposure " << p.exposure << ": " << comparison.firstFault;
            // Rounding ties are rare: a few in ten thousand channels at most.
            EXPECT_LE(comparison.differing * 2000, comparison.channels)
                << c.what << ", gamma " << p.gamma << ", exposure " << p.exposure;
        }
}

TEST_F(ToneOperatorsTest, DragoMatchesTheLibraryOnARealPanorama)
{
    const wxString city = "/usr/share/blender/datafiles/studiolights/world/city.exr";
    FreeImagePtr panorama = LoadFloatImage(city);
    // The test needs a file outside the repository, so it is skipped rather than failed when the
    // file is absent.
    if (!panorama)
        GTEST_SKIP() << "blender-data is not installed";
    // The file holds a few hundred slightly negative channels; the library turns those into wrapped bytes
    // (and computes the rest of such a pixel from a chromaticity that means nothing), so they are left out
    // here and tested on their own below. They still count in the average, as in the library.
    const auto negative = [](const FIRGBF& p) { return p.red < 0 || p.green < 0 || p.blue < 0; };
    for (const double gamma : {2.2, 1.0})
    {
        const DragoComparison comparison = CompareDragoWithLibrary(panorama.get(), gamma, 0, negative);
        EXPECT_EQ(comparison.beyondTolerance, 0) << "gamma " << gamma << ": " << comparison.firstFault;
        // Measured: 13 (gamma 2.2) and 10 (gamma 1) of 1.57 million channels differ, each by one unit.
        EXPECT_LE(comparison.differing * 20000, comparison.channels) << "gamma " << gamma;
        // Keeps the test from passing on a file where skipping left almost nothing to compare.
        EXPECT_GT(comparison.channels, 1500000);
    }

    // Exposure 0.5 and thread counts 1 and 8 must give identical bytes on the large real image.
    SetParallelThreadCount(1);
    const std::vector<BytePixel> single = BytesOf(ToneMapDrago(panorama.get(), 2.2, 0.5).get());
    SetParallelThreadCount(8);
    EXPECT_TRUE(SameBytes(single, BytesOf(ToneMapDrago(panorama.get(), 2.2, 0.5).get())));
}

TEST_F(ToneOperatorsTest, DragoShowsValuesTheLibraryWrapsAsDark)
{
    // Where the library's bytes wrap round (a negative channel, or a gamma whose curve dips below 0 above its
    // linear foot), the byte is 0. The grey pixels set the average and the maximum.
    const std::vector<FloatPixel> pixels = {{0.5f, 0.5f, 0.5f}, {1, 1, 1}, {2, 2, 2}, {1, -0.01f, 0}};
    FreeImagePtr source = Row(pixels);
    FreeImagePtr library(FreeImage_TmoDrago03(source.get(), 1, 0));
    std::vector<BytePixel> expected = BytesOf(library.get());  // its last pixel is (255, 254, 0)
    ASSERT_EQ(expected.size(), 4u);
    // Only the last pixel's green is changed, from the library's 254 to 0; its red 255 and blue 0
    // stay the library's.
    expected[3] = {255, 0, 0, 255};
    const std::vector<BytePixel> linear = BytesOf(ToneMapDrago(source.get(), 1, 0).get());
    EXPECT_TRUE(SameBytes(linear, expected)) << Show(linear) << " expected " << Show(expected);

    // Gamma 0.5: tone-mapped values from 0.2025 to about 0.26 fall below 0 on the curve, which the library shows
    // as 248..255.
    FreeImagePtr ramp = MakeFloatImage(64, 1, [](int x, int) { return FloatPixel{x / 16.0f, x / 16.0f, x / 16.0f}; });
    FreeImagePtr wrapped(FreeImage_TmoDrago03(ramp.get(), 0.5, 0));
    FreeImagePtr ours = ToneMapDrago(ramp.get(), 0.5, 0);
    const DragoCurve curve(ramp.get(), 0.5, 0);
    int dips = 0;
    for (int x = 0; x < 64; ++x)
    {
        const FIRGBF p{x / 16.0f, x / 16.0f, x / 16.0f};
        // A value whose ×255 + 0.5 is below 0 would round below 0, and ours must show 0 there;
        // every other column must match the library.
        if (curve.Display(curve.Linear(p)[0]) * 255.0 + 0.5 < 0.0)
        {
            ++dips;
            EXPECT_EQ(GetBytePixel(ours.get(), x, 0).r, 0) << x;
        }
        else
            EXPECT_EQ(GetBytePixel(ours.get(), x, 0).r, GetBytePixel(wrapped.get(), x, 0).r) << x;
    }
    // Makes sure the ramp reached the dip at all, or only the matching branch would have been
    // checked.
    EXPECT_GT(dips, 0);
}

TEST_F(ToneOperatorsTest, DragoCountsNonFiniteChannelsAsZero)
{
    FreeImagePtr damaged = MakeFloatImage(40, 20, [](int x, int y) {
        if (x == 3 && y == 4)
            return FloatPixel{kNaN, 0.5f, kInf};
        if (x == 30 && y == 10)
            return FloatPixel{-kInf, kInf, kInf};
        return FloatPixel{x / 10.0f, y / 10.0f, 0.4f};
    });
    FreeImagePtr finite = FiniteCopy(damaged.get());
    ASSERT_TRUE(finite);
    // With TONE_DRAGO, P1 2.2 and P2 0 must give exactly what ToneMapDrago gives for gamma 2.2 and
    // exposure 0 on FiniteCopy's copy, so the damaged pixels at (3,4) and (30,10) are taken as
    // that copy has them.
    const std::vector<BytePixel> ours = BytesOf(ApplyToneOperator(damaged.get(), TONE_DRAGO, 2.2, 0, 0).get());
    EXPECT_TRUE(SameBytes(ours, BytesOf(ToneMapDrago(finite.get(), 2.2, 0).get())));
    // The finite copy must also stay within the library's tolerance.
    EXPECT_EQ(CompareDragoWithLibrary(finite.get(), 2.2, 0).beyondTolerance, 0);
}

TEST_F(ToneOperatorsTest, DragoConvertsOtherImageTypes)
{
    FreeImagePtr bytes(FreeImage_Allocate(64, 8, 24));
    for (int y = 0; y < 8; ++y)
    {
        BYTE* p = FreeImage_GetScanLine(bytes.get(), y);
        for (int x = 0; x < 64; ++x, p += 3)
        {
            p[FI_RGBA_RED] = static_cast<BYTE>(4 * x);
            p[FI_RGBA_GREEN] = static_cast<BYTE>(32 * y);
            p[FI_RGBA_BLUE] = static_cast<BYTE>(255 - 4 * x);
        }
    }
    const DragoComparison comparison = CompareDragoWithLibrary(bytes.get(), 2.2, 0);
    EXPECT_EQ(comparison.beyondTolerance, 0) << comparison.firstFault;
    // 64 × 8 × 3 = 1536: no pixel was left out, so every converted byte was compared.
    EXPECT_EQ(comparison.channels, 64 * 8 * 3);

    // The library's conversion of a float image with alpha limits every channel to 1 first, which would
    // flatten a sun; here the values are kept, as for float RGB.
    FreeImagePtr withAlpha(FreeImage_AllocateT(FIT_RGBAF, 32, 1));
    auto* p = reinterpret_cast<FIRGBAF*>(FreeImage_GetScanLine(withAlpha.get(), 0));
    for (int x = 0; x < 32; ++x)
        p[x] = {x / 8.0f, x / 8.0f, x / 8.0f, 0.5f};
    FreeImagePtr withoutAlpha = ConvertToFloatRgb(withAlpha.get());
    const std::vector<BytePixel> ours = BytesOf(ToneMapDrago(withAlpha.get(), 1, 0).get());
    EXPECT_TRUE(SameBytes(ours, BytesOf(ToneMapDrago(withoutAlpha.get(), 1, 0).get())));
    // Pixel 8 holds 1.0 and pixel 20 holds 2.5; had every channel been limited to 1 first, their
    // reds would be equal.
    EXPECT_LT(ours[8].r, ours[20].r) << Show(ours);
}

}  // namespace
