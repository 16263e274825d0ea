// Removing a set's folder and copying a set into another folder: the file work behind the browser's Delete and
// Duplicate commands, without any window. Each says in its result what it refused or what failed, in one
// message for the user.
#pragma once

#include <array>
#include <vector>

#include <wx/string.h>

// Folders a removal must never empty, whatever folder it is handed.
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
    std::vector<wxString> notRemoved;  // plain files that could not be deleted
    wxString message;  // why it was refused or what could not be deleted; empty otherwise
};

// Deletes the plain files of a set's folder, then the folder when nothing is left in it. Sub-folders and hidden
// files stay, and so does the folder that holds them. An empty, relative or root path, the home folder and any
// collection folder itself are refused.
RemoveResult RemoveSetFiles(const wxString& folder, const RemoveGuards& guards);

// The images a duplicate takes along, in copying order: icon, background, environment, reflection.
using SetImagePaths = std::array<wxString, 4>;

struct DuplicateResult
{
    bool refused = false;  // nothing was written
    wxString setFileCopy;  // the description file written; empty when none was
    std::vector<wxString> copiedImages;   // the copies written
    std::vector<wxString> skippedImages;  // images missing, unnamed, or lying outside the set folder
    wxString message;      // why it was refused or what failed; empty otherwise
};

// Copies a set's description file and its images into destFolder under their own names. The copy's Name line
// becomes "<file name>_copy"; every other line stays. Only images that really lie inside setFolder are copied.
// A destination that is the set's own folder is refused, so the original is never overwritten.
DuplicateResult DuplicateSetFiles(const wxString& setFile, const wxString& setFolder, const SetImagePaths& images,
                                  const wxString& destFolder);
