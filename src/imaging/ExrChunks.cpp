#include "imaging/ExrChunks.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/ParallelRows.h"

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

// The chunk `index` of the grid, as the file's chunk table and the chunk's own header describe it.
exr_result_t ReadChunkInfo(exr_context_t context, const ExrReadPlan& plan, int index, exr_chunk_info_t& chunk)
{
    const ChunkGrid& grid = plan.grid;
    return grid.tiled ? exr_read_tile_chunk_info(context, plan.part, index % grid.tilesAcross,
                                                 index / grid.tilesAcross, 0, 0, &chunk)
                      : exr_read_scanline_chunk_info(context, plan.part,
                                                     plan.window.min.y + index * grid.linesPerChunk, &chunk);
}

namespace {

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

}  // namespace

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

namespace {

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

}  // namespace

std::uint64_t LittleEndian(const std::uint8_t* bytes, int count)
{
    std::uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

namespace {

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
        const std::uint64_t bytes =
            across * down * static_cast<std::uint64_t>(std::max<int>(0, channel.bytes_per_element));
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

// Whether a step of the core library succeeded; its running out of memory throws std::bad_alloc, so that it is told
// as memory, not as a damaged chunk.
bool Succeeded(exr_result_t result)
{
    if (result == EXR_ERR_OUT_OF_MEMORY)
        throw std::bad_alloc();
    return result == EXR_ERR_SUCCESS;
}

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

// The bytes of one sample of this type in a PXR24 chunk: a float keeps its highest 24 bits.
size_t Pxr24SampleBytes(exr_pixel_type_t type)
{
    return type == EXR_PIXEL_HALF ? 2 : type == EXR_PIXEL_FLOAT ? 3 : 4;
}

// Adds up a channel's samples on one line of a PXR24 chunk, stored as differences from the sample before, each
// split into `Planes` runs of its bytes from the highest (for a float, the three highest of its four), and writes
// them little-endian, `Bytes` each.
template <int Planes, int Bytes>
void UndoPxr24Line(const std::uint8_t* in, size_t width, std::uint8_t* out)
{
    std::uint32_t sample = 0;
    for (size_t x = 0; x < width; ++x)
    {
        std::uint32_t difference = 0;
        for (int p = 0; p < Planes; ++p)
            difference |= static_cast<std::uint32_t>(in[static_cast<size_t>(p) * width + x]) << (8 * (3 - p));
        sample += Bytes == 2 ? difference >> 16 : difference;
        for (int b = 0; b < Bytes; ++b)
            out[x * Bytes + static_cast<size_t>(b)] = static_cast<std::uint8_t>(sample >> (8 * b));
    }
}

// Undoes the PXR24 layout of a chunk of `width` x `height` samples of each channel: a zlib stream of every line's
// channels one after another, as UndoPxr24Line stores them. The `packedSize` bytes at `chunk` must inflate in
// `work` to exactly what the samples make there (the C++ library takes a float chunk that makes more, and reads its
// samples out of line); they are laid back in `chunk` as the `size` bytes of an uncompressed chunk, for which it
// must have room.
bool InflatePxr24Chunk(libdeflate_decompressor* inflater, std::uint8_t* chunk, size_t packedSize, ScratchBuffer& work,
                       const ExrReadPlan& plan, int width, int height, size_t size)
{
    if (width < 1 || height < 1)
        return false;
    const auto across = static_cast<size_t>(width);
    size_t storedLine = 0, line = 0;
    for (const exr_pixel_type_t type : plan.sampleTypes)
    {
        storedLine += across * Pxr24SampleBytes(type);
        line += across * (type == EXR_PIXEL_HALF ? 2 : 4);
    }
    const auto lines = static_cast<size_t>(height);
    if (line * lines != size)
        return false;
    const size_t stored = storedLine * lines;
    std::uint8_t* in = work.Room(stored);
    if (libdeflate_zlib_decompress(inflater, chunk, packedSize, in, stored, nullptr) != LIBDEFLATE_SUCCESS)
        return false;
    std::uint8_t* out = chunk;
    for (size_t y = 0; y < lines; ++y)
        for (const exr_pixel_type_t type : plan.sampleTypes)
        {
            if (type == EXR_PIXEL_HALF)
                UndoPxr24Line<2, 2>(in, across, out);
            else if (type == EXR_PIXEL_FLOAT)
                UndoPxr24Line<3, 4>(in, across, out);
            else
                UndoPxr24Line<4, 4>(in, across, out);
            in += across * Pxr24SampleBytes(type);
            out += across * (type == EXR_PIXEL_HALF ? 2 : 4);
        }
    return true;
}

}  // namespace

ChunkDecoder::~ChunkDecoder()
{
    if (m_started)
        exr_decoding_destroy(m_context, &m_pipeline);
}

bool ChunkDecoder::Decode(int index)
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
    case EXR_COMPRESSION_PXR24:
        return DecodeHere(chunk, place);
    default:
        return DecodeInLibrary(chunk, place);
    }
}

bool ChunkDecoder::DecodeHere(const exr_chunk_info_t& chunk, const ChunkPlace& place)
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
        else if (m_plan.compression == EXR_COMPRESSION_PXR24)
        {
            if (!InflatePxr24Chunk(m_inflater.Get(), bytes, packedSize, m_work, m_plan, chunk.width, chunk.height,
                                   size))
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

bool ChunkDecoder::DecodePiz(const std::uint8_t* packed, size_t packedSize, const exr_chunk_info_t& chunk,
                             std::uint8_t* out, size_t size)
{
    m_pizChannels.assign(static_cast<size_t>(m_plan.channelCount), PizChannel{});
    for (size_t c = 0; c < m_pizChannels.size(); ++c)
        m_pizChannels[c] = PizChannel{chunk.width, m_plan.sampleBytes[c] / 2, 1};
    return m_piz.Decode(packed, packedSize, m_pizChannels.data(), m_plan.channelCount, chunk.start_y,
                        chunk.height, out, size);
}

exr_result_t ChunkDecoder::CheckAndDecompress(exr_decode_pipeline_t* pipeline)
{
    auto* self = static_cast<ChunkDecoder*>(pipeline->decoding_user_data);
    const exr_chunk_info_t& chunk = pipeline->chunk;
    const auto* packed = static_cast<const std::uint8_t*>(pipeline->packed_buffer);
    const exr_compression_t compression = self->m_plan.compression;
    if (chunk.packed_size < chunk.unpacked_size && IsB44(compression) &&
        !B44ChunkIsWhole(packed, chunk.packed_size, pipeline->channels, pipeline->channel_count))
        return EXR_ERR_CORRUPT_CHUNK;
    return self->m_decompress(pipeline);
}

exr_result_t ChunkDecoder::PlaceFromPipeline(exr_decode_pipeline_t* pipeline)
{
    auto* self = static_cast<ChunkDecoder*>(pipeline->decoding_user_data);
    const auto* unpacked = static_cast<const std::uint8_t*>(pipeline->unpacked_buffer);
    return unpacked && PlaceChunkPixels(unpacked, static_cast<size_t>(pipeline->chunk.unpacked_size),
                                        pipeline->chunk, self->m_place, self->m_plan, self->m_image)
               ? EXR_ERR_SUCCESS
               : EXR_ERR_CORRUPT_CHUNK;
}

bool ChunkDecoder::DecodeInLibrary(const exr_chunk_info_t& chunk, const ChunkPlace& place)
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

namespace {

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

}  // namespace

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

bool ChunkSizeCheck::Whole(int index)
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

bool ChunkSizeCheck::PizChunkIsWhole(const exr_chunk_info_t& chunk)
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
