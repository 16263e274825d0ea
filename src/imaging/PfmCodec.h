// Portable float maps read on all worker threads. Their pixels are the file's own bytes, so each thread reads its
// rows from the file straight into the rows of the final bitmap: no copy of the file is held, and nothing is
// cleared before it is filled.
#pragma once

#include <cstdio>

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
