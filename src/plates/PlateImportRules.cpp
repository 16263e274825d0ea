/*
 * Holds the plate import rules that need no window. They read field of view and distance from a
 * photograph's EXIF and maker-note tags, derive companion file names and formats, build the
 * letterboxed preview picture and place files in the set folder without overwriting.
 * PlateMetadataTags collects the tags, and ApplyPlateMetadata turns them into numbers through
 * FieldOfViewFor35mmFocal. PlaceFileInFolder asks FreeNameFor for a name that is free or already
 * holds the same bytes, and writes only in the first case.
 */
#include "plates/PlateImportRules.h"

#include <algorithm>
#include <cmath>

#include <sys/stat.h>

#include <wx/filename.h>

#include "document/SetFileLines.h"
#include "imaging/ImageFile.h"
#include "platform/CNumbers.h"
#include "platform/ParallelRows.h"
#include "platform/Paths.h"
#include "platform/SafeFile.h"
#include "platform/Saturate.h"

namespace {

// Matched as substrings of a tag's key, so any key containing them counts.
const char* const kFocalKey = "FocalLengthIn35mmFilm";
const char* const kDistanceKey = "CameraSettings:LongFocal";

// Whether `path` is a plain file holding exactly `bytes`; sizes are compared first, so a large file of
// another size is never read.
bool HoldsBytes(const wxString& path, std::string_view bytes)
{
    // lstat does not follow links, so a symbolic link is never a regular file here and never
    // counts as holding the bytes.
    struct stat info = {};
    if (::lstat(path.utf8_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<unsigned long long>(info.st_size) != bytes.size())
        return false;
    std::string held;
    return ReadWholeFile(path, held) && held == bytes;
}

bool Exists(const wxString& path)
{
    // lstat makes even a dangling link count as existing, so its name is skipped.
    struct stat info = {};
    return ::lstat(path.utf8_str(), &info) == 0;
}

bool Contains(const std::string& key, const char* part)
{
    return key.find(part) != std::string::npos;
}

void ApplyTag(const MetadataTag& tag, double& fieldOfView, double& distance, double filmWidth)
{
    // A focal length that cannot be read, or is not positive, leaves fieldOfView as it was.
    if (Contains(tag.key, kFocalKey))
    {
        const std::optional<double> focal = ReadFieldNumber(tag.text);
        double degrees = 0.0;
        if (focal && FieldOfViewFor35mmFocal(*focal, degrees, filmWidth))
            fieldOfView = degrees;
    }
    if (Contains(tag.key, kDistanceKey))
        if (const std::optional<double> value = ReadFieldNumber(tag.text))
            distance = *value;
}

}  // namespace

bool FieldOfViewFor35mmFocal(double focal, double& fieldOfView, double filmWidth)
{
    // NaN fails the first test and infinity the second.
    if (!(focal > 0.0) || !std::isfinite(focal))
        return false;
    // The angle is twice the arctangent of half the film width over the focal length. Film 36 and
    // focal 50 give 0.36, about 19.8 degrees, so 39.6 in all.
    const float halfTangent = static_cast<float>(filmWidth / (2.0 * focal));
    fieldOfView = static_cast<double>(std::atan(halfTangent)) * 2.0 * 180.0 / M_PI;
    return true;
}

void ApplyPlateMetadata(const std::vector<MetadataTag>& tags, double& fieldOfView, double& distance, bool portrait)
{
    const double filmWidth = portrait ? kFilmShortSide : kFilmLongSide;
    // EXIF tags are applied before maker-note ones, so a maker-note value wins when both models
    // hold the same key.
    for (const int model : {FIMD_EXIF_EXIF, FIMD_EXIF_MAKERNOTE})
        for (const MetadataTag& tag : tags)
            if (tag.model == model)
                ApplyTag(tag, fieldOfView, distance, filmWidth);
}


std::vector<MetadataTag> PlateMetadataTags(FIBITMAP* image)
{
    std::vector<MetadataTag> tags;
    if (!image)
        return tags;
    for (const FREE_IMAGE_MDMODEL model : {FIMD_EXIF_EXIF, FIMD_EXIF_MAKERNOTE})
    {
        FITAG* tag = nullptr;
        FIMETADATA* search = FreeImage_FindFirstMetadata(model, image, &tag);
        if (!search)
            continue;
        do
        {
            const char* key = tag ? FreeImage_GetTagKey(tag) : nullptr;
            // Tags without a key are skipped. In a do-while, continue goes on to the next tag.
            if (!key)
                continue;
            MetadataTag found;
            found.model = model;
            found.key = key;
            // The library words a value by the model it is asked under: the focal length reads as a bare number
            // under the maker-note model, the distance under the EXIF one.
            const FREE_IMAGE_MDMODEL textModel = Contains(found.key, kFocalKey) ? FIMD_EXIF_MAKERNOTE : FIMD_EXIF_EXIF;
            if (const char* text = FreeImage_TagToString(textModel, tag, nullptr))
                found.text = wxString::FromUTF8(text);
            tags.push_back(std::move(found));
        } while (FreeImage_FindNextMetadata(search, &tag));
        // Each successful search is closed before the next model is searched.
        FreeImage_FindCloseMetadata(search);
    }
    return tags;
}

wxString ProposedThumbName(const wxString& platePath)
{
    return wxFileName(platePath).GetName() + "_pthumb";
}

wxString ProposedPreviewName(const wxString& platePath)
{
    return wxFileName(platePath).GetName() + "_ppreview";
}

wxString CompanionFileName(const wxString& typed, int formatIndex)
{
    const wxString name = typed.AfterLast('/');
    if (name.empty())
        return wxString();
    return SetFileSafeName(name) + "." + LdrFormatExtension(formatIndex);
}

FREE_IMAGE_FORMAT CompanionFormat(int formatIndex)
{
    return FreeImage_GetFIFFromFormat(LdrFormatName(formatIndex));
}

PlateLetterbox PlatePreviewLetterbox(int imageWidth, int imageHeight)
{
    PlateLetterbox box;
    if (imageWidth < 1 || imageHeight < 1)
        return box;
    const double width = imageWidth;
    const double height = imageHeight;
    // For a 600 x 300 preview, 4000 x 3000 gives width 400 and height 300, offset 100 by 0. A
    // wider 6000 x 2000 overflows to 900, so it becomes 600 x 200, offset 0 by 50.
    box.width = SaturateToInt(width / height * kPlatePreviewHeight, 1, kMaxImageSide);
    if (box.width > kPlatePreviewWidth)
    {
        box.width = kPlatePreviewWidth;
        box.height = SaturateToInt(height / width * kPlatePreviewWidth, 1, kPlatePreviewHeight);
    }
    else
    {
        box.height = kPlatePreviewHeight;
    }
    box.offsetX = (kPlatePreviewWidth - box.width) / 2;
    box.offsetY = (kPlatePreviewHeight - box.height) / 2;
    return box;
}

FreeImagePtr MakePlatePreviewPicture(FIBITMAP* plate)
{
    if (!plate)
        return nullptr;
    const PlateLetterbox box = PlatePreviewLetterbox(static_cast<int>(FreeImage_GetWidth(plate)),
                                                     static_cast<int>(FreeImage_GetHeight(plate)));
    // Sizes under 1 left the box unfilled, and that counts as failure.
    if (box.width < 1)
        return nullptr;
    FreeImagePtr converted;
    FIBITMAP* floats = AsFloatRgb(plate, converted);
    if (!floats)
        return nullptr;
    FreeImagePtr scaled(FreeImage_Rescale(floats, box.width, box.height, FILTER_BSPLINE));
    FreeImagePtr canvas(FreeImage_AllocateT(FIT_RGBF, kPlatePreviewWidth, kPlatePreviewHeight));
    if (!scaled || !canvas)
        return nullptr;
    // Each row is cleared to black, then rows inside the box take the scaled plate at offsetX.
    // Rows touch only their own scanlines, so ParallelRows can split them freely.
    ParallelRows(kPlatePreviewHeight, [&](int firstRow, int endRow) {
        for (int row = firstRow; row < endRow; ++row)
        {
            auto* out = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(canvas.get(), row));
            std::fill(out, out + kPlatePreviewWidth, FIRGBF{0.0f, 0.0f, 0.0f});
            if (row < box.offsetY || row >= box.offsetY + box.height)
                continue;
            const auto* in = reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(scaled.get(), row - box.offsetY));
            std::copy(in, in + box.width, out + box.offsetX);
        }
    });
    return canvas;
}

bool PlateNeedsCopy(const wxString& platePath, const wxString& setFolder)
{
    // Both folders go through ComparablePath, so two spellings of one folder compare equal.
    return ComparablePath(FolderOf(platePath)) != ComparablePath(setFolder);
}

wxString FreeNameFor(const wxString& folder, const wxString& name, std::string_view bytes, bool& reuse)
{
    const wxFileName parts(name);
    const wxString stem = parts.GetName();
    const wxString extension = parts.HasExt() ? "." + parts.GetExt() : wxString();
    for (int number = 1;; ++number)
    {
        // For "pic.jpg" the candidates run "pic.jpg", "pic_2.jpg", "pic_3.jpg" and on. The first
        // that holds the same bytes, or does not exist, is returned.
        const wxString candidate = number == 1 ? name : stem + "_" + FormatCInt(number) + extension;
        const wxString path = JoinPath(folder, candidate);
        reuse = HoldsBytes(path, bytes);
        if (reuse || !Exists(path))
            return candidate;
    }
}

WriteResult PlaceFileInFolder(const wxString& folder, const wxString& name, std::string_view bytes,
                              wxString& placed)
{
    bool reuse = false;
    const wxString free = FreeNameFor(folder, name, bytes, reuse);
    // A name that already holds the bytes is used without writing again.
    if (!reuse)
    {
        const WriteResult written = WriteFileSafely(InSetFolder(folder, free), bytes);
        if (!written)
            return written;
    }
    // placed changes only on success.
    placed = free;
    return WriteResult{true, {}};
}
