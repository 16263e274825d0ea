// What the editing panel shows for a page, decided without windows: which groups of controls are shown, hidden or
// left alone, the light and sun tools, the colour bar's three pieces, the projection drop-down's item and the
// texts of the information column. The main window's refresh applies these to its controls.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include <wx/string.h>

#include "document/SetModel.h"

enum class Visibility
{
    Unchanged,  // the refresh leaves the control as it is on this page
    Shown,
    Hidden,
};

// Groups of the panel's controls that always share their visibility.
enum class PanelGroup
{
    BigPreview,        // 194
    SizeInfo,          // "Size X", "Size Y" and their values
    LevelInfo,         // "High", "Low", "Mid", "Color %", their values and the colour bar
    ShiftSliders,      // 231, 232
    ToneSliders,       // 233, 234
    ShiftFields,       // "Shift U", "Shift V", 216, 217
    HeightProjection,  // "Height", "Projection", 218, 226
    ToneFields,        // "Multiply", "Gamma", 219, 220
    ObjectControls,    // "Object", 267, 268, 269
    FileComment,       // "FileName", "Comment", 212, 213, 196
    AuthorLocation,    // "Author", "Location", 214, 215
    PreviewControls,   // "Preview", 262, 261
    MakePreview,       // 263
    LatLon,            // "Lat", "Lon", 241, 242, 256, 257
    Ground,            // "Ground", 247, 259
    North,             // "North", 246, 258
    LinkDateTime,      // "Link", "Date (YMD)", "Time (HMS)", 254, 248 to 253
    NowButton,         // 255
    GeoButtons,        // 243, 244
    HistogramSwitch,   // 240
    HistogramPanel,
    PlateViews,        // the plate list and the plate view
    ApplyAllMaps,      // 235: the refresh only ever hides it
    ApplyToLight,      // 236
    LightTools,        // 225, 227
    PlaceSwitch,       // 199
    Count
};
inline constexpr int kPanelGroupCount = static_cast<int>(PanelGroup::Count);

// What the visibility of a page depends on. "Present" flags are the set's 0 / 1 flags.
struct PanelFacts
{
    int page = MAP_ICON;
    int iconPresent = 0;
    int mapPresent = 0;         // the page's own map; ignored on the icon and plates pages
    int backgroundPresent = 0;  // the Make Preview button needs a background
    int projection = PROJECTION_SPHERICAL;  // the page's map's code
    int histogramShown = 0;
    int lightCount = 0;
    int sunOn = 0;
};

using PanelVisibility = std::array<Visibility, kPanelGroupCount>;

// The visibility of every group after a refresh of the page, the light and sun tools included: on the icon and
// plates pages "Apply to Light" is hidden (on the plates page whatever the lights: it moves the sun with the map
// shifts, which that page has none of); lights show their tools on the environment, reflection and plates pages
// and hide them on the icon and background pages; without lights the environment, reflection and plates pages
// hide them and the other two leave them; a sun that is off hides the placing switch and "Apply to Light"
// everywhere.
PanelVisibility PanelVisibilityFor(const PanelFacts& facts);

// What the refresh does to one group's windows.
inline Visibility VisibilityOf(const PanelVisibility& visibility, PanelGroup group)
{
    return visibility[static_cast<size_t>(group)];
}

// Whether the refresh writes the sun intensity into its field: where it shows the light tools.
bool FillsSunIntensity(int page, int lightCount);

// The item of the projection drop-down for a map's code: codes 2 to 5 give item code - 1, codes 1 and below the
// first; codes above 5 have no item, and the drop-down keeps what it showed.
std::optional<int> ProjectionItem(int code);

// One coloured piece of the 150 x 10 colour bar: red, green, blue from the left, each as wide as the map's mean
// share of that colour. Pieces of no width draw nothing, so a black image leaves the bar as it was.
struct ColourBarPiece
{
    int x = 0;
    int width = 0;
};
inline constexpr int kColourBarWidth = 150;
inline constexpr int kColourBarHeight = 10;
std::array<ColourBarPiece, 3> ColourBarPieces(const MapStatistics& stats);

// What the Height field of a map page shows (and its handler stores): the loaded image's height, or the map's
// stored height while no image is loaded.
int MapHeightFieldValue(const MapSlot& map);

// The information column's note on a page whose image is named but not loaded: "Image not found" when no file is
// there, "Image could not be loaded" when one is; empty when nothing is named or the image loaded.
wxString MissingImageText(const wxString& file, bool loaded, bool fileIsThere);

// One message for the images that did not load, each named: "\"a.hdr\" could not be loaded." or
// "\"a.hdr\", \"b.tif\" could not be loaded."; empty when the list is.
// Each file is named once, however many keys name it. The reasons the loader gave (each naming its file) follow
// on lines of their own, a reason given twice once.
wxString ImagesNotLoadedMessage(const std::vector<wxString>& files, const std::vector<wxString>& reasons = {});

// "Size X", "Size Y", "High", "Low", "Mid": the icon's size and three empty texts on the icon page, the loaded
// image's size and levels on a map page.
std::array<wxString, 5> InfoValueTexts(int page, const SetHeader& header, const MapSlot* map);

// The page title: "Icon", "Background", "Enviroment", "Reflection", "Plates".
wxString PageTitleText(int page);

// The row of the North label, field and slider on a map page: lower where the tone fields take the rows above.
int NorthRowY(int page);
