// The EXIF GPS tags of an image file, read through the image library.
#pragma once

#include <vector>

#include <wx/string.h>

#include "geo/GeoCore.h"

// Key and text of every tag of the file's GPS metadata, in the library's order; false for a file the library
// does not recognise or cannot load (no tags then).
bool ReadGpsTags(const wxString& path, std::vector<GpsTag>& tags);
