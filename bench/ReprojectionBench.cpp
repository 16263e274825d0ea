// Panorama reprojection, blurs, hot-spot reduction and the level histogram on whole panoramas.
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "imaging/Histogram.h"
#include "imaging/PanoramaBlur.h"
#include "imaging/Reprojection.h"

namespace {

// Long/Lat to a layout, or (back) a layout made untimed from the input to Long/Lat.
BenchBody Reproject(int layout, bool back)
{
    return [=](BenchRun& run) {
        if (!back)
        {
            run.Time([&] { FreeImagePtr result = ReprojectPanorama(run.Input(), LAYOUT_LONG_LAT, layout); });
            return;
        }
        FreeImagePtr there = ReprojectPanorama(run.Input(), LAYOUT_LONG_LAT, layout);
        run.Time([&] { FreeImagePtr result = ReprojectPanorama(there.get(), layout, LAYOUT_LONG_LAT); });
    };
}

const std::vector<BenchRegistrar> kReprojections = [] {
    std::vector<BenchRegistrar> registrars;
    for (int layout = 1; layout < kPanoramaLayoutCount; ++layout)
        for (bool back : {false, true})
        {
            const std::string name = kPanoramaLayoutNames[layout];
            const std::string label = back ? "reproject " + name + " -> Long/Lat" : "reproject Long/Lat -> " + name;
            registrars.emplace_back(label.c_str(), nullptr, Reproject(layout, back));
        }
    return registrars;
}();

}  // namespace

// What a user waits for when an angular map of 2048 x 2048 is made from a 4096 x 2048 panorama: the conversion
// at the panorama's size and the resize to the map's.
TESSARO_BENCH("reproject 4096x2048 Long/Lat -> Angular 2048x2048", [](BenchRun& run) {
    FreeImagePtr source(FreeImage_Rescale(run.Input(), 4096, 2048, FILTER_BOX));
    run.Time([&] {
        FreeImagePtr angular = ReprojectPanorama(source.get(), LAYOUT_LONG_LAT, LAYOUT_ANGULAR);
        FreeImagePtr map(FreeImage_Rescale(angular.get(), 2048, 2048, FILTER_BOX));
    });
});

// The set creation dialog's pages at 4096 x 2048 (a size it offers): a radius typed past the width blurs at the
// width, every row's reach then the whole width; its time is held against radius 8's.
namespace {
FreeImagePtr PageOf4096(FIBITMAP* input)
{
    return FreeImagePtr(FreeImage_Rescale(input, 4096, 2048, FILTER_BOX));
}
}  // namespace
TESSARO_BENCH("blur plain r 8 on 4096x2048", [](BenchRun& run) {
    FreeImagePtr page = PageOf4096(run.Input());
    run.Time([&] { FreeImagePtr result = BlurPanoramaRaisedCosine(page.get(), 8.0); });
});
TESSARO_BENCH_VS_AT_MOST("blur plain widest radius (99999999) on 4096x2048", "blur plain r 8 on 4096x2048", 4.0,
                         [](BenchRun& run) {
                             FreeImagePtr page = PageOf4096(run.Input());
                             run.Time([&] { FreeImagePtr result = BlurPanoramaRaisedCosine(page.get(), 99999999.0); });
                         });
TESSARO_BENCH("blur plain r 30", [](BenchRun& run) {
    run.Time([&] { FreeImagePtr result = BlurPanoramaRaisedCosine(run.Input(), 30.0); });
});
TESSARO_BENCH("blur adaptive r 10 mode 1", [](BenchRun& run) {
    run.Time([&] { FreeImagePtr result = BlurPanoramaLatitude(run.Input(), 10.0, 1); });
});
TESSARO_BENCH("blur adaptive r 10 mode 2", [](BenchRun& run) {
    run.Time([&] { FreeImagePtr result = BlurPanoramaLatitude(run.Input(), 10.0, 2); });
});
TESSARO_BENCH("hot-spot reduction (AntiSpotFilter)", [](BenchRun& run) {
    run.Time([&] { FreeImagePtr result = AntiSpotFilter(run.Input()); });
});
TESSARO_BENCH("histogram of the environment (gamma 2.2, multiply 1)", [](BenchRun& run) {
    float largest = 0.0f;
    run.Time([&] { largest += FloatMapLevels(run.Input(), 2.2f, 1.0f, false).maxCount; });
    if (!(largest > 0.0f))
        run.Skip("no level was counted");
});
