// A float map read whole, grey as float and as RGB, and a row at a time as a map is streamed.
#include <cstdio>

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTargets.h"
#include "imaging/PfmCodec.h"

namespace fuzz {

int PfmFile(const std::uint8_t* data, std::size_t size)
{
    const std::string path = InputFile(data, size, "picture.pfm");
    if (path.empty())
        return 0;
    SmallPictures small;
    for (PfmGrey grey : {PfmGrey::AsFloat, PfmGrey::AsRgb})
    {
        std::FILE* stream = std::fopen(path.c_str(), "rb");
        if (!stream)
            return 0;
        FreeImagePtr image;
        ReadPfmFile(stream, grey, image);
        std::fclose(stream);
    }
    PfmRows rows;
    if (rows.Open(wxString::FromUTF8(path)))
        ReadEveryRow(rows);
    return 0;
}

}  // namespace fuzz
