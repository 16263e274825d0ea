// What a folder holds, listed the same way everywhere: every name (an empty pattern, since "*.*" skips names
// without a dot here), hidden names left out, sorted by name so that "the first" is the same every time.
#pragma once

#include <string>
#include <vector>

#include <wx/string.h>

enum class FolderEntryKind
{
    Files,    // regular files, links to one included
    Folders,  // sub-folders, links to one included
};

// The names (not paths) of the folder's entries of one kind; empty for a folder that cannot be read. When
// `hidden` is given, it gets the hidden names of every kind ("." and ".." left out) from the same listing, so that a
// caller that looks for hidden files (a change's records) does not list the folder twice.
std::vector<wxString> ListFolder(const wxString& folder, FolderEntryKind kind,
                                 std::vector<std::string>* hidden = nullptr);

// A hidden name, which ListFolder leaves out: a set folder of such a name would never be listed.
inline bool IsHiddenName(const wxString& name)
{
    return name.StartsWith(".");
}

// True when the file at `path` has an execute bit for anyone (a link is followed).
bool IsExecutableFile(const wxString& path);
