// Every file the program writes goes through here: the bytes go to a temporary file in the target's folder, every
// write, the flush and the close are checked, and only then is the temporary renamed over the target. A failure
// leaves the old file as it was and comes back with a message for the user. Temporaries are named
// ".tessaro-<process id>-XXXXXX"; one that a killed writer left behind goes with the next write in its folder.
#pragma once

#include <cstdint>
#include <functional>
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

// Reads a whole regular file; false when it cannot be opened or read, or (with a limit) is larger than
// `maxBytes`, in which case nothing of it is read.
bool ReadWholeFile(const wxString& path, std::string& bytes, long long maxBytes = -1);

// A descriptor open for reading the regular file `path`, or -1. It is opened without blocking and checked once
// open, so that a name that is, or has just become, a pipe, a device or a folder is never waited on.
int OpenRegularFileForReading(const wxString& path);

// All `bytes` at `offset` of an open file, however many reads the system takes; false on an error or where the
// file ends first.
bool ReadAt(int descriptor, void* buffer, size_t bytes, std::uint64_t offset);
// The first `bytes` of an open file into `buffer`, in slices read by all threads at once, so that the copying out
// of the system's cache and the first touch of fresh pages are spread over the cores. The file position is left
// where it was.
bool ReadInParallel(int descriptor, void* buffer, size_t bytes);

// The file a write to `path` really replaces: a symbolic link is followed to the file it leads to (also when that
// file does not exist yet), so that saving keeps the link and gives its target the new content. Any other path
// is returned as it is. A hard link is split by the rename, as with most editors.
wxString WriteTargetOf(const wxString& path);

// Where an encoder lays a file down as it produces it: appended in order, or written again at an offset already
// passed (a table filled in last). A gap left by writing beyond the end reads as zeros.
class ByteSink
{
public:
    virtual ~ByteSink() = default;
    virtual bool Append(const void* data, size_t size) = 0;
    virtual bool WriteAt(std::uint64_t offset, const void* data, size_t size) = 0;
    // The end of the bytes so far.
    virtual std::uint64_t Size() const = 0;
    // A hint that about this many bytes will follow.
    virtual void Expect(std::uint64_t) {}
};

// The bytes kept in a vector; false only when memory runs out.
class MemorySink : public ByteSink
{
public:
    explicit MemorySink(std::vector<std::uint8_t>& bytes) : m_bytes(bytes) {}
    bool Append(const void* data, size_t size) override;
    bool WriteAt(std::uint64_t offset, const void* data, size_t size) override;
    std::uint64_t Size() const override { return m_bytes.size(); }
    void Expect(std::uint64_t bytes) override;

private:
    std::vector<std::uint8_t>& m_bytes;
};

// A file written through the safe writer as it is produced, so that it is never held whole in memory: the bytes
// go to the temporary beside the target through a bounded buffer, and Commit flushes, closes and renames it over
// the target. The first failure stops every later write; a file never committed leaves no temporary and the old
// file as it was.
class StreamedFile : public ByteSink
{
public:
    explicit StreamedFile(const wxString& path);
    ~StreamedFile() override;
    StreamedFile(const StreamedFile&) = delete;
    StreamedFile& operator=(const StreamedFile&) = delete;

    bool Append(const void* data, size_t size) override;
    bool WriteAt(std::uint64_t offset, const void* data, size_t size) override;
    std::uint64_t Size() const override { return m_size; }
    // The first failure so far (ok while nothing failed).
    const WriteResult& Status() const { return m_status; }
    // Flushes, closes and renames the temporary over the target; the result of the whole write.
    WriteResult Commit();

private:
    friend class FileCommit;
    bool Flush();
    // Asks the system to start writing out what was written since the last call, once that is a large step.
    void StartWriteBack();
    bool Fail(const char* what, int error);
    // Flushes and closes the temporary, which then stays for the caller to rename.
    bool Close();

    wxString m_shownPath;
    std::string m_target;
    std::string m_temporary;
    bool m_existed = false;
    int m_fd = -1;
    std::uint64_t m_size = 0;
    std::uint64_t m_writeBackStart = 0;  // the first byte not yet handed to StartWriteBack's hint
    std::vector<char> m_buffer;
    WriteResult m_status{true, {}};
};

// Several files written all or nothing: each added file goes to a checked temporary beside its target at once;
// Commit renames them over their targets only when every one was written. A commit that fails, or one never
// made, removes the temporaries, so the old files stay as they were. Only on a drive that cannot keep an old file
// aside under a second name (FAT, exFAT, some network shares) may a rename failing late leave an earlier target
// with its new version; the message then names it.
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
    // Takes over a streamed file whose bytes are all written: it is flushed and closed now and renamed with the
    // others; a failed one fails the commit with its own message.
    bool Add(StreamedFile& file);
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
    std::vector<std::string> m_sweptFolders;  // folders already looked through for stale temporaries
    WriteResult m_status{true, {}};
    void RemoveTemporaries();
};

// How a commit keeps an old file aside until all its renames are done: a hard link, `second` a free name beside
// `file`; false (errno set) where the drive has none. Tests put a failing one here.
extern std::function<bool(const std::string& file, const std::string& second)> g_keepAside;

// A write past the process's file-size limit (`ulimit -f`) raises SIGXFSZ, which ends the program by default and
// loses every unsaved edit. Ignored, the write fails with EFBIG instead and is told like a full disk. Called once
// at start-up.
void IgnoreFileSizeLimitSignal();

// A text file as the program writes them: UTF-8 without byte-order mark, every line ended by CR LF.
WriteResult WriteTextFileCrlf(const wxString& path, const std::vector<wxString>& lines);

