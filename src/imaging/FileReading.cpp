/*
 * Builds the reasons, in words for the user, why a file is refused. Damaged, incomplete and
 * out-of-memory files get fixed texts, and open and read failures wrap the system's reason. The
 * size check names the first limit that a declared picture breaks.
 */
#include "imaging/FileReading.h"

#include <algorithm>

#include "imaging/ImageFile.h"
#include "platform/SafeFile.h"

wxString DamagedReason() { return "the file is damaged or not a complete image"; }

wxString IncompleteReason() { return "the file is incomplete: it ends before all the pixels its header declares"; }

wxString OutOfMemoryReason() { return "there is not enough memory for the picture"; }

wxString CannotOpenReason(int error)
{
    // This reason is shown on its own, without the "cannot be opened" wrapping.
    if (error == kNotRegularFile)
        return FileErrorReason(error);
    return "the file cannot be opened (" + FileErrorReason(error) + ")";
}

wxString CannotReadReason(int error)
{
    return "the file could not be read (" + FileErrorReason(error) + ")";
}

wxString SizeReason(long long width, long long height, unsigned bitsPerPixel)
{
    if (width <= 0 || height <= 0)
        return "the file is damaged (it declares no picture size)";
    // Each limit met is named: a picture of 70000 x 1 has few pixels, but too long a side.
    if (width > kMaxImageSide || height > kMaxImageSide)
        return wxString::Format("it is %lld x %lld pixels, and this program opens no picture with a side longer "
                                "than %d pixels",
                                width, height, kMaxImageSide);
    if (width * height > kMaxImagePixels)
        return wxString::Format("it is %lld x %lld = %lld pixels, more than the %lld (16384 x 16384) this program "
                                "opens",
                                width, height, width * height, kMaxImagePixels);
    // Rows are padded to whole 32-bit words: 3 pixels at 24 bits are 72 bits, so (72 + 31) / 32 *
    // 4 gives 12 bytes. Zero bits per pixel counts as 1.
    const unsigned long long pitch = (static_cast<unsigned long long>(width) * std::max(1u, bitsPerPixel) + 31) / 32 * 4;
    const unsigned long long bytes = pitch * static_cast<unsigned long long>(height);
    const unsigned long long limit = DecodedImageByteLimit();
    // A limit of zero skips this check.
    if (limit > 0 && bytes > limit)
        return wxString::Format("its %lld x %lld pixels need %.1f GB of memory, more than half of this machine's "
                                "memory",
                                width, height, static_cast<double>(bytes) / 1e9);
    return wxString();
}
