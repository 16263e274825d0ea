// The whole read of an OpenEXR file, as the loader opens one: header, chunk table and chunk checks, then the core
// library's decoders or the C++ library's.
#include <cstdio>

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTargets.h"
#include "imaging/ExrCodec.h"

namespace fuzz {

int ExrWhole(const std::uint8_t* data, std::size_t size)
{
    const std::string path = InputFile(data, size, "whole.exr");
    std::FILE* stream = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (!stream)
        return 0;
    SmallPictures small;
    FreeImagePtr image;
    ReadExrFile(stream, image);
    std::fclose(stream);
    return 0;
}

}  // namespace fuzz
