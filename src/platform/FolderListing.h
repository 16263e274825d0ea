// What a folder holds, listed the same way everywhere: every name (an empty pattern, since "*.*" skips names
// without a dot here), hidden names left out, sorted by name so that "the first" is the same every time.
#pragma once

#include <vector>

#include <wx/string.h>

enum class FolderEntryKind
{
    Files,    // regular files, links to one included
    Folders,  // sub-folders, links to one included
};

// The names (not paths) of the folder's entries of one kind; empty for a folder that cannot be read.
std::vector<wxString> ListFolder(const wxString& folder, FolderEntryKind kind);

// A hidden name, which ListFolder leaves out: a set folder of such a name would never be listed.
inline bool IsHiddenName(const wxString& name)
{
    return name.StartsWith(".");
}

// True when the file at `path` has an execute bit for anyone (a link is followed).
bool IsExecutableFile(const wxString& path);
