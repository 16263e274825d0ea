// A change of several files (a new set, a Replace, an export with its pictures) is renamed into place one file
// at a time. Killed, or cut off by a power loss, between two renames it would leave the files half old, half new,
// with the old versions only under kept-aside names that nothing knows to put back. So before its first rename
// the change writes what it is about to do into a small record in every folder it touches, and removes the
// record once done. The next look into such a folder by another process finishes the change, or puts the old
// files back where it cannot, and says which.
//
// A folder's record names only that folder's files, by name, and proves each by what it holds (its size and a
// digest of its bytes), so that a folder moved, renamed, copied to another disk, restored from a backup or mounted
// elsewhere still recovers whole. A record may also have come with a folder from elsewhere: only a record sealed
// with this user's own secret (PrivateState) is a record at all, and even then a look acts on a name only when
// what stands there is what the record says, and never through a link. A file that holds anything else (saved
// since) is never replaced, removed or put back over. A change holds its folders for itself from its record to
// its end.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "platform/FileFacts.h"
#include "platform/WriterIdentity.h"

// One file of a change: the temporary holding its new bytes (beside the target), and what stood at the target.
// The writer gives paths; a record holds names in its own folder.
struct CommitRecordFile
{
    enum class Before
    {
        Absent,   // nothing: undoing takes the new file away
        Kept,     // the old file waits under the temporary's name with ".old" added
        NotKept,  // something that could not be kept aside: undoing cannot bring it back
    };
    std::string temporary;
    std::string target;
    Before before = Before::Absent;
    FileProof made;  // the new bytes, at the temporary and then at the target
    FileProof old;   // what stood at the target: its kept-aside copy (Kept), or what the change may replace
                     // (NotKept; unknown where it could not be read, and then nothing is replaced by a look)
    FileId keptId;   // the writer's own note of which file its copy is; never in a record
};

// A file the change removes once every new file is in place (an old picture a replaced set named).
struct CommitRemoval
{
    std::string target;
    FileProof file;  // what was there when the change began: only that goes
    FileId id;       // the writer's own note of which file it was; never in a record
};

// What a record says.
struct CommitRecordContent
{
    WriterRun writer;
    bool undoing = false;
    std::vector<CommitRecordFile> files;
    std::vector<CommitRemoval> removals;
    // The other folders of the same change (an export whose object file lies elsewhere), each by its full path and
    // the name of its record there, so that a look finishes or undoes them all alike.
    std::vector<std::pair<std::string, std::string>> others;
};

// The text of a record, sealed with this user's secret, and its one reader: false for anything that is not a record
// this program wrote for this user (one without the seal, a name with a '/', a NUL, "." or "..", a temporary not of
// its writer's own form, a file without its proof, a text longer than any record it writes).
// The text is empty when it cannot be sealed (no secret can be had): a record is never written unsealed.
std::string CommitRecordText(const CommitRecordContent& content);
bool ParseCommitRecord(std::string_view text, CommitRecordContent& content);
// What a record's text says without its seal, read by the same rules: only for telling what a record the program
// cannot prove says of the files beside it, never to act on.
bool ParseCommitRecordBody(std::string_view text, CommitRecordContent& content);

// Whether a change of several files can note itself in a sealed record now (CommitRecord::Begin asks too); false
// with the message for the user, naming the file of the secret and what is wrong with it, when not. A change that
// cannot be noted does not start.
bool CommitRecordsCanBeSealed(wxString& failure);

// The longest record this program writes: a change with more files in one folder is refused before it begins, and
// a longer file is no record, refused unread.
extern const std::size_t kLargestCommitRecord;

// How long a writer waits for another writer of the same folder to end before it gives up and says so.
extern std::chrono::milliseconds g_folderChangeWait;

// One writer at a time in a folder: a change of several files holds each of its folders from its record to its
// end, a write of one file holds its folder while its temporary is renamed over the target, and a look that
// finishes a cut-off change holds the folder while it works. So no writer replaces a file another is changing,
// nor is told done and then undone by the other. The hold is the system's lock on the open folder, which ends
// with its process however that ends; two holds in one process keep apart as two processes' do. It is not
// reentrant: a change writes its own files without asking again (its temporaries before it holds, its records
// and renames while it holds), and nothing it calls writes through the one-file writer.
//
// Opens `folder` and holds it, waiting up to g_folderChangeWait while another writer has it: the open folder,
// whose close lets it go. -1 and the message for the user when the wait ends first (saying who holds it), or
// when the folder cannot be held at all (it cannot be opened, its file system keeps no locks): never taken for
// held, the system's reason is told.
int HoldFolder(const std::string& folder, wxString& failure);
// The lock call every hold goes through (the system's flock); a test puts a failing one here.
extern int (*g_lockFolder)(int descriptor, int operation);

// The record of one change while its renames run, one in every folder of its targets, and the hold on those
// folders.
class CommitRecord
{
public:
    CommitRecord() = default;
    ~CommitRecord();
    CommitRecord(const CommitRecord&) = delete;
    CommitRecord& operator=(const CommitRecord&) = delete;

    // Holds the folders of `targets` for this change alone (HoldFolder), each once however its paths spell it.
    // False, with the message for the user, when one of them cannot be held: nothing of the change is done then.
    bool Hold(const std::vector<std::string>& targets, wxString& failure);
    // Writes the records (the change goes forward) and makes them last through a power loss: the records, and the
    // temporaries they name, are on disk when this returns true. False with the message when it could not.
    bool Begin(const std::vector<CommitRecordFile>& files, const std::vector<CommitRemoval>& removals,
               wxString& failure);
    // Says in the records that the change is being undone, so that a crash during the undoing is undone too.
    // `left` (when not empty) narrows it to the files whose undoing is still to be done.
    void MarkUndoing(std::vector<CommitRecordFile> left = {});
    // Removes every file to remove that is still the one the change began with; the paths of those that could
    // not go.
    std::vector<std::string> RemoveNoted();
    // Removes the records and lets the folders go: the change is whole, one way or the other.
    void End();
    // Lets the folders go and leaves the records for the next look: what is left of the change is its to finish.
    // A record dropped without End is left so.
    void Leave();

private:
    struct Folder
    {
        std::string path;
        int descriptor = -1;
        std::string record;  // the record's name in it
        std::vector<std::string> spellings;  // every path of it the change's files give
    };
    Folder* FolderOf(const std::string& path);
    bool Write(bool undoing, wxString* failure);

    std::vector<Folder> m_folders;
    std::vector<CommitRecordFile> m_files;
    std::vector<CommitRemoval> m_removals;
};

// Whether a name in a folder is a change's record.
bool IsCommitRecordName(const char* name);

// Finishes every change in `folder` that was interrupted (its writer has ended), or puts its old files back
// where finishing it fails. A message for the user that names the folder and the files and says which was done
// and which was not; empty when there was nothing to do (or no folder is named). A change whose writer is still
// at work is left to it. A record that cannot be read or does not prove its files, or one made on another
// machine, changes nothing, and is told once.
wxString RecoverInterruptedCommits(const wxString& folder);
// The same, for a caller that listed the folder already: `hidden` its hidden names (those of the records among
// them). `changed` (when given) says whether any file there was changed, so that the listing is made again only
// then.
wxString RecoverInterruptedCommits(const wxString& folder, const std::vector<std::string>& hidden,
                                   bool* changed = nullptr);

// How a look renames a file within an open folder (the system's renameat; errno says why when false). Tests make
// one fail here.
extern std::function<bool(int folder, const std::string& from, const std::string& to)> g_renameInFolder;
