// The main window's picture pages, icon, background, environment and reflection, in the order of their kinds:
// where each keeps its map's fields, whether a set file named its image, and where it keeps the pictures made of
// that image. Opening a set and loading a page's image both go through this one table.
#pragma once

#include <wx/bitmap.h>

#include "document/SetFileReader.h"
#include "setdoc/MyFrame.h"

class wxBitmapButton;

struct MapPage
{
    int kind;
    MapSlot SetDocument::*slot;  // null for the icon page, whose image is named in the header
    bool ReadSet::*named;
    wxBitmap MyFrame::*thumb;
    wxBitmapButton* MyFrame::*button;
    wxBitmap MyFrame::*display;
};

// Entry k is the page of kind k (MAP_ICON to MAP_REFLECTION).
extern const MapPage kMapPages[4];
