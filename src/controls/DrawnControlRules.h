// The arithmetic behind the drawn controls, kept free of windows so that it can be checked without a display:
// where a slider's bar goes and what value a pointer position means, which row of an open drop-down list lies
// under the pointer, which item text a drop-down reports, how owners turn that text back into an index, and which
// skin picture a check box shows.
#pragma once

#include <vector>

#include <wx/defs.h>
#include <wx/string.h>

// --- slider -------------------------------------------------------------------------------------------------

// The drag code works with the width the slider had at its last paint; 24 would leave no track at all (and
// divide by zero), so it is treated as 25.
int SliderDragWidth(int width);

// Position along the track for a pointer at x: the track runs from x 12 to width - 12; beyond either end clamps.
// `width` is taken through SliderDragWidth first.
double SliderFractionAt(int x, int width);

// Position along the track that a value stands for; outside the range clamps. `range` must not be 0.
double SliderFractionOf(double value, double minimum, double range);

// The filled part of a slider: a bar from the left end (style 0) or a 4-pixel marker (style 1). Any other style
// draws nothing (drawn false).
struct SliderBar
{
    bool drawn = false;
    int x = 0, y = 0, width = 0, height = 0;
};
SliderBar SliderBarFor(int style, int width, int height, double fraction);

// Colour components of the bar: only the low 8 bits of each count; while Alt is held each is raised by 20
// modulo 256, so a bright component wraps round to a dark one.
struct SliderColour
{
    unsigned char red, green, blue;
};
SliderColour SliderColourFor(int red, int green, int blue, bool altDown);

// The text a slider writes into its linked field: "%f" of the value in single precision, point as separator.
wxString SliderValueText(double value);

// --- keys ---------------------------------------------------------------------------------------------------

// The keys that press a drawn control that has the keyboard: Space, Return and the keypad's Enter.
bool IsPressKey(int key);

// --- drop-down list -----------------------------------------------------------------------------------------

// A row of the open list is the point size plus 8 pixels high; the header row above the items is 16.
int PopupRowHeight(int pointSize);
inline constexpr int kPopupHeaderHeight = 16;

// The list opens high enough for the current text and every row at its point size, with a strip below the last
// row that closes it off from what lies under the list (16 with no items). A strip below the last row belongs to
// no row.
inline constexpr int kPopupBottomMargin = 4;
int PopupListHeight(int itemCount, int pointSize);

// The item row under list position y, or -1 for the header row and for anything below the last row.
int PopupRowAt(int y, int pointSize, int itemCount);

// The row an open list highlights after a moving key (Up, Down, Home, End, Page Up, Page Down, as toolkit key
// codes): one row, the ends, or kPopupPageRows at a time, held at the first and last rows. With no row highlighted
// (the pointer rests on the header) the move starts from the current item. Any other key, or a list without
// items, leaves `highlighted` as it is.
inline constexpr int kPopupPageRows = 10;
bool IsPopupMovingKey(int key);
int PopupRowAfterKey(int key, int highlighted, int current, int itemCount);
// Whether the key opens a closed drop-down that has the keyboard: Space, Return, the keypad's Enter or Down, alone
// or Down with Alt.
bool PopupOpensOnKey(int key, bool alt, bool otherModifiers);

// The text a drop-down shows and reports: "none" without items; item n when n is an item; otherwise the
// current item, so owners ask for index 99 to mean "what is chosen now". A current index that is no item
// (an owner may write it directly) also gives "none" instead of reading past the list.
wxString PopupItemText(const std::vector<wxString>& items, int current, int n);
inline wxString PopupCurrentText(const std::vector<wxString>& items, int current)
{
    return PopupItemText(items, current, -1);
}

// How owners turn a drop-down's text into an index: every name is tested in order for being contained in the
// text (case-sensitive), and the last one contained wins. A name that lies inside a longer one ("Hable" in
// "Acc Hable") therefore comes first in the list. Nothing contained gives `noMatch`.
int LastNameContainedIn(const wxString& text, const std::vector<wxString>& names, int noMatch = -1);

// --- check box ----------------------------------------------------------------------------------------------

// The skin picture a check box draws for its style and state.
enum class CheckboxPicture
{
    None,
    On,         // "cboxon.png"
    Off,        // "cboxoff.png"
    Positive,   // "cboxpos.png"
    Negative,   // "cboxneg.png"
    SetButton,  // "setbutton.png"
};
// Style 0 two-state (1 on, anything else off), 1 three-state (0 or less off, 1 positive, 2 negative, above 2
// nothing), 2 push-button look whatever the state; any other style draws nothing.
CheckboxPicture CheckboxPictureFor(int style, int state);

// --- progress bar -------------------------------------------------------------------------------------------

// Percentage done after `done` of `total` steps (0 when there are no steps).
double WaitProgressPercent(long long done, long long total);
// The bar's length grows with the work: 2 pixels per percent, so 100 % is 200 pixels wide.
int WaitBarWidth(double progress);

// The rows of a list of equal rows that meet the band [top, bottom) of list coordinates: rows first to end - 1.
// A long list draws and lays out only these.
struct RowRange
{
    int first = 0;
    int end = 0;
};
RowRange RowsInBand(int top, int bottom, int rowHeight, int rowCount);
