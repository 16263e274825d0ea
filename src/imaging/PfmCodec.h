// Portable float maps read on all worker threads. Their pixels are the file's own bytes, so each thread reads its
// rows from the file straight into the rows of the final bitmap: no copy of the file is held, and nothing is
// cleared before it is filled.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdio>

#include <wx/string.h>

#include "imaging/FileReading.h"
#include "imaging/Progress.h"
#include "platform/FreeImageHandle.h"

// What a grey ("Pf") file becomes: one float a pixel as the image library makes it, or the value in all three
// channels of a float RGB bitmap for a caller that wants one.
enum class PfmGrey
{
    AsFloat,
    AsRgb,
};

// Reads an open file as the image library's reader does: colour ("PF") as float RGB, grey as `grey` says; a
// positive scale means big-endian samples, any other little-endian, and the scale's size is not applied; the
// file's first row is the bitmap's top row. The result is the same for any thread count. A header laid out other
// than plainly (comment lines allowed) is left to the image library; a declared size beyond the limits, or a file
// shorter than the pixels it declares, is refused. `filled`, when given, is told of every block of rows.
FileReading ReadPfmFile(std::FILE* stream, PfmGrey grey, FreeImagePtr& image, ProgressSink* progress = nullptr,
                        const RowsFilled& filled = {});

// What a float map's header declares.
struct PfmLayout
{
    bool colour = false;  // "PF"; "Pf" is grey
    int width = 0;
    int height = 0;
    bool bigEndian = false;
    std::size_t dataStart = 0;  // where the pixels begin in the file
};

// A float map's pixels read from its file a row at a time, in the rows of the caller's choosing, for a caller that
// reads each row once or twice and keeps no bitmap of the whole picture: nothing the picture's size is held, and
// no memory is cleared only to be filled.
class PfmRows
{
public:
    PfmRows() = default;
    ~PfmRows();
    PfmRows(const PfmRows&) = delete;
    PfmRows& operator=(const PfmRows&) = delete;

    // False, holding nothing, unless `path` is a float map that ReadPfmFile reads itself, within the size limits,
    // and holding all the pixels its header declares; LoadImageFile says why of any file refused here.
    bool Open(const wxString& path);
    int Width() const { return m_layout.width; }
    int Height() const { return m_layout.height; }
    // Row `fromTop` (0 is the file's first, the picture's top, as ReadPfmFile places it) as float RGB, a grey map's
    // value in all three channels; any thread may ask for any row. A row the file no longer holds (cut short since
    // it was opened) reads as zeros and marks the rows failed.
    void ReadRow(int fromTop, FIRGBF* out) const;
    bool Failed() const { return m_failed; }

private:
    int m_descriptor = -1;
    PfmLayout m_layout;
    mutable std::atomic<bool> m_failed{false};
};
