// Reading a whole file: one open descriptor shared by the core library, which vets the header and the chunk table
// and decodes the usual layouts on all threads, and the C++ library, which decodes the rest.

#include "imaging/ExrCodec.h"
#include "imaging/ExrRead.h"
#include "imaging/ImageFile.h"
#include "imaging/LibraryMessages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfInputFile.h>
#include <OpenEXR/ImfInputPart.h>
#include <OpenEXR/ImfMultiPartInputFile.h>
#include <OpenEXR/ImfRgbaYca.h>
#include <OpenEXR/ImfStandardAttributes.h>
#include <OpenEXR/ImfThreading.h>
#include <Imath/half.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ParallelRows.h"
#include "platform/SafeFile.h"

namespace {

// The chunks of the data window: scanline blocks, or the tiles of the level that covers the window.
bool PlanChunkGrid(exr_context_t context, ExrReadPlan& plan)
{
    exr_storage_t storage{};
    if (exr_get_storage(context, plan.part, &storage) != EXR_ERR_SUCCESS)
        return false;
    if (storage == EXR_STORAGE_SCANLINE)
    {
        int32_t linesPerChunk = 0;
        if (exr_get_scanlines_per_chunk(context, plan.part, &linesPerChunk) != EXR_ERR_SUCCESS || linesPerChunk < 1)
            return false;
        plan.grid = ScanlineGrid(linesPerChunk, plan.height);
        return true;
    }
    int32_t tileWidth = 0, tileHeight = 0, levelWidth = 0, levelHeight = 0;
    if (storage != EXR_STORAGE_TILED ||
        exr_get_tile_sizes(context, plan.part, 0, 0, &tileWidth, &tileHeight) != EXR_ERR_SUCCESS ||
        exr_get_level_sizes(context, plan.part, 0, 0, &levelWidth, &levelHeight) != EXR_ERR_SUCCESS || tileWidth < 1 ||
        tileHeight < 1 || levelWidth != plan.width || levelHeight != plan.height)
        return false;
    plan.grid = TileGrid(tileWidth, tileHeight, levelWidth, levelHeight);
    return plan.grid.count > 0;
}

int64_t ReadFromFile(exr_const_context_t, void* userdata, void* buffer, uint64_t size, uint64_t offset,
                     exr_stream_error_func_ptr_t)
{
    const auto* file = static_cast<const OpenedFile*>(userdata);
    if (offset >= file->size)
        return 0;
    const uint64_t count = std::min<uint64_t>(size, file->size - offset);
    return file->ReadAt(buffer, static_cast<size_t>(count), offset) ? static_cast<int64_t>(count) : -1;
}

int64_t SizeOfFile(exr_const_context_t, void* userdata)
{
    return static_cast<int64_t>(static_cast<const OpenedFile*>(userdata)->size);
}

// Walks the attribute list of every header (name, type, byte count, value) and checks that each value lies
// inside the file, and that each header names its channels, compression and data window: both libraries put a
// default in place of a missing one, so a damaged name would have the chunks read as the writer never wrote them.
// `headersEnd` is where the headers end and the chunk tables begin, and `multiPart` whether the
// file says it has several parts (its chunks then start with their part's number).
bool ExrAttributesFitInFile(FILE* stream, std::uint64_t& headersEnd, bool& multiPart)
{
    if (std::fseek(stream, 0, SEEK_END) != 0)
        return false;
    const long fileSize = std::ftell(stream);
    std::fseek(stream, 0, SEEK_SET);
    unsigned char start[8];
    if (fileSize < 8 || std::fread(start, 1, 8, stream) != 8)
        return false;
    multiPart = (start[5] & 0x10) != 0;

    auto readName = [&](std::string& name) {
        name.clear();
        for (int c = std::fgetc(stream); c != 0; c = std::fgetc(stream))
        {
            if (c == EOF || name.size() >= 255)
                return false;
            name += static_cast<char>(c);
        }
        return true;
    };
    std::string name;
    std::string type;
    for (int header = 0;; ++header)
    {
        int attributes = 0;
        int required = 0;  // which of channels, compression and dataWindow the header has
        for (;; ++attributes)
        {
            if (!readName(name))
                return false;
            if (name.empty())
                break;
            unsigned char size[4];
            if (!readName(type) || type.empty() || std::fread(size, 1, 4, stream) != 4)
                return false;
            if (name == "channels" && type == "chlist")
                required |= 1;
            else if (name == "compression" && type == "compression")
                required |= 2;
            else if (name == "dataWindow" && type == "box2i")
                required |= 4;
            const long count = static_cast<long>(size[0] | size[1] << 8 | size[2] << 16 |
                                                  static_cast<unsigned long>(size[3]) << 24);
            const long here = std::ftell(stream);
            if (count < 0 || count > fileSize - here || std::fseek(stream, count, SEEK_CUR) != 0)
                return false;
        }
        if (attributes > 0 && required != 7)
            return false;
        // A single-part file has one header; a multi-part list ends with an empty header.
        if (!multiPart || attributes == 0)
        {
            headersEnd = static_cast<std::uint64_t>(std::ftell(stream));
            return header > 0 || attributes > 0;
        }
    }
}

// The C++ library decodes with a pool of threads of its own, set up once for every core.
int LibraryThreads()
{
    static std::once_flag once;
    std::call_once(once, [] { Imf::setGlobalThreadCount(std::max(1, UsableCoreCount())); });
    return Imf::globalThreadCount();
}

// Rows the C++ library decodes between two reports of progress.
constexpr int kRowsPerStrip = 64;

bool SameWindow(const Imath::Box2i& window, const ExrReadPlan& plan)
{
    return window.min.x == plan.window.min.x && window.min.y == plan.window.min.y &&
           window.max.x == plan.window.max.x && window.max.y == plan.window.max.y;
}

// Calls read(first, end) for each strip of rows, from the window's top, between reports of progress.
template <class ReadStrip>
void InStrips(const ExrReadPlan& plan, ProgressSink* progress, ReadStrip&& read)
{
    const int strips = (plan.height + kRowsPerStrip - 1) / kRowsPerStrip;
    for (int s = 0; s < strips; ++s)
    {
        if (progress)
            progress->Progress(100.0 * s / strips);
        const int first = s * kRowsPerStrip;
        read(first, std::min(plan.height, first + kRowsPerStrip));
    }
}

// The weights of red, green and blue in the luminance, from the file's chromaticities (Rec. 709 without any).
Imath::V3f LuminanceWeights(const Imf::Header& header)
{
    return Imf::RgbaYca::computeYw(Imf::hasChromaticities(header) ? Imf::chromaticities(header)
                                                                   : Imf::Chromaticities());
}

// The chosen channels straight into the bitmap's float channels.
template <class Input>
bool DecodeChannelsInLibrary(Input& in, const std::vector<ExrChannel>& channels, const ChannelChoice& choice,
                             const ExrReadPlan& plan, FIBITMAP* image, ProgressSink* progress)
{
    const int minX = plan.window.min.x, minY = plan.window.min.y;
    // A bitmap of 16-bit samples holds the file's halves as they are (a strip of a half file, turned to float a row
    // at a time as it is read).
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(image);
    const bool halves = type == FIT_RGB16 || type == FIT_RGBA16 || type == FIT_UINT16;
    const std::uintptr_t sample = halves ? 2 : 4;
    // Pixel (x, y) of the window lies at base + x * pixel + y * row; rows go down in memory from the top one.
    const auto pixel = static_cast<size_t>(FreeImage_GetBPP(image) / 8);
    const auto row = static_cast<size_t>(0) - static_cast<size_t>(FreeImage_GetPitch(image));
    const auto top = reinterpret_cast<std::uintptr_t>(FreeImage_GetScanLine(image, plan.height - 1));
    const auto bitmapChannels = static_cast<int>(pixel / sample);
    Imf::FrameBuffer frame;
    for (int i = 0; i < bitmapChannels; ++i)
    {
        const std::uintptr_t base = top + sample * static_cast<std::uintptr_t>(i) -
                                    static_cast<std::uintptr_t>(minX) * pixel - static_cast<std::uintptr_t>(minY) * row;
        // A channel the file lacks gets a slice of a name it has not, which the library fills with 0.
        const int source = choice.source[i];
        const std::string name =
            source >= 0 ? channels[static_cast<size_t>(source)].name : " absent " + std::to_string(i);
        frame.insert(name, Imf::Slice(halves ? Imf::HALF : Imf::FLOAT, reinterpret_cast<char*>(base), pixel, row, 1,
                                      1, 0.0));
    }
    in.setFrameBuffer(frame);
    InStrips(plan, progress, [&](int first, int end) { in.readPixels(minY + first, minY + end - 1); });
    return true;
}

// A row of chroma at full resolution from the samples of a channel stored at half the width and height: a sample
// row's own (`below` null), or halfway between it and the one below. Each sample is its even column's value, an
// odd column between two takes their mean and the last, past the last sample, that sample: the same filter either
// way, and each row computed alone, so any thread count gives the same picture.
void ChromaRow(const float* samples, const float* below, int width, float* out)
{
    const int count = (width + 1) / 2;
    for (int i = 0; i < count; ++i)
    {
        const float here = below ? 0.5f * (samples[i] + below[i]) : samples[i];
        out[2 * i] = here;
        if (2 * i + 1 < width)
            out[2 * i + 1] = here;  // kept by the last column only
    }
    // An odd column lies halfway between two samples; the last one, past the last sample, takes that sample.
    for (int x = 1; x + 1 < width; x += 2)
        out[x] = 0.5f * (out[x - 1] + out[x + 1]);
}

// Turns a bitmap row's pixels (`step` floats apart, the luminance in the second) into red, green and blue in place,
// with the row's RY and BY `chromaStep` floats apart: R = (RY + 1) Y, B = (BY + 1) Y and G = (Y - wr R - wb B) / wg,
// so the pixel's luminance by the weights is its stored Y. Worked in double: a sun beyond the half range or a
// shadow below it keeps its value, a pixel without chroma stays exactly grey, and finite samples give finite RGB.
void LuminanceChromaToRgb(const float* redChroma, const float* blueChroma, int chromaStep, float* pixels, int width,
                          int step, const Imath::V3f& weights)
{
    constexpr double largest = std::numeric_limits<float>::max();
    // A finite product beyond float's range is the largest float rather than infinity.
    const auto toFloat = [&](double value) { return static_cast<float>(std::clamp(value, -largest, largest)); };
    for (int x = 0; x < width; ++x, pixels += step)
    {
        const float ry = redChroma[static_cast<ptrdiff_t>(x) * chromaStep];
        const float by = blueChroma[static_cast<ptrdiff_t>(x) * chromaStep];
        const double luminance = pixels[1];
        if (ry == 0 && by == 0)
        {
            pixels[0] = pixels[2] = pixels[1];
            continue;
        }
        const double red = (static_cast<double>(ry) + 1) * luminance;
        const double blue = (static_cast<double>(by) + 1) * luminance;
        const double green = (luminance - red * weights.x - blue * weights.z) / weights.y;
        if (std::isnan(red + green + blue))
        {
            // NaN stays NaN, as stored; only finite values are kept from overflowing.
            pixels[0] = static_cast<float>(red);
            pixels[1] = static_cast<float>(green);
            pixels[2] = static_cast<float>(blue);
            continue;
        }
        pixels[0] = std::isfinite(luminance) ? toFloat(red) : static_cast<float>(red);
        pixels[1] = std::isfinite(luminance) ? toFloat(green) : static_cast<float>(green);
        pixels[2] = std::isfinite(luminance) ? toFloat(blue) : static_cast<float>(blue);
    }
}

// Where a read of luminance and chroma puts a strip of rows: the luminance (and alpha) straight into the bitmap,
// chroma at full resolution into its red and blue, or at half the width and height into rows of samples.
struct LuminanceChromaStrip
{
    const std::vector<ExrChannel>& channels;
    const ChannelChoice& choice;
    const ExrReadPlan& plan;
    FIBITMAP* image;
    // A strip's sample rows, and the one after it that its last row is filtered with.
    std::vector<float> chroma[2];
};

// The frame buffer of the strip whose top row is `first` (from the window's top).
Imf::FrameBuffer LuminanceChromaFrame(LuminanceChromaStrip& strip, int first)
{
    const ExrReadPlan& plan = strip.plan;
    const ChannelChoice& choice = strip.choice;
    const std::vector<ExrChannel>& channels = strip.channels;
    const int minX = plan.window.min.x, minY = plan.window.min.y;
    const auto pixel = static_cast<size_t>(choice.layout.bytesPerPixel);
    const auto row = static_cast<size_t>(0) - static_cast<size_t>(FreeImage_GetPitch(strip.image));
    const auto top = reinterpret_cast<std::uintptr_t>(FreeImage_GetScanLine(strip.image, plan.height - 1));
    const auto inBitmap = [&](int channel) {
        return reinterpret_cast<char*>(top + static_cast<std::uintptr_t>(4 * channel) -
                                       static_cast<std::uintptr_t>(minX) * pixel -
                                       static_cast<std::uintptr_t>(minY) * row);
    };
    const size_t sampleRowBytes = 4 * static_cast<size_t>(plan.width / 2);
    const int chromaSource[2] = {choice.source[0], choice.source[2]};
    Imf::FrameBuffer frame;
    for (int slot = 1; slot < 4; slot += 2)
        if (choice.source[slot] >= 0)
            frame.insert(channels[static_cast<size_t>(choice.source[slot])].name,
                         Imf::Slice(Imf::FLOAT, inBitmap(slot), pixel, row, 1, 1, 0.0));
    for (int i = 0; i < 2; ++i)
    {
        // A missing chroma reads as 0.
        const int source = chromaSource[i];
        const std::string name =
            source >= 0 ? channels[static_cast<size_t>(source)].name : " absent " + std::to_string(i);
        if (!choice.subSampledChroma)
            frame.insert(name, Imf::Slice(Imf::FLOAT, inBitmap(2 * i), pixel, row, 1, 1, 0.0));
        else if (source >= 0)
            frame.insert(name, Imf::Slice(Imf::FLOAT,
                                          reinterpret_cast<char*>(strip.chroma[i].data()) -
                                              static_cast<ptrdiff_t>(minX / 2) * 4 -
                                              static_cast<ptrdiff_t>((minY + first) / 2) *
                                                  static_cast<ptrdiff_t>(sampleRowBytes),
                                          4, sampleRowBytes, 2, 2, 0.0));
    }
    return frame;
}

// Rows [first, end) of the strip, read, turned into RGB on all threads; sub-sampled chroma is filtered from the
// strip's `sampleRows` rows of samples.
void LuminanceChromaStripToRgb(const LuminanceChromaStrip& strip, const Imath::V3f& weights, int first, int end,
                               int sampleRows)
{
    const ExrReadPlan& plan = strip.plan;
    const bool subSampled = strip.choice.subSampledChroma;
    const int samplesAcross = plan.width / 2;
    ParallelRows(end - first, [&](int r0, int r1) {
        std::vector<float> full[2];
        for (std::vector<float>& values : full)
            values.resize(subSampled ? static_cast<size_t>(plan.width) : 0);
        for (int r = first + r0; r < first + r1; ++r)
        {
            auto* pixels = reinterpret_cast<float*>(FreeImage_GetScanLine(strip.image, plan.height - 1 - r));
            const int step = strip.choice.layout.bytesPerPixel / 4;
            if (!subSampled)
            {
                // The red and blue of the pixels hold their chroma.
                LuminanceChromaToRgb(pixels, pixels + 2, step, pixels, plan.width, step, weights);
                continue;
            }
            // A row between two sample rows takes their mean; the last row, below the last, takes that one.
            const int sampleRow = (r - first) / 2;
            const bool between = r % 2 != 0 && sampleRow + 1 < sampleRows;
            for (int i = 0; i < 2; ++i)
            {
                const float* samples = strip.chroma[i].data() + static_cast<size_t>(sampleRow) * samplesAcross;
                ChromaRow(samples, between ? samples + samplesAcross : nullptr, plan.width, full[i].data());
            }
            LuminanceChromaToRgb(full[0].data(), full[1].data(), 1, pixels, plan.width, step, weights);
        }
    }, plan.width);
}

// Luminance and chroma read as float through the general frame buffer, a strip of rows at a time, then each pixel
// turned into RGB in float.
template <class Input>
bool DecodeLuminanceChroma(Input& in, const std::vector<ExrChannel>& channels, const ChannelChoice& choice,
                           const ExrReadPlan& plan, FIBITMAP* image, ProgressSink* progress)
{
    const Imath::V3f weights = LuminanceWeights(in.header());
    const bool subSampled = choice.subSampledChroma;
    // Sub-sampled chroma lies on even rows and columns of the window, which starts on them and spans an even
    // count of both, as the format requires of a channel sampled every second pixel.
    if (subSampled && (plan.window.min.x % 2 != 0 || plan.window.min.y % 2 != 0 || plan.width % 2 != 0 ||
                       plan.height % 2 != 0))
        return false;
    LuminanceChromaStrip strip{channels, choice, plan, image, {}};
    for (std::vector<float>& samples : strip.chroma)
        samples.assign(subSampled ? static_cast<size_t>(plan.width / 2) * (kRowsPerStrip / 2 + 1) : 0, 0.0f);
    InStrips(plan, progress, [&](int first, int end) {
        // One row past the strip, where there is one, gives the sample row below its last.
        const int last = subSampled ? std::min(end, plan.height - 1) : end - 1;
        in.setFrameBuffer(LuminanceChromaFrame(strip, first));
        in.readPixels(plan.window.min.y + first, plan.window.min.y + last);
        LuminanceChromaStripToRgb(strip, weights, first, end, last / 2 - first / 2 + 1);
    });
    return true;
}

}  // namespace

// The chosen channels of the rows of plan.window (the part's, or a strip of it) into the bitmap, whose top
// scanline holds the window's top row.
template <class Input>
bool DecodeRowsInLibrary(Input& in, const std::vector<ExrChannel>& channels, const ChannelChoice& choice,
                         const ExrReadPlan& plan, FIBITMAP* image, ProgressSink* progress)
{
    // The two libraries must read the same header, or the chunks checked are not the ones decoded.
    if (static_cast<int>(in.header().compression()) != static_cast<int>(plan.compression))
        return false;
    if (choice.luminanceChroma)
        return DecodeLuminanceChroma(in, channels, choice, plan, image, progress);
    return DecodeChannelsInLibrary(in, channels, choice, plan, image, progress);
}

template bool DecodeRowsInLibrary(Imf::InputFile& in, const std::vector<ExrChannel>& channels,
                                  const ChannelChoice& choice, const ExrReadPlan& plan, FIBITMAP* image,
                                  ProgressSink* progress);
template bool DecodeRowsInLibrary(Imf::InputPart& in, const std::vector<ExrChannel>& channels,
                                  const ChannelChoice& choice, const ExrReadPlan& plan, FIBITMAP* image,
                                  ProgressSink* progress);

namespace {

template <class Input>
bool DecodePartInLibrary(Input& in, const std::vector<ExrChannel>& channels, const ChannelChoice& choice,
                         const ExrReadPlan& plan, FIBITMAP* image, ProgressSink* progress)
{
    return SameWindow(in.header().dataWindow(), plan) &&
           DecodeRowsInLibrary(in, channels, choice, plan, image, progress);
}

// The C++ library's decoding of the chosen channels of the chosen part into a new bitmap, a strip of rows at a
// time.
FreeImagePtr DecodeInLibrary(const OpenedFile& file, const std::vector<ExrChannel>& channels,
                             const ChannelChoice& choice, const ExrReadPlan& plan, ProgressSink* progress)
{
    FreeImagePtr result = AllocateImageOnFreshPages(choice.layout.type, plan.width, plan.height, choice.layout.bpp);
    if (!result)
        throw std::bad_alloc();
    FileStream stream(file);
    bool decoded = false;
    if (plan.part == 0)
    {
        Imf::InputFile in(stream, LibraryThreads());
        decoded = DecodePartInLibrary(in, channels, choice, plan, result.get(), progress);
    }
    else
    {
        Imf::MultiPartInputFile parts(stream, LibraryThreads());
        Imf::InputPart in(parts, plan.part);
        decoded = DecodePartInLibrary(in, channels, choice, plan, result.get(), progress);
    }
    return decoded ? std::move(result) : nullptr;
}

// The core library's decoder of this build gives wrong pixels for some B44 and B44A files: with OpenEXR 3.1.5
// (Debian 3.1.5-5, as `dpkg -s libopenexr-dev` names it) a chunk or tile that ends in a partial 4 x 4 block decodes
// to values around +-1e6 where the file holds 0..3, and float or integer channels, which B44 stores as they are,
// come back in the wrong rows. Found by reading files of sizes such as 45 x 33, 37 x 1 and 3 x 257 and tiles of
// 7 x 5 with it and with the C++ library's reader, which is right; chunks of whole blocks of halves decode right
// and fast. It has no DWA decoder at all.
bool CoreDecodes(const ExrReadPlan& plan, const std::vector<ExrChannel>& channels)
{
    switch (plan.compression)
    {
    case EXR_COMPRESSION_NONE:
    case EXR_COMPRESSION_RLE:
    case EXR_COMPRESSION_ZIPS:
    case EXR_COMPRESSION_ZIP:
    case EXR_COMPRESSION_PIZ:
    case EXR_COMPRESSION_PXR24:
        return true;
    case EXR_COMPRESSION_B44:
    case EXR_COMPRESSION_B44A:
    {
        const ChunkGrid& grid = plan.grid;
        const bool wholeBlocks = plan.width % 4 == 0 && plan.height % 4 == 0 &&
                                 (grid.tiled ? grid.tileWidth % 4 == 0 && grid.tileHeight % 4 == 0
                                             : grid.linesPerChunk % 4 == 0);
        return wholeBlocks && std::all_of(channels.begin(), channels.end(),
                                          [](const ExrChannel& channel) { return channel.type == EXR_PIXEL_HALF; });
    }
    default:
        return false;
    }
}

// Why the core library could not describe chunk `index` of the part whose table starts at `tableStart`: the file
// ends before its entry in the chunk table, before its leader or before its bytes (a writer that stopped leaves the
// entries 0), or else the table or the leader make no sense. An entry pointing back before `tablesEnd`, into the
// headers or the tables, is damage: the file goes on past them.
wxString ChunkFailure(const OpenedFile& file, std::uint64_t tableStart, std::uint64_t tablesEnd,
                      const ExrReadPlan& plan, int index, bool multiPart)
{
    const std::uint64_t entry = tableStart + 8 * static_cast<std::uint64_t>(index);
    std::uint8_t bytes[24];
    if (entry + 8 > file.size)
        return IncompleteReason();
    if (!file.ReadAt(bytes, 8, entry))
        return DamagedReason();
    const std::uint64_t offset = LittleEndian(bytes, 8);
    if (offset != 0 && offset < tablesEnd)
        return DamagedReason();
    // Part number, then the tile's place and level or the first line, then the packed size.
    const int leader = (multiPart ? 4 : 0) + (plan.grid.tiled ? 20 : 8);
    if (offset == 0 || offset >= file.size || offset + static_cast<std::uint64_t>(leader) > file.size)
        return IncompleteReason();
    if (!file.ReadAt(bytes, static_cast<size_t>(leader), offset))
        return DamagedReason();
    const std::uint64_t packed = LittleEndian(bytes + leader - 4, 4);
    return packed < 0x80000000u && offset + static_cast<std::uint64_t>(leader) + packed > file.size ? IncompleteReason()
                                                                                                   : DamagedReason();
}

// Whether the chunks, each [start, end) with its leader, lie one after another without overlapping, and, in a part
// of scanlines, in the order of its lines, from the top or from the bottom as its line order says. The C++ library
// reads a chunk of scanlines that follows the one it has just read from where that one ended, without looking at
// the table: a chunk laid down elsewhere, or one whose packed size runs into the next, has it read the wrong bytes
// or not depending on which chunk it read last, which differs from thread to thread; the core library reads where
// the table says. It refuses scanlines in random order outright. So that every reader gives such a file the same
// verdict, whichever library decodes it, it is refused here.
bool ChunksLieInOrder(exr_context_t context, const ExrReadPlan& plan,
                      std::vector<std::pair<std::uint64_t, std::uint64_t>>& spans)
{
    exr_lineorder_t order = EXR_LINEORDER_INCREASING_Y;
    if (exr_get_lineorder(context, plan.part, &order) != EXR_ERR_SUCCESS || order >= EXR_LINEORDER_LAST_TYPE ||
        (!plan.grid.tiled && order == EXR_LINEORDER_RANDOM_Y))
        return false;
    if (!plan.grid.tiled)
    {
        const bool decreasing = order == EXR_LINEORDER_DECREASING_Y;
        for (size_t i = 1; i < spans.size(); ++i)
            if (decreasing ? spans[i].first >= spans[i - 1].first : spans[i].first <= spans[i - 1].first)
                return false;
    }
    std::sort(spans.begin(), spans.end());
    for (size_t i = 1; i < spans.size(); ++i)
        if (spans[i - 1].second > spans[i].first)
            return false;
    return true;
}

// Every chunk the picture is read from: described in the chunk table, its bytes inside the file, and laid down as
// its header says.
wxString CheckChunks(exr_context_t context, const OpenedFile& file, std::uint64_t tableStart, std::uint64_t tablesEnd,
                     const ExrReadPlan& plan, bool multiPart)
{
    // Part number, then the tile's place and level or the first line, then the packed size.
    const std::uint64_t leader = (multiPart ? 4 : 0) + (plan.grid.tiled ? 20 : 8);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;
    spans.reserve(static_cast<size_t>(plan.grid.count));
    for (int index = 0; index < plan.grid.count; ++index)
    {
        exr_chunk_info_t chunk{};
        const exr_result_t described = ReadChunkInfo(context, plan, index, chunk);
        // The library reads the chunk table into memory of its own with the first chunk.
        if (described == EXR_ERR_OUT_OF_MEMORY)
            return OutOfMemoryReason();
        if (described != EXR_ERR_SUCCESS)
            return ChunkFailure(file, tableStart, tablesEnd, plan, index, multiPart);
        if (chunk.data_offset > file.size || chunk.packed_size > file.size - chunk.data_offset)
            return IncompleteReason();
        spans.emplace_back(chunk.data_offset - std::min(chunk.data_offset, leader),
                           chunk.data_offset + chunk.packed_size);
    }
    return ChunksLieInOrder(context, plan, spans) ? wxString() : DamagedReason();
}

// Whether the first chunk lies where the chunk tables [start, end) end, as every writer lays them down: a window
// edited a chunk shorter leaves its table an entry longer than the header says, which then stands before the first
// chunk. Entries of 0, which a writer that stopped leaves, are passed over.
bool ChunksFollowTheTables(const OpenedFile& file, std::uint64_t start, std::uint64_t end)
{
    if (end > file.size)
        return false;
    std::uint64_t first = std::numeric_limits<std::uint64_t>::max();
    std::uint8_t entries[8 * 512];
    for (std::uint64_t at = start; at < end;)
    {
        const auto count = static_cast<size_t>(std::min<std::uint64_t>(sizeof entries, end - at));
        if (!file.ReadAt(entries, count, at))
            return false;
        for (size_t i = 0; i + 8 <= count; i += 8)
            if (const std::uint64_t offset = LittleEndian(entries + i, 8))
                first = std::min(first, offset);
        at += count;
    }
    return first == end || first == std::numeric_limits<std::uint64_t>::max();
}

// Opens the file for the core library, after checking that every attribute of its headers lies inside it: the
// C++ library allocates whatever an attribute's byte count claims and crawls through the file, so a damaged count
// would look like a hang. Empty when the headers were read, else why not.
wxString StartReading(std::FILE* stream, OpenedFile& file, ExrContext& context, ExrHeaders& headers)
{
    struct stat status{};
    if (fstat(file.descriptor, &status) != 0 || status.st_size <= 0)
        return DamagedReason();
    file.size = static_cast<std::uint64_t>(status.st_size);
    if (!ExrAttributesFitInFile(stream, headers.end, headers.multiPart))
        return DamagedReason();

    exr_context_initializer_t init = EXR_DEFAULT_CONTEXT_INITIALIZER;
    init.user_data = &file;
    init.read_fn = ReadFromFile;
    init.size_fn = SizeOfFile;
    // No limit on the picture's size here: SizeReason judges the data window and names the limit it meets.
    init.max_image_width = 0;
    init.max_image_height = 0;
    init.max_tile_width = kMaxImageSide;
    init.max_tile_height = kMaxImageSide;
    init.flags = EXR_CONTEXT_FLAG_SILENT_HEADER_PARSE | EXR_CONTEXT_FLAG_DISABLE_CHUNK_RECONSTRUCTION;
    init.error_handler_fn = [](exr_const_context_t, exr_result_t, const char* message) {
        LogLibraryMessage("OpenEXR", message);
    };
    const exr_result_t started = exr_start_read(&context.context, "image file", &init);
    if (started == EXR_ERR_OUT_OF_MEMORY)
        return OutOfMemoryReason();
    if (started != EXR_ERR_SUCCESS || exr_get_count(context.context, &headers.parts) != EXR_ERR_SUCCESS ||
        headers.parts < 1)
        return DamagedReason();
    return wxString();
}

bool IsDeep(exr_storage_t storage)
{
    return storage == EXR_STORAGE_DEEP_SCANLINE || storage == EXR_STORAGE_DEEP_TILED;
}

// The part the picture is read from: the first flat one with colour channels (a depth pass may come first). Empty
// when there is one, else why the file holds no picture; in a file of several parts, a reason about the part with
// the colour names it.
wxString ChoosePart(exr_context_t context, int parts, int& part, std::vector<ExrChannel>& channels,
                    ChannelChoice& choice)
{
    std::vector<std::string> passedOver;
    bool deep = false;
    for (int p = 0; p < parts; ++p)
    {
        exr_storage_t storage{};
        const exr_attr_chlist_t* list = nullptr;
        if (exr_get_storage(context, p, &storage) != EXR_ERR_SUCCESS ||
            exr_get_channels(context, p, &list) != EXR_ERR_SUCCESS)
            return DamagedReason();
        std::vector<ExrChannel> listed = ListChannels(list);
        deep = deep || IsDeep(storage);
        if (IsDeep(storage) || ColourLayers(listed).empty())
        {
            for (const ExrChannel& channel : listed)
                if (std::find(passedOver.begin(), passedOver.end(), channel.name) == passedOver.end())
                    passedOver.push_back(channel.name);
            continue;
        }
        part = p;
        channels = std::move(listed);
        wxString reason = ChooseChannels(channels, choice);
        if (parts == 1 || reason.empty())
            return reason;
        const char* name = nullptr;
        const wxString named = exr_get_name(context, p, &name) == EXR_ERR_SUCCESS && name && *name
                                   ? wxString::Format(" (\"%s\")", wxString::FromUTF8(name))
                                   : wxString();
        return wxString::Format("in part %d of %d%s, which holds its colour, ", p + 1, parts, named) + reason;
    }
    if (deep)
        return "it holds deep data (any number of samples for each pixel), not a flat picture";
    if (passedOver.empty())
        return "it holds no channels at all";
    return (parts == 1 ? wxString("it holds") : wxString::Format("its %d parts hold", parts)) + " only the channels " +
           NameList(passedOver) + ": no colour";
}

// The chosen part's data window, size and chunks; every chunk the picture is read from must lie inside the file.
// Empty when they do, else why not.
wxString PlanRead(exr_context_t context, const OpenedFile& file, const ExrHeaders& headers,
                  const ChannelChoice& choice, ExrReadPlan& plan)
{
    if (exr_get_data_window(context, plan.part, &plan.window) != EXR_ERR_SUCCESS ||
        exr_get_compression(context, plan.part, &plan.compression) != EXR_ERR_SUCCESS)
        return DamagedReason();
    const long long width = static_cast<long long>(plan.window.max.x) - plan.window.min.x + 1;
    const long long height = static_cast<long long>(plan.window.max.y) - plan.window.min.y + 1;
    const wxString tooLarge = SizeReason(width, height, static_cast<unsigned>(choice.layout.bpp));
    if (!tooLarge.empty())
        return tooLarge;
    plan.width = static_cast<int>(width);
    plan.height = static_cast<int>(height);
    plan.layout = choice.layout;
    if (!PlanChunkGrid(context, plan))
        return DamagedReason();
    // The part's chunk table follows those of the parts before it.
    std::uint64_t tableStart = headers.end;
    std::uint64_t tablesEnd = headers.end;
    for (int p = 0; p < headers.parts; ++p)
    {
        int32_t chunks = 0;
        if (exr_get_chunk_count(context, p, &chunks) != EXR_ERR_SUCCESS || chunks < 0)
            return DamagedReason();
        tableStart += p < plan.part ? 8 * static_cast<std::uint64_t>(chunks) : 0;
        tablesEnd += 8 * static_cast<std::uint64_t>(chunks);
    }
    const wxString problem = CheckChunks(context, file, tableStart, tablesEnd, plan, headers.multiPart);
    if (!problem.empty())
        return problem;
    return ChunksFollowTheTables(file, headers.end, tablesEnd) ? wxString() : DamagedReason();
}

}  // namespace

// Whether the core library's decoders read the picture: where they are right, for a single part, every channel
// in full resolution and the chosen ones in half or float. Each file channel then goes to its place in a pixel or
// is passed over.
bool PlanCoreDecoding(int parts, const std::vector<ExrChannel>& channels, const ChannelChoice& choice,
                      ExrReadPlan& plan)
{
    bool core = parts == 1 && !choice.luminanceChroma && CoreDecodes(plan, channels);
    plan.channelCount = static_cast<int>(channels.size());
    for (size_t c = 0; core && c < channels.size(); ++c)
    {
        core = !channels[c].SubSampled();
        plan.sampleBytes.push_back(channels[c].type == EXR_PIXEL_HALF ? 2 : 4);
        plan.sampleTypes.push_back(channels[c].type);
        plan.offsets.push_back(-1);
    }
    const int bitmapChannels = choice.layout.bytesPerPixel / 4;
    for (int i = 0; core && i < bitmapChannels; ++i)
    {
        const int source = choice.source[i];
        if (source < 0)
            plan.zeroOffsets.push_back(4 * i);
        else if (channels[static_cast<size_t>(source)].type == EXR_PIXEL_UINT)
            core = false;
        else
            plan.offsets[static_cast<size_t>(source)] = 4 * i;
    }
    return core;
}

namespace {

// The C++ library's decoding, its exceptions turned into reasons: memory that runs out as memory, the rest as damage.
FileReading DecodeWithLibrary(const OpenedFile& file, const std::vector<ExrChannel>& channels,
                              const ChannelChoice& choice, const ExrReadPlan& plan, FreeImagePtr& image,
                              ProgressSink* progress)
{
    try
    {
        image = DecodeInLibrary(file, channels, choice, plan, progress);
    }
    catch (const std::bad_alloc&)
    {
        image.reset();
        return FileReading::Refuse(OutOfMemoryReason());
    }
    catch (const std::exception& error)
    {
        LogLibraryMessage("OpenEXR", error.what());
        image.reset();
        // The library hands a failure on one of its threads on as an error of its own, with the failure's text.
        if (std::strstr(error.what(), "std::bad_alloc"))
            return FileReading::Refuse(OutOfMemoryReason());
    }
    return image ? FileReading::Done() : FileReading::Refuse(DamagedReason());
}

}  // namespace

wxString PlanFile(std::FILE* stream, OpenedFile& file, ExrContext& context, ExrFilePlan& planned)
{
    wxString problem = StartReading(stream, file, context, planned.headers);
    if (problem.empty())
        problem = ChoosePart(context.context, planned.headers.parts, planned.plan.part, planned.channels,
                             planned.choice);
    if (problem.empty())
        problem = PlanRead(context.context, file, planned.headers, planned.choice, planned.plan);
    return problem;
}

namespace {

FileReading DecodeFile(std::FILE* stream, OpenedFile& file, FreeImagePtr& image, ProgressSink* progress)
{
    ExrContext context;
    ExrFilePlan planned;
    const wxString problem = PlanFile(stream, file, context, planned);
    if (!problem.empty())
        return FileReading::Refuse(problem);
    const std::vector<ExrChannel>& channels = planned.channels;
    const ChannelChoice& choice = planned.choice;
    ExrReadPlan& plan = planned.plan;
    if (PlanCoreDecoding(planned.headers.parts, channels, choice, plan))
        return DecodeChunks(context.context, plan, image, progress);
    if (!ChunksFillTheirRows(context.context, plan))
        return FileReading::Refuse(DamagedReason());
    return DecodeWithLibrary(file, channels, choice, plan, image, progress);
}

}  // namespace

FileReading ReadExrFile(std::FILE* stream, FreeImagePtr& image, ProgressSink* progress)
{
    image.reset();
    OpenedFile file;
    file.descriptor = fileno(stream);
    const FileReading reading = DecodeFile(stream, file, image, progress);
    // A read the system failed is why, whatever the decoders made of the bytes it did not bring.
    if (reading.plan == FileReading::Plan::Refused && file.readError->load() != 0)
        return FileReading::Refuse(CannotReadReason(file.readError->load()));
    return reading;
}
