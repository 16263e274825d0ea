// Drawing that the drawn controls and the list canvases share.
#pragma once

class wxBitmap;
class wxDC;

// Draws a skin picture at (x, y); one that failed to load draws nothing, so a missing file leaves a gap rather
// than a failed assertion in the middle of a paint. `useMask` as the toolkit's own: with it, the picture's
// transparent parts leave what lies below.
void DrawPicture(wxDC& dc, const wxBitmap& picture, int x, int y, bool useMask);
