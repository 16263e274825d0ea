/*
 * Turns a chosen save path, the light regions and a float map into the area-light export.
 * AreaLightFileNames derives the OBJ, MTL and crop paths, and AreaLightFilesInTheWay lists which
 * of them already stand. AreaLightCrop sizes each light's rectangle, and AreaLightLines maps the
 * rectangle corners onto the unit sphere as OBJ quads with one MTL material each. WriteAreaLights
 * first stages the EXR crops in parallel groups, then commits both text files together, and only
 * then commits the crops. The crop vector's index is the light number used in test_<n>.exr,
 * LightPlane_<n> and Material_<n>, so every step must keep the same order.
 */
#include "lights/AreaLightExportCore.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>

#include <wx/filename.h>

#include "imaging/ExrCodec.h"
#include "lights/LightPickMath.h"
#include "platform/ParallelRows.h"
#include "platform/CNumbers.h"
#include "platform/ExportNames.h"
#include "platform/Paths.h"

namespace {

// Written as the first line of both the OBJ and the MTL file.
const char* const kHeaderLine = "# Tessaro 1.2: export Lights as area objs";

// One OBJ "v" line made of the three fixed-point coordinates, with the trailing space kept after
// z.
wxString VertexLine(const SphereVertex& p)
{
    return "v " + FormatCFixed(p.x) + " " + FormatCFixed(p.y) + " " + FormatCFixed(p.z) + " ";
}

}  // namespace

AreaLightFiles AreaLightFileNames(const wxString& chosenPath)
{
    AreaLightFiles files;
    files.folder = FolderOf(chosenPath);
    // Only '/' is searched as the separator, and from the end, so `name` is the last path
    // component, or the whole path when it has no slash.
    const int slash = chosenPath.Find('/', true);
    const wxString name = slash == wxNOT_FOUND ? chosenPath : chosenPath.Mid(static_cast<size_t>(slash) + 1);
    // The length must exceed 4, so a bare ".obj" counts as a stem and becomes ".obj.obj". For
    // example, "/a/Sky.OBJ" gives "/a/Sky.OBJ", "/a/Sky.mtl" and mtllib "Sky", while "/a/sky"
    // gives "/a/sky.obj", "/a/sky.mtl" and mtllib "sky".
    const bool hasSuffix = name.length() > 4 && name.Right(4).Lower() == ".obj";
    if (hasSuffix)
    {
        const wxString stem = chosenPath.Left(chosenPath.length() - 4);
        files.objPath = chosenPath;
        files.objIsChosen = true;
        files.mtlPath = stem + ".mtl";
        files.mtllibName = name.Left(name.length() - 4);
    }
    else
    {
        files.objPath = chosenPath + ".obj";
        files.mtlPath = chosenPath + ".mtl";
        files.mtllibName = name;
    }
    return files;
}

wxString AreaLightCropPath(const wxString& folder, int index)
{
    return JoinPath(folder, "test_" + FormatCInt(index) + ".exr");
}

std::vector<wxString> AreaLightFilesInTheWay(const AreaLightFiles& files, const wxString& chosenPath,
                                             int lightCount)
{
    std::vector<wxString> targets;
    // The two paths differ only when ".obj" was appended, because then the save dialog never asked
    // about that file.
    if (files.objPath != chosenPath)
        targets.push_back(files.objPath);
    targets.push_back(files.mtlPath);
    for (int j = 0; j < lightCount; ++j)
        targets.push_back(AreaLightCropPath(files.folder, j));
    // The candidates are checked in the same order they are written: OBJ, MTL, then crops
    // 0..lightCount-1.
    return PathsStanding(targets);
}

CropRect AreaLightCrop(const LightRegion& region, double u, double v, int mapWidth, int mapHeight)
{
    CropRect crop;
    // An empty map yields a zero-size crop, which CropFloatMap then refuses.
    if (mapWidth <= 0 || mapHeight <= 0)
        return crop;
    const int column = MapPixelAt(u, mapWidth);
    const int row = MapPixelAt(v, mapHeight);
    // Distances in 64 bits: a far region's edge can lie on the other side of the map.
    const long long cw = std::max(2LL, std::min(static_cast<long long>(column) - region.x,
                                                static_cast<long long>(region.x) + region.width - column));
    const long long ch = std::max(2LL, std::min(static_cast<long long>(row) - region.y,
                                                static_cast<long long>(region.y) + region.height - row));
    // trunc rounds toward zero, so column 0 with cw 3 gives left trunc(-1.5) = -1, which is then
    // clipped to 0. For column 100 in a region with x 90 and width 40, cw = min(10, 30) = 10, so
    // the crop spans columns 95..104.
    const long long left = static_cast<long long>(std::trunc(column - static_cast<double>(cw) / 2.0));
    const long long top = static_cast<long long>(std::trunc(row - static_cast<double>(ch) / 2.0));
    // Clipping to the map can narrow the crop below cw. For example, column 3 with cw 10 gives
    // left -2, clipped to 0..7, a width of 8.
    const long long l = std::max(left, 0LL);
    const long long t = std::max(top, 0LL);
    const long long r = std::min(left + cw, static_cast<long long>(mapWidth));
    const long long b = std::min(top + ch, static_cast<long long>(mapHeight));
    crop.left = static_cast<int>(l);
    crop.top = static_cast<int>(t);
    crop.width = static_cast<int>(r - l);
    crop.height = static_cast<int>(b - t);
    return crop;
}

SphereVertex SphereVertexAt(double column, double row, int mapWidth, int mapHeight)
{
    const double pi = 3.14159265358979323846;
    // Row 0 gives theta 0, so y = 1 at the top; row H/2 lies on the equator with y = 0; column W/4
    // gives phi = π/2, which points along +z.
    const double theta = row / mapHeight * pi;
    const double phi = column / mapWidth * 2.0 * pi;
    return {std::cos(phi) * std::sin(theta), std::cos(theta), std::sin(phi) * std::sin(theta)};
}

AreaLightText AreaLightLines(const std::vector<CropRect>& crops, int mapWidth, int mapHeight,
                             const wxString& mtllibName)
{
    AreaLightText text;
    text.obj.push_back(kHeaderLine);
    text.obj.push_back("mtllib " + mtllibName + ".mtl");
    text.mtl.push_back(kHeaderLine);
    for (size_t j = 0; j < crops.size(); ++j)
    {
        const CropRect& c = crops[j];
        const wxString n = FormatCInt(static_cast<long long>(j));
        text.obj.push_back("o LightPlane_" + n);
        // right and bottom are exclusive pixel edges, so the quad covers the full width and height
        // of the last pixel.
        const double right = static_cast<double>(c.left) + c.width;
        const double bottom = static_cast<double>(c.top) + c.height;
        text.obj.push_back(VertexLine(SphereVertexAt(c.left, bottom, mapWidth, mapHeight)));
        text.obj.push_back(VertexLine(SphereVertexAt(right, bottom, mapWidth, mapHeight)));
        text.obj.push_back(VertexLine(SphereVertexAt(right, c.top, mapWidth, mapHeight)));
        text.obj.push_back(VertexLine(SphereVertexAt(c.left, c.top, mapWidth, mapHeight)));
        text.obj.push_back("vt 0.000000 0.000000");
        text.obj.push_back("vt 1.000000 0.000000");
        text.obj.push_back("vt 1.000000 1.000000");
        text.obj.push_back("vt 0.000000 1.000000");
        text.obj.push_back("usemtl Material_" + n);
        wxString face = "f";
        // OBJ indices are 1-based and global across the file. Each earlier quad adds exactly four
        // v and four vt lines, so light j uses indices 4j+1..4j+4; for j = 1 the face is "f 5/5
        // 6/6 7/7 8/8".
        for (long long k = 1; k <= 4; ++k)
        {
            const wxString index = FormatCInt(4 * static_cast<long long>(j) + k);
            face += " " + index + "/" + index;
        }
        text.obj.push_back(face);

        text.mtl.push_back("newmtl Material_" + n);
        text.mtl.push_back("Ns 96.078431");
        text.mtl.push_back("Ka 0.000000 0.000000 0.000000");
        text.mtl.push_back("Ke 1.000000 1.000000 1.000000");
        text.mtl.push_back("Kd 0.00000 0.00000 0.00000");
        text.mtl.push_back("Ks 0.000000 0.000000 0.000000");
        text.mtl.push_back("Ki 1.000000 1.000000 1.000000");
        text.mtl.push_back("Ni 1.000000");
        text.mtl.push_back("d 1.000000");
        text.mtl.push_back("illum 2");
        // The relative path assumes the crops sit in the MTL file's folder, which is files.folder.
        text.mtl.push_back("map_Ka ./test_" + n + ".exr");
    }
    return text;
}

FreeImagePtr CropFloatMap(const FloatMapRows& map, const CropRect& crop)
{
    // Any rectangle not wholly inside the map gives no image rather than a partial copy.
    if (map.Empty() || crop.width <= 0 || crop.height <= 0 || crop.left < 0 || crop.top < 0 ||
        crop.left + crop.width > map.width || crop.top + crop.height > map.height)
        return nullptr;
    FreeImagePtr image(FreeImage_AllocateT(FIT_RGBF, crop.width, crop.height));
    if (!image)
        return nullptr;
    for (int i = 0; i < crop.height; ++i)
    {
        // FreeImage scanline 0 is the bottom row, so crop row i goes to scanline height-1-i to
        // keep the crop's top row on top.
        auto* line = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(image.get(), crop.height - 1 - i));
        std::memcpy(line, map.TopRow(crop.top + i) + crop.left, static_cast<size_t>(crop.width) * sizeof(FIRGBF));
    }
    return image;
}

AreaLightWrite WriteAreaLights(const FloatMapRows& map, const std::vector<CropRect>& crops,
                               const AreaLightFiles& files, const AreaLightProgress& progress)
{
    AreaLightWrite written;
    const int total = static_cast<int>(crops.size());
    // One staging per crop: a crop that fails leaves the others going, and a cancel or a failed text file drops
    // every temporary, so the old files stay.
    std::vector<std::unique_ptr<FileCommit>> staged(crops.size());
    std::vector<wxString> errors(crops.size());
    ExrWriteOptions exact;
    exact.halfFloats = false;
    // Encoding and each file's way to the disk are the work: crops are staged on all threads a group at a time,
    // with the question asked between groups on this thread.
    const int group = std::max(1, ParallelThreadCount() * 4);
    // Every file but the OBJ the user chose stays in the folder chosen, often a set's: a link there at one of the
    // names the export makes up, such as test_0.exr, does not carry the export out of it.
    for (int first = 0; first < total; first += group)
    {
        if (progress && !progress(first, total))
        {
            written.cancelled = true;
            return written;
        }
        const int end = std::min(total, first + group);
        // Each task writes only its own slot k of staged and errors, so the threads share no
        // element.
        ParallelForEach(end - first, [&](int i) {
            const int j = first + i;
            const auto k = static_cast<size_t>(j);
            const wxString path = AreaLightCropPath(files.folder, j);
            const FreeImagePtr crop = CropFloatMap(map, crops[k]);
            std::vector<std::uint8_t> encoded;
            // A failed crop or encode leaves staged[k] null; the commit loop relies on a non-empty
            // errors[k] to skip it.
            if (!crop)
                errors[k] = wxString::Format("Could not write \"%s\": the light has no pixels to crop.", path);
            else if (!EncodeExr(crop.get(), exact, encoded))
                errors[k] = wxString::Format("Could not write \"%s\": the picture could not be encoded.", path);
            else
            {
                staged[k] = std::make_unique<FileCommit>();
                const std::string_view bytes(reinterpret_cast<const char*>(encoded.data()), encoded.size());
                if (!staged[k]->Add(path, bytes))
                    errors[k] = staged[k]->Status().message;
            }
        });
    }
    // A final check comes after the last group, so a cancel there still happens before any text
    // file is written.
    if (progress && !progress(total, total))
    {
        written.cancelled = true;
        return written;
    }

    const AreaLightText text = AreaLightLines(crops, map.width, map.height, files.mtllibName);
    {
        FileCommit commit;
        // Only the OBJ file the user chose goes through ChosenByUser; the made-up OBJ name and the
        // MTL go through WritePlace or as plain paths.
        commit.AddText(files.objIsChosen ? ChosenByUser(files.objPath) : WritePlace(files.objPath), text.obj);
        commit.AddText(files.mtlPath, text.mtl);
        written.text = commit.Commit();
    }
    // When the text files fail, returning here drops the staged crops, so none of them replaces an
    // existing file.
    if (!written.text)
        return written;
    for (size_t j = 0; j < crops.size(); ++j)
    {
        // An Add failure also set errors[j], so Commit is called only on crops that were fully
        // staged.
        if (errors[j].empty())
        {
            const WriteResult crop = staged[j]->Commit();
            if (crop)
                continue;
            errors[j] = crop.message;
        }
        written.failedCrops.push_back(static_cast<int>(j));
        // Only the first failure's reason is kept, while every failed light number is still
        // listed.
        if (written.cropError.empty())
            written.cropError = errors[j];
    }
    return written;
}

wxString AreaLightFailureMessage(const AreaLightWrite& written)
{
    // A text failure takes precedence and its message is reported alone, since no crops were
    // committed.
    if (!written.text)
        return written.text.message;
    if (written.failedCrops.empty())
        return {};
    wxString names;
    for (size_t i = 0; i < written.failedCrops.size(); ++i)
    {
        // The names are joined as in English prose: {1, 4, 7} gives "test_1.exr, test_4.exr and
        // test_7.exr", and two names are joined by " and " alone.
        if (i > 0)
            names += i + 1 == written.failedCrops.size() ? " and " : ", ";
        names += "test_" + FormatCInt(written.failedCrops[i]) + ".exr";
    }
    const wxString what = written.failedCrops.size() == 1 ? "The light image " : "The light images ";
    return what + names + " could not be written; the objects and materials were. " + written.cropError;
}
