// The first generation of a new set's pages from the source panorama and the four per-output settings records,
// without any window: what the set creation dialog does before the user touches anything.
#pragma once

#include <array>
#include <functional>

#include "imaging/Progress.h"
#include "makeset/ImportPageState.h"
#include "platform/FreeImageHandle.h"
#include "settings/Settings.h"

// A float copy of the image rescaled to width x height with the box filter and blurred with the plain blur at
// the radius; unscaled and unblurred when a side is 0. A float RGB source is rescaled as it is, without a float
// copy first. None when the library makes no image.
FreeImagePtr MakeBlurredCopy(FIBITMAP* image, int width, int height, float radius, ProgressSink* progress);

// The environment page from the source at the record's target size, blurred with the radius; the record's
// width and height become the target size.
FreeImagePtr GenerateEnvironmentImage(FIBITMAP* source, ImportPage& environment, float radius,
                                      ProgressSink* progress);

// The stages the generation announces before it starts them, for a notice the user sees meanwhile.
enum GenerationStage
{
    STAGE_ICON = 1,
    STAGE_BACKGROUND = 2,
    STAGE_ENVIRONMENT = 3,
    STAGE_REFLECTION = 4,
};

struct FirstGeneration
{
    // Pages 1 to 4; a page the library failed to make is empty. The source stays with the caller.
    std::array<FreeImagePtr, kImportPageCount> images;
    std::array<ImportPage, kImportPageCount> pages;
    double backgroundGamma = 0.0;
    wxString setName;
    wxString previewName;
    // Which pages could not be made, as a message for the user; empty when every page was.
    wxString problem;
};

// Generates the four output pages from the source (only read), the source's type code and path, and the
// settings records indexed by ImageKind. The blur and the reprojections report to `progress`; `announce` (may
// be empty) hears each stage before it runs.
FirstGeneration GenerateFirstPages(FIBITMAP* source, int sourceType, const wxString& sourcePath,
                                   const std::array<ImageKindSettings, IMAGE_KIND_COUNT>& kinds,
                                   ProgressSink* progress,
                                   const std::function<void(GenerationStage)>& announce = {});

// A page's pictures as float images: `fitted` at the display size (width and height 0: fitted into 500 x 250;
// otherwise exactly that size) and the 50 x 50 thumbnail made from it. A full-size page is resampled once, in its
// own pixel type, so no full-size float copy is made of an 8-bit page. Both empty for no image.
struct PagePictureImages
{
    FreeImagePtr fitted;
    FreeImagePtr thumb;
};
PagePictureImages MakePagePictureImages(FIBITMAP* image, int width, int height);
