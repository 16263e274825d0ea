#include "fuzz/TiffSamples.h"

#include <Imath/half.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct TiffCloser
{
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

bool IsLog(const TiffSampleLayout& layout)
{
    return layout.photometric == PHOTOMETRIC_LOGL || layout.photometric == PHOTOMETRIC_LOGLUV;
}

// A LogL file in the other byte order takes the codec's own 16-bit values, log2(Y) + 64 in 1/256ths, as writers
// give them to it: libtiff turns floats given to it there into other numbers before it encodes them.
bool TakesLogValues(const TiffSampleLayout& layout)
{
    return layout.photometric == PHOTOMETRIC_LOGL && layout.compression != COMPRESSION_NONE && layout.bigEndian;
}

// The bytes of one sample as the writer takes it.
void PutSample(const TiffSampleLayout& layout, double value, std::uint8_t* row, std::size_t index)
{
    if (TakesLogValues(layout))
    {
        const auto value16 = static_cast<std::int16_t>(std::floor(256.0 * (std::log2(value) + 64.0)));
        std::memcpy(row + 2 * index, &value16, 2);
        return;
    }
    // The log codecs take floats; without their codec a log file's samples are plain 16-bit numbers.
    if (IsLog(layout) && layout.compression != COMPRESSION_NONE)
    {
        const auto single = static_cast<float>(value);
        std::memcpy(row + 4 * index, &single, 4);
        return;
    }
    const unsigned bits = layout.bitsPerSample;
    if (layout.sampleFormat == SAMPLEFORMAT_IEEEFP)
    {
        if (bits == 16)
        {
            const std::uint16_t half = imath_float_to_half(static_cast<float>(value));
            std::memcpy(row + 2 * index, &half, 2);
        }
        else if (bits == 32)
        {
            const auto single = static_cast<float>(value);
            std::memcpy(row + 4 * index, &single, 4);
        }
        else
        {
            std::memcpy(row + 8 * index, &value, 8);
        }
        return;
    }
    // Integers in two's complement of their width: whole bytes in the machine's order, narrower ones packed
    // from the highest bit.
    const auto number = static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
    if (bits % 8 == 0)
    {
        for (unsigned b = 0; b < bits / 8; ++b)
            row[index * (bits / 8) + b] = static_cast<std::uint8_t>(number >> (8 * b));
        return;
    }
    std::uint64_t bit = static_cast<std::uint64_t>(index) * bits;
    for (unsigned i = 0; i < bits; ++i, ++bit)
        if ((number >> (bits - 1 - i)) & 1u)
            row[bit / 8] = static_cast<std::uint8_t>(row[bit / 8] | 0x80u >> (bit % 8));
}

}  // namespace

double TiffSampleValue(const TiffSampleLayout& layout, std::uint32_t x, std::uint32_t y, unsigned channel)
{
    if (layout.photometric == PHOTOMETRIC_PALETTE)
        return (x * 37 + y * 1013 + 7 * channel) % (1u << layout.bitsPerSample);
    if (layout.sampleFormat != SAMPLEFORMAT_IEEEFP && !IsLog(layout))
    {
        // Every width's numbers from the lowest to the highest, and signed ones either side of 0.
        const unsigned bits = std::min<unsigned>(layout.bitsPerSample, 32);
        const double range = std::ldexp(1.0, static_cast<int>(bits));
        const double spread = std::fmod((x * 37.0 + y * 1013.0 + channel * 5000.0) * (bits > 16 ? 65537.0 : 1.0),
                                        range);
        return layout.sampleFormat == SAMPLEFORMAT_INT ? spread - range / 2 : spread;
    }
    // A LogLuv sun is white: its colour is stored with a precision fit for colours inside the gamut only.
    if (x == 0 && y == 0 && (channel == 0 || layout.photometric == PHOTOMETRIC_LOGLUV))
        return 1000.0;
    if (IsLog(layout))
    {
        // Luminance has no negative values, and LogLuv stores colours near the grey axis best: X, Y and Z differ
        // by a tenth.
        const double base = -0.25 + 0.0625 * x + 0.03125 * y;
        return (0.125 + base * base) * (layout.photometric == PHOTOMETRIC_LOGLUV ? 0.9 + 0.1 * channel : 1.0);
    }
    return -0.25 + 0.5 * channel + 0.0625 * x + 0.03125 * y;
}

std::uint16_t TiffPaletteEntry(std::uint32_t index, unsigned channel)
{
    const std::uint32_t spread = (index * 97 + channel * 61) % 256;
    return static_cast<std::uint16_t>(spread * 257);
}

bool WriteTiffSample(const std::string& path, const TiffSampleLayout& layout)
{
    const std::unique_ptr<TIFF, TiffCloser> tiff(TIFFOpen(path.c_str(), layout.bigEndian ? "wb" : "wl"));
    if (!tiff)
        return false;
    TIFF* t = tiff.get();
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, layout.width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, layout.height);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, layout.samplesPerPixel);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, layout.bitsPerSample);
    TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, layout.sampleFormat);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, layout.photometric);
    TIFFSetField(t, TIFFTAG_COMPRESSION, layout.compression);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, layout.planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    const bool colour = layout.photometric == PHOTOMETRIC_RGB || layout.photometric == PHOTOMETRIC_LOGLUV;
    const unsigned colourSamples = layout.photometric == PHOTOMETRIC_SEPARATED ? 4 : colour ? 3 : 1;
    if (!layout.extraSamples.empty())
    {
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, static_cast<std::uint16_t>(layout.extraSamples.size()),
                     layout.extraSamples.data());
    }
    else if (layout.samplesPerPixel == colourSamples + 1)
    {
        const std::uint16_t alpha = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &alpha);
    }
    if (IsLog(layout) && layout.compression != COMPRESSION_NONE)
        TIFFSetField(t, TIFFTAG_SGILOGDATAFMT, TakesLogValues(layout) ? SGILOGDATAFMT_16BIT : SGILOGDATAFMT_FLOAT);
    // libtiff writes the float predictor wrongly into a file of the other byte order (every reader then gets other
    // numbers back), so a big-endian file goes without it.
    if (layout.compression == COMPRESSION_ADOBE_DEFLATE && layout.sampleFormat == SAMPLEFORMAT_IEEEFP &&
        !layout.bigEndian)
        TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_FLOATINGPOINT);
    if (layout.photometric == PHOTOMETRIC_PALETTE)
    {
        const std::uint32_t entries = 1u << layout.bitsPerSample;
        std::vector<std::uint16_t> map[3];
        for (unsigned c = 0; c < 3; ++c)
            for (std::uint32_t i = 0; i < entries; ++i)
                map[c].push_back(TiffPaletteEntry(i, c));
        TIFFSetField(t, TIFFTAG_COLORMAP, map[0].data(), map[1].data(), map[2].data());
    }
    if (layout.tileSide > 0)
    {
        TIFFSetField(t, TIFFTAG_TILEWIDTH, layout.tileSide);
        TIFFSetField(t, TIFFTAG_TILELENGTH, layout.tileSide);
    }
    else
    {
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, layout.rowsPerStrip);
    }

    // The whole picture, plane by plane, rows padded to a byte as the file holds them.
    const unsigned planes = layout.planar ? layout.samplesPerPixel : 1u;
    const unsigned perPixel = layout.planar ? 1u : layout.samplesPerPixel;
    const unsigned bits = TakesLogValues(layout)                                      ? 16u
                          : IsLog(layout) && layout.compression != COMPRESSION_NONE ? 32u
                                                                                    : layout.bitsPerSample;
    const auto rowBytes = static_cast<std::size_t>((layout.width * perPixel * bits + 7) / 8);
    std::vector<std::vector<std::uint8_t>> picture(planes, std::vector<std::uint8_t>(rowBytes * layout.height));
    for (unsigned p = 0; p < planes; ++p)
        for (std::uint32_t y = 0; y < layout.height; ++y)
            for (std::uint32_t x = 0; x < layout.width; ++x)
                for (unsigned s = 0; s < perPixel; ++s)
                    PutSample(layout, TiffSampleValue(layout, x, y, layout.planar ? p : s),
                              picture[p].data() + y * rowBytes, static_cast<std::size_t>(x) * perPixel + s);

    if (layout.tileSide == 0)
    {
        for (unsigned p = 0; p < planes; ++p)
            for (std::uint32_t y = 0; y < layout.height; ++y)
                if (TIFFWriteScanline(t, picture[p].data() + y * rowBytes, y, static_cast<std::uint16_t>(p)) < 0)
                    return false;
        return true;
    }
    const std::uint32_t side = layout.tileSide;
    const std::size_t tileRowBytes = (side * perPixel * bits + 7) / 8;
    std::vector<std::uint8_t> tile(tileRowBytes * side);
    for (unsigned p = 0; p < planes; ++p)
        for (std::uint32_t ty = 0; ty < layout.height; ty += side)
            for (std::uint32_t tx = 0; tx < layout.width; tx += side)
            {
                std::fill(tile.begin(), tile.end(), 0);
                const std::size_t columnBytes = (std::min(side, layout.width - tx) * perPixel * bits + 7) / 8;
                for (std::uint32_t y = ty; y < std::min(layout.height, ty + side); ++y)
                    std::memcpy(tile.data() + (y - ty) * tileRowBytes,
                                picture[p].data() + y * rowBytes + tx * perPixel * bits / 8, columnBytes);
                if (TIFFWriteTile(t, tile.data(), tx, ty, 0, static_cast<std::uint16_t>(p)) < 0)
                    return false;
            }
    return true;
}
