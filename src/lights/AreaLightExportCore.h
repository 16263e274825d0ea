// The lights written as area-light objects: one quad per light on the unit sphere in a Wavefront OBJ file, one
// emissive material per light in an MTL file beside it, and per light an OpenEXR crop of the float map around
// the light, named "test_<light>.exr" in the OBJ file's folder (a second export into that folder replaces them).
#pragma once

#include <functional>
#include <vector>

#include <wx/string.h>

#include "lights/FloatMapRows.h"
#include "lights/LightExtractionCore.h"
#include "platform/FreeImageHandle.h"
#include "platform/SafeFile.h"

// The files of one export from the path the user chose: a file name ending in ".obj" (any case, and more than
// just that) names the OBJ file itself and the MTL file is the same name with ".mtl"; any other name gets both
// endings added. `mtllibName` is the MTL file's name without folder and without ".mtl", as the OBJ file names it.
struct AreaLightFiles
{
    wxString objPath;
    bool objIsChosen = false;  // the OBJ file is the very file chosen, ".obj" not added: a link there is followed
    wxString mtlPath;
    wxString mtllibName;
    wxString folder;  // where the crops go
};
AreaLightFiles AreaLightFileNames(const wxString& chosenPath);

// The crop path of light `index` in `folder`.
wxString AreaLightCropPath(const wxString& folder, int index);

// What an export of `lightCount` lights into `files` would replace besides the OBJ file the user chose and the
// save dialog asked about: the MTL file and the crops that already stand (a link or a folder counted as itself),
// and the OBJ file too when its ".obj" was added to `chosenPath`. Paths, in the order they are written.
std::vector<wxString> AreaLightFilesInTheWay(const AreaLightFiles& files, const wxString& chosenPath,
                                             int lightCount);

// The crop rectangle of a light at (u, v) of the map (the preview's shift taken off) whose region is `region`, in
// a W x H map: around the pixel (I, K) that (u, v) lies in, as wide (high) as the distance to the region's nearer
// vertical (horizontal) edge, at least 2, from trunc(I - cw / 2) (trunc(K - ch / 2)); then limited to the map, so
// it always holds column I and row K.
struct CropRect
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};
CropRect AreaLightCrop(const LightRegion& region, double u, double v, int mapWidth, int mapHeight);

// The point of the unit sphere at (column, row) of a W x H latitude/longitude map: row 0 at the top (second
// coordinate 1), the column fraction u at (cos 2πu · sin θ, cos θ, sin 2πu · sin θ), where the map-as-object
// dome shows that pixel: seen from the centre with y up, the picture runs from left to right as it does on the
// preview and in the 3D views.
struct SphereVertex
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};
SphereVertex SphereVertexAt(double column, double row, int mapWidth, int mapHeight);

// The OBJ and MTL files' lines (without line ends) for the lights' crops, in light order. Each quad faces the
// centre, its corners in the dome's order (bottom left, bottom right, top right, top left of the crop), with the
// texture's v = 0 at the crop's bottom as OBJ readers take it.
struct AreaLightText
{
    std::vector<wxString> obj;
    std::vector<wxString> mtl;
};
AreaLightText AreaLightLines(const std::vector<CropRect>& crops, int mapWidth, int mapHeight,
                             const wxString& mtllibName);

// The crop's pixels as a float image of its own, the crop's top row as the image's top row.
FreeImagePtr CropFloatMap(const FloatMapRows& map, const CropRect& crop);

// Asked now and then while the crops are made (before the first, between groups of them, after the last), with
// the number of crops done and the total: false cancels.
using AreaLightProgress = std::function<bool(int done, int total)>;

// Every crop is encoded with its 32-bit float pixels unchanged (a sun brighter than half floats hold stays
// finite) and staged beside its target; then the OBJ and MTL files are written all or nothing (CR LF, UTF-8),
// then the crops. When the text files cannot be written the old ones stay and no crop is written; a crop that
// cannot be made or written is left out while the rest goes on. A cancel writes nothing at all.
struct AreaLightWrite
{
    WriteResult text;
    std::vector<int> failedCrops;  // light numbers
    wxString cropError;            // why the first of them failed
    bool cancelled = false;
};
AreaLightWrite WriteAreaLights(const FloatMapRows& map, const std::vector<CropRect>& crops,
                               const AreaLightFiles& files, const AreaLightProgress& progress = {});

// One message for the user about what could not be written; empty when everything was.
wxString AreaLightFailureMessage(const AreaLightWrite& written);
