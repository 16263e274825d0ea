// Every file the program writes goes through here: the bytes go to a temporary file in the target's folder, every
// write, the flush and the close are checked, and only then is the temporary renamed over the target. A failure
// leaves the old file as it was and comes back with a message for the user. Temporaries are named
// ".tessaro-<process id>-XXXXXX"; one that a killed writer left behind goes with the next write in its folder.
//
// A write into a set's folder names that folder (WritePlace) and stays inside it: in a set folder a link at the
// target's name came with the set, as much as the name did, so where it leads is not for the set to decide.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <wx/string.h>

class wxFFile;

struct WriteResult
{
    bool ok = false;
    wxString message;  // empty when ok; one sentence the user can act on otherwise

    explicit operator bool() const { return ok; }
};

// Where a write goes: the path, and for a file of a set the folder the write must stay in (the set's folder). A
// plain path (a sheet, the settings file) has none and goes wherever a link at it leads.
struct WritePlace
{
    // Implicit: a plain path is the usual place.
    WritePlace(const wxString& path) : path(path) {}
    WritePlace(const char* path) : path(path) {}
    WritePlace(const wxString& path, const wxString& stayInside) : path(path), stayInside(stayInside) {}

    wxString path;
    wxString stayInside;  // empty: no folder to stay in
};

// The place of `name` in the set folder `folder`, bound to stay in it.
WritePlace InSetFolder(const wxString& folder, const wxString& name);
// A path bound to stay in the folder it names ("." for a bare name): a set's own file.
WritePlace InOwnFolder(const wxString& path);

// The bytes WriteTextFileCrlf would write, for callers that check or hash them first.
std::string CrlfTextBytes(const std::vector<wxString>& lines);

WriteResult WriteFileSafely(const WritePlace& place, const void* data, size_t size);
WriteResult WriteFileSafely(const WritePlace& place, std::string_view bytes);

// Copies a file's bytes to `target` through the safe writer (the source is read whole first).
WriteResult CopyFileSafely(const wxString& source, const WritePlace& target);

// Reads a whole regular file; false when it cannot be opened or read, or (with a limit) is larger than
// `maxBytes`, in which case nothing of it is read.
bool ReadWholeFile(const wxString& path, std::string& bytes, long long maxBytes = -1);

// A descriptor open for reading the regular file `path`, or -1. It is opened without blocking and checked once
// open, so that a name that is, or has just become, a pipe, a device or a folder is never waited on.
int OpenRegularFileForReading(const wxString& path);
// The same, as a buffered stream in `file`; false (and `file` untouched) when it cannot be opened so.
bool OpenRegularFileForReading(const wxString& path, wxFFile& file);

// All `bytes` at `offset` of an open file, however many reads the system takes; false on an error or where the
// file ends first.
bool ReadAt(int descriptor, void* buffer, size_t bytes, std::uint64_t offset);
// The first `bytes` of an open file into `buffer`, in slices read by all threads at once, so that the copying out
// of the system's cache and the first touch of fresh pages are spread over the cores. The file position is left
// where it was.
bool ReadInParallel(int descriptor, void* buffer, size_t bytes);

// The file a write to `place` really replaces, decided here for every writer. A symbolic link is followed to the
// file it leads to (also when that file does not exist yet), so that saving keeps the link and gives its target
// the new content. With a folder to stay in, that holds only while the file reached lies inside the folder; a
// link leading out of it is replaced itself by the new file, and the file it led to keeps its bytes. (Replaced,
// not refused: the user asked for that name in the set to be written, and a set whose preview cannot be made
// because of a link it came with would leave them to find and remove it by hand.) A path whose own folder lies
// outside (a linked sub-folder leading out) has nothing inside to replace: empty. A path whose folder is missing
// is returned as it is, for the write to fail on. Any other path is returned as it is. A hard link is split by
// the rename, as with most editors.
wxString WriteTargetOf(const WritePlace& place);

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
    explicit StreamedFile(const WritePlace& place);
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
// made, removes the temporaries, so the old files stay as they were. Only where an old file cannot be kept aside
// under a second name (a drive without hard links such as FAT or exFAT, another user's file that the system
// will not link) may a rename failing late leave an earlier target with its new version; the message then names
// it and gives the system's reason. Killed or cut off between its renames, a commit of several files is finished,
// or undone, by the next look into its folder (RecoverInterruptedCommits).
class FileCommit
{
public:
    FileCommit() = default;
    FileCommit(const FileCommit&) = delete;
    FileCommit& operator=(const FileCommit&) = delete;
    ~FileCommit();

    // Writes the bytes to a temporary for the place; after the first failure later files are not written.
    bool Add(const WritePlace& place, std::string_view bytes);
    bool AddText(const WritePlace& place, const std::vector<wxString>& lines)
    {
        return Add(place, CrlfTextBytes(lines));
    }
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
// `file`; false, with errno saying why, where the system makes none. Tests put a failing one here.
extern std::function<bool(const std::string& file, const std::string& second)> g_keepAside;

// How a commit renames a temporary over its target (the system's rename; errno says why when false). Tests stop
// or kill a writer here, between two renames, as a crash or power loss would.
extern std::function<bool(const std::string& temporary, const std::string& target)> g_renameOver;

// A write past the process's file-size limit (`ulimit -f`) raises SIGXFSZ, which ends the program by default and
// loses every unsaved edit. Ignored, the write fails with EFBIG instead and is told like a full disk. Called once
// at start-up.
void IgnoreFileSizeLimitSignal();

// A text file as the program writes them: UTF-8 without byte-order mark, every line ended by CR LF.
WriteResult WriteTextFileCrlf(const WritePlace& place, const std::vector<wxString>& lines);

// Removes the temporaries in `folder` that a writer left behind (killed between its temporary and the rename):
// this user's whose writer has ended, however young or old; a writer still at work keeps its own, and a change
// of several files with its record in the folder keeps all of its files for the record to finish or undo. The
// number removed.
int RemoveStaleTemporaries(const wxString& folder);

// Whether a name in a folder is one of the program's temporaries (or a commit's kept-aside copy or record).
bool IsTemporaryName(const wxString& name);

