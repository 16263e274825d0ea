#include "imaging/PfmCodec.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/FreshPages.h"
#include "platform/ParallelRows.h"
#include "platform/SafeFile.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Steps over blanks and comment lines ("#" to the line's end) before a number; false when there were none.
bool SkipSpace(std::string_view head, std::size_t& at)
{
    const std::size_t start = at;
    while (at < head.size())
    {
        if (IsBlank(head[at]))
            ++at;
        else if (head[at] == '#')
        {
            const std::size_t end = head.find('\n', at);
            at = end == std::string_view::npos ? head.size() : end + 1;
        }
        else
            break;
    }
    return at > start;
}

// A size of one to nine digits after blanks or comments; `at` ends on the blank after the digits.
bool ParseSize(std::string_view head, std::size_t& at, int& value)
{
    if (!SkipSpace(head, at))
        return false;
    const std::size_t digits = at;
    value = 0;
    while (at < head.size() && head[at] >= '0' && head[at] <= '9' && at - digits < 9)
        value = value * 10 + (head[at++] - '0');
    return at > digits && value > 0 && at < head.size() && IsBlank(head[at]);
}

// "PF" or "Pf", width and height after blanks or comment lines, one blank, then the scale on a line of its own
// (comment lines before it), the pixels right after its line end: the layouts writers use. The library's reader takes more (any separators between the numbers); those files
// go to it.
bool ParseHeader(std::string_view head, PfmLayout& header)
{
    if (head.size() < 3 || head[0] != 'P' || (head[1] != 'F' && head[1] != 'f'))
        return false;
    header.colour = head[1] == 'F';
    std::size_t at = 2;
    if (!ParseSize(head, at, header.width) || !ParseSize(head, at, header.height))
        return false;
    // One blank ends the height, as the library reads it; comment lines may come before the scale's line.
    ++at;
    while (at < head.size() && head[at] == '#')
    {
        const std::size_t end = head.find('\n', at);
        at = end == std::string_view::npos ? head.size() : end + 1;
    }
    while (at < head.size() && (head[at] == ' ' || head[at] == '\t'))
        ++at;
    const std::size_t lineEnd = head.find('\n', at);
    if (lineEnd == std::string_view::npos || lineEnd - at > 255)
        return false;
    float scale = 0.0f;
    const auto parsed = std::from_chars(head.data() + at, head.data() + lineEnd, scale);
    if (parsed.ec != std::errc())
        return false;
    header.bigEndian = scale > 0.0f;  // the library's rule: NaN and zero read as little endian
    header.dataStart = lineEnd + 1;
    return true;
}

std::uint32_t Swapped(std::uint32_t word) { return __builtin_bswap32(word); }

std::size_t FileRowBytes(const PfmLayout& header)
{
    return static_cast<std::size_t>(header.width) * (header.colour ? 3 : 1) * sizeof(float);
}

bool HoldsAllRows(int descriptor, const PfmLayout& header)
{
    struct stat status{};
    return fstat(descriptor, &status) == 0 &&
           static_cast<unsigned long long>(status.st_size) >=
               header.dataStart + FileRowBytes(header) * static_cast<std::size_t>(header.height);
}

// The header of an open file and whether its pixels are read here: Decoded when they are (`asRgb`: a grey map is
// to become float RGB), ToLibrary for a header laid out otherwise, Refused for a size beyond the limits or a file
// shorter than the pixels it declares.
FileReading ReadLayout(int descriptor, bool asRgb, PfmLayout& header)
{
    char headBytes[4096];
    const ssize_t headSize = pread(descriptor, headBytes, sizeof headBytes, 0);
    if (headSize <= 0 || !ParseHeader(std::string_view(headBytes, static_cast<std::size_t>(headSize)), header))
        return FileReading::ToLibrary();
    const wxString tooLarge = SizeReason(header.width, header.height, header.colour || asRgb ? 96 : 32);
    if (!tooLarge.empty())
        return FileReading::Refuse(tooLarge);
    if (!HoldsAllRows(descriptor, header))
        return FileReading::Refuse(IncompleteReason());
    return FileReading::Done();
}

// File row `row` (0 is the first) into `out`, as floats in the machine's order: the file's samples, or a grey
// row's value in all three channels of an RGB row when `expandGrey` is set. False when the file ends first.
bool ReadFileRow(int descriptor, const PfmLayout& header, int row, bool expandGrey, float* out)
{
    const std::size_t fileRow = FileRowBytes(header);
    const std::size_t samples = fileRow / sizeof(float);
    // A grey row is read into the last third of its RGB row and spread forwards: pixel x is written over samples
    // no later than its own, all read already.
    float* in = expandGrey ? out + 2 * static_cast<std::size_t>(header.width) : out;
    if (!ReadAt(descriptor, in, fileRow, header.dataStart + fileRow * static_cast<std::size_t>(row)))
        return false;
    if (header.bigEndian)
        for (std::size_t i = 0; i < samples; ++i)
        {
            std::uint32_t word;
            std::memcpy(&word, in + i, 4);
            word = Swapped(word);
            std::memcpy(in + i, &word, 4);
        }
    if (expandGrey)
        for (int x = 0; x < header.width; ++x)
        {
            const float value = in[x];
            out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = value;
        }
    return true;
}

}  // namespace

FileReading ReadPfmFile(std::FILE* stream, PfmGrey grey, FreeImagePtr& image, ProgressSink* progress,
                        const RowsFilled& filled)
{
    image.reset();
    const int descriptor = fileno(stream);
    PfmLayout header;
    const FileReading layout = ReadLayout(descriptor, grey == PfmGrey::AsRgb, header);
    if (layout.plan != FileReading::Plan::Decoded)
        return layout;
    const int width = header.width;
    const int height = header.height;

    const bool expandGrey = !header.colour && grey == PfmGrey::AsRgb;
    FreeImagePtr result = header.colour || expandGrey ? AllocateImageOnFreshPages(FIT_RGBF, width, height, 96)
                                                      : AllocateImageOnFreshPages(FIT_FLOAT, width, height, 32);
    if (!result)
        return FileReading::Refuse(OutOfMemoryReason());
    std::atomic<bool> failed{false};
    std::atomic<int> error{0};  // a failing row's errno, on whichever thread it was read
    ParallelChunksInPercent(
        height, progress,
        [&](int r0, int r1) {
            // The band's rows lie one after the other in memory, the last file row lowest.
            PrepareFreshPages(FreeImage_GetScanLine(result.get(), height - r1),
                              static_cast<std::size_t>(r1 - r0) * FreeImage_GetPitch(result.get()));
            for (int row = r0; row < r1 && !failed; ++row)
                if (!ReadFileRow(descriptor, header, row, expandGrey,
                                 reinterpret_cast<float*>(FreeImage_GetScanLine(result.get(), height - 1 - row))))
                {
                    if (errno != 0)
                        error = errno;
                    failed = true;
                }
            if (filled && !failed)
                filled(result.get(), r0, r1);
        });
    if (failed)
        return FileReading::Refuse(error != 0 ? CannotReadReason(error) : IncompleteReason());
    image = std::move(result);
    return FileReading::Done();
}

PfmRows::~PfmRows()
{
    if (m_descriptor >= 0)
        close(m_descriptor);
}

bool PfmRows::Open(const wxString& path)
{
    if (m_descriptor >= 0)
        return false;
    const int descriptor = OpenRegularFileForReading(path);
    if (descriptor < 0)
        return false;
    if (ReadLayout(descriptor, true, m_layout).plan != FileReading::Plan::Decoded)
    {
        close(descriptor);
        m_layout = PfmLayout();
        return false;
    }
    m_descriptor = descriptor;
    return true;
}

void PfmRows::ReadRow(int fromTop, FIRGBF* out) const
{
    if (fromTop >= 0 && fromTop < m_layout.height &&
        ReadFileRow(m_descriptor, m_layout, fromTop, !m_layout.colour, reinterpret_cast<float*>(out)))
        return;
    std::memset(static_cast<void*>(out), 0, static_cast<std::size_t>(m_layout.width) * sizeof(FIRGBF));
    m_failed = true;
}
