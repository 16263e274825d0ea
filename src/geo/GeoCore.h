// A set's location as numbers: degrees, minutes and seconds against decimal degrees, the readouts of the degree
// dialog, the placemarks of a kml file and the position in a photograph's GPS tags. No window behind any of it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <wx/string.h>

// One coordinate as degrees, minutes and seconds; the sign lives in the degrees alone (a negative zero counts).
struct Dms
{
    double deg = 0.0;
    double min = 0.0;
    double sec = 0.0;
};

// A decimal coordinate split: degrees toward zero keeping the sign (a value between -1 and 0 gives negative zero),
// whole minutes and the seconds left, all in double precision, so that the split adds nothing to the value.
Dms DecimalToDms(double value);
// Back to decimal degrees: minutes and seconds are subtracted when the degrees are negative or a negative zero.
double DmsToDecimal(const Dms& dms);

// The decimals a seconds field shows.
constexpr int kSecondsDecimals = 6;
// A decimal coordinate as the degree fields show it: the seconds rounded to kSecondsDecimals, and seconds that round
// to 60 carried into the minutes, and minutes that reach 60 into the degrees (6.6 is 6 36 0, not 6 35 60). Each
// part is the number its field's text reads back as, and minutes and seconds are always ones the fields take.
Dms ShownDms(double value);
// A part's text in its field ("%f").
wxString DmsFieldText(double part);

// A position picked on the world map, in degrees: `fraction` (-0.5 to 0.5, as the view holds it in a float) of the
// map's extent `extentDegrees` (360 across, 180 up), picked on a view `viewPixels` wide (or high) at `zoom`. The
// value keeps the decimal digits one pixel of the map as shown spans and no more: the fewest digits whose last
// place is no wider than a pixel (0.6 degrees a pixel keeps one), never finer than the float the pick was held in.
double MapPickDegrees(float fraction, double extentDegrees, int viewPixels, double zoom);

// "lo %10f" and "la %10f" of the decimal values.
wxString LongitudeReadout(double longitude);
wxString LatitudeReadout(double latitude);
// A degree field's number: its leading number, 0 when none or when no double holds it.
double DegreeFieldValue(const wxString& text);

// A location number as typed, read from a kml file or written for a GPS tag: one finite decimal number (an optional
// sign, digits with at most one point, an optional exponent) and nothing else but blanks around it. "nan", "inf",
// "1e999", "0x10" and "12abc" are none: a location must never take a value the user did not see.
std::optional<double> ReadLocationNumber(std::string_view text);
std::optional<double> ReadLocationNumber(const wxString& text);
// A text the user typed as a refusal quotes it: between double quotes, without the blanks around it, its middle
// cut out with an ellipsis when it is longer than kQuotedTypedLimit characters.
inline constexpr size_t kQuotedTypedLimit = 24;
wxString QuotedTyped(const wxString& typed);

// Empty when the text is a location number; else one sentence for the user naming the value (`what`, such as
// "latitude") and the text.
wxString LocationTextProblem(const wxString& what, const wxString& text);

// Empty when `value`, the minutes or seconds of a coordinate (`what`, such as "latitude minutes"), is one from 0 to
// under 60; else one sentence for the user naming the field and the value: `typed` quoted when the value is what
// the user typed, else the number. A minus sign, even on a zero, is refused: the degrees alone carry it, and here
// it would silently add instead of subtract.
wxString MinutesOrSecondsProblem(const wxString& what, double value, const wxString& typed = wxString());

// Where a location is a place on Earth: latitude within [-90, 90], longitude within [-180, 180], both finite.
constexpr double kLatitudeLimit = 90.0;
constexpr double kLongitudeLimit = 180.0;
// Empty when the two values are a place on Earth; else one sentence naming the value that is not, for the user. A
// number far from the limits is named in its shortest form ("1e+300"), never by all its digits.
wxString LocationProblem(double latitude, double longitude);
// The same sentence for one coordinate alone; it quotes `typed` when the value is what the user typed.
wxString LatitudeProblem(double latitude, const wxString& typed = wxString());
wxString LongitudeProblem(double longitude, const wxString& typed = wxString());

struct Placemark
{
    wxString name;
    double latitude = 0.0;
    double longitude = 0.0;
};

// EXIF GPS tags as the image library names and prints them.
using GpsTag = std::pair<std::string, std::string>;
// Fills latitude and longitude from "GPSLatitude" and "GPSLongitude" ("deg:min:sec", each part a location number;
// a part that is none, such as "undefined" for a rational with a zero denominator, reads as NaN, so the position
// is refused; a text without ":" is read for its first three numbers, as in 52 deg 0' 50.34", and six groups of
// digits joined by commas or semicolons as three numbers with decimal commas, as is a comma between numbers that
// semicolons part). A value keeps the sign it was stored with, and "GPSLatitudeRef" beginning with "S" or
// "GPSLongitudeRef" with "W", in either case, makes its degrees negative; any other reference, an empty one too,
// leaves them. Values of coordinates without tags stay. True when either coordinate was found.
bool GpsFromTags(const std::vector<GpsTag>& tags, Dms& latitude, Dms& longitude);
