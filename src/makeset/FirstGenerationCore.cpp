#include "makeset/FirstGenerationCore.h"

#include "imaging/DisplayBitmap.h"
#include "imaging/ImageFile.h"
#include "imaging/PanoramaBlur.h"
#include "imaging/Reprojection.h"
#include "imaging/ReprojectionResample.h"
#include "imaging/ToneOperators.h"
#include "makeset/ImportRules.h"

namespace {

FreeImagePtr RescaleBox(FIBITMAP* image, PixelSize size)
{
    return RescaleBox(image, size.width, size.height);
}

// The page replaced by its reprojection when the record asks for one; a failed reprojection keeps the page.
void ReprojectIfAsked(FreeImagePtr& page, const ImageKindSettings& kind, ProgressSink* progress)
{
    if (!page || !ShouldReproject(kind.ProjFrom, kind.ProjTo))
        return;
    FreeImagePtr reprojected = ReprojectPanorama(page.get(), kind.ProjFrom, kind.ProjTo, progress);
    if (reprojected)
        page = std::move(reprojected);
}

PixelSize SizeOf(FIBITMAP* image)
{
    if (!image)
        return PixelSize{};
    return PixelSize{static_cast<int>(FreeImage_GetWidth(image)), static_cast<int>(FreeImage_GetHeight(image))};
}

}  // namespace

FreeImagePtr MakeBlurredCopy(FIBITMAP* image, int width, int height, float radius, ProgressSink* progress)
{
    if (!image)
        return nullptr;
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
    return BlurPanoramaRaisedCosine(scaled.get(), radius, progress);
}

FreeImagePtr GenerateEnvironmentImage(FIBITMAP* source, ImportPage& environment, float radius,
                                      ProgressSink* progress)
{
    FreeImagePtr image =
        MakeBlurredCopy(source, environment.targetWidth, environment.targetHeight, radius, progress);
    environment.width = environment.targetWidth;
    environment.height = environment.targetHeight;
    return image;
}

FirstGeneration GenerateFirstPages(FIBITMAP* source, int sourceType, const wxString& sourcePath,
                                   const std::array<ImageKindSettings, IMAGE_KIND_COUNT>& kinds,
                                   ProgressSink* progress, const std::function<void(GenerationStage)>& announce)
{
    FirstGeneration result;
    auto& pages = result.pages;
    auto& images = result.images;
    const ImageKindSettings& icon = kinds[IMAGE_KIND_ICON];
    const ImageKindSettings& background = kinds[IMAGE_KIND_BACKGROUND];
    const ImageKindSettings& environment = kinds[IMAGE_KIND_ENVIRONMENT];
    const ImageKindSettings& reflection = kinds[IMAGE_KIND_REFLECTION];
    const PixelSize sourceSize = SizeOf(source);
    auto tell = [&](GenerationStage stage) {
        if (announce)
            announce(stage);
    };

    pages[PAGE_SOURCE].width = sourceSize.width;
    pages[PAGE_SOURCE].height = sourceSize.height;
    pages[PAGE_SOURCE].formatIndex = sourceType;
    pages[PAGE_ICON].formatIndex = icon.Format;
    pages[PAGE_BACKGROUND].formatIndex = background.Format;
    pages[PAGE_ENVIRONMENT].formatIndex = environment.Format;
    pages[PAGE_REFLECTION].formatIndex = reflection.Format;

    tell(STAGE_ICON);
    pages[PAGE_ICON].enabled = 1;
    images[PAGE_ICON] = CropSquarePatch(source, icon.SizX, icon.SizX, kPatchSide);

    tell(STAGE_BACKGROUND);
    const int tone = EffectiveToneOperator(background.ToneTMO);
    if (CodeRescales(background.SizX))
    {
        FreeImagePtr scaled =
            RescaleBox(source, SizeForCode(background.SizX, background.SizY, sourceSize.width, sourceSize.height));
        if (scaled)
            images[PAGE_BACKGROUND] = ApplyToneOperator(scaled.get(), tone, background.Tone1Val,
                                                        background.Tone2Val, background.ToneGVal);
    }
    else
    {
        images[PAGE_BACKGROUND] =
            ApplyToneOperator(source, tone, background.Tone1Val, background.Tone2Val, background.ToneGVal);
    }
    result.backgroundGamma = background.ToneGVal;
    ReprojectIfAsked(images[PAGE_BACKGROUND], background, progress);

    tell(STAGE_ENVIRONMENT);
    pages[PAGE_BACKGROUND].enabled = 1;
    const PixelSize target =
        EnvironmentTargetSize(environment.SizX, environment.SizY, sourceSize.width, sourceSize.height);
    pages[PAGE_ENVIRONMENT].targetWidth = target.width;
    pages[PAGE_ENVIRONMENT].targetHeight = target.height;
    images[PAGE_ENVIRONMENT] = GenerateEnvironmentImage(source, pages[PAGE_ENVIRONMENT],
                                                        static_cast<float>(environment.Blur), progress);
    pages[PAGE_ENVIRONMENT].enabled = 1;
    ReprojectIfAsked(images[PAGE_ENVIRONMENT], environment, progress);

    tell(STAGE_REFLECTION);
    pages[PAGE_REFLECTION].enabled = 1;
    if (CodeRescales(reflection.SizX))
        images[PAGE_REFLECTION] =
            RescaleBox(source, SizeForCode(reflection.SizX, reflection.SizY, sourceSize.width, sourceSize.height));
    else if (source)
        images[PAGE_REFLECTION] = CopyImage(source);
    ReprojectIfAsked(images[PAGE_REFLECTION], reflection, progress);

    const PixelSize backgroundSize = SizeOf(images[PAGE_BACKGROUND].get());
    pages[PAGE_BACKGROUND].width = backgroundSize.width;
    pages[PAGE_BACKGROUND].height = backgroundSize.height;
    const PixelSize reflectionSize = SizeOf(images[PAGE_REFLECTION].get());
    pages[PAGE_REFLECTION].width = reflectionSize.width;
    pages[PAGE_REFLECTION].height = reflectionSize.height;
    pages[PAGE_ICON].width = icon.SizX;
    pages[PAGE_ICON].height = icon.SizX;

    const NewSetNames names = DeriveNewSetNames(sourcePath);
    pages[PAGE_SOURCE].baseName = sourcePath;
    result.setName = names.setName;
    pages[PAGE_ICON].baseName = names.iconName;
    result.previewName = names.previewName;
    pages[PAGE_ENVIRONMENT].baseName = names.environmentName;
    pages[PAGE_REFLECTION].baseName = names.reflectionName;
    pages[PAGE_BACKGROUND].baseName = names.backgroundName;
    return result;
}

PagePictureImages MakePagePictureImages(FIBITMAP* image, int width, int height)
{
    PagePictureImages pictures;
    if (!image || FreeImage_GetWidth(image) == 0 || FreeImage_GetHeight(image) == 0)
        return pictures;
    const PixelSize imageSize = SizeOf(image);
    const PixelSize size = DisplaySize(imageSize.width, imageSize.height, width, height);
    FreeImagePtr resampled;
    FIBITMAP* small = image;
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
    pictures.fitted = converted ? std::move(converted)
                                : (small == image ? FloatRgbCopy(image) : std::move(resampled));
    if (pictures.fitted)
        pictures.thumb = RescaleBox(pictures.fitted.get(), PixelSize{kDisplayThumbnailSide, kDisplayThumbnailSide});
    return pictures;
}
