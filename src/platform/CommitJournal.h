// A change of several files (a new set, a Replace, an export with its pictures) is renamed into place one file
// at a time. Killed, or cut off by a power loss, between two renames it would leave the files half old, half new,
// with the old versions only under kept-aside names that nothing knows to put back. So before its first rename
// the change writes what it is about to do into a small record in every folder it touches, and removes the
// record once done. The next look into such a folder by another process finishes the change, or puts the old
// files back where it cannot, and says which.
//
// A record is named ".tessaro-<writer's process id>-XXXXXX.commit", beside the temporaries of the same change.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

#include <wx/string.h>

struct WriteResult;

// One file of a change: the temporary holding its new bytes (beside the target), and what stood at the target.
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
};

// The record of one change while its renames run, in every folder of its targets.
class CommitRecord
{
public:
    CommitRecord() = default;
    CommitRecord(const CommitRecord&) = delete;
    CommitRecord& operator=(const CommitRecord&) = delete;

    // Writes the record (the change goes forward) and makes it last through a power loss: the record, and the
    // temporaries it names, are on disk when this returns true. False with the reason when it could not.
    bool Begin(const std::vector<CommitRecordFile>& files, WriteResult& failure);
    // Says in the record that the change is being undone, so that a crash during the undoing is undone too.
    // `left` (when not empty) narrows it to the files whose undoing is still to be done.
    void MarkUndoing(std::vector<CommitRecordFile> left = {});
    // Removes the record: the change is whole, one way or the other.
    void End();

private:
    bool Write(bool undoing, WriteResult* failure);

    std::vector<CommitRecordFile> m_files;
    std::vector<std::string> m_paths;  // the record in each folder
};

// Whether a name in a folder is a change's record.
bool IsCommitRecordName(const char* name);

// Whether the process `pid` may be the one that made the file described by `made`: it lives, and it started
// before the file last changed (a process started later has only been given a number used before, and the
// file's writer has ended).
bool WriterMayLive(long pid, const struct stat& made);

// Finishes every change in `folder` that was interrupted (its writer has ended), or puts its old files back
// where finishing it fails. A message for the user that names the folder and the files and says which was done;
// empty when there was nothing to do (or no folder is named). A change whose writer is still at work is left to
// it.
wxString RecoverInterruptedCommits(const wxString& folder);
