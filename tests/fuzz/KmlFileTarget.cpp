// A kml file of places read as the location dialogs read one.
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTargets.h"
#include "geo/KmlReader.h"

namespace fuzz {

int KmlFile(const std::uint8_t* data, std::size_t size)
{
    const std::string path = InputFile(data, size, "places.kml");
    if (!path.empty())
        ReadKmlFile(wxString::FromUTF8(path));
    return 0;
}

}  // namespace fuzz
