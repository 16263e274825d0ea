// The rules of the editing panel's handlers that need no window: how a number is read from a field, which pages
// a field acts on, what the date and time fields store and carry on, which maps a multiply or gamma edit reaches
// and the texts the time button writes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <wx/string.h>

#include "document/SetModel.h"
#include "platform/CNumbers.h"  // ReadFieldNumber, the fields' number reader
#include "platform/TextCase.h"  // ShownFieldText

// The pages on which a field's handler does anything at all.
enum class PageRule
{
    AnyPage,
    HeaderPage,         // page 0 only
    MapPages,           // pages 1 to 3, where a map is current
    HeaderAndMapPages,  // pages 0 to 3: the header on page 0, the current map on 1 to 3
};

bool ActsOnPage(PageRule rule, int page);

// Whether a typed character may go into a number field: digits, the point and comma, the exponent's e and the
// signs. Keys held with Alt or Ctrl are shortcuts and never reach this test.
bool IsNumberFieldCharacter(wxChar character);

// The number fields the set file keeps (Ground, North, Shift U and V, Multiply, Gamma) hold what the file holds:
// the number to the digit typed, within single precision's range, which older readers keep these values in.
// The number a field's text stores: its leading number when a set file holds it; none otherwise, and the set
// keeps its value.
std::optional<double> SetFieldNumber(const wxString& text);
// Those fields, in panel order.
std::array<int, 6> SetNumberFieldIds();
// Why a text left in one of them is refused, quoting it: a number beyond what the file holds. Empty when the field
// takes the text, and for a text without a number, which only shows the set's value again.
wxString NumberFieldRefusal(int fieldId, const wxString& text);

// The rule of a text field of the editing panel by its window id; AnyPage for an id of none of them.
PageRule FieldPageRule(int fieldId);

// The map a page edits, or none for the icon and plates pages.
MapSlot* CurrentMapOf(int page, MapSlot& background, MapSlot& environment, MapSlot& reflection);

// What a single-line text field holds here: less than 65,535 bytes of UTF-8 (65,534 plain letters, 32,767 of two
// bytes). Filled with more, it keeps the beginning that fits.
inline constexpr size_t kFieldTextBytes = 65535;
// Whether a field's text fills the field, so that more may have been cut off.
bool FillsTextField(const wxString& shown);
// Whether a field's handler keeps the stored text rather than storing the one shown. Unless the user edited the
// field, a full field whose text is the beginning of the stored one keeps the stored text whole, and so does a
// field showing the stored text cut to `shownLimit` (ShownFieldText).
bool KeepsStoredText(const wxString& stored, const wxString& shown, bool userEdited, size_t shownLimit = SIZE_MAX);
// The text a field's handler stores: the stored one when it keeps it, else the one shown.
wxString TextToStore(const wxString& stored, const wxString& shown, bool userEdited, size_t shownLimit = SIZE_MAX);

// Texts read from set files go into the panel's fields only up to a bound (ShownFieldText): a Comment of
// kCommentShownLimit characters, any other text as many as the window title shows.
size_t FieldShownLimit(int fieldId);

// What one text of a date or time field comes to.
struct DateTimeOutcome
{
    std::optional<int> value;  // what the header field ends up holding; none: it keeps its value
    bool cut = false;          // the text was longer than the field keeps
    wxString keptText;         // when cut: the field's new text
    wxString carried;          // when cut: the last character, which moves on to the next field
    int nextField = 0;         // when cut: the id of the field that takes the focus and the carried character;
                               // 0 for the day and the second, which drop the rest
};

// The six date and time fields, year to second.
std::array<int, 6> DateTimeFieldIds();
// The header member a date or time field (248 to 253) stores into; null for any other id.
int SetHeader::*DateTimeTarget(int fieldId);

// The text a date or time field shows for a value: "%.4i" for the year, "%.2i" for the others, as the set file
// writes them.
wxString DateTimeText(int fieldId, int value);

// Reads a year, month, day, hour, minute or second field whose header member holds `stored`. A typed value is kept
// to what the set file writes and reads back: above the field's largest it is stored as the largest, below 0 as 0,
// and a number beyond the int range saturates first. Year, month, hour and minute keep 4, 2, 2 and 2 characters, a
// longer text cut there with its last character going on to the next field; day and second keep 2 and drop the
// rest. The text the field shows for `stored` (DateTimeText) keeps `stored` as it is, whatever its range and
// length: a value read from a file shows as what it is, and stays so until the user types another.
DateTimeOutcome DateTimeRule(int fieldId, const wxString& text, int stored);

// The calendar time of the time button, broken down in the local time zone; month 1 to 12.
struct CalendarTime
{
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The six texts the time button writes, in field order year to second: "%.4i" of the year, "%.2i" of the rest.
std::array<wxString, 6> DateTimeTexts(const CalendarTime& time);

// Which maps a Multiply or Gamma edit stores into and re-renders, and which map the big preview then shows.
struct ToneEditPlan
{
    bool storeEnvironment = false;
    bool storeReflection = false;
    bool renderEnvironment = false;
    bool renderReflection = false;
    int bigPreviewShows = MAP_ICON;  // MAP_ENVIRONMENT or MAP_REFLECTION; MAP_ICON: the big preview is left alone
};

// Page 2 edits the environment and page 3 the reflection; Alt held on the slider reaches both on any page (the
// "Apply to All Maps" box does not). Only the current map's loaded float copy starts a re-render, which then
// takes the other map along when Alt is held and its copy is loaded.
ToneEditPlan PlanToneEdit(int page, bool altHeld, bool environmentLoaded, bool reflectionLoaded);

// The set's name as the window shows it: the Name field's, or the set file's name when that is empty; on one line,
// cut with an ellipsis where it is longer than texts from set files are shown.
wxString ShownSetName(const wxString& setName, const wxString& setPath);
// The main window's title: "Tessaro", then the set's name when it has one, then the file Save writes with its
// folder ("alps.vxl (/sets/alps)") when there is one, then " *" while the set holds edits that no save has
// written. Name and path on one line, the name cut as ShownSetName cuts it.
wxString WindowTitle(const wxString& setName, const wxString& setPath, bool unsavedEdits);
