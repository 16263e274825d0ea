// Every file the program writes goes through here: the bytes go to a temporary file in the target's folder, every
// write, the flush and the close are checked, and only then is the temporary renamed over the target. A failure
// leaves the old file as it was and comes back with a message for the user.
#pragma once

#include <string_view>
#include <vector>

#include <wx/string.h>

struct WriteResult
{
    bool ok = false;
    wxString message;  // empty when ok; one sentence the user can act on otherwise

    explicit operator bool() const { return ok; }
};

WriteResult WriteFileSafely(const wxString& path, const void* data, size_t size);
WriteResult WriteFileSafely(const wxString& path, std::string_view bytes);

// A text file as the program writes them: UTF-8 without byte-order mark, every line ended by CR LF.
WriteResult WriteTextFileCrlf(const wxString& path, const std::vector<wxString>& lines);

// The bytes WriteTextFileCrlf would write, for callers that check or hash them first.
std::string CrlfTextBytes(const std::vector<wxString>& lines);
