// Loading a map image as the main window does: one decode feeding the page button's thumbnail, the fitted
// preview, the statistics over the full image and the preview-size float copy.
#include <wx/filename.h>

#include "BenchSupport.h"
#include "document/MapImages.h"
#include "imaging/ImageFile.h"
#include "platform/Paths.h"

namespace {

const char* const kRealPanoramaFile = "/usr/share/blender/datafiles/studiolights/world/city.exr";

// The real panorama is read from its own file; the synthetic one is written once as an EXR.
wxString MapFileFor(BenchRun& run)
{
    if (FreeImage_GetWidth(run.Input()) != 8192 && wxFileName::FileExists(kRealPanoramaFile))
        return kRealPanoramaFile;
    const wxString path = JoinPath(run.Folder(), "map.exr");
    return SaveImage(run.Input(), path, FIF_EXR) ? path : wxString();
}

}  // namespace

TESSARO_BENCH("map load (one decode: thumbnail, preview, statistics, float copy)", [](BenchRun& run) {
    const wxString path = MapFileFor(run);
    if (path.empty())
    {
        run.Skip("the EXR to load could not be written");
        return;
    }
    bool loaded = true;
    run.Time([&] {
        DecodedImage decoded = DecodeImageFile(path);
        const DisplayPixels thumbnail = IconThumbnailPixels(decoded.image.get());
        MapPictures pictures;
        loaded = MakeMapPictures(decoded.image.get(), pictures) && thumbnail.IsOk() && loaded;
    });
    if (!loaded)
        run.Skip("the map did not load");
});

TESSARO_BENCH("map statistics alone (full image)", [](BenchRun& run) {
    run.Time([&] { const MapStatistics stats = ComputeMapStatistics(run.Input()); (void)stats; });
});
