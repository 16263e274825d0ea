#include "imaging/HdrCodec.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "imaging/FileReading.h"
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

// How the file's scanlines lie in the picture, from the resolution line ("-Y 512 +X 1024" is the usual: rows
// from the top, each from the left). The first axis is the one that changes from scanline to scanline.
struct HdrLayout
{
    int width = 0;
    int height = 0;
    bool columns = false;     // each scanline is a column (the first axis is X)
    bool fromTop = true;      // -Y: the picture's rows run downwards in the file
    bool fromLeft = true;     // +X: its columns run rightwards
    int Scanlines() const { return columns ? width : height; }
    int Length() const { return columns ? height : width; }
};

// The header's lines up to the empty one, and the resolution line after it, in any of the eight orientations.
// ToLibrary for data other than RGBE; Refused for a header cut short, or a size beyond the limits.
FileReading ParseHeader(std::string_view bytes, size_t& dataStart, HdrLayout& layout)
{
    if (bytes.compare(0, 2, "#?") != 0)
        return FileReading::ToLibrary();
    size_t at = 0;
    for (;;)
    {
        const size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos || end - at > 4096)
            return FileReading::Refuse(end == std::string_view::npos ? IncompleteReason() : DamagedReason());
        const std::string_view line = bytes.substr(at, end - at);
        at = end + 1;
        if (line.empty())
            break;
        if (line.compare(0, 7, "FORMAT=") == 0 && line != "FORMAT=32-bit_rle_rgbe")
            return FileReading::ToLibrary();
    }
    const size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos || end - at > 64)
        return FileReading::Refuse(end == std::string_view::npos ? IncompleteReason() : DamagedReason());
    const std::string line(bytes.substr(at, end - at));
    char sign[2] = {}, axis[2] = {}, tail = 0;
    long long size[2] = {};
    const int read = std::sscanf(line.c_str(), "%c%c %lld %c%c %lld%c", &sign[0], &axis[0], &size[0], &sign[1],
                                 &axis[1], &size[1], &tail);
    if (read != 6 && !(read == 7 && (tail == '\r' || tail == ' ')))
        return FileReading::Refuse(DamagedReason());
    for (int i = 0; i < 2; ++i)
        if ((sign[i] != '-' && sign[i] != '+') || (axis[i] != 'X' && axis[i] != 'Y'))
            return FileReading::Refuse(DamagedReason());
    if (axis[0] == axis[1])
        return FileReading::Refuse(DamagedReason());
    layout.columns = axis[0] == 'X';
    const int x = layout.columns ? 0 : 1, y = 1 - x;
    const wxString tooLarge = SizeReason(size[x], size[y], 96);
    if (!tooLarge.empty())
        return FileReading::Refuse(tooLarge);
    layout.width = static_cast<int>(size[x]);
    layout.height = static_cast<int>(size[y]);
    layout.fromLeft = sign[x] == '+';
    layout.fromTop = sign[y] == '-';
    dataStart = end + 1;
    return FileReading::Done();
}

// True when a scanline of `length` pixels at `at` starts with the run-length mark (2, 2, its length).
bool RunLengthScanline(std::string_view bytes, size_t at, int length)
{
    return length >= 8 && length <= 0x7fff && at + 4 <= bytes.size() && bytes[at] == 2 && bytes[at + 1] == 2 &&
           ((static_cast<std::uint8_t>(bytes[at + 2]) << 8) | static_cast<std::uint8_t>(bytes[at + 3])) == length;
}

enum class Skip
{
    Done,
    Incomplete,  // the data end first
    Damaged,     // a run of no bytes, or one past the scanline's end
};

// Steps over one run-length component of `length` bytes.
Skip SkipComponent(std::string_view bytes, size_t& at, int length)
{
    int filled = 0;
    const size_t size = bytes.size();
    while (filled < length)
    {
        if (at >= size)
            return Skip::Incomplete;
        const int count = static_cast<std::uint8_t>(bytes[at]);
        if (count > 128)
        {
            filled += count - 128;
            at += 2;
        }
        else
        {
            if (count == 0)
                return Skip::Damaged;
            filled += count;
            at += 1 + static_cast<size_t>(count);
        }
    }
    if (filled != length)
        return Skip::Damaged;
    return at <= size ? Skip::Done : Skip::Incomplete;
}

void DecodeComponent(const std::uint8_t* data, size_t& at, int length, std::uint8_t* out)
{
    int x = 0;
    while (x < length)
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
}

}  // namespace

FileReading JudgeHdrHeader(std::string_view bytes)
{
    size_t dataStart = 0;
    HdrLayout layout;
    return ParseHeader(bytes, dataStart, layout);
}

FileReading DecodeHdr(std::string_view bytes, FreeImagePtr& image, ProgressSink* progress)
{
    image.reset();
    size_t at = 0;
    HdrLayout layout;
    const FileReading header = ParseHeader(bytes, at, layout);
    if (header.plan != FileReading::Plan::Decoded)
        return header;
    const int scanlines = layout.Scanlines();
    const int length = layout.Length();

    // Where each scanline starts, and whether it is run-length coded or flat: only the run counts are read, so
    // this pass is quick.
    std::vector<size_t> starts(static_cast<size_t>(scanlines));
    std::vector<char> coded(static_cast<size_t>(scanlines));
    for (int s = 0; s < scanlines; ++s)
    {
        const auto index = static_cast<size_t>(s);
        coded[index] = RunLengthScanline(bytes, at, length);
        if (!coded[index])
        {
            starts[index] = at;
            at += 4 * static_cast<size_t>(length);
            if (at > bytes.size())
                return FileReading::Refuse(IncompleteReason());
            continue;
        }
        at += 4;
        starts[index] = at;
        for (int c = 0; c < 4; ++c)
        {
            const Skip skipped = SkipComponent(bytes, at, length);
            if (skipped != Skip::Done)
                return FileReading::Refuse(skipped == Skip::Incomplete ? IncompleteReason() : DamagedReason());
        }
    }

    FreeImagePtr result = AllocateImageOnFreshPages(FIT_RGBF, layout.width, layout.height, 96);
    if (!result)
        return FileReading::Refuse(OutOfMemoryReason());
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // 2^(e - 136) for each exponent byte; a zero exponent means black.
    float scale[256];
    scale[0] = 0.0f;
    for (int e = 1; e < 256; ++e)
        scale[e] = static_cast<float>(std::ldexp(1.0, e - (128 + 8)));
    // Pixel i of scanline s lies at first(s) + i * step in the bitmap, whose rows lie bottom-up.
    const auto pitch = static_cast<std::ptrdiff_t>(FreeImage_GetPitch(result.get()));
    const auto pixel = static_cast<std::ptrdiff_t>(sizeof(FIRGBF));
    const std::ptrdiff_t alongRow = layout.fromLeft ? pixel : -pixel;
    const std::ptrdiff_t downwards = layout.fromTop ? -pitch : pitch;
    const std::ptrdiff_t step = layout.columns ? downwards : alongRow;
    BYTE* const topLeft = FreeImage_GetScanLine(result.get(), layout.height - 1);
    const auto firstPixel = [&](int s) {
        const int row = layout.columns ? (layout.fromTop ? 0 : layout.height - 1)
                                       : (layout.fromTop ? s : layout.height - 1 - s);
        const int column = layout.columns ? (layout.fromLeft ? s : layout.width - 1 - s)
                                          : (layout.fromLeft ? 0 : layout.width - 1);
        return topLeft - static_cast<std::ptrdiff_t>(row) * pitch + static_cast<std::ptrdiff_t>(column) * pixel;
    };
    ParallelChunksInPercent(
        scanlines, progress,
        [&](int s0, int s1) {
            std::vector<std::uint8_t> planes(static_cast<size_t>(length) * 4);
            for (int s = s0; s < s1; ++s)
            {
                size_t position = starts[static_cast<size_t>(s)];
                BYTE* out = firstPixel(s);
                if (!coded[static_cast<size_t>(s)])
                {
                    const std::uint8_t* rgbe = data + position;
                    for (int i = 0; i < length; ++i, rgbe += 4, out += step)
                    {
                        const float f = scale[rgbe[3]];
                        *reinterpret_cast<FIRGBF*>(out) = FIRGBF{rgbe[0] * f, rgbe[1] * f, rgbe[2] * f};
                    }
                    continue;
                }
                for (int c = 0; c < 4; ++c)
                    DecodeComponent(data, position, length, planes.data() + static_cast<size_t>(c) * length);
                const std::uint8_t* red = planes.data();
                const std::uint8_t* green = red + length;
                const std::uint8_t* blue = green + length;
                const std::uint8_t* exponent = blue + length;
                if (step == pixel)
                {
                    auto* row = reinterpret_cast<FIRGBF*>(out);
                    for (int i = 0; i < length; ++i)
                    {
                        const float f = scale[exponent[i]];
                        row[i] = FIRGBF{red[i] * f, green[i] * f, blue[i] * f};
                    }
                    continue;
                }
                for (int i = 0; i < length; ++i, out += step)
                {
                    const float f = scale[exponent[i]];
                    *reinterpret_cast<FIRGBF*>(out) = FIRGBF{red[i] * f, green[i] * f, blue[i] * f};
                }
            }
        });
    image = std::move(result);
    return FileReading::Done();
}

FileReading ReadHdrFile(std::FILE* stream, FreeImagePtr& image, ProgressSink* progress)
{
    image.reset();
    struct stat status{};
    if (fstat(fileno(stream), &status) != 0 || status.st_size <= 0)
        return FileReading::Refuse(DamagedReason());
    // The whole file read into memory on all threads (fresh pages, no cleared buffer first).
    const auto length = static_cast<size_t>(status.st_size);
    const FreshBlock bytes(length);
    if (!bytes)
        return FileReading::Refuse(OutOfMemoryReason());
    if (!ReadInParallel(fileno(stream), bytes.Data(), length))
        return FileReading::Refuse(DamagedReason());
    return DecodeHdr(std::string_view(reinterpret_cast<const char*>(bytes.Data()), length), image, progress);
}
