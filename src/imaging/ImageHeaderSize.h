// The size an image file declares, read from its first bytes for the formats whose decoders in the image library
// cannot report it without allocating the pixels. The loader refuses an oversized image before it is decoded.
#pragma once

#include <cstddef>

#include "platform/FreeImageHandle.h"

struct DeclaredImageSize
{
    long long width = 0;
    long long height = 0;
    unsigned bitsPerPixel = 0;  // of the bitmap the library's decoder makes, at most
};

// True when `type` is one of the formats read here (GIF, SGI, DDS, PICT, WBMP, IFF, MNG, XBM, J2K, JP2, KOALA).
bool ReadsDeclaredSize(FREE_IMAGE_FORMAT type);

// The largest size the first `size` bytes of a file of that type declare (the whole header, and for GIF the
// first frame too). False when the header is cut short or names no size.
bool DeclaredSizeFromHeader(FREE_IMAGE_FORMAT type, const unsigned char* bytes, std::size_t size,
                            DeclaredImageSize& declared);
