// Where things are in the plate list, apart from the window: the areas a click can hit and the value bars.
#pragma once

inline constexpr int kPlateRowHeight = 293;

enum class PlateListArea
{
    None,
    Add,      // the "Add BGPlate" row below the list
    Delete,   // a row head's delete button
    Refresh,  // a row head's refresh button
    Move      // a row head's move icon
};

struct PlateListHit
{
    int band = 0;    // row under the pointer (the add row's band is the plate count)
    int offset = 0;  // pointer y within that band
    PlateListArea area = PlateListArea::None;
};

// The area under a click at list position (x, y). Below the list only the add area counts, unless the move mode
// is on, when the row head areas are looked for in every band. In move mode the delete area does nothing: the
// editors are hidden and no plate is selected for it.
PlateListHit HitPlateList(int x, int y, int plateCount, bool moveMode, int editorLeft = 240, int editorWidth = 170,
                          int labelWidth = 60);

// A value's place on its track: f = (value - minimum) / range, not limited to 0 .. 1.
int PlateMarkerX(double value, double minimum, double range, int editorLeft = 240, int editorWidth = 170,
                 int labelWidth = 60);
int PlateBarWidth(double value, double minimum, double range, int editorWidth = 170, int labelWidth = 60);
