// Tone operators, loading and saving of whole panoramas.
#include "BenchSupport.h"
#include "imaging/ImageFile.h"
#include "imaging/ToneOperators.h"
#include "platform/Paths.h"

namespace {

// Also the label of the baseline row that the TESSARO_BENCH_VS rows below compare against.
const char* const kDrago = "tone Drago (FreeImage_TmoDrago03 2.2, 0)";

// Each run calls ApplyToneOperator with the fixed parameters. The result is released inside the
// timed lambda, so freeing it counts in the time.
BenchBody ToneOperatorRun(int code, double p1, double p2, double gamma)
{
    return [=](BenchRun& run) {
        run.Time([&] { FreeImagePtr result = ApplyToneOperator(run.Input(), code, p1, p2, gamma); });
    };
}

BenchBody Save(FREE_IMAGE_FORMAT format, const char* extension)
{
    return [=](BenchRun& run) {
        const wxString path = JoinPath(run.Folder(), wxString("out.") + extension);
        // Stays true only if every run saved. One failure marks the row skipped, but only after
        // all runs are timed.
        bool saved = true;
        run.Time([&] { saved = SaveImage(run.Input(), path, format) && saved; });
        if (!saved)
            run.Skip("SaveImage reported a failure");
    };
}

}  // namespace

// The library's own allocation clears the whole result in one serial pass; on 8K its page faults cost more than
// a cheap operator's parallel work, which is why the operators take their results on fresh pages instead.
TESSARO_BENCH("allocate a 32-bit result (FreeImage_Allocate)", [](BenchRun& run) {
    // Allocates a 32-bit bitmap of the input's size and frees it, both inside the timing.
    run.Time([&] {
        FreeImagePtr result(
            FreeImage_Allocate(FreeImage_GetWidth(run.Input()), FreeImage_GetHeight(run.Input()), 32));
    });
});
TESSARO_BENCH(kDrago, [](BenchRun& run) {
    // The library's own Drago operator, timed as the baseline.
    run.Time([&] { FreeImagePtr result(FreeImage_TmoDrago03(run.Input(), 2.2, 0.0)); });
});
// The same Drago parameters through ApplyToneOperator, here with gamma 0, measured against the
// library's call.
TESSARO_BENCH_VS("tone Drago (1) 2.2, 0", kDrago, ToneOperatorRun(TONE_DRAGO, 2.2, 0, 0));
TESSARO_BENCH("tone Reinhard (2) 0, 0", ToneOperatorRun(TONE_REINHARD, 0.0, 0.0, 0.0));

// The remaining operators are also compared with the Drago baseline, each with its own parameters
// and gamma.
TESSARO_BENCH_VS("tone straight (0) 1, 0, gamma 1 (save, display)", kDrago, ToneOperatorRun(TONE_STRAIGHT, 1, 0, 1));
TESSARO_BENCH_VS("tone straight (0) 2, 0, gamma 2.2", kDrago, ToneOperatorRun(TONE_STRAIGHT, 2, 0, 2.2));
TESSARO_BENCH_VS("tone straight L (3) 2, 0, gamma 2.2", kDrago, ToneOperatorRun(TONE_STRAIGHT_L, 2, 0, 2.2));
TESSARO_BENCH_VS("tone Hable (4) 1, 0, gamma 2.2", kDrago, ToneOperatorRun(TONE_HABLE, 1, 0, 2.2));
TESSARO_BENCH_VS("tone Heil/Burgess-Dawson (5) 1, 0", kDrago, ToneOperatorRun(TONE_HEJL, 1, 0, 2.2));
TESSARO_BENCH_VS("tone Acc Hable (6) 1, 0, gamma 2.2", kDrago, ToneOperatorRun(TONE_ACC_HABLE, 1, 0, 2.2));
TESSARO_BENCH_VS("tone Duiker (7) 0, 0 (built-in reference)", kDrago, ToneOperatorRun(TONE_DUIKER, 0, 0, 2.2));
TESSARO_BENCH_VS("tone Acc ch5 (8) 1, 0, gamma 2.2", kDrago, ToneOperatorRun(TONE_ACC_CH5, 1, 0, 2.2));

TESSARO_BENCH("load EXR (LoadFloatImage)", [](BenchRun& run) {
    const wxString path = JoinPath(run.Folder(), "in.exr");
    // The EXR is written before timing, so the timed part is only the decode; a failed write skips
    // the row.
    if (!SaveImage(run.Input(), path, FIF_EXR))
    {
        run.Skip("the EXR to load could not be written");
        return;
    }
    run.Time([&] { FreeImagePtr loaded = LoadFloatImage(path); });
});
TESSARO_BENCH("save EXR (SaveImage)", Save(FIF_EXR, "exr"));
TESSARO_BENCH("save PFM (SaveImage)", Save(FIF_PFM, "pfm"));
TESSARO_BENCH("save HDR (SaveImage)", Save(FIF_HDR, "hdr"));
