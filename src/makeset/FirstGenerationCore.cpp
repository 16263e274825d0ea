/*
 * Builds a new set's four output pages (icon, background, environment and reflection) from one
 * source panorama, and also builds the small float pictures the dialog shows for a page.
 * GenerateFirstPages first fills the page records' formats. It then makes the pages in a fixed
 * order, announcing each stage before it starts. Last, it records the sizes actually produced and
 * the names derived from the source path. A page maker may box-rescale, tone-map, blur or
 * reproject, and any step that yields no image leaves that page empty. MissingPagesProblem turns
 * the empty pages into one message for the user.
 */
#include "makeset/FirstGenerationCore.h"

#include <vector>

#include "imaging/DisplayBitmap.h"
#include "imaging/ImageFile.h"
#include "imaging/PanoramaBlur.h"
#include "imaging/Reprojection.h"
#include "imaging/ReprojectionResample.h"
#include "imaging/ToneOperators.h"
#include "makeset/ImportRules.h"

namespace {

// Adapts the PixelSize form to the RescaleBox overload that takes width and height separately.
FreeImagePtr RescaleBox(FIBITMAP* image, PixelSize size)
{
    return RescaleBox(image, size.width, size.height);
}

// The page replaced by its reprojection when the record asks for one; a failed reprojection keeps the page.
void ReprojectIfAsked(FreeImagePtr& page, const ImageKindSettings& kind, ProgressSink* progress)
{
    // A null page, left by an earlier failed step, is passed through untouched, and so is a pair
    // of layouts for which ShouldReproject says no.
    if (!page || !ShouldReproject(kind.ProjFrom, kind.ProjTo))
        return;
    FreeImagePtr reprojected = ReprojectPanorama(page.get(), kind.ProjFrom, kind.ProjTo, progress);
    // A failed reprojection returns null; keeping the old page gives an unreprojected page rather
    // than none.
    if (reprojected)
        page = std::move(reprojected);
}

PixelSize SizeOf(FIBITMAP* image)
{
    // A null image counts as 0 x 0, so a page that failed records a zero size.
    if (!image)
        return PixelSize{};
    return PixelSize{static_cast<int>(FreeImage_GetWidth(image)), static_cast<int>(FreeImage_GetHeight(image))};
}

}  // namespace

FreeImagePtr MakeBlurredCopy(FIBITMAP* image, int width, int height, float radius, ProgressSink* progress)
{
    if (!image)
        return nullptr;
    // Either side 0 means no rescale and no blur: the result is only a float RGB copy at the
    // source size.
    if (width == 0 || height == 0)
        return FloatRgbCopy(image);
    FreeImagePtr scaled = RescaleBox(image, PixelSize{width, height});
    if (!scaled)
        return nullptr;
    // The small rescaled image is converted, never the full-size source.
    if (FreeImage_GetImageType(scaled.get()) != FIT_RGBF)
    {
        scaled = ConvertToFloatRgb(scaled.get());
        if (!scaled)
            return nullptr;
    }
    // The rescaled copy is ours alone: it is blurred in its own pixels, not copied once more.
    return BlurPanoramaRaisedCosineInPlace(std::move(scaled), radius, progress);
}

FreeImagePtr GenerateEnvironmentImage(FIBITMAP* source, ImportPage& environment, float radius,
                                      ProgressSink* progress)
{
    FreeImagePtr image =
        MakeBlurredCopy(source, environment.targetWidth, environment.targetHeight, radius, progress);
    // The record takes the target size even when the image came back null. With a 0 target, the
    // image keeps the source size while the record says 0, so the record need not match the image.
    environment.width = environment.targetWidth;
    environment.height = environment.targetHeight;
    return image;
}

namespace {

// The source's size and type and each output page's format, before any page is made.
void StartPageRecords(FirstGeneration& result, const PixelSize& sourceSize, int sourceType,
                      const std::array<ImageKindSettings, IMAGE_KIND_COUNT>& kinds)
{
    // Only the source's size is known at this point; FinishPageRecords fills the other pages'
    // sizes once their images exist.
    auto& pages = result.pages;
    pages[PAGE_SOURCE].width = sourceSize.width;
    pages[PAGE_SOURCE].height = sourceSize.height;
    pages[PAGE_SOURCE].formatIndex = sourceType;
    pages[PAGE_ICON].formatIndex = kinds[IMAGE_KIND_ICON].Format;
    pages[PAGE_BACKGROUND].formatIndex = kinds[IMAGE_KIND_BACKGROUND].Format;
    pages[PAGE_ENVIRONMENT].formatIndex = kinds[IMAGE_KIND_ENVIRONMENT].Format;
    pages[PAGE_REFLECTION].formatIndex = kinds[IMAGE_KIND_REFLECTION].Format;
}

// The background tone-mapped by the record, rescaled first when its size code asks (the slow operator then runs
// on the small image), then reprojected when asked.
FreeImagePtr MakeBackgroundPage(FIBITMAP* source, const PixelSize& sourceSize, const ImageKindSettings& background,
                                ProgressSink* progress)
{
    // The operator goes through EffectiveToneOperator, the same mapping the dialog's tone
    // drop-down starts from.
    const int tone = EffectiveToneOperator(background.ToneTMO);
    FreeImagePtr page;
    // A failed rescale leaves the page null: the page is then missing, not tone-mapped at full
    // size instead.
    if (CodeRescales(background.SizX))
    {
        FreeImagePtr scaled =
            RescaleBox(source, SizeForCode(background.SizX, background.SizY, sourceSize.width, sourceSize.height));
        if (scaled)
            page = ApplyToneOperator(scaled.get(), tone, background.Tone1Val, background.Tone2Val,
                                     background.ToneGVal);
    }
    else
    {
        page = ApplyToneOperator(source, tone, background.Tone1Val, background.Tone2Val, background.ToneGVal);
    }
    ReprojectIfAsked(page, background, progress);
    return page;
}

// The environment at the record's target size, blurred, then reprojected when asked.
FreeImagePtr MakeEnvironmentPage(FIBITMAP* source, const PixelSize& sourceSize, ImportPage& record,
                                 const ImageKindSettings& environment, ProgressSink* progress)
{
    // The target size is written into the record first, because GenerateEnvironmentImage reads it
    // from there.
    const PixelSize target =
        EnvironmentTargetSize(environment.SizX, environment.SizY, sourceSize.width, sourceSize.height);
    record.targetWidth = target.width;
    record.targetHeight = target.height;
    FreeImagePtr page =
        GenerateEnvironmentImage(source, record, static_cast<float>(environment.Blur), progress);
    ReprojectIfAsked(page, environment, progress);
    return page;
}

// The reflection: the source as it is or box-rescaled by its size code, never tone-mapped, reprojected when
// asked.
FreeImagePtr MakeReflectionPage(FIBITMAP* source, const PixelSize& sourceSize, const ImageKindSettings& reflection,
                                ProgressSink* progress)
{
    FreeImagePtr page;
    // Without a rescale the source is copied, so the page never shares pixels with the caller's
    // source; a null source gives a null page.
    if (CodeRescales(reflection.SizX))
        page = RescaleBox(source, SizeForCode(reflection.SizX, reflection.SizY, sourceSize.width, sourceSize.height));
    else if (source)
        page = CopyImage(source);
    ReprojectIfAsked(page, reflection, progress);
    return page;
}

// The page records' sizes as generated, and the set's and pages' names from the source path.
void FinishPageRecords(FirstGeneration& result, const ImageKindSettings& icon, const wxString& sourcePath)
{
    auto& pages = result.pages;
    // Sizes are read from the images as made, so a failed page records 0 x 0.
    const PixelSize backgroundSize = SizeOf(result.images[PAGE_BACKGROUND].get());
    pages[PAGE_BACKGROUND].width = backgroundSize.width;
    pages[PAGE_BACKGROUND].height = backgroundSize.height;
    const PixelSize reflectionSize = SizeOf(result.images[PAGE_REFLECTION].get());
    pages[PAGE_REFLECTION].width = reflectionSize.width;
    pages[PAGE_REFLECTION].height = reflectionSize.height;
    // Both sides come from the icon kind's SizX, not from the image, so the icon record keeps this
    // square size even when the icon image is missing.
    pages[PAGE_ICON].width = icon.SizX;
    pages[PAGE_ICON].height = icon.SizX;

    const NewSetNames names = DeriveNewSetNames(sourcePath);
    // The source record keeps the full path as its base name; the other pages take the names
    // derived from it.
    pages[PAGE_SOURCE].baseName = sourcePath;
    result.setName = names.setName;
    pages[PAGE_ICON].baseName = names.iconName;
    result.previewName = names.previewName;
    pages[PAGE_ENVIRONMENT].baseName = names.environmentName;
    pages[PAGE_REFLECTION].baseName = names.reflectionName;
    pages[PAGE_BACKGROUND].baseName = names.backgroundName;
}

// Every step that makes a page gives an image whenever the library gives it memory: a page without one is
// memory that ran out, and the user is told so rather than left with an empty page and no reason.
wxString MissingPagesProblem(const std::array<FreeImagePtr, kImportPageCount>& images)
{
    // Only the four generated pages are checked; the source image belongs to the caller.
    const struct
    {
        int page;
        const char* name;
    } made[] = {{PAGE_ICON, "icon"},
                {PAGE_BACKGROUND, "background"},
                {PAGE_ENVIRONMENT, "environment"},
                {PAGE_REFLECTION, "reflection"}};
    std::vector<wxString> missing;
    for (const auto& page : made)
        if (!images[static_cast<size_t>(page.page)])
            missing.push_back(page.name);
    if (missing.empty())
        return wxString();
    wxString names = missing[0];
    // Joins the names as an English list: one gives "icon", two give "icon and background", three
    // give "icon, background and environment".
    for (size_t i = 1; i < missing.size(); ++i)
        names << (i + 1 == missing.size() ? " and " : ", ") << missing[i];
    // With background and reflection missing, the message reads "The background and reflection
    // pages could not be made: there is not enough memory for them."
    return wxString::Format("The %s %s could not be made: there is not enough memory for %s.", names,
                            missing.size() == 1 ? "page" : "pages", missing.size() == 1 ? "it" : "them");
}

}  // namespace

FirstGeneration GenerateFirstPages(FIBITMAP* source, int sourceType, const wxString& sourcePath,
                                   const std::array<ImageKindSettings, IMAGE_KIND_COUNT>& kinds,
                                   ProgressSink* progress, const std::function<void(GenerationStage)>& announce)
{
    FirstGeneration result;
    auto& pages = result.pages;
    auto& images = result.images;
    const PixelSize sourceSize = SizeOf(source);
    // The announce callback may be empty; tell lets each stage call it without a check.
    auto tell = [&](GenerationStage stage) {
        if (announce)
            announce(stage);
    };
    StartPageRecords(result, sourceSize, sourceType, kinds);

    tell(STAGE_ICON);
    // Each output page is marked enabled whether or not its image was made; failures reach the
    // user only through result.problem.
    pages[PAGE_ICON].enabled = 1;
    // The same SizX value is passed as both of CropSquarePatch's first two numbers, and
    // FinishPageRecords later makes it the icon record's side.
    const int iconPoint = kinds[IMAGE_KIND_ICON].SizX;
    images[PAGE_ICON] = CropSquarePatch(source, iconPoint, iconPoint, kPatchSide);

    tell(STAGE_BACKGROUND);
    images[PAGE_BACKGROUND] = MakeBackgroundPage(source, sourceSize, kinds[IMAGE_KIND_BACKGROUND], progress);
    // The gamma recorded is the background kind's ToneGVal, the same value handed to
    // ApplyToneOperator.
    result.backgroundGamma = kinds[IMAGE_KIND_BACKGROUND].ToneGVal;

    tell(STAGE_ENVIRONMENT);
    pages[PAGE_BACKGROUND].enabled = 1;
    images[PAGE_ENVIRONMENT] =
        MakeEnvironmentPage(source, sourceSize, pages[PAGE_ENVIRONMENT], kinds[IMAGE_KIND_ENVIRONMENT], progress);
    pages[PAGE_ENVIRONMENT].enabled = 1;

    tell(STAGE_REFLECTION);
    pages[PAGE_REFLECTION].enabled = 1;
    images[PAGE_REFLECTION] = MakeReflectionPage(source, sourceSize, kinds[IMAGE_KIND_REFLECTION], progress);

    FinishPageRecords(result, kinds[IMAGE_KIND_ICON], sourcePath);
    // Computed last, from the images as they stand after all four steps.
    result.problem = MissingPagesProblem(result.images);
    return result;
}

PagePictureImages MakePagePictureImages(FIBITMAP* image, int width, int height)
{
    PagePictureImages pictures;
    // A null or zero-sized image gives both pictures empty.
    if (!image || FreeImage_GetWidth(image) == 0 || FreeImage_GetHeight(image) == 0)
        return pictures;
    const PixelSize imageSize = SizeOf(image);
    // Width and height 0 fit the image into 500 x 250; other values give exactly that size.
    const PixelSize size = DisplaySize(imageSize.width, imageSize.height, width, height);
    FreeImagePtr resampled;
    FIBITMAP* small = image;
    // Only a size change resamples; an image already at the display size is used as it is.
    if (size.width != imageSize.width || size.height != imageSize.height)
    {
        resampled = RescaleBox(image, size);
        small = resampled.get();
        if (!small)
            return pictures;
    }
    FreeImagePtr converted;
    FIBITMAP* floats = AsFloatRgb(small, converted);
    if (!floats)
        return pictures;
    // Ownership decides the source of fitted. A conversion is already owned and moves in. An
    // unresized image is the caller's, so it gets its own float copy. A resampled image is already
    // the function's and moves in without another copy.
    pictures.fitted = converted ? std::move(converted)
                                : (small == image ? FloatRgbCopy(image) : std::move(resampled));
    // The thumbnail is rescaled from the small fitted picture, never from the full page.
    if (pictures.fitted)
        pictures.thumb = RescaleBox(pictures.fitted.get(), PixelSize{kDisplayThumbnailSide, kDisplayThumbnailSide});
    return pictures;
}
