/*
 * Pure rules with no dialog state, which the dialog and the set writer both call. Settings size
 * codes become pixel sizes through a table of fixed sizes and a halving rule, with every side
 * clamped to at least 1. A source path becomes the new set's names. A page index and the source,
 * background and plug-in facts decide which control groups the page shows.
 */
#include "makeset/ImportRules.h"

#include <algorithm>
#include "document/SetFileLines.h"

#include "makeset/ImportPageState.h"

namespace {

struct FixedSize
{
    int code, width, height;
};
// Codes -5 to -10, each 2:1 in shape; looked up by exact code, so any other negative code misses
// the table.
constexpr FixedSize kFixedSizes[] = {
    {-5, 4096, 2048}, {-6, 2048, 1024}, {-7, 1024, 512}, {-8, 512, 256}, {-9, 360, 180}, {-10, 256, 128},
};

// Clamps each side separately, so a 0 x 0 request becomes 1 x 1 and 0 x 50 becomes 1 x 50.
PixelSize AtLeastOne(int width, int height)
{
    return PixelSize{std::max(width, 1), std::max(height, 1)};
}

}  // namespace

// Integer division can reach 0 before the clamp: code -4 on a 10 x 6 source divides by 16, giving
// 0 x 0 and then 1 x 1. Code -3 on 4000 x 2000 divides by 8, giving 500 x 250. Table sizes are
// returned without the clamp. Code 0, and any code below -10, falls through to the source size.
PixelSize SizeForCode(int sizX, int sizY, int sourceWidth, int sourceHeight)
{
    if (sizX > 0)
        return AtLeastOne(sizX, sizY);
    if (sizX <= -1 && sizX >= -4)
    {
        // 1 << 1 through 1 << 4, that is 2 to 16; the range check above keeps the shift within 1
        // to 4.
        const int divisor = 1 << -sizX;
        return AtLeastOne(sourceWidth / divisor, sourceHeight / divisor);
    }
    for (const FixedSize& size : kFixedSizes)
        if (size.code == sizX)
            return PixelSize{size.width, size.height};
    return AtLeastOne(sourceWidth, sourceHeight);
}

// True for every positive code and for -1 to -10, the same codes SizeForCode does not answer with
// the source size.
bool CodeRescales(int sizX)
{
    return sizX != 0 && sizX >= -10;
}

PixelSize EnvironmentTargetSize(int sizX, int sizY, int sourceWidth, int sourceHeight)
{
    // Only codes below -10 differ from SizeForCode; code 0 still gives the source size here.
    if (sizX < -10)
        return PixelSize{360, 180};
    return SizeForCode(sizX, sizY, sourceWidth, sourceHeight);
}

bool ShouldReproject(int projFrom, int projTo)
{
    // A projFrom of -1 turns reprojection off whatever the target is; targets outside 0 to 6 also
    // turn it off.
    return projFrom != -1 && projTo >= 0 && projTo <= 6;
}

int EffectiveToneOperator(int code)
{
    return code >= 0 && code <= 8 ? code : 0;
}

NewSetNames DeriveNewSetNames(const wxString& sourcePath)
{
    wxString stem = sourcePath;
    const int dot = stem.Find('.', true);
    if (dot != wxNOT_FOUND)
        stem = stem.Left(dot);
    // wxNOT_FOUND is -1, so the max picks whichever separator comes later and stays -1 only when
    // neither occurs. Because the dot cut runs first, "/a.b/pano" becomes "/a" and then "a".
    const int slash = std::max(stem.Find('/', true), stem.Find('\\', true));
    if (slash != wxNOT_FOUND)
        stem = stem.Mid(slash + 1);
    stem.Replace(" ", "_");
    // The name becomes a folder, file names and a quoted value in the set file: offer one that all of them hold.
    stem = SetFileSafeName(stem);
    NewSetNames names;
    names.setName = stem;
    names.iconName = stem + "_Thumb";
    names.previewName = stem + "_Prev";
    names.backgroundName = stem + "_Bg";
    names.environmentName = stem + "_Env";
    names.reflectionName = stem + "_Ref";
    return names;
}

PageControlVisibility PageControlsFor(int page, PixelSize source, PixelSize background, int pluginCount)
{
    PageControlVisibility v;
    // Output means icon through reflection. A page index outside 0 to 4 is neither source nor
    // output, so only generate, width, height and reproject are shown for it.
    const bool output = page >= PAGE_ICON && page <= PAGE_REFLECTION;
    v.sourceType = page == PAGE_SOURCE;
    v.setGamma = page == PAGE_SOURCE;
    v.generate = true;
    v.reset = output;
    v.width = true;
    v.height = page != PAGE_ICON;
    v.sizePreset = output;
    v.scale = page >= PAGE_BACKGROUND && output;
    v.reproject = true;
    v.filter = output;
    v.plugin = output && pluginCount > 0;
    v.toneRow = page == PAGE_ICON || page == PAGE_BACKGROUND;
    v.toneButton = page >= PAGE_ICON && page <= PAGE_ENVIRONMENT;
    v.antiSpot = page == PAGE_ENVIRONMENT;
    v.blurRow = output;
    // A shared width or height is enough: a 4096 x 2048 source with a 4096 x 1024 background shows
    // the row, while a 2048 x 1024 background hides it.
    v.transferRow = page == PAGE_BACKGROUND &&
                    (source.width == background.width || source.height == background.height);
    v.iconFormat = page == PAGE_ICON;
    v.backgroundFormat = page == PAGE_BACKGROUND;
    v.hdrFormat = page == PAGE_ENVIRONMENT || page == PAGE_REFLECTION;
    v.exportCheck = output;
    v.loadButton = page >= PAGE_BACKGROUND && output;
    v.exportButton = output;
    return v;
}

wxString NonFiniteNote(size_t pixels)
{
    if (pixels == 0)
        return {};
    if (pixels == 1)
        return "1 pixel was not finite (NaN or infinite) and counts as 0.";
    // The cast matches %llu whatever width size_t has on the platform.
    return wxString::Format("%llu pixels were not finite (NaN or infinite) and count as 0.",
                            static_cast<unsigned long long>(pixels));
}
