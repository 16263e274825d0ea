/*
 * Turns a path into a stat stamp for the overwrite check, and returns the set's header, maps, sun
 * and editor state to those of a new set. ClearDocument works in a fixed order: the sun switch
 * hook, the lights, the header, the background, the plates' move mode, the plate view hook, the
 * plate list, the other two maps, two float copies, the thumbnail hook and finally the set path
 * and folder. Each list pointer may be null, and then only that list's steps are skipped.
 */
#include "document/SetDocument.h"

#include <sys/stat.h>

#include "document/LightList.h"
#include "document/PlateList.h"

namespace {

// ClearMapFields leaves ground alone, so it is zeroed here; each caller clears the object file
// itself.
void ClearMap(MapSlot& map, double gamma)
{
    ClearMapFields(map, gamma);
    map.ground = 0.0;
}

// Only a copy flagged 1 is released; any other flag leaves both the image and the flag as they
// are.
void UnloadFloatCopy(FreeImagePtr& image, int& loaded)
{
    if (loaded == 1)
    {
        image.reset();
        loaded = 0;
    }
}

}  // namespace

FileStamp StampOfFile(const wxString& path)
{
    FileStamp stamp;
    struct stat info {};
    // An empty path or a failed stat returns the default stamp: exists false, size and time zero.
    if (path.empty() || ::stat(path.utf8_str(), &info) != 0)
        return stamp;
    stamp.exists = true;
    stamp.size = static_cast<long long>(info.st_size);
    // Nanoseconds are kept so that two writes within the same second still give different stamps.
    stamp.modifiedSeconds = static_cast<long long>(info.st_mtim.tv_sec);
    stamp.modifiedNanoseconds = info.st_mtim.tv_nsec;
    return stamp;
}

bool ChangedOnDisk(const wxString& path, const FileStamp& known)
{
    const FileStamp now = StampOfFile(path);
    // A file gone since the known stamp gives false, even though its stamp now differs.
    return now.exists && now != known;
}

void ClearHeaderFields(SetHeader& header)
{
    header.icoFile.clear();
    header.comment.clear();
    header.author.clear();
    header.location.clear();
    header.name.clear();
    header.link.clear();
    header.previewFile.clear();
    header.year = 0;
    header.hour = 0;
    header.minute = 0;
    header.second = 0;
    header.day = 0;
    header.month = 0;
    header.geoLat = 0.0;
    header.geoLong = 0.0;
    header.north = 0.0;
    header.height = 0.0;
    header.iconPresent = 0;
    header.iconKept = 0;
    header.linesBefore.clear();
    header.keptLines = KeptLines{};
}

void ClearMapFields(MapSlot& map, double gamma)
{
    map.file.clear();
    map.comment.clear();
    map.present = 0;
    map.kept = 0;
    map.u = 0.0;
    map.v = 0.0;
    map.multiply = 1.0;
    map.gamma = gamma;
    map.height = 0;
    map.projection = PROJECTION_SPHERICAL;
    map.imageWidth = 0;
    map.imageHeight = 0;
    map.keptLines = KeptLines{};
}

void SetDocument::ClearDocument(LightList* lights, PlateList* plates)
{
    SunSwitchOff();
    m_sunOn = 0;
    if (lights)
        lights->ClearLights();
    m_sunU = 0.0f;
    m_sunV = 0.0f;
    // An empty set's sun intensity is 1.4, not the member's default of zero.
    m_sunMulti = 1.4f;
    m_sunColour = ColourTriple{};

    m_placingMode = 0;
    m_histogramShown = 0;  // a shown histogram panel stays shown; its button's next press shows it again
    m_iconShowsPreview = 0;
    if (lights)
        lights->m_placingOn = 0;

    ClearHeaderFields(m_header);
    m_header.previewPresent = 0;

    // The background is cleared with gamma 2.2, the environment and reflection maps with 1.0.
    ClearMap(m_background, 2.2);

    if (plates)
        plates->m_plateMoveMode = 0;
    ResetPlateView();
    m_background.objectFile.clear();
    if (plates)
        plates->ClearPlates();

    ClearMap(m_environment, 1.0);
    m_environment.objectFile.clear();
    ClearMap(m_reflection, 1.0);
    m_reflection.objectFile.clear();

    // Both placing flags are cleared again, after the plate view hook and the plate list's hook
    // have run.
    m_placingMode = 0;
    if (lights)
        lights->m_placingOn = 0;

    // The background's float copy stays until the next background image replaces it.
    UnloadFloatCopy(m_refFloatImage, m_refFloatLoaded);
    UnloadFloatCopy(m_envFloatImage, m_envFloatLoaded);

    ReleaseThumbnails();

    m_setPath.clear();
    m_setFolder.clear();
}
