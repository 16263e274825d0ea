// Path joining and the program folder: the one place that knows how this platform spells paths.
#pragma once

#include <wx/string.h>

// Placed between a folder and a name everywhere a path is built.
extern const wxString g_pathSeparator;

// folder + separator + name, without doubling a separator the folder already ends with.
wxString JoinPath(const wxString& folder, const wxString& name);

// The folder of the running executable, where img/, Lut.tga and tS.ini live. The environment variable
// TESSARO_PROGRAM_DIR overrides it so that tests never touch the build folder.
wxString ProgramFolder();

// True for an existing regular file (not a folder, not a dangling link).
bool IsRegularFile(const wxString& path);

// True for a regular file of more than `maxBytes` bytes, looked at without opening it.
bool IsFileLargerThan(const wxString& path, long long maxBytes);

// True for an existing regular file the user may not write (a link is followed): one made read-only, or another
// user's that only the folder's permissions would let a rename replace. Not one on a read-only disk, which nothing
// can replace.
bool IsReadOnlyFile(const wxString& path);

// The folder part of a path ("" when it has none).
wxString FolderOf(const wxString& path);

// The path a file or folder really has, for telling whether two names mean the same place: links resolved,
// "." and ".." and repeated or trailing separators gone. A path that does not exist is only tidied that way.
wxString ComparablePath(const wxString& path);

// True when `path` really lies inside `folder` (at any depth, links resolved on both sides), so that a name
// taken from a file cannot lead out of it.
bool IsInsideFolder(const wxString& path, const wxString& folder);

// The one rule for a file name read from a file (a set names its pictures so): the name with its "." and ".."
// parts resolved by the name alone ("sub/../bg.jpg" is "bg.jpg"); empty for an empty or absolute name, one that
// climbs out of the folder it is joined to, or one that names that folder itself. Links are not looked at: a
// link the user placed in the folder is theirs to follow.
wxString NameInsideFolder(const wxString& name);

// Where a name read from a file leads in `folder`: the folder joined with NameInsideFolder(name), so that a ".."
// behind a linked sub-folder cannot climb out either; empty when the rule refuses the name. Every reader of such
// names joins them here and opens nothing for an empty path.
wxString PathInsideFolder(const wxString& folder, const wxString& name);
