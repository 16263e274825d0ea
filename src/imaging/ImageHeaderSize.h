// The size an image file declares, read from its first bytes for the formats whose decoders in the image library
// cannot report it without allocating the pixels. The loader refuses an oversized image before it is decoded.
#pragma once

#include <cstddef>
#include <string>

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

// A kind of a format that the image library refuses whatever the file holds, named for the user from the file's
// first `size` bytes ("a BMP file with a version 5 header"); empty for any other file. Said where the library reads
// no header of the file, so that the user hears why rather than that the file is damaged.
std::string KindTheLibraryDoesNotRead(FREE_IMAGE_FORMAT type, const unsigned char* bytes, std::size_t size);
