// Making a new set from a panorama file with the default settings, against what its files alone cost: decoding
// the source and encoding the five images it writes.
#include <wx/filename.h>

#include "BenchSupport.h"
#include "imaging/DisplayBitmap.h"
#include "imaging/ImageFile.h"
#include "makeset/FirstGenerationCore.h"
#include "makeset/NewSetWriterCore.h"
#include "platform/Paths.h"
#include "settings/Settings.h"

namespace {

const char* const kReference = "new set reference (decode the source, encode its five images)";

// The input written once as the panorama file the user opens.
wxString SourceFileFor(BenchRun& run)
{
    const wxString path = JoinPath(run.Folder(), "pano.hdr");
    if (!wxFileName::FileExists(path) && !SaveImage(run.Input(), path, FIF_HDR))
        return wxString();
    return path;
}

wxString CollectionFor(BenchRun& run)
{
    const wxString folder = JoinPath(run.Folder(), "collection");
    if (!wxFileName::DirExists(folder))
        wxFileName::Mkdir(folder, 0777);
    return folder;
}

// What the dialog draws of each page without the toolkit: the thumbnail and the fitted picture (the icon at
// 128 x 128), each page resampled once.
bool MakePagePixels(FIBITMAP* source, const FirstGeneration& made)
{
    bool ok = true;
    for (int page = 0; page < kImportPageCount; ++page)
    {
        FIBITMAP* image = page == PAGE_SOURCE ? source : made.images[page].get();
        const bool icon = page == PAGE_ICON;
        const PagePictureImages pictures = MakePagePictureImages(image, icon ? 128 : 0, icon ? 128 : 0);
        ok = MakeDisplayPixels(pictures.thumb.get(), 50, 50).IsOk() && ok;
        ok = MakeDisplayPixels(pictures.fitted.get(), 0, 0).IsOk() && ok;
    }
    return ok;
}

}  // namespace

TESSARO_BENCH(kReference, [](BenchRun& run) {
    const wxString path = SourceFileFor(run);
    if (path.empty())
    {
        run.Skip("the panorama file could not be written");
        return;
    }
    // The five images as the writer has them, made before the timing.
    FreeImagePtr source = LoadImageFile(path);
    FirstGeneration made = GenerateFirstPages(source.get(), FIF_HDR, path, DefaultAppSettings().kinds, nullptr);
    FreeImagePtr preview(FreeImage_Rescale(made.images[PAGE_BACKGROUND].get(), 600, 300, FILTER_LANCZOS3));
    source.reset();
    const wxString out = CollectionFor(run);
    bool ok = true;
    run.Time([&] {
        FreeImagePtr decoded = LoadImageFile(path);
        ok = decoded && ok;
        ok = SaveImage(made.images[PAGE_ICON].get(), JoinPath(out, "i.jpg"), FIF_JPEG) && ok;
        ok = SaveImage(made.images[PAGE_BACKGROUND].get(), JoinPath(out, "b.jpg"), FIF_JPEG) && ok;
        ok = SaveImage(preview.get(), JoinPath(out, "p.jpg"), FIF_JPEG) && ok;
        ok = SaveImage(made.images[PAGE_ENVIRONMENT].get(), JoinPath(out, "e.hdr"), FIF_HDR) && ok;
        ok = SaveImage(made.images[PAGE_REFLECTION].get(), JoinPath(out, "r.hdr"), FIF_HDR) && ok;
    });
    if (!ok)
        run.Skip("a file did not load or save");
});

TESSARO_BENCH_VS("new set from a panorama file (default settings, written)", kReference, [](BenchRun& run) {
    const wxString path = SourceFileFor(run);
    if (path.empty())
    {
        run.Skip("the panorama file could not be written");
        return;
    }
    const wxString collection = CollectionFor(run);
    bool ok = true;
    run.Time([&] {
        const FREE_IMAGE_FORMAT type = DetectImageFileType(path);
        FreeImagePtr source = LoadImageFile(path);
        FirstGeneration made =
            GenerateFirstPages(source.get(), type, path, DefaultAppSettings().kinds, nullptr);
        ok = MakePagePixels(source.get(), made) && ok;
        ok = static_cast<bool>(WriteNewSet(NewSetInputOf(source.get(), made, collection)).written) && ok;
    });
    if (!ok)
        run.Skip("the set was not made");
});
