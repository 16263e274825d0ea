// Every file the program writes goes through here: the bytes go to a temporary file in the target's folder, every
// write, the flush and the close are checked, and only then is the temporary renamed over the target. A failure
// leaves the old file as it was and comes back with a message for the user.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <wx/string.h>

struct WriteResult
{
    bool ok = false;
    wxString message;  // empty when ok; one sentence the user can act on otherwise

    explicit operator bool() const { return ok; }
};

// The bytes WriteTextFileCrlf would write, for callers that check or hash them first.
std::string CrlfTextBytes(const std::vector<wxString>& lines);

WriteResult WriteFileSafely(const wxString& path, const void* data, size_t size);
WriteResult WriteFileSafely(const wxString& path, std::string_view bytes);

// Copies a file's bytes to `target` through the safe writer (the source is read whole first).
WriteResult CopyFileSafely(const wxString& source, const wxString& target);

// Reads a whole regular file; false when it cannot be opened or read.
bool ReadWholeFile(const wxString& path, std::string& bytes);

// The file a write to `path` really replaces: a symbolic link is followed to the file it leads to (also when that
// file does not exist yet), so that saving keeps the link and gives its target the new content. Any other path
// is returned as it is. A hard link is split by the rename, as with most editors.
wxString WriteTargetOf(const wxString& path);

// Several files written all or nothing: each added file goes to a checked temporary beside its target at once;
// Commit renames them over their targets only when every one was written. A commit that fails, or one never
// made, removes the temporaries, so the old files stay as they were.
class FileCommit
{
public:
    FileCommit() = default;
    FileCommit(const FileCommit&) = delete;
    FileCommit& operator=(const FileCommit&) = delete;
    ~FileCommit();

    // Writes the bytes to a temporary for `path`; after the first failure later files are not written.
    bool Add(const wxString& path, std::string_view bytes);
    bool AddText(const wxString& path, const std::vector<wxString>& lines) { return Add(path, CrlfTextBytes(lines)); }
    // The first failure so far (ok while nothing failed).
    const WriteResult& Status() const { return m_status; }
    // Renames every temporary over its target, in the order added; the result of the whole write.
    WriteResult Commit();

private:
    struct Staged
    {
        std::string temporary;
        std::string target;
        wxString shownPath;
    };
    std::vector<Staged> m_staged;
    WriteResult m_status{true, {}};
    void RemoveTemporaries();
};

// A write past the process's file-size limit (`ulimit -f`) raises SIGXFSZ, which ends the program by default and
// loses every unsaved edit. Ignored, the write fails with EFBIG instead and is told like a full disk. Called once
// at start-up.
void IgnoreFileSizeLimitSignal();

// A text file as the program writes them: UTF-8 without byte-order mark, every line ended by CR LF.
WriteResult WriteTextFileCrlf(const wxString& path, const std::vector<wxString>& lines);

