// A change of several files (a new set, a Replace, an export with its pictures) is renamed into place one file
// at a time. Killed, or cut off by a power loss, between two renames it would leave the files half old, half new,
// with the old versions only under kept-aside names that nothing knows to put back. So before its first rename
// the change writes what it is about to do into a small record in every folder it touches, and removes the
// record once done. The next look into such a folder by another process finishes the change, or puts the old
// files back where it cannot, and says which.
//
// A folder's record names only that folder's files, by name, so that a folder moved, renamed or mounted
// elsewhere still recovers. A record may also have come with a folder from elsewhere: it is obeyed only as far
// as it proves itself. For every file it names it holds the device and inode of the new file and of the old
// file's kept-aside copy, taken by the writer; a look acts on a name only when the file there is still that file,
// and never through a link. A change holds its folders for itself from its record to its end.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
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
    FileId made;  // the temporary's file, which becomes the target
    FileId kept;  // the kept-aside copy of the old file (Kept only)
};

// A file the change removes once every new file is in place (an old picture a replaced set named).
struct CommitRemoval
{
    std::string target;
    FileId file;  // the file that was there when the change began: only that one goes
};

// What a record says.
struct CommitRecordContent
{
    WriterRun writer;
    bool undoing = false;
    std::vector<CommitRecordFile> files;
    std::vector<CommitRemoval> removals;
};

// The text of a record, and its one reader: false for anything that is not a record this program would write
// (a name with a '/', a NUL, "." or "..", a temporary not of its writer's own form, a file without its proof).
std::string CommitRecordText(const CommitRecordContent& content);
bool ParseCommitRecord(std::string_view text, CommitRecordContent& content);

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

    // Holds the folders of `targets` for this change alone (HoldFolder). False, with the message for the user,
    // when one of them cannot be held: nothing of the change is done then.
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
