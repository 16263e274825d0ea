#include "geo/GpsScan.h"

#include "imaging/ImageFile.h"

bool ReadGpsTags(const wxString& path, std::vector<GpsTag>& tags)
{
    tags.clear();
    FreeImagePtr image = LoadImageFile(path);
    if (!image)
        return false;
    FITAG* tag = nullptr;
    FIMETADATA* search = FreeImage_FindFirstMetadata(FIMD_EXIF_GPS, image.get(), &tag);
    if (!search)
        return true;
    do
    {
        const char* key = FreeImage_GetTagKey(tag);
        const char* text = FreeImage_TagToString(FIMD_EXIF_GPS, tag, nullptr);
        tags.emplace_back(key ? key : "", text ? text : "");
    } while (FreeImage_FindNextMetadata(search, &tag));
    FreeImage_FindCloseMetadata(search);
    return true;
}
