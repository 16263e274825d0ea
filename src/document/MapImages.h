// The pictures the main window makes of a set's image files: the 50 x 50 thumbnail of a page button, the preview
// fitted into 500 x 250 with the image's statistics and its preview-size float copy, and the re-rendering of a
// float copy with a map's gamma and multiplier. One decoded image feeds all of them, so a file read for its
// thumbnail and then for its map is decoded once.
#pragma once

#include <functional>
#include <vector>

#include <wx/string.h>

#include "imaging/DisplayBitmap.h"
#include "platform/FreeImageHandle.h"
#include "document/SetModel.h"

// What opening an image file came to.
enum class DecodeResult
{
    NotRecognised,  // the file did not open, or its contents are of no known image type
    Failed,         // a known type that could not be decoded (damaged, too large, unsupported)
    Decoded,
};

struct DecodedImage
{
    wxString path;
    DecodeResult result = DecodeResult::NotRecognised;
    FreeImagePtr image;  // set only for Decoded, and not once let go (see WholeImage)
    wxString failure;    // why it did not decode, naming the file; empty for Decoded
    // The image's statistics (see ComputeMapStatistics) when they were gathered while its file was read, as its
    // rows came in; otherwise they are made from the image when asked for.
    bool statisticsGathered = false;
    MapStatistics statistics;
};

// Opens and decodes an image file, its type taken from the contents.
DecodedImage DecodeImageFile(const wxString& path);

// Why a picture a set names was not opened when its name leads out of the set's folder (PathInsideFolder gave no
// path). It does not repeat the name: the message that lists the pictures not loaded names it.
wxString OutsideSetFolderReason();
// Told the path of every file DecodeImageFile opens; empty unless a test counts the decodes.
extern std::function<void(const wxString& path)> g_imageDecodeObserver;


// Statistics of an image read as float RGB (see MapStatistics); all zero for an image that cannot be read so.
// Sums run in double over row blocks that are combined in row order, so the result does not depend on the number
// of threads.
MapStatistics ComputeMapStatistics(FIBITMAP* image);
// The statistics of a decoded image: those gathered as its file was read, else ComputeMapStatistics of it.
MapStatistics ComputeMapStatistics(const DecodedImage& decoded);

// Everything a map page needs from one decoded image.
struct MapPictures
{
    int width = 0;  // the full image's size
    int height = 0;
    MapStatistics stats;      // over the full image
    DisplayPixels preview;    // fitted into 500 x 250, channels times 255 and saturated
    FreeImagePtr floatCopy;   // float RGB at the preview's size, the source of the map tools
};

// Fills `pictures` from a decoded image of any type. Float RGB, float RGBA and 24- and 32-bit images are read in
// place, a row at a time, with no full-size float copy; other types are converted once. The preview is the mean of
// whole blocks of pixels (each pixel counts in exactly one). False (and `pictures` untouched) when the image cannot
// be converted or resampled. `known`, when given, holds the image's statistics, already gathered.
bool MakeMapPictures(FIBITMAP* image, MapPictures& pictures, const MapStatistics* known = nullptr);

// A file's decode and the toolkit-free pictures the main window makes of it, all made in the file's own task.
struct LoadedImage
{
    DecodedImage decoded;
    bool madePictures = false;  // true once thumbnail and pictures were tried
    DisplayPixels thumbnail;    // the page button's thumbnail; empty unless it decoded
    bool picturesOk = false;    // MakeMapPictures succeeded
    MapPictures pictures;
};

// Makes the map pictures of a decoded file and its thumbnail (nothing for a file that did not decode) and marks
// them made. The thumbnail is IconThumbnailPixels of the picture, or of the preview's float copy when the picture
// is larger than its preview.
void MakeLoadedPictures(LoadedImage& loaded);
// Whether a file's decoded image is kept once its pictures are made. The main window keeps only the
// background's, which Make Preview scales.
enum class WholeImage
{
    Keep,
    Drop,
};

// Several image files, each decoded as DecodeImageFile gives it and its pictures made, in a task of its own (the
// library decodes separate bitmaps safely), side by side, in the order of the paths. The observer hears of every
// path on the calling thread before the work starts. whole[i] says whether paths[i] keeps its decoded image (Keep
// for a path past the end of `whole`). One that drops it has an empty `decoded.image`; a PFM or Radiance file
// larger than its preview is then read a row at a time, and an OpenEXR file a strip of rows at a time (see
// ExrRows), never held whole, with the same pictures and statistics.
std::vector<LoadedImage> LoadImageFiles(const std::vector<wxString>& paths,
                                        const std::vector<WholeImage>& whole = {});
