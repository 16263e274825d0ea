#include "geo/GeoCore.h"

#include <cmath>

#include "platform/CNumbers.h"
#include "platform/Saturate.h"

Dms DecimalToDms(double value)
{
    Dms dms;
    const float a = SaturateToFloat(value);
    float degrees = 0.0f;
    const float fraction = std::modf(a, &degrees);
    const float b = std::fabs(fraction * 60.0f);
    float minutes = 0.0f;
    const float rest = std::modf(b, &minutes);
    dms.deg = degrees;
    dms.min = minutes;
    dms.sec = rest * 60.0f;
    return dms;
}

double DmsToDecimal(const Dms& dms)
{
    if (std::signbit(dms.deg))
        return dms.deg - dms.min / 60.0 - dms.sec / 3600.0;
    return dms.deg + dms.min / 60.0 + dms.sec / 3600.0;
}

namespace {

wxString Readout(const char* prefix, double value)
{
    wxString number = FormatCFixed(value);
    if (number.length() < 10)
        number.Prepend(wxString(' ', 10 - number.length()));
    return wxString(prefix) + number;
}

// A number read from a field, a file or metadata: no number, or one no double holds, is 0.
double NumberOrZero(const wxString& text)
{
    return ReadFieldNumber(text).value_or(0.0);
}

wxString TagValue(const wxString& line)
{
    if (line.empty())
        return {};
    const size_t close = line.find('>');
    const wxString rest = close == wxString::npos ? line : line.Mid(close + 1);
    const size_t open = rest.find('<');
    return open == wxString::npos ? rest : rest.Left(open);
}

// The line from the tag on, so that text before the tag does not count as the tag's value.
wxString FromTag(const wxString& line, size_t tag)
{
    return line.Mid(tag);
}

bool OpensPlacemark(const wxString& line)
{
    for (size_t at = line.find("<Placemark"); at != wxString::npos; at = line.find("<Placemark", at + 1))
    {
        const size_t next = at + 10;
        if (next >= line.length())
            return true;  // the attributes go on on the next line
        const wxUniChar c = line[next];
        if (c == '>' || c == ' ' || c == '\t')
            return true;
    }
    return false;
}

// The first "lon,lat[,alt]" of a coordinates text; false when it holds none.
bool FirstTuple(const wxString& text, double& longitude, double& latitude)
{
    wxString tuple = text;
    tuple.Trim(false);
    const size_t end = tuple.find_first_of(" \t<");
    if (end != wxString::npos)
        tuple = tuple.Left(end);
    if (tuple.empty())
        return false;
    const size_t comma = tuple.find(',');
    longitude = NumberOrZero(tuple.Left(comma));
    latitude = comma == wxString::npos ? 0.0 : NumberOrZero(tuple.Mid(comma + 1));
    return true;
}

}  // namespace

wxString LongitudeReadout(double longitude)
{
    return Readout("lo ", longitude);
}

wxString LatitudeReadout(double latitude)
{
    return Readout("la ", latitude);
}

double DegreeFieldValue(const wxString& text)
{
    return NumberOrZero(text);
}

wxString ExtractTagText(const wxString& line)
{
    return TagValue(line);
}

double ParseKmlNumber(const wxString& line)
{
    wxString value = TagValue(line);
    value.Replace(",", ".");
    return NumberOrZero(value);
}

std::vector<Placemark> ParseKml(const std::vector<wxString>& lines)
{
    std::vector<Placemark> placemarks;
    Placemark running;
    bool inside = false;
    bool hasElements = false;      // a <longitude> or <latitude> element was read
    bool hasCoordinates = false;   // a tuple of <coordinates> was read
    bool awaitingTuple = false;    // <coordinates> held no tuple on its own line
    double coordLongitude = 0.0;
    double coordLatitude = 0.0;
    for (size_t i = 1; i < lines.size(); ++i)
    {
        const wxString& line = lines[i];
        if (line.Contains("</Placemark>"))
        {
            if (inside && (hasElements || hasCoordinates))
            {
                Placemark placemark = running;
                if (!hasElements)
                {
                    placemark.longitude = coordLongitude;
                    placemark.latitude = coordLatitude;
                }
                placemarks.push_back(placemark);
            }
            inside = false;
            continue;
        }
        if (OpensPlacemark(line))
        {
            inside = true;
            running = Placemark();
            hasElements = hasCoordinates = awaitingTuple = false;
            coordLongitude = coordLatitude = 0.0;
        }
        if (!inside)
            continue;
        if (awaitingTuple)
        {
            awaitingTuple = false;
            if (!hasCoordinates && FirstTuple(line, coordLongitude, coordLatitude))
                hasCoordinates = true;
        }
        if (const size_t at = line.find("<longitude>"); at != wxString::npos)
        {
            running.longitude = ParseKmlNumber(FromTag(line, at));
            hasElements = true;
        }
        if (const size_t at = line.find("<latitude>"); at != wxString::npos)
        {
            running.latitude = ParseKmlNumber(FromTag(line, at));
            hasElements = true;
        }
        if (const size_t at = line.find("<name>"); at != wxString::npos)
            running.name = ExtractTagText(FromTag(line, at));
        if (const size_t at = line.find("<coordinates>"); at != wxString::npos && !hasCoordinates)
        {
            if (FirstTuple(line.Mid(at + 13), coordLongitude, coordLatitude))
                hasCoordinates = true;
            else
                awaitingTuple = true;
        }
    }
    return placemarks;
}

namespace {

void SplitDms(const std::string& text, Dms& dms)
{
    const wxString value = wxString::FromUTF8(text);
    const size_t first = value.find(':');
    dms.deg = NumberOrZero(value.Left(first));
    if (first == wxString::npos)
    {
        // Some cameras store the position as plain text: only its leading number is read.
        dms.min = 0.0;
        dms.sec = 0.0;
        return;
    }
    const wxString rest = value.Mid(first + 1);
    const size_t second = rest.find(':');
    dms.min = NumberOrZero(rest.Left(second));
    dms.sec = second == wxString::npos ? 0.0 : NumberOrZero(rest.Mid(second + 1));
}

}  // namespace

bool GpsFromTags(const std::vector<GpsTag>& tags, Dms& latitude, Dms& longitude)
{
    bool found = false;
    const std::string* latitudeRef = nullptr;
    const std::string* longitudeRef = nullptr;
    for (const GpsTag& tag : tags)
    {
        if (tag.first == "GPSLatitude")
        {
            SplitDms(tag.second, latitude);
            found = true;
        }
        else if (tag.first == "GPSLongitude")
        {
            SplitDms(tag.second, longitude);
            found = true;
        }
        else if (tag.first == "GPSLatitudeRef")
            latitudeRef = &tag.second;
        else if (tag.first == "GPSLongitudeRef")
            longitudeRef = &tag.second;
    }
    if (latitudeRef && latitudeRef->rfind("N", 0) != 0)
        latitude.deg = -latitude.deg;
    if (longitudeRef && longitudeRef->rfind("E", 0) != 0)
        longitude.deg = -longitude.deg;
    return found;
}

bool PickToDegrees(float pick, double scale, double& degrees)
{
    const double value = static_cast<double>(pick) * scale;
    if (!std::isfinite(value))
        return false;
    degrees = value;
    return true;
}
