// The sizes read from the headers of the formats whose decoders cannot report them without the pixels. The first
// byte chooses the format, the rest is the file's head.
#include <iterator>
#include <vector>

#include "fuzz/FuzzTargets.h"
#include "imaging/ImageHeaderSize.h"

namespace fuzz {

int ImageHeaderSize(const std::uint8_t* data, std::size_t size)
{
    static const FREE_IMAGE_FORMAT kTypes[] = {FIF_GIF, FIF_SGI, FIF_DDS, FIF_PICT, FIF_WBMP, FIF_IFF,
                                               FIF_MNG, FIF_XBM, FIF_J2K, FIF_JP2,  FIF_KOALA};
    if (size < 1)
        return 0;
    const FREE_IMAGE_FORMAT type = kTypes[data[0] % std::size(kTypes)];
    // A copy of exactly the head: the sanitizers see any read past it.
    const std::vector<unsigned char> head(data + 1, data + size);
    DeclaredImageSize declared;
    DeclaredSizeFromHeader(type, head.data(), head.size(), declared);
    return 0;
}

}  // namespace fuzz
