// Photographs of background plates as the plate import and the plate view load them: upright, and no larger than they
// are shown.
#pragma once

#include <wx/string.h>

#include "platform/FreeImageHandle.h"

// A photograph as the plate import and the plate view need it: upright (the orientation a JPEG's EXIF or a TIFF's
// own tags give applied, whether the tag is stored as a SHORT or a LONG), and a
// JPEG decoded at the smallest of the library's scales whose longer side still reaches `longestSide`, while it
// decodes; other files are decoded once at their full size. `width` and `height` are the whole photograph's, upright.
// No image for a file that does not load; *failure (when given) then says why.
struct PlatePhoto
{
    FreeImagePtr image;
    int width = 0;
    int height = 0;
};
PlatePhoto LoadPlatePhoto(const wxString& path, int longestSide, wxString* failure = nullptr);

// Whether an EXIF orientation (1 to 8) turns the picture by a quarter, so that its upright width is its stored
// height.
bool OrientationSwapsSides(int orientation);
