// A set's location as numbers: degrees, minutes and seconds against decimal degrees, the readouts of the degree
// dialog, the placemarks of a kml file and the position in a photograph's GPS tags. No window behind any of it.
#pragma once

#include <string>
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

// A decimal coordinate split in single precision: degrees toward zero keeping the sign (a value between -1 and 0
// gives negative zero), whole minutes and the seconds left.
Dms DecimalToDms(double value);
// Back to decimal degrees: minutes and seconds are subtracted when the degrees are negative or a negative zero.
double DmsToDecimal(const Dms& dms);

// "lo %10f" and "la %10f" of the decimal values.
wxString LongitudeReadout(double longitude);
wxString LatitudeReadout(double latitude);
// A degree field's number: its leading number, 0 when none or when no double holds it.
double DegreeFieldValue(const wxString& text);

struct Placemark
{
    wxString name;
    double latitude = 0.0;
    double longitude = 0.0;
};

// The text between a line's first ">" and the next "<" (the whole rest when none); empty for an empty value.
wxString ExtractTagText(const wxString& line);
// The same text as a number, commas read as points; 0 when there is none.
double ParseKmlNumber(const wxString& line);

// The placemarks of a kml file's lines, the first line not examined. Each "<Placemark" starts afresh with no
// name and no position; the position is that of its <longitude> and <latitude> elements, else the first
// "lon,lat[,alt]" of its <coordinates> element; a placemark without any position is left out.
std::vector<Placemark> ParseKml(const std::vector<wxString>& lines);

// EXIF GPS tags as the image library names and prints them.
using GpsTag = std::pair<std::string, std::string>;
// Fills latitude and longitude from "GPSLatitude" and "GPSLongitude" ("deg:min:sec"; a text without ":" gives
// its leading number as degrees and minutes and seconds 0) and negates the degrees when "GPSLatitudeRef" does not
// begin with "N" or "GPSLongitudeRef" not with "E". Values of coordinates without tags stay. True when either
// coordinate was found.
bool GpsFromTags(const std::vector<GpsTag>& tags, Dms& latitude, Dms& longitude);

// The world map's pick (a fraction of 180 or 360 degrees, single precision) as degrees; false (nothing stored)
// when that is no finite number.
bool PickToDegrees(float pick, double scale, double& degrees);
