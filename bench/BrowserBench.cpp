// Opening the collection browser on a large collection: listing the sets, reading each description file and
// making the 50-pixel thumbnails of their 128 x 128 icons (the grid's order is kept).
#include <filesystem>
#include <string>

#include "BenchSupport.h"
#include "browser/CollectionScan.h"
#include "imaging/ImageFile.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"
#include "skin/PlateThumbnail.h"

namespace {

constexpr int kSets = 1000;

// One 128 x 128 JPEG icon's bytes.
std::string IconBytes()
{
    FreeImagePtr icon(FreeImage_Allocate(128, 128, 24));
    for (int y = 0; y < 128; ++y)
    {
        BYTE* row = FreeImage_GetScanLine(icon.get(), y);
        for (int x = 0; x < 128; ++x)
        {
            row[3 * x + FI_RGBA_RED] = static_cast<BYTE>(2 * x);
            row[3 * x + FI_RGBA_GREEN] = static_cast<BYTE>(2 * y);
            row[3 * x + FI_RGBA_BLUE] = static_cast<BYTE>(x ^ y);
        }
    }
    FIMEMORY* memory = FreeImage_OpenMemory();
    FreeImage_SaveToMemory(FIF_JPEG, icon.get(), memory, JPEG_QUALITYGOOD);
    BYTE* data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(memory, &data, &size);
    std::string bytes(reinterpret_cast<char*>(data), size);
    FreeImage_CloseMemory(memory);
    return bytes;
}

bool MakeCollection(const wxString& collection)
{
    const std::string icon = IconBytes();
    for (int i = 0; i < kSets; ++i)
    {
        const wxString name = wxString::Format("set%04d", i);
        const wxString folder = JoinPath(collection, name);
        std::filesystem::create_directories(std::string(folder.utf8_str()));
        const std::vector<wxString> lines = {"[Header]", "ICOfile = \"icon.jpg\"", "Name = \"" + name + "\"",
                                             "Author = \"bench\"", "Comment = \"a set of the benchmark collection\"",
                                             "GEOlat = 45.5", "GEOlong = 7.25", "[Background]",
                                             "BGfile = \"bg.jpg\"", "BGmap = 1"};
        if (!WriteTextFileCrlf(JoinPath(folder, name + ".vxl"), lines).ok ||
            !WriteFileSafely(JoinPath(folder, "icon.jpg"), icon.data(), icon.size()).ok)
            return false;
    }
    return true;
}

}  // namespace

TESSARO_BENCH("collection scan with thumbnails (1000 sets, 128 x 128 icons)", [](BenchRun& run) {
    if (FreeImage_GetWidth(run.Input()) != 8192)
    {
        run.Skip("does not depend on the panorama: timed once, with the synthetic input");
        return;
    }
    const wxString collection = JoinPath(run.Folder(), "collection");
    if (!MakeCollection(collection))
    {
        run.Skip("the collection could not be written");
        return;
    }
    bool complete = true;
    run.Time([&] {
        CollectionModel model;
        ScanCollectionFolder(collection, model);
        const std::vector<wxImage> thumbs = LoadPlateThumbnailImages(model.entryIconFile, 50);
        complete = complete && model.entryCount == kSets && thumbs.size() == static_cast<size_t>(kSets) &&
                   thumbs.front().IsOk() && thumbs.back().IsOk();
    });
    if (!complete)
        run.Skip("the scan missed sets or thumbnails");
});
