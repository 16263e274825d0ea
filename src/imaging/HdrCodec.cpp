#include "imaging/HdrCodec.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/FreshPages.h"
#include "platform/ParallelRows.h"
#include "platform/SafeFile.h"

namespace {

constexpr int kMinRun = 4;
// Below 2^127, the largest exponent a byte holds.
constexpr float kLargestRgbe = 1.7e38f;

float Storable(float value)
{
    if (!(value > 0.0f))  // NaN and everything not above 0
        return 0.0f;
    return value < kLargestRgbe ? value : kLargestRgbe;
}

void ToRgbe(const FIRGBF& pixel, std::uint8_t* rgbe)
{
    const float red = Storable(pixel.red);
    const float green = Storable(pixel.green);
    const float blue = Storable(pixel.blue);
    float v = red;
    if (green > v)
        v = green;
    if (blue > v)
        v = blue;
    if (v < 1e-32f)
    {
        rgbe[0] = rgbe[1] = rgbe[2] = rgbe[3] = 0;
        return;
    }
    // frexp done on the bits (v is a normal float here): v = m * 2^exponent with m in [0.5, 1). The scale
    // m * 256 / v is exactly 2^(8 - exponent), a normal float for every v kept here, so it is made from its bits.
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    const int exponent = static_cast<int>((bits >> 23) & 0xff) - 126;
    const std::uint32_t scaleBits = static_cast<std::uint32_t>(8 - exponent + 127) << 23;
    std::memcpy(&v, &scaleBits, 4);
    // Each product is below 256 by construction.
    rgbe[0] = static_cast<std::uint8_t>(red * v);
    rgbe[1] = static_cast<std::uint8_t>(green * v);
    rgbe[2] = static_cast<std::uint8_t>(blue * v);
    rgbe[3] = static_cast<std::uint8_t>(exponent + 128);
}

// One component of a scanline: runs of at least four equal bytes as (128 + count, byte), everything between as
// (count, bytes...), counts up to 127 and 128.
void AppendRunLength(const std::uint8_t* data, int count, std::vector<std::uint8_t>& out)
{
    int current = 0;
    while (current < count)
    {
        int runStart = current;
        int run = 0;
        int previousRun = 0;
        while (run < kMinRun && runStart < count)
        {
            runStart += run;
            previousRun = run;
            run = 1;
            while (runStart + run < count && run < 127 && data[runStart] == data[runStart + run])
                ++run;
        }
        if (previousRun > 1 && previousRun == runStart - current)
        {
            out.push_back(static_cast<std::uint8_t>(128 + previousRun));
            out.push_back(data[current]);
            current = runStart;
        }
        while (current < runStart)
        {
            const int literal = std::min(runStart - current, 128);
            out.push_back(static_cast<std::uint8_t>(literal));
            out.insert(out.end(), data + current, data + current + literal);
            current += literal;
        }
        if (run >= kMinRun)
        {
            out.push_back(static_cast<std::uint8_t>(128 + run));
            out.push_back(data[runStart]);
            current += run;
        }
    }
}

// Appends the coded bytes of one scanline.
void EncodeScanline(const FIRGBF* pixels, int width, std::vector<std::uint8_t>& planes, std::vector<std::uint8_t>& out)
{
    if (width < 8 || width > 0x7fff)
    {
        // Too short or too long for run-length coding: flat pixels.
        std::uint8_t rgbe[4];
        for (int x = 0; x < width; ++x)
        {
            ToRgbe(pixels[x], rgbe);
            out.insert(out.end(), rgbe, rgbe + 4);
        }
        return;
    }
    planes.resize(static_cast<size_t>(width) * 4);
    std::uint8_t rgbe[4];
    for (int x = 0; x < width; ++x)
    {
        ToRgbe(pixels[x], rgbe);
        for (int c = 0; c < 4; ++c)
            planes[static_cast<size_t>(c) * width + x] = rgbe[c];
    }
    out.push_back(2);
    out.push_back(2);
    out.push_back(static_cast<std::uint8_t>(width >> 8));
    out.push_back(static_cast<std::uint8_t>(width & 0xff));
    for (int c = 0; c < 4; ++c)
        AppendRunLength(planes.data() + static_cast<size_t>(c) * width, width, out);
}

}  // namespace

bool EncodeHdr(FIBITMAP* floatRgb, std::vector<std::uint8_t>& bytes, ProgressSink* progress)
{
    bytes.clear();
    MemorySink sink(bytes);
    const bool ok = EncodeHdr(floatRgb, sink, progress);
    if (!ok)
        bytes.clear();
    return ok;
}

bool EncodeHdr(FIBITMAP* floatRgb, ByteSink& sink, ProgressSink* progress)
{
    if (!floatRgb || FreeImage_GetImageType(floatRgb) != FIT_RGBF)
        return false;
    const int width = static_cast<int>(FreeImage_GetWidth(floatRgb));
    const int height = static_cast<int>(FreeImage_GetHeight(floatRgb));
    char header[160];
    const int headerSize = std::snprintf(header, sizeof header,
                                         "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\nGAMMA=1\nEXPOSURE=1\n\n-Y %d +X %d\n",
                                         height, width);
    const size_t worstRow = static_cast<size_t>(width) * 4 + static_cast<size_t>(width) * 4 / 128 + 8;
    sink.Expect(static_cast<size_t>(headerSize) + worstRow * static_cast<size_t>(height));
    if (!sink.Append(header, static_cast<size_t>(headerSize)))
        return false;
    // Blocks of rows are coded a batch at a time on all threads, each into a buffer of its own that the same slot
    // of the next batch reuses, and appended in row order after each batch.
    const int blocks = (height + kRowsPerBlock - 1) / kRowsPerBlock;
    const int batch = std::max(ParallelThreadCount() * 8, 64);
    std::vector<std::vector<std::uint8_t>> coded(static_cast<size_t>(std::min(batch, blocks)));
    bool ok = true;
    if (progress)
        progress->Begin();
    for (int first = 0; ok && first < blocks; first += batch)
    {
        if (progress)
            progress->Progress(100.0 * first * kRowsPerBlock / height);
        const int end = std::min(blocks, first + batch);
        ParallelForEach(end - first, [&](int slot) {
            thread_local std::vector<std::uint8_t> planes;
            std::vector<std::uint8_t>& out = coded[static_cast<size_t>(slot)];
            const int r0 = (first + slot) * kRowsPerBlock;
            const int r1 = std::min(height, r0 + kRowsPerBlock);
            out.clear();
            out.reserve(worstRow * static_cast<size_t>(r1 - r0));
            for (int row = r0; row < r1; ++row)  // from the top
                EncodeScanline(reinterpret_cast<const FIRGBF*>(FreeImage_GetScanLine(floatRgb, height - 1 - row)),
                               width, planes, out);
        });
        for (int slot = 0; ok && slot < end - first; ++slot)
            ok = sink.Append(coded[static_cast<size_t>(slot)].data(), coded[static_cast<size_t>(slot)].size());
    }
    if (progress)
        progress->End();
    return ok;
}

// ---------------------------------------------------------------------------------------------------------------
// Decoding

namespace {

// The header's lines up to the empty one, and the size line after it; false for anything but "-Y h +X w" and
// RGBE data.
bool ParseHeader(std::string_view bytes, size_t& dataStart, int& width, int& height)
{
    if (bytes.compare(0, 2, "#?") != 0)
        return false;
    size_t at = 0;
    bool rgbe = true;
    for (;;)
    {
        const size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos || end - at > 4096)
            return false;
        const std::string line(bytes.substr(at, end - at));
        at = end + 1;
        if (line.empty())
            break;
        if (line.compare(0, 7, "FORMAT=") == 0)
            rgbe = line == "FORMAT=32-bit_rle_rgbe";
    }
    const size_t end = bytes.find('\n', at);
    if (!rgbe || end == std::string_view::npos || end - at > 64)
        return false;
    const std::string line(bytes.substr(at, end - at));
    char tail = 0;
    if (std::sscanf(line.c_str(), "-Y %d +X %d%c", &height, &width, &tail) != 2 || width < 8 || width > 0x7fff ||
        height < 1)
        return false;
    dataStart = end + 1;
    return true;
}

// Steps over one run-length component of `width` bytes; false when the data runs out or overshoots.
bool SkipComponent(std::string_view bytes, size_t& at, int width)
{
    int filled = 0;
    const size_t size = bytes.size();
    while (filled < width)
    {
        if (at >= size)
            return false;
        const int count = static_cast<std::uint8_t>(bytes[at]);
        if (count > 128)
        {
            filled += count - 128;
            at += 2;
        }
        else
        {
            if (count == 0)
                return false;
            filled += count;
            at += 1 + static_cast<size_t>(count);
        }
    }
    return filled == width && at <= size;
}

bool DecodeComponent(const std::uint8_t* data, size_t& at, int width, std::uint8_t* out)
{
    int x = 0;
    while (x < width)
    {
        const int count = data[at];
        if (count > 128)
        {
            // Runs are short: a plain loop beats a call per run.
            const int run = count - 128;
            const std::uint8_t value = data[at + 1];
            for (int i = 0; i < run; ++i)
                out[x + i] = value;
            x += run;
            at += 2;
        }
        else
        {
            const std::uint8_t* literal = data + at + 1;
            for (int i = 0; i < count; ++i)
                out[x + i] = literal[i];
            x += count;
            at += 1 + static_cast<size_t>(count);
        }
    }
    return x == width;
}

}  // namespace

HdrReadResult DecodeHdr(std::string_view bytes, FreeImagePtr& image, ProgressSink* progress)
{
    image.reset();
    size_t at = 0;
    int width = 0;
    int height = 0;
    if (!ParseHeader(bytes, at, width, height))
        return HdrReadResult::NotHandled;

    // Where each scanline starts: only the run counts are read, so this pass is quick.
    std::vector<size_t> starts(static_cast<size_t>(height));
    for (int row = 0; row < height; ++row)
    {
        if (at + 4 > bytes.size() || bytes[at] != 2 || bytes[at + 1] != 2 ||
            ((static_cast<std::uint8_t>(bytes[at + 2]) << 8) | static_cast<std::uint8_t>(bytes[at + 3])) != width)
            return HdrReadResult::NotHandled;
        starts[static_cast<size_t>(row)] = at + 4;
        at += 4;
        for (int c = 0; c < 4; ++c)
            if (!SkipComponent(bytes, at, width))
                return HdrReadResult::NotHandled;
    }

    FreeImagePtr result = AllocateImageOnFreshPages(FIT_RGBF, width, height, 96);
    if (!result)
        return HdrReadResult::NotHandled;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // 2^(e - 136) for each exponent byte; a zero exponent means black.
    float scale[256];
    scale[0] = 0.0f;
    for (int e = 1; e < 256; ++e)
        scale[e] = static_cast<float>(std::ldexp(1.0, e - (128 + 8)));
    std::atomic<bool> failed{false};
    ParallelChunksInPercent(
        height, progress,
        [&](int r0, int r1) {
            std::vector<std::uint8_t> planes(static_cast<size_t>(width) * 4);
            for (int row = r0; row < r1; ++row)
            {
                size_t position = starts[static_cast<size_t>(row)];
                for (int c = 0; c < 4; ++c)
                    if (!DecodeComponent(data, position, width, planes.data() + static_cast<size_t>(c) * width))
                        failed = true;
                auto* out = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(result.get(), height - 1 - row));
                const std::uint8_t* red = planes.data();
                const std::uint8_t* green = red + width;
                const std::uint8_t* blue = green + width;
                const std::uint8_t* exponent = blue + width;
                for (int x = 0; x < width; ++x)
                {
                    const float f = scale[exponent[x]];
                    out[x] = FIRGBF{red[x] * f, green[x] * f, blue[x] * f};
                }
            }
        });
    if (failed)
        return HdrReadResult::NotHandled;
    image = std::move(result);
    return HdrReadResult::Decoded;
}
