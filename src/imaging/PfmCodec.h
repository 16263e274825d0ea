// Portable float maps read on all worker threads. Their pixels are the file's own bytes, so each thread reads its
// rows from the file straight into the rows of the final bitmap: no copy of the file is held, and nothing is
// cleared before it is filled.
#pragma once

#include <cstdio>

#include "imaging/Progress.h"
#include "platform/FreeImageHandle.h"

enum class PfmReadResult
{
    Decoded,
    NotHandled,  // a header laid out other than plainly (comments, odd spacing), or no memory: decode another way
    Damaged,     // the pixels the header declares are not all in the file
};

// What a grey ("Pf") file becomes: one float a pixel as the image library makes it, or the value in all three
// channels of a float RGB bitmap for a caller that wants one.
enum class PfmGrey
{
    AsFloat,
    AsRgb,
};

// Reads an open file as the image library's reader does: colour ("PF") as float RGB, grey as `grey` says; a
// positive scale means big-endian samples, any other little-endian, and the scale's size is not applied; the
// file's first row is the bitmap's top row. The result is the same for any thread count. The declared size must
// have been checked against the limits first.
PfmReadResult ReadPfmFile(std::FILE* stream, PfmGrey grey, FreeImagePtr& image, ProgressSink* progress = nullptr);
