// The streamed read of an OpenEXR file (ExrRows): rows read one by one through a Reader, and again in a pass of
// several tasks, after the file's whole read. Where the whole read takes the file too, every row must be the very
// bits of its bitmap: a row that differs comes from memory the file never filled, and aborts.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTargets.h"
#include "imaging/ExrCodec.h"
#include "imaging/ImageFile.h"

namespace fuzz {
namespace {

// The whole read's bitmap as float RGB; null where it refuses the file.
FreeImagePtr WholeRead(const std::string& path)
{
    std::FILE* stream = std::fopen(path.c_str(), "rb");
    if (!stream)
        return nullptr;
    FreeImagePtr image;
    const FileReading reading = ReadExrFile(stream, image);
    std::fclose(stream);
    if (reading.plan != FileReading::Plan::Decoded || !image)
        return nullptr;
    return ConvertToFloatRgb(image.get());
}

void CheckRow(FIBITMAP* whole, int fromTop, const std::vector<FIRGBF>& row)
{
    if (!whole || static_cast<int>(FreeImage_GetWidth(whole)) != static_cast<int>(row.size()))
        return;
    const void* expected = FreeImage_GetScanLine(whole, static_cast<int>(FreeImage_GetHeight(whole)) - 1 - fromTop);
    if (std::memcmp(expected, row.data(), row.size() * sizeof(FIRGBF)) != 0)
    {
        std::fprintf(stderr, "streamed row %d differs from the whole read\n", fromTop);
        std::abort();
    }
}

// Every row from the top, by one reader; the pass's tasks read overlapping spans from the bottom up.
void ReadEveryRow(::ExrRows& rows, FIBITMAP* whole)
{
    std::vector<FIRGBF> row(static_cast<std::size_t>(rows.Width()));
    {
        ::ExrRows::Reader reader(rows);
        for (int y = 0; y < rows.Height(); ++y)
        {
            reader.ReadRow(y, row.data());
            if (!rows.Failed())
                CheckRow(whole, y, row);
        }
    }
    std::vector<::ExrRows::Span> spans;
    for (int end = rows.Height(); end > 0; end -= 7)
        spans.push_back(::ExrRows::Span{std::max(0, end - 9), end});
    rows.ForEachTask(spans, [&](int task) {
        ::ExrRows::Reader reader(rows);
        std::vector<FIRGBF> taskRow(static_cast<std::size_t>(rows.Width()));
        const ::ExrRows::Span span = spans[static_cast<std::size_t>(task)];
        for (int y = span.end - 1; y >= span.top; --y)
        {
            reader.ReadRow(y, taskRow.data());
            if (!rows.Failed())
                CheckRow(whole, y, taskRow);
        }
    });
}

}  // namespace

int ExrStreamed(const std::uint8_t* data, std::size_t size)
{
    const std::string path = InputFile(data, size, "streamed.exr");
    if (path.empty())
        return 0;
    SmallPictures small;
    const FreeImagePtr whole = WholeRead(path);
    ::ExrRows rows;
    // A small budget: strips are let go and decoded again, as on a large map.
    if (rows.Open(wxString::FromUTF8(path), std::size_t{1} << 20))
        ReadEveryRow(rows, whole.get());
    return 0;
}

}  // namespace fuzz
