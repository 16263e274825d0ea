// A small JPEG photograph whose EXIF GPS position is given as raw rationals (numerator, denominator), written the
// way cameras store it: an APP1 segment right after the start of the picture.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "imaging/ImageFile.h"
#include "support/TestSupport.h"

using GpsRationals = std::vector<std::pair<std::uint32_t, std::uint32_t>>;  // degrees, minutes, seconds

// The hemisphere references as written (one letter or none), and whether the rationals are stored signed
// (SRATIONAL, each numerator read as a two's-complement 32-bit number).
struct GpsReferences
{
    std::string latitude = "N";
    std::string longitude = "E";
    bool signedValues = false;
};

inline void WriteGpsPhoto(const wxString& path, const GpsRationals& latitude, const GpsRationals& longitude,
                          const GpsReferences& references = {})
{
    std::string tiff;
    auto u16 = [&tiff](std::uint32_t v) {
        tiff += static_cast<char>(v & 0xFF);
        tiff += static_cast<char>((v >> 8) & 0xFF);
    };
    auto u32 = [&](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    const std::uint32_t gpsIfd = 8 + 2 + 12 + 4;
    const std::uint32_t data = gpsIfd + 2 + 4 * 12 + 4;
    tiff += "II*";
    tiff += '\0';
    u32(8);
    // IFD0: the GPS IFD's place alone.
    u16(1);
    u16(0x8825), u16(4), u32(1), u32(gpsIfd);
    u32(0);
    // GPS IFD: references and the two positions.
    u16(4);
    const int rational = references.signedValues ? 10 : 5;
    const auto reference = [&](int tag, const std::string& letter) {
        u16(tag), u16(2), u32(static_cast<std::uint32_t>(letter.size() + 1));
        tiff += (letter + std::string(4, '\0')).substr(0, 4);
    };
    reference(1, references.latitude);
    u16(2), u16(rational), u32(static_cast<std::uint32_t>(latitude.size())), u32(data);
    reference(3, references.longitude);
    u16(4), u16(rational), u32(static_cast<std::uint32_t>(longitude.size())),
        u32(data + 8 * static_cast<std::uint32_t>(latitude.size()));
    u32(0);
    for (const GpsRationals* values : {&latitude, &longitude})
        for (const auto& [numerator, denominator] : *values)
            u32(numerator), u32(denominator);

    const std::string body = std::string("Exif\0\0", 6) + tiff;
    const std::size_t length = body.size() + 2;
    const std::string segment = std::string("\xFF\xE1", 2) + static_cast<char>(length >> 8) +
                                static_cast<char>(length & 0xFF) + body;
    FreeImagePtr picture(FreeImage_Allocate(16, 16, 24));
    ASSERT_TRUE(SaveImage(picture.get(), path, FIF_JPEG));
    const std::string jpeg = ReadFileBytes(path);
    WriteFileBytes(path, jpeg.substr(0, 2) + segment + jpeg.substr(2));
}
