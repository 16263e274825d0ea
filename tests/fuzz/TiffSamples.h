// Small TIFF files of any sample layout, written by libtiff with values known in advance: the tests' fixtures and
// the seeds of the TIFF reader's corpus.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <tiffio.h>

struct TiffSampleLayout
{
    std::uint16_t photometric = PHOTOMETRIC_RGB;
    std::uint16_t samplesPerPixel = 3;
    std::uint16_t bitsPerSample = 16;
    std::uint16_t sampleFormat = SAMPLEFORMAT_IEEEFP;
    bool planar = false;
    std::uint32_t tileSide = 0;  // 0: strips of rowsPerStrip rows
    std::uint32_t rowsPerStrip = 5;
    std::uint16_t compression = COMPRESSION_NONE;
    bool bigEndian = false;
    // The kinds of the extra samples; empty: an alpha when the colour model has one sample more than it needs.
    std::vector<std::uint16_t> extraSamples;
    // Odd sizes, so that a last strip or tile only partly filled, and a row padded in the bitmap, show.
    std::uint32_t width = 37;
    std::uint32_t height = 21;
};

// The value written for channel `channel` of pixel (x, y), (0, 0) the top left: for float samples beyond 1 and
// below 0, and a sun of 1000 at the top left of the first channel (of all three in LogLuv); for integers numbers
// spread over their width's whole range (signed ones either side of 0); for a palette the index, whose colour
// TiffPaletteEntry gives.
double TiffSampleValue(const TiffSampleLayout& layout, std::uint32_t x, std::uint32_t y, unsigned channel);

// Channel 0 red, 1 green, 2 blue of a palette entry, 16 bits each.
std::uint16_t TiffPaletteEntry(std::uint32_t index, unsigned channel);

// Writes the file; false when libtiff refuses the layout.
bool WriteTiffSample(const std::string& path, const TiffSampleLayout& layout);
