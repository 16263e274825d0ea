// Removing a set's folder and copying a set into a new folder: the file work behind the browser's Delete and
// Duplicate commands, without any window. Each says in its result what it refused or what failed, in one
// message for the user.
#pragma once

#include <vector>

#include <wx/string.h>

#include "document/SetFileLines.h"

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
};

// Where a set folder that is a symbolic link points (as the link says it); empty for anything else. A trailing
// separator does not make the link count as its target.
wxString SetFolderLinkTarget(const wxString& folder);

// Whether removing the set folder `folder` (a link when `folderIsLink`: only the link goes) takes the set file
// `openSetFile` with it: the file lies in that folder or below it, also when it is a link itself; through a
// link folder, only when it was reached through that link.
bool RemovesOpenSet(const wxString& openSetFile, const wxString& folder, bool folderIsLink);

// Deletes the plain files of a set's folder, then the folder when nothing is left in it. Sub-folders and hidden
// files stay, and so does the folder that holds them; a file that is a link loses the link only. A set folder
// that is itself a link loses the link only, and what it points to stays whole. An empty, relative or root path,
// the home folder, any collection folder itself and anything that does not lie inside a collection folder are
// refused.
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
    std::vector<wxString> leftOver;      // what a failed copy wrote and could not remove again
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
// whole or none: when a picture or the description cannot be written, what was written is removed again, and the
// message says why and what, if anything, could not be removed.
DuplicateResult DuplicateSet(const wxString& setFile, const wxString& setFolder, const wxString& destFolder,
                             const std::vector<wxString>& collectionFolders);
