// Every file the program writes goes through here: the bytes go to a temporary file in the target's folder, every
// write, the flush and the close are checked, and only then is the temporary renamed over the target. A failure
// leaves the old file as it was and comes back with a message for the user. Temporaries are named
// ".tessaro-<process id>-XXXXXX"; one that a killed writer left behind goes with the next write in its folder.
// The rename waits while a change of several files holds the folder, and a change waits for it (HoldFolder).
//
// Every write stays in a folder (WritePlace): the folder of the name it is given, or a set's folder it names. A
// link at the name that leads out of that folder came with the folder, as much as the name did, so where it leads
// is not for the write to decide. Only a caller that knows why a link must be followed says so, by name.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <wx/string.h>

#include "platform/FileFacts.h"

class wxFFile;
class CommitRecord;
struct CommitRecordFile;

struct WriteResult
{
    bool ok = false;
    wxString message;  // empty when ok; one sentence the user can act on otherwise
    bool changedMeanwhile = false;  // not written: the target was no longer the file the caller knew (StillAsKnown)
    wxString told{};  // what a look into the write's folders did first (a change cut off there), for the window

    explicit operator bool() const { return ok; }
};

// Where a write goes: the path and the folder the write stays in. A plain path stays in its own folder, so that
// a name the program derives (a thumbnail, an icon, a material beside an object file) never writes through a
// link that leads out of it. Only ChosenByUser and SettingsFilePlace make a place that follows a link anywhere.
class WritePlace
{
public:
    // Implicit: a plain path is the usual place, bound to its own folder ("." for a bare name).
    WritePlace(const wxString& path);
    WritePlace(const char* path);
    // Bound to `stayInside` (a set's folder, at any depth below it); an empty one is the path's own folder.
    WritePlace(const wxString& path, const wxString& stayInside);

    const wxString& Path() const { return m_path; }
    // The folder the write stays in; empty only for a place that follows a link wherever it leads.
    const wxString& StayInside() const { return m_stayInside; }

private:
    struct FollowingLinks
    {
    };
    WritePlace(const wxString& path, FollowingLinks) : m_path(path) {}
    friend WritePlace ChosenByUser(const wxString& path);
    friend WritePlace SettingsFilePlace(const wxString& path);

    wxString m_path;
    wxString m_stayInside;
};

// The place of `name` in the set folder `folder`, bound to stay in it.
WritePlace InSetFolder(const wxString& folder, const wxString& name);
// The very file the user chose in a dialog (Save As, a sheet's page, an exported object file): a link there is
// theirs to have chosen, and saving keeps it and gives the file it leads to the new content, wherever it lies.
// Files written beside it under names of the program's own are plain paths.
WritePlace ChosenByUser(const wxString& path);
// The settings file, in the program's own folder, where only the user's own links stand (one into a folder of
// their configuration files, say): followed like a chosen file's.
WritePlace SettingsFilePlace(const wxString& path);

// The bytes WriteTextFileCrlf would write, for callers that check or hash them first.
std::string CrlfTextBytes(const std::vector<wxString>& lines);

// What a write asks once it holds the target's folder, just before its rename: whether the target is still the
// file the caller knew when it decided to replace it. Another writer may have replaced it while this one waited for
// the folder (a Replace of the same set): false leaves every file as it stands, and the write says so
// (changedMeanwhile), for the caller to ask the user as about any other change on disk.
using StillAsKnown = std::function<bool()>;

WriteResult WriteFileSafely(const WritePlace& place, const void* data, size_t size,
                            const StillAsKnown& stillAsKnown = {});
WriteResult WriteFileSafely(const WritePlace& place, std::string_view bytes, const StillAsKnown& stillAsKnown = {});

// Reads a whole regular file; false when it cannot be opened or read, or (with a limit) is larger than
// `maxBytes`, in which case nothing of it is read.
bool ReadWholeFile(const wxString& path, std::string& bytes, long long maxBytes = -1);

// A descriptor open for reading the regular file `path`, or -1. It is opened without blocking and checked once
// open, so that a name that is, or has just become, a pipe, a device or a folder is never waited on. On -1,
// *error (when asked for) says why: the system's errno, or kNotRegularFile (FileErrorReason words both).
int OpenRegularFileForReading(const wxString& path, int* error = nullptr);
// The same, as a buffered stream in `file`; false (and `file` untouched) when it cannot be opened so.
bool OpenRegularFileForReading(const wxString& path, wxFFile& file, int* error = nullptr);

// All `bytes` at `offset` of an open file, however many reads the system takes; false on an error or where the
// file ends first.
bool ReadAt(int descriptor, void* buffer, size_t bytes, std::uint64_t offset);
// Up to `bytes` at `offset`, read on until all are there or the file ends (a single read may return fewer): the
// count read, or -1 with errno saying why.
long long ReadUpTo(int descriptor, void* buffer, size_t bytes, std::uint64_t offset);
// The positioned read every read above goes through: the system's pread. A test puts one here that returns
// fewer bytes than asked, as a network or fuse file system may.
extern long (*g_positionedRead)(int descriptor, void* buffer, size_t bytes, std::uint64_t offset);
// The first `bytes` of an open file into `buffer`, in slices read by all threads at once, so that the copying out
// of the system's cache and the first touch of fresh pages are spread over the cores. The file position is left
// where it was. False with errno saying why, 0 where the file ended first.
bool ReadInParallel(int descriptor, void* buffer, size_t bytes);

// The file a write to `place` really replaces, decided here for every writer. A symbolic link is followed to the
// file it leads to (also when that file does not exist yet), so that saving keeps the link and gives its target
// the new content, while the file reached lies inside the folder the place stays in. A link leading out of it is
// replaced itself by the new file, and the file it led to keeps its bytes. (Replaced, not refused: the user asked
// for that name to be written, and a set whose preview cannot be made because of a link it came with would leave
// them to find and remove it by hand.) A place that follows links (ChosenByUser, SettingsFilePlace) gets the file
// at the end of them wherever it lies. A path below a set folder whose own folder lies outside it (a linked
// sub-folder leading out) has nothing inside to replace: empty. A path whose folder is missing is returned as it
// is, for the write to fail on. A hard link is split by the rename, as with most editors.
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
    ContentDigest m_digest;              // of the bytes appended, in order
    bool m_rewritten = false;            // bytes were written other than in order: the digest is not theirs
    std::vector<char> m_buffer;
    WriteResult m_status{true, {}};
};

// Several files written all or nothing: each added file goes to a checked temporary beside its target at once;
// Commit renames them over their targets only when every one was written. A commit that fails, or one never
// made, removes the temporaries, so the old files stay as they were. Only where an old file cannot be kept aside
// under a second name (a drive without hard links such as FAT or exFAT, another user's file that the system
// will not link) may a rename failing late leave an earlier target with its new version; the message then names
// it and gives the system's reason. Killed or cut off between its renames, a commit of several files is finished,
// or undone, by the next look into its folder (RecoverInterruptedCommits); a commit looks into each of its
// folders first, so that one the collection's scan never reads (a contact sheet or an export written elsewhere) is
// looked at whenever the program writes there again, and its result tells what was found. A commit of several
// files holds its folders from its record to its end: another writer there waits for it (g_folderChangeWait),
// then says who holds them.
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
    // Removes the regular file at `path` (never a link) as the last step of the change, once every new file is in
    // place: a commit cut off before it ends with the file there or, finished by the next look, without it. Only a
    // file in the folder of an added file, not named by one, and only the very file there when the commit begins.
    void RemoveWithCommit(const wxString& path);
    // The first failure so far (ok while nothing failed).
    const WriteResult& Status() const { return m_status; }
    // Renames every temporary over its target, in the order added, then removes the files to remove; the result
    // of the whole write.
    WriteResult Commit();
    // After a commit: the files to remove that could not go.
    const std::vector<wxString>& NotRemoved() const { return m_notRemoved; }

private:
    struct Staged
    {
        std::string temporary;
        std::string target;
        wxString shownPath;
        int notKeptBecause = 0;  // the system's reason the old file could not be kept aside
        FileProof made;          // what the temporary holds, taken as it was written
    };
    std::vector<Staged> m_staged;
    std::vector<std::string> m_removals;
    std::vector<wxString> m_notRemoved;
    std::vector<std::string> m_sweptFolders;  // folders already looked through for stale temporaries
    WriteResult m_status{true, {}};
    void RemoveTemporaries();
    std::vector<std::string> Targets() const;
    std::vector<CommitRecordFile> KeepOldFilesAside(bool several);
    bool SecretForSeveral();
    WriteResult Abandon(const std::vector<CommitRecordFile>& files);
    WriteResult Undo(size_t failed, int error, const std::vector<CommitRecordFile>& files, CommitRecord& record);
    bool PutBack(const Staged& staged, const CommitRecordFile& file);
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

// The modes a new file and a new folder get in the usual way: 0666 and 0777 without the process's file mask. The
// mask is read once, where the system shows it, and never set: setting it to read it would, for that instant,
// let the files and folders other threads make come out open to everyone.
mode_t UsualFileMode();
mode_t UsualFolderMode();

// A text file as the program writes them: UTF-8 without byte-order mark, every line ended by CR LF.
WriteResult WriteTextFileCrlf(const WritePlace& place, const std::vector<wxString>& lines,
                              const StillAsKnown& stillAsKnown = {});

// Removes the temporaries in `folder` that a writer left behind (killed between its temporary and the rename):
// this user's whose writer has ended, however young or old; a writer still at work keeps its own, and a change
// of several files with its record in the folder keeps all of its files for the record to finish or undo. A
// copy's record is no temporary: it stays for the collection's scan to judge with the folder it proves. The number
// removed.
int RemoveStaleTemporaries(const wxString& folder);

// Whether a name in a folder is one of the program's temporaries (or a commit's kept-aside copy or record).
bool IsTemporaryName(const wxString& name);

