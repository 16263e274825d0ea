/*
 * Reads an image's EXIF GPS tags through FreeImage into key and text pairs for GpsFromTags.
 * Latitude and longitude are rebuilt from their raw rationals as "deg:min:sec", with "undefined"
 * for a zero denominator, and every other tag keeps the library's own text.
 */
#include "geo/GpsScan.h"

#include <cstring>

#include "imaging/ImageFile.h"
#include "platform/CNumbers.h"

namespace {

// A position's three rationals as "deg:min:sec", written here rather than by the library, whose text shows a
// rational with a zero denominator as 0: such a part is "undefined", which no reader takes for a number.
bool RationalDms(FITAG* tag, std::string& text)
{
    const FREE_IMAGE_MDTYPE type = FreeImage_GetTagType(tag);
    // Only a rational tag with at least one value and readable data is written here; anything else
    // returns false so the caller falls back to the library's text.
    if ((type != FIDT_RATIONAL && type != FIDT_SRATIONAL) || FreeImage_GetTagCount(tag) == 0 ||
        !FreeImage_GetTagValue(tag))
        return false;
    text.clear();
    for (DWORD i = 0; i < FreeImage_GetTagCount(tag); ++i)
    {
        double numerator = 0.0;
        double denominator = 0.0;
        if (type == FIDT_RATIONAL)
        {
            const auto* values = static_cast<const DWORD*>(FreeImage_GetTagValue(tag));
            // Each rational is two consecutive 32-bit values, numerator then denominator, so part
            // 1 reads values[2] and values[3].
            numerator = values[2 * i];
            denominator = values[2 * i + 1];
        }
        else
        {
            const auto* values = static_cast<const LONG*>(FreeImage_GetTagValue(tag));
            numerator = values[2 * i];
            denominator = values[2 * i + 1];
        }
        if (i > 0)
            text += ':';
        // A part of 3434/100 gives "34.34".
        text += denominator == 0.0 ? std::string("undefined")
                                   : std::string(FormatCShortest(numerator / denominator).utf8_str());
    }
    return true;
}

}  // namespace

bool ReadGpsTags(const wxString& path, std::vector<GpsTag>& tags)
{
    tags.clear();
    FreeImagePtr image = LoadImageFile(path);
    if (!image)
        return false;
    FITAG* tag = nullptr;
    FIMETADATA* search = FreeImage_FindFirstMetadata(FIMD_EXIF_GPS, image.get(), &tag);
    // An image without GPS metadata still counts as read, with no tags.
    if (!search)
        return true;
    do
    {
        const char* key = FreeImage_GetTagKey(tag);
        std::string text;
        const bool position = key && (std::strcmp(key, "GPSLatitude") == 0 || std::strcmp(key, "GPSLongitude") == 0);
        if (!position || !RationalDms(tag, text))
        {
            const char* shown = FreeImage_TagToString(FIMD_EXIF_GPS, tag, nullptr);
            text = shown ? shown : "";
        }
        tags.emplace_back(key ? key : "", text);
    } while (FreeImage_FindNextMetadata(search, &tag));
    // The search handle is closed only after the loop has visited every tag.
    FreeImage_FindCloseMetadata(search);
    return true;
}
