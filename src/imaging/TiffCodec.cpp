#include "imaging/TiffCodec.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <Imath/half.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "imaging/ImageFile.h"
#include "platform/FreshPages.h"

namespace {

// libtiff reads through the caller's stream and never closes it; the loader does.
tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size)
{
    return static_cast<tmsize_t>(std::fread(buffer, 1, static_cast<std::size_t>(size), static_cast<FILE*>(handle)));
}

tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return 0; }

toff_t SeekProc(thandle_t handle, toff_t offset, int whence)
{
    FILE* stream = static_cast<FILE*>(handle);
    if (fseeko(stream, static_cast<off_t>(offset), whence) != 0)
        return static_cast<toff_t>(-1);
    return static_cast<toff_t>(ftello(stream));
}

int CloseProc(thandle_t) { return 0; }

toff_t SizeProc(thandle_t handle)
{
    struct stat status{};
    if (fstat(fileno(static_cast<FILE*>(handle)), &status) != 0)
        return 0;
    return static_cast<toff_t>(status.st_size);
}

int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

struct TiffCloser
{
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

TiffPtr OpenTiff(FILE* stream)
{
    std::fseek(stream, 0, SEEK_SET);
    // "m": no memory mapping, so a file cut short while it is read is a read error, not a fault.
    return TiffPtr(TIFFClientOpen("picture", "rm", stream, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                                  MapProc, UnmapProc));
}

// How the samples of a layout read here become the bitmap's pixels.
enum class Samples
{
    Half,      // 16-bit floats
    Float,     // 32-bit floats (LogL decoded by libtiff included)
    Unsigned,  // 16-bit integers
    Palette,   // indexes of 2 or 16 bits into the colour map
};

struct TiffLayout
{
    Samples samples = Samples::Float;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t samplesPerPixel = 1;
    std::uint16_t bitsPerSample = 0;
    bool planar = false;
    bool tiled = false;
    std::uint32_t blockWidth = 0;   // a tile's width, or the picture's for strips
    std::uint32_t blockHeight = 0;  // a tile's height, or the rows of a strip
    FREE_IMAGE_TYPE type = FIT_UNKNOWN;
    int bitmapBits = 0;
    int channels = 0;  // the bitmap's: 1 grey, 3 RGB, 4 RGBA (24-bit palette colour counts as 3)
};

// What a layout is called in a refusal.
wxString ColourModelName(std::uint16_t photometric)
{
    switch (photometric)
    {
    case PHOTOMETRIC_MINISWHITE: return "white-is-zero grey";
    case PHOTOMETRIC_MINISBLACK: return "grey";
    case PHOTOMETRIC_RGB: return "RGB";
    case PHOTOMETRIC_PALETTE: return "palette";
    case PHOTOMETRIC_SEPARATED: return "CMYK";
    case PHOTOMETRIC_YCBCR: return "YCbCr";
    case PHOTOMETRIC_CIELAB: return "CIE L*a*b*";
    default: return wxString::Format("colour model %u", static_cast<unsigned>(photometric));
    }
}

// The layout of the file's first picture when it is one read here (Done), a refusal, or ToLibrary.
FileReading Examine(TIFF* tiff, TiffLayout& layout)
{
    std::uint16_t photometric = 0;
    std::uint16_t compression = COMPRESSION_NONE;
    std::uint16_t format = SAMPLEFORMAT_UINT;
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &layout.width) ||
        !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &layout.height) ||
        !TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric))
        return FileReading::ToLibrary();
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &layout.samplesPerPixel);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &layout.bitsPerSample);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    const std::uint16_t spp = layout.samplesPerPixel;
    const std::uint16_t bits = layout.bitsPerSample;

    if (photometric == PHOTOMETRIC_LOGL)
    {
        // Each sample is the logarithm of a luminance; libtiff's own codec turns it into the float it stands for.
        if ((compression != COMPRESSION_SGILOG && compression != COMPRESSION_SGILOG24) || spp != 1)
            return FileReading::Refuse("it is a TIFF file of LogL luminance not stored by its own (SGILOG) "
                                       "compression, which no reader can decode");
        if (!TIFFSetField(tiff, TIFFTAG_SGILOGDATAFMT, SGILOGDATAFMT_FLOAT))
            return FileReading::Refuse(DamagedReason());
        layout.samples = Samples::Float;
        layout.bitsPerSample = 32;
    }
    else if (format == SAMPLEFORMAT_IEEEFP && bits == 16)
    {
        const bool grey = photometric == PHOTOMETRIC_MINISBLACK && (spp == 1 || spp == 2);
        const bool colour = photometric == PHOTOMETRIC_RGB && (spp == 3 || spp == 4);
        if (!grey && !colour)
            return FileReading::Refuse(wxString::Format(
                "it is a TIFF file of %u half-float samples per pixel as %s, a kind of TIFF this program reads only "
                "as grey (with or without alpha) or RGB (with or without alpha)",
                static_cast<unsigned>(spp), ColourModelName(photometric)));
        layout.samples = Samples::Half;
    }
    else if (format == SAMPLEFORMAT_IEEEFP && bits == 32 && photometric == PHOTOMETRIC_MINISBLACK && spp == 2)
    {
        layout.samples = Samples::Float;
    }
    else if (format == SAMPLEFORMAT_UINT && bits == 16 && photometric == PHOTOMETRIC_MINISBLACK && spp == 2)
    {
        layout.samples = Samples::Unsigned;
    }
    else if (photometric == PHOTOMETRIC_PALETTE && (bits == 2 || bits == 16) && spp == 1)
    {
        std::uint16_t* red = nullptr;
        std::uint16_t* green = nullptr;
        std::uint16_t* blue = nullptr;
        if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue)
            return FileReading::Refuse(DamagedReason());
        layout.samples = Samples::Palette;
    }
    else
    {
        return FileReading::ToLibrary();
    }

    layout.planar = planar == PLANARCONFIG_SEPARATE && spp > 1;
    layout.tiled = TIFFIsTiled(tiff) != 0;
    if (layout.samples == Samples::Palette)
    {
        layout.type = FIT_BITMAP;
        layout.bitmapBits = 24;
        layout.channels = 3;
    }
    else if (layout.samples == Samples::Unsigned)
    {
        layout.type = FIT_UINT16;
        layout.bitmapBits = 16;
        layout.channels = 1;
    }
    else if (spp <= 2)
    {
        layout.type = FIT_FLOAT;
        layout.bitmapBits = 32;
        layout.channels = 1;
    }
    else
    {
        layout.type = spp == 3 ? FIT_RGBF : FIT_RGBAF;
        layout.bitmapBits = 32 * spp;
        layout.channels = spp;
    }

    const wxString size = SizeReason(layout.width, layout.height, static_cast<unsigned>(layout.bitmapBits));
    if (!size.empty())
        return FileReading::Refuse(size);
    if (layout.tiled)
    {
        if (!TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &layout.blockWidth) ||
            !TIFFGetField(tiff, TIFFTAG_TILELENGTH, &layout.blockHeight))
            return FileReading::Refuse(DamagedReason());
    }
    else
    {
        std::uint32_t rowsPerStrip = 0;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
        layout.blockWidth = layout.width;
        layout.blockHeight = std::min(rowsPerStrip, layout.height);
    }
    if (layout.blockWidth == 0 || layout.blockHeight == 0)
        return FileReading::Refuse(DamagedReason());
    // A tile is decoded whole, so it is held to the limits of a picture of its own.
    const unsigned blockBits = static_cast<unsigned>(layout.bitsPerSample) * (layout.planar ? 1u : spp);
    if (!SizeReason(layout.blockWidth, layout.blockHeight, blockBits).empty())
        return FileReading::Refuse(wxString::Format("its tiles are %u x %u pixels each, more than this program "
                                                    "decodes at once",
                                                    static_cast<unsigned>(layout.blockWidth),
                                                    static_cast<unsigned>(layout.blockHeight)));
    return FileReading::Done();
}

std::uint32_t BlocksAcross(const TiffLayout& layout) { return (layout.width - 1) / layout.blockWidth + 1; }
std::uint32_t BlocksDown(const TiffLayout& layout) { return (layout.height - 1) / layout.blockHeight + 1; }
std::uint32_t PlaneCount(const TiffLayout& layout) { return layout.planar ? layout.samplesPerPixel : 1u; }

// The strip or tile of libtiff's numbering that holds block (across, down) of a plane.
std::uint32_t BlockIndex(TIFF* tiff, const TiffLayout& layout, std::uint32_t across, std::uint32_t down,
                         std::uint32_t plane)
{
    const std::uint32_t x = across * layout.blockWidth;
    const std::uint32_t y = down * layout.blockHeight;
    const auto sample = static_cast<std::uint16_t>(plane);
    return layout.tiled ? TIFFComputeTile(tiff, x, y, 0, sample) : TIFFComputeStrip(tiff, y, sample);
}

// Every block the picture needs is one the directory lists, and lies inside the file.
FileReading CheckBlocks(TIFF* tiff, const TiffLayout& layout, FILE* stream)
{
    const std::uint32_t count = layout.tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    const std::uint64_t fileSize = SizeProc(stream);
    for (std::uint32_t plane = 0; plane < PlaneCount(layout); ++plane)
        for (std::uint32_t down = 0; down < BlocksDown(layout); ++down)
            for (std::uint32_t across = 0; across < BlocksAcross(layout); ++across)
            {
                const std::uint32_t block = BlockIndex(tiff, layout, across, down, plane);
                if (block >= count)
                    return FileReading::Refuse(DamagedReason());
                const std::uint64_t offset = TIFFGetStrileOffset(tiff, block);
                const std::uint64_t bytes = TIFFGetStrileByteCount(tiff, block);
                if (bytes == 0 || offset == 0)
                    return FileReading::Refuse(DamagedReason());
                if (offset > fileSize || bytes > fileSize - offset)
                    return FileReading::Refuse(IncompleteReason());
            }
    return FileReading::Done();
}

// A decoded block's bytes placed in the bitmap: its rows from the top, each row starting on a byte.
class BlockPlacer
{
public:
    BlockPlacer(TIFF* tiff, const TiffLayout& layout, FIBITMAP* image) : m_layout(layout), m_image(image)
    {
        if (layout.samples == Samples::Palette)
        {
            std::uint16_t* red = nullptr;
            std::uint16_t* green = nullptr;
            std::uint16_t* blue = nullptr;
            TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue);  // Examine found it
            // libtiff holds 2^bits entries of each; 16 bits of colour to the bitmap's 8.
            const std::size_t entries = std::size_t{1} << layout.bitsPerSample;
            m_colours.resize(entries * 3);
            for (std::size_t i = 0; i < entries; ++i)
            {
                m_colours[3 * i + FI_RGBA_RED] = static_cast<BYTE>(red[i] >> 8);
                m_colours[3 * i + FI_RGBA_GREEN] = static_cast<BYTE>(green[i] >> 8);
                m_colours[3 * i + FI_RGBA_BLUE] = static_cast<BYTE>(blue[i] >> 8);
            }
        }
    }

    std::size_t RowBytes() const
    {
        const std::uint64_t samples =
            static_cast<std::uint64_t>(m_layout.blockWidth) * (m_layout.planar ? 1u : m_layout.samplesPerPixel);
        return static_cast<std::size_t>((samples * m_layout.bitsPerSample + 7) / 8);
    }

    // Places block (across, down) of `plane` from `bytes`, rows [0, rows) of it.
    void Place(const std::uint8_t* bytes, std::uint32_t across, std::uint32_t down, std::uint32_t plane,
               std::uint32_t rows) const
    {
        const std::uint32_t x0 = across * m_layout.blockWidth;
        const std::uint32_t y0 = down * m_layout.blockHeight;
        const std::uint32_t columns = std::min(m_layout.blockWidth, m_layout.width - x0);
        const unsigned perPixel = m_layout.planar ? 1u : m_layout.samplesPerPixel;
        for (std::uint32_t r = 0; r < rows && y0 + r < m_layout.height; ++r)
        {
            const std::uint8_t* in = bytes + r * RowBytes();
            BYTE* out = FreeImage_GetScanLine(m_image, static_cast<int>(m_layout.height - 1 - (y0 + r)));
            for (std::uint32_t c = 0; c < columns; ++c)
                for (unsigned s = 0; s < perPixel; ++s)
                {
                    const unsigned channel = m_layout.planar ? plane : s;
                    if (channel < static_cast<unsigned>(m_layout.channels))
                        Put(in, static_cast<std::size_t>(c) * perPixel + s, out, x0 + c, channel);
                }
        }
    }

private:
    void Put(const std::uint8_t* row, std::size_t index, BYTE* out, std::uint32_t x, unsigned channel) const
    {
        switch (m_layout.samples)
        {
        case Samples::Half: {
            std::uint16_t half = 0;
            std::memcpy(&half, row + 2 * index, 2);
            reinterpret_cast<float*>(out)[static_cast<std::size_t>(x) * m_layout.channels + channel] =
                imath_half_to_float(half);
            break;
        }
        case Samples::Float:
            std::memcpy(out + (static_cast<std::size_t>(x) * m_layout.channels + channel) * 4, row + 4 * index, 4);
            break;
        case Samples::Unsigned:
            std::memcpy(out + static_cast<std::size_t>(x) * 2, row + 2 * index, 2);
            break;
        case Samples::Palette: {
            std::size_t entry = 0;
            if (m_layout.bitsPerSample == 16)
            {
                std::uint16_t value = 0;
                std::memcpy(&value, row + 2 * index, 2);
                entry = value;
            }
            else  // two bits, the first pixel in the highest
            {
                entry = (row[index / 4] >> (6 - 2 * (index % 4))) & 3u;
            }
            std::memcpy(out + static_cast<std::size_t>(x) * 3, &m_colours[3 * entry], 3);
            break;
        }
        }
    }

    const TiffLayout& m_layout;
    FIBITMAP* m_image;
    std::vector<BYTE> m_colours;  // three bytes an entry in the bitmap's order
};

FileReading Decode(TIFF* tiff, const TiffLayout& layout, FreeImagePtr& image, ProgressSink* progress)
{
    FreeImagePtr result = AllocateImageOnFreshPages(layout.type, static_cast<int>(layout.width),
                                                    static_cast<int>(layout.height), layout.bitmapBits);
    if (!result)
        return FileReading::Refuse(OutOfMemoryReason());
    const BlockPlacer place(tiff, layout, result.get());
    const std::size_t blockBytes = place.RowBytes() * layout.blockHeight;
    std::vector<std::uint8_t> block(blockBytes);

    const std::uint32_t total = PlaneCount(layout) * BlocksDown(layout) * BlocksAcross(layout);
    std::uint32_t done = 0;
    if (progress)
        progress->Begin();
    FileReading reading = FileReading::Done();
    for (std::uint32_t plane = 0; plane < PlaneCount(layout) && reading.plan == FileReading::Plan::Decoded; ++plane)
        for (std::uint32_t down = 0; down < BlocksDown(layout) && reading.plan == FileReading::Plan::Decoded; ++down)
        {
            // A strip at the foot of the picture holds only the rows left.
            const std::uint32_t rows =
                layout.tiled ? layout.blockHeight
                             : std::min(layout.blockHeight, layout.height - down * layout.blockHeight);
            const auto expected = static_cast<tmsize_t>(place.RowBytes() * rows);
            for (std::uint32_t across = 0; across < BlocksAcross(layout); ++across, ++done)
            {
                if (progress)
                    progress->Progress(100.0 * done / total);
                const std::uint32_t index = BlockIndex(tiff, layout, across, down, plane);
                const tmsize_t got =
                    layout.tiled ? TIFFReadEncodedTile(tiff, index, block.data(), static_cast<tmsize_t>(blockBytes))
                                 : TIFFReadEncodedStrip(tiff, index, block.data(), expected);
                if (got != expected)
                {
                    reading = FileReading::Refuse(DamagedReason());
                    break;
                }
                place.Place(block.data(), across, down, plane, rows);
            }
        }
    if (progress)
        progress->End();
    if (reading.plan == FileReading::Plan::Decoded)
        image = std::move(result);
    return reading;
}

// The layout of an open file's first picture, and its blocks checked against the file.
FileReading ExamineFile(TIFF* tiff, FILE* stream, TiffLayout& layout)
{
    const FileReading examined = Examine(tiff, layout);
    if (examined.plan != FileReading::Plan::Decoded)
        return examined;
    return CheckBlocks(tiff, layout, stream);
}

}  // namespace

FileReading ReadTiffFile(std::FILE* stream, FreeImagePtr& image, ProgressSink* progress)
{
    image.reset();
    const TiffPtr tiff = OpenTiff(stream);
    if (!tiff)
        return FileReading::ToLibrary();
    TiffLayout layout;
    const FileReading examined = ExamineFile(tiff.get(), stream, layout);
    if (examined.plan != FileReading::Plan::Decoded)
        return examined;
    return Decode(tiff.get(), layout, image, progress);
}

FileReading JudgeTiffHeader(std::FILE* stream)
{
    const TiffPtr tiff = OpenTiff(stream);
    if (!tiff)
        return FileReading::ToLibrary();
    TiffLayout layout;
    return ExamineFile(tiff.get(), stream, layout);
}

bool ReadTiffOrientation(std::FILE* stream, std::uint16_t& orientation, std::uint16_t& photometric)
{
    const TiffPtr tiff = OpenTiff(stream);
    if (!tiff)
        return false;
    orientation = ORIENTATION_TOPLEFT;
    photometric = PHOTOMETRIC_RGB;
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_ORIENTATION, &orientation);
    TIFFGetField(tiff.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    return true;
}
