// The editor's long operations: opening a set whose files are decoded side by side, against the slowest of its
// files decoded alone; and Make Preview from the background already in memory, against the single-threaded
// Lanczos filter over the full image that it replaces.
#include <wx/app.h>
#include <wx/filename.h>

#include "BenchSupport.h"
#include "EditorWindowBench.h"
#include "document/MapImages.h"
#include "imaging/ReprojectionResample.h"
#include "imaging/ImageFile.h"
#include "imaging/ToneOperators.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"
#include "setdoc/MyFrame.h"

namespace {

const char* const kSlowestAlone = "set open: the background JPEG decoded alone (the set's slowest file)";
// Opening a set may take at most this many times the decode of its slowest file alone.
constexpr double kSetOpenTarget = 1.3;
const char* const kDirectLanczos = "make preview: Lanczos over the full background, one thread";

// The set's two large files as the benchmark's input makes them: the background as a JPEG of the input's size
// and the environment as a Radiance HDR of half its size.
struct SetFiles
{
    wxString background;
    wxString environment;
};

SetFiles WriteSetFiles(BenchRun& run)
{
    SetFiles files;
    const FreeImagePtr bytes = ToneMapStraight(run.Input(), 1.0f, 0.0f, 0, 2.2f);
    const wxString background = JoinPath(run.Folder(), "set_BG.jpg");
    if (bytes && SaveImage(bytes.get(), background, FIF_JPEG))
        files.background = background;
    const FreeImagePtr half(FreeImage_Rescale(run.Input(), static_cast<int>(FreeImage_GetWidth(run.Input()) / 2),
                                              static_cast<int>(FreeImage_GetHeight(run.Input()) / 2), FILTER_BOX));
    const wxString environment = JoinPath(run.Folder(), "set_EV.hdr");
    if (half && SaveImage(half.get(), environment, FIF_HDR))
        files.environment = environment;
    return files;
}

}  // namespace

TESSARO_BENCH(kSlowestAlone, [](BenchRun& run) {
    const SetFiles files = WriteSetFiles(run);
    if (files.background.empty())
    {
        run.Skip("the background could not be written");
        return;
    }
    bool decoded = true;
    run.Time([&] { decoded = DecodeImageFile(files.background).result == DecodeResult::Decoded && decoded; });
    if (!decoded)
        run.Skip("the background did not decode");
});

TESSARO_BENCH("set open: the environment HDR (half size) decoded alone", [](BenchRun& run) {
    const SetFiles files = WriteSetFiles(run);
    if (files.environment.empty())
    {
        run.Skip("the environment could not be written");
        return;
    }
    bool decoded = true;
    run.Time([&] { decoded = DecodeImageFile(files.environment).result == DecodeResult::Decoded && decoded; });
    if (!decoded)
        run.Skip("the environment did not decode");
});

// The whole image work of opening such a set; the target is at most 1.3 times the slowest decode alone.
TESSARO_BENCH_VS_AT_MOST("set open: both files decoded side by side, then thumbnails, previews, statistics",
                         kSlowestAlone, kSetOpenTarget, [](BenchRun& run) {
                     const SetFiles files = WriteSetFiles(run);
                     if (files.background.empty() || files.environment.empty())
                     {
                         run.Skip("the set's files could not be written");
                         return;
                     }
                     bool loaded = true;
                     run.Time([&] {
                         const std::vector<LoadedImage> images =
                             LoadImageFiles({files.background, files.environment},
                                            {WholeImage::Keep, WholeImage::Drop});
                         for (const LoadedImage& image : images)
                             loaded = image.picturesOk && image.thumbnail.IsOk() && loaded;
                     });
                     if (!loaded)
                         run.Skip("a file did not load");
                 });

// The same set opened through the main window, as File > Open does: its image work and everything the window
// does with the results (page buttons, previews, the float copies' pictures, the panel). Needs a display.
TESSARO_BENCH_VS_AT_MOST("set open: the same set read by the editor window", kSlowestAlone, kSetOpenTarget,
                         [](BenchRun& run) {
    if (!StartWindowsHere())
        return run.Skip("needs a display");
    const SetFiles files = WriteSetFiles(run);
    if (files.background.empty() || files.environment.empty())
        return run.Skip("the set's files could not be written");
    const wxString set = JoinPath(run.Folder(), "set.vxl");
    if (!WriteTextFileCrlf(set, {"[Header]", "Name = \"Bench\"", "[Background]", "BGfile = \"set_BG.jpg\"",
                                 "[Enviroment]", "EVfile = \"set_EV.hdr\""}))
        return run.Skip("the set file could not be written");
    MyFrame* frame = StartEditor();
    bool opened = true;
    run.Time([&] {
        opened = frame->ReadSetFile(set, run.Folder()) && frame->m_background.present == 1 &&
                 frame->m_environment.present == 1 && opened;
        frame->Update();
        wxYield();
    });
    if (!opened)
        run.Skip("the set did not open with both maps");
});

TESSARO_BENCH(kDirectLanczos, [](BenchRun& run) {
    const FreeImagePtr background = ToneMapStraight(run.Input(), 1.0f, 0.0f, 0, 2.2f);
    run.Time([&] { FreeImagePtr preview(FreeImage_Rescale(background.get(), 600, 300, FILTER_LANCZOS3)); });
});

// From the decoded background in memory to the written 600 x 300 JPEG; the target is 0.3 s on 8K with 8 cores.
TESSARO_BENCH_VS("make preview: from the background in memory to the written JPEG", kDirectLanczos,
                 [](BenchRun& run) {
                     const FreeImagePtr background = ToneMapStraight(run.Input(), 1.0f, 0.0f, 0, 2.2f);
                     const wxString target = JoinPath(run.Folder(), "set_Prev.jpg");
                     bool saved = true;
                     run.Time([&] {
                         FreeImagePtr preview = RescaleLanczos3(background.get(), 600, 300);
                         saved = preview && SaveImage(preview.get(), target, FIF_JPEG) && saved;
                     });
                     if (!saved)
                         run.Skip("the preview was not written");
                 });
