/*
 * Tests how one source panorama and the per-kind settings records become the first pages of a set:
 * GenerateFirstPages returns the icon, background, environment and reflection images together with
 * their page records and names. Most tests rebuild a page by calling the imaging operation
 * directly (crop, filmic or straight tone map, box rescale, raised-cosine blur, reprojection) and
 * require the generated page to equal it pixel for pixel. Others change one field in the fixture's
 * copy of the default records to pick a format, a reprojection, a tone code or a size. The rest
 * cover a run under an address-space limit, MakeBlurredCopy, MakePagePictureImages, and keeping
 * values above 1 in an RGBA panorama read back from EXR.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <array>
#include <vector>

#include "imaging/DisplayBitmap.h"
#include "imaging/ExrCodec.h"
#include "imaging/ImageFile.h"
#include "imaging/PanoramaBlur.h"
#include "imaging/Reprojection.h"
#include "imaging/ToneOperators.h"
#include "makeset/FirstGenerationCore.h"
#include "makeset/MakeSetTestSupport.h"
#include "makeset/PageOperationRules.h"
#include "platform/ParallelRows.h"
#include "support/TestSupport.h"
#include "support/UnderSanitizer.h"

namespace {

using makeset::Panorama;
using makeset::SameImage;

// Counts calls to Begin, Progress and End, so tests can check that every Begin is matched by an
// End and how many operations drove the bar.
class RecordingProgress : public ProgressSink
{
public:
    void Begin() override { ++begins; }
    void Progress(double) override { ++reports; }
    void End() override { ++ends; }
    int begins = 0, reports = 0, ends = 0;
};

// Takes a snapshot of the source before generation, so a test can show afterwards that the source
// was only read.
FreeImagePtr Clone(FIBITMAP* image)
{
    return FreeImagePtr(FreeImage_Clone(image));
}

// Each test starts from its own copy of the default kind records, so edits made in one test never
// reach another; the image library is set up before any image is made.
class FirstGeneration_ : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitImageLibrary();
        kinds = DefaultAppSettings().kinds;
    }
    std::array<ImageKindSettings, IMAGE_KIND_COUNT> kinds;
};

TEST_F(FirstGeneration_, DefaultSettingsMakeTheFourPagesFromAnUntouchedSource)
{
    FreeImagePtr source = Panorama(256, 128);
    FreeImagePtr before = Clone(source.get());
    RecordingProgress progress;
    std::vector<int> stages;
    // The stage callback records the order in which pages are made; the test expects icon,
    // background, environment, reflection.
    FirstGeneration made = GenerateFirstPages(source.get(), FIF_HDR, "/sets/my pano.2.hdr", kinds, &progress,
                                              [&](GenerationStage stage) { stages.push_back(stage); });

    EXPECT_TRUE(SameImage(source.get(), before.get())) << "the source is only read";
    EXPECT_EQ(stages, (std::vector<int>{STAGE_ICON, STAGE_BACKGROUND, STAGE_ENVIRONMENT, STAGE_REFLECTION}));

    // Each expected page below repeats one operation with the default numbers: the icon is a
    // 128-pixel square patch, and the background is Hable filmic with exposure 1 and gamma 2.2, a
    // gamma that is also stored in backgroundGamma.
    FreeImagePtr icon = CropSquarePatch(source.get(), 128, 128, 128);
    EXPECT_TRUE(SameImage(made.images[PAGE_ICON].get(), icon.get()));

    FreeImagePtr background = ToneMapFilmic(source.get(), FILMIC_HABLE, 1.0f, 0.0f, 2.2f);
    EXPECT_TRUE(SameImage(made.images[PAGE_BACKGROUND].get(), background.get()));
    EXPECT_DOUBLE_EQ(made.backgroundGamma, 2.2);

    // The environment is box-scaled to 360×180 and then blurred with a 30-degree raised cosine;
    // the reflection is box-scaled to half size, 128×64, and stays float.
    FreeImagePtr small(FreeImage_Rescale(source.get(), 360, 180, FILTER_BOX));
    FreeImagePtr environment = BlurPanoramaRaisedCosine(small.get(), 30.0);
    EXPECT_TRUE(SameImage(made.images[PAGE_ENVIRONMENT].get(), environment.get()));
    EXPECT_GT(progress.begins, 0) << "the blur drives the bar";
    EXPECT_EQ(progress.begins, progress.ends);

    FreeImagePtr reflection(FreeImage_Rescale(source.get(), 128, 64, FILTER_BOX));
    ASSERT_TRUE(made.images[PAGE_REFLECTION]);
    EXPECT_EQ(FreeImage_GetImageType(made.images[PAGE_REFLECTION].get()), FIT_RGBF) << "not tone-mapped";
    EXPECT_TRUE(SameImage(made.images[PAGE_REFLECTION].get(), reflection.get()));
    EXPECT_FALSE(made.images[PAGE_SOURCE]) << "the source stays with the caller";

    const auto& pages = made.pages;
    EXPECT_EQ(pages[PAGE_SOURCE].width, 256);
    EXPECT_EQ(pages[PAGE_SOURCE].height, 128);
    EXPECT_EQ(pages[PAGE_SOURCE].formatIndex, FIF_HDR);
    EXPECT_EQ(pages[PAGE_SOURCE].baseName, "/sets/my pano.2.hdr");
    EXPECT_EQ(pages[PAGE_ICON].width, 128);
    EXPECT_EQ(pages[PAGE_ICON].height, 128);
    EXPECT_EQ(pages[PAGE_BACKGROUND].width, 256);
    EXPECT_EQ(pages[PAGE_BACKGROUND].height, 128);
    EXPECT_EQ(pages[PAGE_ENVIRONMENT].targetWidth, 360);
    EXPECT_EQ(pages[PAGE_ENVIRONMENT].targetHeight, 180);
    EXPECT_EQ(pages[PAGE_ENVIRONMENT].width, 360);
    EXPECT_EQ(pages[PAGE_ENVIRONMENT].height, 180);
    EXPECT_EQ(pages[PAGE_REFLECTION].width, 128);
    EXPECT_EQ(pages[PAGE_REFLECTION].height, 64);
    for (int page = PAGE_ICON; page <= PAGE_REFLECTION; ++page)
    {
        EXPECT_EQ(pages[page].enabled, 1) << page;
        EXPECT_EQ(pages[page].stepCount, 0) << page;
        EXPECT_EQ(pages[page].toneOperator, 0) << page;
    }
    // The set name comes from the last path part with only its final extension removed: "/sets/my
    // pano.2.hdr" gives "my pano.2", and the space becomes an underscore. Each page name adds its
    // own suffix to that name.
    EXPECT_EQ(made.setName, "my_pano.2");
    EXPECT_EQ(made.previewName, "my_pano.2_Prev");
    EXPECT_EQ(pages[PAGE_ICON].baseName, "my_pano.2_Thumb");
    EXPECT_EQ(pages[PAGE_BACKGROUND].baseName, "my_pano.2_Bg");
    EXPECT_EQ(pages[PAGE_ENVIRONMENT].baseName, "my_pano.2_Env");
    EXPECT_EQ(pages[PAGE_REFLECTION].baseName, "my_pano.2_Ref");
}

// The Format field of each kind record becomes the formatIndex of its page, whatever format the
// source was read in (EXR here).
TEST_F(FirstGeneration_, OutputFormatsComeFromTheRecords)
{
    kinds[IMAGE_KIND_ICON].Format = 1;
    kinds[IMAGE_KIND_BACKGROUND].Format = 3;
    kinds[IMAGE_KIND_ENVIRONMENT].Format = 2;
    kinds[IMAGE_KIND_REFLECTION].Format = 1;
    FreeImagePtr source = Panorama(64, 32);
    const FirstGeneration made = GenerateFirstPages(source.get(), FIF_EXR, "p.exr", kinds, nullptr);
    EXPECT_EQ(made.pages[PAGE_ICON].formatIndex, 1);
    EXPECT_EQ(made.pages[PAGE_BACKGROUND].formatIndex, 3);
    EXPECT_EQ(made.pages[PAGE_ENVIRONMENT].formatIndex, 2);
    EXPECT_EQ(made.pages[PAGE_REFLECTION].formatIndex, 1);
}

// The reprojection is applied to the page already made, so the expected image is the plain run's
// page reprojected from long-lat to angular. The icon has no reprojection set, so it stays as it
// was.
TEST_F(FirstGeneration_, ARecordThatAsksForItReprojectsItsPageFromItsOwnImage)
{
    FreeImagePtr source = Panorama(128, 64);
    const FirstGeneration plain = GenerateFirstPages(source.get(), FIF_HDR, "p.hdr", kinds, nullptr);
    for (int kind : {IMAGE_KIND_BACKGROUND, IMAGE_KIND_ENVIRONMENT, IMAGE_KIND_REFLECTION})
    {
        kinds[kind].ProjFrom = LAYOUT_LONG_LAT;
        kinds[kind].ProjTo = LAYOUT_ANGULAR;
    }
    RecordingProgress progress;
    const FirstGeneration reprojected = GenerateFirstPages(source.get(), FIF_HDR, "p.hdr", kinds, &progress);
    for (int page : {PAGE_BACKGROUND, PAGE_ENVIRONMENT, PAGE_REFLECTION})
    {
        FreeImagePtr expected = ReprojectPanorama(plain.images[page].get(), LAYOUT_LONG_LAT, LAYOUT_ANGULAR);
        EXPECT_TRUE(SameImage(reprojected.images[page].get(), expected.get())) << page;
    }
    EXPECT_TRUE(SameImage(reprojected.images[PAGE_ICON].get(), plain.images[PAGE_ICON].get()));
    // The blur and three reprojections report.
    EXPECT_EQ(progress.begins, 4);
    EXPECT_EQ(progress.ends, 4);
}

// Tone code 12 matches no operator in the table, so the background is the straight mapping built
// from Tone1Val, Tone2Val and the gamma. The gamma is still stored.
TEST_F(FirstGeneration_, AToneCodeOutsideTheTableGivesTheStraightBackground)
{
    ImageKindSettings& background = kinds[IMAGE_KIND_BACKGROUND];
    background.ToneTMO = 12;
    background.Tone1Val = 1.5;
    background.Tone2Val = 0.25;
    background.ToneGVal = 1.8;
    FreeImagePtr source = Panorama(64, 32);
    const FirstGeneration made = GenerateFirstPages(source.get(), FIF_HDR, "p.hdr", kinds, nullptr);
    FreeImagePtr straight = ToneMapStraight(source.get(), 1.5f, 0.25f, 0, 1.8f);
    ASSERT_TRUE(made.images[PAGE_BACKGROUND]);
    EXPECT_TRUE(SameImage(made.images[PAGE_BACKGROUND].get(), straight.get()));
    EXPECT_DOUBLE_EQ(made.backgroundGamma, 1.8);
}

// A 10×5 source with a width of 1000 and a height of 0 gives 1000×1, and size code -4 on 10×5
// gives 1×1. Each side stays at least one pixel, so every page is still made.
TEST_F(FirstGeneration_, SmallSourcesAndHalfGivenSizesStillMakeEveryPage)
{
    kinds[IMAGE_KIND_BACKGROUND].SizX = 1000;
    kinds[IMAGE_KIND_BACKGROUND].SizY = 0;
    kinds[IMAGE_KIND_ENVIRONMENT].SizX = -4;
    kinds[IMAGE_KIND_REFLECTION].SizX = -4;
    FreeImagePtr source = Panorama(10, 5);
    const FirstGeneration made = GenerateFirstPages(source.get(), FIF_HDR, "p.hdr", kinds, nullptr);
    for (int page = PAGE_ICON; page <= PAGE_REFLECTION; ++page)
        ASSERT_TRUE(made.images[page]) << page;
    EXPECT_EQ(made.pages[PAGE_BACKGROUND].width, 1000);
    EXPECT_EQ(made.pages[PAGE_BACKGROUND].height, 1);
    EXPECT_EQ(made.pages[PAGE_ENVIRONMENT].width, 1);
    EXPECT_EQ(made.pages[PAGE_ENVIRONMENT].height, 1);
    EXPECT_EQ(made.pages[PAGE_REFLECTION].width, 1);
    EXPECT_EQ(made.pages[PAGE_REFLECTION].height, 1);
}

// Size code -11 lies below the table: the background and reflection keep the source size, and the
// reflection is a pixel-exact copy. The environment alone falls back to its 360×180 default.
TEST_F(FirstGeneration_, CodesBelowTheTableKeepTheSourceSizeButTheEnvironmentsDefault)
{
    kinds[IMAGE_KIND_BACKGROUND].SizX = -11;
    kinds[IMAGE_KIND_ENVIRONMENT].SizX = -11;
    kinds[IMAGE_KIND_REFLECTION].SizX = -11;
    FreeImagePtr source = Panorama(96, 48);
    const FirstGeneration made = GenerateFirstPages(source.get(), FIF_HDR, "p.hdr", kinds, nullptr);
    EXPECT_EQ(made.pages[PAGE_BACKGROUND].width, 96);
    EXPECT_EQ(made.pages[PAGE_ENVIRONMENT].width, 360);
    EXPECT_EQ(made.pages[PAGE_ENVIRONMENT].height, 180);
    EXPECT_TRUE(SameImage(made.images[PAGE_REFLECTION].get(), source.get())) << "a copy of the source";
}

// A machine short of memory makes the small pages and not the full-size ones: the generation says which, and the
// writer of a page without a picture, or of one it cannot convert, says memory ran out, not that the format is
// not supported.
TEST_F(FirstGeneration_, PagesMemoryCouldNotHoldAreNamedWithTheirCause)
{
#ifdef TESSARO_UNDER_ASAN
    GTEST_SKIP() << "the address sanitizer reserves more address space than any limit leaves";
#else
    // A 4096×2048 RGB float image takes 4096×2048×12 bytes, which is 96 MiB for a full-size copy,
    // so a tight address-space limit can allow the small pages and refuse the large ones.
    FreeImagePtr source = MakeFloatImage(4096, 2048, [](int x, int y) {
        return FloatPixel{0.001f * static_cast<float>(x % 1000), 0.5f, 0.001f * static_cast<float>(y % 1000)};
    });
    std::vector<std::uint8_t> bytes;
    wxString reason;
    // These two checks need no memory limit. A null picture is reported as missing for lack of
    // memory, and FIF_UNKNOWN alone is reported as an unsupported format.
    EXPECT_FALSE(EncodeImage(nullptr, FIF_PNG, bytes, &reason));
    EXPECT_EQ(reason, "there is no picture to write: there was not enough memory to make it");
    EXPECT_FALSE(EncodeImage(source.get(), FIF_UNKNOWN, bytes, &reason));
    EXPECT_EQ(reason, "its format is not supported");

    // One thread: the system's refusal of a thread's stack is not what is tested here.
    SetParallelThreadCount(1);
    // The limit is the process's current size from the first field of /proc/self/statm, converted
    // from pages to bytes, plus the given headroom. Only the soft limit is lowered, so the limit
    // returned in saved can be put back.
    auto limitMemoryTo = [](rlim_t headroom, rlimit& saved) {
        long pages = 0;
        std::FILE* statm = std::fopen("/proc/self/statm", "r");
        ASSERT_TRUE(statm);
        ASSERT_EQ(std::fscanf(statm, "%ld", &pages), 1);
        std::fclose(statm);
        getrlimit(RLIMIT_AS, &saved);
        rlimit tight = saved;
        tight.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + headroom;
        ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    };
    rlimit saved{};
    // 48 << 20 is 48 MiB of headroom. The soft limit is restored before the next step, so later
    // allocations in the test are not refused.
    limitMemoryTo(48 << 20, saved);  // room for the icon and the small environment, not for a 96 MB copy
    FirstGeneration made = GenerateFirstPages(source.get(), FIF_EXR, "/sets/big.exr", kinds, nullptr);
    setrlimit(RLIMIT_AS, &saved);
    // 4 MiB of headroom is below 4096×2048×3 bytes, which is 24 MiB, so the conversion before PNG
    // encoding cannot get its buffer.
    limitMemoryTo(4 << 20, saved);  // less than the 24 MB of the picture's bytes
    const bool encoded = EncodeImage(source.get(), FIF_PNG, bytes, &reason);
    setrlimit(RLIMIT_AS, &saved);
    // The thread count is set back to 0 before any expectation runs, so a failing check leaves no
    // single-thread setting behind.
    SetParallelThreadCount(0);

    // The icon and the 360×180 environment fit in the headroom, but the half-size reflection does
    // not. The problem text names only the page that failed.
    EXPECT_TRUE(made.images[PAGE_ICON]);
    EXPECT_TRUE(made.images[PAGE_ENVIRONMENT]);
    EXPECT_FALSE(made.images[PAGE_REFLECTION]);
    EXPECT_TRUE(made.problem.StartsWith("The ")) << made.problem;
    EXPECT_TRUE(made.problem.Contains("reflection")) << made.problem;
    EXPECT_FALSE(made.problem.Contains("icon")) << made.problem;
    EXPECT_TRUE(made.problem.Contains(" could not be made: there is not enough memory for ")) << made.problem;
    EXPECT_FALSE(encoded);
    EXPECT_EQ(reason, "there is not enough memory to convert the picture");

    // With memory to spare every page is made and nothing is told.
    FreeImagePtr small = Panorama(256, 128);
    // A small source under no limit makes every page, and problem is then an empty string.
    EXPECT_EQ(GenerateFirstPages(small.get(), FIF_EXR, "/sets/small.exr", kinds, nullptr).problem, "");
#endif
}

// A zero side means no scaling: the result equals the source but is a separate image. A 24-bit
// source comes back as RGB float at the requested 20×10, and a null source gives null.
TEST(MakeBlurredCopy, GivesAFloatCopyOfAnyDepthAndLeavesItUnscaledForAZeroSide)
{
    InitImageLibrary();
    FreeImagePtr source = Panorama(40, 20);
    FreeImagePtr unscaled = MakeBlurredCopy(source.get(), 0, 10, 30.0f, nullptr);
    EXPECT_TRUE(SameImage(unscaled.get(), source.get()));
    EXPECT_NE(unscaled.get(), source.get());

    FreeImagePtr bytes(FreeImage_Allocate(40, 20, 24));
    FreeImagePtr blurred = MakeBlurredCopy(bytes.get(), 20, 10, 3.0f, nullptr);
    ASSERT_TRUE(blurred);
    EXPECT_EQ(FreeImage_GetImageType(blurred.get()), FIT_RGBF);
    EXPECT_EQ(FreeImage_GetWidth(blurred.get()), 20u);
    EXPECT_EQ(FreeImage_GetHeight(blurred.get()), 10u);
    EXPECT_FALSE(MakeBlurredCopy(nullptr, 20, 10, 3.0f, nullptr));
}

TEST(PagePictureImages, OnePageResampledOnceToItsPictures)
{
    InitImageLibrary();
    struct Case
    {
        const char* what;
        FreeImagePtr image;
        int width, height;
        unsigned fittedWidth, fittedHeight;
    };
    FreeImagePtr bytes(FreeImage_Allocate(1000, 500, 32));
    // Each case gives a picture that fits 500 pixels wide: 1000×500 gives 500×250 and 2000×500
    // gives 500×125. A 100×50 page is already small enough and is kept, while the icon uses its
    // given 128×128. The thumb is 50×50 every time.
    Case cases[] = {
        {"8-bit panorama", std::move(bytes), 0, 0, 500, 250},
        {"float panorama", Panorama(2000, 500), 0, 0, 500, 125},
        {"small float page", Panorama(100, 50), 0, 0, 100, 50},
        {"icon", Panorama(128, 128), 128, 128, 128, 128},
    };
    for (Case& c : cases)
    {
        const PagePictureImages pictures = MakePagePictureImages(c.image.get(), c.width, c.height);
        ASSERT_TRUE(pictures.fitted) << c.what;
        ASSERT_TRUE(pictures.thumb) << c.what;
        EXPECT_EQ(FreeImage_GetImageType(pictures.fitted.get()), FIT_RGBF) << c.what;
        EXPECT_EQ(FreeImage_GetWidth(pictures.fitted.get()), c.fittedWidth) << c.what;
        EXPECT_EQ(FreeImage_GetHeight(pictures.fitted.get()), c.fittedHeight) << c.what;
        EXPECT_EQ(FreeImage_GetWidth(pictures.thumb.get()), 50u) << c.what;
        EXPECT_EQ(FreeImage_GetHeight(pictures.thumb.get()), 50u) << c.what;
        // The fitted picture is always a new image, even when its pixels equal those of the page.
        EXPECT_NE(pictures.fitted.get(), c.image.get()) << c.what;
    }
    // A small float page keeps its pixels.
    FreeImagePtr small = Panorama(100, 50);
    EXPECT_TRUE(SameImage(MakePagePictureImages(small.get(), 0, 0).fitted.get(), small.get()));
    EXPECT_FALSE(MakePagePictureImages(nullptr, 0, 0).fitted);
}

}  // namespace

namespace {

// The largest channel value of a float RGB image.
float MaxValue(FIBITMAP* image)
{
    // Starts at zero, so an image whose every channel is negative reports 0. Rows are read through
    // their scanlines, and each pixel is read as three floats.
    float most = 0.0f;
    for (unsigned y = 0; y < FreeImage_GetHeight(image); ++y)
    {
        const auto* row = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(image, static_cast<int>(y)));
        for (unsigned x = 0; x < FreeImage_GetWidth(image); ++x)
            most = std::max({most, row[x].red, row[x].green, row[x].blue});
    }
    return most;
}

}  // namespace

TEST(RgbaPanorama, KeepsItsRangeThroughTheFirstGenerationAndTheTransfer)
{
    // A panorama with an alpha channel and a sun of 7, read back from an EXR file as the dialog reads it.
    InitImageLibrary();
    // Every pixel is opaque 0.2, 0.3, 0.4, except an 8×8 block (x 24–31, y 16–23) set to 7, 6, 5.
    // The file is encoded as EXR and loaded again, so the test starts from an RGBA float image as
    // loaded from a file.
    FreeImagePtr rgba(FreeImage_AllocateT(FIT_RGBAF, 64, 32));
    for (int y = 0; y < 32; ++y)
    {
        auto* row = reinterpret_cast<FIRGBAF*>(FreeImage_GetScanLine(rgba.get(), y));
        for (int x = 0; x < 64; ++x)
            row[x] = (x / 8 == 3 && y / 8 == 2) ? FIRGBAF{7.0f, 6.0f, 5.0f, 1.0f} : FIRGBAF{0.2f, 0.3f, 0.4f, 1.0f};
    }
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(EncodeExr(rgba.get(), ExrWriteOptions{}, bytes));
    TempFolder temp;
    const wxString path = temp.File("alpha.exr");
    WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
    FreeImagePtr source = LoadImageFile(path);
    ASSERT_TRUE(source);
    ASSERT_EQ(FreeImage_GetImageType(source.get()), FIT_RGBAF);

    std::array<ImageKindSettings, IMAGE_KIND_COUNT> kinds = DefaultAppSettings().kinds;
    // A one-degree blur leaves the bright block standing. The environment page must still be RGB
    // float and must keep values above 1, without clipping to the displayable range.
    kinds[IMAGE_KIND_ENVIRONMENT].Blur = 1.0;
    FirstGeneration made = GenerateFirstPages(source.get(), FIF_EXR, path, kinds, nullptr);
    ASSERT_TRUE(made.images[PAGE_ENVIRONMENT]);
    EXPECT_EQ(FreeImage_GetImageType(made.images[PAGE_ENVIRONMENT].get()), FIT_RGBF);
    EXPECT_GT(MaxValue(made.images[PAGE_ENVIRONMENT].get()), 1.0f) << "the blurred copy is not clipped";
    // Blur 0 with a 32×16 target also keeps the peak above 1 after the RGBA-to-RGB float
    // conversion.
    FreeImagePtr blurred = MakeBlurredCopy(source.get(), 32, 16, 0.0f, nullptr);
    ASSERT_TRUE(blurred);
    EXPECT_GT(MaxValue(blurred.get()), 1.0f);

    // The transfer works on a clone, so the source itself stays as loaded. The background page is
    // its second argument, and the result must keep the block's values above 1.
    FreeImagePtr transferred(FreeImage_Clone(source.get()));
    ASSERT_TRUE(TransferHueSaturation(transferred, made.images[PAGE_BACKGROUND].get(), 1.0, true, true));
    EXPECT_GT(MaxValue(transferred.get()), 1.0f) << "the source keeps its brightness above 1";
}
