#include "controls/CanvasDrawing.h"

#include <wx/bitmap.h>
#include <wx/dc.h>

void DrawPicture(wxDC& dc, const wxBitmap& picture, int x, int y, bool useMask)
{
    if (picture.IsOk())
        dc.DrawBitmap(picture, x, y, useMask);
}
