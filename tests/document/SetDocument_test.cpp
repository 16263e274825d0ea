/*
 * Checks what SetDocument::ClearDocument resets, what it keeps and in which order it works, and
 * checks the on-disk change test behind FileStamp. ClearDocumentTest gives every field of a
 * RecordingDocument, two lights, one plate and a plate view a value unlike its empty-set value, so
 * any field the clear misses shows up as a failed expectation. RecordingDocument overrides two
 * steps of the clear: ReleaseThumbnails records what had already been cleared when it ran, and
 * ResetPlateView passes the clear on to the test's PlateViewState. The last test writes, changes
 * and removes a real file under a TempFolder to see when ChangedOnDisk reports a change.
 */
#include <gtest/gtest.h>

#include <wx/filefn.h>

#include "document/LightList.h"
#include "document/PlateList.h"
#include "preview/PlateViewState.h"
#include "document/SetDocument.h"
#include "support/TestSupport.h"

namespace {

// A 4 by 2 float image of all ones. It gives each float slot a real image that the clear has to
// unload.
FreeImagePtr SmallFloatImage()
{
    return MakeFloatImage(4, 2, [](int, int) { return FloatPixel{1, 1, 1}; });
}

// Gives every field of the map a value the clear must change. The seed goes into the statistics,
// which the second test reads back as maxLevel (11, 22 and 33) to show the statistics survive the
// clear.
void FillMap(MapSlot& map, float seed)
{
    map.stats = MapStatistics{0.2f, 0.3f, 0.5f, seed, 0.01f, 0.4f};
    map.file = "map.hdr";
    map.comment = "comment";
    // Projection 3 differs from PROJECTION_SPHERICAL, the projection the clear must restore.
    map.projection = 3;
    map.imageWidth = 500;
    map.imageHeight = 250;
    map.u = 0.25;
    map.v = -0.5f;
    map.height = 12;
    map.multiply = 3.0f;
    // 1.8 differs from both cleared gammas (2.2 for the background, 1.0 for the others), so a
    // reset to either value is visible.
    map.gamma = 1.8;
    map.present = 1;
    map.ground = 0.7f;
    map.objectFile = "map_OBJ.obj";
}

// Records what was already cleared when the window's thumbnail step runs.
struct RecordingDocument : SetDocument
{
    PlateViewState* plateView = nullptr;  // the window's plate view, when the test gives one
    int thumbnailCalls = 0;
    bool floatCopiesGoneAtThumbnails = false;
    bool setPathKeptAtThumbnails = false;

    // Takes a snapshot at the moment the clear reaches this step. Both float copies already gone
    // and the path still set proves the order: float copies, then thumbnails, then path.
    void ReleaseThumbnails() override
    {
        ++thumbnailCalls;
        floatCopiesGoneAtThumbnails = !m_envFloatImage && !m_refFloatImage;
        setPathKeptAtThumbnails = !m_setPath.empty();
    }

    // Reaches the view only when a test sets plateView. WorksWithoutTheChildWindows leaves it
    // null, so this step does nothing there.
    void ResetPlateView() override
    {
        if (plateView)
            plateView->ClearForEmptySet();
    }
};

class ClearDocumentTest : public ::testing::Test
{
protected:
    // Each value here is chosen to differ from what an empty set holds, so an expectation on a
    // reset field can only pass if the clear touched it.
    void SetUp() override
    {
        SetHeader& h = doc.m_header;
        h.iconWidth = 128;
        h.iconHeight = 64;
        h.icoFile = "icon.jpg";
        h.name = "Beach";
        h.previewFile = "Beach_Prev.jpg";
        h.author = "A. Author";
        h.location = "Coast";
        h.comment = "windy";
        h.link = "example.org";
        h.geoLat = 51.5;
        h.geoLong = -0.1;
        h.day = 1;
        h.month = 2;
        h.year = 2003;
        h.hour = 4;
        h.minute = 5;
        h.second = 6;
        h.height = 1.7;
        h.north = 90;
        h.iconPresent = 1;
        h.previewPresent = 1;
        FillMap(doc.m_background, 11);
        FillMap(doc.m_environment, 22);
        FillMap(doc.m_reflection, 33);
        doc.m_currentMap = MAP_REFLECTION;
        doc.m_sunColour = ColourTriple{255, 200, 100};
        doc.m_sunU = 0.3f;
        doc.m_sunV = 0.4f;
        doc.m_sunOn = 1;
        doc.m_sunMulti = 5.0f;
        doc.m_placingMode = 1;
        doc.m_histogramShown = 1;
        doc.m_iconShowsPreview = 1;
        doc.m_hasSetPath = 1;
        doc.m_setPath = "/sets/beach/beach.vxl";
        doc.m_setFolder = "/sets/beach";
        doc.m_imageFolder = "/sets/beach";
        doc.m_bgFloatImage = SmallFloatImage();
        doc.m_envFloatImage = SmallFloatImage();
        doc.m_refFloatImage = SmallFloatImage();
        // All three loaded flags start at 1. The clear must drop the environment and reflection
        // flags and keep the background's.
        doc.m_bgFloatLoaded = doc.m_envFloatLoaded = doc.m_refFloatLoaded = 1;
        doc.m_loadedWidth = 500;
        doc.m_loadedHeight = 250;
        doc.m_loadStats.maxLevel = 9.0f;

        // Two lights and one plate give the clear lists to empty and a current light to move back
        // to -1.
        lights.AddLight("Sun", 255, 255, 255, 1.0, 0.5, 0.2, "");
        lights.AddLight("Light", 10, 20, 30, 0.5, 0.1, 0.6, "");
        lights.m_placingOn = 1;
        plates.AddPlate("plate.jpg", "", "", 0, 0.5, 0.5, 40, 2, "");
        plates.m_plateMoveMode = 1;
        view.glPlateU.push_back(0.5);
        view.m_zoom = 2.0f;
        view.m_activePlate = 0;
        view.m_moveMode = 1;
        // Texture name 42 in slot 0. The first test expects it queued in m_texturesToDelete after
        // the clear.
        view.m_textures[0] = 42;
        view.m_hasBackground = 1;
    }

    RecordingDocument doc;
    LightList lights;
    PlateList plates;
    PlateViewState view;
};

// Takes the expected gamma as a parameter because the background clears to 2.2 and the other two
// maps clear to 1.0.
void ExpectEmptyMap(const MapSlot& map, double gamma)
{
    EXPECT_TRUE(map.file.empty());
    EXPECT_TRUE(map.comment.empty());
    EXPECT_TRUE(map.objectFile.empty());
    EXPECT_EQ(map.present, 0);
    EXPECT_EQ(map.u, 0.0f);
    EXPECT_EQ(map.v, 0.0f);
    EXPECT_EQ(map.multiply, 1.0f);
    EXPECT_EQ(map.gamma, gamma);
    EXPECT_EQ(map.height, 0);
    EXPECT_EQ(map.projection, PROJECTION_SPHERICAL);
    EXPECT_EQ(map.imageWidth, 0);
    EXPECT_EQ(map.imageHeight, 0);
    EXPECT_EQ(map.ground, 0.0f);
}

}  // namespace

TEST_F(ClearDocumentTest, GivesEveryClearedFieldItsEmptySetValue)
{
    doc.plateView = &view;
    doc.ClearDocument(&lights, &plates);

    const SetHeader& h = doc.m_header;
    // On failure, the streamed text shows which header string was not emptied.
    for (const wxString* text : {&h.icoFile, &h.name, &h.previewFile, &h.author, &h.location, &h.comment, &h.link})
        EXPECT_TRUE(text->empty()) << *text;
    for (int number : {h.day, h.month, h.year, h.hour, h.minute, h.second, h.iconPresent, h.previewPresent})
        EXPECT_EQ(number, 0);
    for (double number : {h.geoLat, h.geoLong, h.height, h.north})
        EXPECT_EQ(number, 0.0);

    ExpectEmptyMap(doc.m_background, 2.2);
    ExpectEmptyMap(doc.m_environment, 1.0f);
    ExpectEmptyMap(doc.m_reflection, 1.0f);

    EXPECT_EQ(doc.m_sunOn, 0);
    EXPECT_EQ(doc.m_sunU, 0.0f);
    EXPECT_EQ(doc.m_sunV, 0.0f);
    EXPECT_EQ(doc.m_sunMulti, 1.4f);
    EXPECT_EQ(doc.m_sunColour.red, 0);
    EXPECT_EQ(doc.m_sunColour.green, 0);
    EXPECT_EQ(doc.m_sunColour.blue, 0);
    EXPECT_EQ(doc.m_placingMode, 0);
    EXPECT_EQ(doc.m_histogramShown, 0);
    EXPECT_EQ(doc.m_iconShowsPreview, 0);
    EXPECT_TRUE(doc.m_setPath.empty());
    EXPECT_TRUE(doc.m_setFolder.empty());

    EXPECT_EQ(lights.m_lightCount, 0);
    EXPECT_TRUE(lights.lightU.empty());
    EXPECT_EQ(lights.m_currentLight, -1);
    EXPECT_EQ(lights.m_placingOn, 0);
    EXPECT_EQ(plates.m_plateCount, 0);
    EXPECT_TRUE(plates.plateFile.empty());
    EXPECT_EQ(plates.m_plateMoveMode, 0);
    EXPECT_EQ(view.m_moveMode, 0);
    EXPECT_EQ(view.m_zoom, 1.0f);
    EXPECT_EQ(view.m_activePlate, -1);
    EXPECT_TRUE(view.glPlateU.empty());
    // The view's texture is queued for deletion by name rather than dropped, so {42} must be the
    // whole queue.
    EXPECT_EQ(view.m_texturesToDelete, std::vector<unsigned int>{42u});
}

TEST_F(ClearDocumentTest, LeavesAloneWhatAnEmptySetDoesNotReset)
{
    doc.plateView = &view;
    doc.ClearDocument(&lights, &plates);

    // m_hasSetPath stays 1 even though the path itself is emptied.
    EXPECT_EQ(doc.m_hasSetPath, 1);
    EXPECT_EQ(doc.m_currentMap, MAP_REFLECTION);
    EXPECT_EQ(doc.m_imageFolder, "/sets/beach");
    EXPECT_EQ(doc.m_header.iconWidth, 128);
    EXPECT_EQ(doc.m_header.iconHeight, 64);
    // Statistics keep the values of the last load of each map's image.
    EXPECT_EQ(doc.m_background.stats.maxLevel, 11.0f);
    EXPECT_EQ(doc.m_environment.stats.maxLevel, 22.0f);
    EXPECT_EQ(doc.m_reflection.stats.maxLevel, 33.0f);
    EXPECT_EQ(doc.m_loadedWidth, 500);
    EXPECT_EQ(doc.m_loadedHeight, 250);
    EXPECT_EQ(doc.m_loadStats.maxLevel, 9.0f);
    // The background's float copy stays until another background replaces it.
    EXPECT_NE(doc.m_bgFloatImage, nullptr);
    EXPECT_EQ(doc.m_bgFloatLoaded, 1);
}

TEST_F(ClearDocumentTest, UnloadsTheEnvironmentAndReflectionCopiesExactlyOnce)
{
    // g_freeImageUnloadCount counts every image unload. Measuring its change from here keeps
    // unloads made by other tests out of the count.
    const long before = g_freeImageUnloadCount.load();
    doc.plateView = &view;
    doc.ClearDocument(&lights, &plates);
    // Two unloads means environment and reflection only; the background copy stays loaded.
    EXPECT_EQ(g_freeImageUnloadCount.load() - before, 2);
    EXPECT_EQ(doc.m_envFloatImage, nullptr);
    EXPECT_EQ(doc.m_refFloatImage, nullptr);
    EXPECT_EQ(doc.m_envFloatLoaded, 0);
    EXPECT_EQ(doc.m_refFloatLoaded, 0);

    doc.plateView = &view;
    // A second clear finds both pointers already null and must unload nothing more, so the
    // difference stays at 2.
    doc.ClearDocument(&lights, &plates);
    EXPECT_EQ(g_freeImageUnloadCount.load() - before, 2);
}

TEST_F(ClearDocumentTest, ReleasesTheThumbnailsAfterTheFloatCopiesAndBeforeThePath)
{
    doc.plateView = &view;
    doc.ClearDocument(&lights, &plates);
    EXPECT_EQ(doc.thumbnailCalls, 1);
    EXPECT_TRUE(doc.floatCopiesGoneAtThumbnails);
    EXPECT_TRUE(doc.setPathKeptAtThumbnails);
}

TEST_F(ClearDocumentTest, WorksWithoutTheChildWindows)
{
    // With null lists and no plate view, only the document's own fields can be reset. These three
    // show that the clear still ran through to its end.
    doc.ClearDocument(nullptr, nullptr);
    EXPECT_EQ(doc.m_sunMulti, 1.4f);
    EXPECT_EQ(doc.m_background.gamma, 2.2);
    EXPECT_TRUE(doc.m_setPath.empty());
}

namespace {

// A file counts as changed on disk when its size or its modification time (to the nanosecond) moved.
TEST(FileStamp, ChangedOnDiskBySizeOrTime)
{
    TempFolder folder;
    const wxString path = folder.File("set.vxl");
    // Before anything is written, the stamp reports the file as missing, and a default stamp
    // against a missing file is no change.
    EXPECT_FALSE(StampOfFile(path).exists);
    EXPECT_FALSE(ChangedOnDisk(path, FileStamp{})) << "nothing there to overwrite";

    WriteFileBytes(path, "[Header]\r\n");
    // A default stamp with a file now present counts as changed.
    EXPECT_TRUE(ChangedOnDisk(path, FileStamp{})) << "made since the stamp";
    const FileStamp stamp = StampOfFile(path);
    EXPECT_TRUE(stamp.exists);
    // "[Header]\r\n" is 8 characters plus 2 line-end bytes, which gives 10.
    EXPECT_EQ(stamp.size, 10);
    EXPECT_FALSE(ChangedOnDisk(path, stamp));

    FileStamp otherTime = stamp;
    // A change of one nanosecond in the time is enough to count as changed, as is one extra byte
    // in the size.
    otherTime.modifiedNanoseconds += 1;
    EXPECT_TRUE(ChangedOnDisk(path, otherTime));
    FileStamp otherSize = stamp;
    otherSize.size += 1;
    EXPECT_TRUE(ChangedOnDisk(path, otherSize));

    wxRemoveFile(path);
    // Against a stamp taken while the file existed, a removed file still reports no change.
    EXPECT_FALSE(ChangedOnDisk(path, stamp)) << "a file gone since is no change to overwrite";
}

}  // namespace
