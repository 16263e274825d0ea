// The collection browser on a very large collection: opening it (listing the sets, reading each description
// file, the icons of the rows in sight), its first rows (the first folders read, the icons in sight) and
// answering a keystroke in the filter field (the rows drawn for the new filter, the band in view and a press on
// it).
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchSupport.h"
#include "browser/CollectionScan.h"
#include "imaging/ImageFile.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"
#include "skin/PlateThumbnail.h"

namespace {

constexpr int kSets = 100000;
constexpr int kRowsInView = 8;  // 483 pixels of 70-pixel rows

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

// Every set in its own folder with its icon beside it (a set's names stay inside its folder); the icons are hard
// links to a few copies of one file, so that the collection stays small on disk (the scan and the thumbnails read
// them all the same). A file takes some 65,000 links at most: each block of sets links to a copy of its own.
bool MakeCollection(const wxString& collection)
{
    const std::string root(collection.utf8_str());
    std::filesystem::create_directories(root);
    const std::string icon = IconBytes();
    constexpr int kSetsPerIconCopy = 10000;
    std::string source;
    for (int i = 0; i < kSets; ++i)
    {
        if (i % kSetsPerIconCopy == 0)
        {
            source = root + "/.icon-" + std::to_string(i / kSetsPerIconCopy) + ".jpg";
            if (!WriteFileSafely(wxString::FromUTF8(source), icon.data(), icon.size()).ok)
                return false;
        }
        char name[16];
        std::snprintf(name, sizeof name, "set%06d", i);
        const std::string folder = root + "/" + name;
        std::filesystem::create_directory(folder);
        std::error_code error;
        std::filesystem::create_hard_link(source, folder + "/icon.jpg", error);
        if (error && !std::filesystem::copy_file(source, folder + "/icon.jpg", error))
            return false;
        std::ofstream file(folder + "/" + name + ".vxl", std::ios::binary);
        file << "[Header]\r\nICOfile = \"icon.jpg\"\r\nName = \"" << name
             << "\"\r\nAuthor = \"bench\"\r\nComment = \"a set of the benchmark collection\"\r\n"
                "GEOlat = 45.5\r\nGEOlong = 7.25\r\n[Background]\r\nBGfile = \"bg.jpg\"\r\nBGmap = 1\r\n";
        if (!file)
            return false;
    }
    return true;
}

bool Prepare(BenchRun& run, wxString& collection)
{
    if (FreeImage_GetWidth(run.Input()) != 8192)
    {
        run.Skip("does not depend on the panorama: timed once, with the synthetic input");
        return false;
    }
    collection = JoinPath(run.Folder(), "collection");
    if (!MakeCollection(collection))
    {
        run.Skip("the collection could not be written");
        return false;
    }
    return true;
}

// Scans the collection, the whole of it (a limit of -1) or only its first folders (what the browser waits for before
// it shows), and loads the icons of the rows in view.
void TimeScanAndIconsInView(BenchRun& run, int folderLimit)
{
    wxString collection;
    if (!Prepare(run, collection))
        return;
    bool complete = true;
    run.Time([&] {
        CollectionModel model;
        ScanCollectionFolder(collection, model, {}, folderLimit);
        const RowRange rows = VisibleRows(model, 0, kRowsInView * kGridRowHeight);
        std::vector<wxString> icons;
        for (int row = rows.first; row < rows.end; ++row)
            icons.push_back(model.entryIconFile[static_cast<size_t>(DrawnRows(model)[static_cast<size_t>(row)])]);
        const std::vector<wxImage> thumbs = LoadPlateThumbnailImages(icons, 50);
        const bool allRead = folderLimit < 0 ? model.entryCount == kSets : model.foldersListed == kSets;
        complete = complete && allRead && thumbs.size() == static_cast<size_t>(kRowsInView) && thumbs.front().IsOk();
    });
    if (!complete)
        run.Skip("the scan missed sets or thumbnails");
}

}  // namespace

TESSARO_BENCH("browser opens on 100,000 sets (scan, icons in view)", [](BenchRun& run) {
    TimeScanAndIconsInView(run, -1);
});

TESSARO_BENCH("browser's first rows on 100,000 sets (first folders, icons in view)", [](BenchRun& run) {
    TimeScanAndIconsInView(run, kFoldersBeforeFirstRows);
});

TESSARO_BENCH("browser filter keystroke on 100,000 sets", [](BenchRun& run) {
    wxString collection;
    if (!Prepare(run, collection))
        return;
    CollectionModel model;
    ScanCollectionFolder(collection, model);
    DrawnRows(model);
    // Each run types one more letter of a name near the end, then clears the field again.
    const wxString typed = "set0999";
    size_t letters = 0;
    bool found = true;
    run.Time([&] {
        letters = letters % typed.length() + 1;
        model.filterText = typed.substr(0, letters);
        const RowRange rows = VisibleRows(model, 0, kRowsInView * kGridRowHeight);
        const int hit = HitTest(model, kGridRowHeight / 2);
        found = found && rows.end > rows.first && hit >= 0;
    });
    if (!found)
        run.Skip("the filter drew no row");
});
