// What the plate import decides without a window: the field of view from a photograph's metadata, the names and
// formats of the two companion pictures, the letterboxed preview picture and whether the photograph must be
// copied into the set folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <wx/string.h>

#include "platform/FreeImageHandle.h"
#include "document/SetFileLines.h"
#include "platform/SafeFile.h"
#include "preview/PlatePhotoCore.h"

// Side of the square thumbnail, and the size of the letterboxed preview picture.
inline constexpr int kPlateThumbSide = 128;
inline constexpr int kPlatePreviewWidth = 600;
inline constexpr int kPlatePreviewHeight = 300;

// The field of view a plate gets when its photograph tells none, in degrees.
inline constexpr double kDefaultPlateFieldOfView = 18.0;

// One metadata tag of a photograph: the library's model it belongs to (FIMD_EXIF_EXIF, FIMD_EXIF_MAKERNOTE),
// its key and its value as text.
struct MetadataTag
{
    int model = 0;
    std::string key;
    wxString text;
};

// The 35-mm frame's sides, in millimetres: the long one is horizontal in a landscape picture, the short one in a
// portrait picture.
inline constexpr double kFilmLongSide = 36.0;
inline constexpr double kFilmShortSide = 24.0;

// The horizontal field of view, in degrees, of a lens with this focal length on 35-mm film whose horizontal side
// is `filmWidth` millimetres; false for a length of 0 or less or no finite one.
bool FieldOfViewFor35mmFocal(double focal, double& fieldOfView, double filmWidth = kFilmLongSide);

// Reads the field of view ("FocalLengthIn35mmFilm") and the distance ("CameraSettings:LongFocal") from the
// tags: the EXIF tags first, then the maker-note tags, so a maker-note value wins. A tag whose text starts with
// no number leaves its value as it is; so does a focal length of 0 or less. A portrait picture (upright, higher
// than wide) has the film's short side horizontal.
void ApplyPlateMetadata(const std::vector<MetadataTag>& tags, double& fieldOfView, double& distance,
                        bool portrait = false);

// The EXIF and maker-note tags of an image, each tag's text taken as the rule above reads it.
std::vector<MetadataTag> PlateMetadataTags(FIBITMAP* image);

// The names the dialog proposes for a photograph: its name without folder and extension, followed by "_pthumb"
// or "_ppreview".
wxString ProposedThumbName(const wxString& platePath);
wxString ProposedPreviewName(const wxString& platePath);

// The file a companion picture is written as: the typed name reduced to its last path component (so it always
// lands in the set folder) and made safe for the set file, a point and the extension of the format index. Empty
// when no name is left.
wxString CompanionFileName(const wxString& typed, int formatIndex);
// The image library's format of a format index: 0 JPEG, 1 PNG, 2 TARGA, 3 TIFF, any other JPEG.
FREE_IMAGE_FORMAT CompanionFormat(int formatIndex);

// Where the plate lands in the 600 x 300 preview picture: scaled to the full height, or to the full width when
// it is wider than 2:1, and centred. No side is below 1 pixel.
struct PlateLetterbox
{
    int width = 0;
    int height = 0;
    int offsetX = 0;
    int offsetY = 0;
};
PlateLetterbox PlatePreviewLetterbox(int imageWidth, int imageHeight);

// The 600 x 300 float picture with the plate letterboxed on black; none for no image.
FreeImagePtr MakePlatePreviewPicture(FIBITMAP* plate);

// Whether the photograph lies in another folder than the set's and must be copied there. Folders are compared
// as they really are (links resolved) and with letter case: a folder differing only in case is another one.
bool PlateNeedsCopy(const wxString& platePath, const wxString& setFolder);


// The name under which `bytes` go into `folder` without replacing anything else there: `name` itself when
// nothing of that name exists or it is a file holding these very bytes, else the first of name_2.ext,
// name_3.ext, ... that is free or holds these bytes. A folder, a link or any other entry counts as taken.
// `reuse` tells whether the file named already holds the bytes, so nothing needs writing.
wxString FreeNameFor(const wxString& folder, const wxString& name, std::string_view bytes, bool& reuse);

// Puts `bytes` into `folder` under the name FreeNameFor gives, through the safe writer, and writes nothing when
// that file already holds them. `placed` takes the name only when the bytes are there.
WriteResult PlaceFileInFolder(const wxString& folder, const wxString& name, std::string_view bytes,
                              wxString& placed);
