// The arithmetic of the image panels: the crop square the thumbnail panel marks, and where a drag pans the
// full-size viewer. (The viewer's picture itself is MakeDisplayPixels at the image's own size.)
#pragma once

struct ViewRect
{
    int x = 0, y = 0, width = 0, height = 0;
};

struct ThumbMarks
{
    ViewRect crop;  // the crop square, cropSize source pixels a side, in panel pixels
    ViewRect mark;  // the 10 x 10 square on the picked point
};

// The marks around the picked point (centreX, centreY) of a panel showing scaleX, scaleY panel pixels per
// source pixel. Every value truncated toward zero.
ThumbMarks ThumbCropMarks(double centreX, double centreY, int cropSize, double scaleX, double scaleY);

struct ScrollPoint
{
    int x = 0, y = 0;
};

// The scroll position after the pointer moved from the last drag point to (pointerX, pointerY), both in the
// view's window coordinates: the view follows the pointer's movement, so dragging right shows more of the
// image's right side, and stops at 0 and at maxScroll (virtual size less the view's size, at least 0).
ScrollPoint PanScroll(int pointerX, int pointerY, int dragX, int dragY, ScrollPoint scroll, ScrollPoint maxScroll);
