// OpenEXR files read and written chunk by chunk on all worker threads, through the OpenEXR core library, and read
// through its C++ library where the core one has no decoder or a wrong one. The bitmaps are the ones the image
// library's own reader makes (grey, RGB or RGBA float, bottom row first, the data window's size).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "imaging/FileReading.h"
#include "imaging/Progress.h"
#include "platform/FreeImageHandle.h"

class ByteSink;

// Reads an open OpenEXR file: its header, channels and chunk table are checked first, and a file that holds no
// picture, declares more pixels than the program opens or ends before its last chunk is refused with its reason.
// The picture is read from the first part that holds colour (a depth pass before it is passed over): the colour
// channels of the part's own, or of its one layer that has any (names matched without regard to case): R G B A as
// RGBA float, R G B as RGB float (a missing one of them 0), one of them alone or Y alone as grey float, luminance
// and chroma (chroma at full resolution, or at half the width and height and filled in by a symmetric filter) as RGB
// float, converted in float: R = (RY + 1) Y, B = (BY + 1) Y and G = (Y - wr R - wb B) / wg with the weights of the
// file's chromaticities (Rec. 709 without any), so each pixel's luminance is its stored Y and a sun beyond the half
// range keeps its value; other channels are passed over. Bottom row first, the data window's size.
// Single-part files in the usual compressions are decoded chunk by chunk on all threads by the core library; the
// rest (B44, DWA, luminance and chroma, several parts, sub-sampled or integer channels) by the C++ library, after
// every chunk it will read is checked to unpack to exactly its rows. A chunk either decoder refuses, or a header
// whose window its chunks do not make, refuses the file as damaged: no other reader is asked. The result is the
// same for any thread count.
FileReading ReadExrFile(std::FILE* stream, FreeImagePtr& image, ProgressSink* progress = nullptr);

// An OpenEXR file's picture read a strip of rows at a time (a chunk of scanlines, or a row of tiles), for a caller
// that reads each row once or twice and keeps no bitmap of the whole picture: what is held is the strips readers
// are at, and, in a pass, those its tasks will read next. Every file ReadExrFile reads is taken, whatever its
// compression, parts or channels; its rows are the very values of its bitmap.
class ExrRows
{
    struct Held;
    struct Strip;    // a strip's bitmap
    struct Decoder;  // what turns a file's chunks into a strip
    struct Pass;     // the plan of a ForEachTask

public:
    ExrRows();
    ~ExrRows();
    ExrRows(const ExrRows&) = delete;
    ExrRows& operator=(const ExrRows&) = delete;

    // What the strips and decoders of a read may take at once, whatever the thread count, unless one strip and its
    // decoder take more: a pass over an 8K map of the usual compressions decodes on four to eight threads
    // within it, and a file of tall chunks (DWAB's 256 rows, a tall tile) a strip at a time.
    static constexpr std::size_t kBudget = std::size_t{48} << 20;

    // False, holding nothing, unless `path` is an OpenEXR file that holds a picture, within the size limits, whose
    // every chunk lies inside it; LoadImageFile says why of any file refused here. `budget` is for a test.
    bool Open(const wxString& path, std::size_t budget = kBudget);
    int Width() const;
    int Height() const;
    // True once a strip did not decode (damaged, or the file changed since it was opened).
    bool Failed() const;
    // How many times a strip was decoded; a strip decoded again after it was let go counts again.
    int StripsDecoded() const;
    // The most strips that had a bitmap at one time (in readers' hands, held for a pass, or idle).
    int MostStripsAlive() const;

    // A pass over the picture in tasks: task(i) is run for every span, spread over the worker threads, and reads
    // rows [top, end) of its span (from the picture's top) from the bottom up with a Reader of its own. The
    // strips are decoded ahead of the tasks that read them, in the order of the tasks, and let go when the last
    // task that reads one is past it. So each strip is decoded once whatever the thread count, a task waits only
    // for a strip being decoded, and what is alive stays within the budget (the pass takes fewer threads where
    // it has not room for all), or within one task's strips and a decoder where those alone take more. Returns
    // when every task has run; an exception a task throws is rethrown here, as ParallelForEach does.
    struct Span
    {
        int top = 0;
        int end = 0;
    };
    void ForEachTask(const std::vector<Span>& spans, const std::function<void(int)>& task);

    // One thread's reading. In a pass it reads the strips decoded for its task. Outside one, a strip is decoded
    // once for all readers whose rows lie in it at the same time (one decodes, the others wait for it) and held
    // while any of them reads it, and a reader that needs a new strip while the budget is spent waits for another
    // thread's reader to let one go.
    class Reader
    {
    public:
        explicit Reader(const ExrRows& rows);
        ~Reader();
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;
        // Row `fromTop` (0 is the picture's top) as float RGB, as ConvertToFloatRgb makes it of ReadExrFile's
        // bitmap; zeros, and the rows failed, where its strip does not decode.
        void ReadRow(int fromTop, FIRGBF* out);

    private:
        bool Hold(int strip);
        const ExrRows& m_rows;
        Strip* m_strip = nullptr;
    };

private:
    // Decodes one piece of a strip of the pass, item `item` of its plan.
    void DecodePiece(int item);

    std::unique_ptr<Held> m_held;
};

// How an image is laid out in a written file. The defaults are the program's own EXR files.
struct ExrWriteOptions
{
    bool halfFloats = true;
    int compression = 4;     // an exr_compression_t; PIZ
    int tileSide = 0;        // 0: scanlines; otherwise square tiles of this side, one level
    int originX = 0;         // where the data window starts
    int originY = 0;
};

// Encodes a grey (FIT_FLOAT: channel Y), RGB or RGBA float bitmap as an EXR file in memory; chunks are
// compressed in parallel and laid down in order, so the bytes are the same for any thread count. False (and
// `bytes` empty) when the image type has no EXR form or the library refuses.
bool EncodeExr(FIBITMAP* image, const ExrWriteOptions& options, std::vector<std::uint8_t>& bytes,
               ProgressSink* progress = nullptr);
// The same bytes laid down in `sink` as they are produced, with little held beside the image; false when the
// sink or the library fails (the sink then holds part of a file).
bool EncodeExr(FIBITMAP* image, const ExrWriteOptions& options, ByteSink& sink, ProgressSink* progress = nullptr);

// The largest finite half float; anything larger would be stored as infinity.
inline constexpr float kLargestHalf = 65504.0f;

// True when every finite value of a grey, RGB or RGBA float bitmap lies within the half range, so half floats
// store none of them as infinity (NaN and infinities stay what they are in either width).
bool FitsHalfFloats(FIBITMAP* image);
