// What a format's own reader decided about an opened file, and the reasons a file is refused, in the words the
// loader shows the user after "Could not load "<file>": ".
#pragma once

#include <wx/string.h>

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

// The reasons shared by every format.
wxString DamagedReason();
wxString IncompleteReason();
wxString OutOfMemoryReason();

// Why an image of this declared size is not decoded; empty when it may be. The byte count is the decoded
// bitmap's, rows padded as the image library pads them.
wxString SizeReason(long long width, long long height, unsigned bitsPerPixel);
