// Radiance RGBE files coded and decoded a scanline block at a time on all worker threads. Each scanline's
// run-length coding is independent, so rows are encoded in parallel and laid down in order; a decode first finds
// where each scanline starts and then converts them in parallel.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include <wx/string.h>

#include "imaging/FileReading.h"
#include "imaging/Progress.h"
#include "platform/FreeImageHandle.h"

class ByteSink;

// Encodes a float RGB bitmap: the header the program has always written, then run-length scanlines from the top
// row. Each pixel is stored with the classic shared-exponent rounding (channels truncated against the largest);
// values RGBE cannot hold are stored as the nearest it can: NaN and negative as 0, above 2^127 as the largest.
// The bytes are the same for any thread count.
bool EncodeHdr(FIBITMAP* floatRgb, std::vector<std::uint8_t>& bytes, ProgressSink* progress = nullptr);
// The same bytes laid down in `sink` a batch of rows at a time; false when the sink fails.
bool EncodeHdr(FIBITMAP* floatRgb, ByteSink& sink, ProgressSink* progress = nullptr);

// Decodes a file's bytes into a float RGB bitmap, bottom row first, as the image library's reader does: run-length
// or flat scanlines, flat ones in the older coding with repeated pixels too, in any of the eight orientations the
// resolution line can give, turned upright. XYZE pixels are turned into the format's own standard RGB, with its
// equal-energy white, whatever PRIMARIES line the header has. Header lines may be of any length, the header as a
// whole of at most 256 KiB. Data other than RGBE and XYZE are left to the image library; a size beyond the limits,
// damaged runs or bytes that end before the last scanline are refused. Files whose scanlines are the picture's
// rows from the top tell `filled` of them.
FileReading DecodeHdr(std::string_view bytes, FreeImagePtr& image, ProgressSink* progress = nullptr,
                      const RowsFilled& filled = {});

// The same for an open file, read whole on all threads.
FileReading ReadHdrFile(std::FILE* stream, FreeImagePtr& image, ProgressSink* progress = nullptr,
                        const RowsFilled& filled = {});

// DecodeHdr's judgement of the header alone, the pixels unread: Done for a header it takes, ToLibrary or Refused
// as DecodeHdr would say.
FileReading JudgeHdrHeader(std::string_view bytes);

// A Radiance file's pixels decoded a scanline at a time, in the rows of the caller's choosing, for a caller that
// reads each row once or twice and keeps no bitmap of the whole picture: what is held is the file's bytes, not the
// picture's floats.
class HdrRows
{
public:
    HdrRows();
    ~HdrRows();
    HdrRows(const HdrRows&) = delete;
    HdrRows& operator=(const HdrRows&) = delete;

    // False, holding nothing, unless `path` is a file DecodeHdr decodes whose scanlines are the picture's rows
    // (any of the four orientations that keep them rows) and whose every scanline is whole; LoadImageFile says why
    // of any file refused here.
    bool Open(const wxString& path);
    int Width() const;
    int Height() const;
    // Row `fromTop` (0 is the picture's top) as DecodeHdr gives it; any thread may ask for any row.
    void ReadRow(int fromTop, FIRGBF* out) const;
    // Always false: the file's bytes are held once it is open, so no row can fail.
    bool Failed() const { return false; }

private:
    struct Held;
    std::unique_ptr<Held> m_held;
};
