// A TIFF file judged by its header and read whole as the loader reads one, for the layouts the program's own
// reader takes; the rest go to the image library, which is not fuzzed here.
#include <cstdio>

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTargets.h"
#include "imaging/TiffCodec.h"

namespace fuzz {

int TiffFile(const std::uint8_t* data, std::size_t size)
{
    const std::string path = InputFile(data, size, "picture.tif");
    std::FILE* stream = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (!stream)
        return 0;
    SmallPictures small;
    JudgeTiffHeader(stream);
    FreeImagePtr image;
    ReadTiffFile(stream, image);
    std::fclose(stream);
    return 0;
}

}  // namespace fuzz
