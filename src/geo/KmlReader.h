// The placemarks of a kml file, read as XML piece by piece: the memory it needs grows with the placemarks found,
// not with the file, and a long read can report its progress and be stopped.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <wx/string.h>

#include "geo/GeoCore.h"

struct KmlReading
{
    // Every Placemark element that has a position, in document order.
    std::vector<Placemark> placemarks;
    // Why the file was not read whole (for the user, naming the file); empty when it was. No placemarks then.
    wxString problem;
    bool cancelled = false;
};

// Told, between pieces of the file, how many of its bytes have been read; false stops the reading.
using KmlProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// A placemark's name is the text of its own <name> child (entities and CDATA decoded, blanks around it dropped);
// its position is the first tuple "lon,lat[,alt]" of its first Point's <coordinates>, else its LookAt's
// <longitude> and <latitude>. Element names may carry a namespace prefix (kml:Placemark). A value that holds
// no number reads as NaN, so that choosing it can be refused. Nothing is fetched from elsewhere: a file that
// declares entities is refused, and one that is not well-formed is refused naming the parser's line.
KmlReading ReadKmlFile(const wxString& path, const KmlProgress& progress = {});
