// A set description file read as File > Open reads one, and the messages the open shows of its lines.
#include "document/SetFileReader.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTargets.h"

namespace fuzz {

int SetFile(const std::uint8_t* data, std::size_t size)
{
    const std::string path = InputFile(data, size, "set.vxl");
    if (path.empty())
        return 0;
    const wxString name = wxString::FromUTF8(path);
    ReadSet set;
    if (ReadSetFile(name, set) == SetFileProblem::None)
    {
        OddValuesMessage(name, set.oddValues);
        ReplacedLinesMessage(name, set);
    }
    return 0;
}

}  // namespace fuzz
