// Every TIFF the program opens is read here with libtiff; the image library is never handed one. Each sample
// format and colour model libtiff describes is read as the values it stands for, or refused naming its kind.
#pragma once

#include <cstdint>
#include <cstdio>

#include "imaging/FileReading.h"
#include "imaging/Progress.h"
#include "platform/FreeImageHandle.h"

// Reads the first picture of an open TIFF file, its rows as stored (the orientation tag is the caller's):
// - integers of up to 8 bits, palettes, and 8-bit CMYK, CIE or ICC L*a*b* and YCbCr as 8-bit grey (a lone grey
//   channel) or 24-bit colour, 32-bit with an alpha;
// - integers of 9 to 16 bits, and 16-bit CMYK and L*a*b*, as 16-bit grey (alpha dropped), RGB or RGBA, every
//   value stretched to the 16 bits;
// - floats of 16, 32 and 64 bits, integers of 17 to 32 bits (as 0..1), signed integers (as -1..1), float CMYK
//   and L*a*b*, LogL and LogLuv as float grey (alpha dropped), RGB or RGBA.
// CMYK becomes RGB as (1 - C)(1 - K); L*a*b* becomes sRGB under daylight white (D65); LogLuv's XYZ becomes RGB as
// libtiff converts it. The alpha is the first extra sample that says it is one. Strips and tiles are decoded on
// the usable cores; the result does not depend on their number. What is not read is refused naming its kind; a
// strip or tile past the end of the file as incomplete, one that does not decode as damaged. Never ToLibrary. The
// stream's position is not kept.
FileReading ReadTiffFile(std::FILE* stream, FreeImagePtr& image, ProgressSink* progress = nullptr);

// ReadTiffFile's judgement of the file's directory and strip or tile table alone, no pixel decoded: Done or
// Refused with ReadTiffFile's reason.
FileReading JudgeTiffHeader(std::FILE* stream);

// The orientation tag of an open TIFF file's first picture (1 where the file names none); false for a file
// libtiff cannot open. The stream's position is not kept.
bool ReadTiffOrientation(std::FILE* stream, std::uint16_t& orientation);
