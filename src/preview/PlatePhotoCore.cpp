#include "preview/PlatePhotoCore.h"

#include <algorithm>
#include <optional>


#include <wx/ffile.h>

#include "imaging/ImageFile.h"
#include "imaging/TiffCodec.h"
#include "platform/CNumbers.h"
#include "platform/SafeFile.h"

namespace {

int ValidOrientation(long long value)
{
    return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
}

// Cameras and tools write the tag as a SHORT, as the standard asks, but some as a LONG; the picture means the same.
int ExifOrientation(FIBITMAP* image)
{
    FITAG* tag = nullptr;
    if (!FreeImage_GetMetadata(FIMD_EXIF_MAIN, image, "Orientation", &tag) || FreeImage_GetTagCount(tag) < 1 ||
        !FreeImage_GetTagValue(tag))
        return 1;
    switch (FreeImage_GetTagType(tag))
    {
    case FIDT_SHORT: return ValidOrientation(*static_cast<const WORD*>(FreeImage_GetTagValue(tag)));
    case FIDT_LONG: return ValidOrientation(*static_cast<const DWORD*>(FreeImage_GetTagValue(tag)));
    default: return 1;
    }
}

// A TIFF's orientation. A TIFF keeps it among its own tags, and the program's TIFF reader gives every picture's
// rows as stored, so the whole turn is left.
int TiffOrientation(const wxString& path)
{
    wxFFile file;
    std::uint16_t orientation = 1;
    if (!OpenRegularFileForReading(path, file) || !ReadTiffOrientation(file.fp(), orientation))
        return 1;
    return ValidOrientation(orientation);
}

// Turns a picture stored in `orientation` (2 to 8) as it is meant to be seen; false when the library cannot turn
// pixels of its kind or memory runs out. The library turns counter-clockwise; a turn that also mirrors is the
// quarter turn followed by a left-right flip.
bool TurnUpright(FreeImagePtr& image, int orientation)
{
    static const struct
    {
        double angle;
        bool mirror;
    } kTurns[9] = {{0, false}, {0, false}, {0, true}, {180, false}, {180, true},
                   {-90, true}, {-90, false}, {90, true}, {90, false}};
    const auto turn = kTurns[std::clamp(orientation, 0, 8)];
    if (turn.angle != 0.0)
    {
        FreeImagePtr turned(FreeImage_Rotate(image.get(), turn.angle));
        if (!turned)
            return false;
        CopyResolutionAndMetadata(image.get(), turned.get());
        image = std::move(turned);
    }
    return !turn.mirror || FreeImage_FlipHorizontal(image.get());
}

}  // namespace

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
    const FREE_IMAGE_FORMAT format = DetectImageFileType(path);
    const bool jpeg = format == FIF_JPEG;
    // The JPEG decoder turns its pictures as it decodes them; a TIFF is turned here.
    const int orientation =
        jpeg ? ExifOrientation(photo.image.get()) : format == FIF_TIFF ? TiffOrientation(path) : 1;
    if (!jpeg && orientation != 1 && !TurnUpright(photo.image, orientation))
    {
        // Pixels of a kind the library does not turn are turned as the float copy the plate is made of anyway.
        FreeImagePtr floats = ConvertToFloatRgb(photo.image.get());
        if (!floats || !TurnUpright(floats, orientation))
        {
            if (failure)
                *failure = wxString::Format(
                    "Could not load \"%s\": it could not be turned upright as its file asks (%s).", path,
                    floats ? "there is not enough memory" : "its kind of pixels has no colour form");
            photo.image.reset();
            return photo;
        }
        photo.image = std::move(floats);
    }
    FIBITMAP* image = photo.image.get();
    photo.width = static_cast<int>(FreeImage_GetWidth(image));
    photo.height = static_cast<int>(FreeImage_GetHeight(image));
    // A JPEG decoded smaller keeps its stored size in two comments; the stored size is before the turn.
    FITAG* width = nullptr;
    FITAG* height = nullptr;
    if (jpeg && FreeImage_GetMetadata(FIMD_COMMENTS, image, "OriginalJPEGWidth", &width) &&
        FreeImage_GetMetadata(FIMD_COMMENTS, image, "OriginalJPEGHeight", &height))
    {
        const std::optional<int> storedWidth =
            LeadingInteger(wxString::FromUTF8(FreeImage_TagToString(FIMD_COMMENTS, width, nullptr)));
        const std::optional<int> storedHeight =
            LeadingInteger(wxString::FromUTF8(FreeImage_TagToString(FIMD_COMMENTS, height, nullptr)));
        const bool swap = OrientationSwapsSides(orientation);
        if (storedWidth && storedHeight && *storedWidth > 0 && *storedHeight > 0)
        {
            photo.width = swap ? *storedHeight : *storedWidth;
            photo.height = swap ? *storedWidth : *storedHeight;
        }
    }
    return photo;
}
