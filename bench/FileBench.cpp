// Panorama files in and out: the parallel EXR and HDR coders beside the image library's own, and whole jobs
// from file to file as a user runs them (decode, work, encode), timed warm inside this process. The comparison
// with other programs, bench/compare-peers.sh, runs such jobs as whole processes through tessaro_job instead.
#include <vector>

#include <wx/filename.h>

#include "BenchSupport.h"
#include "imaging/ImageFile.h"
#include "imaging/PanoramaBlur.h"
#include "imaging/Reprojection.h"
#include "imaging/ToneOperators.h"
#include "platform/Paths.h"

namespace {

const char* const kLibraryExrLoad = "load EXR float ZIP (image library)";
const char* const kLibraryHdrLoad = "load HDR (image library)";
const char* const kLibraryPfmLoad = "load PFM (image library)";
const char* const kLibraryExrSave = "save EXR half PIZ (image library)";
const char* const kLibraryHdrSave = "save HDR (image library)";

// The input as a float EXR with ZIP compression (the usual layout of rendered panoramas), written once.
wxString FloatZipExr(BenchRun& run, FIBITMAP* image, const wxString& name)
{
    const wxString path = JoinPath(run.Folder(), name);
    if (wxFileName::FileExists(path))
        return path;
    if (!WriteFloatZipExr(image, path))
        return wxString();
    return path;
}

wxString SavedInput(BenchRun& run, FIBITMAP* image, const wxString& name, FREE_IMAGE_FORMAT format)
{
    const wxString path = JoinPath(run.Folder(), name);
    if (wxFileName::FileExists(path))
        return path;
    return SaveImage(image, path, format) ? path : wxString();
}

wxString Sized(BenchRun& run, const char* stem, const char* extension)
{
    return wxString::Format("%s-%u.%s", stem, FreeImage_GetWidth(run.Input()), extension);
}

// The input a load case reads: float ZIP for EXR, the program's own file for the others.
wxString LoadInput(BenchRun& run, FREE_IMAGE_FORMAT format)
{
    if (format == FIF_EXR)
        return FloatZipExr(run, run.Input(), Sized(run, "in-float-zip", "exr"));
    const char* extension = format == FIF_PFM ? "pfm" : "hdr";
    return SavedInput(run, run.Input(), Sized(run, "in", extension), format);
}

BenchBody LibraryLoad(FREE_IMAGE_FORMAT format)
{
    return [=](BenchRun& run) {
        const wxString path = LoadInput(run, format);
        if (path.empty())
            return run.Skip("the input could not be written");
        run.Time([&] { FreeImagePtr loaded(FreeImage_Load(format, path.utf8_str(), 0)); });
    };
}

BenchBody OwnLoad(FREE_IMAGE_FORMAT format)
{
    return [=](BenchRun& run) {
        const wxString path = LoadInput(run, format);
        if (path.empty())
            return run.Skip("the input could not be written");
        bool loaded = true;
        run.Time([&] { loaded = static_cast<bool>(LoadImageFile(path)) && loaded; });
        if (!loaded)
            run.Skip("the file did not load");
    };
}

BenchBody LibrarySave(FREE_IMAGE_FORMAT format, const char* extension)
{
    return [=](BenchRun& run) {
        const wxString path = JoinPath(run.Folder(), wxString("library.") + extension);
        run.Time([&] { FreeImage_Save(format, run.Input(), path.utf8_str(), 0); });
    };
}

}  // namespace

TESSARO_BENCH(kLibraryExrLoad, LibraryLoad(FIF_EXR));
TESSARO_BENCH_VS("load EXR float ZIP (LoadImageFile, parallel chunks)", kLibraryExrLoad, OwnLoad(FIF_EXR));
TESSARO_BENCH(kLibraryHdrLoad, LibraryLoad(FIF_HDR));
TESSARO_BENCH_VS("load HDR (LoadImageFile, parallel scanlines)", kLibraryHdrLoad, OwnLoad(FIF_HDR));
TESSARO_BENCH(kLibraryPfmLoad, LibraryLoad(FIF_PFM));
TESSARO_BENCH_VS("load PFM (LoadImageFile, parallel rows)", kLibraryPfmLoad, OwnLoad(FIF_PFM));
// Encoding alone, into memory: the safe write behind SaveImage adds the disk's own time (it waits until the
// file is on disk), which the library's unchecked FreeImage_Save does not.
static BenchBody LibraryEncode(FREE_IMAGE_FORMAT format)
{
    return [=](BenchRun& run) {
        run.Time([&] {
            FIMEMORY* memory = FreeImage_OpenMemory();
            FreeImage_SaveToMemory(format, run.Input(), memory, 0);
            FreeImage_CloseMemory(memory);
        });
    };
}

static BenchBody OwnEncode(FREE_IMAGE_FORMAT format)
{
    return [=](BenchRun& run) {
        bool encoded = true;
        run.Time([&] {
            std::vector<std::uint8_t> bytes;
            encoded = EncodeFloatFile(run.Input(), format, bytes) && encoded;
        });
        if (!encoded)
            run.Skip("the encoder failed");
    };
}

TESSARO_BENCH("encode EXR half PIZ to memory (image library)", LibraryEncode(FIF_EXR));
TESSARO_BENCH_VS("encode EXR half PIZ to memory (parallel chunks)", "encode EXR half PIZ to memory (image library)",
                 OwnEncode(FIF_EXR));
TESSARO_BENCH("encode HDR to memory (image library)", LibraryEncode(FIF_HDR));
TESSARO_BENCH_VS("encode HDR to memory (parallel scanlines)", "encode HDR to memory (image library)", OwnEncode(FIF_HDR));
TESSARO_BENCH("encode PFM to memory (image library)", LibraryEncode(FIF_PFM));
TESSARO_BENCH_VS("encode PFM to memory (one copy)", "encode PFM to memory (image library)", OwnEncode(FIF_PFM));
TESSARO_BENCH(kLibraryExrSave, LibrarySave(FIF_EXR, "exr"));
TESSARO_BENCH_VS("save EXR half PIZ (SaveImage, parallel chunks)", kLibraryExrSave, [](BenchRun& run) {
    const wxString path = JoinPath(run.Folder(), "out.exr");
    run.Time([&] { SaveImage(run.Input(), path, FIF_EXR); });
});
TESSARO_BENCH(kLibraryHdrSave, LibrarySave(FIF_HDR, "hdr"));
TESSARO_BENCH_VS("save HDR (SaveImage, parallel scanlines)", kLibraryHdrSave, [](BenchRun& run) {
    const wxString path = JoinPath(run.Folder(), "out.hdr");
    run.Time([&] { SaveImage(run.Input(), path, FIF_HDR); });
});

// Whole jobs, file in and file out, as the peers run them.
TESSARO_BENCH("job: HDR in, blur radius 8, HDR out", [](BenchRun& run) {
    const wxString in = SavedInput(run, run.Input(), Sized(run, "in", "hdr"), FIF_HDR);
    if (in.empty())
        return run.Skip("the input could not be written");
    const wxString out = JoinPath(run.Folder(), "blurred.hdr");
    run.Time([&] {
        FreeImagePtr image = LoadImageFile(in);
        FreeImagePtr blurred = BlurPanoramaRaisedCosine(image.get(), 8.0);
        image.reset();
        SaveImage(blurred.get(), out, FIF_HDR);
    });
});

TESSARO_BENCH("job: EXR float ZIP in, Drago 2.2, JPEG out", [](BenchRun& run) {
    const wxString in = FloatZipExr(run, run.Input(), Sized(run, "in-float-zip", "exr"));
    if (in.empty())
        return run.Skip("the input could not be written");
    const wxString out = JoinPath(run.Folder(), "drago.jpg");
    run.Time([&] {
        FreeImagePtr image = LoadFloatImage(in);
        FreeImagePtr mapped = ApplyToneOperator(image.get(), TONE_DRAGO, 2.2, 0.0, 2.2);
        image.reset();
        SaveImage(mapped.get(), out, FIF_JPEG);
    });
});

// The program makes an angular map of a given size as set creation does: the panorama box-scaled to the size,
// then reprojected (a reprojection keeps its input's size). So a 2048 x 2048 angular map of a 4096 x 2048
// panorama is written, the same output size as the peer's.
TESSARO_BENCH("job: half-size EXR float ZIP in, square, angular layout, EXR out", [](BenchRun& run) {
    const int width = static_cast<int>(FreeImage_GetWidth(run.Input())) / 2;
    const int height = static_cast<int>(FreeImage_GetHeight(run.Input())) / 2;
    FreeImagePtr half(FreeImage_Rescale(run.Input(), width, height, FILTER_BOX));
    const wxString in = FloatZipExr(run, half.get(), wxString::Format("in-float-zip-%d.exr", width));
    half.reset();
    if (in.empty())
        return run.Skip("the input could not be written");
    const wxString out = JoinPath(run.Folder(), "angular.exr");
    run.Time([&] {
        FreeImagePtr image = LoadFloatImage(in);
        FreeImagePtr square(FreeImage_Rescale(image.get(), height, height, FILTER_BOX));
        image.reset();
        FreeImagePtr angular = ReprojectPanorama(square.get(), LAYOUT_LONG_LAT, LAYOUT_ANGULAR);
        square.reset();
        SaveImage(angular.get(), out, FIF_EXR);
    });
});
