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
// <longitude> and <latitude>. Element names may carry a namespace prefix (kml:Placemark). Blanks after the commas
// of a tuple and a no-break space around a value are no part of a number; a value that holds no number reads as
// NaN, so that choosing it can be refused. A name longer than 1,024 bytes is cut there, before the character the
// cut falls in. The file is read in the encoding it declares, under any spelling of its name (utf8, Latin-1): UTF-8,
// Latin-1 and ASCII by the XML reader, UTF-16 and UTF-32 (told by their first bytes) and any other encoding the
// system's converter knows converted to UTF-8 through it, so it reads as its UTF-8 conversion reads. An encoding
// that does not write the file's declaration as its ASCII bytes, or one the converter does not know, is refused
// naming it.
// Nothing is fetched from elsewhere: a file that declares entities is refused, and one that is not well-formed is
// refused naming the parser's line.
KmlReading ReadKmlFile(const wxString& path, const KmlProgress& progress = {});
