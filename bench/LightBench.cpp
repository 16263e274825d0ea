// Export ObjectLights with a thousand lights: the lights placed on the map, their crops cut and every file
// written, as the editor does between the file dialog and the end of its progress window.
#include <vector>

#include "BenchSupport.h"
#include "document/LightList.h"
#include "imaging/ImageFile.h"
#include "lights/AreaLightExportCore.h"
#include "lights/LightExtractionCore.h"
#include "lights/LightShiftRules.h"
#include "platform/Paths.h"

namespace {

TESSARO_BENCH("area-light export of 1,000 lights (place, crop, write)", [](BenchRun& run) {
    FreeImagePtr converted;
    const FloatMapRows rows = FloatMapRowsOf(AsFloatRgb(run.Input(), converted));
    const AreaLightFiles files = AreaLightFileNames(JoinPath(run.Folder(), "lights.obj"));
    run.Time([&] {
        LightList lights;
        for (int i = 0; i < 1000; ++i)
            lights.AddLight("Light", 0, 0, 0, 0.0, 0.0, 0.0, "");
        const std::vector<LightRegion> regions = PlaceLightsOnMap(rows, lights, 0, 1.0, MapViewShift{});
        std::vector<CropRect> crops;
        for (size_t i = 0; i < regions.size(); ++i)
            crops.push_back(AreaLightCrop(regions[i], lights.lightU[i], lights.lightV[i], rows.width, rows.height));
        WriteAreaLights(rows, crops, files);
    });
});

}  // namespace
