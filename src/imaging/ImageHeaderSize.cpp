#include "imaging/ImageHeaderSize.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

unsigned Big16(const unsigned char* p) { return static_cast<unsigned>(p[0]) << 8 | p[1]; }
unsigned Little16(const unsigned char* p) { return static_cast<unsigned>(p[1]) << 8 | p[0]; }
unsigned long long Big32(const unsigned char* p)
{
    return static_cast<unsigned long long>(p[0]) << 24 | static_cast<unsigned long long>(p[1]) << 16 |
           static_cast<unsigned long long>(p[2]) << 8 | p[3];
}
unsigned long long Little32(const unsigned char* p)
{
    return static_cast<unsigned long long>(p[3]) << 24 | static_cast<unsigned long long>(p[2]) << 16 |
           static_cast<unsigned long long>(p[1]) << 8 | p[0];
}

bool Found(DeclaredImageSize& declared, long long width, long long height, unsigned bits)
{
    declared.width = width;
    declared.height = height;
    declared.bitsPerPixel = bits;
    return true;
}

// The logical screen, and the first frame, which the decoder may allocate at its own size.
bool GifSize(const unsigned char* b, std::size_t n, DeclaredImageSize& declared)
{
    if (n < 13)
        return false;
    long long width = Little16(b + 6);
    long long height = Little16(b + 8);
    std::size_t at = 13;
    if (b[10] & 0x80)
        at += 3u * (2u << (b[10] & 7));
    while (at < n)
    {
        if (b[at] == 0x2c)  // image descriptor: left, top, width, height
        {
            if (at + 9 > n)
                return false;
            width = std::max<long long>(width, Little16(b + at + 5));
            height = std::max<long long>(height, Little16(b + at + 7));
            return Found(declared, width, height, 32);
        }
        if (b[at] != 0x21 || at + 2 > n)  // anything but an extension before the first frame
            return false;
        at += 2;
        while (at < n && b[at] != 0)  // data sub-blocks up to the empty one
            at += 1u + b[at];
        ++at;
    }
    return false;
}

// Multi-byte integers of seven bits each, most significant first.
bool WbmpNumber(const unsigned char* b, std::size_t n, std::size_t& at, long long& value)
{
    value = 0;
    for (int i = 0; i < 5 && at < n; ++i)
    {
        const unsigned char byte = b[at++];
        value = value << 7 | (byte & 0x7f);
        if (!(byte & 0x80))
            return true;
    }
    return false;
}

bool WbmpSize(const unsigned char* b, std::size_t n, DeclaredImageSize& declared)
{
    std::size_t at = 0;
    long long type = 0;
    long long width = 0;
    long long height = 0;
    if (!WbmpNumber(b, n, at, type))
        return false;
    ++at;  // the fixed header byte
    if (!WbmpNumber(b, n, at, width) || !WbmpNumber(b, n, at, height))
        return false;
    return Found(declared, width, height, 1);
}

// The chunk `name` among the chunks of `b` from `at`, each a big-endian length, a four-letter name and the data
// (IFF chunks are padded to an even length; PNG-style ones carry a checksum after the data).
const unsigned char* FindChunk(const unsigned char* b, std::size_t n, std::size_t at, const char* name,
                               std::size_t trailer, bool padded)
{
    while (at + 8 <= n)
    {
        const unsigned long long length = Big32(b + at);
        if (std::memcmp(b + at + 4, name, 4) == 0)
            return at + 8 + 8 <= n ? b + at + 8 : nullptr;
        const unsigned long long next = at + 8 + length + trailer + (padded ? (length & 1) : 0);
        if (next <= at || next > n)
            return nullptr;
        at = static_cast<std::size_t>(next);
    }
    return nullptr;
}

// Boxes of JPEG 2000 files: a big-endian length (1: a 64-bit length follows; 0: to the end), a type, the data.
// The image header lies inside the header box.
struct Box
{
    const unsigned char* data = nullptr;
    std::size_t size = 0;  // of the data, within the bytes searched
};

// The first box of `type` among the boxes of b[at, n).
Box FindBox(const unsigned char* b, std::size_t n, std::size_t at, const char* type)
{
    while (at + 8 <= n)
    {
        unsigned long long length = Big32(b + at);
        std::size_t header = 8;
        if (length == 1)
        {
            if (at + 16 > n)
                return Box{};
            length = Big32(b + at + 8) << 32 | Big32(b + at + 12);
            header = 16;
        }
        else if (length == 0)
        {
            length = n - at;
        }
        if (length < header)
            return Box{};
        const std::size_t inside = static_cast<std::size_t>(std::min<unsigned long long>(length, n - at));
        if (std::memcmp(b + at + 4, type, 4) == 0)
            return Box{b + at + header, inside > header ? inside - header : 0};
        at += inside;
    }
    return Box{};
}

// The image header: height, width, components (16 bits), bits per component less one (and the sign bit), ...
bool Jp2Size(const unsigned char* b, std::size_t n, DeclaredImageSize& declared)
{
    const Box headerBox = FindBox(b, n, 0, "jp2h");
    if (!headerBox.data)
        return false;
    const std::size_t headerStart = static_cast<std::size_t>(headerBox.data - b);
    const Box imageHeader = FindBox(b, headerStart + headerBox.size, headerStart, "ihdr");
    if (!imageHeader.data || imageHeader.size < 11)
        return false;
    const unsigned char* fields = imageHeader.data;
    const unsigned components = Big16(fields + 8);
    const unsigned bits = (fields[10] & 0x7f) + 1u > 8 ? 16u : 8u;
    return Found(declared, static_cast<long long>(Big32(fields + 4)), static_cast<long long>(Big32(fields)),
                 bits * std::max(1u, std::min(components, 4u)));
}

// A raw codestream: the SIZ segment right after the start marker holds the grid and its offset.
bool J2kSize(const unsigned char* b, std::size_t n, DeclaredImageSize& declared)
{
    if (n < 40 || b[0] != 0xff || b[1] != 0x4f || b[2] != 0xff || b[3] != 0x51)
        return false;
    const long long width = static_cast<long long>(Big32(b + 8)) - static_cast<long long>(Big32(b + 16));
    const long long height = static_cast<long long>(Big32(b + 12)) - static_cast<long long>(Big32(b + 20));
    return Found(declared, width, height, 64);
}

// "#define name_width 16" and "#define name_height 16" lines.
bool XbmSize(const unsigned char* b, std::size_t n, DeclaredImageSize& declared)
{
    const std::string text(reinterpret_cast<const char*>(b), std::min<std::size_t>(n, 4096));
    auto number = [&](const char* key) -> long long {
        const std::size_t at = text.find(key);
        if (at == std::string::npos)
            return -1;
        const char* start = text.c_str() + at + std::strlen(key);
        char* end = nullptr;
        const long long value = std::strtoll(start, &end, 10);
        return end == start ? -1 : value;
    };
    const long long width = number("_width");
    const long long height = number("_height");
    if (width < 0 || height < 0)
        return false;
    return Found(declared, width, height, 1);
}

// The frame rectangle (top, left, bottom, right) follows the picture size, after a 512-byte preamble that not
// every file has; the larger reading of the two is taken.
bool PictSize(const unsigned char* b, std::size_t n, DeclaredImageSize& declared)
{
    long long width = -1;
    long long height = -1;
    for (std::size_t at : {std::size_t{514}, std::size_t{2}})
    {
        if (at + 8 > n)
            continue;
        const auto coordinate = [&](std::size_t offset) {
            return static_cast<long long>(static_cast<short>(Big16(b + at + offset)));
        };
        width = std::max(width, coordinate(6) - coordinate(2));
        height = std::max(height, coordinate(4) - coordinate(0));
    }
    if (width < 0 || height < 0)
        return false;
    return Found(declared, width, height, 32);
}

}  // namespace

bool ReadsDeclaredSize(FREE_IMAGE_FORMAT type)
{
    switch (type)
    {
    case FIF_GIF:
    case FIF_SGI:
    case FIF_DDS:
    case FIF_PICT:
    case FIF_WBMP:
    case FIF_IFF:
    case FIF_MNG:
    case FIF_XBM:
    case FIF_J2K:
    case FIF_JP2:
    case FIF_KOALA:
        return true;
    default:
        return false;
    }
}

bool DeclaredSizeFromHeader(FREE_IMAGE_FORMAT type, const unsigned char* b, std::size_t n,
                            DeclaredImageSize& declared)
{
    switch (type)
    {
    case FIF_GIF:
        return GifSize(b, n, declared);
    case FIF_SGI:  // magic, storage, bytes per channel, dimension, x, y, channels
        return n >= 12 && Found(declared, Big16(b + 6), Big16(b + 8), 8u * std::max(1u, unsigned{b[3]}) *
                                                                          std::max(1u, std::min(Big16(b + 10), 4u)));
    case FIF_DDS:  // "DDS ", size, flags, height, width
        return n >= 20 && Found(declared, static_cast<long long>(Little32(b + 16)),
                                static_cast<long long>(Little32(b + 12)), 32);
    case FIF_PICT:
        return PictSize(b, n, declared);
    case FIF_WBMP:
        return WbmpSize(b, n, declared);
    case FIF_IFF:
    {
        // "FORM", length, the form type, then chunks; the bitmap header starts with width and height.
        const unsigned char* header = n >= 12 ? FindChunk(b, n, 12, "BMHD", 0, true) : nullptr;
        return header && Found(declared, Big16(header), Big16(header + 2), 32);
    }
    case FIF_MNG:
    {
        // An eight-byte signature, then chunks; the first one gives the frame width and height.
        const unsigned char* header = n >= 8 ? FindChunk(b, n, 8, "MHDR", 4, false) : nullptr;
        return header && Found(declared, static_cast<long long>(Big32(header)),
                               static_cast<long long>(Big32(header + 4)), 32);
    }
    case FIF_XBM:
        return XbmSize(b, n, declared);
    case FIF_J2K:
        return J2kSize(b, n, declared);
    case FIF_JP2:
        return Jp2Size(b, n, declared);
    case FIF_KOALA:  // always the same screen
        return Found(declared, 320, 200, 8);
    default:
        return false;
    }
}

std::string KindTheLibraryDoesNotRead(FREE_IMAGE_FORMAT type, const unsigned char* b, std::size_t n)
{
    if (type != FIF_BMP || n < 18 || b[0] != 'B' || b[1] != 'M')
        return std::string();
    // The size of the info header after the 14-byte file header tells its version. The library reads the first
    // Windows one (40 bytes) and the two of OS/2 (12 and 64), and refuses the later Windows ones.
    switch (Little32(b + 14))
    {
    case 52:
        return "a BMP file with a version 2 header";
    case 56:
        return "a BMP file with a version 3 header";
    case 108:
        return "a BMP file with a version 4 header";
    case 124:
        return "a BMP file with a version 5 header";
    default:
        return std::string();
    }
}
