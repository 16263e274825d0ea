// Drawing that the drawn controls and the list canvases share.
#pragma once

class wxBitmap;
class wxColour;
class wxDC;
class wxRect;
class wxWindow;

// Draws a skin picture at (x, y); one that failed to load draws nothing, so a missing file leaves a gap rather
// than a failed assertion in the middle of a paint. `useMask` as the toolkit's own: with it, the picture's
// transparent parts leave what lies below.
void DrawPicture(wxDC& dc, const wxBitmap& picture, int x, int y, bool useMask);

// The mark of the part that has the keyboard: a line just inside `rect`, dashed in two colours, one readable on
// `ground` and the other black or white, whichever stands out from the first. Whatever lies beneath, a picture
// included, one of the two stands out from it.
void DrawKeyMark(wxDC& dc, const wxRect& rect, const wxColour& ground);

// Where the parent draws the mark of a picture button that has the keyboard, on the band around the button: the
// toolkit's own mark lies inside the button, on the picture, where it may not show at all.
wxRect PageButtonMarkRect(const wxWindow& button);
// Made once for a picture button: its parent redraws that band whenever the button gets or loses the keyboard.
void MarkKeyboardAroundPicture(wxWindow& button);
// In the parent's paint: the mark on that band, when the button is shown and has the keyboard.
void DrawPictureKeyMark(wxDC& dc, const wxWindow& button, const wxColour& ground);
