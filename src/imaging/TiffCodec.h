// The TIFF layouts the image library reads as other numbers than the file holds, or refuses although the file is
// whole, read here with libtiff: half floats (16-bit floating-point samples) of every layout, float and 16-bit
// grey with alpha, LogL luminance, and palettes of 2 and 16 bits. Every other TIFF stays with the library.
#pragma once

#include <cstdint>
#include <cstdio>

#include "imaging/FileReading.h"
#include "imaging/Progress.h"
#include "platform/FreeImageHandle.h"

// Reads the first picture of an open TIFF file when it is of a layout above: float samples (halves made floats,
// LogL as its luminance) as float RGB, float RGBA (alpha kept) or float grey (a grey picture's alpha dropped);
// 16-bit grey with alpha as 16-bit grey; palettes as 24-bit colour. Half floats with another count of samples or
// another colour model than grey or RGB are refused, saying so. A declared size beyond the limits, a strip or tile
// that lies past the end of the file, or one that does not decode to the pixels it must hold is refused with its
// reason; ToLibrary for any other TIFF (and for a file libtiff cannot open, which the library then judges). The
// stream's position is not kept.
FileReading ReadTiffFile(std::FILE* stream, FreeImagePtr& image, ProgressSink* progress = nullptr);

// ReadTiffFile's judgement of the file's header alone, no pixel decoded: Done for a file it reads whose header is
// sound, Refused with ReadTiffFile's reason, ToLibrary for the library's files.
FileReading JudgeTiffHeader(std::FILE* stream);

// The orientation tag and colour model of an open TIFF file's first picture (1 and RGB where the file names none);
// false for a file libtiff cannot open. The stream's position is not kept.
bool ReadTiffOrientation(std::FILE* stream, std::uint16_t& orientation, std::uint16_t& photometric);
