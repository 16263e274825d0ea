#include "imaging/TiffCodec.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <Imath/half.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

#include <wx/string.h>

#include "imaging/ImageFile.h"
#include "platform/FreshPages.h"
#include "platform/ParallelRows.h"
#include "platform/Saturate.h"

namespace {

// ---------------------------------------------------------------------------------------------------------------
// Opening: each thread's libtiff reads the file through a position of its own, so strips decode side by side.

struct TiffSource
{
    int descriptor = -1;
    std::uint64_t size = 0;
    std::uint64_t position = 0;
};

tmsize_t ReadProc(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* source = static_cast<TiffSource*>(handle);
    std::size_t done = 0;
    const auto wanted = static_cast<std::size_t>(size);
    while (done < wanted)
    {
        const ssize_t got = pread(source->descriptor, static_cast<char*>(buffer) + done, wanted - done,
                                  static_cast<off_t>(source->position + done));
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    source->position += done;
    return static_cast<tmsize_t>(done);
}

tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return 0; }

toff_t SeekProc(thandle_t handle, toff_t offset, int whence)
{
    auto* source = static_cast<TiffSource*>(handle);
    const std::uint64_t base = whence == SEEK_CUR ? source->position : whence == SEEK_END ? source->size : 0;
    source->position = base + offset;
    return static_cast<toff_t>(source->position);
}

int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t handle) { return static_cast<toff_t>(static_cast<TiffSource*>(handle)->size); }
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

struct TiffCloser
{
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

// An open TIFF and the source it reads through, which must outlive it.
struct OpenTiff
{
    std::unique_ptr<TiffSource> source;
    std::unique_ptr<TIFF, TiffCloser> tiff;

    TIFF* get() const { return tiff.get(); }
    explicit operator bool() const { return tiff != nullptr; }
};

OpenTiff OpenDescriptor(int descriptor, std::uint64_t size)
{
    OpenTiff open;
    open.source = std::make_unique<TiffSource>();
    open.source->descriptor = descriptor;
    open.source->size = size;
    // "m": no memory mapping, so a file cut short while it is read is a read error, not a fault.
    open.tiff.reset(TIFFClientOpen("picture", "rm", open.source.get(), ReadProc, WriteProc, SeekProc, CloseProc,
                                   SizeProc, MapProc, UnmapProc));
    return open;
}

OpenTiff OpenStream(FILE* stream)
{
    struct stat status{};
    const int descriptor = fileno(stream);
    if (descriptor < 0 || fstat(descriptor, &status) != 0)
        return OpenTiff();
    return OpenDescriptor(descriptor, static_cast<std::uint64_t>(status.st_size));
}

// ---------------------------------------------------------------------------------------------------------------
// The layout of the first picture, and what the bitmap made of it is.

// The colour model the samples are read in.
enum class Model
{
    Grey,
    WhiteIsZero,
    Rgb,
    Palette,
    Cmyk,
    CieLab,     // a and b signed
    IccLab,     // a and b offset by half their range
    LogLuv,     // X, Y and Z as floats, made by libtiff's codec
    RgbaImage,  // YCbCr not stored as JPEG: libtiff's own RGBA reader, 8 bits
};

// The bitmap's kind of channel.
enum class Depth
{
    Bytes,
    Words,
    Floats,
};

struct TiffLayout
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t samplesPerPixel = 1;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t format = SAMPLEFORMAT_UINT;
    std::uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    std::uint16_t compression = COMPRESSION_NONE;
    Model model = Model::Grey;
    unsigned colourSamples = 1;  // samples of colour before the extra ones
    int alpha = -1;              // the sample that is the alpha, or none
    bool planar = false;
    bool tiled = false;
    // A LogL file in the other byte order, whose values libtiff swapped when it wrote them (see LogValuesToFloats).
    bool swappedLogs = false;
    std::uint32_t blockWidth = 0;   // a tile's width, or the picture's for strips
    std::uint32_t blockHeight = 0;  // a tile's height, or the rows of a strip
    Depth depth = Depth::Bytes;
    int channels = 0;  // the bitmap's: 1 grey, 3 RGB, 4 RGBA
    FREE_IMAGE_TYPE type = FIT_UNKNOWN;
    int bitmapBits = 0;
};

// What a colour model is called in a refusal.
wxString ColourModelName(std::uint16_t photometric)
{
    switch (photometric)
    {
    case PHOTOMETRIC_MASK: return "a transparency mask";
    case PHOTOMETRIC_ITULAB: return "ITU L*a*b* colour";
    case PHOTOMETRIC_CFA: return "raw colour-filter-array samples";
    case PHOTOMETRIC_LOGL: return "LogL luminance";
    case PHOTOMETRIC_LOGLUV: return "LogLuv colour";
    case 34892: return "linear raw camera samples";
    case PHOTOMETRIC_SEPARATED: return "separated inks other than CMYK";
    default: return wxString::Format("colour model %u", static_cast<unsigned>(photometric));
    }
}

FileReading RefuseKind(const wxString& kind)
{
    return FileReading::Refuse(wxString::Format("it is a TIFF of %s, which this program does not read", kind));
}

// What the installed libtiff calls a compression.
wxString CodecName(std::uint16_t compression)
{
    const TIFFCodec* codec = TIFFFindCODEC(compression);
    if (codec && codec->name)
        return wxString::Format("%s compression", codec->name);
    return wxString::Format("compression %u", static_cast<unsigned>(compression));
}

// Settings every handle of the file needs before it decodes: the log codecs' floats, and JPEG's YCbCr as RGB.
bool Prepare(TIFF* tiff, const TiffLayout& layout)
{
    if (layout.photometric == PHOTOMETRIC_LOGL || layout.photometric == PHOTOMETRIC_LOGLUV)
        return TIFFSetField(tiff, TIFFTAG_SGILOGDATAFMT,
                            layout.swappedLogs ? SGILOGDATAFMT_16BIT : SGILOGDATAFMT_FLOAT) != 0;
    if (layout.photometric == PHOTOMETRIC_YCBCR && layout.compression == COMPRESSION_JPEG)
        return TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB) != 0;
    return true;
}

// The sample format and depth, refused by name when not read.
FileReading ExamineSamples(const TiffLayout& layout)
{
    const unsigned bits = layout.bitsPerSample;
    switch (layout.format)
    {
    case SAMPLEFORMAT_UINT:
        if (bits == 0 || bits > 64)
            return FileReading::Refuse(DamagedReason());
        if (bits > 32)
            return RefuseKind(wxString::Format("%u-bit integer samples", bits));
        return FileReading::Done();
    case SAMPLEFORMAT_INT:
        if (bits < 2 || bits > 64)
            return FileReading::Refuse(DamagedReason());
        if (bits > 32)
            return RefuseKind(wxString::Format("%u-bit integer samples", bits));
        return FileReading::Done();
    case SAMPLEFORMAT_IEEEFP:
        if (bits == 16 || bits == 32 || bits == 64)
            return FileReading::Done();
        return RefuseKind(wxString::Format("%u-bit floating-point samples", bits));
    case SAMPLEFORMAT_COMPLEXINT:
    case SAMPLEFORMAT_COMPLEXIEEEFP:
        return RefuseKind("complex-number samples");
    default:
        return FileReading::Refuse(DamagedReason());
    }
}

// The model of the colour samples; a refusal for the models not read.
FileReading ExamineModel(TIFF* tiff, TiffLayout& layout)
{
    const std::uint16_t spp = layout.samplesPerPixel;
    const bool integers = layout.format != SAMPLEFORMAT_IEEEFP;
    switch (layout.photometric)
    {
    case PHOTOMETRIC_MINISBLACK: layout.model = Model::Grey; layout.colourSamples = 1; break;
    case PHOTOMETRIC_MINISWHITE: layout.model = Model::WhiteIsZero; layout.colourSamples = 1; break;
    case PHOTOMETRIC_RGB: layout.model = Model::Rgb; layout.colourSamples = 3; break;
    case PHOTOMETRIC_PALETTE: {
        if (layout.format != SAMPLEFORMAT_UINT || layout.bitsPerSample > 16)
            return RefuseKind(wxString::Format("palette indexes of %u bits", layout.bitsPerSample));
        std::uint16_t* red = nullptr;
        std::uint16_t* green = nullptr;
        std::uint16_t* blue = nullptr;
        if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue)
            return FileReading::Refuse(DamagedReason());
        layout.model = Model::Palette;
        layout.colourSamples = 1;
        break;
    }
    case PHOTOMETRIC_SEPARATED: {
        std::uint16_t inks = INKSET_CMYK;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &inks);
        if (inks != INKSET_CMYK || spp < 4)
            return RefuseKind(ColourModelName(layout.photometric));
        layout.model = Model::Cmyk;
        layout.colourSamples = 4;
        break;
    }
    case PHOTOMETRIC_CIELAB:
    case PHOTOMETRIC_ICCLAB:
        if (integers && (layout.format != SAMPLEFORMAT_UINT || (layout.bitsPerSample != 8 &&
                                                                 layout.bitsPerSample != 16)))
            return RefuseKind(wxString::Format("L*a*b* colour in %u-bit integers", layout.bitsPerSample));
        layout.model = layout.photometric == PHOTOMETRIC_CIELAB ? Model::CieLab : Model::IccLab;
        layout.colourSamples = 3;
        break;
    case PHOTOMETRIC_YCBCR:
        if (layout.format != SAMPLEFORMAT_UINT || layout.bitsPerSample != 8)
            return RefuseKind(wxString::Format("YCbCr colour in %u-bit samples", layout.bitsPerSample));
        if (layout.compression == COMPRESSION_JPEG)
        {
            // libtiff's JPEG codec gives RGB, the subsampled chroma filled in.
            layout.model = Model::Rgb;
        }
        else
        {
            char message[1024] = "";
            if (!TIFFRGBAImageOK(tiff, message))
                return RefuseKind("YCbCr colour in a layout the TIFF library does not convert");
            layout.model = Model::RgbaImage;
        }
        layout.colourSamples = 3;
        break;
    case PHOTOMETRIC_LOGL:
    case PHOTOMETRIC_LOGLUV: {
        const bool luv = layout.photometric == PHOTOMETRIC_LOGLUV;
        // Each sample is a logarithm, which only the log codecs turn into the value it stands for.
        if (layout.compression != COMPRESSION_SGILOG && layout.compression != COMPRESSION_SGILOG24)
            return FileReading::Refuse(wxString::Format(
                "it is a TIFF file of %s not stored by its own (SGILOG) compression, which no reader can decode",
                luv ? "LogLuv colour" : "LogL luminance"));
        if (spp != (luv ? 3 : 1))
            return FileReading::Refuse(DamagedReason());
        // libtiff writes a LogLuv file of the byte order other than the machine's with its colour values' bytes
        // swapped before it encodes them, which keeps only their least telling bits (a LogL file's luminance it
        // keeps whole; see DecodeBlock).
        if (luv && TIFFIsByteSwapped(tiff))
            return FileReading::Refuse("it is a big-endian LogLuv TIFF, whose colours the TIFF library scrambles "
                                       "when it writes that byte order, so they cannot be read back");
        layout.model = luv ? Model::LogLuv : Model::Grey;
        layout.colourSamples = spp;
        layout.format = SAMPLEFORMAT_IEEEFP;
        layout.bitsPerSample = 32;
        break;
    }
    default:
        return RefuseKind(ColourModelName(layout.photometric));
    }
    if (spp < layout.colourSamples)
        return FileReading::Refuse(DamagedReason());
    return FileReading::Done();
}

// The sample that is the alpha: the first extra sample the file calls one. A file that names no extra samples but
// has one more than its colour needs means that one.
int AlphaSample(TIFF* tiff, const TiffLayout& layout)
{
    std::uint16_t count = 0;
    std::uint16_t* kinds = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &count, &kinds) || !kinds)
        return layout.samplesPerPixel == layout.colourSamples + 1 && layout.model != Model::Palette
                   ? static_cast<int>(layout.colourSamples)
                   : -1;
    for (unsigned i = 0; i < count && layout.colourSamples + i < layout.samplesPerPixel; ++i)
        if (kinds[i] == EXTRASAMPLE_ASSOCALPHA || kinds[i] == EXTRASAMPLE_UNASSALPHA)
            return static_cast<int>(layout.colourSamples + i);
    return -1;
}

// The bitmap made of the samples.
void ChooseBitmap(TiffLayout& layout)
{
    if (layout.model == Model::Palette || layout.model == Model::RgbaImage)
        layout.depth = Depth::Bytes;
    else if (layout.format == SAMPLEFORMAT_UINT && layout.bitsPerSample <= 8)
        layout.depth = Depth::Bytes;
    else if (layout.format == SAMPLEFORMAT_UINT && layout.bitsPerSample <= 16)
        layout.depth = Depth::Words;
    else
        layout.depth = Depth::Floats;

    const bool grey = layout.model == Model::Grey || layout.model == Model::WhiteIsZero;
    const bool alpha = layout.alpha >= 0 && layout.model != Model::Palette && layout.model != Model::RgbaImage;
    if (grey)
        // Only bytes have a bitmap of grey with alpha (as RGBA); deeper grey keeps its grey alone.
        layout.channels = alpha && layout.depth == Depth::Bytes ? 4 : 1;
    else
        layout.channels = alpha ? 4 : 3;
    if (layout.channels != 4)
        layout.alpha = -1;

    switch (layout.depth)
    {
    case Depth::Bytes:
        layout.type = FIT_BITMAP;
        layout.bitmapBits = 8 * layout.channels;
        break;
    case Depth::Words:
        layout.type = layout.channels == 1 ? FIT_UINT16 : layout.channels == 3 ? FIT_RGB16 : FIT_RGBA16;
        layout.bitmapBits = 16 * layout.channels;
        break;
    case Depth::Floats:
        layout.type = layout.channels == 1 ? FIT_FLOAT : layout.channels == 3 ? FIT_RGBF : FIT_RGBAF;
        layout.bitmapBits = 32 * layout.channels;
        break;
    }
}

// The layout of the file's first picture (Done), or the refusal that names what it is.
FileReading Examine(TIFF* tiff, TiffLayout& layout)
{
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &layout.width) ||
        !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &layout.height))
        return FileReading::Refuse(DamagedReason());
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &layout.compression);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &layout.samplesPerPixel);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &layout.bitsPerSample);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &layout.format);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    if (layout.format == SAMPLEFORMAT_VOID)
        layout.format = SAMPLEFORMAT_UINT;
    // The colour model is required; a file without one is read as its count of samples suggests.
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &layout.photometric))
        layout.photometric = layout.samplesPerPixel >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    if (layout.samplesPerPixel == 0)
        return FileReading::Refuse(DamagedReason());
    if (!TIFFIsCODECConfigured(layout.compression))
        return FileReading::Refuse(wxString::Format(
            "it is a TIFF stored with %s, which the TIFF library of this system does not decode",
            CodecName(layout.compression)));

    const bool logs = layout.photometric == PHOTOMETRIC_LOGL || layout.photometric == PHOTOMETRIC_LOGLUV;
    if (!logs)
    {
        const FileReading samples = ExamineSamples(layout);
        if (samples.plan != FileReading::Plan::Decoded)
            return samples;
    }
    const FileReading model = ExamineModel(tiff, layout);
    if (model.plan != FileReading::Plan::Decoded)
        return model;
    layout.swappedLogs = logs && TIFFIsByteSwapped(tiff) != 0;
    if (!Prepare(tiff, layout))
        return FileReading::Refuse(DamagedReason());
    layout.alpha = AlphaSample(tiff, layout);
    layout.planar = planar == PLANARCONFIG_SEPARATE && layout.samplesPerPixel > 1;
    layout.tiled = TIFFIsTiled(tiff) != 0;
    ChooseBitmap(layout);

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
    const unsigned blockBits = static_cast<unsigned>(layout.bitsPerSample) * (layout.planar ? 1u : layout.samplesPerPixel);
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

// Bytes of one decoded row of a block.
std::size_t RowBytes(const TiffLayout& layout)
{
    const std::uint64_t samples =
        static_cast<std::uint64_t>(layout.blockWidth) * (layout.planar ? 1u : layout.samplesPerPixel);
    return static_cast<std::size_t>((samples * layout.bitsPerSample + 7) / 8);
}

// Every block the picture needs is one the directory lists, and lies inside the file; the blocks libtiff decodes
// are the size the layout says.
FileReading CheckBlocks(TIFF* tiff, const TiffLayout& layout, std::uint64_t fileSize)
{
    const std::uint32_t count = layout.tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    bool incomplete = false;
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
                incomplete = incomplete || offset > fileSize || bytes > fileSize - offset;
            }
    if (incomplete)
        return FileReading::Refuse(IncompleteReason());
    if (layout.model == Model::RgbaImage)
        return FileReading::Done();
    // libtiff's own idea of a block's bytes must be the layout's, or rows would be read from the wrong place.
    const std::uint64_t blockBytes = layout.tiled ? static_cast<std::uint64_t>(TIFFTileSize64(tiff))
                                                  : static_cast<std::uint64_t>(TIFFScanlineSize64(tiff));
    const std::uint64_t expected = layout.tiled ? RowBytes(layout) * layout.blockHeight : RowBytes(layout);
    // A LogL file of the other byte order is decoded to two bytes a sample, each made a float of four.
    if (blockBytes != (layout.swappedLogs ? expected / 2 : expected))
        return FileReading::Refuse(DamagedReason());
    return FileReading::Done();
}

// ---------------------------------------------------------------------------------------------------------------
// Samples to pixels

// Sample `index` of a decoded row as the unsigned number it holds: whole bytes in the machine's order (libtiff
// swapped them), narrower samples packed from the highest bit.
std::uint32_t RawSample(const std::uint8_t* row, std::size_t index, unsigned bits)
{
    switch (bits)
    {
    case 8: return row[index];
    case 16: {
        std::uint16_t value = 0;
        std::memcpy(&value, row + 2 * index, 2);
        return value;
    }
    case 24: {
        const std::uint8_t* p = row + 3 * index;
        return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
               static_cast<std::uint32_t>(p[2]) << 16;
    }
    case 32: {
        std::uint32_t value = 0;
        std::memcpy(&value, row + 4 * index, 4);
        return value;
    }
    default: {
        std::uint64_t bit = static_cast<std::uint64_t>(index) * bits;
        std::uint32_t value = 0;
        for (unsigned i = 0; i < bits; ++i, ++bit)
            value = value << 1 | ((row[bit >> 3] >> (7 - (bit & 7))) & 1u);
        return value;
    }
    }
}

double LargestOf(unsigned bits) { return std::ldexp(1.0, static_cast<int>(bits)) - 1.0; }

// Sample `index` as the float it stands for: floats as stored, unsigned integers as 0..1, signed as -1..1 (the
// most negative a little below).
float FloatSample(const TiffLayout& layout, const std::uint8_t* row, std::size_t index)
{
    const unsigned bits = layout.bitsPerSample;
    if (layout.format == SAMPLEFORMAT_IEEEFP)
    {
        if (bits == 32)
        {
            float value = 0;
            std::memcpy(&value, row + 4 * index, 4);
            return value;
        }
        if (bits == 16)
        {
            std::uint16_t half = 0;
            std::memcpy(&half, row + 2 * index, 2);
            return imath_half_to_float(half);
        }
        double value = 0;
        std::memcpy(&value, row + 8 * index, 8);
        return SaturateToFloat(value);
    }
    const std::uint32_t raw = RawSample(row, index, bits);
    if (layout.format == SAMPLEFORMAT_UINT)
        return static_cast<float>(raw / LargestOf(bits));
    // Sign-extended from its own width.
    const std::int64_t value = static_cast<std::int64_t>(raw) -
                               ((raw >> (bits - 1)) & 1u ? static_cast<std::int64_t>(1) << bits : 0);
    return static_cast<float>(static_cast<double>(value) / LargestOf(bits - 1));
}

// Integers of `bits` stretched to 8 or 16, rounded.
std::uint32_t Stretch(std::uint32_t raw, unsigned bits, unsigned to)
{
    if (bits == to)
        return raw;
    const std::uint64_t from = (std::uint64_t{1} << bits) - 1;
    const std::uint64_t top = (std::uint64_t{1} << to) - 1;
    return static_cast<std::uint32_t>((raw * top * 2 + from) / (2 * from));
}

// L*a*b* under daylight white to sRGB's encoded 0..1, as photo tools convert it.
void LabToRgb(double l, double a, double b, double rgb[3])
{
    const double fy = (l + 16.0) / 116.0;
    const double f[3] = {fy + a / 500.0, fy, fy - b / 200.0};
    const double white[3] = {0.95047, 1.0, 1.08883};
    double xyz[3];
    for (int i = 0; i < 3; ++i)
    {
        const double t = f[i];
        xyz[i] = white[i] * (t > 6.0 / 29.0 ? t * t * t : 3.0 * (6.0 / 29.0) * (6.0 / 29.0) * (t - 4.0 / 29.0));
    }
    static const double m[3][3] = {{3.2404542, -1.5371385, -0.4985314},
                                   {-0.9692660, 1.8760108, 0.0415560},
                                   {0.0556434, -0.2040259, 1.0572252}};
    for (int i = 0; i < 3; ++i)
    {
        const double linear = m[i][0] * xyz[0] + m[i][1] * xyz[1] + m[i][2] * xyz[2];
        rgb[i] = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
    }
}

// A decoded L*a*b* pixel's three numbers as L (0..100), a and b.
void LabOf(const TiffLayout& layout, const double raw[3], double lab[3])
{
    if (layout.format == SAMPLEFORMAT_IEEEFP)
    {
        std::copy(raw, raw + 3, lab);
        return;
    }
    const bool eight = layout.bitsPerSample == 8;
    lab[0] = raw[0] * 100.0 / (eight ? 255.0 : 65535.0);
    for (int i = 1; i < 3; ++i)
    {
        const auto value = static_cast<std::uint32_t>(raw[i]);
        if (layout.model == Model::CieLab)
            lab[i] = eight ? static_cast<double>(static_cast<std::int8_t>(value))
                           : static_cast<double>(static_cast<std::int16_t>(value)) / 256.0;
        else
            lab[i] = eight ? value - 128.0 : value / 257.0 - 128.0;
    }
}

// A block's decoded rows placed in the bitmap.
class Placer
{
public:
    Placer(TIFF* tiff, const TiffLayout& layout, FIBITMAP* image) : m_layout(layout), m_image(image)
    {
        // Samples already as the bitmap holds them, in its order: the rows are copied as they are.
        const bool asStored = !layout.planar && (layout.model == Model::Rgb || layout.model == Model::Grey) &&
                              layout.channels == layout.samplesPerPixel && (layout.channels != 4 || layout.alpha == 3);
        m_copyRows = asStored && ((layout.depth == Depth::Floats && layout.format == SAMPLEFORMAT_IEEEFP &&
                                   layout.bitsPerSample == 32) ||
                                  (layout.depth == Depth::Words && layout.bitsPerSample == 16));
        m_swapBytes = asStored && layout.depth == Depth::Bytes && layout.bitsPerSample == 8 && layout.channels >= 3;
        if (layout.model == Model::Palette)
        {
            std::uint16_t* red = nullptr;
            std::uint16_t* green = nullptr;
            std::uint16_t* blue = nullptr;
            TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue);  // Examine found it
            // libtiff holds 2^bits entries of each, one for every index the samples can hold; 16 bits of colour to
            // the bitmap's 8.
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

    // Places `columns` pixels from x at bitmap row y (from the top); planes[s] is the row of plane s, or
    // planes[0] the row of all samples.
    void Place(const std::uint8_t* const* planes, std::uint32_t x, std::uint32_t y, std::uint32_t columns) const
    {
        BYTE* out = FreeImage_GetScanLine(m_image, static_cast<int>(m_layout.height - 1 - y));
        const unsigned spp = m_layout.samplesPerPixel;
        if (m_copyRows)
        {
            const std::size_t pixelBytes = static_cast<std::size_t>(m_layout.bitmapBits) / 8;
            std::memcpy(out + x * pixelBytes, planes[0], columns * pixelBytes);
            return;
        }
        if (m_swapBytes)
        {
            const std::uint8_t* in = planes[0];
            BYTE* pixel = out + static_cast<std::size_t>(x) * spp;
            for (std::uint32_t c = 0; c < columns; ++c, in += spp, pixel += spp)
            {
                pixel[FI_RGBA_RED] = in[0];
                pixel[FI_RGBA_GREEN] = in[1];
                pixel[FI_RGBA_BLUE] = in[2];
                if (spp == 4)
                    pixel[FI_RGBA_ALPHA] = in[3];
            }
            return;
        }
        const auto at = [&](std::uint32_t c, unsigned s) {
            return m_layout.planar ? std::pair<const std::uint8_t*, std::size_t>(planes[s], c)
                                   : std::pair<const std::uint8_t*, std::size_t>(planes[0],
                                                                                 static_cast<std::size_t>(c) * spp + s);
        };
        if (m_layout.depth == Depth::Floats)
        {
            auto* pixel = reinterpret_cast<float*>(out) + static_cast<std::size_t>(x) * m_layout.channels;
            float samples[4] = {0, 0, 0, 0};
            for (std::uint32_t c = 0; c < columns; ++c, pixel += m_layout.channels)
            {
                for (unsigned s = 0; s < std::min(m_layout.colourSamples, 4u); ++s)
                {
                    const auto where = at(c, s);
                    samples[s] = FloatSample(m_layout, where.first, where.second);
                }
                FloatPixel(samples, pixel);
                if (m_layout.channels == 4)
                {
                    const auto where = at(c, static_cast<unsigned>(m_layout.alpha));
                    pixel[3] = FloatSample(m_layout, where.first, where.second);
                }
            }
            return;
        }
        const unsigned to = m_layout.depth == Depth::Bytes ? 8u : 16u;
        std::uint32_t samples[4] = {0, 0, 0, 0};
        for (std::uint32_t c = 0; c < columns; ++c)
        {
            for (unsigned s = 0; s < std::min(m_layout.colourSamples, 4u); ++s)
            {
                const auto where = at(c, s);
                samples[s] = RawSample(where.first, where.second, m_layout.bitsPerSample);
            }
            std::uint32_t pixel[4] = {0, 0, 0, 0};
            IntegerPixel(samples, to, pixel);
            if (m_layout.channels == 4)
            {
                const auto where = at(c, static_cast<unsigned>(m_layout.alpha));
                pixel[3] = Stretch(RawSample(where.first, where.second, m_layout.bitsPerSample),
                                   m_layout.bitsPerSample, to);
            }
            Store(out, x + c, pixel);
        }
    }

    // Gives rows [y, y + count) from the top their memory in one call before they are placed.
    void PrepareRows(std::uint32_t y, std::uint32_t count) const
    {
        PrepareFreshPages(FreeImage_GetScanLine(m_image, static_cast<int>(m_layout.height - (y + count))),
                          static_cast<std::size_t>(count) * FreeImage_GetPitch(m_image));
    }

    // Rows [y, y + count) from the top, as libtiff's RGBA reader gives them top first, as 24-bit colour.
    void PlaceRgba(const std::uint32_t* raster, std::uint32_t y0, std::uint32_t count) const
    {
        for (std::uint32_t y = y0; y < y0 + count; ++y)
        {
            BYTE* out = FreeImage_GetScanLine(m_image, static_cast<int>(m_layout.height - 1 - y));
            const std::uint32_t* in = raster + static_cast<std::size_t>(y - y0) * m_layout.width;
            for (std::uint32_t x = 0; x < m_layout.width; ++x, out += 3)
            {
                out[FI_RGBA_RED] = static_cast<BYTE>(TIFFGetR(in[x]));
                out[FI_RGBA_GREEN] = static_cast<BYTE>(TIFFGetG(in[x]));
                out[FI_RGBA_BLUE] = static_cast<BYTE>(TIFFGetB(in[x]));
            }
        }
    }

private:
    void FloatPixel(const float* s, float* pixel) const
    {
        switch (m_layout.model)
        {
        case Model::Grey: pixel[0] = s[0]; break;
        case Model::WhiteIsZero: pixel[0] = 1.0F - s[0]; break;
        case Model::Rgb: std::copy(s, s + 3, pixel); break;
        case Model::Cmyk:
            for (int i = 0; i < 3; ++i)
                pixel[i] = (1.0F - s[i]) * (1.0F - s[3]);
            break;
        case Model::CieLab:
        case Model::IccLab: {
            const double raw[3] = {s[0], s[1], s[2]};
            double lab[3];
            double rgb[3];
            LabOf(m_layout, raw, lab);
            LabToRgb(lab[0], lab[1], lab[2], rgb);
            for (int i = 0; i < 3; ++i)
                pixel[i] = static_cast<float>(rgb[i]);
            break;
        }
        case Model::LogLuv: {
            // libtiff's own XYZ to RGB.
            pixel[0] = 2.690F * s[0] - 1.276F * s[1] - 0.414F * s[2];
            pixel[1] = -1.022F * s[0] + 1.978F * s[1] + 0.044F * s[2];
            pixel[2] = 0.061F * s[0] - 0.224F * s[1] + 1.163F * s[2];
            break;
        }
        default: break;
        }
    }

    void IntegerPixel(const std::uint32_t* s, unsigned to, std::uint32_t* pixel) const
    {
        const unsigned bits = m_layout.bitsPerSample;
        const std::uint32_t top = (1u << to) - 1;
        switch (m_layout.model)
        {
        case Model::Grey: pixel[0] = pixel[1] = pixel[2] = Stretch(s[0], bits, to); break;
        case Model::WhiteIsZero: pixel[0] = pixel[1] = pixel[2] = top - Stretch(s[0], bits, to); break;
        case Model::Rgb:
            for (int i = 0; i < 3; ++i)
                pixel[i] = Stretch(s[i], bits, to);
            break;
        case Model::Palette: {
            const BYTE* colour = &m_colours[3 * static_cast<std::size_t>(s[0])];
            pixel[0] = colour[FI_RGBA_RED];
            pixel[1] = colour[FI_RGBA_GREEN];
            pixel[2] = colour[FI_RGBA_BLUE];
            break;
        }
        case Model::Cmyk: {
            const std::uint64_t k = top - Stretch(s[3], bits, to);
            for (int i = 0; i < 3; ++i)
                pixel[i] = static_cast<std::uint32_t>(((top - Stretch(s[i], bits, to)) * k + top / 2) / top);
            break;
        }
        case Model::CieLab:
        case Model::IccLab: {
            const double raw[3] = {static_cast<double>(s[0]), static_cast<double>(s[1]), static_cast<double>(s[2])};
            double lab[3];
            double rgb[3];
            LabOf(m_layout, raw, lab);
            LabToRgb(lab[0], lab[1], lab[2], rgb);
            for (int i = 0; i < 3; ++i)
                pixel[i] = static_cast<std::uint32_t>(std::lround(std::clamp(rgb[i], 0.0, 1.0) * top));
            break;
        }
        default: break;
        }
    }

    // pixel holds red, green, blue (or grey in all three) and alpha.
    void Store(BYTE* out, std::uint32_t x, const std::uint32_t* pixel) const
    {
        const int channels = m_layout.channels;
        if (m_layout.depth == Depth::Words)
        {
            auto* words = reinterpret_cast<std::uint16_t*>(out) + static_cast<std::size_t>(x) * channels;
            for (int i = 0; i < channels; ++i)
                words[i] = static_cast<std::uint16_t>(pixel[i]);
            return;
        }
        BYTE* bytes = out + static_cast<std::size_t>(x) * channels;
        if (channels == 1)
        {
            bytes[0] = static_cast<BYTE>(pixel[0]);
            return;
        }
        bytes[FI_RGBA_RED] = static_cast<BYTE>(pixel[0]);
        bytes[FI_RGBA_GREEN] = static_cast<BYTE>(pixel[1]);
        bytes[FI_RGBA_BLUE] = static_cast<BYTE>(pixel[2]);
        if (channels == 4)
            bytes[FI_RGBA_ALPHA] = static_cast<BYTE>(pixel[3]);
    }

    const TiffLayout& m_layout;
    FIBITMAP* m_image;
    bool m_copyRows = false;
    bool m_swapBytes = false;
    std::vector<BYTE> m_colours;  // three bytes an entry in the bitmap's order
};

// ---------------------------------------------------------------------------------------------------------------
// Decoding

// One thread's handle on the file and its buffers, one block of each plane.
struct BlockDecoder
{
    OpenTiff open;
    std::vector<std::vector<std::uint8_t>> planes;
};

// Handles for the threads, each used by one thread at a time; the first is the caller's own.
class DecoderPool
{
public:
    DecoderPool(OpenTiff& first, const TiffLayout& layout) : m_layout(layout)
    {
        m_descriptor = first.source->descriptor;
        m_size = first.source->size;
        m_firstTiff = &first;
        m_free.push_back(Make(nullptr));
    }

    std::unique_ptr<BlockDecoder> Take()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_free.empty())
            {
                std::unique_ptr<BlockDecoder> decoder = std::move(m_free.back());
                m_free.pop_back();
                return decoder;
            }
        }
        OpenTiff open = OpenDescriptor(m_descriptor, m_size);
        if (!open || !Prepare(open.get(), m_layout))
            return nullptr;
        return Make(std::make_unique<OpenTiff>(std::move(open)));
    }

    void Give(std::unique_ptr<BlockDecoder> decoder)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_free.push_back(std::move(decoder));
    }

    // The caller's handle, which the first decoder borrows.
    TIFF* FirstTiff() const { return m_firstTiff->get(); }

private:
    std::unique_ptr<BlockDecoder> Make(std::unique_ptr<OpenTiff> own)
    {
        auto decoder = std::make_unique<BlockDecoder>();
        if (own)
            decoder->open = std::move(*own);
        decoder->planes.assign(PlaneCount(m_layout),
                               std::vector<std::uint8_t>(RowBytes(m_layout) * m_layout.blockHeight));
        return decoder;
    }

    const TiffLayout& m_layout;
    int m_descriptor = -1;
    std::uint64_t m_size = 0;
    OpenTiff* m_firstTiff = nullptr;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<BlockDecoder>> m_free;
};

// libtiff swaps a LogL file's values when it writes the byte order other than the machine's and not when it
// reads them back, so its floats come out as other numbers. Its 16-bit values, swapped back, are made floats here
// as the codec makes them: a sign bit and log2(Y) + 64 in 1/256ths, the middle of the step. In place, from the last
// sample back, as each float takes the room of two values.
void LogValuesToFloats(std::uint8_t* block, std::size_t samples)
{
    for (std::size_t i = samples; i-- > 0;)
    {
        std::uint16_t stored = 0;
        std::memcpy(&stored, block + 2 * i, 2);
        TIFFSwabShort(&stored);
        const unsigned steps = stored & 0x7FFFu;
        const double y = steps == 0 ? 0.0 : std::exp2((steps + 0.5) / 256.0 - 64.0);
        const auto luminance = static_cast<float>((stored & 0x8000u) != 0 ? -y : y);
        std::memcpy(block + 4 * i, &luminance, 4);
    }
}

// Decodes block (across, down) of every plane and places its rows; false when a block does not decode to the
// bytes it must hold.
bool DecodeBlock(TIFF* tiff, BlockDecoder& decoder, const TiffLayout& layout, const Placer& place,
                 std::uint32_t across, std::uint32_t down)
{
    const std::uint32_t x0 = across * layout.blockWidth;
    const std::uint32_t y0 = down * layout.blockHeight;
    // A strip at the foot of the picture holds only the rows left; a tile is always whole.
    const std::uint32_t left = layout.height - y0;
    const std::uint32_t rows = layout.tiled ? layout.blockHeight : std::min(layout.blockHeight, left);
    const std::size_t rowBytes = RowBytes(layout);
    const auto expected = static_cast<tmsize_t>(rowBytes * rows);
    for (std::uint32_t plane = 0; plane < PlaneCount(layout); ++plane)
    {
        std::vector<std::uint8_t>& block = decoder.planes[plane];
        const std::uint32_t index = BlockIndex(tiff, layout, across, down, plane);
        const tmsize_t got = layout.tiled ? TIFFReadEncodedTile(tiff, index, block.data(), expected)
                                          : TIFFReadEncodedStrip(tiff, index, block.data(), expected);
        if (layout.swappedLogs)
        {
            if (got != expected / 2)
                return false;
            LogValuesToFloats(block.data(), static_cast<std::size_t>(expected) / 4);
        }
        else if (got != expected)
            return false;
    }
    const std::uint32_t columns = std::min(layout.blockWidth, layout.width - x0);
    std::vector<const std::uint8_t*> rowsOf(PlaneCount(layout));
    place.PrepareRows(y0, std::min(rows, left));
    for (std::uint32_t r = 0; r < std::min(rows, left); ++r)
    {
        for (std::uint32_t plane = 0; plane < PlaneCount(layout); ++plane)
            rowsOf[plane] = decoder.planes[plane].data() + r * rowBytes;
        place.Place(rowsOf.data(), x0, y0 + r, columns);
    }
    return true;
}

FileReading DecodeBlocks(OpenTiff& open, const TiffLayout& layout, FIBITMAP* image, ProgressSink* progress)
{
    const Placer place(open.get(), layout, image);
    DecoderPool pool(open, layout);
    const std::uint32_t across = BlocksAcross(layout);
    const int units = static_cast<int>(across * BlocksDown(layout));
    // Each block's verdict, so that the first failing block in the file's order gives the reason on any number of
    // threads.
    std::vector<std::uint8_t> failed(static_cast<std::size_t>(units), 0);
    const auto decode = [&](int unit) {
        std::unique_ptr<BlockDecoder> decoder = pool.Take();
        if (!decoder)
        {
            failed[static_cast<std::size_t>(unit)] = 1;
            return;
        }
        TIFF* tiff = decoder->open ? decoder->open.get() : pool.FirstTiff();
        const auto u = static_cast<std::uint32_t>(unit);
        if (!DecodeBlock(tiff, *decoder, layout, place, u % across, u / across))
            failed[static_cast<std::size_t>(unit)] = 1;
        pool.Give(std::move(decoder));
    };
    const long long pixels = static_cast<long long>(layout.width) * layout.height;
    // Progress is told between chunks, on this thread; a chunk keeps every core busy.
    const int chunk = progress ? std::max(ParallelThreadCount() * 8, (units + 49) / 50) : units;
    if (progress)
        progress->Begin();
    for (int first = 0; first < units; first += chunk)
    {
        if (progress)
            progress->Progress(100.0 * first / units);
        const int count = std::min(chunk, units - first);
        ParallelBlocks(count, pixels, [&](int i) { decode(first + i); });
        if (std::find(failed.begin(), failed.end(), 1) != failed.end())
            break;
    }
    if (progress)
        progress->End();
    if (std::find(failed.begin(), failed.end(), 1) != failed.end())
        return FileReading::Refuse(DamagedReason());
    return FileReading::Done();
}

// libtiff's RGBA reader over the picture, its rows as stored: a strip's or a row of tiles' rows at a time, so that
// each block is decoded once and no full-size copy of the picture is held beside the bitmap.
FileReading DecodeRgba(TIFF* tiff, const TiffLayout& layout, FIBITMAP* image)
{
    char message[1024] = "";
    TIFFRGBAImage reader{};
    if (!TIFFRGBAImageBegin(&reader, tiff, 1, message))
        return FileReading::Refuse(DamagedReason());
    // Asked for the orientation it is stored in, the reader flips nothing: turning is the caller's.
    reader.req_orientation = reader.orientation;
    const Placer place(tiff, layout, image);
    std::vector<std::uint32_t> band(static_cast<std::size_t>(layout.width) * layout.blockHeight);
    bool got = true;
    for (std::uint32_t y = 0; got && y < layout.height; y += layout.blockHeight)
    {
        const std::uint32_t rows = std::min(layout.blockHeight, layout.height - y);
        reader.row_offset = static_cast<int>(y);
        got = TIFFRGBAImageGet(&reader, band.data(), layout.width, rows) != 0;
        if (got)
            place.PlaceRgba(band.data(), y, rows);
    }
    TIFFRGBAImageEnd(&reader);
    return got ? FileReading::Done() : FileReading::Refuse(DamagedReason());
}

FileReading Decode(OpenTiff& open, const TiffLayout& layout, FreeImagePtr& image, ProgressSink* progress)
{
    FreeImagePtr result = AllocateImageOnFreshPages(layout.type, static_cast<int>(layout.width),
                                                    static_cast<int>(layout.height), layout.bitmapBits);
    if (!result)
        return FileReading::Refuse(OutOfMemoryReason());
    if (layout.type == FIT_BITMAP && layout.bitmapBits == 8)
    {
        RGBQUAD* palette = FreeImage_GetPalette(result.get());
        for (int i = 0; palette && i < 256; ++i)
            palette[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    }
    const FileReading reading = layout.model == Model::RgbaImage ? DecodeRgba(open.get(), layout, result.get())
                                                                 : DecodeBlocks(open, layout, result.get(), progress);
    if (reading.plan == FileReading::Plan::Decoded)
        image = std::move(result);
    return reading;
}

// ---------------------------------------------------------------------------------------------------------------
// A photograph's EXIF and GPS tags, which a TIFF keeps in directories of its own, given to the bitmap as the
// image library gives a photograph's: under its model, by their EXIF names, the values as stored.

// Reads `bytes` at `offset` of the file; false past its end.
bool ReadAt(const TiffSource& source, std::uint64_t offset, void* bytes, std::size_t size)
{
    if (offset > source.size || size > source.size - offset)
        return false;
    return pread(source.descriptor, bytes, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
}

// An unsigned number of `size` bytes in the file's byte order.
std::uint64_t Number(const std::uint8_t* bytes, unsigned size, bool bigEndian)
{
    std::uint64_t value = 0;
    for (unsigned i = 0; i < size; ++i)
        value |= static_cast<std::uint64_t>(bytes[bigEndian ? size - 1 - i : i]) << (8 * i);
    return value;
}

#ifdef FREEIMAGE_BIGENDIAN
constexpr bool kMachineBigEndian = true;
#else
constexpr bool kMachineBigEndian = false;
#endif

void AttachDirectoryTags(const OpenTiff& open, FREE_IMAGE_MDMODEL model, ttag_t pointer, FIBITMAP* image)
{
    toff_t offset = 0;
    if (!TIFFGetField(open.get(), pointer, &offset) || offset == 0)
        return;
    // libtiff names the directory's tags once it has read it, on a handle of its own.
    const OpenTiff named = OpenDescriptor(open.source->descriptor, open.source->size);
    if (!named || !(model == FIMD_EXIF_GPS ? TIFFReadGPSDirectory(named.get(), offset)
                                           : TIFFReadEXIFDirectory(named.get(), offset)))
        return;
    const bool big = TIFFIsBigTIFF(open.get()) != 0;
    const bool bigEndian = TIFFIsBigEndian(open.get()) != 0;
    const unsigned countSize = big ? 8 : 2;
    const unsigned entrySize = big ? 20 : 12;
    const unsigned inlineSize = big ? 8 : 4;
    std::uint8_t countBytes[8];
    if (!ReadAt(*open.source, offset, countBytes, countSize))
        return;
    const std::uint64_t entries = std::min<std::uint64_t>(Number(countBytes, countSize, bigEndian), 1000);
    for (std::uint64_t e = 0; e < entries; ++e)
    {
        std::uint8_t entry[20];
        if (!ReadAt(*open.source, offset + countSize + e * entrySize, entry, entrySize))
            return;
        const auto tag = static_cast<std::uint16_t>(Number(entry, 2, bigEndian));
        const auto type = static_cast<unsigned>(Number(entry + 2, 2, bigEndian));
        const std::uint64_t count = Number(entry + 4, big ? 8 : 4, bigEndian);
        const TIFFField* field = TIFFFindField(named.get(), tag, TIFF_ANY);
        // The types of classic TIFF only (a width of 0 for an unknown one).
        const int width = type <= TIFF_IFD ? TIFFDataWidth(static_cast<TIFFDataType>(type)) : 0;
        if (width <= 0 || count == 0 || count > 65536 || !field || !TIFFFieldName(field))
            continue;
        // Rationals are two numbers of four bytes each.
        const unsigned element = type == TIFF_RATIONAL || type == TIFF_SRATIONAL ? 4 : static_cast<unsigned>(width);
        const std::size_t bytes = static_cast<std::size_t>(count) * static_cast<unsigned>(width);
        std::vector<std::uint8_t> value(bytes);
        const std::uint8_t* place = entry + 4 + (big ? 8 : 4);
        if (bytes <= inlineSize)
            std::memcpy(value.data(), place, bytes);
        else if (!ReadAt(*open.source, Number(place, inlineSize, bigEndian), value.data(), bytes))
            continue;
        if (bigEndian != kMachineBigEndian && element > 1)
            for (std::size_t i = 0; i + element <= bytes; i += element)
                std::reverse(value.begin() + static_cast<std::ptrdiff_t>(i),
                             value.begin() + static_cast<std::ptrdiff_t>(i + element));
        FITAG* made = FreeImage_CreateTag();
        if (!made)
            return;
        FreeImage_SetTagKey(made, TIFFFieldName(field));
        FreeImage_SetTagID(made, tag);
        FreeImage_SetTagType(made, static_cast<FREE_IMAGE_MDTYPE>(type));
        FreeImage_SetTagCount(made, static_cast<DWORD>(count));
        FreeImage_SetTagLength(made, static_cast<DWORD>(bytes));
        FreeImage_SetTagValue(made, value.data());
        FreeImage_SetMetadata(model, image, TIFFFieldName(field), made);
        FreeImage_DeleteTag(made);
    }
}

void AttachPhotoTags(const OpenTiff& open, FIBITMAP* image)
{
    AttachDirectoryTags(open, FIMD_EXIF_EXIF, TIFFTAG_EXIFIFD, image);
    AttachDirectoryTags(open, FIMD_EXIF_GPS, TIFFTAG_GPSIFD, image);
}

// The layout of an open file's first picture, and its blocks checked against the file.
FileReading ExamineFile(const OpenTiff& open, TiffLayout& layout)
{
    const FileReading examined = Examine(open.get(), layout);
    if (examined.plan != FileReading::Plan::Decoded)
        return examined;
    return CheckBlocks(open.get(), layout, open.source->size);
}

}  // namespace

FileReading ReadTiffFile(std::FILE* stream, FreeImagePtr& image, ProgressSink* progress)
{
    image.reset();
    OpenTiff open = OpenStream(stream);
    if (!open)
        return FileReading::Refuse(DamagedReason());
    TiffLayout layout;
    const FileReading examined = ExamineFile(open, layout);
    if (examined.plan != FileReading::Plan::Decoded)
        return examined;
    const FileReading reading = Decode(open, layout, image, progress);
    if (reading.plan == FileReading::Plan::Decoded)
        AttachPhotoTags(open, image.get());
    return reading;
}

FileReading JudgeTiffHeader(std::FILE* stream)
{
    const OpenTiff open = OpenStream(stream);
    if (!open)
        return FileReading::Refuse(DamagedReason());
    TiffLayout layout;
    return ExamineFile(open, layout);
}

bool ReadTiffOrientation(std::FILE* stream, std::uint16_t& orientation)
{
    const OpenTiff open = OpenStream(stream);
    if (!open)
        return false;
    orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(open.get(), TIFFTAG_ORIENTATION, &orientation);
    return true;
}
