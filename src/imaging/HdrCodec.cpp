#include "imaging/HdrCodec.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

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
    bool xyz = false;         // the pixels hold CIE X, Y and Z instead of red, green and blue
    int Scanlines() const { return columns ? width : height; }
    int Length() const { return columns ? height : width; }
};

// The format defines its XYZE pixels against its own standard RGB, whose red, green and blue have the x, y
// chromaticities below, and whose white is the equal-energy white (1/3, 1/3), not D65: RGB (1, 1, 1) is XYZ
// (1, 1, 1), so a grey stays grey both ways. A PRIMARIES line in the header describes the RGB a file's pixels were
// meant in; it does not change what an XYZE pixel is, and every float this program holds is of its one working
// RGB, so XYZE pixels are always turned into this RGB.
constexpr double kRadianceRgb[8] = {0.640, 0.330, 0.290, 0.600, 0.150, 0.060, 1.0 / 3.0, 1.0 / 3.0};

void Invert(const double m[9], double inverse[9])
{
    const double cofactor[9] = {m[4] * m[8] - m[5] * m[7], m[2] * m[7] - m[1] * m[8], m[1] * m[5] - m[2] * m[4],
                                m[5] * m[6] - m[3] * m[8], m[0] * m[8] - m[2] * m[6], m[2] * m[3] - m[0] * m[5],
                                m[3] * m[7] - m[4] * m[6], m[1] * m[6] - m[0] * m[7], m[0] * m[4] - m[1] * m[3]};
    const double determinant = m[0] * cofactor[0] + m[1] * cofactor[3] + m[2] * cofactor[6];
    for (int i = 0; i < 9; ++i)
        inverse[i] = cofactor[i] / determinant;
}

// The matrix by rows from CIE XYZ to the RGB whose red, green, blue and white have these chromaticities, white of
// luminance 1 becoming (1, 1, 1): the inverse of the primaries' XYZ, each scaled so that they add up to the white.
std::array<float, 9> XyzToRgbMatrix(const double chromaticities[8])
{
    // Column i: primary i's X, Y, Z at luminance 1.
    double primaries[9];
    for (int i = 0; i < 3; ++i)
    {
        const double x = chromaticities[2 * i], y = chromaticities[2 * i + 1];
        primaries[i] = x / y;
        primaries[3 + i] = 1.0;
        primaries[6 + i] = (1.0 - x - y) / y;
    }
    double inverse[9];
    Invert(primaries, inverse);
    const double x = chromaticities[6], y = chromaticities[7];
    const double white[3] = {x / y, 1.0, (1.0 - x - y) / y};
    std::array<float, 9> toRgb{};
    for (int row = 0; row < 3; ++row)
    {
        // Row `row` of the inverse gives primary `row`'s share of an XYZ colour; the white's share of it is the
        // luminance that primary adds to the white, which becomes 1.
        const double* r = inverse + 3 * row;
        const double share = r[0] * white[0] + r[1] * white[1] + r[2] * white[2];
        for (int column = 0; column < 3; ++column)
            toRgb[static_cast<size_t>(3 * row + column)] = static_cast<float>(r[column] / share);
    }
    return toRgb;
}

// A Radiance header holds a few lines of text of any length, a long one being a view or a command line of some
// thousand characters; beyond this bound the file is taken for something else than a picture with a header, and
// not searched further. The header and its resolution line lie well within the first MiB a loader reads of a file
// to judge it.
constexpr size_t kMaxHeaderBytes = 256 * 1024;

wxString HeaderTooLongReason()
{
    return wxString::Format("its header is longer than %zu bytes, far more than a Radiance header holds",
                            kMaxHeaderBytes);
}

// The header's lines up to the empty one, of any length as long as the whole header keeps to kMaxHeaderBytes: the
// pixels' format (RGBE or XYZE; another goes to the image library). A header that has not ended when the bytes
// end is incomplete, unless there were more than the bound already.
FileReading ReadHeaderLines(std::string_view bytes, size_t& at, HdrLayout& layout)
{
    if (bytes.compare(0, 2, "#?") != 0)
        return FileReading::ToLibrary();
    const std::string_view header = bytes.substr(0, kMaxHeaderBytes);
    for (;;)
    {
        const size_t end = header.find('\n', at);
        if (end == std::string_view::npos)
            return FileReading::Refuse(bytes.size() < kMaxHeaderBytes ? IncompleteReason() : HeaderTooLongReason());
        const std::string_view line = bytes.substr(at, end - at);
        at = end + 1;
        if (line.empty())
            break;
        if (line.compare(0, 7, "FORMAT=") == 0)
        {
            layout.xyz = line == "FORMAT=32-bit_rle_xyze";
            if (!layout.xyz && line != "FORMAT=32-bit_rle_rgbe")
                return FileReading::ToLibrary();
        }
    }
    return FileReading::Done();
}

// The resolution line after the header, in any of the eight orientations. Refused when it is cut short, makes no
// sense or declares a size beyond the limits.
FileReading ReadResolution(std::string_view bytes, size_t& at, HdrLayout& layout)
{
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
    at = end + 1;
    return FileReading::Done();
}

// The header and the resolution line; `dataStart` is where the scanlines begin. ToLibrary for data other than
// RGBE or XYZE.
FileReading ParseHeader(std::string_view bytes, size_t& dataStart, HdrLayout& layout)
{
    size_t at = 0;
    const FileReading lines = ReadHeaderLines(bytes, at, layout);
    if (lines.plan != FileReading::Plan::Decoded)
        return lines;
    const FileReading resolution = ReadResolution(bytes, at, layout);
    if (resolution.plan == FileReading::Plan::Decoded)
        dataStart = at;
    return resolution;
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

// Scanlines that are not run-length coded are pixels of four bytes, in the older coding of which a pixel 1, 1, 1, n
// repeats the pixel before it n times, and n << 8 times when it follows another such pixel, n << 16 after two, and
// so on. No pixel a writer makes has three such bytes: its largest channel byte is at least 128, or all are 0.
bool RepeatMark(const std::uint8_t* pixel) { return pixel[0] == 1 && pixel[1] == 1 && pixel[2] == 1; }

// Marks in a row multiply by 256 each. A fifth could only repeat the pixel no times, or 2^32 times and more, past
// the end of any scanline, so it is damage, and the count of marks before one never grows past four.
constexpr int kMostRepeatMarksInARow = 4;

// How many times the repeat mark `pixel` repeats after `marksBefore` marks in a row.
long long RepeatCount(const std::uint8_t* pixel, int marksBefore)
{
    return static_cast<long long>(pixel[3]) << (8 * marksBefore);
}

// Steps over a scanline of four-byte pixels; `repeats` tells whether it holds any repeat mark. Damaged as soon as a
// repeat has no pixel before it in the scanline or would run past its end.
Skip SkipPixelScanline(std::string_view bytes, size_t& at, int length, bool& repeats)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    repeats = false;
    long long filled = 0;
    int marks = 0;
    while (filled < length)
    {
        if (bytes.size() - at < 4)
            return Skip::Incomplete;
        const std::uint8_t* pixel = data + at;
        at += 4;
        if (!RepeatMark(pixel))
        {
            ++filled;
            marks = 0;
            continue;
        }
        repeats = true;
        if (filled == 0 || marks == kMostRepeatMarksInARow)
            return Skip::Damaged;
        const long long count = RepeatCount(pixel, marks++);
        if (count > length - filled)
            return Skip::Damaged;
        filled += count;
    }
    return Skip::Done;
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

// Lays out a scanline of the older coding as plain pixels in `out`; SkipPixelScanline has checked it.
void ExpandRepeats(const std::uint8_t* data, size_t at, int length, std::uint8_t* out)
{
    long long filled = 0;
    int marks = 0;
    while (filled < length)
    {
        const std::uint8_t* pixel = data + at;
        at += 4;
        if (!RepeatMark(pixel))
        {
            std::memcpy(out + 4 * filled, pixel, 4);
            ++filled;
            marks = 0;
            continue;
        }
        for (const long long end = filled + RepeatCount(pixel, marks++); filled < end; ++filled)
            std::memcpy(out + 4 * filled, out + 4 * (filled - 1), 4);
    }
}

enum class Coding : char
{
    Pixels,          // four bytes a pixel, as they are
    PixelsRepeated,  // the same with repeat marks
    RunLength,       // four run-length coded components
};

struct Scanline
{
    size_t start = 0;  // of the pixels, or of the first component
    Coding coding = Coding::Pixels;
};

// Where each scanline starts and how it is coded. Only run counts and repeat marks are read, so this pass is
// quick; a scanline that is cut short or damaged refuses the file.
FileReading FindScanlines(std::string_view bytes, size_t at, const HdrLayout& layout, std::vector<Scanline>& scanlines)
{
    const int length = layout.Length();
    scanlines.resize(static_cast<size_t>(layout.Scanlines()));
    for (Scanline& scanline : scanlines)
    {
        Skip skipped = Skip::Done;
        if (RunLengthScanline(bytes, at, length))
        {
            at += 4;
            scanline = Scanline{at, Coding::RunLength};
            for (int c = 0; c < 4 && skipped == Skip::Done; ++c)
                skipped = SkipComponent(bytes, at, length);
        }
        else
        {
            bool repeats = false;
            scanline.start = at;
            skipped = SkipPixelScanline(bytes, at, length, repeats);
            scanline.coding = repeats ? Coding::PixelsRepeated : Coding::Pixels;
        }
        if (skipped != Skip::Done)
            return FileReading::Refuse(skipped == Skip::Incomplete ? IncompleteReason() : DamagedReason());
    }
    return FileReading::Done();
}

// What the bytes of a pixel become: each channel byte times 2^(e - 136) for its exponent byte e (0 means black),
// and for XYZE data the product with the matrix to RGB.
struct PixelValues
{
    float scale[256];
    bool xyz = false;
    std::array<float, 9> toRgb;

    explicit PixelValues(const HdrLayout& layout) : xyz(layout.xyz), toRgb(XyzToRgbMatrix(kRadianceRgb))
    {
        scale[0] = 0.0f;
        for (int e = 1; e < 256; ++e)
            scale[e] = static_cast<float>(std::ldexp(1.0, e - (128 + 8)));
    }
};

// Stores `length` pixels whose channels lie `gap` bytes apart, and pixels `Stride` bytes apart, at `out`, each
// `step` bytes after the one before (or right after it, when `Packed`).
template <int Stride, bool Xyz, bool Packed>
void StorePixels(const std::uint8_t* first, std::ptrdiff_t gap, int length, BYTE* out, std::ptrdiff_t step,
                 const PixelValues& values)
{
    const float* m = values.toRgb.data();
    for (int i = 0; i < length; ++i, out += Packed ? static_cast<std::ptrdiff_t>(sizeof(FIRGBF)) : step)
    {
        const std::uint8_t* pixel = first + static_cast<std::ptrdiff_t>(i) * Stride;
        const float f = values.scale[pixel[3 * gap]];
        const float a = pixel[0] * f, b = pixel[gap] * f, c = pixel[2 * gap] * f;
        if constexpr (Xyz)
            *reinterpret_cast<FIRGBF*>(out) =
                FIRGBF{m[0] * a + m[1] * b + m[2] * c, m[3] * a + m[4] * b + m[5] * c, m[6] * a + m[7] * b + m[8] * c};
        else
            *reinterpret_cast<FIRGBF*>(out) = FIRGBF{a, b, c};
    }
}

template <int Stride>
void StoreScanline(const std::uint8_t* first, std::ptrdiff_t gap, int length, BYTE* out, std::ptrdiff_t step,
                   const PixelValues& values)
{
    if (values.xyz)
        StorePixels<Stride, true, false>(first, gap, length, out, step, values);
    else if (step == static_cast<std::ptrdiff_t>(sizeof(FIRGBF)))
        StorePixels<Stride, false, true>(first, gap, length, out, step, values);
    else
        StorePixels<Stride, false, false>(first, gap, length, out, step, values);
}

// Decodes one scanline into the bitmap from `out` on, a pixel each `step` bytes; `work` has room for four bytes of
// each pixel.
void DecodeScanline(const std::uint8_t* data, const Scanline& scanline, int length, std::uint8_t* work, BYTE* out,
                    std::ptrdiff_t step, const PixelValues& values)
{
    switch (scanline.coding)
    {
    case Coding::Pixels:
        StoreScanline<4>(data + scanline.start, 1, length, out, step, values);
        return;
    case Coding::PixelsRepeated:
        ExpandRepeats(data, scanline.start, length, work);
        StoreScanline<4>(work, 1, length, out, step, values);
        return;
    case Coding::RunLength:
    {
        size_t at = scanline.start;
        for (int c = 0; c < 4; ++c)
            DecodeComponent(data, at, length, work + static_cast<size_t>(c) * length);
        StoreScanline<1>(work, length, length, out, step, values);
        return;
    }
    }
}

// Where the pixels of the file's scanlines go in a bitmap, whose rows lie bottom-up: pixel i of scanline s at
// First(s) + i * step.
struct ScanlinePlaces
{
    const HdrLayout& layout;
    BYTE* topLeft;
    std::ptrdiff_t pitch;
    std::ptrdiff_t step;

    ScanlinePlaces(const HdrLayout& fileLayout, FIBITMAP* image)
        : layout(fileLayout), topLeft(FreeImage_GetScanLine(image, fileLayout.height - 1)),
          pitch(static_cast<std::ptrdiff_t>(FreeImage_GetPitch(image)))
    {
        const auto pixel = static_cast<std::ptrdiff_t>(sizeof(FIRGBF));
        const std::ptrdiff_t alongRow = layout.fromLeft ? pixel : -pixel;
        const std::ptrdiff_t downwards = layout.fromTop ? -pitch : pitch;
        step = layout.columns ? downwards : alongRow;
    }

    BYTE* First(int s) const
    {
        const int row = layout.columns ? (layout.fromTop ? 0 : layout.height - 1)
                                       : (layout.fromTop ? s : layout.height - 1 - s);
        const int column = layout.columns ? (layout.fromLeft ? s : layout.width - 1 - s)
                                          : (layout.fromLeft ? 0 : layout.width - 1);
        return topLeft - static_cast<std::ptrdiff_t>(row) * pitch +
               static_cast<std::ptrdiff_t>(column) * static_cast<std::ptrdiff_t>(sizeof(FIRGBF));
    }
};

}  // namespace

FileReading JudgeHdrHeader(std::string_view bytes)
{
    size_t dataStart = 0;
    HdrLayout layout;
    return ParseHeader(bytes, dataStart, layout);
}

FileReading DecodeHdr(std::string_view bytes, FreeImagePtr& image, ProgressSink* progress, const RowsFilled& filled)
{
    image.reset();
    size_t at = 0;
    HdrLayout layout;
    const FileReading header = ParseHeader(bytes, at, layout);
    if (header.plan != FileReading::Plan::Decoded)
        return header;
    std::vector<Scanline> scanlines;
    const FileReading found = FindScanlines(bytes, at, layout, scanlines);
    if (found.plan != FileReading::Plan::Decoded)
        return found;

    FreeImagePtr result = AllocateImageOnFreshPages(FIT_RGBF, layout.width, layout.height, 96);
    if (!result)
        return FileReading::Refuse(OutOfMemoryReason());
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const PixelValues values(layout);
    const ScanlinePlaces places(layout, result.get());
    const int length = layout.Length();
    ParallelChunksInPercent(static_cast<int>(scanlines.size()), progress, [&](int s0, int s1) {
        std::vector<std::uint8_t> work(static_cast<size_t>(length) * 4);
        for (int s = s0; s < s1; ++s)
            DecodeScanline(data, scanlines[static_cast<size_t>(s)], length, work.data(), places.First(s), places.step,
                           values);
        if (filled && !layout.columns && layout.fromTop)
            filled(result.get(), s0, s1);
    });
    image = std::move(result);
    return FileReading::Done();
}

namespace {

// The whole of an open file read into memory on all threads (fresh pages, no cleared buffer first).
FileReading ReadIntoFreshPages(int descriptor, std::unique_ptr<FreshBlock>& bytes, size_t& length)
{
    struct stat status{};
    if (fstat(descriptor, &status) != 0 || status.st_size <= 0)
        return FileReading::Refuse(DamagedReason());
    length = static_cast<size_t>(status.st_size);
    bytes = std::make_unique<FreshBlock>(length);
    if (!*bytes)
        return FileReading::Refuse(OutOfMemoryReason());
    // A file that ends before the size it had a moment ago was cut while it was read.
    if (!ReadInParallel(descriptor, bytes->Data(), length))
        return FileReading::Refuse(errno != 0 ? CannotReadReason(errno) : IncompleteReason());
    return FileReading::Done();
}

// The header judged from the head of an open file, so that a file whose header is refused is not read whole
// first. The resolution line after the longest header is at most 65 bytes.
FileReading JudgeHeaderOfFile(int descriptor)
{
    std::string head(kMaxHeaderBytes + 128, '\0');
    // Read on to the end of the head: one read may bring less, and a header cut by it is not the file's fault.
    const long long size = ReadUpTo(descriptor, head.data(), head.size(), 0);
    if (size < 0)
        return FileReading::Refuse(CannotReadReason(errno));
    if (size == 0)
        return FileReading::Refuse(DamagedReason());
    return JudgeHdrHeader(std::string_view(head.data(), static_cast<size_t>(size)));
}

}  // namespace

FileReading ReadHdrFile(std::FILE* stream, FreeImagePtr& image, ProgressSink* progress, const RowsFilled& filled)
{
    image.reset();
    const FileReading header = JudgeHeaderOfFile(fileno(stream));
    if (header.plan != FileReading::Plan::Decoded)
        return header;
    std::unique_ptr<FreshBlock> bytes;
    size_t length = 0;
    const FileReading read = ReadIntoFreshPages(fileno(stream), bytes, length);
    if (read.plan != FileReading::Plan::Decoded)
        return read;
    return DecodeHdr(std::string_view(reinterpret_cast<const char*>(bytes->Data()), length), image, progress, filled);
}

struct HdrRows::Held
{
    std::unique_ptr<FreshBlock> bytes;
    HdrLayout layout;
    std::vector<Scanline> scanlines;
    std::unique_ptr<PixelValues> values;
};

HdrRows::HdrRows() = default;
HdrRows::~HdrRows() = default;

bool HdrRows::Open(const wxString& path)
{
    if (m_held)
        return false;
    const int descriptor = OpenRegularFileForReading(path);
    if (descriptor < 0)
        return false;
    // The header first: a file of another kind is not read whole only to be turned away.
    auto held = std::make_unique<Held>();
    size_t length = 0;
    const bool read = JudgeHeaderOfFile(descriptor).plan == FileReading::Plan::Decoded &&
                      ReadIntoFreshPages(descriptor, held->bytes, length).plan == FileReading::Plan::Decoded;
    close(descriptor);
    if (!read)
        return false;
    const std::string_view bytes(reinterpret_cast<const char*>(held->bytes->Data()), length);
    size_t at = 0;
    if (ParseHeader(bytes, at, held->layout).plan != FileReading::Plan::Decoded || held->layout.columns ||
        FindScanlines(bytes, at, held->layout, held->scanlines).plan != FileReading::Plan::Decoded)
        return false;
    held->values = std::make_unique<PixelValues>(held->layout);
    m_held = std::move(held);
    return true;
}

int HdrRows::Width() const { return m_held ? m_held->layout.width : 0; }
int HdrRows::Height() const { return m_held ? m_held->layout.height : 0; }

void HdrRows::ReadRow(int fromTop, FIRGBF* out) const
{
    const HdrLayout& layout = m_held->layout;
    const int scanline = layout.fromTop ? fromTop : layout.height - 1 - fromTop;
    const auto pixel = static_cast<std::ptrdiff_t>(sizeof(FIRGBF));
    BYTE* first = reinterpret_cast<BYTE*>(out) + (layout.fromLeft ? 0 : (layout.width - 1) * pixel);
    // Kept by each thread for its next row: a row is asked for thousands of times in a pass.
    thread_local std::vector<std::uint8_t> work;
    work.resize(static_cast<size_t>(layout.width) * 4);
    DecodeScanline(m_held->bytes->Data(), m_held->scanlines[static_cast<size_t>(scanline)], layout.width,
                   work.data(), first, layout.fromLeft ? pixel : -pixel, *m_held->values);
}
