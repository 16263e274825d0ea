// Removing a set's folder and copying a set into a new folder: the file work behind the browser's Delete and
// Duplicate commands, without any window. Each says in its result what it refused or what failed, in one
// message for the user.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "document/SetFileLines.h"
#include "platform/FileFacts.h"
#include "platform/WriterIdentity.h"

// Folders a removal must never empty, whatever folder it is handed. A set folder must lie inside one of the
// collection folders.
struct RemoveGuards
{
    wxString homeFolder;
    std::vector<wxString> collectionFolders;
};

struct RemoveResult
{
    bool refused = false;        // the folder was not one to remove: nothing was touched
    int filesRemoved = 0;
    bool folderRemoved = false;  // false too when sub-folders or hidden files kept it
    wxString linkTarget;         // the set folder was a link to this place: only the link went
    std::vector<wxString> notRemoved;  // plain files that could not be deleted
    wxString message;  // why it was refused or what could not be deleted; empty otherwise
    std::vector<wxString> kept;  // what the folder still holds when it stayed, by name
    wxString keptNote;           // that the folder stayed, and what it holds; empty when it went
};

// What deleting a set's folder does to what it holds: its plain files go (links to one losing the link only);
// sub-folders, hidden entries, links to folders and anything else stay, and the folder with them. Empty for a
// folder that is a link (only the link goes). The question before the delete and the delete itself go by it.
struct SetFolderRemoval
{
    std::vector<wxString> removed;       // names, sorted
    std::vector<wxString> kept;          // names, sorted
    std::vector<wxString> descriptions;  // the set descriptions (".vxl", ".vxk") among `removed`, sorted
};
SetFolderRemoval PlanSetFolderRemoval(const wxString& folder);

// The entries `names` of `folder` as the user is told of them, each quoted and said what it is when that is no
// plain file ("maps" (a folder), "far" (a link to "/x")); the first ten, and how many more.
wxString DescribeEntries(const wxString& folder, const std::vector<wxString>& names);

// Where a set folder that is a symbolic link points (as the link says it); empty for anything else. A trailing
// separator does not make the link count as its target.
wxString SetFolderLinkTarget(const wxString& folder);

// Whether removing the set folder `folder` (a link when `folderIsLink`: only the link goes) takes the set file
// `openSetFile` with it: the file is one of the plain files the delete removes (PlanSetFolderRemoval), also when
// it is a link itself; through a link folder, when it was reached through that link, at any depth.
bool RemovesOpenSet(const wxString& openSetFile, const wxString& folder, bool folderIsLink);

// Deletes the plain files of a set's folder, then the folder when nothing is left in it. Sub-folders and hidden
// files stay, and so does the folder that holds them, which keptNote then says; a file that is a link loses the
// link only. A set folder that is itself a link loses the link only, and what it points to stays whole. An empty,
// relative or root path, the home folder, any collection folder itself and anything that does not lie inside a
// collection folder are refused.
RemoveResult RemoveSetFiles(const wxString& folder, const RemoveGuards& guards);

// The files a set names, as written in its description: icon, preview, the three maps and their object files,
// every plate's photo, thumbnail and preview; each once, in file order.
std::vector<wxString> NamedSetFiles(const std::vector<SetFileLine>& lines);

// After a set's description file was replaced by a new one: removes the files `oldNames` (what the old file
// named) that no set file in the folder names now, so that the old set's pictures do not lie on beside the new
// ones. Only regular files inside the set folder go; a name leading out of it, a folder or a link to one is left.
// The message says which could not be deleted; empty when all went.
wxString RemoveFilesNoLongerNamed(const wxString& setFolder, const std::vector<wxString>& oldNames);

// A folder that holds nothing but temporaries a killed writer left (a set creation that died before its first
// file was in place) is removed with them, so that no half-made set lies in the collection for the user to clear
// by hand. Anything else in it, a temporary of a writer still at work or a folder that is a link, keeps the
// folder as it is. True when the folder went.
bool RemoveLeftoverSetFolder(const wxString& folder);

// The record a Duplicate keeps beside its hidden folder while it copies, under the folder's name with ".copy":
// which run of the program made the folder, and each file the copy writes there (its path inside the folder) with
// what it holds, noted before the file is written. A folder of that name form proves nothing by its name alone: it
// may have come with a collection from elsewhere, full of someone's files. Nor does its device and inode, which
// change with every copy or remount: what it holds is proved by its bytes, which travel with it.
struct CopyRecord
{
    WriterRun writer;
    std::vector<std::pair<std::string, FileProof>> files;
};
// Empty when it cannot be sealed (no secret can be had): a copy record is never written unsealed.
std::string CopyRecordText(const CopyRecord& record);
// The record is sealed with this user's secret (PrivateState), and its one reader is false for any text its writer
// would not have written, one without that seal included.
bool ParseCopyRecord(std::string_view text, CopyRecord& record);

// Removes what a Duplicate killed part way left in the collection folder (see DuplicateSet): a hidden folder goes
// only where its record proves it, that is the record is this user's and reads whole, its writer ran on this
// machine and has ended, and everything the folder holds is what the record says the copy wrote (or a temporary of
// that writer's: a file it was writing), never through a link. Moved, copied with its collection (`cp -a`) or
// remounted, it still goes. What the folder holds goes without a link being followed, then the folder, then the
// record; a record whose folder is gone goes alone. A folder whose record is this user's but which holds anything
// else, or was made on another machine, is left as it is and told once (`told`, when given). Anything else (a
// folder of the name form without a record, or whose record proves nothing, a copy still being made) is left as it
// is, and nothing is said: the browser does not list it. A copy's record left under a temporary's name (the copy
// killed as the record took its name) goes too, once its writer has ended, where it is a record of this user's.
// `hiddenNames` are the collection's hidden entries. The number of folders and records removed.
int RemoveKilledCopies(const wxString& collectionFolder, const std::vector<std::string>& hiddenNames,
                       wxString* told = nullptr);

// The set files in `folder` of the kind of `name` (".vxl" or ".vxk", in any case), sorted by name: the browser
// lists the first of them (or the one open in the editor). Empty for a name of neither kind.
std::vector<wxString> SetFilesOfKind(const wxString& folder, const wxString& name);

// Where a duplicate goes for what the destination field holds: a full path as it stands, anything else a folder
// of that name in the collection. Blanks around it do not count; empty when nothing is left.
wxString DuplicateDestination(const wxString& typed, const wxString& collectionFolder);

// The first of "<set folder's name>_copy", "<…>_copy_2", … that does not exist in the collection.
wxString FreeCopyFolder(const wxString& collectionFolder, const wxString& setFolder);

struct DuplicateResult
{
    bool refused = false;  // no copy: nothing was written, or what a failed copy wrote was all removed again
    wxString setFileCopy;  // the description file written; empty when none was
    std::vector<wxString> copiedFiles;   // the copies written (none when the copy failed)
    std::vector<wxString> skippedFiles;  // named files missing or lying outside the set folder
    std::vector<wxString> skipReasons;   // why each of skippedFiles was left, by the same index
    std::vector<wxString> leftOver;      // the hidden folder of a failed copy, when it could not be removed
    wxString message;      // why it was refused or what failed, and what of it is left; empty otherwise
};

// Why the set cannot be copied into destFolder, found without writing anything: the destination (as DuplicateSet
// judges it) or a description that cannot be read. Empty when it can.
wxString DuplicateRefusal(const wxString& setFile, const wxString& setFolder, const wxString& destFolder,
                          const std::vector<wxString>& collectionFolders);

// Copies a set into destFolder, a new or empty folder directly in one of the collection folders that is made
// when missing: every file the set names that lies inside setFolder (its name passes NameInsideFolder, and what
// a link leads to lies there too), under its name with ".." resolved, and the description as "<its name>.vxl"
// with its Name line set to the destination folder's name. A destination that holds anything (another set, the
// set itself) is refused, so nothing of the user's is overwritten; so is one anywhere else (inside another set's
// folder, outside the collections), where the copy would not be listed; so is a link leading there. A copy is
// whole or none: it is made in a hidden folder of the program's temporary-name form beside the destination, which
// takes the destination's name only once every file is written and checked, and never over anything that
// appeared there meanwhile. Before anything is copied, the copy's record is written beside that folder
// (CopyRecord), and it notes each file before the file is written; it goes once the folder has its name. When a
// picture or the description cannot be written, the hidden folder is removed again, and the message says why; a
// copy killed part way leaves only that folder and its record, for the next scan to remove.
DuplicateResult DuplicateSet(const wxString& setFile, const wxString& setFolder, const wxString& destFolder,
                             const std::vector<wxString>& collectionFolders);

// Called after each file of a copy is written (its path in the hidden folder), for tests that kill a copy there.
extern std::function<void(const wxString& written)> g_duplicateStep;
