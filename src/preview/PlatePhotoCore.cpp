#include "preview/PlatePhotoCore.h"

#include <algorithm>
#include <optional>

#include "imaging/ImageFile.h"
#include "platform/CNumbers.h"

bool OrientationSwapsSides(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

PlatePhoto LoadPlatePhoto(const wxString& path, int longestSide, wxString* failure)
{
    PlatePhoto photo;
    const int side = std::clamp(longestSide, 1, 0x7fff);
    photo.image = LoadImageFile(path, failure, nullptr, JPEG_EXIFROTATE | (side << 16));
    if (!photo.image)
        return photo;
    FIBITMAP* image = photo.image.get();
    photo.width = static_cast<int>(FreeImage_GetWidth(image));
    photo.height = static_cast<int>(FreeImage_GetHeight(image));
    // A JPEG decoded smaller keeps its stored size in two comments; the stored size is before the turn.
    FITAG* width = nullptr;
    FITAG* height = nullptr;
    if (FreeImage_GetMetadata(FIMD_COMMENTS, image, "OriginalJPEGWidth", &width) &&
        FreeImage_GetMetadata(FIMD_COMMENTS, image, "OriginalJPEGHeight", &height))
    {
        const std::optional<int> storedWidth =
            LeadingInteger(wxString::FromUTF8(FreeImage_TagToString(FIMD_COMMENTS, width, nullptr)));
        const std::optional<int> storedHeight =
            LeadingInteger(wxString::FromUTF8(FreeImage_TagToString(FIMD_COMMENTS, height, nullptr)));
        FITAG* orientation = nullptr;
        bool swap = false;
        if (FreeImage_GetMetadata(FIMD_EXIF_MAIN, image, "Orientation", &orientation) &&
            FreeImage_GetTagType(orientation) == FIDT_SHORT && FreeImage_GetTagCount(orientation) >= 1)
            swap = OrientationSwapsSides(*static_cast<const WORD*>(FreeImage_GetTagValue(orientation)));
        if (storedWidth && storedHeight && *storedWidth > 0 && *storedHeight > 0)
        {
            photo.width = swap ? *storedHeight : *storedWidth;
            photo.height = swap ? *storedWidth : *storedHeight;
        }
    }
    return photo;
}
