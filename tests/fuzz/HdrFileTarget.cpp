// A Radiance file read whole as the loader reads one, and a scanline at a time as a map is streamed.
#include <cstdio>

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTargets.h"
#include "imaging/HdrCodec.h"

namespace fuzz {

int HdrFile(const std::uint8_t* data, std::size_t size)
{
    const std::string path = InputFile(data, size, "picture.hdr");
    std::FILE* stream = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (!stream)
        return 0;
    SmallPictures small;
    {
        FreeImagePtr image;
        ReadHdrFile(stream, image);
        std::fclose(stream);
    }
    HdrRows rows;
    if (rows.Open(wxString::FromUTF8(path)))
        ReadEveryRow(rows);
    return 0;
}

}  // namespace fuzz
