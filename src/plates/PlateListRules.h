// Where things are in the plate list, apart from the window: the areas a click can hit and the value bars.
#pragma once

#include <vector>

#include "document/PlateList.h"

inline constexpr int kPlateRowHeight = 293;

// Where the parts of a plate's row lie across the list: one geometry for the paint, the editors placed over the
// row and the hit test. The editor column starts at editorLeft and is editorWidth wide; number fields are
// labelWidth wide with their slider track beside them.
struct PlateRowGeometry
{
    int editorLeft = 240;
    int editorWidth = 170;
    int labelWidth = 60;

    // The row labels ("Filename", "Cam Height", ...) end a few pixels before the editor column.
    int LabelX() const { return editorLeft - 68; }
    // File name fields leave room for their file button at the column's right end.
    int NameWidth() const { return editorWidth - 17; }
    int ButtonX() const { return editorLeft + editorWidth - 15; }
    int SliderX() const { return editorLeft + labelWidth + 5; }
    int SliderWidth() const { return editorWidth - labelWidth - 5; }
    // Where a value bar starts and how long the track of bars and markers is.
    int BarX() const { return editorLeft + labelWidth + 17; }
    int TrackWidth() const { return editorWidth - labelWidth - 29; }
};

// The number rows that carry a slider, in the order the editors are made: the list's values, the row's offset
// within the plate's row, and the slider's range, which also scales the bar drawn in the list.
struct PlateSliderRow
{
    std::vector<double> PlateList::*values;
    int rowOffset;
    double minimum;
    double range;
    bool marker;  // a marker at the value, or a bar up to it
};
inline constexpr int kPlateSliderRowCount = 8;
extern const PlateSliderRow kPlateSliderRows[kPlateSliderRowCount];

// The add row's label starts where the list of lights starts its own, inside the add area, so that a press on the
// words adds a plate as a press on the button does.
inline constexpr int kPlateAddLabelX = 100;
inline constexpr const char* kPlateAddLabel = "Add BGPlate";
inline constexpr int kPlateAddAreaLeft = 11;
inline constexpr int kPlateAddAreaRight = 174;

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
PlateListHit HitPlateList(int x, int y, int plateCount, bool moveMode, const PlateRowGeometry& geometry = {});

// A value's place on its track: f = (value - minimum) / range, not limited to 0 .. 1.
int PlateMarkerX(double value, double minimum, double range, const PlateRowGeometry& geometry = {});
int PlateBarWidth(double value, double minimum, double range, const PlateRowGeometry& geometry = {});
