#include "imaging/ExrCodec.h"
#include "imaging/ImageFile.h"
#include "imaging/LibraryMessages.h"
#include "imaging/PizChunk.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfIO.h>
#include <OpenEXR/ImfInputFile.h>
#include <OpenEXR/ImfInputPart.h>
#include <OpenEXR/ImfMultiPartInputFile.h>
#include <OpenEXR/ImfRgbaYca.h>
#include <OpenEXR/ImfStandardAttributes.h>
#include <OpenEXR/ImfThreading.h>
#include <OpenEXR/IexBaseExc.h>
#include <OpenEXR/openexr.h>
#include <Imath/half.h>
#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/FreshPages.h"
#include "platform/ParallelRows.h"
#include "platform/SafeFile.h"

namespace {

// The context of one file; finished on every path.
struct ExrContext
{
    exr_context_t context = nullptr;
    ~ExrContext()
    {
        if (context)
            exr_finish(&context);
    }
};

// Where each channel of the bitmap lies in a pixel: byte offset, or -1 when the bitmap has no such channel.
struct PixelLayout
{
    FREE_IMAGE_TYPE type = FIT_UNKNOWN;
    int bytesPerPixel = 0;
    int bpp = 0;
};

// Byte offset of the named channel inside a pixel of the layout, -1 when the layout has none.
int ChannelOffset(const PixelLayout& layout, const char* name)
{
    const std::string channel(name);
    if (layout.type == FIT_FLOAT)
        return channel == "Y" ? 0 : -1;
    if (channel == "R")
        return 0;
    if (channel == "G")
        return 4;
    if (channel == "B")
        return 8;
    if (channel == "A" && layout.type == FIT_RGBAF)
        return 12;
    return -1;
}

// A chunk's top-left pixel, counted from the data window's top-left corner. (The library gives a tile's place as
// tile numbers and a scanline block's as a file row.)
struct ChunkPlace
{
    int x = 0;
    int y = 0;
};

// Points every channel of a chunk's pipeline at its place in the bitmap: the chunk's top row (from the data
// window's top) is library row height - 1 - row, and the next row lies one pitch lower in memory. `offsets` holds
// each channel's byte offset in a bitmap pixel, -1 for a channel the bitmap has no room for.
void AimChannels(exr_coding_channel_info_t* channels, int count, const ChunkPlace& place, FIBITMAP* image,
                 const PixelLayout& layout, bool decoding, const int* offsets)
{
    const int height = static_cast<int>(FreeImage_GetHeight(image));
    const int pitch = static_cast<int>(FreeImage_GetPitch(image));
    BYTE* row = FreeImage_GetScanLine(image, height - 1 - place.y);
    BYTE* first = row + static_cast<ptrdiff_t>(place.x) * layout.bytesPerPixel;
    for (int c = 0; c < count; ++c)
    {
        exr_coding_channel_info_t& channel = channels[c];
        const int offset = offsets[c];
        channel.user_pixel_stride = layout.bytesPerPixel;
        channel.user_line_stride = -pitch;
        channel.user_data_type = EXR_PIXEL_FLOAT;
        channel.user_bytes_per_element = 4;
        if (decoding)
            channel.decode_to_ptr = offset < 0 ? nullptr : first + offset;
        else
            channel.encode_from_ptr = first + offset;
    }
}

// The chunks of level 0 in file order: scanline blocks from the top, or tiles row by row.
struct ChunkGrid
{
    bool tiled = false;
    int count = 0;
    int linesPerChunk = 0;
    int tilesAcross = 0;
    int tileWidth = 0;
    int tileHeight = 0;

    ChunkPlace Place(int index) const
    {
        if (tiled)
            return ChunkPlace{index % tilesAcross * tileWidth, index / tilesAcross * tileHeight};
        return ChunkPlace{0, index * linesPerChunk};
    }
};

ChunkGrid ScanlineGrid(int linesPerChunk, int height)
{
    ChunkGrid grid;
    grid.linesPerChunk = linesPerChunk;
    grid.count = static_cast<int>((static_cast<long long>(height) + linesPerChunk - 1) / linesPerChunk);
    return grid;
}

// Tiles of one level covering width x height; no tiles (count 0) when there would be more than an int counts.
ChunkGrid TileGrid(int tileWidth, int tileHeight, int width, int height)
{
    ChunkGrid grid;
    grid.tiled = true;
    grid.tileWidth = tileWidth;
    grid.tileHeight = tileHeight;
    grid.tilesAcross = (width + tileWidth - 1) / tileWidth;
    const long long tiles = static_cast<long long>(grid.tilesAcross) * ((height + tileHeight - 1) / tileHeight);
    grid.count = tiles > 0x7fffffff ? 0 : static_cast<int>(tiles);
    return grid;
}

// What a file's colour channels are called: the name after the last dot, without regard to case.
enum ColourRole
{
    kRed,
    kGreen,
    kBlue,
    kAlpha,
    kLuminance,
    kRedChroma,
    kBlueChroma,
    kRoleCount,
    kNoRole = -1,
};

std::string Lowered(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

int RoleOf(const std::string& base)
{
    static const char* const names[kRoleCount] = {"r", "g", "b", "a", "y", "ry", "by"};
    const std::string lower = Lowered(base);
    for (int role = 0; role < kRoleCount; ++role)
        if (lower == names[role])
            return role;
    return kNoRole;
}

// One channel of the file as the header lists it.
struct ExrChannel
{
    std::string name;
    std::string layer;  // the part of the name before the last dot; empty for the file's own channels
    int role = kNoRole;
    exr_pixel_type_t type{};
    int xSampling = 1;
    int ySampling = 1;
    bool SubSampled() const { return xSampling != 1 || ySampling != 1; }
};

std::vector<ExrChannel> ListChannels(const exr_attr_chlist_t* list)
{
    std::vector<ExrChannel> channels;
    for (int i = 0; list && i < list->num_channels; ++i)
    {
        const exr_attr_chlist_entry_t& entry = list->entries[i];
        ExrChannel channel;
        channel.name.assign(entry.name.str ? entry.name.str : "", static_cast<size_t>(std::max(0, entry.name.length)));
        const size_t dot = channel.name.rfind('.');
        channel.layer = dot == std::string::npos ? std::string() : channel.name.substr(0, dot);
        channel.role = RoleOf(dot == std::string::npos ? channel.name : channel.name.substr(dot + 1));
        channel.type = entry.pixel_type;
        channel.xSampling = entry.x_sampling;
        channel.ySampling = entry.y_sampling;
        channels.push_back(std::move(channel));
    }
    return channels;
}

// "a, b, c", or the first few and how many more, for a message.
wxString NameList(const std::vector<std::string>& names)
{
    constexpr size_t kShown = 8;
    wxString text;
    for (size_t i = 0; i < names.size() && i < kShown; ++i)
        text += (i ? ", " : "") + wxString::FromUTF8(names[i]);
    if (names.size() > kShown)
        text += wxString::Format(" and %zu more", names.size() - kShown);
    return text;
}

// Which of the file's channels make the picture, and the bitmap they fill.
struct ChannelChoice
{
    PixelLayout layout;
    bool luminanceChroma = false;
    bool subSampledChroma = false;  // chroma at half the width and height, as the RGBA interface writes it
    std::string layer;
    // For each bitmap channel (red, green, blue, alpha; grey in the first): the file channel that fills it, -1 for
    // one the file lacks, which reads as 0. For luminance and chroma: RY, Y, BY and A, in the places the
    // luminance-chroma conversion takes them from.
    int source[4] = {-1, -1, -1, -1};
};

// Whether the layer holds a vector (X and Y, and maybe Z: a normal, a position, a motion), whose Y is no luminance.
bool HoldsVector(const std::vector<ExrChannel>& channels, const std::string& layer)
{
    return std::any_of(channels.begin(), channels.end(), [&](const ExrChannel& channel) {
        return channel.layer == layer && Lowered(channel.name.substr(layer.empty() ? 0 : layer.size() + 1)) == "x";
    });
}

// The layers that hold colour (R, G, B, or Y beside no X), the file's own as "", in the order of their first
// channel.
std::vector<std::string> ColourLayers(const std::vector<ExrChannel>& channels)
{
    std::vector<std::string> layers;
    for (const ExrChannel& channel : channels)
        if ((channel.role == kRed || channel.role == kGreen || channel.role == kBlue ||
             (channel.role == kLuminance && !HoldsVector(channels, channel.layer))) &&
            std::find(layers.begin(), layers.end(), channel.layer) == layers.end())
            layers.push_back(channel.layer);
    return layers;
}

// Luminance with its chroma: at full resolution, or with the chroma at half the width and height. The rest is
// refused: neither the RGBA interface nor the conversion of full-resolution files reads it.
wxString ChooseLuminanceChroma(const std::vector<ExrChannel>& channels, const int* found, ChannelChoice& choice)
{
    choice.luminanceChroma = true;
    choice.layout = found[kAlpha] >= 0 ? PixelLayout{FIT_RGBAF, 16, 128} : PixelLayout{FIT_RGBF, 12, 96};
    choice.source[0] = found[kRedChroma];
    choice.source[1] = found[kLuminance];
    choice.source[2] = found[kBlueChroma];
    choice.source[3] = found[kAlpha];
    const auto sampled = [&](int role, int x, int y) {
        return found[role] < 0 || (channels[static_cast<size_t>(found[role])].xSampling == x &&
                                   channels[static_cast<size_t>(found[role])].ySampling == y);
    };
    if (!sampled(kLuminance, 1, 1) || !sampled(kAlpha, 1, 1))
        return "its luminance (Y) is sub-sampled, a layout this program does not read";
    if (sampled(kRedChroma, 1, 1) && sampled(kBlueChroma, 1, 1))
        return wxString();
    choice.subSampledChroma = true;
    if (sampled(kRedChroma, 2, 2) && sampled(kBlueChroma, 2, 2))
        return wxString();
    return "its chroma (RY, BY) is sub-sampled other than to half the width and height, a layout this program "
           "does not read";
}

// The colour channels of the file's own, or of its one layer that has any: R, G, B and A; one of R, G, B alone,
// or Y alone, as grey; Y with RY and BY as luminance and chroma. Every other channel is passed over. Empty when
// the channels make a picture, else the reason they make none; channels that hold no colour at all are the
// caller's to tell.
wxString ChooseChannels(const std::vector<ExrChannel>& channels, ChannelChoice& choice)
{
    const std::vector<std::string> layers = ColourLayers(channels);
    if (std::find(layers.begin(), layers.end(), std::string()) != layers.end())
        choice.layer.clear();
    else if (layers.size() == 1)
        choice.layer = layers.front();
    else
        return "its colour channels lie in several layers (" + NameList(layers) + ") and it has none of its own";

    int found[kRoleCount] = {-1, -1, -1, -1, -1, -1, -1};
    for (size_t i = 0; i < channels.size(); ++i)
        if (channels[i].layer == choice.layer && channels[i].role != kNoRole && found[channels[i].role] < 0)
            found[channels[i].role] = static_cast<int>(i);
    const int colours = (found[kRed] >= 0) + (found[kGreen] >= 0) + (found[kBlue] >= 0);
    if (colours == 0 && found[kLuminance] >= 0 && (found[kRedChroma] >= 0 || found[kBlueChroma] >= 0))
        return ChooseLuminanceChroma(channels, found, choice);
    if (colours <= 1)
    {
        choice.layout = PixelLayout{FIT_FLOAT, 4, 32};
        choice.source[0] = std::max({found[kRed], found[kGreen], found[kBlue], colours ? -1 : found[kLuminance]});
    }
    else
    {
        choice.layout = found[kAlpha] >= 0 ? PixelLayout{FIT_RGBAF, 16, 128} : PixelLayout{FIT_RGBF, 12, 96};
        for (int role : {kRed, kGreen, kBlue, kAlpha})
            choice.source[role] = found[role];
    }
    for (int i = 0; i < 4; ++i)
        if (choice.source[i] >= 0 && channels[static_cast<size_t>(choice.source[i])].SubSampled())
            return "its colour channels are sub-sampled, a layout this program does not read";
    return wxString();
}

// What a readable file holds and where its pixels go in the bitmap.
struct ExrReadPlan
{
    int part = 0;  // the one read: the first that holds colour
    PixelLayout layout;
    exr_compression_t compression{};
    exr_attr_box2i_t window{};
    int width = 0;
    int height = 0;
    ChunkGrid grid;
    // The file's channels in the order a chunk stores them: each one's byte offset in a bitmap pixel (-1 for one
    // passed over) and the bytes of one of its samples.
    int channelCount = 0;
    std::vector<int> offsets;
    std::vector<int> sampleBytes;
    // Bitmap channels the file lacks, set to 0 as their pixels are placed.
    std::vector<int> zeroOffsets;
};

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

// The chunk `index` of the grid, as the file's chunk table and the chunk's own header describe it.
exr_result_t ReadChunkInfo(exr_context_t context, const ExrReadPlan& plan, int index, exr_chunk_info_t& chunk)
{
    const ChunkGrid& grid = plan.grid;
    return grid.tiled ? exr_read_tile_chunk_info(context, plan.part, index % grid.tilesAcross,
                                                 index / grid.tilesAcross, 0, 0, &chunk)
                      : exr_read_scanline_chunk_info(context, plan.part,
                                                     plan.window.min.y + index * grid.linesPerChunk, &chunk);
}

// The exact floats of `count` halves (two bytes each, not aligned), NaN payloads and subnormals included, as the
// image library's reader gives them: the exponent moved to the float's bias, an infinity's or NaN's further to the
// top, and a subnormal made normal with one more in the exponent and the implicit one taken off by a subtraction
// that is exact in float. The cases are picked by masks rather than branches, so that the compiler turns the loop
// into vector instructions.
void HalvesToFloats(const std::uint8_t* halves, float* floats, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        std::uint16_t stored;
        std::memcpy(&stored, halves + 2 * i, 2);
        const std::uint32_t half = stored;
        const std::uint32_t magnitude = (half & 0x7fffu) << 13;
        const std::uint32_t exponent = magnitude & 0x0f800000u;
        // All ones where the half is an infinity or NaN, and where it is zero or subnormal.
        const std::uint32_t top = 0u - static_cast<std::uint32_t>(exponent == 0x0f800000u);
        const std::uint32_t small = 0u - static_cast<std::uint32_t>(exponent == 0);
        const std::uint32_t bits =
            magnitude + ((127u - 15u) << 23) + (top & ((128u - 16u) << 23)) + (small & (1u << 23));
        float value;
        std::memcpy(&value, &bits, 4);
        value -= 6.103515625e-05f;
        std::uint32_t normalised;
        std::memcpy(&normalised, &value, 4);
        const std::uint32_t result = ((bits & ~small) | (normalised & small)) | (half & 0x8000u) << 16;
        std::memcpy(floats + i, &result, 4);
    }
}

// Halves and floats are turned a block at a time: a few KiB on the stack, in the first level of the cache.
constexpr size_t kHalfBlock = 512;

// A row of `width` pixels of `channels` halves each (grey, RGB or RGBA, as a strip of halves holds them) as float
// RGB, grey in all three.
void HalfPixelsToRgb(const std::uint8_t* pixels, int channels, size_t width, FIRGBF* out)
{
    if (channels == 3)
    {
        HalvesToFloats(pixels, reinterpret_cast<float*>(out), 3 * width);
        return;
    }
    const auto step = static_cast<size_t>(channels);
    const size_t green = channels == 1 ? 0 : 1, blue = channels == 1 ? 0 : 2;
    float floats[kHalfBlock * 4];
    for (size_t first = 0; first < width; first += kHalfBlock)
    {
        const size_t n = std::min(kHalfBlock, width - first);
        HalvesToFloats(pixels + 2 * first * step, floats, n * step);
        for (size_t i = 0; i < n; ++i)
            out[first + i] = FIRGBF{floats[i * step], floats[i * step + green], floats[i * step + blue]};
    }
}

// `count` samples of one channel (not aligned; halves or floats, of `sampleBytes` each) as floats.
void SamplesToFloats(const std::uint8_t* samples, size_t sampleBytes, size_t count, float* floats)
{
    if (sampleBytes == 4)
    {
        std::memcpy(floats, samples, 4 * count);
        return;
    }
    HalvesToFloats(samples, floats, count);
}

// `count` pixels of a bitmap row from the planes of their channels, each pixel written whole.
template <int Channels>
void InterleavePlanes(const float (*planes)[kHalfBlock], size_t count, float* row)
{
    for (size_t i = 0; i < count; ++i)
        for (int k = 0; k < Channels; ++k)
            row[i * Channels + k] = planes[k][i];
}

// Puts one chunk line (each channel's run of `width` samples in file order, not aligned) into a bitmap row, a block
// of pixels at a time: the block's samples turned to floats channel by channel, then its pixels written whole.
void PlaceLine(const std::uint8_t* line, const ExrReadPlan& plan, int width, float* row)
{
    const int channels = plan.layout.bytesPerPixel / 4;
    float planes[4][kHalfBlock];
    for (const int offset : plan.zeroOffsets)
        std::fill_n(planes[offset / 4], kHalfBlock, 0.0f);
    const auto count = static_cast<size_t>(width);
    for (size_t first = 0; first < count; first += kHalfBlock)
    {
        const size_t n = std::min(kHalfBlock, count - first);
        const std::uint8_t* run = line;
        for (size_t c = 0; c < static_cast<size_t>(plan.channelCount); ++c)
        {
            const auto sample = static_cast<size_t>(plan.sampleBytes[c]);
            if (plan.offsets[c] >= 0)
                SamplesToFloats(run + first * sample, sample, n, planes[plan.offsets[c] / 4]);
            run += count * sample;
        }
        float* to = row + first * static_cast<size_t>(channels);
        if (channels == 3)
            InterleavePlanes<3>(planes, n, to);
        else if (channels == 4)
            InterleavePlanes<4>(planes, n, to);
        else
            InterleavePlanes<1>(planes, n, to);
    }
}

// Puts a chunk's unpacked bytes (line after line, in each line the channels' runs in file order) into the
// bitmap, whose rows lie bottom-up; `place` counts from the bitmap's top row, which need not be the picture's.
// False when the bytes are not the size the chunk's shape asks for, or the chunk lies outside the bitmap.
bool PlaceChunkPixels(const std::uint8_t* unpacked, size_t size, const exr_chunk_info_t& chunk,
                      const ChunkPlace& place, const ExrReadPlan& plan, FIBITMAP* image)
{
    size_t lineBytes = 0;
    for (int c = 0; c < plan.channelCount; ++c)
        lineBytes += static_cast<size_t>(chunk.width) * static_cast<size_t>(plan.sampleBytes[static_cast<size_t>(c)]);
    const int height = static_cast<int>(FreeImage_GetHeight(image));
    if (chunk.width < 1 || chunk.height < 1 || place.x < 0 || place.y < 0 ||
        place.x + chunk.width > static_cast<int>(FreeImage_GetWidth(image)) || place.y + chunk.height > height ||
        lineBytes * static_cast<size_t>(chunk.height) != size)
        return false;
    const auto bytesPerPixel = static_cast<size_t>(plan.layout.bytesPerPixel);
    for (int line = 0; line < chunk.height; ++line)
        PlaceLine(unpacked + lineBytes * static_cast<size_t>(line), plan, chunk.width,
                  reinterpret_cast<float*>(FreeImage_GetScanLine(image, height - 1 - (place.y + line)) +
                                           static_cast<size_t>(place.x) * bytesPerPixel));
    return true;
}

// Whether a compressed B44 or B44A chunk is exactly the blocks its channels' samples make: each 4 x 4 block of
// half samples 14 bytes, or 3 for a flat one, and samples of other types as they are. Both libraries' decoders
// take bytes left over without a word, and the core one would place them as the next rows.
bool B44ChunkIsWhole(const std::uint8_t* packed, std::uint64_t size, const exr_coding_channel_info_t* channels,
                     int count)
{
    std::uint64_t at = 0;
    for (int c = 0; c < count; ++c)
    {
        const exr_coding_channel_info_t& channel = channels[c];
        const auto across = static_cast<std::uint64_t>(std::max(0, channel.width));
        const auto down = static_cast<std::uint64_t>(std::max(0, channel.height));
        if (channel.data_type != EXR_PIXEL_HALF)
        {
            at += across * down * static_cast<std::uint64_t>(std::max<int>(0, channel.bytes_per_element));
            continue;
        }
        const std::uint64_t blocks = (across + 3) / 4 * ((down + 3) / 4);
        for (std::uint64_t block = 0; block < blocks; ++block)
        {
            if (at + 3 > size)
                return false;
            // A flat block's third byte is its marker, an exponent no full block starts with.
            at += packed[at + 2] >= (13 << 2) ? 3 : 14;
        }
    }
    return at == size;
}

std::uint64_t LittleEndian(const std::uint8_t* bytes, int count)
{
    std::uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

// How a DWA chunk stores a channel whose name ends in `suffix` (after its last dot) and whose samples are of `type`.
struct DwaRule
{
    std::string suffix;
    bool anyCase = false;
    int scheme = 0;  // 0 as it is, 1 as 8 x 8 blocks of which each has one DC value, 2 run-length coded
    int type = 0;
};

// The rules of version 1, which its chunks do not hold: colour, luminance and chroma as blocks and alpha run-length
// coded, names in any case.
const std::vector<DwaRule>& DwaVersion1Rules()
{
    static const std::vector<DwaRule> rules = [] {
        std::vector<DwaRule> list;
        for (const char* name : {"r", "red", "g", "grn", "green", "b", "blu", "blue", "y", "by", "ry"})
            for (const int type : {EXR_PIXEL_HALF, EXR_PIXEL_FLOAT})
                list.push_back(DwaRule{name, true, 1, type});
        for (const int type : {EXR_PIXEL_UINT, EXR_PIXEL_HALF, EXR_PIXEL_FLOAT})
            list.push_back(DwaRule{"a", true, 2, type});
        return list;
    }();
    return rules;
}

// Version 2's rules, which start at `at`: their bytes (a 16-bit count of them, itself included), then each rule's
// name, a byte of flags and a byte of type. False when they do not lie inside the chunk's `size` bytes.
bool ReadDwaRules(const std::uint8_t* packed, std::uint64_t at, std::uint64_t size, std::uint64_t& rulesSize,
                  std::vector<DwaRule>& rules)
{
    if (at + 2 > size)
        return false;
    rulesSize = LittleEndian(packed + at, 2);
    if (rulesSize < 2 || rulesSize > size - at)
        return false;
    for (std::uint64_t end = at + rulesSize, next = at + 2; next < end;)
    {
        const auto* text = reinterpret_cast<const char*>(packed + next);
        const size_t length = strnlen(text, static_cast<size_t>(end - next));
        if (next + length + 3 > end)
            return false;
        DwaRule rule;
        rule.suffix.assign(text, length);
        next += length + 1;
        // The flags: the colour-set place above 4 bits, the scheme in bits 2 and 3, any case in bit 0.
        rule.anyCase = (packed[next] & 1) != 0;
        rule.scheme = (packed[next] >> 2) & 3;
        rule.type = packed[next + 1];
        next += 2;
        rules.push_back(std::move(rule));
    }
    return true;
}

// What a DWA chunk's channels make by their rules: blocks, and bytes run-length coded and stored as they are.
struct DwaShares
{
    std::uint64_t blocks = 0;
    std::uint64_t rleBytes = 0;
    std::uint64_t plainBytes = 0;
};

DwaShares ShareDwaChannels(const exr_coding_channel_info_t* channels, int count, const std::vector<DwaRule>& rules)
{
    DwaShares shares;
    for (int c = 0; c < count; ++c)
    {
        const exr_coding_channel_info_t& channel = channels[c];
        const std::string name = channel.channel_name ? channel.channel_name : "";
        const size_t dot = name.find_last_of('.');
        const std::string suffix = dot == std::string::npos ? name : name.substr(dot + 1);
        int scheme = 0;
        for (const DwaRule& rule : rules)
            if (rule.type == channel.data_type &&
                (rule.anyCase ? Lowered(rule.suffix) == Lowered(suffix) : rule.suffix == suffix))
            {
                scheme = rule.scheme;
                break;
            }
        const auto across = static_cast<std::uint64_t>(std::max(0, channel.width));
        const auto down = static_cast<std::uint64_t>(std::max(0, channel.height));
        const std::uint64_t bytes = across * down * static_cast<std::uint64_t>(std::max<int>(0, channel.bytes_per_element));
        if (scheme == 1)
            shares.blocks += (across + 7) / 8 * ((down + 7) / 8);
        else if (scheme == 2)
            shares.rleBytes += bytes;
        else
            shares.plainBytes += bytes;
    }
    return shares;
}

// Whether a DWAA or DWAB chunk's own counts are those its channels' samples make. The chunk starts with eleven
// 64-bit counts (version, the sizes of its parts, how many AC and DC values it holds), in version 2 the rules that
// say how each channel is stored, and then its parts. The C++ library's decoder takes counts short of the window's,
// or a part missing, and fills the rest from memory, so each count is compared here, and each part's size one by
// one against what is left of the chunk: they are 64-bit values whose sum can wrap.
bool DwaChunkIsWhole(const std::uint8_t* packed, std::uint64_t size, const exr_coding_channel_info_t* channels,
                     int count)
{
    enum { kVersion, kPlainUnpacked, kPlainPacked, kAcPacked, kDcPacked, kRlePacked, kRleUnpacked, kRleRaw,
           kAcCount, kDcCount, kAcCompression, kCounts };
    constexpr std::uint64_t kHeader = 8 * kCounts;
    if (size < kHeader)
        return false;
    std::uint64_t counts[kCounts];
    for (int i = 0; i < kCounts; ++i)
        counts[i] = LittleEndian(packed + 8 * i, 8);
    if (counts[kVersion] != 1 && counts[kVersion] != 2)
        return false;
    std::uint64_t rulesSize = 0;
    std::vector<DwaRule> stored;
    if (counts[kVersion] == 2 && !ReadDwaRules(packed, kHeader, size, rulesSize, stored))
        return false;
    const DwaShares shares = ShareDwaChannels(channels, count, counts[kVersion] == 1 ? DwaVersion1Rules() : stored);
    // Every block holds its DC value and 1 to 63 AC values (an end of block, or the last value).
    if (counts[kDcCount] != shares.blocks || counts[kRleRaw] != shares.rleBytes ||
        counts[kPlainUnpacked] != shares.plainBytes || counts[kAcCount] < shares.blocks ||
        counts[kAcCount] / 63 > shares.blocks)
        return false;
    // Each part its values need is there, and inside the chunk (some writers leave a byte after them).
    const std::pair<int, int> parts[] = {
        {kPlainUnpacked, kPlainPacked}, {kAcCount, kAcPacked}, {kDcCount, kDcPacked}, {kRleRaw, kRlePacked}};
    std::uint64_t left = size - kHeader - rulesSize;
    for (const auto& [values, part] : parts)
    {
        if ((counts[values] > 0 && counts[part] == 0) || counts[part] > left)
            return false;
        left -= counts[part];
    }
    return true;
}

bool IsB44(exr_compression_t compression)
{
    return compression == EXR_COMPRESSION_B44 || compression == EXR_COMPRESSION_B44A;
}

// A buffer reused from chunk to chunk; grown without clearing, as every byte is written before it is read. One that
// cannot be had throws std::bad_alloc: the picture then wants more memory than there is, and the chunk is not
// damaged.
class ScratchBuffer
{
public:
    std::uint8_t* Room(size_t bytes)
    {
        if (bytes > m_size)
        {
            m_data.reset();
            m_size = 0;
            m_data.reset(new std::uint8_t[bytes]);
            m_size = bytes;
        }
        return m_data.get();
    }

private:
    std::unique_ptr<std::uint8_t[]> m_data;
    size_t m_size = 0;
};

// Whether a step of the core library succeeded; its running out of memory throws std::bad_alloc, so that it is told
// as memory, not as a damaged chunk.
bool Succeeded(exr_result_t result)
{
    if (result == EXR_ERR_OUT_OF_MEMORY)
        throw std::bad_alloc();
    return result == EXR_ERR_SUCCESS;
}

struct DecompressorFree
{
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// A decompressor made with the first chunk that needs one.
class Inflater
{
public:
    libdeflate_decompressor* Get()
    {
        if (!m_inflater)
            m_inflater.reset(libdeflate_alloc_decompressor());
        if (!m_inflater)
            throw std::bad_alloc();
        return m_inflater.get();
    }

private:
    std::unique_ptr<libdeflate_decompressor, DecompressorFree> m_inflater;
};

// Whether a compressed PXR24 chunk inflates to exactly the bytes its channels' samples make there: two a half, three
// a float (its highest 24 bits), four an unsigned int. The core library takes a float chunk that makes more, and
// reads its samples out of line.
bool Pxr24ChunkIsWhole(Inflater& inflater, ScratchBuffer& work, const std::uint8_t* packed, std::uint64_t size,
                       const exr_coding_channel_info_t* channels, int count)
{
    std::uint64_t bytes = 0;
    for (int c = 0; c < count; ++c)
    {
        const exr_coding_channel_info_t& channel = channels[c];
        const int sample = channel.data_type == EXR_PIXEL_HALF ? 2 : channel.data_type == EXR_PIXEL_FLOAT ? 3 : 4;
        bytes += static_cast<std::uint64_t>(std::max(0, channel.width)) *
                 static_cast<std::uint64_t>(std::max(0, channel.height)) * static_cast<std::uint64_t>(sample);
    }
    return libdeflate_zlib_decompress(inflater.Get(), packed, static_cast<size_t>(size), work.Room(bytes),
                                      static_cast<size_t>(bytes), nullptr) == LIBDEFLATE_SUCCESS;
}

// Turns the stored differences of a ZIP chunk back into bytes: each byte is the previous one plus the stored
// value less 128, a running sum that 16 bytes at a time takes four shifted adds.
void UndoZipDifferences(std::uint8_t* bytes, size_t size)
{
    size_t i = 0;
    std::uint8_t previous = 0;
#ifdef __SSE2__
    const __m128i bias = _mm_set1_epi8(static_cast<char>(-128));
    __m128i carry = _mm_setzero_si128();
    if (size > 0)
    {
        // The first byte is stored as it is: bias it up so that the sum below leaves it alone.
        bytes[0] = static_cast<std::uint8_t>(bytes[0] + 128);
        for (; i + 16 <= size; i += 16)
        {
            __m128i v = _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i)), bias);
            v = _mm_add_epi8(v, _mm_slli_si128(v, 1));
            v = _mm_add_epi8(v, _mm_slli_si128(v, 2));
            v = _mm_add_epi8(v, _mm_slli_si128(v, 4));
            v = _mm_add_epi8(v, _mm_slli_si128(v, 8));
            v = _mm_add_epi8(v, carry);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + i), v);
            carry = _mm_set1_epi8(static_cast<char>(bytes[i + 15]));
        }
        if (i > 0)
            previous = bytes[i - 1];
        else
            bytes[0] = static_cast<std::uint8_t>(bytes[0] - 128);
    }
#endif
    if (i == 0 && size > 0)
    {
        previous = bytes[0];
        i = 1;
    }
    for (; i < size; ++i)
        previous = bytes[i] = static_cast<std::uint8_t>(previous + bytes[i] - 128);
}

// Lays the first half of `from` (rounded up) into the even bytes of `to` and the rest into the odd ones.
void InterleaveHalves(const std::uint8_t* from, std::uint8_t* to, size_t size)
{
    const std::uint8_t* even = from;
    const std::uint8_t* odd = from + (size + 1) / 2;
    size_t i = 0;
#ifdef __SSE2__
    for (; i + 32 <= size; i += 32)
    {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(even + i / 2));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(odd + i / 2));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_unpacklo_epi8(a, b));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 16), _mm_unpackhi_epi8(a, b));
    }
#endif
    for (; i + 1 < size; i += 2)
    {
        to[i] = even[i / 2];
        to[i + 1] = odd[i / 2];
    }
    if (i < size)
        to[i] = even[i / 2];
}

// Undoes the ZIP layout of a chunk: a zlib stream of the bytes' differences, the even bytes of the data before
// the odd ones. The `packedSize` bytes at `chunk` are inflated in `work` and the `size` bytes they stand for laid
// back in `chunk`, which must have room for them.
bool InflateZipChunk(libdeflate_decompressor* inflater, std::uint8_t* chunk, size_t packedSize, std::uint8_t* work,
                     size_t size)
{
    if (libdeflate_zlib_decompress(inflater, chunk, packedSize, work, size, nullptr) != LIBDEFLATE_SUCCESS)
        return false;
    UndoZipDifferences(work, size);
    InterleaveHalves(work, chunk, size);
    return true;
}

// Decodes chunks into the bitmap, one after another, reusing its buffers. ZIP and uncompressed chunks, what
// rendered panoramas nearly always are, are read and inflated here with the faster inflater, PIZ chunks with a
// decoder of our own (the core library's takes twice the time on floats); the core library decompresses the
// others. Placing the pixels is always ours: the library's shortcut for four half channels puts
// them in the wrong places, and going around it cost a copy of every RGBA chunk.
class ChunkDecoder
{
public:
    ChunkDecoder(exr_context_t context, const ExrReadPlan& plan, FIBITMAP* image)
        : m_context(context), m_plan(plan), m_image(image)
    {
    }
    ChunkDecoder(const ChunkDecoder&) = delete;
    ChunkDecoder& operator=(const ChunkDecoder&) = delete;
    ~ChunkDecoder()
    {
        if (m_started)
            exr_decoding_destroy(m_context, &m_pipeline);
    }

    // Decodes into `image` from now on, which holds the picture's rows from `top` (from the data window's top) on.
    void Aim(FIBITMAP* image, int top)
    {
        m_image = image;
        m_top = top;
    }

    bool Decode(int index)
    {
        exr_chunk_info_t chunk{};
        if (ReadChunkInfo(m_context, m_plan, index, chunk) != EXR_ERR_SUCCESS)
            return false;
        ChunkPlace place = m_plan.grid.Place(index);
        place.y -= m_top;
        switch (m_plan.compression)
        {
        case EXR_COMPRESSION_NONE:
        case EXR_COMPRESSION_ZIP:
        case EXR_COMPRESSION_ZIPS:
        case EXR_COMPRESSION_PIZ:
            return DecodeHere(chunk, place);
        default:
            return DecodeInLibrary(chunk, place);
        }
    }

private:
    bool DecodeHere(const exr_chunk_info_t& chunk, const ChunkPlace& place)
    {
        const auto packedSize = static_cast<size_t>(chunk.packed_size);
        const auto size = static_cast<size_t>(chunk.unpacked_size);
        // One buffer holds the chunk as read and then as unpacked, so it has room for the larger of the two.
        std::uint8_t* bytes = m_chunk.Room(std::max<size_t>({packedSize, size, 1}));
        if (size == 0 || !Succeeded(exr_read_chunk(m_context, m_plan.part, &chunk, bytes)))
            return false;
        // A chunk that would not shrink is stored as it is.
        if (packedSize != size)
        {
            if (m_plan.compression == EXR_COMPRESSION_NONE)
                return false;
            if (m_plan.compression == EXR_COMPRESSION_PIZ)
            {
                // Unpacked into the chunk's own buffer, whose packed bytes the decoder has read through by then.
                if (!DecodePiz(bytes, packedSize, chunk, bytes, size))
                    return false;
            }
            else
            {
                std::uint8_t* work = m_work.Room(size);
                if (!InflateZipChunk(m_inflater.Get(), bytes, packedSize, work, size))
                    return false;
            }
        }
        return PlaceChunkPixels(bytes, size, chunk, place, m_plan, m_image);
    }

    bool DecodePiz(const std::uint8_t* packed, size_t packedSize, const exr_chunk_info_t& chunk, std::uint8_t* out,
                   size_t size)
    {
        m_pizChannels.assign(static_cast<size_t>(m_plan.channelCount), PizChannel{});
        for (size_t c = 0; c < m_pizChannels.size(); ++c)
            m_pizChannels[c] = PizChannel{chunk.width, m_plan.sampleBytes[c] / 2, 1};
        return m_piz.Decode(packed, packedSize, m_pizChannels.data(), m_plan.channelCount, chunk.start_y,
                            chunk.height, out, size);
    }

    // The pipeline's decompression, once the chunk's bytes are found to be what its rows make: the core library's B44
    // decompressor tells bytes that run short as lack of memory, and its PXR24 one takes a float chunk that makes
    // more than its rows.
    static exr_result_t CheckAndDecompress(exr_decode_pipeline_t* pipeline)
    {
        auto* self = static_cast<ChunkDecoder*>(pipeline->decoding_user_data);
        const exr_chunk_info_t& chunk = pipeline->chunk;
        const auto* packed = static_cast<const std::uint8_t*>(pipeline->packed_buffer);
        const exr_compression_t compression = self->m_plan.compression;
        if (chunk.packed_size < chunk.unpacked_size &&
            ((IsB44(compression) &&
              !B44ChunkIsWhole(packed, chunk.packed_size, pipeline->channels, pipeline->channel_count)) ||
             (compression == EXR_COMPRESSION_PXR24 &&
              !Pxr24ChunkIsWhole(self->m_inflater, self->m_work, packed, chunk.packed_size, pipeline->channels,
                                 pipeline->channel_count))))
            return EXR_ERR_CORRUPT_CHUNK;
        return self->m_decompress(pipeline);
    }

    // The pipeline's last step, called by the library with the chunk decompressed.
    static exr_result_t PlaceFromPipeline(exr_decode_pipeline_t* pipeline)
    {
        auto* self = static_cast<ChunkDecoder*>(pipeline->decoding_user_data);
        const auto* unpacked = static_cast<const std::uint8_t*>(pipeline->unpacked_buffer);
        return unpacked && PlaceChunkPixels(unpacked, static_cast<size_t>(pipeline->chunk.unpacked_size),
                                            pipeline->chunk, self->m_place, self->m_plan, self->m_image)
                   ? EXR_ERR_SUCCESS
                   : EXR_ERR_CORRUPT_CHUNK;
    }

    bool DecodeInLibrary(const exr_chunk_info_t& chunk, const ChunkPlace& place)
    {
        const int part = m_plan.part;
        if (!Succeeded(m_started ? exr_decoding_update(m_context, part, &chunk, &m_pipeline)
                                 : exr_decoding_initialize(m_context, part, &chunk, &m_pipeline)))
            return false;
        m_started = true;
        m_place = place;
        if (m_pipeline.channel_count != m_plan.channelCount)
            return false;
        AimChannels(m_pipeline.channels, m_pipeline.channel_count, place, m_image, m_plan.layout, true,
                    m_plan.offsets.data());
        if (!Succeeded(exr_decoding_choose_default_routines(m_context, part, &m_pipeline)))
            return false;
        m_pipeline.decoding_user_data = this;
        m_pipeline.unpack_and_convert_fn = PlaceFromPipeline;
        m_decompress = m_pipeline.decompress_fn;
        if (m_decompress)
            m_pipeline.decompress_fn = CheckAndDecompress;
        return Succeeded(exr_decoding_run(m_context, part, &m_pipeline));
    }

    exr_context_t m_context;
    const ExrReadPlan& m_plan;
    FIBITMAP* m_image;
    ScratchBuffer m_chunk, m_work;
    Inflater m_inflater;
    PizDecoder m_piz;
    std::vector<PizChannel> m_pizChannels;
    exr_decode_pipeline_t m_pipeline = EXR_DECODE_PIPELINE_INITIALIZER;
    bool m_started = false;
    ChunkPlace m_place;
    int m_top = 0;
    exr_result_t (*m_decompress)(exr_decode_pipeline_t*) = nullptr;  // the library's own, for the chunk at hand
};

// Decoders handed from task to task, so that each keeps its buffers warm instead of every task faulting in
// fresh ones.
class DecoderPool
{
public:
    DecoderPool(exr_context_t context, const ExrReadPlan& plan, FIBITMAP* image)
        : m_context(context), m_plan(plan), m_image(image)
    {
    }

    std::unique_ptr<ChunkDecoder> Take()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_idle.empty())
            return std::make_unique<ChunkDecoder>(m_context, m_plan, m_image);
        std::unique_ptr<ChunkDecoder> decoder = std::move(m_idle.back());
        m_idle.pop_back();
        return decoder;
    }

    void Give(std::unique_ptr<ChunkDecoder> decoder)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_idle.push_back(std::move(decoder));
    }

private:
    exr_context_t m_context;
    const ExrReadPlan& m_plan;
    FIBITMAP* m_image;
    std::mutex m_lock;
    std::vector<std::unique_ptr<ChunkDecoder>> m_idle;
};

// Decodes every chunk on all threads into a new bitmap. A chunk that does not decode makes the file damaged: no
// other reader is asked, as the C++ library would fill what the chunk lacks from memory the file never wrote.
FileReading DecodeChunks(exr_context_t context, const ExrReadPlan& plan, FreeImagePtr& image, ProgressSink* progress)
{
    FreeImagePtr result = AllocateImageOnFreshPages(plan.layout.type, plan.width, plan.height, plan.layout.bpp);
    if (!result)
        return FileReading::Refuse(OutOfMemoryReason());
    DecoderPool decoders(context, plan, result.get());
    std::atomic<bool> failed{false};
    ParallelChunksInPercent(
        plan.grid.count, progress,
        [&](int firstChunk, int endChunk) {
            std::unique_ptr<ChunkDecoder> decoder = decoders.Take();
            for (int index = firstChunk; index < endChunk && !failed.load(std::memory_order_relaxed); ++index)
                if (!decoder->Decode(index))
                    failed = true;
            decoders.Give(std::move(decoder));
        });
    if (failed)
        return FileReading::Refuse(DamagedReason());
    image = std::move(result);
    return FileReading::Done();
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Reading a whole file: one open descriptor shared by the core library, which vets the header and the chunk table
// and decodes the usual layouts on all threads, and the C++ library, which decodes the rest.

namespace {

struct OpenedFile
{
    int descriptor = -1;
    std::uint64_t size = 0;
};

int64_t ReadFromFile(exr_const_context_t, void* userdata, void* buffer, uint64_t size, uint64_t offset,
                     exr_stream_error_func_ptr_t)
{
    const auto* file = static_cast<const OpenedFile*>(userdata);
    if (offset >= file->size)
        return 0;
    const uint64_t count = std::min<uint64_t>(size, file->size - offset);
    return ReadAt(file->descriptor, buffer, static_cast<size_t>(count), offset) ? static_cast<int64_t>(count) : -1;
}

int64_t SizeOfFile(exr_const_context_t, void* userdata)
{
    return static_cast<int64_t>(static_cast<const OpenedFile*>(userdata)->size);
}

// The same file for the C++ library, which reads from several threads through one stream object at a time.
class FileStream : public Imf::IStream
{
public:
    explicit FileStream(const OpenedFile& file) : Imf::IStream("image file"), m_file(file) {}

    bool read(char c[], int n) override
    {
        if (n < 0 || m_position + static_cast<std::uint64_t>(n) > m_file.size)
            throw Iex::InputExc("the file ends early");
        if (!ReadAt(m_file.descriptor, c, static_cast<size_t>(n), m_position))
            throw Iex::InputExc("the file could not be read");
        m_position += static_cast<std::uint64_t>(n);
        return m_position < m_file.size;
    }
    uint64_t tellg() override { return m_position; }
    void seekg(uint64_t position) override { m_position = position; }

private:
    OpenedFile m_file;
    std::uint64_t m_position = 0;
};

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
        const std::string name = source >= 0 ? channels[static_cast<size_t>(source)].name : " absent " + std::to_string(i);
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

// Luminance and chroma read as float through the general frame buffer, a strip of rows at a time: the luminance
// (and alpha) straight into the bitmap, chroma at full resolution into its red and blue, or at half the width and
// height into rows of samples filtered back to full resolution here; then each pixel turned into RGB in float.
template <class Input>
bool DecodeLuminanceChroma(Input& in, const std::vector<ExrChannel>& channels, const ChannelChoice& choice,
                           const ExrReadPlan& plan, FIBITMAP* image, ProgressSink* progress)
{
    const Imath::V3f weights = LuminanceWeights(in.header());
    const int minX = plan.window.min.x, minY = plan.window.min.y;
    const auto pixel = static_cast<size_t>(choice.layout.bytesPerPixel);
    const auto row = static_cast<size_t>(0) - static_cast<size_t>(FreeImage_GetPitch(image));
    const auto top = reinterpret_cast<std::uintptr_t>(FreeImage_GetScanLine(image, plan.height - 1));
    const auto inBitmap = [&](int channel) {
        return reinterpret_cast<char*>(top + static_cast<std::uintptr_t>(4 * channel) -
                                       static_cast<std::uintptr_t>(minX) * pixel -
                                       static_cast<std::uintptr_t>(minY) * row);
    };
    const bool subSampled = choice.subSampledChroma;
    // Sub-sampled chroma lies on even rows and columns of the window, which starts on them and spans an even
    // count of both, as the format requires of a channel sampled every second pixel.
    if (subSampled && (minX % 2 != 0 || minY % 2 != 0 || plan.width % 2 != 0 || plan.height % 2 != 0))
        return false;
    const int samplesAcross = plan.width / 2;
    const size_t sampleRowBytes = 4 * static_cast<size_t>(samplesAcross);
    // A strip's sample rows, and the one after it that its last row is filtered with.
    std::vector<float> chroma[2];
    for (std::vector<float>& samples : chroma)
        samples.assign(subSampled ? static_cast<size_t>(samplesAcross) * (kRowsPerStrip / 2 + 1) : 0, 0.0f);
    const int chromaSource[2] = {choice.source[0], choice.source[2]};

    InStrips(plan, progress, [&](int first, int end) {
        // One row past the strip, where there is one, gives the sample row below its last.
        const int last = subSampled ? std::min(end, plan.height - 1) : end - 1;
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
            if (!subSampled)
                frame.insert(name, Imf::Slice(Imf::FLOAT, inBitmap(2 * i), pixel, row, 1, 1, 0.0));
            else if (source >= 0)
                frame.insert(name, Imf::Slice(Imf::FLOAT,
                                              reinterpret_cast<char*>(chroma[i].data()) -
                                                  static_cast<ptrdiff_t>(minX / 2) * 4 -
                                                  static_cast<ptrdiff_t>((minY + first) / 2) *
                                                      static_cast<ptrdiff_t>(sampleRowBytes),
                                              4, sampleRowBytes, 2, 2, 0.0));
        }
        in.setFrameBuffer(frame);
        in.readPixels(minY + first, minY + last);
        const int sampleRows = last / 2 - first / 2 + 1;
        ParallelRows(end - first, [&](int r0, int r1) {
            std::vector<float> full[2];
            for (std::vector<float>& values : full)
                values.resize(subSampled ? static_cast<size_t>(plan.width) : 0);
            for (int r = first + r0; r < first + r1; ++r)
            {
                auto* pixels = reinterpret_cast<float*>(FreeImage_GetScanLine(image, plan.height - 1 - r));
                const int step = choice.layout.bytesPerPixel / 4;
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
                    const float* samples = chroma[i].data() + static_cast<size_t>(sampleRow) * samplesAcross;
                    ChromaRow(samples, between ? samples + samplesAcross : nullptr, plan.width, full[i].data());
                }
                LuminanceChromaToRgb(full[0].data(), full[1].data(), 1, pixels, plan.width, step, weights);
            }
        }, plan.width);
    });
    return true;
}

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

// Why the core library could not describe chunk `index` of the first part: the file ends before its entry in the
// chunk table, before its leader or before its bytes (a writer that stopped leaves the entries 0), or else the
// table or the leader make no sense.
wxString ChunkFailure(const OpenedFile& file, std::uint64_t tableStart, const ExrReadPlan& plan, int index,
                      bool multiPart)
{
    const std::uint64_t entry = tableStart + 8 * static_cast<std::uint64_t>(index);
    std::uint8_t bytes[24];
    if (entry + 8 > file.size)
        return IncompleteReason();
    if (!ReadAt(file.descriptor, bytes, 8, entry))
        return DamagedReason();
    const std::uint64_t offset = LittleEndian(bytes, 8);
    // Part number, then the tile's place and level or the first line, then the packed size.
    const int leader = (multiPart ? 4 : 0) + (plan.grid.tiled ? 20 : 8);
    if (offset == 0 || offset >= file.size || offset + static_cast<std::uint64_t>(leader) > file.size)
        return IncompleteReason();
    if (!ReadAt(file.descriptor, bytes, static_cast<size_t>(leader), offset))
        return DamagedReason();
    const std::uint64_t packed = LittleEndian(bytes + leader - 4, 4);
    return packed < 0x80000000u && offset + static_cast<std::uint64_t>(leader) + packed > file.size ? IncompleteReason()
                                                                                                   : DamagedReason();
}

// Every chunk the picture is read from: described in the chunk table, and its bytes inside the file.
wxString CheckChunks(exr_context_t context, const OpenedFile& file, std::uint64_t tableStart, const ExrReadPlan& plan,
                     bool multiPart)
{
    for (int index = 0; index < plan.grid.count; ++index)
    {
        exr_chunk_info_t chunk{};
        if (ReadChunkInfo(context, plan, index, chunk) != EXR_ERR_SUCCESS)
            return ChunkFailure(file, tableStart, plan, index, multiPart);
        if (chunk.data_offset > file.size || chunk.packed_size > file.size - chunk.data_offset)
            return IncompleteReason();
    }
    return wxString();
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
        if (!ReadAt(file.descriptor, entries, count, at))
            return false;
        for (size_t i = 0; i + 8 <= count; i += 8)
            if (const std::uint64_t offset = LittleEndian(entries + i, 8))
                first = std::min(first, offset);
        at += count;
    }
    return first == end || first == std::numeric_limits<std::uint64_t>::max();
}

// Checks that chunks unpack to exactly the bytes their rows and columns ask for. The C++ library copies a chunk's
// rows out of its own buffer without asking how much of it the chunk filled, so a chunk short of its window (a
// header edited wider, a compression misnamed) would hand on memory the file never wrote; this check comes first,
// and its refusal is final.
class ChunkSizeCheck
{
public:
    ChunkSizeCheck(exr_context_t context, const ExrReadPlan& plan) : m_context(context), m_plan(plan) {}
    ChunkSizeCheck(const ChunkSizeCheck&) = delete;
    ChunkSizeCheck& operator=(const ChunkSizeCheck&) = delete;
    ~ChunkSizeCheck()
    {
        if (m_started)
            exr_decoding_destroy(m_context, &m_pipeline);
    }

    // Whether chunk `index` of the plan's grid unpacks to its rows.
    bool Whole(int index)
    {
        exr_chunk_info_t chunk{};
        if (ReadChunkInfo(m_context, m_plan, index, chunk) != EXR_ERR_SUCCESS)
            return false;
        // Writers store a chunk that would not shrink as it is; one larger than its rows is not of this window.
        if (chunk.packed_size >= chunk.unpacked_size)
            return chunk.packed_size == chunk.unpacked_size;
        switch (m_plan.compression)
        {
        case EXR_COMPRESSION_NONE:
            return false;
        default:
            break;
        }
        if (!Succeeded(m_started ? exr_decoding_update(m_context, m_plan.part, &chunk, &m_pipeline)
                                 : exr_decoding_initialize(m_context, m_plan.part, &chunk, &m_pipeline)))
            return false;
        m_started = true;
        if (m_plan.compression == EXR_COMPRESSION_PIZ)
            return PizChunkIsWhole(chunk);
        const exr_compression_t compression = m_plan.compression;
        const bool dwa = compression == EXR_COMPRESSION_DWAA || compression == EXR_COMPRESSION_DWAB;
        if (IsB44(compression) || dwa || compression == EXR_COMPRESSION_PXR24)
        {
            // The core library has no DWA decoder, misplaces B44's partial blocks and takes float PXR24 chunks that
            // make more than their rows, so the chunk's blocks, counts and bytes are checked instead.
            std::uint8_t* packed = m_packed.Room(static_cast<size_t>(chunk.packed_size));
            if (!Succeeded(exr_read_chunk(m_context, m_plan.part, &chunk, packed)))
                return false;
            if (compression == EXR_COMPRESSION_PXR24)
                return Pxr24ChunkIsWhole(m_inflater, m_work, packed, chunk.packed_size, m_pipeline.channels,
                                         m_pipeline.channel_count);
            return (dwa ? DwaChunkIsWhole : B44ChunkIsWhole)(packed, chunk.packed_size, m_pipeline.channels,
                                                             m_pipeline.channel_count);
        }
        // Decompressed only: the core library's decompressors refuse a chunk that does not make its rows exactly.
        if (!Succeeded(exr_decoding_choose_default_routines(m_context, m_plan.part, &m_pipeline)))
            return false;
        m_pipeline.unpack_and_convert_fn = nullptr;
        return Succeeded(exr_decoding_run(m_context, m_plan.part, &m_pipeline));
    }

private:
    // Decoded by our own decoder, which is as strict as the core library's and takes half its time on floats.
    bool PizChunkIsWhole(const exr_chunk_info_t& chunk)
    {
        const auto packedSize = static_cast<size_t>(chunk.packed_size);
        const auto size = static_cast<size_t>(chunk.unpacked_size);
        // Unpacked where it was read, as the chunk decoder does.
        std::uint8_t* packed = m_packed.Room(std::max(packedSize, size));
        if (!Succeeded(exr_read_chunk(m_context, m_plan.part, &chunk, packed)))
            return false;
        m_pizChannels.clear();
        for (int c = 0; c < m_pipeline.channel_count; ++c)
        {
            const exr_coding_channel_info_t& channel = m_pipeline.channels[c];
            m_pizChannels.push_back(PizChannel{channel.width, channel.bytes_per_element / 2, channel.y_samples});
        }
        return m_piz.Decode(packed, packedSize, m_pizChannels.data(), m_pipeline.channel_count, chunk.start_y,
                            chunk.height, packed, size);
    }

    exr_context_t m_context;
    const ExrReadPlan& m_plan;
    exr_decode_pipeline_t m_pipeline = EXR_DECODE_PIPELINE_INITIALIZER;
    bool m_started = false;
    ScratchBuffer m_packed, m_work;
    Inflater m_inflater;
    PizDecoder m_piz;
    std::vector<PizChannel> m_pizChannels;
};

// Whether every chunk of the plan's grid unpacks to its rows, checked on all threads.
bool ChunksFillTheirRows(exr_context_t context, const ExrReadPlan& plan)
{
    constexpr int kChunksPerTask = 16;
    std::atomic<bool> failed{false};
    ParallelForEach((plan.grid.count + kChunksPerTask - 1) / kChunksPerTask, [&](int task) {
        ChunkSizeCheck check(context, plan);
        const int end = std::min(plan.grid.count, (task + 1) * kChunksPerTask);
        for (int index = task * kChunksPerTask; index < end && !failed.load(std::memory_order_relaxed); ++index)
            if (!check.Whole(index))
                failed = true;
    });
    return !failed;
}

// Where the headers end and the chunk tables begin, and how many parts the file has.
struct ExrHeaders
{
    std::uint64_t end = 0;
    bool multiPart = false;  // its chunks start with their part's number
    int parts = 0;
};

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
    if (exr_start_read(&context.context, "image file", &init) != EXR_ERR_SUCCESS ||
        exr_get_count(context.context, &headers.parts) != EXR_ERR_SUCCESS || headers.parts < 1)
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
    const wxString problem = CheckChunks(context, file, tableStart, plan, headers.multiPart);
    if (!problem.empty())
        return problem;
    return ChunksFollowTheTables(file, headers.end, tablesEnd) ? wxString() : DamagedReason();
}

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

// Everything a read of the file decides before it decodes: its headers read, the part and channels chosen and
// the chunks checked. Empty when the file holds a picture this program reads, else why not.
struct ExrFilePlan
{
    ExrHeaders headers;
    std::vector<ExrChannel> channels;
    ChannelChoice choice;
    ExrReadPlan plan;
};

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

}  // namespace

FileReading ReadExrFile(std::FILE* stream, FreeImagePtr& image, ProgressSink* progress)
{
    image.reset();
    OpenedFile file{fileno(stream), 0};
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

// ---------------------------------------------------------------------------------------------------------------
// Reading a strip of rows at a time

namespace {

struct StreamClose
{
    void operator()(std::FILE* stream) const { std::fclose(stream); }
};

// Rows the C++ library reads into one strip at least: a few of its chunks where they are small, so that setting up
// its frame buffer is not paid for every few rows.
constexpr int kLibraryStripRows = 32;

// The file for one decoder of the C++ library, handing it each chunk's stored bytes in a buffer of its own. A stream
// that reads into the library's buffer has the library keep one as large as a chunk unpacked for every decoder
// (12 MiB for a DWAB chunk of an 8K map), where the stored bytes of a chunk are a few hundred KiB. The library
// uses a chunk's bytes before it asks for the next chunk's, so one buffer serves.
class ChunkBytesStream : public FileStream
{
public:
    using FileStream::FileStream;
    bool isMemoryMapped() const override { return true; }
    char* readMemoryMapped(int n) override
    {
        if (n < 0)
            throw Iex::InputExc("the file ends early");
        if (static_cast<size_t>(n) > m_bytes.size())
        {
            m_bytes.clear();
            m_bytes.shrink_to_fit();
            m_bytes.resize(static_cast<size_t>(n));
        }
        char* bytes = m_bytes.data();
        read(bytes, n);
        return bytes;
    }

private:
    std::vector<char> m_bytes;
};

// One reader's view of the file through the C++ library, for the layouts the core library does not decode here:
// opened once and read a strip of rows at a time, each strip from the rows' own chunks, on the reader's thread (the
// readers are the threads; a pool of the library's own for each would hold a chunk's buffers for every thread).
class LibraryStrips
{
public:
    LibraryStrips(const OpenedFile& file, const ExrReadPlan& plan) : m_stream(file)
    {
        if (plan.part == 0)
            m_file = std::make_unique<Imf::InputFile>(m_stream, 0);
        else
        {
            m_parts = std::make_unique<Imf::MultiPartInputFile>(m_stream, 0);
            m_part = std::make_unique<Imf::InputPart>(*m_parts, plan.part);
        }
    }

    // The rows of strip.window into the bitmap, from its top scanline down; throws as the library does.
    bool Read(const std::vector<ExrChannel>& channels, const ChannelChoice& choice, const ExrReadPlan& strip,
              FIBITMAP* image)
    {
        return m_file ? DecodeRowsInLibrary(*m_file, channels, choice, strip, image, nullptr)
                      : DecodeRowsInLibrary(*m_part, channels, choice, strip, image, nullptr);
    }

private:
    ChunkBytesStream m_stream;
    std::unique_ptr<Imf::InputFile> m_file;
    std::unique_ptr<Imf::MultiPartInputFile> m_parts;
    std::unique_ptr<Imf::InputPart> m_part;
};

}  // namespace

// What one thread decodes strips with: the core library's chunk decoder, or its own reader of the C++ library.
struct ExrRows::Decoder
{
    std::unique_ptr<ChunkDecoder> chunks;
    std::unique_ptr<LibraryStrips> library;
    std::unique_ptr<ChunkSizeCheck> check;  // of the chunks the C++ library reads, which it does not check
};

struct ExrRows::Held
{
    std::unique_ptr<std::FILE, StreamClose> stream;  // closed after the context is finished
    OpenedFile file;
    ExrContext context;
    ExrReadPlan plan;
    std::vector<ExrChannel> channels;
    ChannelChoice choice;
    bool core = false;  // decoded chunk by chunk by the core library, else by the C++ library
    // Strips hold the file's halves, turned to float a row at a time: half the memory of float strips, for the
    // files of tall chunks the C++ library decodes (DWAB's 256 rows of an 8K map: 12 MiB instead of 25).
    bool halves = false;
    PixelLayout stripLayout;
    int stripRows = 0;  // a chunk of scanlines (a few for the C++ library), or the height of a row of tiles
    std::atomic<bool> failed{false};
    std::atomic<int> decodes{0};
    // Every strip with a bitmap: in readers' hands (one decoded strip is shared by every reader that needs its
    // rows, and waited for while it is decoded), held for the tasks of a pass that have still to read it, or idle,
    // its bitmap free for the next strip. A decoder is lent for one strip's decoding, or a piece of it, and then
    // waits in `decoders` with its buffers warm for the next (they use the file and the context, so they go before
    // them).
    std::mutex lock;
    std::condition_variable changed;  // a strip decoded or let go, a decoder given back, work of a pass done
    std::vector<std::unique_ptr<Strip>> strips;
    std::vector<std::unique_ptr<Decoder>> decoders;
    int decodersMade = 0;  // lent or waiting
    int decoding = 0;      // strips being decoded
    // Bytes of one strip's bitmap and of one decoder's buffers, and what the strips and decoders alive at once may
    // take: the same for any number of threads, so the read's peak does not grow with them.
    size_t stripBytes = 0;
    size_t decoderBytes = 0;
    size_t budget = 0;
    int mostAlive = 0;  // the most strips with a bitmap at one time
    std::unique_ptr<Pass> pass;  // while ForEachTask runs

    // A reader lets go of its strip. Called with the lock held.
    void Release(Strip* strip);
    // A decoder for one strip or chunk, lent from `decoders` or made, and given back. Called with the lock held.
    std::unique_ptr<Decoder> Lend();
    void GiveBack(std::unique_ptr<Decoder> decoder);
    // The decoder's own reader of the file, made with its first strip. Called without the lock.
    void Equip(Decoder& decoder) const;
    // Strip `wanted` in a reader's hands: shared with the readers that hold it, or a strip to decode it into
    // (`decode` true, with `decoder` lent for it). Called with the lock held; nullptr while the budget is spent and
    // another thread will give some back; throws std::bad_alloc when there is no memory for a strip.
    Strip* Share(int wanted, bool& decode, std::unique_ptr<Decoder>& decoder);

    size_t Alive() const;
    // The strip whose bitmap holds strip `index` or is being decoded into, and a strip whose bitmap nobody uses;
    // nullptr for none. Called with the lock held.
    Strip* Find(int index) const;
    Strip* Idle() const;
    // A bitmap for a strip, an idle one or a new one; nullptr when there is no memory. Called with the lock held.
    Strip* Bitmap();

private:
    // Whether another thread holds a strip or decodes one, and so will give memory back.
    bool OthersAtWork() const;
};

struct ExrRows::Strip
{
    FreeImagePtr bitmap;
    int index = -1;        // the strip the bitmap holds or is being decoded into, -1 for none
    int topScanline = 0;   // the bitmap scanline of the strip's top row
    int readers = 0;       // readers holding it
    std::vector<std::thread::id> holders;  // the threads of those readers
    bool ready = false;    // decoded, or failed to
    bool good = false;     // decoded

    explicit Strip(const Held& held)
        : bitmap(FreeImage_AllocateT(held.stripLayout.type, held.plan.width,
                                     held.stripRows + (held.choice.subSampledChroma ? 2 : 0), held.stripLayout.bpp))
    {
    }

    // The chunks of strip `wanted`, [first, end): a row of tiles, or the scanline chunks of its rows.
    static std::pair<int, int> Chunks(const Held& held, int wanted)
    {
        const int top = wanted * held.stripRows;
        const int rows = std::min(held.stripRows, held.plan.height - top);
        const ChunkGrid& grid = held.plan.grid;
        const int first = grid.tiled ? wanted * grid.tilesAcross : top / grid.linesPerChunk;
        const int end = grid.tiled ? std::min(grid.count, first + grid.tilesAcross)
                                   : (top + rows - 1) / grid.linesPerChunk + 1;
        return {first, end};
    }

    // Makes the bitmap ready for the core library's chunks.
    void Begin(const Held& held) { topScanline = held.stripRows - 1; }

    // Decodes chunks [first, end) of strip `wanted` (after Begin) with the core library; the chunks of a strip may
    // be decoded on several threads at once.
    bool DecodeChunks(const Held& held, Decoder& decoder, int wanted, int first, int end)
    {
        decoder.chunks->Aim(bitmap.get(), wanted * held.stripRows);
        for (int chunk = first; chunk < end; ++chunk)
            if (!decoder.chunks->Decode(chunk))
                return false;
        return true;
    }

    // Decodes strip `wanted` into the bitmap.
    bool Decode(const Held& held, Decoder& decoder, int wanted)
    {
        Begin(held);
        const ExrReadPlan& plan = held.plan;
        const int top = wanted * held.stripRows;
        const int rows = std::min(held.stripRows, plan.height - top);
        const ChunkGrid& grid = plan.grid;
        const auto [first, end] = Chunks(held, wanted);
        if (held.core)
            return DecodeChunks(held, decoder, wanted, first, end);
        // Sub-sampled chroma is filtered between two sample rows: a strip's last row is read with the two rows
        // below it, where there are any, which the bitmap has room for.
        const int below = held.choice.subSampledChroma && top + rows < plan.height ? 2 : 0;
        const int checkedEnd = grid.tiled ? end : (top + rows + below - 1) / grid.linesPerChunk + 1;
        for (int chunk = first; chunk < checkedEnd; ++chunk)
            if (!decoder.check->Whole(chunk))
                return false;
        ExrReadPlan strip = plan;
        strip.window.min.y = plan.window.min.y + top;
        strip.window.max.y = strip.window.min.y + rows + below - 1;
        strip.height = rows + below;
        topScanline = rows + below - 1;
        try
        {
            return decoder.library->Read(held.channels, held.choice, strip, bitmap.get());
        }
        catch (const std::exception& error)
        {
            LogLibraryMessage("OpenEXR", error.what());
            return false;
        }
    }
};

// The plan of a pass (ForEachTask): its work in the order it is handed out, each task after the decoding of the
// strips it reads, so that whatever waits, waits for work handed out before it.
struct ExrRows::Pass
{
    struct Item
    {
        int strip = -1;  // a piece of a strip's decoding: chunks [chunk, chunkEnd) for the core library, or the
        int chunk = -1;  // whole strip
        int chunkEnd = -1;
        int task = -1;   // or a task
    };
    std::vector<Item> items;
    std::vector<int> claims;      // by strip, the tasks that have still to read it
    std::vector<int> pieces;      // by strip, its pieces not yet decoded
    std::vector<unsigned char> bad;   // by strip, whether a piece of it did not decode
    std::vector<unsigned char> done;  // by item
    int doneBelow = 0;            // every item before this one is done

    void Done(int item)
    {
        done[static_cast<size_t>(item)] = 1;
        while (doneBelow < static_cast<int>(done.size()) && done[static_cast<size_t>(doneBelow)])
            ++doneBelow;
    }
};

ExrRows::Strip* ExrRows::Held::Find(int index) const
{
    for (const std::unique_ptr<Strip>& s : strips)
        if (s->index == index)
            return s.get();
    return nullptr;
}

ExrRows::Strip* ExrRows::Held::Idle() const
{
    for (const std::unique_ptr<Strip>& s : strips)
        if (s->index < 0 && s->readers == 0)
            return s.get();
    return nullptr;
}

ExrRows::Strip* ExrRows::Held::Bitmap()
{
    if (Strip* idle = Idle())
        return idle;
    try
    {
        auto fresh = std::make_unique<Strip>(*this);
        if (!fresh->bitmap)
            return nullptr;
        strips.push_back(std::move(fresh));
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
    mostAlive = std::max(mostAlive, static_cast<int>(strips.size()));
    return strips.back().get();
}

void ExrRows::Held::Release(Strip* strip)
{
    if (!strip)
        return;
    // A reader let go on a thread other than its own takes some holder's place.
    const auto holder = std::find(strip->holders.begin(), strip->holders.end(), std::this_thread::get_id());
    if (holder != strip->holders.end())
        strip->holders.erase(holder);
    else if (!strip->holders.empty())
        strip->holders.pop_back();
    // A task of a pass is past the strip: when the last one is, as when the last reader outside a pass lets go,
    // its bitmap is free for the next strip.
    int claims = 0;
    if (pass && strip->index >= 0)
    {
        int& left = pass->claims[static_cast<size_t>(strip->index)];
        left = std::max(0, left - 1);
        claims = left;
    }
    if (--strip->readers == 0 && claims == 0)
        strip->index = -1;
}

size_t ExrRows::Held::Alive() const
{
    return strips.size() * stripBytes + static_cast<size_t>(decodersMade) * decoderBytes;
}

bool ExrRows::Held::OthersAtWork() const
{
    if (decoding > 0)
        return true;
    const std::thread::id self = std::this_thread::get_id();
    for (const std::unique_ptr<Strip>& s : strips)
        for (const std::thread::id& holder : s->holders)
            if (holder != self)
                return true;
    return false;
}

ExrRows::Strip* ExrRows::Held::Share(int wanted, bool& decode, std::unique_ptr<Decoder>& decoder)
{
    decode = false;
    if (Strip* shared = Find(wanted))
    {
        ++shared->readers;
        shared->holders.push_back(std::this_thread::get_id());
        return shared;
    }
    Strip* into = Idle();
    // Within the budget: an idle strip's bitmap is taken or let go before anyone waits; a decoder waiting beyond the
    // one this decode takes is let go. With nobody else at work the strip is decoded whatever the budget: waiting
    // would never end, and one strip and a decoder are what the read needs at least.
    const bool lend = !decoders.empty();
    auto need = [&] { return (into ? 0 : stripBytes) + (lend ? 0 : decoderBytes); };
    while (Alive() + need() > budget)
    {
        Strip* spare = nullptr;
        for (const std::unique_ptr<Strip>& s : strips)
            if (s->index < 0 && s->readers == 0 && s.get() != into)
                spare = s.get();
        if (spare)
        {
            if (!into)
                into = spare;
            else
                strips.erase(std::find_if(strips.begin(), strips.end(),
                                          [spare](const std::unique_ptr<Strip>& s) { return s.get() == spare; }));
        }
        else if (decoders.size() > (lend ? 1u : 0u))
        {
            decoders.pop_back();
            --decodersMade;
        }
        else if (OthersAtWork())
            return nullptr;
        else
            break;
    }
    if (!into && !(into = Bitmap()))
        throw std::bad_alloc();
    decoder = Lend();
    into->index = wanted;
    into->readers = 1;
    into->holders.assign(1, std::this_thread::get_id());
    into->ready = false;
    into->good = false;
    ++decoding;
    decode = true;
    return into;
}

std::unique_ptr<ExrRows::Decoder> ExrRows::Held::Lend()
{
    if (decoders.empty())
    {
        ++decodersMade;
        return std::make_unique<Decoder>();  // its buffers come with its first strip
    }
    std::unique_ptr<Decoder> decoder = std::move(decoders.back());
    decoders.pop_back();
    return decoder;
}

void ExrRows::Held::GiveBack(std::unique_ptr<Decoder> decoder)
{
    decoders.push_back(std::move(decoder));
}

void ExrRows::Held::Equip(Decoder& decoder) const
{
    if (core && !decoder.chunks)
        decoder.chunks = std::make_unique<ChunkDecoder>(context.context, plan, nullptr);
    if (!core && !decoder.library)
    {
        decoder.library = std::make_unique<LibraryStrips>(file, plan);
        decoder.check = std::make_unique<ChunkSizeCheck>(context.context, plan);
    }
}

ExrRows::ExrRows() = default;
ExrRows::~ExrRows() = default;

bool ExrRows::Open(const wxString& path, std::size_t budget)
{
    if (m_held)
        return false;
    auto held = std::make_unique<Held>();
    const int descriptor = OpenRegularFileForReading(path);
    if (descriptor < 0)
        return false;
    held->stream.reset(fdopen(descriptor, "rb"));
    if (!held->stream)
    {
        close(descriptor);
        return false;
    }
    held->file.descriptor = descriptor;
    ExrFilePlan planned;
    if (!PlanFile(held->stream.get(), held->file, held->context, planned).empty())
        return false;
    // The core library reads the chunks of any part; the whole read leaves a part after the first to the C++
    // library, which gives the same values.
    held->core = PlanCoreDecoding(1, planned.channels, planned.choice, planned.plan);
    held->plan = std::move(planned.plan);
    held->channels = std::move(planned.channels);
    held->choice = planned.choice;
    const ChunkGrid& grid = held->plan.grid;
    if (grid.tiled)
        held->stripRows = grid.tileHeight;
    else if (held->core)
        held->stripRows = grid.linesPerChunk;
    else
        held->stripRows = (kLibraryStripRows + grid.linesPerChunk - 1) / grid.linesPerChunk * grid.linesPerChunk;
    held->stripRows = std::max(1, std::min(held->stripRows, held->plan.height));
    held->stripLayout = held->plan.layout;
    held->halves = !held->core && !held->choice.luminanceChroma;
    for (const int source : held->choice.source)
        held->halves = held->halves && (source < 0 || held->channels[static_cast<size_t>(source)].type == EXR_PIXEL_HALF);
    if (held->halves)
    {
        const FREE_IMAGE_TYPE type = held->plan.layout.type;
        held->stripLayout.type = type == FIT_RGBAF ? FIT_RGBA16 : type == FIT_RGBF ? FIT_RGB16 : FIT_UINT16;
        held->stripLayout.bytesPerPixel /= 2;
        held->stripLayout.bpp /= 2;
    }
    held->stripBytes = static_cast<size_t>(held->plan.width) *
                       static_cast<size_t>(held->stripRows + (held->choice.subSampledChroma ? 2 : 0)) *
                       static_cast<size_t>(held->stripLayout.bytesPerPixel);
    // A decoder holds a chunk as stored and as unpacked, or as unpacked twice (the C++ library's DWA decoder): about
    // twice a chunk of every channel of the file.
    size_t chunkBytes = 0;
    for (const ExrChannel& channel : held->channels)
        chunkBytes += channel.type == EXR_PIXEL_HALF ? 2 : 4;
    chunkBytes *= grid.tiled ? static_cast<size_t>(grid.tileWidth) * static_cast<size_t>(grid.tileHeight)
                             : static_cast<size_t>(held->plan.width) * static_cast<size_t>(grid.linesPerChunk);
    held->decoderBytes = 2 * chunkBytes;
    held->budget = std::max(budget, held->stripBytes + held->decoderBytes);
    m_held = std::move(held);
    return true;
}

int ExrRows::Width() const { return m_held ? m_held->plan.width : 0; }
int ExrRows::Height() const { return m_held ? m_held->plan.height : 0; }
bool ExrRows::Failed() const { return m_held && m_held->failed; }
int ExrRows::StripsDecoded() const { return m_held ? m_held->decodes.load() : 0; }
int ExrRows::MostStripsAlive() const
{
    if (!m_held)
        return 0;
    std::lock_guard<std::mutex> hold(m_held->lock);
    return m_held->mostAlive;
}

void ExrRows::ForEachTask(const std::vector<Span>& spans, const std::function<void(int)>& task)
{
    Held* held = m_held.get();
    if (!held)
    {
        ParallelForEach(static_cast<int>(spans.size()), task);
        return;
    }
    const int height = held->plan.height;
    const int rows = held->stripRows;
    auto pass = std::make_unique<Pass>();
    const auto strips = static_cast<size_t>((height + rows - 1) / rows);
    pass->claims.assign(strips, 0);
    pass->pieces.assign(strips, 0);
    pass->bad.assign(strips, 0);
    // The strips in the order the tasks first read them, and for each task the first and the last of them it reads.
    std::vector<int> order;
    std::vector<int> firstRead(spans.size(), -1);
    std::vector<int> lastRead(spans.size(), -1);
    std::vector<int> place(strips, -1);
    for (size_t t = 0; t < spans.size(); ++t)
    {
        const int top = std::clamp(spans[t].top, 0, height);
        const int end = std::clamp(spans[t].end, top, height);
        for (int strip = top < end ? (end - 1) / rows : -1; strip >= 0 && strip >= top / rows; --strip)
        {
            const auto at = static_cast<size_t>(strip);
            if (pass->claims[at]++ == 0)
            {
                place[at] = static_cast<int>(order.size());
                order.push_back(strip);
            }
            firstRead[t] = firstRead[t] < 0 ? place[at] : std::min(firstRead[t], place[at]);
            lastRead[t] = std::max(lastRead[t], place[at]);
        }
        if (t > 0 && lastRead[t] < 0)
            firstRead[t] = lastRead[t] = lastRead[t - 1];
    }
    // The most strips `workers` tasks one after another read.
    const auto window = [&](int workers) {
        int most = 1;
        for (size_t t = 0; t + static_cast<size_t>(workers) <= spans.size(); ++t)
            most = std::max(most, lastRead[t + static_cast<size_t>(workers) - 1] - firstRead[t] + 1);
        return most;
    };
    // A strip is decoded in pieces: its chunks cut in one piece for each thread for the core library (a row of
    // tiles on several threads), or all of it. Each task is handed out after the decoding of its strips and of a
    // few strips past them, so that while one thread reads a strip the others decode the next ones: a strip for
    // each other thread, or, in pieces of chunks, one. The pass runs on as many threads as the budget has room
    // for, with the strips the tasks at work read, those decoded ahead and a decoder for each thread: more would
    // only wait for memory, and hold what they had read while they waited.
    const bool piecesOfChunks = held->core && held->plan.grid.tiled;
    int workers = 1;
    int ahead = 0;
    for (int w = ParallelThreadCount(); w > 1; --w)
    {
        const int more = piecesOfChunks ? 1 : w - 1;
        const auto alive = static_cast<size_t>(window(w) + more);
        if (alive * held->stripBytes + static_cast<size_t>(w) * held->decoderBytes <= held->budget)
        {
            workers = w;
            ahead = more;
            break;
        }
    }
    size_t planned = 0;
    for (size_t t = 0; t < spans.size(); ++t)
    {
        for (; planned < order.size() && static_cast<int>(planned) <= lastRead[t] + ahead; ++planned)
        {
            const int strip = order[planned];
            const auto [first, last] = Strip::Chunks(*held, strip);
            const int cuts = held->core ? std::min(workers, last - first) : 1;
            for (int cut = 0; cut < cuts; ++cut)
            {
                const int from = first + (last - first) * cut / cuts;
                const int to = first + (last - first) * (cut + 1) / cuts;
                pass->items.push_back(Pass::Item{strip, from, to, -1});
                ++pass->pieces[static_cast<size_t>(strip)];
            }
        }
        pass->items.push_back(Pass::Item{-1, -1, -1, static_cast<int>(t)});
    }
    pass->done.assign(pass->items.size(), 0);
    {
        std::lock_guard<std::mutex> hold(held->lock);
        held->pass = std::move(pass);
    }
    Pass& plan = *held->pass;
    const auto finish = [&](int item) {
        {
            std::lock_guard<std::mutex> hold(held->lock);
            plan.Done(item);
        }
        held->changed.notify_all();
    };
    const int count = static_cast<int>(plan.items.size());
    std::atomic<int> next{0};
    try
    {
        ParallelForEach(workers, [&](int) {
            for (int i = next++; i < count; i = next++)
            {
                const Pass::Item& item = plan.items[static_cast<size_t>(i)];
                if (item.task < 0)
                {
                    DecodePiece(i);
                    continue;
                }
                try
                {
                    task(item.task);
                }
                catch (...)
                {
                    next = count;  // nothing more is handed out; what waits, waits for work handed out before
                    finish(i);
                    throw;
                }
                finish(i);
            }
        });
    }
    catch (...)
    {
        std::lock_guard<std::mutex> hold(held->lock);
        held->pass.reset();
        throw;
    }
    std::lock_guard<std::mutex> hold(held->lock);
    held->pass.reset();
    for (const std::unique_ptr<Strip>& s : held->strips)
        if (s->readers == 0)
            s->index = -1;
}

void ExrRows::DecodePiece(int item)
{
    Held& held = *m_held;
    Pass& plan = *held.pass;
    const Pass::Item& piece = plan.items[static_cast<size_t>(item)];
    const auto at = static_cast<size_t>(piece.strip);
    Strip* strip = nullptr;
    std::unique_ptr<Decoder> decoder;
    {
        // The strip's bitmap (with its first piece) and a decoder, within the budget unless everything handed out
        // before this piece is done: then nothing will give memory back.
        std::unique_lock<std::mutex> hold(held.lock);
        for (;;)
        {
            strip = held.Find(piece.strip);
            const size_t need =
                (strip || held.Idle() ? 0 : held.stripBytes) + (held.decoders.empty() ? held.decoderBytes : 0);
            if (held.Alive() + need <= held.budget || plan.doneBelow >= item)
                break;
            held.changed.wait(hold);
        }
        if (!strip && (strip = held.Bitmap()) != nullptr)
        {
            strip->index = piece.strip;
            strip->readers = 0;
            strip->holders.clear();
            strip->ready = false;
            strip->good = false;
            strip->Begin(held);
        }
        try
        {
            if (strip)
                decoder = held.Lend();
        }
        catch (const std::bad_alloc&)
        {
        }
        if (decoder)
            ++held.decoding;
    }
    bool good = false;
    if (decoder)
    {
        try
        {
            held.Equip(*decoder);
            good = held.core ? strip->DecodeChunks(held, *decoder, piece.strip, piece.chunk, piece.chunkEnd)
                             : strip->Decode(held, *decoder, piece.strip);
        }
        catch (const std::exception& error)  // no memory, or the library would not open the file again
        {
            LogLibraryMessage("OpenEXR", error.what());
        }
    }
    {
        std::lock_guard<std::mutex> hold(held.lock);
        if (decoder)
        {
            held.GiveBack(std::move(decoder));
            --held.decoding;
        }
        if (!good)
            plan.bad[at] = 1;  // its rows fail, and the whole read says why
        if (--plan.pieces[at] == 0)
        {
            ++held.decodes;
            if (strip)
            {
                strip->ready = true;
                strip->good = !plan.bad[at];
            }
        }
        plan.Done(item);
    }
    held.changed.notify_all();
}

ExrRows::Reader::Reader(const ExrRows& rows) : m_rows(rows) {}

ExrRows::Reader::~Reader()
{
    Held* held = m_rows.m_held.get();
    if (!held)
        return;
    {
        std::lock_guard<std::mutex> hold(held->lock);
        held->Release(m_strip);
    }
    held->changed.notify_all();
}

bool ExrRows::Reader::Hold(int wanted)
{
    if (m_strip && m_strip->index == wanted)
        return m_strip->good;
    Held& held = *m_rows.m_held;
    std::unique_lock<std::mutex> hold(held.lock);
    held.Release(m_strip);
    m_strip = nullptr;
    held.changed.notify_all();
    if (held.pass && held.pass->claims[static_cast<size_t>(wanted)] > 0)
    {
        // A strip planned for this reader's task: decoded by work handed out before the task, and held for it.
        const auto at = static_cast<size_t>(wanted);
        held.changed.wait(hold, [&] {
            Strip* planned = held.Find(wanted);
            m_strip = planned && planned->ready ? planned : nullptr;
            return m_strip || held.pass->pieces[at] == 0;
        });
        if (!m_strip)
            return false;  // no memory for its bitmap
        ++m_strip->readers;
        m_strip->holders.push_back(std::this_thread::get_id());
        return m_strip->good;
    }
    bool decode = false;
    std::unique_ptr<Decoder> decoder;
    try
    {
        // A reader waits holding nothing, and each one that holds a strip lets it go without waiting for memory:
        // the wait ends.
        while (!(m_strip = held.Share(wanted, decode, decoder)))
            held.changed.wait(hold);
    }
    catch (const std::bad_alloc&)
    {
    }
    if (!m_strip)
        return false;  // the rows fail, and the whole read says why
    if (!decode)
    {
        held.changed.wait(hold, [this] { return m_strip->ready; });
        return m_strip->good;
    }
    hold.unlock();
    bool good = false;
    try
    {
        held.Equip(*decoder);
        ++held.decodes;
        good = m_strip->Decode(held, *decoder, wanted);
    }
    catch (const std::exception& error)  // no memory, or the library would not open the file again
    {
        LogLibraryMessage("OpenEXR", error.what());
    }
    hold.lock();
    m_strip->ready = true;
    m_strip->good = good;
    --held.decoding;
    held.GiveBack(std::move(decoder));
    hold.unlock();
    held.changed.notify_all();
    return good;
}

void ExrRows::Reader::ReadRow(int fromTop, FIRGBF* out)
{
    Held* held = m_rows.m_held.get();
    if (!held)
        return;
    const ExrReadPlan& plan = held->plan;
    const auto width = static_cast<size_t>(plan.width);
    if (fromTop < 0 || fromTop >= plan.height || !Hold(fromTop / held->stripRows))
    {
        std::memset(static_cast<void*>(out), 0, width * sizeof(FIRGBF));
        held->failed = true;
        return;
    }
    const int line = fromTop % held->stripRows;
    const BYTE* bits = FreeImage_GetScanLine(m_strip->bitmap.get(), m_strip->topScanline - line);
    // As ConvertToFloatRgb turns the whole read's bitmap into float RGB.
    if (held->halves)
        HalfPixelsToRgb(bits, held->stripLayout.bytesPerPixel / 2, width, out);
    else if (plan.layout.type == FIT_RGBF)
        std::memcpy(static_cast<void*>(out), bits, width * sizeof(FIRGBF));
    else if (plan.layout.type == FIT_RGBAF)
    {
        const auto* in = reinterpret_cast<const FIRGBAF*>(bits);
        for (size_t x = 0; x < width; ++x)
            out[x] = FIRGBF{in[x].red, in[x].green, in[x].blue};
    }
    else
    {
        const auto* in = reinterpret_cast<const float*>(bits);
        for (size_t x = 0; x < width; ++x)
            out[x] = FIRGBF{in[x], in[x], in[x]};
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Writing

bool FitsHalfFloats(FIBITMAP* image)
{
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(image);
    const int channels = type == FIT_FLOAT ? 1 : type == FIT_RGBF ? 3 : type == FIT_RGBAF ? 4 : 0;
    const size_t count = static_cast<size_t>(FreeImage_GetWidth(image)) * static_cast<size_t>(channels);
    return ParallelRowsReduce(
        static_cast<int>(FreeImage_GetHeight(image)), true,
        [&](int first, int end) {
            for (int y = first; y < end; ++y)
            {
                const auto* value = reinterpret_cast<const float*>(FreeImage_GetScanLine(image, y));
                for (size_t i = 0; i < count; ++i)
                    // Written so that NaN compares false and counts as fitting.
                    if (std::fabs(value[i]) > kLargestHalf && std::isfinite(value[i]))
                        return false;
            }
            return true;
        },
        [](bool a, bool b) { return a && b; });
}

namespace {

// The library writes the header, the chunks and at last the chunk table at their offsets; chunks are written one
// at a time, but the library gives no promise about the thread it writes from.
struct SinkStream
{
    ByteSink* sink;
    std::mutex lock;
};

int64_t WriteToSink(exr_const_context_t, void* userdata, const void* buffer, uint64_t size, uint64_t offset,
                    exr_stream_error_func_ptr_t)
{
    auto* stream = static_cast<SinkStream*>(userdata);
    std::lock_guard<std::mutex> hold(stream->lock);
    if (!stream->sink->WriteAt(offset, buffer, static_cast<size_t>(size)))
        return -1;
    return static_cast<int64_t>(size);
}

// One pipeline carried from chunk to chunk by a task, so the library keeps its buffers instead of allocating
// fresh ones for every chunk; destroyed with the task.
struct ChunkEncoder
{
    exr_context_t context;
    int part;
    exr_encode_pipeline_t pipeline = EXR_ENCODE_PIPELINE_INITIALIZER;
    bool started = false;

    ChunkEncoder(exr_context_t c, int p) : context(c), part(p) {}
    ChunkEncoder(const ChunkEncoder&) = delete;
    ChunkEncoder& operator=(const ChunkEncoder&) = delete;
    ~ChunkEncoder()
    {
        if (started)
            exr_encoding_destroy(context, &pipeline);
    }

    // Packs one chunk (float to the file's pixel type, channels in file order) into `room` and compresses it,
    // keeping in `room` whichever is smaller; *kept is its size. A chunk stored at its unpacked size counts as
    // uncompressed for every reader. The library's own run of the pipeline writes a chunk that does not compress
    // straight to the file, out of order, so its steps are taken here one by one.
    exr_result_t Encode(const exr_chunk_info_t& chunk, const ChunkPlace& place, FIBITMAP* image,
                        const PixelLayout& layout, std::uint8_t* room, size_t roomBytes, size_t* kept)
    {
        const auto unpacked = static_cast<size_t>(chunk.unpacked_size);
        if (unpacked > roomBytes)
            return EXR_ERR_INVALID_ARGUMENT;
        exr_result_t step = started ? exr_encoding_update(context, part, &chunk, &pipeline)
                                    : exr_encoding_initialize(context, part, &chunk, &pipeline);
        if (step != EXR_ERR_SUCCESS)
            return step;
        started = true;
        int offsets[4] = {};
        for (int c = 0; c < pipeline.channel_count && c < 4; ++c)
            offsets[c] = ChannelOffset(layout, pipeline.channels[c].channel_name);
        AimChannels(pipeline.channels, std::min<int>(pipeline.channel_count, 4), place, image, layout, false, offsets);
        step = exr_encoding_choose_default_routines(context, part, &pipeline);
        if (step == EXR_ERR_SUCCESS && pipeline.convert_and_pack_fn)
        {
            pipeline.packed_buffer = room;
            pipeline.packed_alloc_size = roomBytes;
            pipeline.packed_bytes = chunk.unpacked_size;
            step = pipeline.convert_and_pack_fn(&pipeline);
        }
        else if (step == EXR_ERR_SUCCESS)
            step = EXR_ERR_INVALID_ARGUMENT;
        if (step == EXR_ERR_SUCCESS && pipeline.compress_fn)
            step = pipeline.compress_fn(&pipeline);
        // The packed buffer is ours: taken back, so the library neither reuses nor frees it.
        pipeline.packed_buffer = nullptr;
        pipeline.packed_alloc_size = 0;
        if (step != EXR_ERR_SUCCESS)
            return step;
        const bool compressed = pipeline.compress_fn && pipeline.compressed_buffer && pipeline.compressed_bytes > 0 &&
                                pipeline.compressed_bytes < unpacked;
        *kept = unpacked;
        if (compressed)
        {
            *kept = static_cast<size_t>(pipeline.compressed_bytes);
            std::memcpy(room, pipeline.compressed_buffer, *kept);
        }
        return EXR_ERR_SUCCESS;
    }
};

// What the writer lays down: the bitmap's layout and channels, the file's data window and its chunks.
struct ExrWritePlan
{
    PixelLayout layout;
    int channelCount = 0;
    const char* names[4] = {"R", "G", "B", "A"};
    int width = 0;
    int height = 0;
    exr_attr_box2i_t window{};
    int part = 0;
    ChunkGrid grid;
};

// The layout of a bitmap the writer takes (grey, RGB or RGBA float) with options it understands.
bool PlanBitmapLayout(FIBITMAP* image, const ExrWriteOptions& options, ExrWritePlan& plan)
{
    if (!image)
        return false;
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(image);
    if (type == FIT_FLOAT)
    {
        plan.layout = PixelLayout{FIT_FLOAT, 4, 32};
        plan.names[0] = "Y";
        plan.channelCount = 1;
    }
    else if (type == FIT_RGBF)
    {
        plan.layout = PixelLayout{FIT_RGBF, 12, 96};
        plan.channelCount = 3;
    }
    else if (type == FIT_RGBAF)
    {
        plan.layout = PixelLayout{FIT_RGBAF, 16, 128};
        plan.channelCount = 4;
    }
    else
        return false;
    plan.width = static_cast<int>(FreeImage_GetWidth(image));
    plan.height = static_cast<int>(FreeImage_GetHeight(image));
    plan.window = exr_attr_box2i_t{{options.originX, options.originY},
                                   {options.originX + plan.width - 1, options.originY + plan.height - 1}};
    return plan.width >= 1 && plan.height >= 1 && options.compression >= EXR_COMPRESSION_NONE &&
           options.compression < EXR_COMPRESSION_LAST_TYPE;
}

// Starts the file in `stream`: one part with the plan's window and channels, its header written, and the grid of
// the chunks that follow it.
bool WriteExrHeader(ExrContext& file, SinkStream& stream, const ExrWriteOptions& options, ExrWritePlan& plan)
{
    exr_context_initializer_t init = EXR_DEFAULT_CONTEXT_INITIALIZER;
    init.error_handler_fn = [](exr_const_context_t, exr_result_t, const char* message) {
        LogLibraryMessage("OpenEXR", message);
    };
    init.user_data = &stream;
    init.write_fn = WriteToSink;
    init.flags = EXR_CONTEXT_FLAG_SILENT_HEADER_PARSE;
    const auto compression = static_cast<exr_compression_t>(options.compression);
    bool ok = exr_start_write(&file.context, "stream", EXR_WRITE_FILE_DIRECTLY, &init) == EXR_ERR_SUCCESS &&
              exr_add_part(file.context, "", options.tileSide > 0 ? EXR_STORAGE_TILED : EXR_STORAGE_SCANLINE,
                           &plan.part) == EXR_ERR_SUCCESS &&
              exr_initialize_required_attr_simple(file.context, plan.part, plan.width, plan.height, compression) ==
                  EXR_ERR_SUCCESS &&
              exr_set_data_window(file.context, plan.part, &plan.window) == EXR_ERR_SUCCESS;
    // The file's channels are sorted by name, as every EXR writer stores them.
    const char* sorted[4] = {plan.names[0], plan.names[1], plan.names[2], plan.names[3]};
    // Sorted by insertion: std::sort of this small array makes the compiler warn of a subscript it never reaches.
    for (int i = 1; i < plan.channelCount; ++i)
        for (int j = i; j > 0 && std::strcmp(sorted[j - 1], sorted[j]) > 0; --j)
            std::swap(sorted[j - 1], sorted[j]);
    for (int c = 0; ok && c < plan.channelCount; ++c)
        ok = exr_add_channel(file.context, plan.part, sorted[c], options.halfFloats ? EXR_PIXEL_HALF : EXR_PIXEL_FLOAT,
                             EXR_PERCEPTUALLY_LOGARITHMIC, 1, 1) == EXR_ERR_SUCCESS;
    if (ok && options.tileSide > 0)
        ok = exr_set_tile_descriptor(file.context, plan.part, static_cast<uint32_t>(options.tileSide),
                                     static_cast<uint32_t>(options.tileSide), EXR_TILE_ONE_LEVEL,
                                     EXR_TILE_ROUND_DOWN) == EXR_ERR_SUCCESS;
    if (!ok || exr_write_header(file.context) != EXR_ERR_SUCCESS)
        return false;
    if (options.tileSide > 0)
    {
        plan.grid = TileGrid(options.tileSide, options.tileSide, plan.width, plan.height);
        return plan.grid.count > 0;
    }
    int linesPerChunk = 0;
    if (exr_get_scanlines_per_chunk(file.context, plan.part, &linesPerChunk) != EXR_ERR_SUCCESS || linesPerChunk < 1)
        return false;
    plan.grid = ScanlineGrid(linesPerChunk, plan.height);
    return true;
}

// Compresses the chunks a batch at a time on all threads and writes each batch in order, so only a batch of
// compressed chunks is held at once, each in a slot of one block of fresh pages that every batch reuses: a
// sixteenth of the image's size at most (but one chunk for each thread), so that a save needs little beside the
// image. A task takes a few neighbouring chunks through one pipeline.
bool WriteChunksInBatches(exr_context_t context, const ExrWritePlan& plan, bool halfFloats, FIBITMAP* image,
                          ByteSink& sink, ProgressSink* progress)
{
    const ChunkGrid& grid = plan.grid;
    const size_t sampleBytes = halfFloats ? 2 : 4;
    const size_t chunkPixels = grid.tiled ? static_cast<size_t>(grid.tileWidth) * static_cast<size_t>(grid.tileHeight)
                                          : static_cast<size_t>(grid.linesPerChunk) * static_cast<size_t>(plan.width);
    const size_t room = chunkPixels * static_cast<size_t>(plan.channelCount) * sampleBytes;
    const size_t pixels = static_cast<size_t>(plan.width) * static_cast<size_t>(plan.height);
    const size_t imageBytes = pixels * static_cast<size_t>(plan.layout.bytesPerPixel);
    const int threads = ParallelThreadCount();
    const int affordable =
        static_cast<int>(std::min<size_t>(64, std::max<size_t>(1, imageBytes / 16 / std::max<size_t>(room, 1))));
    const int batch = std::min(std::max(affordable, threads), std::max(grid.count, 1));
    const int chunksPerTask = std::max(1, std::min(4, batch / (2 * threads)));
    const FreshBlock slots(room * static_cast<size_t>(batch));
    if (!slots)
        return false;
    std::vector<size_t> kept(static_cast<size_t>(batch));
    std::atomic<bool> failed{false};
    sink.Expect(pixels * static_cast<size_t>(plan.channelCount) * sampleBytes + static_cast<size_t>(grid.count) * 28 +
                4096);
    bool ok = true;
    for (int first = 0; ok && first < grid.count; first += batch)
    {
        if (progress)
            progress->Progress(100.0 * first / grid.count);
        const int end = std::min(grid.count, first + batch);
        ParallelForEach((end - first + chunksPerTask - 1) / chunksPerTask, [&](int task) {
            ChunkEncoder encoder(context, plan.part);
            const int taskEnd = std::min(end, first + (task + 1) * chunksPerTask);
            for (int index = first + task * chunksPerTask; index < taskEnd && !failed; ++index)
            {
                const auto slot = static_cast<size_t>(index - first);
                exr_chunk_info_t chunk{};
                exr_result_t step =
                    grid.tiled ? exr_write_tile_chunk_info(context, plan.part, index % grid.tilesAcross,
                                                           index / grid.tilesAcross, 0, 0, &chunk)
                               : exr_write_scanline_chunk_info(context, plan.part,
                                                               plan.window.min.y + index * grid.linesPerChunk, &chunk);
                if (step == EXR_ERR_SUCCESS)
                    step = encoder.Encode(chunk, grid.Place(index), image, plan.layout, slots.Data() + slot * room,
                                          room, &kept[slot]);
                if (step != EXR_ERR_SUCCESS)
                    failed = true;
            }
        });
        for (int index = first; ok && !failed && index < end; ++index)
        {
            const auto slot = static_cast<size_t>(index - first);
            const std::uint8_t* data = slots.Data() + slot * room;
            ok = (grid.tiled ? exr_write_tile_chunk(context, plan.part, index % grid.tilesAcross,
                                                    index / grid.tilesAcross, 0, 0, data, kept[slot])
                             : exr_write_scanline_chunk(context, plan.part,
                                                        plan.window.min.y + index * grid.linesPerChunk, data,
                                                        kept[slot])) == EXR_ERR_SUCCESS;
        }
        ok = ok && !failed;
    }
    return ok;
}

}  // namespace

bool EncodeExr(FIBITMAP* image, const ExrWriteOptions& options, std::vector<std::uint8_t>& bytes,
               ProgressSink* progress)
{
    bytes.clear();
    MemorySink sink(bytes);
    const bool ok = EncodeExr(image, options, sink, progress);
    if (!ok)
        bytes.clear();
    return ok;
}

bool EncodeExr(FIBITMAP* image, const ExrWriteOptions& options, ByteSink& sink, ProgressSink* progress)
{
    ExrWritePlan plan;
    if (!PlanBitmapLayout(image, options, plan))
        return false;
    SinkStream stream{&sink, {}};
    ExrContext file;
    bool ok = WriteExrHeader(file, stream, options, plan);
    if (progress)
        progress->Begin();
    ok = ok && WriteChunksInBatches(file.context, plan, options.halfFloats, image, sink, progress);
    if (progress)
        progress->End();
    // Finishing writes the chunk table; a file that failed is only released.
    if (!ok)
        return false;
    ok = exr_finish(&file.context) == EXR_ERR_SUCCESS;
    file.context = nullptr;
    return ok;
}
