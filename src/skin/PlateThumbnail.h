// Square thumbnails of image files, as the plate list and the collection browser show them: the file's thumbnail
// (longer side `size`, never enlarged) in the top-left corner of a black size x size square.
#pragma once

#include <vector>

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/string.h>

// The square as an image; an invalid image when the file cannot be opened, is of no known type or does not
// load, or when size is below 1.
wxImage LoadPlateThumbnailImage(const wxString& path, int size);

// The same as a bitmap of the display's depth; an empty bitmap on failure.
wxBitmap LoadPlateThumbnail(const wxString& path, int size);

// The squares of many files at once, decoded in parallel, in the order of `paths` (an invalid image for each
// file that gives none). Safe to call off the GUI thread; turning them into bitmaps is the caller's job there.
std::vector<wxImage> LoadPlateThumbnailImages(const std::vector<wxString>& paths, int size);
