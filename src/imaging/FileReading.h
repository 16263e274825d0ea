// What a format's own reader decided about an opened file, and the reasons a file is refused, in the words the
// loader shows the user after "Could not load "<file>": ".
#pragma once

#include <functional>

#include <wx/string.h>

#include "platform/FreeImageHandle.h"

struct FileReading
{
    enum class Plan
    {
        Decoded,    // the image is complete
        ToLibrary,  // a layout the reader leaves to the image library, whose header checks it has passed
        Refused,    // `reason` says why
    };
    Plan plan = Plan::ToLibrary;
    wxString reason;

    static FileReading Done() { return FileReading{Plan::Decoded, wxString()}; }
    static FileReading ToLibrary() { return FileReading{Plan::ToLibrary, wxString()}; }
    static FileReading Refuse(const wxString& why) { return FileReading{Plan::Refused, why}; }
};

// Told by a reader of each block of rows it has just filled for good, on the thread that filled it, while the
// rows are still in the processor's cache: rows [first, end) of `image` counted from its top, a block of
// ParallelRows over its height. Readers that do not fill their rows in such blocks tell nothing.
using RowsFilled = std::function<void(FIBITMAP* image, int first, int end)>;

// The reasons shared by every format.
wxString DamagedReason();
wxString IncompleteReason();
wxString OutOfMemoryReason();
// The system's reason (an errno, or kNotRegularFile) why the file could not be opened, or could not be read once
// open.
wxString CannotOpenReason(int error);
wxString CannotReadReason(int error);

// Why an image of this declared size is not decoded; empty when it may be. The byte count is the decoded
// bitmap's, rows padded as the image library pads them.
wxString SizeReason(long long width, long long height, unsigned bitsPerPixel);
