#include "setdoc/PanelRefreshRules.h"

#include <algorithm>

#include "platform/CNumbers.h"
#include "platform/Saturate.h"

namespace {

Visibility ShownIf(bool condition)
{
    return condition ? Visibility::Shown : Visibility::Hidden;
}

bool IsMapPage(int page)
{
    return page == MAP_BACKGROUND || page == MAP_ENVIRONMENT || page == MAP_REFLECTION;
}

bool IsTonePage(int page)
{
    return page == MAP_ENVIRONMENT || page == MAP_REFLECTION;
}

// A later step's decision replaces an earlier one unless it leaves the control alone.
void Then(Visibility& current, Visibility later)
{
    if (later != Visibility::Unchanged)
        current = later;
}

}  // namespace

PanelVisibility PanelVisibilityFor(const PanelFacts& facts)
{
    const int page = facts.page;
    const bool icon = page == MAP_ICON;
    const bool map = IsMapPage(page);
    const bool tone = IsTonePage(page);
    const bool plates = page == MAP_PLATES;
    const bool mapPresent = map && facts.mapPresent == 1;

    PanelVisibility v{};
    auto set = [&v](PanelGroup group, Visibility value) { v[static_cast<size_t>(group)] = value; };
    set(PanelGroup::BigPreview, ShownIf(icon ? facts.iconPresent == 1 : mapPresent));
    set(PanelGroup::SizeInfo, ShownIf(icon ? facts.iconPresent == 1 : mapPresent));
    set(PanelGroup::LevelInfo, ShownIf(mapPresent));
    set(PanelGroup::ShiftSliders, ShownIf(map));
    set(PanelGroup::ToneSliders, ShownIf(tone));
    set(PanelGroup::ShiftFields, ShownIf(map));
    set(PanelGroup::HeightProjection, ShownIf(map));
    set(PanelGroup::ToneFields, ShownIf(tone));
    set(PanelGroup::ObjectControls, ShownIf(map && facts.projection == PROJECTION_OBJECT));
    set(PanelGroup::FileComment, ShownIf(!plates));
    set(PanelGroup::AuthorLocation, ShownIf(icon));
    set(PanelGroup::PreviewControls, ShownIf(icon));
    set(PanelGroup::MakePreview, ShownIf(icon && facts.backgroundPresent == 1));
    set(PanelGroup::LatLon, ShownIf(icon));
    set(PanelGroup::Ground, ShownIf(icon));
    set(PanelGroup::North, ShownIf(map));
    set(PanelGroup::LinkDateTime, ShownIf(icon));
    set(PanelGroup::NowButton, ShownIf(icon));
    set(PanelGroup::GeoButtons, ShownIf(icon));
    set(PanelGroup::HistogramSwitch, ShownIf(map));
    // On a map page the panel only ever appears: switched off, it stays as the histogram switch left it.
    set(PanelGroup::HistogramPanel,
        map ? (facts.histogramShown == 1 ? Visibility::Shown : Visibility::Unchanged) : Visibility::Hidden);
    set(PanelGroup::PlateViews, ShownIf(plates));
    set(PanelGroup::ApplyAllMaps, icon ? Visibility::Hidden : Visibility::Unchanged);

    Visibility applyToLight = (icon || plates) ? Visibility::Hidden : Visibility::Unchanged;
    Visibility lightTools = Visibility::Unchanged;
    const bool toolPage = tone || plates;
    if (facts.lightCount > 0)
        lightTools = ShownIf(toolPage);
    else if (toolPage)
        lightTools = Visibility::Hidden;
    // "Apply to Light" moves the sun with the map shifts, which the plates page has none of.
    if (!plates)
        Then(applyToLight, lightTools);
    // Shown again when the sun comes back on: hidden once, the placing switch could otherwise never be reached.
    const Visibility placeSwitch = ShownIf(facts.sunOn == 1);
    if (facts.sunOn != 1)
        Then(applyToLight, Visibility::Hidden);
    set(PanelGroup::ApplyToLight, applyToLight);
    set(PanelGroup::LightTools, lightTools);
    set(PanelGroup::PlaceSwitch, placeSwitch);
    return v;
}

bool FillsSunIntensity(int page, int lightCount)
{
    return lightCount > 0 && (IsTonePage(page) || page == MAP_PLATES);
}

std::optional<int> ProjectionItem(int code)
{
    if (code <= PROJECTION_SPHERICAL)
        return 0;
    if (code <= PROJECTION_OBJECT)
        return code - 1;
    return std::nullopt;
}

std::array<ColourBarPiece, 3> ColourBarPieces(const MapStatistics& stats)
{
    // Each product in single precision, truncated; the blue piece starts where the sum of the other two ends,
    // truncated once, so rounding can leave a one-pixel seam the old bar shows through.
    const float red = stats.meanRed * static_cast<float>(kColourBarWidth);
    const float green = stats.meanGreen * static_cast<float>(kColourBarWidth);
    const float blue = stats.meanBlue * static_cast<float>(kColourBarWidth);
    std::array<ColourBarPiece, 3> pieces;
    pieces[0] = {0, SaturateToInt(red)};
    pieces[1] = {SaturateToInt(red), SaturateToInt(green)};
    pieces[2] = {SaturateToInt(green + red), SaturateToInt(blue)};
    return pieces;
}

int MapHeightFieldValue(const MapSlot& map)
{
    return map.present == 1 ? map.imageHeight : map.height;
}

wxString MissingImageText(const wxString& file, bool loaded, bool fileIsThere)
{
    if (file.empty() || loaded)
        return wxString();
    return fileIsThere ? "Image could not be loaded" : "Image not found";
}

namespace {

// Whether entry k of the list is the first of its value in it.
bool FirstOfItsValue(const std::vector<wxString>& list, size_t k)
{
    return std::find(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(k), list[k]) ==
           list.begin() + static_cast<std::ptrdiff_t>(k);
}

}  // namespace

wxString ImagesNotLoadedMessage(const std::vector<wxString>& files, const std::vector<wxString>& reasons)
{
    if (files.empty())
        return wxString();
    // A file two keys name (the preview and the background) is named once.
    wxString names;
    for (size_t k = 0; k < files.size(); ++k)
        if (FirstOfItsValue(files, k))
            names += (names.empty() ? "\"" : ", \"") + files[k] + "\"";
    wxString message = names + " could not be loaded.";
    // A reason that names no file (a name leading out of the set's folder) is said once for all it stands for.
    for (size_t k = 0; k < reasons.size(); ++k)
        if (!reasons[k].empty() && FirstOfItsValue(reasons, k))
            message += "\n" + reasons[k];
    return message;
}

std::array<wxString, 5> InfoValueTexts(int page, const SetHeader& header, const MapSlot* map)
{
    if (page == MAP_ICON || !map)
        return {FormatCInt(header.iconWidth), FormatCInt(header.iconHeight), wxString(), wxString(), wxString()};
    return {FormatCInt(map->imageWidth), FormatCInt(map->imageHeight), FormatCFixed(map->stats.maxLevel, 6),
            FormatCFixed(map->stats.minLevel, 6), FormatCFixed(map->stats.meanLevel, 6)};
}

wxString PageTitleText(int page)
{
    switch (page)
    {
    case MAP_BACKGROUND:
        return "Background";
    case MAP_ENVIRONMENT:
        return "Enviroment";
    case MAP_REFLECTION:
        return "Reflection";
    case MAP_PLATES:
        return "Plates";
    default:
        return "Icon";
    }
}

int NorthRowY(int page)
{
    return page == MAP_BACKGROUND ? 452 : 486;
}
